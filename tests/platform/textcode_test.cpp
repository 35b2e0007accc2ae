// Text encodings: the per-file decoding rule, the conversions into the programs' text forms
// (CP437 one byte a character, UTF-8 for the checker) and back out to UTF-8 report files, and
// column counting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/textcode.h"
#include "tests/support/harness.h"

using namespace plat;

namespace {

// The bytes of a file, the source-text setting, and the encoding chooseEncoding must pick for
// them.
struct RuleCase {
    const char* what;
    std::string bytes;
    SourceText setting;
    TextEncoding expected;
};

// Under Auto the text is UTF-8 only if every sequence in it is valid, with a BOM allowed. Any
// invalid sequence anywhere gives Windows-1252. That includes a lone high byte, a sequence cut by
// the end, an overlong form, a surrogate, or a code above U+10FFFF. A Cp437 setting gives Cp437
// whatever the bytes, valid UTF-8 included.
TEST(TextEncodingRule, WholeTextDecides) {
    // The bad byte at the very end of 70000 ASCII bytes must still be found, since the whole text
    // decides.
    const std::string longAscii(70000, 'a');
    const RuleCase cases[] = {
        {"plain ASCII", "(setq a 1) ; ok", SourceText::Auto, TextEncoding::Utf8},
        {"UTF-8 accents", "; Valeur par d\xC3\xA9" "faut", SourceText::Auto, TextEncoding::Utf8},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF; \xE2\x82\xAC 4 bytes \xF0\x9F\x98\x80",
         SourceText::Auto, TextEncoding::Utf8},
        {"Windows-1252 accent", "; Valeur par d\xE9" "faut", SourceText::Auto,
         TextEncoding::Windows1252},
        {"one bad byte after valid text", "; d\xC3\xA9" "faut \xE9", SourceText::Auto,
         TextEncoding::Windows1252},
        {"sequence cut by the end", "; abc \xC3", SourceText::Auto, TextEncoding::Windows1252},
        {"overlong form", "\xC0\xAF", SourceText::Auto, TextEncoding::Windows1252},
        {"surrogate", "\xED\xA0\x80", SourceText::Auto, TextEncoding::Windows1252},
        {"above U+10FFFF", "\xF4\x90\x80\x80", SourceText::Auto, TextEncoding::Windows1252},
        {"CP437 box line", "; \xDA\xC4\xC4\xBF", SourceText::Auto, TextEncoding::Windows1252},
        {"bad byte after a long ASCII run", longAscii + "\x81", SourceText::Auto,
         TextEncoding::Windows1252},
        {"CP437 setting, valid UTF-8", "; d\xC3\xA9" "faut", SourceText::Cp437,
         TextEncoding::Cp437},
        {"CP437 setting, other bytes", "; d\x82" "faut", SourceText::Cp437, TextEncoding::Cp437},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(chooseEncoding(c.bytes, c.setting), c.expected) << c.what;
}

TEST(TextEncodingRule, FileIsReadWholeAndRewound) {
    mirntest::TempDir dir;
    // Drive C: is pointed at the temporary directory, so the DOS names below open the files
    // written there.
    setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    // The only bad byte lies far beyond the first block read.
    mirntest::writeFile(dir.file("t.lsp"), std::string(200000, 'x') + "\xE9");
    // Both files differ only in their last bytes: a lone 0xE9 is invalid UTF-8, while 0xC3 0xA9 is
    // one valid character.
    mirntest::writeFile(dir.file("u.lsp"), std::string(200000, 'x') + "\xC3\xA9");
    for (const auto& [name, expected] :
         {std::pair{"C:\\T.LSP", TextEncoding::Windows1252}, std::pair{"C:\\U.LSP", TextEncoding::Utf8}}) {
        DosFile f;
        ASSERT_EQ(f.open(name, DosFile::Mode::Read), 0);
        // Starting at -1 makes the check below prove that the call wrote 0.
        int error = -1;
        EXPECT_EQ(chooseEncoding(f, SourceText::Auto, error), expected) << name;
        EXPECT_EQ(error, 0);
        // The file must be back at its start after the whole-file scan, so the caller reads the
        // text from its first byte.
        EXPECT_EQ(f.position(), 0) << name;
    }
    unsetenv("MIRN_DRIVE_C");
}

struct ConvertCase {
    const char* what;
    std::string source;
    TextEncoding encoding;
    // The UTF-8 form is what the checker reads, and the CP437 form, one byte per character, is
    // what the analyzer reads.
    std::string utf8;    // the checker's form
    std::string cp437;   // the analyzer's form
};

// Characters CP437 lacks become '?', and the Windows-1252 holes become U+FFFD in UTF-8 and '?' in
// CP437. A BOM is dropped, and control bytes are kept as bytes, so U+263A is not turned into \x01.
TEST(TextEncodingConvert, SourceLinesToBothForms) {
    const ConvertCase cases[] = {
        {"UTF-8 accent", "d\xC3\xA9" "faut", TextEncoding::Utf8, "d\xC3\xA9" "faut", "d\x82" "faut"},
        {"Windows-1252 accent", "d\xE9" "faut", TextEncoding::Windows1252, "d\xC3\xA9" "faut",
         "d\x82" "faut"},
        {"CP437 accent", "d\x82" "faut", TextEncoding::Cp437, "d\xC3\xA9" "faut", "d\x82" "faut"},
        {"BOM dropped", "\xEF\xBB\xBF(a)", TextEncoding::Utf8, "(a)", "(a)"},
        {"1252 quotes and euro, not in CP437", "\x93x\x94 \x80", TextEncoding::Windows1252,
         "\xE2\x80\x9Cx\xE2\x80\x9D \xE2\x82\xAC", "?x? ?"},
        {"1252 holes", "\x81\x8D\x8F\x90\x9D", TextEncoding::Windows1252,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "?????"},
        {"controls stay controls", "\t\x01\x7F", TextEncoding::Utf8, "\t\x01\x7F", "\t\x01\x7F"},
        {"smiley is no ^A", "\xE2\x98\xBA", TextEncoding::Utf8, "\xE2\x98\xBA", "?"},
        {"CP437 box characters", "\xC4\xB3", TextEncoding::Cp437, "\xE2\x94\x80\xE2\x94\x82",
         "\xC4\xB3"},
    };
    for (const ConvertCase& c : cases) {
        std::string utf8;
        sourceToUtf8(c.source, c.encoding, utf8);
        EXPECT_EQ(utf8, c.utf8) << c.what;
        // sourceToCp437 converts in place, so it gets a copy of the source.
        std::string cp = c.source;
        sourceToCp437(cp, c.encoding);
        EXPECT_EQ(cp, c.cp437) << c.what;
    }
}

TEST(TextEncodingConvert, Windows1252Holes) {
    // The five bytes Windows-1252 leaves undefined give U+FFFD. Among the rest, 0x80 to 0x9F map
    // to other code points, while a byte such as 0xE9 maps to the same number.
    for (uint8_t hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(windows1252ToUnicode(hole), char32_t{0xFFFD}) << int(hole);
    EXPECT_EQ(windows1252ToUnicode(0x80), char32_t{0x20AC});
    EXPECT_EQ(windows1252ToUnicode(0x9F), char32_t{0x0178});
    EXPECT_EQ(windows1252ToUnicode(0xE9), char32_t{0x00E9});
}

TEST(TextEncodingConvert, ReportStreamToUtf8) {
    std::string out;
    // Box characters of the hierarchies, an accent, and the line end and form feed untouched.
    appendCp437AsUtf8(out, "\xC3\xC4\xB3\xC0 \x82\r\n\x0C");
    EXPECT_EQ(out, "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x82\xE2\x94\x94 \xC3\xA9\r\n\x0C");
    EXPECT_TRUE(isValidUtf8(out));
}

// Every byte, in runs of plain text long and short, against the one-character conversion: the
// eight-at-a-time path and the tail give the same bytes.
TEST(TextEncodingConvert, ReportStreamEveryByteAnyAlignment) {
    std::string text, expected;
    // Each byte 0 to 255 follows c % 11 'x's, so the bytes land at many different offsets.
    for (int c = 0; c < 256; ++c) {
        const std::string plain(static_cast<size_t>(c % 11), 'x');
        text += plain;
        text.push_back(static_cast<char>(c));
        expected += plain;
        // Bytes below 0x20 and 0x7F stay raw; every other byte goes through cp437ToUtf8.
        if (c < 0x20 || c == 0x7F)
            expected.push_back(static_cast<char>(c));
        else
            expected += cp437ToUtf8(static_cast<uint8_t>(c));
    }
    // Starting the view 0 to 8 bytes in shifts the text through every alignment of an eight-byte
    // step.
    for (size_t cut = 0; cut < 9; ++cut) {
        // The "head" prefix checks that the output is appended to, not overwritten.
        std::string out = "head";
        appendCp437AsUtf8(out, std::string_view(text).substr(cut));
        std::string want = "head";
        std::string rest = text.substr(cut);
        for (char c : rest) {
            const auto b = static_cast<uint8_t>(c);
            want += b < 0x20 || b == 0x7F ? std::string(1, c) : cp437ToUtf8(b);
        }
        EXPECT_EQ(out, want) << cut;
    }
    std::string whole;
    // The whole text, converted in one call, is checked against the expected output built in the
    // first loop.
    appendCp437AsUtf8(whole, text);
    EXPECT_EQ(whole, expected);
}

TEST(TextColumns, OneColumnPerCharacter) {
    // Continuation bytes of a UTF-8 character take no column, so "d\xC3\xA9faut" counts 6. The BOM
    // counts 0 and each control character counts 1.
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"d\xC3\xA9" "faut", 6},                          // 2-byte character
        {"\xE2\x94\x9C\xE2\x94\x80", 2},                  // 3-byte characters
        {"\xF0\x9F\x98\x80!", 2},                         // 4-byte character
        {"\xEF\xBB\xBFx", 1},                             // the BOM takes no column
        {"\t\x01", 2},                                    // control characters: one each here
    };
    for (const auto& [text, columns] : cases) EXPECT_EQ(utf8Columns(text), columns) << text;
}

TEST(TextSettings, FromTheEnvironment) {
    // Both variables are cleared first, so the defaults are seen: Auto for sources and UTF-8 for
    // reports.
    unsetenv(kSourceTextVar);
    unsetenv(kReportTextVar);
    EXPECT_EQ(sourceTextFromEnvironment(), SourceText::Auto);
    EXPECT_EQ(reportTextFromEnvironment(), ReportText::Utf8);
    setenv(kSourceTextVar, "CP437", 1);
    setenv(kReportTextVar, "CP437", 1);
    EXPECT_EQ(sourceTextFromEnvironment(), SourceText::Cp437);
    EXPECT_EQ(reportTextFromEnvironment(), ReportText::Cp437);
    // A value that names no known form falls back to UTF-8.
    setenv(kReportTextVar, "latin1", 1);
    EXPECT_EQ(reportTextFromEnvironment(), ReportText::Utf8);
    // Both are cleared again so later tests see the defaults.
    unsetenv(kSourceTextVar);
    unsetenv(kReportTextVar);
}

}  // namespace
