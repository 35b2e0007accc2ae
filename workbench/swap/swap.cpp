/*
 * Keeps one process-wide swap state behind state(). setSwapTarget and setSwapMessages adjust it,
 * and prepareSwap reserves a disk swap file once and registers the exit clean-up. execSwapped runs
 * a child only after a reservation and records its exit status for childExitStatus; without a
 * reservation it runs nothing and returns 1. swapCleanUp deletes the file and resets the target.
 * Two helpers, each taking a directory that already ends in a separator, pick a free MIRNnnnn.$$$
 * name and remove such files that no running workbench holds.
 */
#include "workbench/swap/swap.h"

#include <cstdio>

#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/handover.h"
#include "platform/paths.h"
#include "platform/privatefile.h"
#include "platform/terminal.h"

namespace wb {

namespace {

// The target stays None until prepareSwap succeeds, and execSwapped refuses to run anything while
// it is None.
struct SwapState {
    bool emsAllowed = false;
    bool xmsAllowed = false;
    long long swapSize = 0;
    SwapTargetKind target = SwapTargetKind::None;
    plat::PrivateFile file;
    std::string fileName;
    bool messages = true;
    bool cleanUpRegistered = false;
    uint16_t exitStatus = 0;
};

SwapState& state() {
    // A function-local static is built on first use and shared by every function here.
    static SwapState s;
    return s;
}

// The messages went to DOS handle 2.
void message(const char* text, size_t length) {
    // The flush puts each message on the terminal before the child writes anything.
    std::fwrite(text, 1, length, stderr);
    std::fflush(stderr);
}

}  // namespace

void setSwapTarget(char letter) {
    // The letter is case-insensitive, so 'e' acts like 'E'; any other letter clears both flags.
    char up = static_cast<char>(plat::upCase(static_cast<uint8_t>(letter)));
    state().emsAllowed = up == 'E';
    state().xmsAllowed = up == 'X';
}

void setSwapMessages(bool on) { state().messages = on; }
bool swapMessagesOn() { return state().messages; }

bool prepareSwap(std::string_view swapFilePath, long long swapSize) {
    SwapState& s = state();
    // The clean-up is registered on the first call even when the reservation below then fails.
    if (!s.cleanUpRegistered) {
        plat::onExit([] { swapCleanUp(); });
        s.cleanUpRegistered = true;
    }
    // A second call while a target is held returns false and keeps the first reservation.
    if (s.target != SwapTargetKind::None) return false;
    if (swapSize <= 0) return false;
    s.swapSize = swapSize;
    // EMS and XMS do not exist here: an E or X target falls back to the disk.
    if (swapFilePath.empty()) return false;
    // The drive comes from a "d:" prefix, upper-cased, so "d:\TMP\MIRN0000.$$$" gives 'D'; without
    // one the current drive is used.
    char drive = swapFilePath.size() >= 2 && swapFilePath[1] == ':'
                     ? static_cast<char>(plat::upCase(static_cast<uint8_t>(swapFilePath[0])))
                     : plat::currentDrive();
    if (plat::driveClass(drive) == plat::DriveClass::Floppy) return false;
    long long freeBytes = plat::diskFree(drive);
    // The free space must exceed the size strictly: 1000 bytes free for a 1000-byte image is
    // refused.
    if (freeBytes <= swapSize) return false;
    // A name that exists by now is refused rather than opened: the file is private.
    if (s.file.create(swapFilePath) != 0) return false;
    // Only the first 79 characters of the path are kept as the recorded name.
    s.fileName = plat::cut(swapFilePath, 79);
    s.target = SwapTargetKind::Disk;
    return true;
}

ChildCommand ChildCommand::toolkit(std::string program, std::string tail) {
    ChildCommand c;
    c.kind = ChildKind::Toolkit;
    c.program = std::move(program);
    c.tail = std::move(tail);
    return c;
}

ChildCommand ChildCommand::external(std::string program, std::vector<std::string> args) {
    ChildCommand c;
    c.kind = ChildKind::External;
    c.program = std::move(program);
    c.args = std::move(args);
    return c;
}

ChildCommand ChildCommand::interpreter(std::string line) {
    ChildCommand c;
    c.kind = ChildKind::Interpreter;
    c.shellLine = std::move(line);
    return c;
}

uint16_t execSwapped(const ChildCommand& command) {
    SwapState& s = state();
    // The status is reset first, so a refusal or a failed start leaves 0 for childExitStatus.
    s.exitStatus = 0;
    if (s.target == SwapTargetKind::None || !s.file.isOpen()) return 1;
    // The messages belong on the plain terminal, beside the child's output.
    plat::beginHandOver();
    if (s.messages) {
        // Each length is the literal's character count: 15 for the text, then CR, 15 blanks and CR
        // (17) to wipe it from the line.
        message("Swapping out...", 15);
        message("\r               \r", 17);
    }
    plat::ExecOptions options;
    options.handOverTerminal = false;   // handed over already
    plat::ExecResult r;
    switch (command.kind) {
        case ChildKind::Toolkit:
            r = plat::execProgram(command.program, command.tail, options);
            break;
        case ChildKind::External:
            r = plat::execArguments(command.program, command.args, options);
            break;
        case ChildKind::Interpreter:
            r = plat::execShell(command.shellLine, options);
            break;
    }
    if (s.messages) {
        // CR LF plus the 14-character text makes 16; the wipe is CR, 14 blanks and CR, also 16.
        message("\r\nSwapping in...", 16);
        message("\r              \r", 16);
    }
    plat::endHandOver();
    // A start error is returned as is, and the exit status stays at 0.
    if (r.result != 0) return static_cast<uint16_t>(r.result);
    s.exitStatus = r.status;
    return 0;
}

uint16_t childExitStatus() { return state().exitStatus; }

SwapTargetKind swapTargetInUse() { return state().target; }

void swapCleanUp() {
    SwapState& s = state();
    // Only a disk target has a file to remove; the reset to None makes a second call do nothing
    // more.
    if (s.target == SwapTargetKind::Disk) s.file.remove();
    s.target = SwapTargetKind::None;
}

void removeAbandonedSwapFiles(std::string_view directory) {
    // The names are gathered first: removing entries while the search walks them is not safe.
    std::vector<std::string> names;
    plat::SearchRec rec;
    plat::FindState find;
    for (int r = plat::findFirst(std::string(directory) + "MIRN????.$$$", 0, rec, find); r == 0;
         r = plat::findNext(rec, find))
        names.push_back(rec.name);
    for (const std::string& name : names)
        plat::removeAbandonedPrivateFile(std::string(directory) + name);
}

std::string chooseSwapFileName(std::string_view directory) {
    for (int n = 0; n <= 9999; ++n) {
        // Blanks in the four-wide number become zeros, so 7 gives MIRN0007.$$$.
        std::string name = "MIRN" + plat::longToStringWidth(n, 4) + ".$$$";
        for (char& c : name)
            if (c == ' ') c = '0';
        // Any entry under the name is passed over, a dangling link too: the file is created
        // exclusively and would fail on it.
        if (!plat::nameTaken(std::string(directory) + name)) return name;
    }
    // When all 10000 names are taken, the last one is returned anyway, and prepareSwap's exclusive
    // create then fails on it.
    return "MIRN9999.$$$";
}

}  // namespace wb
