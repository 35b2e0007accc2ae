// Signals of the whole program: the request to end, the child told, the quick exit.
#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

volatile sig_atomic_t gSignal = 0;
volatile sig_atomic_t gChild = 0;   // the pid of the child in the foreground, 0 when none
int gWakePipe[2] = {-1, -1};

termios gModes{};
volatile sig_atomic_t gModesSaved = 0;
char gLeave[128] = {};
volatile sig_atomic_t gLeaveLength = 0;

// Paths for the quick exit. A slot is filled before it is marked used, so the handler never
// reads half a path.
constexpr int kPathSlots = 4;
char gPaths[kPathSlots][4096];
volatile sig_atomic_t gPathUsed[kPathSlots] = {};

// Only async-signal-safe calls from here on to onSignal.
[[noreturn]] void quickExit(int sig) {
    if (const pid_t child = gChild; child > 0) ::kill(child, SIGKILL);
    if (gLeaveLength > 0) {
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, gLeave, static_cast<size_t>(gLeaveLength));
    }
    if (gModesSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &gModes);
    for (int i = 0; i < kPathSlots; ++i)
        if (gPathUsed[i]) ::unlink(gPaths[i]);
    ::_exit(128 + sig);
}

void onSignal(int sig, siginfo_t* info, void*) {
    const pid_t child = gChild;
    const bool fromTerminal = info && info->si_code == SI_KERNEL;
    if (child > 0 && (sig == SIGINT || sig == SIGQUIT) && fromTerminal) return;   // the child's
    if (gSignal != 0) quickExit(sig);   // a second request: the clean-up itself is stuck
    gSignal = sig;
    const int saved = errno;
    if (child > 0) ::kill(child, sig);
    if (gWakePipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], &c, 1);
    }
    errno = saved;
}

void handle(int sig, void (*action)(int, siginfo_t*, void*)) {
    struct sigaction sa {};
    sa.sa_sigaction = action;
    sa.sa_flags = SA_SIGINFO;   // no SA_RESTART: a blocking wait breaks off
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
}

void ignore(int sig) {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
}

long long monotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Every program that links the platform ignores SIGPIPE and SIGXFSZ and ends cleanly on
// SIGHUP/SIGTERM from the start, even before it opens the display.
[[maybe_unused]] const bool gInstalled = (installSignals(), true);

}  // namespace

void installSignals() {
    static bool done = false;
    if (done) return;
    done = true;
    if (::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
    ignore(SIGPIPE);
    ignore(SIGXFSZ);
    handle(SIGHUP, onSignal);
    handle(SIGTERM, onSignal);
}

void installInterruptSignals() {
    static bool done = false;
    if (done) return;
    done = true;
    installSignals();
    handle(SIGINT, onSignal);
    handle(SIGQUIT, onSignal);
}

int pendingSignal() { return gSignal; }
int signalWakeFd() { return gWakePipe[0]; }

void childStarted(pid_t pid) {
    installInterruptSignals();
    gChild = pid;
}

void childEnded() { gChild = 0; }

int waitForChild(pid_t pid) {
    // A descriptor that becomes readable when the child ends, so that one poll waits for the
    // child and for a signal at once; without it (an old kernel) the wait looks ten times a
    // second.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    long long graceEnd = -1;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) break;
        int timeout = pidfd >= 0 ? -1 : 100;
        const bool ending = gSignal != 0;
        if (ending) {
            const long long now = monotonicMs();
            if (graceEnd < 0) {
                // The handler told the child, unless the signal came before it was started.
                ::kill(pid, gSignal);
                graceEnd = now + kChildGraceMs;
            }
            if (now >= graceEnd) {
                ::kill(pid, SIGKILL);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            const int left = static_cast<int>(graceEnd - now);
            timeout = timeout < 0 || left < timeout ? left : timeout;
        }
        // Once a signal came the wake pipe stays readable: it is left out of the wait then.
        pollfd fds[2] = {{pidfd, POLLIN, 0}, {ending ? -1 : gWakePipe[0], POLLIN, 0}};
        ::poll(fds, 2, timeout);
    }
    if (pidfd >= 0) ::close(pidfd);
    return status;
}

void saveTerminalModes() {
    if (gModesSaved) return;
    if (::tcgetattr(STDIN_FILENO, &gModes) == 0) gModesSaved = 1;
}

void restoreTerminalModes() {
    if (gModesSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &gModes);
}

void setTerminalLeaveSequence(const char* bytes) {
    gLeaveLength = 0;
    const size_t n = std::strlen(bytes);
    if (n >= sizeof gLeave) return;
    std::memcpy(gLeave, bytes, n);
    gLeaveLength = static_cast<sig_atomic_t>(n);
}

int holdPathForSignal(const char* hostPath) {
    const size_t n = std::strlen(hostPath);
    if (n >= sizeof gPaths[0]) return -1;
    for (int i = 0; i < kPathSlots; ++i) {
        if (gPathUsed[i]) continue;
        std::memcpy(gPaths[i], hostPath, n + 1);
        gPathUsed[i] = 1;
        return i;
    }
    return -1;
}

void releasePathForSignal(int slot) {
    if (slot >= 0 && slot < kPathSlots) gPathUsed[slot] = 0;
}

}  // namespace plat
