// The protocol's framing: each message is a header ("Content-Length: N", other fields
// ignored), an empty line, then N bytes of JSON. Bytes come in pieces of any size.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace mirn::lsp {

class FrameReader {
public:
    enum class Status {
        Message,     // body holds the next message
        NeedMore,    // no whole message waiting
        BadHeader,   // a header without a usable Content-Length was dropped
    };
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    Status next(std::string& body);
    // After NeedMore: how many bytes the message whose header was read still lacks (0 while
    // the header is incomplete), so that a reader can wait for exactly those.
    size_t missing() const { return missing_; }

private:
    size_t missing_ = 0;
    std::string buffer_;
    size_t start_ = 0;   // where the unread bytes begin
};

// A message body with its header.
std::string frame(std::string_view body);

}  // namespace mirn::lsp
