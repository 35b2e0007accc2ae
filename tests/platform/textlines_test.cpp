// The line reader: DOS and Unix line ends, buffer boundaries, Ctrl-Z, over-long lines.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/textlines.h"
#include "tests/support/harness.h"

using namespace plat;
using mirntest::TempDir;

namespace {

struct Read {
    std::vector<std::string> lines;   // a too-long line is shown as "!" + its kept part
    bool unix = false;
    int64_t chars = 0;
};

class LineReaderTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("MIRN_DRIVE_C", dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("MIRN_DRIVE_C"); }

    Read readAll(const std::string& bytes, size_t bufferSize, size_t maxLength = SIZE_MAX) {
        mirntest::writeFile(dir.file("t.lsp"), bytes);
        DosFile f;
        EXPECT_EQ(f.open("C:\\T.LSP", DosFile::Mode::Read), 0);
        LineReader reader(f, bufferSize);
        return readWith(reader, maxLength);
    }
    static Read readWith(LineReader& reader, size_t maxLength = SIZE_MAX) {
        Read r;
        std::string line;
        for (;;) {
            LineReader::Status st = reader.next(line, maxLength);
            if (st == LineReader::Status::End) break;
            EXPECT_NE(st, LineReader::Status::Error);
            if (st == LineReader::Status::Error) break;
            r.lines.push_back(st == LineReader::Status::TooLong ? "!" + line : line);
            EXPECT_EQ(reader.lineNumber(), int64_t(r.lines.size()));
        }
        EXPECT_EQ(reader.next(line), LineReader::Status::End);   // and stays at the end
        r.unix = reader.unixFile();
        r.chars = reader.charsRead();
        return r;
    }
    TempDir dir;
};

TEST_F(LineReaderTest, LineEndsAtEveryBufferBoundary) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        bool unix;
    };
    const Case cases[] = {
        {"CR LF", "(A)\r\n(BC)\r\n\r\nD\r\n", {"(A)", "(BC)", "", "D"}, false},
        {"CR alone", "A\rBC\r\rD", {"A", "BC", "", "D"}, false},
        {"lone LF in a DOS file", "A\r\nB\nC\r\nD\n\r\n", {"A", "B\nC", "D\n"}, false},
        {"Unix", "A\nB\r\nC\rD\n\n", {"A", "B", "C\rD", ""}, true},
        {"Ctrl-Z inside a line is a character", "A\r\nB\x1A" "C\r\nD\r\n",
         {"A", "B\x1A" "C", "D"}, false},
        {"Ctrl-Z opening a line ends the file", "A\r\n\x1A" "B\r\nC\r\n", {"A"}, false},
        {"trailing Ctrl-Z of a last line dropped", "A\r\nB\x1A\x1A", {"A", "B"}, false},
        {"Unix file ended by Ctrl-Z", "A\nB\n\x1A", {"A", "B"}, true},
        {"Ctrl-Z after a line end", "A\r\n\x1A\r\n", {"A"}, false},
        {"Ctrl-Z first", "\x1A" "A\r\n", {}, false},
        {"last line without end", "A\r\nlast", {"A", "last"}, false},
        {"Unix last line without end", "A\nlast\r", {"A", "last\r"}, true},
        {"no line end at all", "only", {"only"}, false},
        {"empty file", "", {}, false},
        {"CR CR LF", "A\r\r\nB", {"A", "", "B"}, false},
    };
    for (const Case& c : cases) {
        for (size_t buf : {1, 2, 3, 4, 5, 7, 64}) {
            Read r = readAll(c.bytes, buf);
            EXPECT_EQ(r.lines, c.lines) << c.name << ", buffer " << buf;
            if (!c.lines.empty()) {
                EXPECT_EQ(r.unix, c.unix) << c.name << ", buffer " << buf;
            }
        }
    }
}

// Text held in memory (an editor's unsaved buffer) is cut into the same lines as the same
// bytes in a file: the first line end decides between CR and LF, Ctrl-Z ends the text.
TEST_F(LineReaderTest, TextInMemoryReadsAsTheSameFile) {
    const std::string cases[] = {
        "",
        "a\r\nb\nc\r\n",           // a DOS file: the lone LF stays inside the line
        "a\nb\r\nc\n",              // a Unix file: the CR before LF goes
        "one\r\ntwo",                // a last line without its end
        "x\r\n\x1a(after)\r\n",     // Ctrl-Z opening a line ends the text
        "x\r\ny\x1a\x1a",            // Ctrl-Z ending the last line is no part of it
        "\r\r\n\n",
    };
    for (const std::string& bytes : cases) {
        const Read fromFile = readAll(bytes, 3);
        LineReader inMemory{std::string_view(bytes)};
        const Read fromText = readWith(inMemory);
        EXPECT_EQ(fromText.lines, fromFile.lines) << bytes;
        EXPECT_EQ(fromText.unix, fromFile.unix) << bytes;
        EXPECT_EQ(fromText.chars, fromFile.chars) << bytes;
    }
}

TEST_F(LineReaderTest, CountsCharactersWithLineEnds) {
    EXPECT_EQ(readAll("AB\r\nCD\r\n", 3).chars, 8);
    EXPECT_EQ(readAll("AB\nCD", 2).chars, 5);
    EXPECT_EQ(readAll("AB\r\nCD\r\n\x1A" "EF", 4).chars, 8);
}

TEST_F(LineReaderTest, TooLongLineIsConsumedToItsEnd) {
    struct Case {
        std::string bytes;
        size_t max;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"ABCDEFGH\r\nXY\r\nABCD\r\n", 4, {"!ABCD", "XY", "ABCD"}},
        {"AB\nABCD\r\nABCDE\nZ\n", 4, {"AB", "ABCD", "!ABCD", "Z"}},   // the CR is the line end
        {"ABCDEFGH", 4, {"!ABCD"}},
        {"ABC\r\n", 0, {"!"}},
        {"\r\n", 0, {""}},
        // Ctrl-Z bytes that end the last line are no part of it, however many there are.
        {"AB\r\nABCD\x1A", 4, {"AB", "ABCD"}},
        {"AB\r\nABCD\x1A\x1A\x1A", 4, {"AB", "ABCD"}},
        {"ABCDE\x1A\x1A", 4, {"!ABCD"}},
    };
    for (const Case& c : cases)
        for (size_t buf : {1, 3, 64}) {
            EXPECT_EQ(readAll(c.bytes, buf, c.max).lines, c.lines) << c.bytes << ", buffer " << buf;
        }
}

TEST_F(LineReaderTest, RefillIsReportedAndErrorsComeBack) {
    mirntest::writeFile(dir.file("t.lsp"), "0123456789");
    DosFile f;
    ASSERT_EQ(f.open("C:\\T.LSP", DosFile::Mode::Read), 0);
    LineReader reader(f, 4);
    int refills = 0;
    reader.onRefill = [&] { ++refills; };
    std::string line;
    EXPECT_EQ(reader.next(line), LineReader::Status::Line);
    EXPECT_EQ(line, "0123456789");
    EXPECT_EQ(refills, 3);

    DosFile closed;
    LineReader bad(closed, 16);
    EXPECT_EQ(bad.next(line), LineReader::Status::Error);
    EXPECT_EQ(bad.error(), dosError::NotOpen);
}

TEST_F(LineReaderTest, LargeFileAndReadTextLines) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "(setq x" + std::to_string(i) + " 1)\r\n";
    Read r = readAll(big, 32768);
    ASSERT_EQ(r.lines.size(), 20000u);
    EXPECT_EQ(r.lines[12345], "(setq x12345 1)");
    EXPECT_EQ(r.chars, int64_t(big.size()));

    std::vector<std::string> lines;
    mirntest::writeFile(dir.file("cfg.txt"), "A=1\r\nB=2\r\n");
    EXPECT_EQ(readTextLines("C:\\CFG.TXT", lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"A=1", "B=2"}));
    EXPECT_EQ(readTextLines("C:\\NONE.TXT", lines), dosError::FileNotFound);
}

}  // namespace
