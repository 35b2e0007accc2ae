// MIRNAN's report destinations as whole runs: the screen pager, a printer that is not ready,
// a full disk, appending, a report overwritten, links and wildcard names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analyzer_sandbox.h"
#include "platform/textcode.h"

using namespace antest;

namespace {
// 40 numbered lines: with the listing the screen report runs over several screens.
std::string program() {
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    return text;
}

Options screenListing() {
    Options o;
    o.set(9, '1').set(3, '1');   // SCREEN, program listing
    return o;
}

int rowOf(const mirntest::HeadlessRun& r, const std::string& text) {
    for (size_t i = 0; i < r.text.size(); ++i)
        if (r.text[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
    return 0;
}
}  // namespace

TEST(AnalyzerPager, StopsAtEveryFullScreen) {
    Sandbox box;
    box.write("P.LSP", program());
    // The first screen stops at the prompt.
    auto first = box.run("C:\\P.LSP", screenListing(), "CON", "");
    EXPECT_EQ(first.result.exitCode, 99);
    ASSERT_EQ(first.text.size(), 25u);
    EXPECT_EQ(trimRight(first.text[24]), " Step/<Page>/Nonstop or Abort:");
    const int firstListed = rowOf(first, "   1  (setq v1 1)");
    ASSERT_GT(firstListed, 0);

    // A or Esc ends the run without a message.
    for (const char* key : {"A", "a", "Esc"}) {
        auto abort = box.run("C:\\P.LSP", screenListing(), "CON", key);
        EXPECT_EQ(abort.result.exitCode, 255) << key;
    }

    // Step shows one more line.
    auto step = box.run("C:\\P.LSP", screenListing(), "CON", "S");
    EXPECT_EQ(step.result.exitCode, 99);
    EXPECT_EQ(rowOf(step, "   1  (setq v1 1)"), firstListed - 1);
    EXPECT_EQ(trimRight(step.text[24]), " Step/<Page>/Nonstop or Abort:");

    // Page: the last line on top, a new screen below it.
    auto page = box.run("C:\\P.LSP", screenListing(), "CON", "P");
    EXPECT_EQ(page.result.exitCode, 99);
    EXPECT_EQ(trimRight(page.text[0]), trimRight(first.text[23]));
    EXPECT_EQ(trimRight(page.text[24]), " Step/<Page>/Nonstop or Abort:");

    // N lets the report scroll; a key typed meanwhile stops it again at the next line.
    auto again = box.run("C:\\P.LSP", screenListing(), "CON", "N ahead:x");
    EXPECT_EQ(again.result.exitCode, 99);
    EXPECT_EQ(rowOf(again, "   1  (setq v1 1)"), firstListed - 1);
    EXPECT_EQ(trimRight(again.text[24]), " Step/<Page>/Nonstop or Abort:");

    // N to the end: the last screen says Finished and waits for Esc.
    auto finished = box.run("C:\\P.LSP", screenListing(), "CON", "N");
    EXPECT_EQ(finished.result.exitCode, 99);
    EXPECT_EQ(trimRight(finished.text[24]), " Finished.  Press [Esc] to continue.");
    EXPECT_GT(rowOf(finished, "  40  (setq v40 40)"), 0);
    EXPECT_EQ(mirntest::compareGolden("e2e/golden/analyzer_pager_finished.txt", finished.dump), "");
    auto done = box.run("C:\\P.LSP", screenListing(), "CON", "N x Esc");
    EXPECT_EQ(done.result.exitCode, 0);
}

// The screen report shows sources as what they are: a UTF-8 and a Windows-1252 file give the
// same listing rows, and the box lines of the hierarchies are the PC's.
TEST(AnalyzerPager, AccentsOnTheScreen) {
    for (const char* source : {"; d\xC3\xA9" "faut \xC3\xA0 5\r\n(defun c:a () (b))\r\n(defun b ())\r\n",
                               "; d\xE9" "faut \xE0 5\r\n(defun c:a () (b))\r\n(defun b ())\r\n"}) {
        Sandbox box;
        box.write("P.LSP", source);
        Options o = screenListing();
        o.set(2, '1').set(14, '1');   // box lines, file hierarchy
        auto r = box.run("C:\\P.LSP", o, "CON", "");
        EXPECT_EQ(r.result.exitCode, 99);
        EXPECT_GT(rowOf(r, "   1  ; d\xC3\xA9" "faut \xC3\xA0 5"), 0) << r.dump;
        EXPECT_GT(rowOf(r, "  \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80" "b (3-3)"), 0) << r.dump;
    }
}

// A long listing in which every other line holds characters CP437 lacks goes through many
// buffers of the report file: every line arrives once, in order, in valid UTF-8, and in a
// CP437 report the same lines show "?".
TEST(AnalyzerReportFile, Utf8LinesAcrossBuffers) {
    std::string source;
    for (int i = 1; i <= 4000; ++i)
        source += i % 2 ? "; prix \xE2\x82\xAC " + std::to_string(i) + " \xE2\x80\x9Cok\xE2\x80\x9D\r\n"
                        : "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    for (const char* text : {"UTF-8", "CP437"}) {
        Sandbox box;
        box.write("P.LSP", source);
        Options o;
        o.set(3, '1');   // program listing
        auto r = box.run("C:\\P.LSP", o, "C:\\P.RPT", "", {{"MIRN_REPORT_TEXT", text}});
        ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
        const std::string report = mirntest::readFile(box.host("P.RPT"));
        const bool utf8 = std::string(text) == "UTF-8";
        if (utf8) {
            EXPECT_TRUE(plat::isValidUtf8(report));
        }
        size_t at = 0;
        for (int i = 1; i <= 4000; ++i) {
            const std::string line =
                i % 2 ? (utf8 ? "; prix \xE2\x82\xAC " + std::to_string(i) + " \xE2\x80\x9Cok\xE2\x80\x9D \r\n"
                              : "; prix ? " + std::to_string(i) + " ?ok? \r\n")
                      : "(setq v" + std::to_string(i) + " " + std::to_string(i) + ") \r\n";
            const size_t found = report.find(line, at);
            ASSERT_NE(found, std::string::npos) << text << " line " << i;
            at = found + line.size();
        }
    }
}

TEST(AnalyzerPager, LineModeWhenAsked) {
    Sandbox box;
    box.write("P.LSP", program());
    Options o = screenListing();
    o.set(19, '1');
    auto r = box.run("C:\\P.LSP", o, "CON", "", {{"MIRN_ROWS", "50"}});
    EXPECT_EQ(r.result.exitCode, 99);
    ASSERT_EQ(r.text.size(), 50u);
    EXPECT_EQ(trimRight(r.text[49]), " Step/<Page>/Nonstop or Abort:");
}

// A printer that is not ready: the retry prompt; R goes on where the output stopped, A ends
// the run and still sends the reset codes.
TEST(AnalyzerPrinter, NotReadyRetryOrAbort) {
    Sandbox box;
    box.write("P.LSP", "(princ)\r\n");
    box.write("BIN/MIRN.PRN", "27,69\r\n27,64\r\n");
    Options o;
    o.set(9, '3');
    // The printer is a folder that does not exist yet: not ready.
    const std::string printed = box.host("SPOOL/LPT1.TXT");
    auto notReady = box.run("C:\\P.LSP", o, "LPT1", "", {{"MIRN_LPT1", printed}});
    EXPECT_EQ(notReady.result.exitCode, 99);
    EXPECT_EQ(trimRight(lastRow(notReady)), "  Printer Not Ready error.  Retry or Abort: [R/a]");
    EXPECT_FALSE(mirntest::fileExists(box.host("BIN/MIRN.PRN")));   // read and deleted

    box.write("BIN/MIRN.PRN", "27,69\r\n27,64\r\n");
    auto aborted = box.run("C:\\P.LSP", o, "LPT1", "A", {{"MIRN_LPT1", printed}});
    EXPECT_EQ(aborted.result.exitCode, 255);

    // R tries again: still not ready, the prompt comes back; then A.
    box.write("BIN/MIRN.PRN", "27,69\r\n27,64\r\n");
    auto retried = box.run("C:\\P.LSP", o, "LPT1", "R R", {{"MIRN_LPT1", printed}});
    EXPECT_EQ(retried.result.exitCode, 99);
    EXPECT_EQ(trimRight(lastRow(retried)), "  Printer Not Ready error.  Retry or Abort: [R/a]");

    // Once the printer is there, the report reaches it between the setup and reset codes.
    std::filesystem::create_directory(box.host("SPOOL"));
    box.write("BIN/MIRN.PRN", "27,69\r\n27,64\r\n");
    auto printedRun = box.run("C:\\P.LSP", o, "LPT1", "", {{"MIRN_LPT1", printed}});
    ASSERT_EQ(printedRun.result.exitCode, 0) << printedRun.result.err;
    const std::string out = mirntest::readFile(printed);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.substr(0, 2), "\x1b" "E");
    EXPECT_EQ(out.substr(out.size() - 2), "\x1b@");
    EXPECT_NE(out.find("Source file: P.LSP"), std::string::npos);
}

// A full disk while the report is written: the message, code 255, and no partial report.
TEST(AnalyzerReportFile, DiskFull) {
    Sandbox box;
    box.write("P.LSP", program());
    auto shown = box.run("C:\\P.LSP", Options(), "D:\\FULL", "", {{"MIRN_DRIVE_D", "/dev"}});
    EXPECT_EQ(shown.result.exitCode, 99);
    EXPECT_EQ(trimRight(lastRow(shown)), "  Disk Full Error.  Press any key.");
    auto ended = box.run("C:\\P.LSP", Options(), "D:\\FULL", "x", {{"MIRN_DRIVE_D", "/dev"}});
    EXPECT_EQ(ended.result.exitCode, 255);
    struct stat st;
    EXPECT_EQ(stat("/dev/full", &st), 0);   // a device is never removed
}

// Appending adds a complete report with its own first header; the old content stays.
TEST(AnalyzerReportFile, AppendKeepsTheOldReport) {
    Sandbox box;
    box.write("P.LSP", program());
    box.write("P.RPT", "OLD REPORT\r\n\x1a");
    Options o;
    o.set(7, '1');
    auto r = box.run("C:\\P.LSP", o, "+\\P.RPT", "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    const std::string report = mirntest::readFile(box.host("P.RPT"));
    EXPECT_EQ(report.substr(0, 12), "OLD REPORT\r\n");
    EXPECT_EQ(report.find("\x1a"), std::string::npos);
    EXPECT_NE(report.find("Source file: P.LSP"), std::string::npos);
    int lines = 0;
    for (size_t p = report.find("\r\n", 12); p != std::string::npos; p = report.find("\r\n", p + 1))
        ++lines;
    EXPECT_EQ(lines % 66, 0);   // whole pages

    // Without append the file is replaced.
    auto replaced = box.run("C:\\P.LSP", Options(), "+\\P.RPT", "");
    ASSERT_EQ(replaced.result.exitCode, 0);
    EXPECT_EQ(mirntest::readFile(box.host("P.RPT")).find("OLD REPORT"), std::string::npos);
}

namespace {

// A run of MIRNAN whose files may grow to `blocks` × 512 bytes: a disk that fills up. Writes
// past it fail with EFBIG (SIGXFSZ ignored), as on a full disk.
mirntest::HeadlessRun runWithFileLimit(Sandbox& box, int blocks, const std::string& source,
                                       const Options& options, const std::string& report,
                                       const std::string& keys) {
    const std::string script =
        "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec \"$0\" \"$@\"";
    return mirntest::runHeadless("/bin/sh",
                                 {"-c", script, box.exe(), source, "80", "66", "0", "0",
                                  options.text, report},
                                 keys, box.dumps.path(), box.env(), box.dir.path());
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// An overwritten report that cannot be written whole (the disk fills up half-way) leaves the
// previous report as it was, and no partial file beside it.
TEST(AnalyzerReportFile, FailedOverwriteKeepsTheOldReport) {
    Sandbox box;
    std::string big;
    for (int i = 1; i <= 3000; ++i) big += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    box.write("P.LSP", big);
    box.write("P.RPT", "OLD REPORT\r\n");
    Options listing;
    listing.set(3, '1');
    auto shown = runWithFileLimit(box, 64, "C:\\P.LSP", listing, "+\\P.RPT", "");
    EXPECT_EQ(shown.result.exitCode, 99) << shown.result.err;
    EXPECT_EQ(trimRight(lastRow(shown)), "  Disk Full Error.  Press any key.");
    auto ended = runWithFileLimit(box, 64, "C:\\P.LSP", listing, "+\\P.RPT", "x");
    EXPECT_EQ(ended.result.exitCode, 255);
    EXPECT_EQ(mirntest::readFile(box.host("P.RPT")), "OLD REPORT\r\n");
    EXPECT_EQ(entries(box.dir.path()), (std::vector<std::string>{"BIN", "P.LSP", "P.RPT"}));

    // With room enough the same run replaces it.
    auto done = runWithFileLimit(box, 4096, "C:\\P.LSP", listing, "+\\P.RPT", "");
    ASSERT_EQ(done.result.exitCode, 0) << done.result.err;
    EXPECT_NE(mirntest::readFile(box.host("P.RPT")).find("(setq v3000 3000)"), std::string::npos);
}

// A link planted at MIRN.SCR in the program directory is replaced, never written through.
TEST(AnalyzerReportFile, MirnScrLinkIsNotFollowed) {
    Sandbox box;
    box.write("P.LSP", program());
    box.write("victim", "victim");
    ASSERT_EQ(::symlink(box.host("victim").c_str(), box.host("BIN/MIRN.SCR").c_str()), 0);
    auto r = box.run("C:\\P.LSP", Options(), "+\\P.RPT", "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_EQ(mirntest::readFile(box.host("victim")), "victim");
    struct stat st{};
    ASSERT_EQ(::lstat(box.host("BIN/MIRN.SCR").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(mirntest::readFile(box.host("BIN/MIRN.SCR")), "(LOAD\"C:/P.LSP\")\r\n");
    EXPECT_NE(mirntest::readFile(box.host("P.RPT")).find("Source file: P.LSP"), std::string::npos);
}

// A report name with a wildcard names no file: the run ends with the write error, and no file
// is made under such a name.
TEST(AnalyzerReportFile, WildcardTargetIsRefused) {
    for (const char* target : {"C:\\R*.RPT", "C:\\R?.RPT"}) {
        Sandbox box;
        box.write("P.LSP", program());
        auto shown = box.run("C:\\P.LSP", Options(), target, "");
        EXPECT_EQ(trimRight(lastRow(shown)), "  Error writing file.  Press any key.") << target;
        auto ended = box.run("C:\\P.LSP", Options(), target, "x");
        EXPECT_EQ(ended.result.exitCode, 255) << target;
        EXPECT_EQ(entries(box.dir.path()), (std::vector<std::string>{"BIN", "P.LSP"})) << target;
    }
}

// The README shows the warnings of examples/label.lsp: they must be what MIRNAN reports.
TEST(AnalyzerReport, ReadmeSampleIsWhatTheAnalyzerReports) {
    const auto textLines = [](const std::string& text, size_t from, size_t to) {
        std::vector<std::string> lines;
        std::string line;
        for (size_t i = from; i < to; ++i) {
            if (text[i] != '\n') { line += text[i]; continue; }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            // Rules are line drawing (in whatever encoding): keep only lines with letters.
            if (std::any_of(line.begin(), line.end(),
                            [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
                lines.push_back(line.substr(line.find_first_not_of(' ')));
            line.clear();
        }
        return lines;
    };
    const std::string readme = mirntest::readFile(mirntest::testsDir() + "/../README.md");
    const size_t intro = readme.find("The warnings of `examples/label.lsp`");
    ASSERT_NE(intro, std::string::npos);
    const size_t blockStart = readme.find("\n\n", intro) + 2;
    const size_t blockEnd = readme.find("\n\n", readme.find("WARNINGS REPORTED", blockStart));
    const std::vector<std::string> shown = textLines(readme, blockStart, blockEnd + 1);

    Sandbox box;
    std::filesystem::copy_file(mirntest::binDir() + "/EXTERNAL.SYM", box.host("BIN/EXTERNAL.SYM"));
    box.write("LABEL.LSP", mirntest::readFile(mirntest::testsDir() + "/../examples/label.lsp"));
    const mirntest::HeadlessRun r = box.run("C:\\LABEL.LSP", Options{}, "C:\\LABEL.RPT", "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    std::string report = mirntest::readFile(box.host("LABEL.RPT"));
    std::erase(report, '\r');
    const size_t head = report.find("WARNINGS REPORTED");
    ASSERT_NE(head, std::string::npos);
    const size_t from = report.rfind('\n', report.rfind('\n', head) - 1) + 1;
    const std::vector<std::string> reported = textLines(report, from, report.find("\n\n", head) + 1);
    EXPECT_EQ(shown, reported);
    EXPECT_GE(shown.size(), 8u);
}
