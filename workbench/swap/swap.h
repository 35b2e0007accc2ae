// The swapping executor. Under DOS it moved the workbench's image out to EMS, XMS or a swap
// file while a child ran. Children here get memory of their own, so nothing is copied, but
// the contract stays: a target is reserved once at start-up (on this system always the disk:
// there is no EMS or XMS), the swap file is created with a free-space check, held open for
// the whole run and deleted at every exit, and the "Swapping ..." messages follow the switch.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

enum class SwapTargetKind { None, Ems, Xms, Disk };

// How a child is started: one of the toolkit's own programs (a DOS command tail), another
// program (an argument vector of host words), or the command interpreter (a line quoted for
// it; empty for an interactive shell).
enum class ChildKind { Toolkit, External, Interpreter };

// A child's command, built once by the caller and passed on unchanged: the executor never
// splits, translates or requotes it.
struct ChildCommand {
    ChildKind kind = ChildKind::Toolkit;
    std::string program;             // Toolkit, External: a DOS path or a bare name
    std::string tail;                // Toolkit: the command tail, split at blanks
    std::vector<std::string> args;   // External: the arguments, one word each
    std::string shellLine;           // Interpreter: the line it reads; "" starts a shell

    static ChildCommand toolkit(std::string program, std::string tail);
    static ChildCommand external(std::string program, std::vector<std::string> args);
    static ChildCommand interpreter(std::string line);
};

// E allows EMS, X allows XMS, any other letter neither (the disk only).
void setSwapTarget(char letter);
void setSwapMessages(bool on);
bool swapMessagesOn();

// Reserves the swap target: swapSize bytes (above 0) for the image. With neither EMS nor XMS
// present the disk is used: not a diskette drive, more free space than swapSize, the file
// created exclusively with owner-only access and held open. True when a target is reserved.
// The clean-up is registered with the platform's exit handlers the first time.
bool prepareSwap(std::string_view swapFilePath, long long swapSize);

// Runs one child. 0 when it was started, the DOS error code when starting failed, 1 when no
// swap target is reserved (nothing is run). The child's exit status is then childExitStatus().
uint16_t execSwapped(const ChildCommand& command);
// Exit status of the last child: exit code in the low byte, 1 in the high byte when a signal
// ended it (the signal number then in the low byte).
uint16_t childExitStatus();

SwapTargetKind swapTargetInUse();
// Frees the target: the swap file is closed and deleted. Runs by itself at every exit.
void swapCleanUp();

// Removes the swap files in the directory that no running workbench holds (left by one that
// was killed): each is held locked while in use.
void removeAbandonedSwapFiles(std::string_view directory);

// The first of MIRN0000.$$$, MIRN0001.$$$ ... that does not exist in the directory.
std::string chooseSwapFileName(std::string_view directory);

}  // namespace wb
