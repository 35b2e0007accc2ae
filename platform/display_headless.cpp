// The headless display: the buffer is the screen, keys come from a script, time is virtual.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/display.h"
#include "platform/keyscript.h"

namespace plat {

namespace {

std::string envOr(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

// Writes a whole file beside the target and renames it over, so readers never see half a dump.
void replaceFile(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".new." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}

class HeadlessDisplay : public Display {
public:
    HeadlessDisplay() : script_(std::string()) {
        dumpPath_ = envOr("MIRN_SCREEN_DUMP");
        mono_ = envOr("MIRN_MONO") == "1";
        std::string rows = envOr("MIRN_ROWS");
        lineRows_ = rows == "43" ? 43 : rows == "50" ? 50 : 0;

        std::string keyFile = envOr("MIRN_KEYFILE");
        if (!keyFile.empty()) {
            script_ = KeyScript::fromFile(keyFile);
            if (!script_.load(startError_)) return;
        } else {
            script_ = KeyScript(envOr("MIRN_KEYS"));
            if (!(startError_ = checkScript(script_.text())).empty()) return;
            ownScript_ = true;
            ::unsetenv("MIRN_KEYS");
        }
        startError_ = checkScript(script_.text());
    }

    std::string startError() const override { return startError_; }

    void show(const Screen&) override {}
    int videoMode() const override { return mono_ ? 7 : 3; }
    int lineModeRows() const override { return lineRows_; }

    std::optional<InputEvent> read(const Screen& screen, int timeoutMs) override {
        writeDump(screen);
        reload();
        long long left = timeoutMs;
        for (;;) {
            auto t = script_.peek();
            if (!t) {
                if (!script_.lastError().empty()) headlessFail(script_.lastError());
                headlessFail("key script used up while waiting for a key");
            }
            if (t->kind == ScriptToken::Kind::Wait) {
                if (timeoutMs >= 0 && t->ms >= left) {
                    clockMs_ += left;
                    script_.shortenWait(left);
                    checkSaved();
                    return std::nullopt;
                }
                clockMs_ += t->ms;
                if (timeoutMs >= 0) left -= t->ms;
                script_.consumeToken();
                checkSaved();
                continue;
            }
            if (t->kind == ScriptToken::Kind::Mouse) {
                script_.consumeToken();
                checkSaved();
                if (!mouseActiveNow()) continue;   // no mouse: the click goes nowhere
                InputEvent ev;
                ev.key = keyExt(t->button);
                ev.mouse = true;
                ev.col = t->col;
                ev.row = t->row;
                return ev;
            }
            script_.consumeKey();
            checkSaved();
            InputEvent ev;
            ev.key = t->keys.front();
            return ev;
        }
    }

    bool waiting() override {
        reload();
        return script_.aheadWaiting();
    }

    void discard() override {
        reload();
        script_.discardAhead();
        checkSaved();
    }

    bool mouseInit() override { return true; }
    void delay(int ms) override {
        if (ms > 0) clockMs_ += ms;
    }

    DateTime now() override {
        // The virtual clock starts at noon on Monday 1 January 2024.
        long long ms = clockMs_;
        std::tm base{};
        base.tm_year = 124;
        base.tm_mon = 0;
        base.tm_mday = 1;
        base.tm_hour = 12;
        time_t t = timegm(&base) + static_cast<time_t>(ms / 1000);
        std::tm tm{};
        gmtime_r(&t, &tm);
        return dateTimeFromTm(tm, static_cast<int>(ms % 1000 / 10));
    }

    void beep() override {}
    // A child may run while the terminal is handed over: it reads on in our script.
    void suspend() override {
        if (ownScript_ && ownFile_.empty()) moveScriptToFile();
    }
    void resume(const Screen&) override {
        if (ownFile_.empty()) return;
        reload();
        script_ = KeyScript(script_.text());
        removeOwnFile();
    }

    void close(const Screen& screen) override {
        writeDump(screen);
        dumpsStopped_ = true;
        removeOwnFile();
    }

    void finalDump(const Screen& screen) override {
        writeDump(screen);
        dumpsStopped_ = true;
    }

private:
    KeyScript script_;
    std::string dumpPath_;
    bool mono_ = false;
    int lineRows_ = 0;
    long long clockMs_ = 0;
    bool dumpsStopped_ = false;
    std::string startError_;
    bool ownScript_ = false;   // given in MIRN_KEYS, not in a file of the caller's
    std::string ownFile_;
    pid_t ownerPid_ = 0;
    int signalSlot_ = -1;

    // While a child runs, a script given in MIRN_KEYS lives in a private file named by
    // MIRN_KEYFILE, so that the child reads on from where this program stopped, and this one
    // reads on from where the child stopped. The file lasts only as long as the child: a run
    // without children leaves nothing in the temporary folder, whatever ends it.
    void moveScriptToFile() {
        std::string dir = envOr("TMPDIR", "/tmp");
        std::string tmpl = dir + "/mirnkeys.XXXXXX";
        std::string buf = tmpl;
        int fd = ::mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) return;   // stays in memory: this process alone consumes it
        const std::string& text = script_.text();
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(buf.c_str());
            return;
        }
        ownFile_ = buf;
        ownerPid_ = ::getpid();
        signalSlot_ = holdPathForSignal(buf.c_str());
        ::setenv("MIRN_KEYFILE", buf.c_str(), 1);
        script_ = KeyScript::fromFile(buf);
        std::string error;
        script_.load(error);
    }

    void removeOwnFile() {
        if (ownFile_.empty() || ownerPid_ != ::getpid()) return;
        ::unlink(ownFile_.c_str());
        ownFile_.clear();
        releasePathForSignal(signalSlot_);
        signalSlot_ = -1;
        ::unsetenv("MIRN_KEYFILE");
    }

    void reload() {
        std::string error;
        if (!script_.refresh(error)) headlessFail(error);
    }

    void checkSaved() {
        if (!script_.saveError().empty()) headlessFail(script_.saveError());
    }

    void writeDump(const Screen& screen) {
        if (dumpPath_.empty() || dumpsStopped_) return;
        replaceFile(dumpPath_, dumpScreen(screen));
    }
};

}  // namespace

std::unique_ptr<Display> openHeadlessDisplay(int) {
    return std::make_unique<HeadlessDisplay>();
}

}  // namespace plat
