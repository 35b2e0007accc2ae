// The text-line reader: lines are cut out of a large buffer with memchr.
#include "platform/textlines.h"

#include <cstring>

namespace plat {

LineReader::LineReader(DosFile& file, size_t bufferSize)
    : file_(&file), buffer_(bufferSize == 0 ? 1 : bufferSize) {}

LineReader::LineReader(std::string_view text)
    : file_(nullptr), buffer_(text.empty() ? 1 : text.size()), len_(text.size()) {
    if (!text.empty()) std::memcpy(buffer_.data(), text.data(), text.size());
}

bool LineReader::fill() {
    if (eof_ || error_) return false;
    size_t got = 0;
    const int res = file_ ? file_->read(buffer_.data(), buffer_.size(), got) : 0;
    pos_ = 0;
    len_ = 0;
    if (res != 0) {
        error_ = res;
        return false;
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    len_ = got;
    if (onRefill) onRefill();
    return len_ > 0;
}

// The LF of a CR LF whose CR ended the buffer, if it is there; false on a read error.
bool LineReader::takePendingLF() {
    pendingLF_ = false;
    if (pos_ == len_) fill();
    if (error_) return false;
    if (pos_ < len_ && buffer_[pos_] == '\n') {
        ++pos_;
        ++charsRead_;
    }
    return true;
}

// The first line end in the bytes: CR in a DOS file, LF in a Unix file, and while the kind is
// not known yet whichever comes first.
const char* LineReader::lineEndIn(const char* start, size_t avail) const {
    if (kind_ == Kind::Dos) return static_cast<const char*>(std::memchr(start, '\r', avail));
    if (kind_ == Kind::Unix) return static_cast<const char*>(std::memchr(start, '\n', avail));
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', avail));
    const size_t lfRange = cr ? size_t(cr - start) : avail;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', lfRange));
    return lf ? lf : cr;
}

// Steps over the line end found at pos_; the first one decides the file's kind. A DOS line
// end takes its LF along, now or with the next fill.
void LineReader::takeLineEnd(char delimiter) {
    ++pos_;
    ++charsRead_;
    if (kind_ == Kind::Unknown) kind_ = delimiter == '\r' ? Kind::Dos : Kind::Unix;
    if (kind_ != Kind::Dos) return;
    if (pos_ == len_) {
        pendingLF_ = true;
    } else if (buffer_[pos_] == '\n') {
        ++pos_;
        ++charsRead_;
    }
}

LineReader::Status LineReader::next(std::string& line, size_t maxLength) {
    line.clear();
    if (error_) return Status::Error;
    if (pendingLF_ && !takePendingLF()) return Status::Error;
    // A Ctrl-Z at the very start of a line ends the file there; inside a line it is an
    // ordinary control character.
    if (ctrlZEnd_) return Status::End;
    if (pos_ == len_) fill();
    if (error_) return Status::Error;
    if (pos_ < len_ && buffer_[pos_] == 0x1A) {
        ctrlZEnd_ = true;
        return Status::End;
    }
    // One character more than the limit is kept, so a too-long line is recognised even when
    // the last character turns out to be the CR of a Unix line end.
    const size_t keep = maxLength == SIZE_MAX ? SIZE_MAX : maxLength + 1;
    size_t total = 0;
    size_t ctrlZRun = 0;   // Ctrl-Z bytes ending what the line has taken, kept or not
    char last = 0;
    for (;;) {
        if (pos_ == len_ && !fill()) {
            if (error_) return Status::Error;
            if (total == 0) return Status::End;
            // A last line without a line end: Ctrl-Z bytes at its very end are not part of it
            // (counted apart, since a long line keeps only its first characters).
            total -= ctrlZRun;
            if (line.size() > total) line.resize(total);
            if (total == 0) return Status::End;
            break;
        }
        const char* start = buffer_.data() + pos_;
        size_t avail = len_ - pos_;
        const char* hit = lineEndIn(start, avail);
        size_t seg = hit ? size_t(hit - start) : avail;
        if (line.size() < keep) line.append(start, std::min(seg, keep - line.size()));
        if (seg > 0) last = start[seg - 1];
        size_t run = 0;
        while (run < seg && start[seg - 1 - run] == 0x1A) ++run;
        ctrlZRun = run == seg ? ctrlZRun + seg : run;
        total += seg;
        pos_ += seg;
        charsRead_ += int64_t(seg);
        if (!hit) continue;
        takeLineEnd(*hit);
        if (kind_ == Kind::Unix && total > 0 && last == '\r') {
            if (line.size() == total) line.pop_back();
            --total;
        }
        break;
    }
    ++lineNumber_;
    if (total > maxLength) {
        line.resize(maxLength);
        return Status::TooLong;
    }
    return Status::Line;
}

int readTextLines(std::string_view path, std::vector<std::string>& lines) {
    lines.clear();
    DosFile file;
    if (int res = file.open(path, DosFile::Mode::Read)) return res;
    LineReader reader(file);
    std::string line;
    for (;;) {
        LineReader::Status st = reader.next(line);
        if (st == LineReader::Status::End) break;
        if (st == LineReader::Status::Error) return reader.error();
        lines.push_back(line);
    }
    return file.close();
}

}  // namespace plat
