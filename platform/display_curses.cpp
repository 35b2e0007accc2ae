// The terminal display: the screen buffer shown through ncursesw, keys read from standard
// input as bytes and decoded by KeyDecoder, the mouse through xterm mouse reporting.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/linedraw.h"
#include "platform/updategate.h"
#include "platform/viewpan.h"

namespace plat {

namespace {

volatile sig_atomic_t gResized = 0;
int gResizePipe[2] = {-1, -1};

void onResize(int) {
    gResized = 1;
    if (gResizePipe[1] >= 0) {
        int saved = errno;
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(gResizePipe[1], &c, 1);
        errno = saved;
    }
}

long long monotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void drainFd(int fd) {
    char buf[64];
    while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {}
}

// PC colour index 0..7 to the ANSI colour of the same look (PC blue 1 is ANSI blue 4).
constexpr short kPcToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr uint8_t kSolidBlock = 219, kLastHalfBlock = 223;   // full, lower, left, right, upper
constexpr long long kNoticeMs = 4000;   // how long the small-terminal notice stays at most

// A cell the terminal is not known to show: drawn at the next update whatever it holds.
constexpr Cell kUnknownCell{0, 0xFF};

// A terminfo string without its padding ("$<5>"), for writing from a signal handler.
std::string withoutPadding(const char* cap) {
    std::string out;
    for (const char* p = cap; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

const char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
const char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

class CursesDisplay : public Display {
public:
    bool open(std::string& message) {
        if (!::isatty(0) || !::isatty(1)) {
            message = "MIRN: standard input and output must be a terminal "
                      "(MIRN_DISPLAY=headless runs without one)";
            return false;
        }
        std::setlocale(LC_CTYPE, "");
        const char* cs = nl_langinfo(CODESET);
        utf8_ = cs && std::strcmp(cs, "UTF-8") == 0;
        decoder_ = KeyDecoder(utf8_);

        if (::pipe2(gResizePipe, O_CLOEXEC | O_NONBLOCK) != 0) gResizePipe[0] = gResizePipe[1] = -1;
        // Our own handler first, so that ncurses leaves SIGWINCH to us (we never call getch).
        struct sigaction sa {};
        sa.sa_handler = onResize;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGWINCH, &sa, nullptr);

        saveTerminalModes();   // put back at the end, whatever a child left behind
        screen_ = newterm(nullptr, stdout, stdin);
        if (screen_) {
            set_term(screen_);
            if (!capability("cup")) {   // "dumb": no cursor addressing, nothing to draw with
                endwin();
                delscreen(screen_);
                screen_ = nullptr;
            }
        }
        if (!screen_) {
            // An unknown or unusable TERM: every terminal of today understands the VT100
            // controls, so the programs still run (without colours).
            screen_ = newterm(const_cast<char*>("vt100"), stdout, stdin);
            if (screen_) set_term(screen_);
        }
        if (!screen_) {
            const char* term = std::getenv("TERM");
            message = std::string("MIRN: cannot use the terminal type '") + (term ? term : "") +
                      "' (MIRN_DISPLAY=headless runs without one)";
            return false;
        }
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, FALSE);
        meta(stdscr, TRUE);
        leaveok(stdscr, FALSE);
        scrollok(stdscr, FALSE);

        const char* noColor = std::getenv("NO_COLOR");
        const char* mono = std::getenv("MIRN_MONO");
        color_ = has_colors() && !(noColor && *noColor) && !(mono && std::strcmp(mono, "1") == 0);
        if (color_ && start_color() != OK) color_ = false;
        styleCap_ = capability("Ss");
        styleResetCap_ = capability("Se");
        if (color_) {
            pairsMax_ = COLOR_PAIRS;
            // Bright foregrounds need pairs of their own (16 x 8 of them); with fewer pairs
            // they are shown bold on the 8 colours, never sharing a pair with the dim ones.
            colors16_ = COLORS >= 16 && pairsMax_ > 8 * 16;
            pairMade_.assign(static_cast<size_t>(pairsMax_ > 0 ? pairsMax_ : 1), false);
        }
        if (!utf8_) makeGlyphs();
        fullRedraw_ = true;
        setLeaveSequence();
        return true;
    }

    ~CursesDisplay() override {
        if (screen_ && !closed_) leave();
    }

    int videoMode() const override { return color_ ? 3 : 7; }
    int lineModeRows() const override { return LINES >= 50 ? 50 : LINES >= 43 ? 43 : 0; }

    // A program busy with a long task updates its screen thousands of times a second (the
    // analyzer's counters); drawing each of them would cost more than the task. The gate
    // holds back an update that comes too soon after the last one drawn; it is drawn by a
    // later update, or before anything waits (a key, a delay) or the terminal is handed over.
    void show(const Screen& s) override {
        if (closed_ || suspended_) return;
        const long long now = monotonicMs();
        if (!gate_.take(now, fullRedraw_ || gResized)) {
            held_ = &s;
            return;
        }
        draw(s);
        gate_.drawn(now);
    }

    void draw(const Screen& s) {
        // A resize is taken up at every update, not only while waiting for a key, so a
        // program busy drawing (a report running on, a file loading) follows the window.
        if (gResized) takeNewSize();
        // A new buffer size (the line mode) leaves rows of the old one to be cleared.
        const bool newSize = s.rows() != seenRows_ || s.cols() != seenCols_;
        const int writtenRow = noteWrittenRow(s);
        if (fullRedraw_ || newSize || LINES != viewRows_ || COLS != viewCols_) {
            erase();
            viewRows_ = LINES;
            viewCols_ = COLS;
            shown_.assign(static_cast<size_t>(viewRows_ * viewCols_), kUnknownCell);
            fullRedraw_ = false;
        }
        CursorShape shape = s.cursorShape();
        int cr = s.cursorRow(), cc = s.cursorCol();
        const bool cursorOn = !shape.hidden && s.inside(cr, cc);
        panView(s, cursorOn ? cr : 0, cursorOn ? cc : 0, writtenRow);
        const int rows = std::min(s.rows(), viewRows_), cols = std::min(s.cols(), viewCols_);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const Cell& cell = s.at(top_ + y, left_ + x);
                Cell& old = shown_[static_cast<size_t>(y * viewCols_ + x)];
                if (old == cell) continue;
                old = cell;
                drawCell(y, x, cell);
            }
        cr -= top_ - 1;
        cc -= left_ - 1;
        bool visible = cursorOn && cr >= 1 && cc >= 1 && cr <= rows && cc <= cols;
        drawNotice(visible ? cr : 0);
        bool tall = shape.end > shape.start + 2;
        // Where the terminal can set the cursor style, the shape is shown as the PC shows it:
        // a blinking underline, or a blinking block for the taller insert-mode cursors. Else
        // the terminal's "very visible" cursor stands for the taller ones.
        int want = !visible ? 0 : (tall && !styleCap_ ? 2 : 1);
        if (want != cursorState_) {
            curs_set(want);
            cursorState_ = want;
        }
        if (visible) move(cr - 1, cc - 1);
        refresh();
        // Written straight to the terminal once curses has flushed its own output.
        int style = tall ? kStyleBlinkBlock : kStyleBlinkUnderline;
        if (visible && styleCap_ && style != cursorStyle_) {
            writeRaw(tiparm(styleCap_, style));
            cursorStyle_ = style;
        }
    }

    std::optional<InputEvent> read(const Screen& s, int timeoutMs) override {
        showHeld();
        long long deadline = timeoutMs < 0 ? -1 : monotonicMs() + timeoutMs;
        for (;;) {
            if (!queue_.empty()) {
                InputEvent ev = queue_.front();
                queue_.pop_front();
                return keyRead(ev);
            }
            long long now = monotonicMs();
            if (auto ev = decoder_.next(now)) return keyRead(*ev);
            if (pendingSignal()) return std::nullopt;
            if (gResized) {
                handleResize(s);
                continue;
            }
            if (notice_ == Notice::Showing && now >= noticeEnd_) {
                endNotice();
                draw(s);
                gate_.drawn(now);
            }
            // Wait for input, the deadline, or the moment held-back bytes resolve (a key
            // half arrived at the deadline still completes).
            int wait = -1;
            long long left = deadline >= 0 ? deadline - now : 0;
            if (deadline >= 0) {
                if (left <= 0 && !decoder_.pending()) return std::nullopt;
                wait = static_cast<int>(std::max(left, 0LL));
            }
            int resolve = decoder_.msUntilResolved(now);
            if (resolve >= 0 && (wait < 0 || resolve < wait || left <= 0)) wait = resolve;
            if (notice_ == Notice::Showing) {
                const int noticeLeft = static_cast<int>(std::max(noticeEnd_ - now, 0LL));
                if (wait < 0 || noticeLeft < wait) wait = noticeLeft;
            }
            pollInput(wait);
        }
    }

    bool waiting() override {
        pollInput(0);
        long long now = monotonicMs();
        // A busy program asks often: an update held back long enough is drawn here.
        if (gate_.heldDue(now)) showHeld();
        while (auto ev = decoder_.next(now)) queue_.push_back(*ev);
        if (queue_.empty() && decoder_.pending()) {
            // The rest of a sequence is on its way, or an Esc resolves within the delay.
            long long until = now + kEscDelayMs;
            while (queue_.empty() && decoder_.pending() && monotonicMs() < until) {
                pollInput(decoder_.msUntilResolved(monotonicMs()));
                while (auto ev = decoder_.next(monotonicMs())) queue_.push_back(*ev);
                if (pendingSignal()) break;
            }
        }
        return !queue_.empty();
    }

    void discard() override {
        pollInput(0);
        decoder_.clear();
        queue_.clear();
    }

    bool mouseInit() override {
        const char* kmous = tigetstr(const_cast<char*>("kmous"));
        if (!kmous || kmous == reinterpret_cast<char*>(-1)) return false;
        mouseOn_ = true;
        writeRaw(kMouseOn);
        return true;
    }

    void delay(int ms) override {
        showHeld();
        long long until = monotonicMs() + std::max(ms, 0);
        for (;;) {
            long long left = until - monotonicMs();
            if (left <= 0 || pendingSignal()) return;
            pollfd p{signalWakeFd(), POLLIN, 0};
            ::poll(&p, p.fd >= 0 ? 1 : 0, static_cast<int>(left));
        }
    }

    DateTime now() override {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        std::tm tm{};
        localtime_r(&ts.tv_sec, &tm);
        return dateTimeFromTm(tm, static_cast<int>(ts.tv_nsec / 10000000));
    }

    void beep() override { ::beep(); }

    void suspend() override {
        if (closed_ || suspended_) return;
        showHeld();
        if (mouseOn_) writeRaw(kMouseOff);
        curs_set(1);
        cursorState_ = -1;
        endwin();
        resetCursorStyle();
        clearPlainScreen();   // the child starts on an empty screen, not on what was left
        suspended_ = true;
    }

    void resume(const Screen& s) override {
        if (closed_ || !suspended_) return;
        suspended_ = false;
        // The child may have left the terminal in any mode: put ours back.
        reset_prog_mode();
        raw();
        noecho();
        nonl();
        refreshSize();
        clearok(curscr, TRUE);
        if (mouseOn_) writeRaw(kMouseOn);
        decoder_.clear();
        queue_.clear();
        fullRedraw_ = true;
        show(s);
    }

    void close(const Screen&) override {
        showHeld();
        leave();
    }

private:
    SCREEN* screen_ = nullptr;
    bool utf8_ = false, color_ = false, colors16_ = false;
    int pairsMax_ = 0;
    std::vector<bool> pairMade_;
    bool closed_ = false, suspended_ = false, mouseOn_ = false, fullRedraw_ = true;
    int cursorState_ = -1;
    // Cursor style by the terminal's Ss capability (DECSCUSR): nothing when it has none.
    static constexpr int kStyleBlinkBlock = 1, kStyleBlinkUnderline = 3;
    const char* styleCap_ = nullptr;
    const char* styleResetCap_ = nullptr;
    int cursorStyle_ = -1;   // the style last set, -1: the terminal's own
    std::vector<Cell> shown_;        // what the terminal shows, a cell for each of its cells
    int viewRows_ = 0, viewCols_ = 0;
    std::vector<Cell> seen_;         // the buffer as the last update found it
    int seenRows_ = 0, seenCols_ = 0;
    int top_ = 1, left_ = 1;         // the buffer cell shown at the terminal's top-left
    // The one-time notice that the terminal is smaller than the screen: shown from the first
    // update on such a terminal for a few seconds or until the first key.
    enum class Notice { NotYet, Showing, Done };
    Notice notice_ = Notice::NotYet;
    long long noticeEnd_ = 0;
    chtype glyphs_[256] = {};        // a terminal that is not UTF-8: what shows each CP437 code
    UpdateGate gate_{40};            // at most 25 drawings a second while busy
    const Screen* held_ = nullptr;   // the buffer of the update held back

    void showHeld() {
        if (!gate_.held() || !held_ || closed_ || suspended_) return;
        draw(*held_);
        gate_.drawn(monotonicMs());
    }
    KeyDecoder decoder_;
    std::deque<InputEvent> queue_;

    void leave() {
        if (closed_ || !screen_) return;
        closed_ = true;
        if (!suspended_) {
            if (mouseOn_) writeRaw(kMouseOff);
            curs_set(1);
            endwin();
            resetCursorStyle();
        }
        clearPlainScreen();   // also over what a child left, when the end came during it
        restoreTerminalModes();
    }

    // For an exit from inside a signal handler, which cannot call curses: mouse reporting
    // off, the normal screen and cursor back, cleared.
    void setLeaveSequence() {
        std::string bytes = kMouseOff;
        for (const char* name : {"rmcup", "cnorm", "clear"})
            if (const char* cap = capability(name)) bytes += withoutPadding(cap);
        setTerminalLeaveSequence(bytes.c_str());
    }

    static const char* capability(const char* name) {
        const char* cap = tigetstr(const_cast<char*>(name));
        return cap && cap != reinterpret_cast<char*>(-1) ? cap : nullptr;
    }

    // Gives the terminal its own cursor style back (before a child runs and at the end).
    void resetCursorStyle() {
        if (cursorStyle_ < 0) return;
        writeRaw(styleResetCap_ ? styleResetCap_ : tiparm(styleCap_, 0));
        cursorStyle_ = -1;
    }

    void writeRaw(const char* bytes) {
        std::fflush(stdout);
        [[maybe_unused]] ssize_t n = ::write(1, bytes, std::strlen(bytes));
    }

    void refreshSize() {
        winsize ws{};
        if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
            (ws.ws_row != LINES || ws.ws_col != COLS))
            resize_term(ws.ws_row, ws.ws_col);
    }

    void takeNewSize() {
        gResized = 0;
        drainFd(gResizePipe[0]);
        refreshSize();
        clearok(curscr, TRUE);
        fullRedraw_ = true;
    }

    void handleResize(const Screen& s) {
        takeNewSize();
        show(s);
    }

    // Reads what standard input holds, waiting at most ms (-1: without limit).
    void pollInput(int ms) {
        pollfd fds[3] = {{0, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}, {gResizePipe[0], POLLIN, 0}};
        int n = ::poll(fds, 3, ms);
        if (n <= 0) return;
        if (fds[0].revents & POLLIN) {
            char buf[512];
            ssize_t got = ::read(0, buf, sizeof buf);
            if (got > 0) {
                decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), monotonicMs());
                return;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
            exitProgram(128 + SIGHUP);   // the terminal is gone
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) exitProgram(128 + SIGHUP);
    }

    // The lowest row this update changed (0: none), remembering the buffer for the next one.
    int noteWrittenRow(const Screen& s) {
        if (s.rows() != seenRows_ || s.cols() != seenCols_) {
            // A new size (the line mode) is a new screen, not a row being written.
            seenRows_ = s.rows();
            seenCols_ = s.cols();
            seen_.assign(static_cast<size_t>(seenRows_ * seenCols_), Cell{});
            for (int r = 1; r <= seenRows_; ++r)
                for (int c = 1; c <= seenCols_; ++c)
                    seen_[static_cast<size_t>((r - 1) * seenCols_ + c - 1)] = s.at(r, c);
            return 0;
        }
        int lowest = 0;
        for (int r = 1; r <= seenRows_; ++r)
            for (int c = 1; c <= seenCols_; ++c) {
                Cell& old = seen_[static_cast<size_t>((r - 1) * seenCols_ + c - 1)];
                if (old == s.at(r, c)) continue;
                old = s.at(r, c);
                lowest = r;
            }
        return lowest;
    }

    static bool lastRowUsed(const Screen& s) {
        for (int c = 1; c <= s.cols(); ++c) {
            const uint8_t ch = s.at(s.rows(), c).ch;
            if (ch != ' ' && ch != 0 && ch != 255) return true;
        }
        return false;
    }

    // Moves the view over a buffer larger than the terminal (see platform/viewpan.h).
    void panView(const Screen& s, int cursorRow, int cursorCol, int writtenRow) {
        RowFocus rows;
        rows.terminalRows = viewRows_;
        rows.bufferRows = s.rows();
        rows.cursorRow = cursorRow;
        rows.writtenRow = writtenRow;
        rows.lastRowUsed = lastRowUsed(s);
        rows.previousTop = top_;
        top_ = viewTop(rows);
        PanAxis cols;
        cols.view = viewCols_;
        cols.buffer = s.cols();
        cols.focus = cursorCol;
        cols.previousStart = left_;
        left_ = panStart(cols);
        const bool smaller = viewRows_ < s.rows() || viewCols_ < s.cols();
        if (notice_ == Notice::NotYet && smaller) {
            notice_ = Notice::Showing;
            noticeEnd_ = monotonicMs() + kNoticeMs;
        }
        if (notice_ == Notice::Showing && !smaller) endNotice();
    }

    // The notice on the terminal's top row, unless the cursor stands there.
    void drawNotice(int cursorRow) {
        if (notice_ != Notice::Showing || cursorRow == 1 || viewRows_ < 2) return;
        std::string text = " The terminal (" + std::to_string(viewCols_) + "x" +
                           std::to_string(viewRows_) + ") is smaller than the screen (" +
                           std::to_string(seenCols_) + "x" + std::to_string(seenRows_) +
                           "): the view pans. ";
        text.resize(static_cast<size_t>(viewCols_), ' ');
        attr_set(A_REVERSE, 0, nullptr);
        mvaddstr(0, 0, text.c_str());
        attr_set(A_NORMAL, 0, nullptr);
        // Drawn again from the buffer once the notice is gone.
        std::fill_n(shown_.begin(), viewCols_, kUnknownCell);
    }

    void endNotice() {
        notice_ = Notice::Done;
        std::fill_n(shown_.begin(), std::min(shown_.size(), static_cast<size_t>(viewCols_)),
                    kUnknownCell);
    }

    // A key read ends the notice; the row under it is drawn again at the next update. A
    // click lands on the buffer cell shown where it was made.
    InputEvent keyRead(InputEvent ev) {
        if (notice_ == Notice::Showing) endNotice();
        if (ev.mouse) {
            ev.row += top_ - 1;
            ev.col += left_ - 1;
        }
        return ev;
    }

    // The terminal's line-drawing characters where it has them, else plain ASCII stand-ins.
    void makeGlyphs() {
        const char* acsc = capability("acsc");
        auto offered = [acsc](char letter) {
            if (!acsc) return false;
            for (const char* p = acsc; p[0] && p[1]; p += 2)
                if (p[0] == letter) return true;
            return false;
        };
        for (int c = 0; c < 256; ++c) {
            const uint8_t code = static_cast<uint8_t>(c);
            const char letter = lineDrawLetter(code);
            if (letter && offered(letter)) glyphs_[c] = NCURSES_ACS(letter);
            else glyphs_[c] = static_cast<chtype>(static_cast<unsigned char>(cp437ToAscii(code)));
        }
        // Without a block of its own, a reversed blank is a solid block on every terminal; it
        // stands for the half blocks too, which are mostly swatches of colour and shadows.
        if (!offered('0'))
            for (int c = kSolidBlock; c <= kLastHalfBlock; ++c) glyphs_[c] = ' ' | A_REVERSE;
        else
            for (int c = kSolidBlock + 1; c <= kLastHalfBlock; ++c) glyphs_[c] = NCURSES_ACS('0');
    }

    // Clears the plain terminal (after curses has left it).
    void clearPlainScreen() {
        std::fflush(stdout);
        if (const char* cap = capability("clear")) putp(cap);
        std::fflush(stdout);
    }

    short pairFor(uint8_t fg, uint8_t bg) {
        short f = kPcToAnsi[fg & 7], b = kPcToAnsi[bg & 7];
        if (colors16_ && (fg & 8)) f = static_cast<short>(f + 8);
        int ncolorsFg = colors16_ ? 16 : 8;
        int fgIndex = colors16_ ? fg : (fg & 7);
        int pair;
        if (pairsMax_ > 8 * ncolorsFg) {
            pair = 1 + bg * ncolorsFg + fgIndex;
        } else {
            // Few pairs: light grey on black is pair 0, the terminal's own default.
            pair = bg * 8 + ((fgIndex & 7) ^ 7);
            if (pair == 0) return 0;
            if (pair >= pairsMax_) return 0;
        }
        if (pair < static_cast<int>(pairMade_.size()) && !pairMade_[static_cast<size_t>(pair)]) {
            init_pair(static_cast<short>(pair), f, b);
            pairMade_[static_cast<size_t>(pair)] = true;
        }
        return static_cast<short>(pair);
    }

    void drawCell(int y, int x, const Cell& cell) {
        uint8_t a = cell.attr, ch = cell.ch;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        uint8_t fg = a & 15, bg = (a >> 4) & 7;
        if (color_) {
            pair = pairFor(fg, bg);
            if ((fg & 8) && !colors16_) attrs |= A_BOLD;
        } else {
            // Monochrome: the attributes of the PC's monochrome adapter.
            if ((a & 0x77) == 0) ch = ' ';           // invisible
            else if (bg != 0) attrs |= A_REVERSE;
            else if ((fg & 7) == 1) attrs |= A_UNDERLINE;
            if (fg & 8) attrs |= A_BOLD;
        }
        if (a & 0x80) attrs |= A_BLINK;
        if (utf8_) {
            // A blanked (invisible) cell shows its blank, not the character it holds.
            const char32_t shown = ch == cell.ch ? cellUnicode(cell) : cp437ToUnicode(ch);
            wchar_t wc[2] = {static_cast<wchar_t>(shown), 0};
            cchar_t cc;
            setcchar(&cc, wc, attrs, pair, nullptr);
            mvadd_wch(y, x, &cc);
        } else {
            chtype glyph = glyphs_[ch];
            if (glyph & attrs & A_REVERSE) {   // a reversed block on a reversed cell
                glyph &= ~A_REVERSE;
                attrs &= ~A_REVERSE;
            }
            mvaddch(y, x, glyph | attrs | COLOR_PAIR(pair));
        }
    }
};

}  // namespace

std::unique_ptr<Display> openCursesDisplay(std::string& message) {
    auto d = std::make_unique<CursesDisplay>();
    if (!d->open(message)) return nullptr;
    return d;
}

}  // namespace plat
