#include "platform/handover.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/terminal.h"

namespace plat {

namespace {

int gDepth = 0;

bool plainTerminal() { return gDepth > 0 && !Terminal::get().headless(); }

// Reads one key press from the terminal in raw mode; the rest of an escape sequence (a
// function key sends several bytes at once) is read with it.
void readOneKey() {
    const int fd = STDIN_FILENO;
    termios saved{};
    const bool tty = tcgetattr(fd, &saved) == 0;
    if (tty) {
        termios raw = saved;
        // Raw as the program's own key reads: Ctrl-C, Ctrl-\ and Ctrl-Z are keys here too,
        // never signals that would end or stop the program at its pause.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
        raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
    const nfds_t count = signalWakeFd() >= 0 ? 2 : 1;
    for (;;) {
        int n = poll(fds, count, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (count == 2 && fds[1].revents) || pendingSignal()) break;
        char buf[64];
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        // Bytes that follow at once belong to the same key.
        pollfd more{fd, POLLIN, 0};
        while (got > 0 && poll(&more, 1, 30) > 0 && read(fd, buf, sizeof buf) > 0) {
        }
        break;
    }
    if (tty) tcsetattr(fd, TCSANOW, &saved);
}

}  // namespace

void beginHandOver() {
    if (gDepth++ == 0) Terminal::get().suspend();
}

void endHandOver() {
    if (gDepth == 0) return;
    if (--gDepth == 0) Terminal::get().resume();
}

bool handedOver() { return gDepth > 0; }

void handOverWrite(std::string_view text) {
    Terminal::get().screen().conWrite(text);
    if (!plainTerminal()) return;
    std::string out;
    for (char c : text) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (b == '\r' || b == '\n') out += c;
        else out += cp437ToUtf8(b);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void handOverWaitKey() {
    if (plainTerminal()) readOneKey();
    else Terminal::get().readKey();
}

}  // namespace plat
