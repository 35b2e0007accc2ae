// plat::Terminal: the program's one screen buffer shown on the display the platform variables
// choose, and the clean-up that runs however the program ends.
#include "platform/terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/signals.h"

namespace plat {

namespace {

struct State {
    Screen screen;
    std::unique_ptr<Display> display;
    // closed is set once the display has been closed or failed to open; after that update, key
    // reads and discards leave the display alone.
    bool opened = false, closed = false;
    bool mouseActive = false, mouseShown = false;
    int mouseCol = 0, mouseRow = 0;
    std::vector<std::function<void()>> handlers;
    bool handlersRunning = false;
};

State& state() {
    static State* s = new State();   // never destroyed: exit paths may still use it
    return *s;
}

// Pops from the back, so the last registered handler runs first. Each one is removed before it is
// called, so none runs twice. A handler registered while the loop runs is run too, since the loop
// only stops once the list is empty.
void runHandlers() {
    State& s = state();
    // A handler that itself ends the program comes back here and returns at once.
    if (s.handlersRunning) return;
    s.handlersRunning = true;
    while (!s.handlers.empty()) {
        auto h = std::move(s.handlers.back());
        s.handlers.pop_back();
        if (h) h();
    }
    s.handlersRunning = false;
}

// Closes at most once. closed is set before close() so that a re-entry during closing returns.
void closeDisplay() {
    State& s = state();
    if (!s.opened || s.closed) return;
    s.closed = true;
    if (s.display) s.display->close(s.screen);
}

// Registered with atexit, so a return from main or a call to std::exit does the same clean-up as
// exitProgram.
void atExitHook() {
    runHandlers();
    closeDisplay();
}

// Turns the signal the handler only recorded into an exit from normal code, for example SIGTERM
// (15) ends with 143.
void checkSignal() {
    if (int sig = pendingSignal()) exitProgram(128 + sig);
}

void openDisplay() {
    State& s = state();
    if (s.opened) return;
    // Taken before curses opens, so that ncurses finds SIGINT and SIGQUIT already handled and
    // leaves them alone.
    installInterruptSignals();
    s.opened = true;
    const char* d = std::getenv("MIRN_DISPLAY");
    if (d && std::string(d) == "headless") {
        s.display = openHeadlessDisplay(25);
        std::atexit(atExitHook);
        std::string error = s.display->startError();
        if (!error.empty()) headlessFail(error);
        return;
    }
    std::string message;
    s.display = openCursesDisplay(message);
    if (!s.display) {
        // With no display, marking it closed keeps closeDisplay and update from touching the null
        // pointer. std::exit(1) runs before the atexit hook is registered.
        s.closed = true;
        std::fprintf(stderr, "%s\n", message.c_str());
        std::exit(1);
    }
    std::atexit(atExitHook);
}

}  // namespace

DateTime dateTimeFromTm(const std::tm& tm, int hundredths) {
    DateTime d;
    // tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.dayOfWeek = tm.tm_wday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.hundredths = hundredths;
    return d;
}

bool mouseActiveNow() { return state().mouseActive; }

void headlessFail(const std::string& note) {
    State& s = state();
    // The dump is written before the exit, which ends with code 99.
    if (s.display) s.display->finalDump(s.screen);
    std::fprintf(stderr, "%s: headless: %s\n", program_invocation_short_name, note.c_str());
    exitProgram(99);
}

Terminal& Terminal::get() {
    static Terminal terminal;
    // Runs on every call, but after the first it returns at once.
    openDisplay();
    return terminal;
}

Screen& Terminal::screen() { return state().screen; }

void Terminal::update() {
    // A pending end request exits here, before anything is drawn.
    checkSignal();
    State& s = state();
    if (!s.closed) s.display->show(s.screen);
}

int Terminal::videoMode() const { return state().display->videoMode(); }
bool Terminal::lineModeAvailable() const { return state().display->lineModeRows() >= 43; }
int Terminal::lineModeRows() const { return state().display->lineModeRows(); }

bool Terminal::setLineMode(bool on) {
    State& s = state();
    // Going back to 25 rows always succeeds. Asking for line mode on a display with fewer than 43
    // rows fails and leaves the buffer as it was.
    if (!on) {
        s.screen.setRows(25);
        return true;
    }
    int rows = s.display->lineModeRows();
    if (rows < 43) return false;
    s.screen.setRows(rows);
    return true;
}

namespace {
// Only mouse events move the stored pointer position; a key leaves the last one in place.
KeyWord take(const InputEvent& ev) {
    State& s = state();
    if (ev.mouse) {
        s.mouseCol = ev.col;
        s.mouseRow = ev.row;
    }
    return ev.key;
}
}  // namespace

KeyWord Terminal::readKey() {
    for (;;) {
        update();
        State& s = state();
        if (s.closed) exitProgram(99);   // nothing can be read after shutdown
        // A read with no time limit can still return nothing when a signal breaks it off.
        // checkSignal then ends the program; otherwise the loop reads again.
        if (auto ev = s.display->read(s.screen, -1)) return take(*ev);
        checkSignal();
    }
}

bool Terminal::keyPressed() {
    checkSignal();
    State& s = state();
    return !s.closed && s.display->waiting();
}

std::optional<KeyWord> Terminal::readKeyTimeout(int ms) {
    update();
    State& s = state();
    if (s.closed) return std::nullopt;
    // A negative wait becomes 0, which only polls and never blocks.
    auto ev = s.display->read(s.screen, ms < 0 ? 0 : ms);
    checkSignal();
    if (ev) return take(*ev);
    return std::nullopt;
}

void Terminal::discardKeys() {
    checkSignal();
    State& s = state();
    if (!s.closed) s.display->discard();
}

bool Terminal::mouseInit() {
    State& s = state();
    // Once the mouse is active, later calls do not set it up again.
    if (!s.mouseActive) s.mouseActive = s.display->mouseInit();
    return s.mouseActive;
}

bool Terminal::mouseActive() const { return state().mouseActive; }

void Terminal::mouseShow() {
    State& s = state();
    s.mouseShown = true;
    if (s.mouseActive) s.display->mouseShow(true);
}

void Terminal::mouseHide() {
    State& s = state();
    s.mouseShown = false;
    if (s.mouseActive) s.display->mouseShow(false);
}

int Terminal::mouseCol() const { return state().mouseCol; }
int Terminal::mouseRow() const { return state().mouseRow; }

void Terminal::delay(int ms) {
    update();
    state().display->delay(ms);
    checkSignal();
}

ClockTime Terminal::clock() {
    DateTime d = now();
    return ClockTime{d.hour, d.minute, d.second, d.hundredths};
}

DateTime Terminal::now() { return state().display->now(); }

void Terminal::beep() { state().display->beep(); }

void Terminal::suspend() {
    State& s = state();
    if (!s.closed) s.display->suspend();
}

void Terminal::resume() {
    // The second check catches a signal that came while the screen was being redrawn.
    checkSignal();   // asked to end meanwhile: no drawing the screen again only to leave it
    State& s = state();
    if (!s.closed) s.display->resume(s.screen);
    checkSignal();
}

void Terminal::shutdown() {
    runHandlers();
    closeDisplay();
}

bool Terminal::headless() const {
    const char* d = std::getenv("MIRN_DISPLAY");
    return d && std::string(d) == "headless";
}

void onExit(std::function<void()> handler) {
    installInterruptSignals();
    state().handlers.push_back(std::move(handler));
}

void exitProgram(int code) {
    runHandlers();
    closeDisplay();
    // std::_Exit neither flushes stdio nor runs atexit hooks, so buffered output is flushed here;
    // handlers and the display have already been dealt with just above.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace plat
