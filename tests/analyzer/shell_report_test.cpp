#include <gtest/gtest.h>

#include "analyzer/errorpath.h"
#include "analyzer/reportwriter.h"
#include "shell_support.h"
#include "tests/support/harness.h"

using analyzer::PageWriter;
using namespace shelltest;

namespace {
// Writes n numbered lines ("line 1", ...) between an opened and a finished report.
std::string report(analyzer::AnalyzerSettings s, int n, int fileCount = 1,
                   RecordingHost* hostOut = nullptr, MemorySink* sinkIn = nullptr) {
    MemorySink localSink;
    MemorySink& sink = sinkIn ? *sinkIn : localSink;
    RecordingHost localHost;
    RecordingHost& host = hostOut ? *hostOut : localHost;
    PageWriter w(s, sink, host, nullptr, facts(fileCount));
    w.open();
    for (int i = 1; i <= n; ++i) {
        w.writeText(w.leftMarginText() + "line " + std::to_string(i));
        w.endLine(0);
    }
    w.finish();
    return sink.bytes;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}
}  // namespace

// 66 lines a page, bottom margin 2: 64 lines with the header, 2 filling lines, then the next
// header; the last page is filled to 66 lines as well.
TEST(AnalyzerPageModel, FilledPagesGolden) {
    auto s = fileSettings();
    s.bottomMargin = 2;
    const std::string out = report(s, 70);
    EXPECT_EQ(countOf(out, "\r\n") % 66, 0);
    EXPECT_EQ(mirntest::compareGolden("analyzer/golden/shell/page_filled.txt", visible(out)), "");
}

TEST(AnalyzerPageModel, FormFeedsMarginsGolden) {
    auto s = fileSettings();
    s.hardFormFeeds = true;
    s.boxDrawingLines = true;
    s.pageLength = 20;
    s.bottomMargin = 2;
    s.topMargin = 2;
    s.leftMargin = 5;
    s.leftMarginText = "     ";
    s.pageWidth = 77;   // 80 wide, right margin 3
    const std::string out = report(s, 20, 2);
    EXPECT_EQ(countOf(out, "\f"), 2);
    EXPECT_EQ(mirntest::compareGolden("analyzer/golden/shell/page_formfeeds.txt", visible(out)),
              "");
}

// A page no longer than its header still ends: headers never start a page themselves.
TEST(AnalyzerPageModel, PageShorterThanItsHeaderEnds) {
    auto s = fileSettings();
    s.pageLength = 3;
    s.topMargin = 2;
    const std::string out = report(s, 5);
    // The opening page, then one page for each line that finds the page full.
    EXPECT_EQ(countOf(out, "Page:"), 7);
    EXPECT_EQ(countOf(out, "line 5"), 1);
}

TEST(AnalyzerPageModel, SectionBreaksByMode) {
    struct Case {
        char mode;
        int before;         // lines already on the page when the section starts
        bool newPage;
    } cases[] = {{'Y', 10, true}, {'L', 10, false}, {'N', 10, false},
                 {'N', 59, false}, {'N', 60, true}, {'L', 61, true}};
    for (const Case& c : cases) {
        auto s = fileSettings();
        s.bottomMargin = 2;
        s.pageBreakMode = c.mode;
        MemorySink sink;
        RecordingHost host;
        PageWriter w(s, sink, host, nullptr, facts());
        w.open();   // 5 lines: header and its empty line
        while (w.linesOnPage() < c.before) w.endLine(0);
        w.sectionBreak();
        w.writeText("SECTION");
        w.endLine(0);
        const bool onNewPage = w.pageNumber() == 2;
        EXPECT_EQ(onNewPage, c.newPage) << c.mode << " " << c.before;
        if (!c.newPage) {
            // One empty line between the parts.
            EXPECT_NE(sink.bytes.find(std::string("\r\n\r\nSECTION")), std::string::npos);
        }
    }
}

TEST(AnalyzerPageModel, ScreenReportHasNoHeaderLines) {
    auto s = fileSettings();
    s.destination = "SCREEN";
    s.isScreen = true;
    s.pageLength = 24;
    s.pageWidth = 79;
    MemorySink sink;
    RecordingHost host;
    struct CountingPager : analyzer::ScreenPager {
        int full = 0, ends = 0;
        analyzer::FailKind fullScreen(int& linesOnPage) override {
            ++full;
            linesOnPage = 1;
            return analyzer::FailKind::None;
        }
        void endOfReport() override { ++ends; }
    } pager;
    PageWriter w(s, sink, host, &pager, facts());
    w.open();
    for (int i = 0; i < 50; ++i) {
        w.writeText("x");
        w.endLine(3);   // the reserve does not count on the screen
    }
    w.finish();
    EXPECT_EQ(sink.bytes.find("Page:"), std::string::npos);
    EXPECT_EQ(sink.bytes.substr(0, 3), "\r\nx");   // the opening empty line
    EXPECT_EQ(pager.full, 2);   // after 24 lines, then after 23 more
    EXPECT_EQ(pager.ends, 1);
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(host.escChecks, 0);
}

TEST(AnalyzerPageModel, ContinuedLineOnlyInListingsOfSeveralFiles) {
    for (int files : {1, 2}) {
        auto s = fileSettings();
        s.pageLength = 12;
        MemorySink sink;
        RecordingHost host;
        PageWriter w(s, sink, host, nullptr, facts(files));
        w.open();
        w.setListingActive(true, "UTIL.LSP");
        for (int i = 0; i < 10; ++i) {
            w.writeText("x");
            w.endLine(0);
        }
        w.setListingActive(false);
        for (int i = 0; i < 10; ++i) {
            w.writeText("y");
            w.endLine(0);
        }
        w.finish();
        EXPECT_EQ(countOf(sink.bytes, " UTIL.LSP continued...\r\n"), files == 2 ? 1 : 0);
        EXPECT_EQ(countOf(sink.bytes, "Main source: DOOR.LSP"), files == 2 ? 3 : 0);
    }
}

TEST(AnalyzerPageModel, ProgressCadence) {
    auto s = fileSettings();
    RecordingHost host;
    report(s, 200, 1, &host);
    // Lines 64, 128, 192, 256 and the final count (5 + 200 lines filled to 4 pages).
    ASSERT_EQ(host.progress.size(), 5u);
    EXPECT_EQ(host.progress[0], "Writing line  : 64");
    EXPECT_EQ(host.progress[3], "Writing line  : 256");
    EXPECT_EQ(host.progress[4], "Writing line  : 264");
    EXPECT_EQ(host.escChecks, 264);

    s.destination = "PRINTER";
    RecordingHost printerHost;
    report(s, 3, 1, &printerHost);
    EXPECT_EQ(printerHost.progress.size(), 67u);   // every line, and the final count
    EXPECT_EQ(printerHost.progress[0], "Printing line : 1");
}

// A failed write is offered for retry and goes on where it stopped: the output is the same as
// without the failure.
TEST(AnalyzerPageModel, RetryContinuesWhereItStopped) {
    auto s = fileSettings();
    const std::string clean = report(s, 30);
    MemorySink sink;
    sink.failAt = {7, 8, 40};
    RecordingHost host;
    EXPECT_EQ(report(s, 30, 1, &host, &sink), clean);
    EXPECT_EQ(host.failures, (std::vector<int>{159, 159, 159}));
}

TEST(AnalyzerPageModel, PrinterCodes) {
    auto s = fileSettings();
    s.destination = "PRINTER";
    s.hardFormFeeds = true;
    MemorySink sink;
    RecordingHost host;
    PageWriter w(s, sink, host, nullptr, facts());
    w.open("\x1b" "E");
    EXPECT_TRUE(w.printerSetupSent());
    w.finish("\x1b@");
    EXPECT_FALSE(w.printerSetupSent());
    EXPECT_EQ(sink.bytes.substr(0, 2), "\x1b" "E");
    EXPECT_EQ(sink.bytes.substr(sink.bytes.size() - 3), "\f\x1b@");
}

// A report given up: the printer gets its reset codes and a form feed, the report is dropped.
TEST(AnalyzerErrorPath, PrinterResetAndDiscard) {
    auto s = fileSettings();
    s.destination = "PRINTER";
    s.printerReset = "27,64";
    MemorySink sink;
    RecordingHost host;
    PageWriter w(s, sink, host, nullptr, facts());
    w.open("\x1b" "E");
    analyzer::abandonReport(sink, w, s);
    EXPECT_EQ(sink.direct, "\x1b@\f");
    EXPECT_TRUE(sink.discarded);

    MemorySink fileSink;
    auto fs = fileSettings();
    PageWriter fw(fs, fileSink, host, nullptr, facts());
    fw.open();
    analyzer::abandonReport(fileSink, fw, fs);
    EXPECT_EQ(fileSink.direct, "");   // no codes for a file
    EXPECT_TRUE(fileSink.discarded);
}

// The undo runs when its guard goes, once, unless the work was done.
TEST(AnalyzerErrorPath, UndoRunsUnlessDismissed) {
    int undone = 0;
    {
        analyzer::UndoUnlessDone guard([&] { ++undone; });
    }
    EXPECT_EQ(undone, 1);
    {
        analyzer::UndoUnlessDone guard([&] { ++undone; });
        guard.undo();
    }
    EXPECT_EQ(undone, 2);
    {
        analyzer::UndoUnlessDone guard([&] { ++undone; });
        guard.dismiss();
    }
    EXPECT_EQ(undone, 2);
}

// A failure the host does not retry, or Esc, stops the report where it happened: nothing more
// is written, and finish reports the kind.
TEST(AnalyzerErrorPath, StoppedReportWritesNothingMore) {
    struct Case {
        int stopAt, escAt;
        analyzer::FailKind kind;
    };
    for (const Case c : {Case{2, 0, analyzer::FailKind::AbortAtPrompt},
                         Case{1, 0, analyzer::FailKind::DiskFull},
                         Case{0, 10, analyzer::FailKind::UserAbort}}) {
        auto s = fileSettings();
        MemorySink sink;
        sink.failAt = {3, 4};
        RecordingHost host;
        host.stopAt = c.stopAt;
        host.escAt = c.escAt;
        host.stopKind = c.kind;
        PageWriter w(s, sink, host, nullptr, facts());
        w.open();
        for (int i = 0; i < 200; ++i) w.writeLine("a line of the report, long enough to fill the sink");
        const size_t written = sink.bytes.size() + sink.pending.size();
        const auto progress = host.progress.size();
        w.newPage();
        w.sectionBreak();
        EXPECT_EQ(w.finish(), c.kind);
        EXPECT_TRUE(w.failed());
        EXPECT_EQ(sink.bytes.size() + sink.pending.size(), written);
        EXPECT_EQ(host.progress.size(), progress);
        EXPECT_LE(w.linesWritten(), 12);
    }
}

// A report this run created is removed; one it appended to keeps exactly its old content.
TEST(AnalyzerErrorPath, FileSinkLeavesNoPartialReport) {
    mirntest::TempDir dir;
    const std::string created = dir.file("NEW.RPT");
    {
        analyzer::FileSink sink;
        ASSERT_EQ(sink.open(created, false, false), 0);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(sink.write("some report text\r\n"), 0);
        // The report is written beside its name and reaches it only when complete.
        EXPECT_FALSE(mirntest::fileExists(created));
        sink.discard();
    }
    EXPECT_FALSE(mirntest::fileExists(created));

    // A report overwritten by a run that fails stays as it was.
    const std::string previous = dir.file("PREV.RPT");
    ASSERT_TRUE(mirntest::writeFile(previous, "previous report\r\n"));
    {
        analyzer::FileSink sink;
        ASSERT_EQ(sink.open(previous, false, false), 0);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(sink.write("new report text\r\n"), 0);
        sink.discard();
    }
    EXPECT_EQ(mirntest::readFile(previous), "previous report\r\n");

    const std::string old = dir.file("OLD.RPT");
    ASSERT_TRUE(mirntest::writeFile(old, "old report\r\n\x1a"));
    {
        analyzer::FileSink sink;
        ASSERT_EQ(sink.open(old, true, false), 0);
        for (int i = 0; i < 500; ++i) ASSERT_EQ(sink.write("new report text\r\n"), 0);
        sink.discard();
    }
    EXPECT_EQ(mirntest::readFile(old), "old report\r\n\x1a");

    // A finished report stays.
    {
        analyzer::FileSink sink;
        ASSERT_EQ(sink.open(created, false, false), 0);
        ASSERT_EQ(sink.write("done\r\n"), 0);
        ASSERT_EQ(sink.flush(), 0);
        ASSERT_EQ(sink.close(), 0);
    }
    EXPECT_EQ(mirntest::readFile(created), "done\r\n");
}
