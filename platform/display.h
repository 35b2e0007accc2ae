// The two displays behind plat::Terminal: the ncursesw terminal and the headless one.
// Internal to platform/.
#pragma once
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/keydecode.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace plat {

class Display {
public:
    virtual ~Display() = default;
    virtual void show(const Screen& screen) = 0;
    virtual int videoMode() const = 0;
    virtual int lineModeRows() const = 0;   // 43, 50 or 0
    // Waits at most timeoutMs (< 0: without limit) for an event. The screen is passed so that
    // the headless display can dump it while the program waits.
    virtual std::optional<InputEvent> read(const Screen& screen, int timeoutMs) = 0;
    virtual bool waiting() = 0;
    virtual void discard() = 0;
    virtual bool mouseInit() = 0;
    virtual void mouseShow(bool) {}
    virtual void delay(int ms) = 0;
    virtual DateTime now() = 0;
    virtual void beep() = 0;
    virtual void suspend() = 0;
    virtual void resume(const Screen& screen) = 0;
    // Leaves the display; the screen as it is at the end.
    virtual void close(const Screen& screen) = 0;
    // The screen at exit code 99: write what the program shows and stop writing further.
    virtual void finalDump(const Screen&) {}
    // A problem found while opening (bad script, unreadable key file): "" when none.
    virtual std::string startError() const { return {}; }
};

// A broken-down time as the DOS date and time.
DateTime dateTimeFromTm(const std::tm& tm, int hundredths);

// Opens the headless display from the platform variables; on a bad script or key file it
// reports on stderr and ends the program with exit code 99.
std::unique_ptr<Display> openHeadlessDisplay(int rows);
// Opens the ncursesw terminal display; nothing when no terminal can be used (message set).
std::unique_ptr<Display> openCursesDisplay(std::string& message);

// Ends the program with code 99 after the headless script failed (note on stderr first).
[[noreturn]] void headlessFail(const std::string& note);

// Whether the headless mouse was switched on (clicks in the script are ignored otherwise).
bool mouseActiveNow();

}  // namespace plat
