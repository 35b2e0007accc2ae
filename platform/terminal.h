// The program's one screen, keyboard, mouse and clock. Programs draw into screen() and call
// update() (or any key read, which updates first) to show it. Which display is used is decided
// by the platform variables: MIRN_DISPLAY=headless gives the headless display with its key
// script (MIRN_KEYS / MIRN_KEYFILE) and screen dumps (MIRN_SCREEN_DUMP); otherwise the
// ncursesw terminal display.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/screen.h"

namespace plat {

struct ClockTime {
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DateTime {
    int year = 1980, month = 1, day = 1, dayOfWeek = 0;   // dayOfWeek 0 = Sunday
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Terminal {
public:
    // The program-wide terminal. The first call opens the display (terminal or headless).
    static Terminal& get();

    Screen& screen();

    // Shows the buffer now (only what changed). Key reads call it themselves.
    void update();

    // "BIOS video mode": 3 (colour) or 7 (monochrome).
    int videoMode() const;
    // 43/50-line mode: available when the display has at least 43 rows.
    bool lineModeAvailable() const;
    int lineModeRows() const;   // 43 or 50 (0 when not available)
    // Switches the screen buffer to the line mode rows (true) or back to 25 rows (false).
    bool setLineMode(bool on);

    // Keyboard. readKey blocks (no busy loop); in headless mode, when the script is used up,
    // the dump is written, a note goes to stderr and the program ends with exit code 99.
    KeyWord readKey();
    // A key (or mouse event) waiting? Never blocks.
    bool keyPressed();
    // Waits at most ms milliseconds; nothing when the time runs out.
    std::optional<KeyWord> readKeyTimeout(int ms);
    void discardKeys();

    // Mouse. After init, button presses come through readKey as scan::MouseLeft/Right/Both.
    bool mouseInit();          // false when no mouse can be used
    bool mouseActive() const;
    void mouseShow();
    void mouseHide();
    int mouseCol() const;      // pointer position of the last event, from 1
    int mouseRow() const;

    // Clock and sound.
    void delay(int ms);        // headless: returns at once, moves the virtual clock on
    ClockTime clock();         // DOS time of day with hundredths
    DateTime now();            // date and time (local)
    void beep();

    // Hands the terminal to a child program and takes it back (redrawing from the buffer).
    void suspend();
    void resume();

    // Leaves the display (restores the terminal; writes the final headless dump).
    void shutdown();

    bool headless() const;

private:
    Terminal() = default;
};

// Clean-up to run before the program ends in any way the platform controls: normal exit
// through shutdown, a signal asking it to end (SIGINT, SIGQUIT, SIGTERM, SIGHUP: exit code
// 128 + the signal), the headless script running out (exit 99).
// Handlers run once, last registered first.
void onExit(std::function<void()> handler);
// Runs the clean-up handlers, shuts the display down and ends the process with the code.
[[noreturn]] void exitProgram(int code);

}  // namespace plat
