// The progress line of a long check, on a clock the test moves.
#include <gtest/gtest.h>

#include <sstream>

#include "analyzer/tables.h"
#include "mirn/progress.h"

namespace {

using namespace std::chrono_literals;
using mirn::ProgressHost;

// Time moves only when the test adds to now. The returned clock captures this, so the FakeClock
// must outlive any host given its clock.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    ProgressHost::Clock clock() {
        return [this] { return now; };
    }
};

TEST(ProgressLine, OnlyAfterASecondOnATerminalAndClearedAtTheEnd) {
    analyzer::AnalysisTables tables;
    tables.fileCount = 2;
    tables.totalLines = 1234;
    FakeClock clock;
    std::ostringstream out;
    ProgressHost host(out, true, clock.clock());
    host.watch(tables);
    host.showFileStarted("big.lsp");
    // 900 ms after the file started, the line is still held back.
    clock.now += 900ms;
    host.refreshCounters();
    EXPECT_EQ(out.str(), "") << "nothing before a second";
    // At 1100 ms in total the line is drawn once, with the counts taken from the watched tables.
    clock.now += 200ms;
    host.refreshCounters();
    EXPECT_EQ(out.str(), "\rmirn: reading big.lsp (1234 lines), 2 files");
    // Only 50 ms after the last drawing, so the refresh writes nothing new.
    clock.now += 50ms;
    host.refreshCounters();
    EXPECT_EQ(out.str(), "\rmirn: reading big.lsp (1234 lines), 2 files") << "at most 10 a second";
    // 150 ms after the last drawing, so the change of phase can be drawn.
    clock.now += 100ms;
    host.finalAnalysisStart(10);
    const std::string shorter = "\rmirn: final analysis, 2 files";
    // A shorter line blanks the rest of the longer one before it.
    EXPECT_EQ(out.str().substr(out.str().size() - shorter.size()), shorter);
    out.str("");
    // The clearing writes a carriage return, spaces as wide as the last line without its leading
    // carriage return, and a second carriage return.
    host.done();
    EXPECT_EQ(out.str(), "\r" + std::string(shorter.size() - 1, ' ') + "\r");
    out.str("");
    host.done();
    EXPECT_EQ(out.str(), "") << "cleared once";
}

TEST(ProgressLine, NeverWithoutATerminal) {
    analyzer::AnalysisTables tables;
    FakeClock clock;
    std::ostringstream out;
    {
        // The false argument is the no-terminal case; 5 s later nothing at all has been written.
        ProgressHost host(out, false, clock.clock());
        host.watch(tables);
        host.showFileStarted("big.lsp");
        clock.now += 5s;
        host.refreshCounters();
        host.finalAnalysisStart(1);
    }
    EXPECT_EQ(out.str(), "");
}

}  // namespace
