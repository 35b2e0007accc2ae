// String and path helpers of the text-mode kit. Texts are CP437 bytes; both '\' and '/'
// separate path parts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Upper-casing with the country case map of code page 437 (a..z and the accented letters
// that have upper-case forms in CP437, e.g. 0x81 -> 0x9A, 0x84 -> 0x8E).
uint8_t upCase(uint8_t c);
std::string upCase(std::string_view s);

// File name part: everything after the last '\', '/' or ':'.
std::string justFileName(std::string_view path);
// Directory part: everything before the last separator ("C:\LISP\DOOR.LSP" -> "C:\LISP"); a
// root keeps its backslash ("C:\DOOR.LSP" -> "C:\", "\X" -> "\"), "C:FILE" gives "C:", a bare
// name gives "".
std::string justPathName(std::string_view path);
// The parts of a list of folders (as ACAD holds) between any of the separators; empty parts
// are dropped.
std::vector<std::string> splitFolderList(std::string_view list, std::string_view separators);
// Name without extension: file name part up to its last '.'.
std::string justName(std::string_view path);
// Extension (without the dot) of the file name part, "" when none.
std::string justExtension(std::string_view path);
// Adds a '\' unless the text is empty or already ends in '\', '/' or ':'.
std::string addBackSlash(std::string_view dir);
// Adds "." + ext only when the file name part has no '.' at all.
std::string defaultExtension(std::string_view path, std::string_view ext);
// Replaces (or adds) the extension of the file name part.
std::string forceExtension(std::string_view path, std::string_view ext);
// Cleans a name to DOS 8.3 form: '/' becomes '\', doubled backslashes reduced to one except
// right after a drive colon, every part cut to eight characters of name and three of extension.
// C:\UTILS\\LONGFILENAME.EXE -> C:\UTILS\LONGFILE.EXE. Case is kept.
std::string cleanPathName(std::string_view path);

// Padding and trimming.
std::string padRight(std::string_view s, size_t width, char fill = ' ');   // pad or keep
std::string padLeft(std::string_view s, size_t width, char fill = ' ');
std::string padCut(std::string_view s, size_t width, char fill = ' ');     // pad or cut
std::string trim(std::string_view s);            // blanks and control characters, both ends
std::string trimLeading(std::string_view s);
std::string trimTrailing(std::string_view s);
std::string charString(char c, size_t count);
// Cuts a text to at most n characters (the 255-character rule of every string).
std::string cut(std::string_view s, size_t n = 255);

// Numbers.
std::string longToString(long long value);
std::string longToStringWidth(long long value, int width);   // right-aligned, grows if needed
// Whole text must be a number (optional sign) that fits in 16 bits signed.
bool parseInt16(std::string_view s, int16_t& out);
bool parseLong(std::string_view s, long long& out);

}  // namespace plat
