/*
 * Draws and runs the installer's one text screen: a title row, the dialogue area of rows 2 to 10,
 * a centred banner on row 11 and a scrolling log on rows 12 to 22. The Session records the start
 * drive, directory, text attribute and cursor shape when it is built, and every ending goes
 * through finish, which restores them, closes the terminal, copies the screen's text to standard
 * output and exits. Every key passes through mapKey, and each read checks for Ctrl+C so that it
 * ends the run at once. paintScreen resets the log row, so it comes before the first log line.
 */
#include "installer/session.h"
#include "common/product.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/paths.h"

namespace mirnin {

namespace {

constexpr std::string_view kTitle = " MIRN-Install v2.11";
// Screen rows counted from 1; the dialogue, banner and log areas sit one below the other with no
// gap.
constexpr int kDialogTop = 2, kDialogBottom = 10, kBannerRow = 11, kLogTop = 12, kLogBottom = 22;

// Keeps the last two digits and pads with a zero, so 2005 gives "05" and 7 gives "07".
std::string twoDigits(int n) {
    std::string s = plat::longToString(n % 100);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// Only the low byte of the video mode counts; modes 1 and 3 get the colour set, any other mode the
// second set, matching mono_ below.
InstallAttrs chooseAttrs(int videoMode) {
    const int mode = videoMode & 0xFF;
    if (mode == 1 || mode == 3) return {0x1F, 0x71, 0x1B, 0x31, 0x70};
    return {0x70, 0x07, 0x07, 0x07, 0x0F};
}

// An extended key in scans 59 to 132 becomes code scan + 100, so scan 59 gives 159; outside that
// range the key reads as code 0 and is in effect ignored.
InKey mapKey(plat::KeyWord key) {
    if (!key.extended()) return {key.ch, key.ch};
    if (key.scan >= 59 && key.scan <= 132) return {0, key.scan + 100};
    return {0, 0};
}

// The starting drive, directory, attribute and cursor shape are taken here, before anything is
// drawn or changed, so finish can put them back.
Session::Session(plat::Terminal& terminal)
    : terminal_(terminal),
      screen_(terminal.screen()),
      attrs_(chooseAttrs(terminal.videoMode())),
      mono_((terminal.videoMode() & 0xFF) != 1 && (terminal.videoMode() & 0xFF) != 3),
      startDrive_(plat::currentDrive()),
      startDir_(plat::currentDirectory()),
      startAttr_(terminal.screen().textAttr()),
      startShape_(terminal.screen().cursorShape()) {}

// Empties the keyboard buffer without blocking, yet still honours Ctrl+C among the dropped keys.
void Session::discardTypeAhead() {
    while (terminal_.keyPressed()) {
        if (mapKey(terminal_.readKey()).ch == kCtrlC) abortCtrlC();
    }
}

InKey Session::readKey() {
    const InKey key = mapKey(terminal_.readKey());
    if (key.ch == kCtrlC) abortCtrlC();
    return key;
}

// Lets a long run notice Ctrl+C without waiting; any other waiting key is read and thrown away.
void Session::pollKey() {
    if (terminal_.keyPressed()) readKey();
}

// For example month 3, day 7, year 2005 gives "03/07/05".
std::string Session::dateText() {
    const plat::DateTime d = terminal_.now();
    return twoDigits(d.month) + "/" + twoDigits(d.day) + "/" + twoDigits(d.year);
}

void Session::paintScreen() {
    screen_.clear(startAttr_);
    const std::string notice = std::string(product::kMakerLine) + " ";
    // Pads between the title and the notice so the notice ends at column 80; the two together must
    // fit in 80 columns, or the pad length underflows.
    const std::string title =
        std::string(kTitle) + std::string(80 - kTitle.size() - notice.size(), ' ') + notice;
    screen_.writeText(1, 1, title, attrs_.title);
    screen_.fill(kDialogTop, 1, kDialogBottom, 80, ' ', attrs_.dialog);
    setBanner("MIRN INSTALLATION  " + dateText());
    screen_.fill(kLogTop, 1, kLogBottom, 80, ' ', attrs_.log);
    // The log starts over at its top row each time the screen is painted.
    logRow_ = kLogTop;
}

void Session::setBanner(std::string_view text) {
    // Cut to 80 columns, then left-padded by half the spare room: 30 characters get 25 spaces, and
    // padCut fills out the rest of the row.
    std::string line(text.substr(0, 80));
    line = std::string((80 - line.size()) / 2, ' ') + line;
    screen_.writeText(kBannerRow, 1, plat::padCut(line, 80), attrs_.banner);
}

void Session::clearDialog() {
    screen_.fill(kDialogTop, 2, kDialogBottom, 79, ' ', attrs_.dialog);
    dialogRow_ = 3;
}

void Session::say(std::string_view line) {
    // Past the bottom row the line is dropped but the row counter still advances, so
    // dialogRowsLeft reports 0.
    if (dialogRow_ <= kDialogBottom) screen_.writeText(dialogRow_, 1, line, attrs_.dialog);
    ++dialogRow_;
}

int Session::dialogRowsLeft() const {
    // With the next row at 6 this gives 10 - 6 + 1 = 5 rows.
    return dialogRow_ > kDialogBottom ? 0 : kDialogBottom - dialogRow_ + 1;
}

void Session::clearRow(int row) { screen_.fill(row, 1, row, 80, ' ', attrs_.dialog); }

void Session::writeAt(int row, int col, std::string_view text, uint8_t attr) {
    screen_.writeText(row, col, text, attr);
}

void Session::log(std::string_view line) {
    // Once the log is full, the area scrolls up one row and the new line takes the bottom row.
    if (logRow_ > kLogBottom) {
        screen_.scrollUp(kLogTop, 1, kLogBottom, 66, 1, attrs_.log);
        logRow_ = kLogBottom;
    }
    screen_.writeText(logRow_++, 1, line, attrs_.log);
}

void Session::backToStart() {
    plat::selectDrive(startDrive_);
    plat::changeDir(startDir_);
}

void Session::clearWhole() { screen_.clear(startAttr_); }

void Session::abortCtrlC() {
    clearWhole();
    screen_.writeText(1, 1, "^C", startAttr_);
    screen_.writeText(2, 1, "MIRN installation aborted.", startAttr_);
    finish(1);
}

void Session::abortQuit() {
    clearWhole();
    screen_.writeText(1, 1, " MIRN Installation aborted.", startAttr_);
    finish(1);
}

void Session::endAtRow(int cursorRow) { finish(cursorRow); }

void Session::fileError(int step, const std::vector<std::string>& state) {
    clearDialog();
    say(" Sorry, MIRNIN has been aborted: File error " + plat::longToString(step) + ".");
    for (const std::string& line : state) say(line);
    finish(23);
}

void Session::copyError(int number, std::string_view source, std::string_view target) {
    clearWhole();
    screen_.writeText(1, 1,
                      " Error #" + plat::longToString(number) + " copying " + std::string(source) +
                          " to path " + std::string(target) + ".",
                      startAttr_);
    screen_.writeText(2, 1,
                      " Installation halted.  Correct the problem and run MIRNIN again or manually",
                      startAttr_);
    screen_.writeText(3, 1, " install MIRN.", startAttr_);
    finish(3);
}

// The cursor row decides where output continues after the exit: 23 below the dialogue, 3 after
// copyError's three lines.
void Session::finish(int cursorRow) {
    screen_.setTextAttr(startAttr_);
    screen_.setCursorShape(startShape_);
    screen_.setCursor(cursorRow, 1);
    backToStart();
    terminal_.update();
    terminal_.shutdown();
    // A terminal gives its own screen back when the display closes; the record of what was
    // done stays readable on standard output, as it would stay on a DOS screen.
    int last = 0;
    // Finds the last row with any text so trailing blank rows are not printed.
    for (int r = 1; r <= screen_.rows(); ++r)
        if (!plat::trimTrailing(screen_.rowText(r)).empty()) last = r;
    std::string out;
    // Screen cells hold CP437 bytes; each row is trimmed and converted to UTF-8 before printing.
    for (int r = 1; r <= last; ++r) out += plat::cp437ToUtf8(plat::trimTrailing(screen_.rowText(r))) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Every ending exits with code 0, aborts and errors included.
    plat::exitProgram(0);
}

}  // namespace mirnin
