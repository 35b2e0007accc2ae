// A small program over the platform terminal for the display tests. Each argument is one
// action, done in order; results go to standard output (headless) or onto the screen.
//   read  readall  timeout:MS  pressed  discard  delay:MS  clock  mouse  video
//   line:on line:off  draw  show:TEXT (on row 25)  prompt:TEXT (on the last row, the cursor
//   after it)  onexit:FILE  exit:N  spawn:ACT,ACT,...  suspend:CMD
//   pause (the plain-terminal pause for a key that follows a child program)
//   ticks:N (busy: a counter on row 4 shown every 50 ms, N times)
//   burst:N (busy: a counter on row 5 shown N times as fast as it goes, no wait between)
//   interactive (draws a sample screen and shows every key on row 4 until Esc; "i" switches
//   the insert-mode cursor on and off)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/handover.h"
#include "platform/terminal.h"

extern char** environ;

namespace {

plat::Terminal* term = nullptr;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string keyText(plat::KeyWord k) {
    std::string s = "key " + std::to_string(k.ch) + " " + std::to_string(k.scan);
    if (k.scan >= plat::scan::MouseBoth && k.ch == 0)
        s += " at " + std::to_string(term->mouseCol()) + "," + std::to_string(term->mouseRow());
    return s;
}

void drawSample(plat::Screen& s) {
    s.clear(0x17);
    s.writeText(1, 1, " Probe \xCD\xCD \xB0\xB1\xB2\xDB \x01\x02\x03 done", 0x1F);
    s.frame(3, 5, 40, 12, 0x78, "Window", 0x74);
    s.fill(6, 4, 11, 39, ' ', 0x70);
    plat::FlexTable flex{0x70, 0x71, 0x74, 0x78};
    s.writeFlex(7, 5, "A \x02hot\x02 word \x01with\x01 flex", flex);
    s.writeText(9, 5, "blink", 0xCE);
    s.setCursor(9, 10);
}

void interactive() {
    plat::Screen& s = term->screen();
    drawSample(s);
    term->mouseInit();
    s.writeText(2, 1, "Video " + std::to_string(term->videoMode()) + ", line mode " +
                          std::to_string(term->lineModeRows()) + " rows", 0x17);
    s.writeText(3, 1, "Press keys; Esc ends.", 0x1E);
    for (;;) {
        plat::KeyWord k = term->readKey();
        std::string t = keyText(k) + "          ";
        s.writeText(4, 1, "Last: " + t, 0x1F);
        if (k.ch == 27) break;
        if (k.ch == 'i') {   // insert-mode cursor and back, as the field editors do
            bool tall = s.cursorShape() == plat::kCursorHalfBlock;
            s.setCursorShape(tall ? plat::kCursorNormal : plat::kCursorHalfBlock);
        }
        if (k.ch == 's') {
            term->suspend();
            int rc = std::system("printf 'child ran\\n'; sleep 0.2");
            (void)rc;
            term->resume();
        }
    }
}

void act(const std::string& a, const char* self) {
    auto arg = [&](const std::string& prefix) { return a.substr(prefix.size()); };
    if (a == "read") {
        say(keyText(term->readKey()));
    } else if (a == "readall") {
        for (;;) {
            plat::KeyWord k = term->readKey();
            say(keyText(k));
            if (k.ch == 'q') break;
        }
    } else if (a.rfind("timeout:", 0) == 0) {
        auto k = term->readKeyTimeout(std::stoi(arg("timeout:")));
        say(k ? keyText(*k) : "timeout");
    } else if (a == "pressed") {
        say(std::string("pressed ") + (term->keyPressed() ? "1" : "0"));
    } else if (a == "discard") {
        term->discardKeys();
    } else if (a.rfind("delay:", 0) == 0) {
        term->delay(std::stoi(arg("delay:")));
    } else if (a == "clock") {
        plat::ClockTime c = term->clock();
        char buf[32];
        std::snprintf(buf, sizeof buf, "clock %02d:%02d:%02d.%02d", c.hour, c.minute, c.second,
                      c.hundredths);
        say(buf);
    } else if (a == "mouse") {
        say(std::string("mouse ") + (term->mouseInit() ? "1" : "0"));
    } else if (a == "video") {
        say("video " + std::to_string(term->videoMode()) + " lines " +
            std::to_string(term->lineModeRows()));
    } else if (a == "line:on" || a == "line:off") {
        bool ok = term->setLineMode(a == "line:on");
        say(std::string("line ") + (ok ? "1" : "0") + " rows " + std::to_string(term->screen().rows()));
    } else if (a == "draw") {
        drawSample(term->screen());
    } else if (a.rfind("show:", 0) == 0) {
        term->screen().writeText(25, 1, arg("show:"), 0x07);
    } else if (a.rfind("prompt:", 0) == 0) {
        plat::Screen& s = term->screen();
        s.setCursor(s.rows(), s.writeText(s.rows(), 1, arg("prompt:"), 0x70));
    } else if (a.rfind("onexit:", 0) == 0) {
        std::string file = arg("onexit:");
        plat::onExit([file] {
            if (FILE* f = std::fopen(file.c_str(), "w")) std::fclose(f);
        });
    } else if (a.rfind("exit:", 0) == 0) {
        plat::exitProgram(std::stoi(arg("exit:")));
    } else if (a.rfind("spawn:", 0) == 0) {
        std::vector<std::string> words{self};
        std::string list = arg("spawn:");
        size_t p = 0;
        while (p <= list.size()) {
            size_t c = list.find(',', p);
            if (c == std::string::npos) c = list.size();
            words.push_back(list.substr(p, c - p));
            p = c + 1;
        }
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        term->suspend();
        pid_t pid;
        int status = 0;
        if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        term->resume();
        say("child " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    } else if (a == "pause") {
        // The pause after a child: the terminal handed over, a key read on the plain terminal.
        plat::beginHandOver();
        plat::handOverWrite("Press any key to go on.");
        plat::handOverWaitKey();
        plat::endHandOver();
        term->screen().writeText(3, 1, "Pause over", 0x1F);
        term->update();
    } else if (a.rfind("ticks:", 0) == 0) {
        // Busy for a while, showing a counter every 50 ms without reading a key.
        int n = std::stoi(arg("ticks:"));
        for (int i = 1; i <= n; ++i) {
            term->screen().writeText(4, 1, "Tick " + std::to_string(i) + "   ", 0x1F);
            term->delay(50);
        }
    } else if (a.rfind("burst:", 0) == 0) {
        int n = std::stoi(arg("burst:"));
        for (int i = 1; i <= n; ++i) {
            term->screen().writeText(5, 1, "Burst " + std::to_string(i) + "   ", 0x1F);
            term->update();
        }
    } else if (a == "interactive") {
        interactive();
    } else {
        say("unknown action " + a);
    }
}

}  // namespace

int main(int argc, char** argv) {
    term = &plat::Terminal::get();
    for (int i = 1; i < argc; ++i) act(argv[i], argv[0]);
    term->shutdown();
    return 0;
}
