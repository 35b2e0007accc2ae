/*
 * Implements the test harness: temporary folders, small file helpers, running a child program with
 * captured output and a deadline, headless runs of the real programs, and golden-file comparison.
 * runHeadless builds on runProgram. It passes the key script and the dump path through environment
 * variables, then reads back the dump file the program wrote and splits it with parseDump.
 * compareGolden reads or rewrites files under testsDir(). withoutOverrideRights wraps a command
 * line in setpriv only when the tests run as root.
 */
#include "tests/support/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace mirntest {

// Both values are compile definitions, fixed when the tests are built.
std::string binDir() { return MIRN_TEST_BIN_DIR; }
std::string testsDir() { return MIRN_TEST_SOURCE_DIR; }

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place and creates the folder, so the template is copied into
    // a writable, NUL-terminated buffer.
    std::string tmpl = (fs::temp_directory_path() / "mirntest.XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* p = mkdtemp(buf.data());
    // When mkdtemp fails, path_ stays empty, the destructor removes nothing, and file() yields
    // "/name".
    path_ = p ? p : "";
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // Make everything writable again so that read-only fixtures can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symlinks are skipped because fs::permissions follows them and would change a target
        // outside the folder.
        if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // Only error_code overloads are used, so the destructor never throws, even when removal fails.
    fs::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file reads as "", the same as an empty one.
    if (!in) return "";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only when the file opened and every byte was written.
    return static_cast<bool>(out);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    // With an error_code, a missing folder gives an empty set instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<std::string> filesUnder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() != ".md")
            files.push_back(it->path().string());
    }
    // Sorting gives a fixed order whatever order the directory iterator returns.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {
const char kSetpriv[] = "/usr/bin/setpriv";
}  // namespace

std::vector<std::string> withoutOverrideRights(const std::string& program) {
    // An ordinary user is already refused by folder permissions, so the program runs unchanged.
    // For root, both DAC capabilities are removed from the inheritable and bounding sets.
    if (::geteuid() != 0) return {program};
    return {kSetpriv, "--inh-caps=-dac_override,-dac_read_search",
            "--bounding-set=-dac_override,-dac_read_search", "--", program};
}

// False only for root when setpriv is not executable.
bool overrideRightsCanBeDropped() { return ::geteuid() != 0 || ::access(kSetpriv, X_OK) == 0; }

// Makes one read per call. EINTR and EAGAIN leave the pipe open for the next poll; end of file or
// any other error closes it.
static void drain(int fd, std::string& into, bool& open) {
    char buf[65536];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) into.append(buf, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) open = false;
}

RunResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::string& cwd,
                     int timeoutSeconds) {
    RunResult r;
    int outPipe[2], errPipe[2];
    // On a failed pipe or fork, the result keeps exitCode -1 and empty output.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return r;
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]); close(outPipe[1]); close(errPipe[0]); close(errPipe[1]);
        int nul = open("/dev/null", O_RDONLY);
        if (nul >= 0) { dup2(nul, 0); close(nul); }
        // A value of "\x01" marks a variable to remove from the inherited environment; every other
        // value is set, replacing any inherited one.
        for (const auto& [k, v] : env) {
            if (v == "\x01") unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        // A failed chdir exits with 126 and a failed execv with 127, before any of the program's
        // own code runs.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        // argv[0] is the program path itself, and the list ends with the null pointer that execv
        // requires.
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes its write ends so that reads reach end of file once the child has closed
    // its own ends.
    close(outPipe[1]);
    close(errPipe[1]);
    bool outOpen = true, errOpen = true;
    // An absolute deadline keeps interrupted or repeated polls from stretching the time limit.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    // Both pipes are read in the same loop so that a child blocked on a full stderr pipe cannot
    // stall a read that waits only on stdout.
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) { timedOut = true; break; }
        int n = poll(fds, 2, left);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means poll timed out; the loop goes round to recheck the deadline.
        if (n <= 0) continue;
        // POLLHUP and POLLERR are included so that a closed pipe is drained to end of file even
        // when no POLLIN is reported.
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) drain(outPipe[0], r.out, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) drain(errPipe[0], r.err, errOpen);
    }
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    close(outPipe[0]);
    close(errPipe[0]);
    // -2 takes precedence over the SIGKILL status. A child killed by a signal reports 128 + signal
    // number, so a SIGSEGV (11) gives 139.
    if (timedOut) r.exitCode = -2;
    else if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.exitCode = 128 + WTERMSIG(status);
    return r;
}

void parseDump(const std::string& dump, std::vector<std::string>& text,
               std::vector<std::string>& attrs) {
    text.clear();
    attrs.clear();
    std::istringstream in(dump);
    std::string line;
    bool second = false;
    while (std::getline(in, line)) {
        // Only the first empty line separates the two parts. Any later empty line is kept as an
        // attribute row, and a blank screen row would end the text part early. For example,
        // "AB\nCD\n\n1F1F\n" gives text {AB, CD} and attrs {1F1F}.
        if (!second && line.empty()) { second = true; continue; }
        (second ? attrs : text).push_back(line);
    }
}

HeadlessRun runHeadless(const std::string& exe, const std::vector<std::string>& args,
                        const std::string& keys, const std::string& dumpDir,
                        std::map<std::string, std::string> env, const std::string& cwd) {
    HeadlessRun h;
    std::string dumpPath = dumpDir + "/screen.dump";
    ::unlink(dumpPath.c_str());
    // emplace keeps values the caller already put in env, so a test can override these three.
    env.emplace("MIRN_DISPLAY", "headless");
    env.emplace("MIRN_KEYS", keys);
    env.emplace("MIRN_SCREEN_DUMP", dumpPath);
    h.result = runProgram(exe, args, env, cwd);
    h.dump = readFile(dumpPath);
    parseDump(h.dump, h.text, h.attrs);
    return h;
}

std::string compareGolden(const std::string& relPath, const std::string& actual) {
    std::string path = testsDir() + "/" + relPath;
    const char* update = std::getenv("MIRN_UPDATE_GOLDEN");
    // Update mode writes the actual text and reports a match, so the run passes while the golden
    // files are regenerated.
    if (update && std::string(update) == "1") {
        fs::create_directories(fs::path(path).parent_path());
        writeFile(path, actual);
        return "";
    }
    if (!fileExists(path)) return "golden file missing: " + path + " (run with MIRN_UPDATE_GOLDEN=1)";
    std::string expected = readFile(path);
    if (expected == actual) return "";
    // Report the first differing line.
    std::istringstream a(actual), e(expected);
    std::string la, le;
    int line = 1;
    // getline drops the '\n', so "a\n" and "a" read as the same lines. Such differences fall
    // through to the message after the loop.
    while (true) {
        bool ha = static_cast<bool>(std::getline(a, la));
        bool he = static_cast<bool>(std::getline(e, le));
        if (!ha && !he) break;
        if (!ha || !he || la != le) {
            return "differs from " + relPath + " at line " + std::to_string(line) +
                   "\n  expected: " + (he ? le : "<end>") + "\n  actual:   " + (ha ? la : "<end>");
        }
        ++line;
    }
    return "differs from " + relPath + " (line ends or final bytes)";
}

}  // namespace mirntest
