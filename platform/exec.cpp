// Running child programs: fork, exec and wait, with the DOS view of program names and paths.
#include "platform/exec.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/dos.h"
#include "platform/dosint.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace plat {

using namespace dosint;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool executableFile(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

std::vector<std::string> splitBlanks(std::string_view tail) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && isBlank(tail[i])) ++i;
        size_t start = i;
        while (i < tail.size() && !isBlank(tail[i])) ++i;
        if (i > start) words.emplace_back(tail.substr(start, i - start));
    }
    return words;
}

bool isUnixShell(const std::string& host) {
    std::string base = host.substr(host.rfind('/') + 1);
    static const char* const shells[] = {"sh", "bash", "dash", "zsh", "ksh", "mksh", "ash",
                                         "csh", "tcsh", "fish", "yash", "busybox"};
    for (const char* s : shells)
        if (base == s) return true;
    std::string cs = findProgram(comspec());
    return !cs.empty() && cs == host;
}

// The child in the foreground, for the signal handler (see platform/signals.h): Ctrl-C and
// Ctrl-\ typed at the terminal are the child's and the parent stays; the same signals sent
// to the parent alone, and SIGTERM and SIGHUP, end the parent after the child was told.
// The request signals are blocked over the fork, so the handler never runs in the child and
// always knows the child's pid; the child clears the mask itself (prepareChild).
class ForegroundChild {
public:
    ForegroundChild() {
        installInterruptSignals();
        sigset_t block;
        sigemptyset(&block);
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
        sigprocmask(SIG_BLOCK, &block, &old_);
    }
    void started(pid_t pid) {
        if (pid > 0) childStarted(pid);
        sigprocmask(SIG_SETMASK, &old_, nullptr);
    }
    ~ForegroundChild() { childEnded(); }

private:
    sigset_t old_ {};
};

ExecResult notFound() {
    ExecResult r;
    r.result = dosError::FileNotFound;
    return r;
}

int launchErrno(int e) {
    switch (e) {
        case ENOENT: case ENOTDIR: return dosError::FileNotFound;
        case ENOMEM: case E2BIG: return 8;
        case ENOEXEC: return 11;
        default: return dosError::AccessDenied;
    }
}

ExecResult run(const std::string& host, const std::vector<std::string>& args,
               const ExecOptions& options) {
    ExecResult res;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(host.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int report[2];   // the child writes its exec errno here; closed by a successful exec
    if (pipe2(report, O_CLOEXEC) != 0) {
        res.result = launchErrno(errno);
        return res;
    }
    if (options.handOverTerminal) Terminal::get().suspend();
    {
        ForegroundChild foreground;
        pid_t pid = fork();
        if (pid != 0) foreground.started(pid);
        if (pid == 0) {
            prepareChild();
            execv(host.c_str(), argv.data());
            int e = errno;
            ssize_t ignored = write(report[1], &e, sizeof e);
            (void)ignored;
            _exit(127);
        }
        close(report[1]);
        if (pid < 0) {
            res.result = launchErrno(errno);
        } else {
            int childErrno = 0;
            ssize_t n;
            while ((n = read(report[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
            }
            const int status = waitForChild(pid);
            if (n == sizeof childErrno) {
                res.result = launchErrno(childErrno);
            } else if (WIFSIGNALED(status)) {
                res.status = uint16_t(0x100 | (WTERMSIG(status) & 0xFF));
            } else {
                res.status = uint16_t(WEXITSTATUS(status) & 0xFF);
            }
        }
        close(report[0]);
    }
    // Asked to end while the child ran: the child is gone, so the parent ends now.
    if (const int sig = pendingSignal()) exitProgram(128 + sig);
    if (options.handOverTerminal) Terminal::get().resume();
    return res;
}

std::vector<std::string> pathFolders() {
    std::string path = getEnv("PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> folders;
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find(':', i);
        if (end == std::string::npos) end = path.size();
        folders.push_back(end > i ? path.substr(i, end - i) : ".");
        i = end + 1;
    }
    return folders;
}

// As a shell finds a name: the first folder of PATH that holds it, spelled exactly.
std::string findExact(const std::vector<std::string>& folders, std::string_view name) {
    for (const std::string& dir : folders) {
        std::string host = joinHost(dir, name);
        if (executableFile(host)) return host;
    }
    return {};
}

// Whether a word is itself in DOS 8.3 form (EMACSCLI, EDIT.COM, EMACSC~1).
bool isDos83Word(std::string_view name) {
    return !name.empty() && name[0] != '.' && cut83(name) == upCase(name);
}

// A DOS 8.3 word that names nothing exactly, by the DOS view's rules: the name in any case
// or X.EXE / X.COM for X, then the alias, then the 8.3 cut. A cut shared by programs of
// different names is no match: it could start another program than the one meant
// (LLVM-STR is llvm-strings as much as llvm-stress).
std::string findByDosName(const std::vector<std::string>& folders, std::string_view name) {
    const std::string upName = upCase(name);
    std::string upStem = upName;
    if (upName.size() > 4 && (upName.ends_with(".EXE") || upName.ends_with(".COM")))
        upStem.resize(upStem.size() - 4);
    for (const std::string& dir : folders)
        for (const HostEntry& e : listHostDir(dir)) {
            const std::string upE = upCase(e.name);
            if (upE != upName && upE != upStem && e.dosName != upName) continue;
            std::string host = joinHost(dir, e.name);
            if (executableFile(host)) return host;
        }
    const std::string cutName = cut83(name), cutStem = cut83(upStem);
    std::string found, foundName;
    for (const std::string& dir : folders)
        for (const HostEntry& e : listHostDir(dir)) {
            const std::string cut = cut83(e.name);
            if (cut != cutName && cut != cutStem) continue;
            std::string host = joinHost(dir, e.name);
            if (!executableFile(host)) continue;
            if (found.empty()) {
                found = host;
                foundName = e.name;
            } else if (e.name != foundName) {
                return {};
            }
        }
    return found;
}

}  // namespace

std::string shellQuote(std::string_view text) {
    if (text.empty()) return "''";
    bool plain = true;
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '/' || c == '-' || c == '+' || c == ':' ||
                  c == ',' || c == '@' || c == '%' || c == '=';
        if (!ok) {
            plain = false;
            break;
        }
    }
    if (plain) return std::string(text);
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

std::string findProgram(std::string_view program) {
    if (program.empty()) return {};
    // "~/" is the user's home, as a shell reads it; such a path is a host path.
    if (program.starts_with("~/")) {
        const std::string home = getEnv("HOME");
        std::string host = home + std::string(program.substr(1));
        return !home.empty() && executableFile(host) ? host : std::string();
    }
    bool hasPath = program.find_first_of("\\/:") != std::string_view::npos;
    if (hasPath) {
        if (deviceOf(program) != Device::None) return {};
        Resolved r = resolve(program);
        if (!r.err && r.exists() && !r.lastPart.empty()) {
            std::string host = r.hostPath();
            if (executableFile(host)) return host;
        }
        // A host path of a program that the drive mapping does not show.
        if (program[0] == '/') {
            std::string host(program);
            if (executableFile(host)) return host;
        }
        return {};
    }
    const std::vector<std::string> folders = pathFolders();
    std::string host = findExact(folders, program);
    if (host.empty() && isDos83Word(program)) host = findByDosName(folders, program);
    return host;
}

ExecResult execProgram(std::string_view program, std::string_view tail,
                       const ExecOptions& options) {
    std::string host = findProgram(program);
    if (host.empty()) return notFound();
    std::vector<std::string> args;
    // "/C command" for a Unix shell: the shell reads the rest of the tail itself.
    std::string_view t = tail;
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    if (t.size() >= 2 && t[0] == '/' && (t[1] == 'C' || t[1] == 'c') &&
        (t.size() == 2 || isBlank(t[2])) && isUnixShell(host)) {
        std::string_view rest = t.substr(2);
        while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
        return run(host, {"-c", std::string(rest)}, options);
    }
    return run(host, splitBlanks(tail), options);
}

ExecResult execArguments(std::string_view program, const std::vector<std::string>& args,
                         const ExecOptions& options) {
    std::string host = findProgram(program);
    if (host.empty()) return notFound();
    return run(host, args, options);
}

ExecResult execShell(std::string_view command, const ExecOptions& options) {
    std::string host = findProgram(comspec());
    if (host.empty()) return notFound();
    if (command.empty()) return run(host, {}, options);
    // The line goes to the interpreter as one argument, exactly as the caller built it: it is
    // never split or translated again here, so the caller's quoting holds.
    return run(host, {"-c", std::string(command)}, options);
}

}  // namespace plat
