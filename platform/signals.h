// How a program ends on a signal, and which signals it ignores. Internal to platform/.
//
// SIGINT, SIGQUIT, SIGTERM and SIGHUP ask the program to end. The handler only records the
// signal, tells a running child (the same signal) and wakes any wait through a pipe; the next
// call into the terminal runs the clean-up from normal code (exit handlers: swap file, partial
// report; the display: curses ended, terminal modes as they were) and ends with 128 + the
// signal, as a shell reports it. A second signal while that clean-up runs ends at once, doing
// only what is safe inside a handler (terminal modes, removing the files held below).
//
// SIGPIPE is ignored (a write gives EPIPE: a device not ready) and so is SIGXFSZ (a write past
// the file size limit gives EFBIG: the disk is full), so the programs' own error paths run.
#pragma once
#include <sys/types.h>

namespace plat {

// At program start: SIGPIPE and SIGXFSZ ignored, SIGHUP and SIGTERM end the program.
void installSignals();
// SIGINT and SIGQUIT end the program too. Installed once a program has a display, exit
// clean-up or a child: before that nothing needs cleaning up, and ncurses must find them
// taken so that it leaves them to us.
void installInterruptSignals();

// The signal that asked the program to end, 0 while none did.
int pendingSignal();
// Becomes readable when a signal asked the program to end, so a wait in poll() wakes up.
int signalWakeFd();

// A child in the foreground of the terminal. Ctrl-C and Ctrl-\ typed at the terminal reach
// the whole foreground process group, the child and us alike: they are the child's to act on,
// and we stay (the kernel sends them with si_code SI_KERNEL). The same signals sent to us by
// a process (kill, si_code SI_USER and the like) are a request to end: the child is told,
// given a moment, and we end after it.
void childStarted(pid_t pid);
void childEnded();
// Waits for the child; its status as waitpid gives it. When a signal asked us to end, the
// child (told by the handler) has kChildGraceMs to end, then it is killed.
int waitForChild(pid_t pid);
constexpr int kChildGraceMs = 1500;

// The terminal modes of standard input at the start, put back when the display closes (a
// child killed in raw mode leaves them changed) and by the handler's quick exit.
void saveTerminalModes();
void restoreTerminalModes();
// What the handler's quick exit writes to the terminal to leave full-screen mode.
void setTerminalLeaveSequence(const char* bytes);

// Host paths the handler's quick exit removes: a slot, or -1 when all are taken.
int holdPathForSignal(const char* hostPath);
void releasePathForSignal(int slot);

}  // namespace plat
