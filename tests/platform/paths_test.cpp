// Name, path, padding and number helpers.
#include <gtest/gtest.h>

#include "platform/paths.h"

using namespace plat;

namespace {

// One input and the output a single-argument helper must give for it; the path tests below share
// it.
struct Case {
    const char* in;
    const char* out;
};

TEST(PathsTest, CleanPathName) {
    const Case cases[] = {
        {"C:\\UTILS\\\\LONGFILENAME.EXE", "C:\\UTILS\\LONGFILE.EXE"},
        {"c:/lisp//door.lsp", "c:\\lisp\\door.lsp"},
        {"C:\\VERYLONGDIRNAME\\FILE.LISP", "C:\\VERYLONG\\FILE.LIS"},
        {"C:\\\\LISP", "C:\\\\LISP"},   // a doubled backslash right after the drive colon stays
        {"C:\\\\\\LISP", "C:\\\\LISP"},
        {"..\\OLD\\DOOR.", "..\\OLD\\DOOR."},   // the trailing dot that stops a default extension
        {"C:\\", "C:\\"},
        {"", ""},
        {"*.LSP", "*.LSP"},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanPathName(c.in), c.out) << c.in;
}

// The directory part keeps a separator only when it is the root: "C:\\DOOR.LSP" gives "C:\\" and
// "\\DOOR.LSP" gives "\\". A trailing separator is dropped, so "C:\\LISP\\" gives "C:\\LISP".
TEST(PathsTest, DirectoryAndFileNameParts) {
    const Case dirs[] = {
        {"C:\\LISP\\DOOR.LSP", "C:\\LISP"}, {"C:\\DOOR.LSP", "C:\\"}, {"C:DOOR.LSP", "C:"},
        {"DOOR.LSP", ""},                   {"\\DOOR.LSP", "\\"},     {"C:\\LISP\\", "C:\\LISP"},
        {"lisp/door.lsp", "lisp"},
    };
    for (const Case& c : dirs) EXPECT_EQ(justPathName(c.in), c.out) << c.in;
    // The file part is whatever follows the last separator or drive colon, so a path ending in a
    // separator has an empty file part.
    const Case files[] = {
        {"C:\\LISP\\DOOR.LSP", "DOOR.LSP"}, {"C:DOOR.LSP", "DOOR.LSP"}, {"C:\\LISP\\", ""},
        {"lisp/door.lsp", "door.lsp"},      {"DOOR", "DOOR"},
    };
    for (const Case& c : files) EXPECT_EQ(justFileName(c.in), c.out) << c.in;
    // Only the last part is searched for a dot, so the dot in directory L.D is never taken as the
    // extension.
    EXPECT_EQ(justName("C:\\L.D\\DOOR.LSP"), "DOOR");
    EXPECT_EQ(justName("C:\\L.D\\DOOR"), "DOOR");
    EXPECT_EQ(justExtension("C:\\L.D\\DOOR.LSP"), "LSP");
    EXPECT_EQ(justExtension("C:\\L.D\\DOOR"), "");
}

TEST(PathsTest, ExtensionsAndBackslash) {
    // An extension is added only when the file name has no dot at all. A trailing dot counts as
    // one, so "DOOR." is kept as it is.
    EXPECT_EQ(defaultExtension("C:\\LISP\\DOOR", "LSP"), "C:\\LISP\\DOOR.LSP");
    EXPECT_EQ(defaultExtension("C:\\LISP.D\\DOOR", "LSP"), "C:\\LISP.D\\DOOR.LSP");
    EXPECT_EQ(defaultExtension("C:\\LISP\\DOOR.", "LSP"), "C:\\LISP\\DOOR.");
    EXPECT_EQ(defaultExtension("C:\\LISP\\DOOR.X", "LSP"), "C:\\LISP\\DOOR.X");
    // Any existing extension is replaced; a name without one gets the new one, and dots in
    // directories are ignored.
    EXPECT_EQ(forceExtension("C:\\LISP\\DOOR.LSP", "RPT"), "C:\\LISP\\DOOR.RPT");
    EXPECT_EQ(forceExtension("C:\\LISP.D\\DOOR", "RPT"), "C:\\LISP.D\\DOOR.RPT");
    EXPECT_EQ(addBackSlash("C:\\LISP"), "C:\\LISP\\");
    // No separator is added to a root, a bare drive or an empty path, where one would change the
    // meaning.
    EXPECT_EQ(addBackSlash("C:\\"), "C:\\");
    EXPECT_EQ(addBackSlash("C:"), "C:");
    EXPECT_EQ(addBackSlash(""), "");
}

TEST(PathsTest, UpCaseUsesTheCodePageCaseMap) {
    EXPECT_EQ(upCase("door.lsp"), "DOOR.LSP");
    // Bytes above 0x7F go through the code page's case map as well, not only ASCII letters.
    EXPECT_EQ(upCase("\x81\x84\x94\xA4z"), "\x9A\x8E\x99\xA5Z");
    EXPECT_EQ(upCase(uint8_t(0xE1)), 0xE1);   // sharp s has no upper-case form
}

TEST(PathsTest, PaddingTrimmingNumbers) {
    // padRight never shortens a longer text; padCut pads and also cuts to the width.
    EXPECT_EQ(padRight("AB", 4), "AB  ");
    EXPECT_EQ(padRight("ABCDE", 4), "ABCDE");
    EXPECT_EQ(padCut("ABCDE", 4), "ABCD");
    EXPECT_EQ(padLeft("7", 3, '0'), "007");
    // Control characters such as \x01 are trimmed along with blanks and tabs.
    EXPECT_EQ(trim("\t  A B \x01 "), "A B");
    EXPECT_EQ(trimLeading("  A "), "A ");
    EXPECT_EQ(trimTrailing("  A "), "  A");
    // cut caps a text at 255 characters.
    EXPECT_EQ(cut(std::string(300, 'x')).size(), 255u);
    EXPECT_EQ(longToStringWidth(42, 6), "    42");
    // The width is a minimum; a wider number is not cut.
    EXPECT_EQ(longToStringWidth(1234567, 3), "1234567");

    struct Num {
        const char* text;
        bool ok;
        int value;
    };
    // Only -32768 to 32767 with an optional sign is accepted. One past the range, empty text,
    // trailing junk, a lone sign and a leading blank are all refused.
    const Num nums[] = {{"32767", true, 32767}, {"-32768", true, -32768}, {"+7", true, 7},
                        {"32768", false, 0},    {"", false, 0},           {"1x", false, 0},
                        {"-", false, 0},        {" 1", false, 0}};
    for (const Num& n : nums) {
        int16_t v = 0;
        EXPECT_EQ(parseInt16(n.text, v), n.ok) << n.text;
        // The value is checked only on success, since the test asserts nothing about v after a
        // refusal.
        if (n.ok) {
            EXPECT_EQ(v, n.value) << n.text;
        }
    }
    long long big = 0;
    EXPECT_TRUE(parseLong("280000", big));
    EXPECT_EQ(big, 280000);
    // A number beyond the range of long long is refused.
    EXPECT_FALSE(parseLong("99999999999999999999", big));
}

}  // namespace
