// The analyzer's screen: the progress panel with its live counters, the final-analysis bar,
// the speed line, the message line, the key reader and the I/O retry prompt.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "analyzer/host.h"
#include "analyzer/reportwriter.h"
#include "analyzer/settings.h"
#include "platform/keys.h"

namespace plat {
class Terminal;
class Screen;
}

namespace analyzer {

struct AttributeSet {
    uint8_t background;   // shading, and the text of a screen report
    uint8_t row2;         // row 2, and clearing after a message
    uint8_t panel;        // panel text, banner base, bottom line
    uint8_t message;
    uint8_t frame;
    uint8_t title;        // panel title and highlighted text
    uint8_t shadow;
    uint8_t bar;          // final-analysis progress bar
};
const AttributeSet& attributeSet(bool mono);

// The command code of a key word: a character's code, scan code + 100 for the extended keys
// 59..132, 158 for Shift-Tab, the Alt letters H P F A B E S X as 159..168, the mouse buttons
// as 238 and 239 (both together as Esc), 0 for any other key.
int keyCode(plat::KeyWord key);

// What the counters on the panel show, read from the analysis while it runs.
struct ProgressCounters {
    int64_t totalLines = 0, symbolCount = 0, warningCount = 0, charsRead = 0;
    int32_t functionsDefined = 0;
};

class ProgressScreen : public AnalysisHost, public ReportHost {
public:
    ProgressScreen(const AnalyzerSettings& settings, plat::Terminal& terminal, bool mono);

    const AttributeSet& attrs() const { return attrs_; }
    void setCounters(std::function<ProgressCounters()> counters) { counters_ = std::move(counters); }

    void showProgressScreen();
    void drawBottomRow();
    // Two blanks and the text on the bottom row; with waitForKey, one key is read (returned)
    // and the row is cleared.
    int showMessage(const std::string& text, bool waitForKey);
    int readKey();
    // Row 14: "Analyzed at   : " + characters per second, or "!!!!!!" when too fast to tell.
    void showSpeed();

    // Reads every waiting key now; true when one of them was Esc.
    bool readEsc();

    // AnalysisHost
    // Looks at the keyboard. The analysis asks once a token and the report once a line, but
    // each look is a system call: the stride (escAsked) lets one ask in kEscEvery through.
    bool escPressed() override;
    void refreshCounters() override;
    void showFileStarted(const std::string& shortName) override;
    void finalAnalysisStart(int32_t functionsDefined) override;
    void finalAnalysisStep() override;
    void finalAnalysisDone() override;

    // ReportHost
    FailKind outputFailed(int dosCode) override;
    bool stopRequested() override { return escAsked(); }
    void showProgress(const std::string& label, int64_t lines) override;

private:
    const AnalyzerSettings& s_;
    plat::Terminal& term_;
    AttributeSet attrs_;
    std::function<ProgressCounters()> counters_;
    bool barShown_ = false;
    int halfSteps_ = 0;
    bool started_ = false;
    // The free memory figure: reading it is a file read of the system, and the counters are
    // refreshed after every 2 KB of source, so it is read again only every kMemoryEvery times.
    static constexpr uint32_t kMemoryEvery = 64;
    uint32_t refreshes_ = 0;
    long long freeMemory_ = -1;
    double startSeconds_ = 0, endSeconds_ = 0;
    std::string progressText_;
    plat::Screen& screen();
    double clockSeconds();
    void panelText(int row, const std::string& text);
};

// Free memory for the panel: six positions and " bytes", or a larger unit when the bytes do
// not fit.
std::string formatFreeMemory(long long bytes);

}  // namespace analyzer
