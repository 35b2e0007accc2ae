#include "mirn/lsp/framing.h"

#include <cctype>
#include <charconv>

namespace mirn::lsp {

namespace {

// A header longer than this without its end is not a header.
constexpr size_t kLongestHeader = 8192;

bool startsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// The Content-Length of a header; false when it has none or not a number.
bool contentLength(std::string_view header, size_t& length) {
    bool found = false;
    while (!header.empty()) {
        const size_t end = std::min(header.find("\r\n"), header.size());
        std::string_view field = header.substr(0, end);
        header.remove_prefix(std::min(end + 2, header.size()));
        if (!startsWithNoCase(field, "content-length:")) continue;
        field.remove_prefix(15);
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
            field.remove_prefix(1);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
        const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), length);
        if (ec != std::errc() || ptr != field.data() + field.size()) return false;
        found = true;
    }
    return found;
}

}  // namespace

FrameReader::Status FrameReader::next(std::string& body) {
    missing_ = 0;
    const std::string_view unread = std::string_view(buffer_).substr(start_);
    const size_t headerEnd = unread.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) {
        if (unread.size() <= kLongestHeader) return Status::NeedMore;
        buffer_.clear();
        start_ = 0;
        return Status::BadHeader;
    }
    size_t length = 0;
    if (!contentLength(unread.substr(0, headerEnd), length)) {
        start_ += headerEnd + 4;
        return Status::BadHeader;
    }
    if (const size_t have = unread.size() - headerEnd - 4; have < length) {
        missing_ = length - have;
        return Status::NeedMore;
    }
    body.assign(unread.substr(headerEnd + 4, length));
    start_ += headerEnd + 4 + length;
    // The bytes read are dropped once they are the larger part, so a long session's buffer
    // does not grow and each byte is moved a bounded number of times.
    if (start_ > buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return Status::Message;
}

std::string frame(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace mirn::lsp
