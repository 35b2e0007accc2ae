// The screen report: the report stream written to the console, with the pager that stops at
// every full screen (Step/Page/Nonstop/Abort) and at the end of the report.
#pragma once
#include "analyzer/progress.h"
#include "analyzer/reportwriter.h"

namespace analyzer {

class ScreenReport : public ReportSink, public ScreenPager {
public:
    ScreenReport(ProgressScreen& progress, plat::Terminal& terminal);

    // Takes the whole screen for the report: the 43/50-line mode when asked for and
    // available, the report's text attribute, a cleared screen. Returns the page length
    // (screen rows - 1). wideModeOn tells whether the line mode was switched on.
    int begin(bool wideScreenMode, bool& wideModeOn);

    // ReportSink
    int write(std::string_view bytes) override;
    int newLine() override;
    int retry() override { return 0; }
    int flush() override { return 0; }
    int close() override { return 0; }

    // ScreenPager
    FailKind fullScreen(int& linesOnPage) override;
    void endOfReport() override;

private:
    ProgressScreen& progress_;
    plat::Terminal& term_;
    bool pagingActive_ = true;
    plat::Screen& screen();
    void blankBelowCursor();
    void promptRow(const std::string& text);
    void clearPromptRow();
};

}  // namespace analyzer
