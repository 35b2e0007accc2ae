// The one text-line reader of the system (analyzer, listing, checker, .SYM files, MIRN.CFG,
// installer), so that line numbers agree everywhere.
// The first line end of a file decides its kind: a carriage return (alone or followed by a
// line feed) makes a DOS text file, in which a carriage return ends a line and a lone line
// feed is an ordinary (control) character of the line; a lone line feed first makes a Unix
// text file, in which every line feed ends a line and a carriage return just before it
// belongs to the line end. A Ctrl-Z at the start of a line ends the file; inside a line it is an
// ordinary character, and Ctrl-Z bytes at the very end of a last line without a line end are
// dropped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace plat {

class LineReader {
public:
    enum class Status { Line, End, TooLong, Error };

    // Reads from an open file; bufferSize bytes are read from the file at a time.
    explicit LineReader(DosFile& file, size_t bufferSize = 32768);
    // Reads text held in memory (a copy is kept) by the same rules as the same bytes in a file.
    explicit LineReader(std::string_view text);

    // Next line without its line end. A line longer than maxLength gives TooLong (the line is
    // then consumed up to its end, so reading may go on). A last line without a line end is
    // still a line. Error leaves the DOS code in error().
    Status next(std::string& line, size_t maxLength = SIZE_MAX);

    int64_t charsRead() const { return charsRead_; }   // bytes consumed, line ends included
    int64_t lineNumber() const { return lineNumber_; } // lines returned so far
    int error() const { return error_; }
    bool unixFile() const { return kind_ == Kind::Unix; }
    // Called after every buffer fill from the file (progress display).
    std::function<void()> onRefill;

private:
    enum class Kind { Unknown, Dos, Unix };
    DosFile* file_;   // null: the text is all in the buffer
    std::vector<char> buffer_;
    size_t pos_ = 0, len_ = 0;
    bool eof_ = false;
    Kind kind_ = Kind::Unknown;
    int64_t charsRead_ = 0, lineNumber_ = 0;
    int error_ = 0;
    bool pendingLF_ = false;   // a DOS line ended in CR at the end of the buffer
    bool ctrlZEnd_ = false;    // a Ctrl-Z opened a line: the file has ended
    bool fill();
    bool takePendingLF();
    const char* lineEndIn(const char* start, size_t avail) const;
    void takeLineEnd(char delimiter);
};

// Convenience: reads a whole text file into lines. Returns the DOS result code.
int readTextLines(std::string_view path, std::vector<std::string>& lines);

}  // namespace plat
