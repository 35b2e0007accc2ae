// Text encodings of the files the programs read and write. A source file is decoded as a whole:
// valid UTF-8 is UTF-8, anything else Windows-1252, unless the source setting says CP437.
// Inside the programs text is either CP437 (one byte a character: the analyzer and the report
// stream) or UTF-8 (the checker's rows); a column is always one character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace plat {

enum class TextEncoding : uint8_t { Utf8, Windows1252, Cp437 };

// What the user chose for source files: Auto (UTF-8 when valid, else Windows-1252) or Cp437
// (every source file is CP437, as the original system read them).
enum class SourceText : uint8_t { Auto, Cp437 };
// How report files are written (the printer always gets CP437).
enum class ReportText : uint8_t { Utf8, Cp437 };

// The environment variables through which the workbench hands both settings to its children
// (whose argument lists are fixed), and their values.
inline constexpr const char* kSourceTextVar = "MIRN_SOURCE_TEXT";   // AUTO or CP437
inline constexpr const char* kReportTextVar = "MIRN_REPORT_TEXT";   // UTF-8 or CP437
std::string_view sourceTextWord(SourceText s);
std::string_view reportTextWord(ReportText r);
// From the environment; unset or unknown values give the defaults (Auto, Utf8).
SourceText sourceTextFromEnvironment();
ReportText reportTextFromEnvironment();

// Incremental UTF-8 validation, so that a file can be checked block by block: overlong forms,
// surrogates and code points above U+10FFFF are invalid, and so is a sequence cut by the end.
class Utf8Validator {
public:
    void feed(std::string_view bytes);
    bool valid() const { return !bad_ && need_ == 0; }   // after the last block
    bool broken() const { return bad_; }                 // invalid whatever follows
private:
    int need_ = 0;            // continuation bytes still expected
    uint8_t low_ = 0x80, high_ = 0xBF;   // allowed range of the next continuation byte
    bool bad_ = false;
};
bool isValidUtf8(std::string_view bytes);

// The decoding rule applied to a whole text.
TextEncoding chooseEncoding(std::string_view wholeText, SourceText setting);
// The same for an open file: reads it to its end and goes back to its start. A read failure
// gives the DOS code in error (the encoding is then that of what was read).
TextEncoding chooseEncoding(DosFile& file, SourceText setting, int& error);

// Windows-1252 to Unicode; the five bytes the code page leaves undefined (0x81 0x8D 0x8F 0x90
// 0x9D) give U+FFFD.
char32_t windows1252ToUnicode(uint8_t c);
// Next character of UTF-8 text at pos (advanced past it); a malformed byte gives U+FFFD and
// moves on by one byte. ASCII, the common case, is decoded here without a call.
char32_t nextUtf8Sequence(std::string_view text, size_t& pos);
inline char32_t nextUtf8(std::string_view text, size_t& pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
        ++pos;
        return b;
    }
    return nextUtf8Sequence(text, pos);
}
void appendUtf8(std::string& out, char32_t u);
// Columns of UTF-8 text: one per character (the byte order mark takes none).
size_t utf8Columns(std::string_view text);

// A line of source bytes into the programs' text forms. The byte order mark (U+FEFF) is
// dropped; control characters (below 32 and 127) stay the bytes they are.
// CP437, in place: a character CP437 has becomes its byte, any other becomes '?'. Returns
// false when some character became '?' that way.
bool sourceToCp437(std::string& line, TextEncoding encoding);
// UTF-8: every character kept.
void sourceToUtf8(std::string_view line, TextEncoding encoding, std::string& out);

// CP437 text (the report stream) appended as UTF-8, box characters as Unicode line drawing;
// control characters (CR, LF, form feed, tab...) stay as they are.
void appendCp437AsUtf8(std::string& out, std::string_view cp437);
// The same into room for three bytes a character and one more at out; returns the bytes
// written.
size_t cp437AsUtf8Into(std::string_view cp437, char* out);
// Whether the text needs conversion at all (any byte above 127).
bool hasHighBytes(std::string_view text);

}  // namespace plat
