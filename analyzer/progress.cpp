/*
 * Draws and updates the progress screen shown while the analyzer runs, and turns raw key words
 * into the analyzer's key codes. showProgressScreen paints the whole layout once; showFileStarted,
 * refreshCounters, showProgress, showSpeed and the finalAnalysis calls then rewrite single fields
 * of the panel, each ending with term_.update() so that the change reaches the terminal. Counters
 * come from the counters_ callback, or are zero when none is set. The bottom row is shared by the
 * please-wait line, messages and retry prompts, and drawBottomRow restores it after a prompt.
 */
#include "analyzer/progress.h"

#include <charconv>
#include <cstdio>

#include "analyzer/messages.h"
#include "common/product.h"
#include "platform/paths.h"
#include "platform/sysmem.h"
#include "platform/terminal.h"

namespace analyzer {

namespace {
constexpr AttributeSet kMono{0x07, 0x07, 0x70, 0x70, 0x70, 0x70, 0x00, 0x0F};
constexpr AttributeSet kColour{0x17, 0x07, 0x70, 0x71, 0x78, 0x74, 0x08, 0x48};
// kPanelCol lies inside the frame drawn from column 24 to 55; the bar starts at column 41, so its
// 13 cells end at column 53, still inside the frame.
constexpr int kPanelCol = 26;
constexpr int kBarCol = 41;
constexpr int kBarCells = 13;
constexpr char kHighlight = 2;
}  // namespace

const AttributeSet& attributeSet(bool mono) { return mono ? kMono : kColour; }

// Plain keys return their character. Extended scan codes 59 to 132 map to scan + 100 (scan 80
// gives 180); Shift-Tab and the mouse buttons get fixed codes, with both buttons equal to Esc; a
// few Alt letters map to 159 to 168, and every other key gives 0.
int keyCode(plat::KeyWord key) {
    if (!key.extended()) return key.ch;
    const uint8_t sc = key.scan;
    if (sc >= 59 && sc <= 132) return sc + 100;
    switch (sc) {
        case plat::scan::ShiftTab: return 158;
        case plat::scan::MouseLeft: return 239;
        case plat::scan::MouseRight: return 238;
        case plat::scan::MouseBoth: return 27;
        default: break;
    }
    switch (plat::altScanLetter(sc)) {
        case 'H': return 159;
        case 'P': return 160;
        case 'F': return 161;
        case 'A': return 163;
        case 'B': return 165;
        case 'E': return 166;
        case 'S': return 167;
        case 'X': return 168;
        default: return 0;
    }
}

// Divides by 1024 until at most six digits remain, stopping at TB, so the number fits the width-6
// field: 5,000,000 bytes gives 4882 KB. Negative input is shown as 0 bytes.
std::string formatFreeMemory(long long bytes) {
    if (bytes < 0) bytes = 0;
    static const char* const units[] = {" bytes", " KB   ", " MB   ", " GB   ", " TB   "};
    int unit = 0;
    while (bytes > 999999 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    return plat::longToStringWidth(bytes, 6) + units[unit];
}

ProgressScreen::ProgressScreen(const AnalyzerSettings& settings, plat::Terminal& terminal,
                               bool mono)
    : s_(settings), term_(terminal), attrs_(attributeSet(mono)) {
    constexpr uint32_t kEscEvery = 1024;
    escStride_ = kEscEvery;
}

plat::Screen& ProgressScreen::screen() { return term_.screen(); }

double ProgressScreen::clockSeconds() {
    plat::ClockTime t = term_.clock();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

void ProgressScreen::panelText(int row, const std::string& text) {
    screen().writeText(row, kPanelCol, text, attrs_.panel);
}

void ProgressScreen::showProgressScreen() {
    plat::Screen& sc = screen();
    const plat::FlexTable flex{attrs_.panel, attrs_.title, attrs_.title, attrs_.title};
    sc.fill(1, 1, 1, 80, ' ', attrs_.panel);
    const std::string banner = std::string(" ") + kHighlight +
                               std::string(product::kProductLine) + kHighlight + "   " +
                               std::string(product::kVersionLine) + "   " + kHighlight +
                               std::string(product::kMakerLine) + kHighlight + " ";
    sc.writeFlex(1, 1, banner, flex);
    sc.fill(2, 1, 2, 80, ' ', attrs_.row2);
    // Rows 3 to 21 get character 177 in the background attribute; the panel, frame and shadow are
    // drawn over it afterwards, so this call must come first.
    sc.fill(3, 1, 21, 80, 177, attrs_.background);
    sc.fill(8, 25, 14, 54, ' ', attrs_.panel);
    sc.frame(24, 7, 55, 15, attrs_.frame, "MIRN Analyzer", attrs_.title);
    // The shadow changes attributes only, in the column right of the frame and the row below it,
    // so the background characters stay visible.
    for (int row = 8; row <= 15; ++row) sc.setAttr(row, 56, 1, attrs_.shadow);
    sc.setAttr(16, 25, 32, attrs_.shadow);
    panelText(8, plat::padCut("Analyzing file: " + plat::justFileName(s_.sourceFile), 28));
    panelText(9, "Destination   : " + s_.destination);
    panelText(10, "Lines read    :      0");
    panelText(11, "Symbol count  :      0");
    panelText(12, "Warnings      :      0");
    panelText(13, "Free memory   : " + formatFreeMemory(plat::availableMemory()));
    drawBottomRow();
    term_.update();
}

void ProgressScreen::drawBottomRow() {
    plat::Screen& sc = screen();
    const int row = sc.rows();
    const plat::FlexTable flex{attrs_.panel, attrs_.title, attrs_.title, attrs_.title};
    sc.writeText(row, 1, plat::padRight("  Please wait...", 66), attrs_.panel);
    sc.writeFlex(row, 67, std::string("[") + kHighlight + "Esc" + kHighlight + "] Aborts  ", flex);
}

void ProgressScreen::refreshCounters() {
    plat::Screen& sc = screen();
    ProgressCounters c = counters_ ? counters_() : ProgressCounters{};
    // Right-aligned in six from column 42 is the same as four from column 44 for small
    // counts, and leaves room for big programs.
    sc.writeText(10, 42, plat::longToStringWidth(c.totalLines, 6), attrs_.panel);
    sc.writeText(11, 42, plat::longToStringWidth(c.symbolCount, 6), attrs_.panel);
    sc.writeText(12, 42, plat::longToStringWidth(c.warningCount, 6), attrs_.panel);
    // Free memory is queried on the first refresh and then once every kMemoryEvery refreshes; the
    // other refreshes show the stored freeMemory_.
    if (refreshes_++ % kMemoryEvery == 0) freeMemory_ = plat::availableMemory();
    sc.writeText(13, 42, formatFreeMemory(freeMemory_), attrs_.panel);
    if (sc.rows() > 22) sc.fill(22, 1, sc.rows() - 1, 80, ' ', attrs_.row2);
    term_.update();
}

void ProgressScreen::showFileStarted(const std::string& shortName) {
    // The start time is taken only at the first file, so the speed covers every file of the run.
    if (!started_) {
        started_ = true;
        startSeconds_ = clockSeconds();
    }
    panelText(8, plat::padCut("Analyzing file: " + shortName, 28));
    drawBottomRow();
    term_.update();
}

void ProgressScreen::finalAnalysisStart(int32_t functionsDefined) {
    halfSteps_ = 0;
    // With 20 or fewer functions no bar is drawn, and finalAnalysisStep then returns at once.
    if (functionsDefined <= 20) {
        barShown_ = false;
        panelText(8, "Final Analysis ...          ");
    } else {
        barShown_ = true;
        panelText(8, "Final Analysis ");
        screen().writeText(8, kBarCol, std::string(kBarCells, static_cast<char>(219)), attrs_.bar);
    }
    term_.update();
}

// Each call fills half a cell: odd steps draw character 222 in the next cell, even steps draw a
// space there, up to 26 steps for 13 cells. Step 3 writes 222 at column 42.
void ProgressScreen::finalAnalysisStep() {
    if (!barShown_ || halfSteps_ >= 2 * kBarCells) return;
    ++halfSteps_;
    const int cell = (halfSteps_ - 1) / 2;
    const char ch = halfSteps_ % 2 ? static_cast<char>(222) : ' ';
    screen().writeText(8, kBarCol + cell, std::string(1, ch), attrs_.bar);
    term_.update();
}

void ProgressScreen::finalAnalysisDone() {
    endSeconds_ = clockSeconds();
    screen().writeText(8, kBarCol, " Done.        ", attrs_.panel);
    term_.update();
}

void ProgressScreen::showSpeed() {
    ProgressCounters c = counters_ ? counters_() : ProgressCounters{};
    const double elapsed = endSeconds_ - startSeconds_;
    std::string rate;
    // A run of a millisecond or less shows "!!!!!!" instead of dividing by almost zero; otherwise
    // the characters read per second, right-aligned in six.
    if (elapsed <= 0.001) {
        rate = "!!!!!!";
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%6.0f", static_cast<double>(c.charsRead) / elapsed);
        rate = buf;
    }
    panelText(14, "Analyzed at   : " + rate + " cps");
    term_.update();
}

int ProgressScreen::readKey() {
    term_.update();
    return keyCode(term_.readKey());
}

bool ProgressScreen::escPressed() { return readEsc(); }

// Drains every pending key rather than just the first, and returns true if any of them was Esc.
bool ProgressScreen::readEsc() {
    bool esc = false;
    while (term_.keyPressed()) {
        if (keyCode(term_.readKey()) == 27) esc = true;
    }
    return esc;
}

int ProgressScreen::showMessage(const std::string& text, bool waitForKey) {
    plat::Screen& sc = screen();
    const int row = sc.rows();
    sc.writeText(row, 1, plat::padRight("  " + text, 80), attrs_.message);
    sc.setCursor(row, static_cast<int>(std::min<size_t>(text.size() + 3, 80)));
    if (!waitForKey) {
        term_.update();
        return 0;
    }
    sc.setCursorShape(plat::kCursorNormal);
    int key = readKey();
    sc.setCursorShape(plat::kCursorHidden);
    // After the key, the row is blanked in the row-2 attribute; outputFailed redraws the
    // please-wait line when the user chose to retry.
    sc.fill(row, 1, row, 80, ' ', attrs_.row2);
    term_.update();
    return key;
}

FailKind ProgressScreen::outputFailed(int dosCode) {
    // DOS code 101 becomes DiskFull at once, with no prompt; otherwise A, a or Esc aborts, and any
    // other key means retry (None).
    if (dosCode == 101) return FailKind::DiskFull;
    const int key = showMessage(retryPrompt(dosCode), true);
    if (key == 'A' || key == 'a' || key == 27) return FailKind::AbortAtPrompt;
    drawBottomRow();
    term_.update();
    return FailKind::None;
}

void ProgressScreen::showProgress(const std::string& label, int64_t lines) {
    // The label, the count right-aligned in six columns, cut or filled to 28: made in a kept
    // buffer, as this runs every few report lines.
    char digits[24];
    // Twenty-four bytes hold any int64_t in decimal. Label "Lines " with 42 gives the label, four
    // spaces and "42", then spaces up to 28.
    const auto made = std::to_chars(digits, digits + sizeof digits, lines);
    const auto count = static_cast<size_t>(made.ptr - digits);
    progressText_.assign(label);
    if (count < 6) progressText_.append(6 - count, ' ');
    progressText_.append(digits, count);
    progressText_.resize(28, ' ');
    panelText(8, progressText_);
    term_.update();
}

}  // namespace analyzer
