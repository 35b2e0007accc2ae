// mirn_bench: runs the real MIRNAN end to end on generated programs (FILE destination, every
// report section, the listing), `mirn check` on the same program, and MIRNCK's loading, and
// sets the figures against the targets:
//   - at least 30 MB of source a second (processor time of the child: one core);
//   - ten times the input costs at most twelve times the time and the peak memory;
//   - peak memory at most 20 times the source size;
//   - `mirn check` (no report, no listing) at least as fast as MIRNAN's report run.
// Sizes are binary megabytes (1 MB = 1,048,576 bytes).
//
//   mirn_bench [--bin=DIR] [--sizes=1,10] [--repeat=3] [--check] [generator options]
//
// The generator options are those of mirn_gencorpus (--functions, --locals, --calls,
// --includes, --dialog, --depth, --seed); the size comes from --sizes. With --check the exit
// code is 1 when a target is missed.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/corpus.h"

#ifndef MIRN_BENCH_BIN_DIR
#define MIRN_BENCH_BIN_DIR "build/bin"
#endif

namespace {

namespace fs = std::filesystem;

constexpr double kMB = 1024.0 * 1024.0;
// Option string: reserved xref, box lines, listing; form feeds off; page breaks L; FILE;
// tab 8; 64K line buffer; file and call hierarchies, function and symbol cross-references.
const char* kAnalyzerOptions = "11100" "00L2" "8p" "00" "1111" "000";

struct Measure {
    int exitCode = -1;
    double cpuSeconds = 0;    // user + system time of the child
    double wallSeconds = 0;
    double peakBytes = 0;     // maximum resident set of the child
};

// Runs exe with args in folder, C: mapped to that folder, headless with an empty key script.
Measure runChild(const std::string& exe, const std::vector<std::string>& args,
                 const std::string& folder) {
    Measure m;
    std::fflush(stdout);   // the child must not print the parent's buffer again
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return m;
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("MIRN_DISPLAY", "headless", 1);
        setenv("MIRN_KEYS", "", 1);
        setenv("MIRN_DRIVE_C", folder.c_str(), 1);
        unsetenv("MIRN_SCREEN_DUMP");
        unsetenv("MIRN_KEYFILE");
        unsetenv("ACAD");
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage use {};
    while (wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {}
    m.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m.cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    m.peakBytes = static_cast<double>(use.ru_maxrss) * 1024.0;
    return m;
}

// The best of several runs: least processor time; the largest peak (it hardly varies).
Measure best(const std::vector<Measure>& runs) {
    Measure b = runs.front();
    for (const auto& m : runs) {
        if (m.cpuSeconds < b.cpuSeconds) {
            b.cpuSeconds = m.cpuSeconds;
            b.wallSeconds = m.wallSeconds;
        }
        b.peakBytes = std::max(b.peakBytes, m.peakBytes);
        if (m.exitCode != b.exitCode) b.exitCode = m.exitCode;
    }
    return b;
}

struct SizeResult {
    int megabytes = 0;
    int64_t sourceBytes = 0;
    int64_t reportBytes = 0;
    Measure analyzer;
    Measure mirnCheck;
    int64_t checkerBytes = 0;
    Measure checker;
};

class Folder {
public:
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirnbench.XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool runSize(const std::string& bin, int megabytes, corpus::Params params, int repeat,
             SizeResult& r) {
    Folder folder;
    if (folder.path().empty()) return false;
    const std::string dir = folder.path();
    std::error_code ec;
    // The programs run from a copy, so MIRN.SCR lands in the sandbox.
    fs::create_directory(dir + "/BIN", ec);
    for (const char* name : {"MIRNAN", "MIRNCK", "mirn", "EXTERNAL.SYM"}) {
        fs::copy_file(bin + "/" + name, dir + "/BIN/" + name, ec);
        if (ec) {
            std::fprintf(stderr, "mirn_bench: cannot copy %s/%s: %s\n", bin.c_str(), name,
                         ec.message().c_str());
            return false;
        }
    }
    params.size = static_cast<int64_t>(megabytes) * (1 << 20);
    const auto files = corpus::generate(params);
    if (!corpus::writeFiles(files, dir)) return false;
    r.megabytes = megabytes;
    r.sourceBytes = corpus::totalSize(files);

    std::vector<Measure> runs;
    for (int i = 0; i < repeat; ++i) {
        fs::remove(dir + "/MAIN.RPT", ec);
        runs.push_back(runChild(dir + "/BIN/MIRNAN",
                                {"C:\\MAIN.LSP", "80", "66", "0", "0", kAnalyzerOptions,
                                 "C:\\MAIN.RPT"},
                                dir));
        if (runs.back().exitCode != 0) break;
    }
    r.analyzer = best(runs);
    // mirn check over the same program (its includes found beside MAIN.LSP): 1 when it
    // reports warnings, as a generated program may.
    runs.clear();
    for (int i = 0; i < repeat; ++i) {
        runs.push_back(runChild(dir + "/BIN/mirn", {"check", "MAIN.LSP"}, dir));
        if (runs.back().exitCode > 1) break;
    }
    r.mirnCheck = best(runs);
    std::error_code sizeError;
    r.reportBytes = static_cast<int64_t>(fs::file_size(dir + "/MAIN.RPT", sizeError));
    if (sizeError) r.reportBytes = 0;

    // The checker loads one file: the same program in a single file.
    corpus::Params one = params;
    one.includes = 0;
    auto single = corpus::generate(one);
    single[0].name = "CHECK.LSP";
    if (!corpus::writeFiles(single, dir)) return false;
    r.checkerBytes = corpus::totalSize(single);
    runs.clear();
    // The key script ends at once: the run stops with code 99 when the browse screen first
    // waits for a key, that is right after loading.
    for (int i = 0; i < repeat; ++i)
        runs.push_back(runChild(dir + "/BIN/MIRNCK", {"C:\\CHECK.LSP", kAnalyzerOptions}, dir));
    r.checker = best(runs);
    return true;
}

double rate(int64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / kMB / seconds : 0;
}

const char* verdict(bool ok) { return ok ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
    std::string bin = MIRN_BENCH_BIN_DIR;
    std::vector<int> sizes = {1, 10};
    int repeat = 3;
    bool check = false;
    corpus::Params params;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--bin=", 0) == 0) {
            bin = arg.substr(6);
        } else if (arg.rfind("--sizes=", 0) == 0) {
            sizes.clear();
            const std::string list = arg.substr(8);
            size_t from = 0;
            while (from <= list.size()) {
                const size_t comma = std::min(list.find(',', from), list.size());
                const int v = std::atoi(list.substr(from, comma - from).c_str());
                if (v > 0) sizes.push_back(v);
                from = comma + 1;
            }
        } else if (arg.rfind("--repeat=", 0) == 0) {
            repeat = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg == "--check") {
            check = true;
        } else {
            const std::string error = corpus::parseOption(arg, params);
            if (!error.empty()) {
                std::fprintf(stderr, "mirn_bench: %s\n", error.c_str());
                return 2;
            }
        }
    }
    if (sizes.empty()) {
        std::fprintf(stderr, "mirn_bench: no sizes\n");
        return 2;
    }

    std::vector<SizeResult> results;
    bool ok = true;
    std::printf("MIRNAN end to end: FILE destination, every report section, listing on\n");
    std::printf("%8s %12s %8s %8s %10s %9s %8s %12s\n", "size", "source", "cpu s", "wall s",
                "MB/s", "peak MB", "peak/src", "report");
    for (int mb : sizes) {
        SizeResult r;
        if (!runSize(bin, mb, params, repeat, r)) return 2;
        const Measure& m = r.analyzer;
        if (m.exitCode != 0) {
            std::printf("%6d MB  MIRNAN ended with exit code %d\n", mb, m.exitCode);
            ok = false;
            continue;
        }
        std::printf("%5d MB %12lld %8.3f %8.3f %10.1f %9.1f %8.1f %12lld\n", mb,
                    static_cast<long long>(r.sourceBytes), m.cpuSeconds, m.wallSeconds,
                    rate(r.sourceBytes, m.cpuSeconds), m.peakBytes / kMB,
                    m.peakBytes / static_cast<double>(r.sourceBytes),
                    static_cast<long long>(r.reportBytes));
        std::fflush(stdout);
        results.push_back(r);
    }

    std::printf("\nmirn check (text to /dev/null; no report)\n");
    std::printf("%8s %12s %8s %8s %10s %9s %12s\n", "size", "source", "cpu s", "wall s", "MB/s",
                "peak MB", "vs MIRNAN");
    for (const auto& r : results) {
        const Measure& m = r.mirnCheck;
        if (m.exitCode > 1) {
            std::printf("%5d MB  mirn ended with exit code %d\n", r.megabytes, m.exitCode);
            ok = false;
            continue;
        }
        std::printf("%5d MB %12lld %8.3f %8.3f %10.1f %9.1f %11.2fx\n", r.megabytes,
                    static_cast<long long>(r.sourceBytes), m.cpuSeconds, m.wallSeconds,
                    rate(r.sourceBytes, m.cpuSeconds), m.peakBytes / kMB,
                    m.cpuSeconds > 0 ? r.analyzer.cpuSeconds / m.cpuSeconds : 0);
    }

    std::printf("\nMIRNCK loading (key script ends at the first key wait)\n");
    std::printf("%8s %12s %8s %8s %10s %9s\n", "size", "source", "cpu s", "wall s", "MB/s",
                "peak MB");
    for (const auto& r : results) {
        const Measure& m = r.checker;
        if (m.exitCode != 99) {
            std::printf("%5d MB  MIRNCK ended with exit code %d\n", r.megabytes, m.exitCode);
            ok = false;
            continue;
        }
        std::printf("%5d MB %12lld %8.3f %8.3f %10.1f %9.1f\n", r.megabytes,
                    static_cast<long long>(r.checkerBytes), m.cpuSeconds, m.wallSeconds,
                    rate(r.checkerBytes, m.cpuSeconds), m.peakBytes / kMB);
    }

    std::printf("\nTargets\n");
    for (const auto& r : results) {
        const double mbps = rate(r.sourceBytes, r.analyzer.cpuSeconds);
        const double memory = r.analyzer.peakBytes / static_cast<double>(r.sourceBytes);
        std::printf("  %2d MB: %.1f MB/s (at least 30: %s); peak %.1f x source (at most 20: %s)\n",
                    r.megabytes, mbps, verdict(mbps >= 30), memory, verdict(memory <= 20));
        ok = ok && mbps >= 30 && memory <= 20;
        const bool fast = r.mirnCheck.cpuSeconds <= r.analyzer.cpuSeconds;
        std::printf("  %2d MB: mirn check %.3f s, MIRNAN's report %.3f s (no slower: %s)\n",
                    r.megabytes, r.mirnCheck.cpuSeconds, r.analyzer.cpuSeconds, verdict(fast));
        ok = ok && fast;
    }
    for (size_t i = 0; i < results.size(); ++i) {
        for (size_t j = 0; j < results.size(); ++j) {
            if (results[j].megabytes != 10 * results[i].megabytes) continue;
            const double time = results[j].analyzer.cpuSeconds / results[i].analyzer.cpuSeconds;
            const double memory = results[j].analyzer.peakBytes / results[i].analyzer.peakBytes;
            std::printf("  %d MB against %d MB: time x %.2f (at most 12: %s); memory x %.2f "
                        "(at most 12: %s)\n",
                        results[j].megabytes, results[i].megabytes, time, verdict(time <= 12),
                        memory, verdict(memory <= 12));
            ok = ok && time <= 12 && memory <= 12;
        }
    }
    return check && !ok ? 1 : 0;
}
