// MIRNTEMP.$$$ in the program directory (or the user's run-time folder when that is not
// writable): the line the user wants to edit, written on an edit request and consumed at the
// next start.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mirnck {

inline constexpr const char* kHandoffName = "MIRNTEMP.$$$";

// Parses the number at the start of a line (blanks before it skipped); false when there is
// none. Values beyond the long long range saturate.
bool parseHandoffNumber(std::string_view line, long long& number);

// Reads the number from the first line of the file and deletes the file (deletion errors are
// ignored). False, leaving the file in place, when it cannot be opened or holds no number.
bool consumeHandoffFile(const std::string& path, long long& number);

// Writes the line number and CR LF, replacing any file of that name. False on any failure.
bool writeHandoffFile(const std::string& path, uint32_t line);

}  // namespace mirnck
