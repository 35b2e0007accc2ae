/*
 * Reads and writes the one-line hand-off file that holds a line number. Browser::run consumes it
 * at start, and Browser::handleKeys writes it on F8.
 */
#include "checker/handoff.h"

#include <limits>

#include "platform/dos.h"
#include "platform/textlines.h"

namespace mirnck {

bool parseHandoffNumber(std::string_view line, long long& number) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    // The sign is optional and only - negates. Browser::run ignores results below 1.
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    const size_t digitsStart = i;
    long long value = 0;
    constexpr long long kMax = std::numeric_limits<long long>::max();
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        const int d = line[i] - '0';
        // Comparing value with (kMax - d) / 10 before multiplying keeps value * 10 + d from
        // overflowing. Once value reaches kMax, it stays there for later digits.
        value = value > (kMax - d) / 10 ? kMax : value * 10 + d;
    }
    if (i == digitsStart) return false;
    // The number must end at a blank, a tab or the end of the line.
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
    number = negative ? -value : value;
    return true;
}

bool consumeHandoffFile(const std::string& path, long long& number) {
    std::string first;
    {
        plat::DosFile file;
        if (file.open(path, plat::DosFile::Mode::Read) != 0) return false;
        plat::LineReader reader(file, 256);
        if (reader.next(first, 4096) != plat::LineReader::Status::Line) return false;
        if (!parseHandoffNumber(first, number)) return false;
        // The file is closed before it is erased, and it is erased only after a number was parsed.
        file.close();
    }
    plat::eraseFile(path);
    return true;
}

bool writeHandoffFile(const std::string& path, uint32_t line) {
    plat::DosFile file;
    if (file.open(path, plat::DosFile::Mode::Write) != 0) return false;
    // The number is followed by CR LF. A failed write still closes the file before returning
    // false.
    if (file.write(std::to_string(line) + "\r\n") != 0) {
        file.close();
        return false;
    }
    return file.close() == 0;
}

}  // namespace mirnck
