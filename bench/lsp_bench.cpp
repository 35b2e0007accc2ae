// mirn_bench_lsp: `mirn lsp --stdio` on a generated program, driven as an editor drives it:
// the workspace folder holds the program, MAIN.LSP is opened, then changed by one character.
// Prints the time from opening to the first diagnostics, from the edit to its diagnostics
// (both include the server's 200 ms wait for more changes), the analysis times the server
// reports, and the server's peak memory.
//
//   mirn_bench_lsp [--bin=DIR] [--size=10M] [generator options]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/corpus.h"

#ifndef MIRN_BENCH_BIN_DIR
#define MIRN_BENCH_BIN_DIR "build/bin"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Server {
    pid_t pid = -1;
    int in = -1, out = -1;   // the server's standard input (ours to write) and output
    std::string pending;

    bool start(const std::string& exe) {
        int toServer[2], fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0) return false;
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            dup2(toServer[0], 0);
            dup2(fromServer[1], 1);
            close(toServer[1]);
            close(fromServer[0]);
            unsetenv("ACAD");
            execl(exe.c_str(), exe.c_str(), "lsp", "--stdio", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toServer[0]);
        close(fromServer[1]);
        in = toServer[1];
        out = fromServer[0];
        return true;
    }
    void send(const json& m) {
        const std::string body = m.dump();
        const std::string all = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        for (size_t at = 0; at < all.size();) {
            const ssize_t n = write(in, all.data() + at, all.size() - at);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }
    // The next message; null at the end of the output.
    json receive() {
        for (;;) {
            const size_t end = pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t length = std::stoul(pending.substr(pending.find(':') + 1, end));
                if (pending.size() >= end + 4 + length) {
                    json m = json::parse(pending.substr(end + 4, length));
                    pending.erase(0, end + 4 + length);
                    return m;
                }
            }
            char block[65536];
            const ssize_t n = read(out, block, sizeof block);
            if (n <= 0) return nullptr;
            pending.append(block, static_cast<size_t>(n));
        }
    }
    // Messages up to the server's note that a run is complete; its text, "" at the end.
    std::string untilAnalyzed() {
        for (json m = receive(); !m.is_null(); m = receive())
            if (m.value("method", "") == "window/logMessage") {
                const std::string text = m["params"]["message"];
                if (text.rfind("analyzed", 0) == 0) return text;
            }
        return {};
    }
};

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    std::string bin = MIRN_BENCH_BIN_DIR;
    corpus::Params params;
    params.size = 10 << 20;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--bin=", 0) == 0) {
            bin = arg.substr(6);
        } else if (std::string error = corpus::parseOption(arg, params); !error.empty()) {
            std::fprintf(stderr, "mirn_bench_lsp: %s\n", error.c_str());
            return 2;
        }
    }
    const fs::path dir = fs::temp_directory_path() / ("mirnlspbench." + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto files = corpus::generate(params);
    if (!corpus::writeFiles(files, dir.string())) return 1;
    const std::string main = (dir / "MAIN.LSP").string();
    const std::string uri = "file://" + main;

    Server s;
    if (!s.start(bin + "/mirn")) return 1;
    s.send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"rootUri", "file://" + dir.string()}}}});
    s.receive();
    s.send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    const auto opened = Clock::now();
    s.send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params", {{"textDocument", {{"uri", uri}, {"languageId", "autolisp"}, {"version", 1}, {"text", files[0].bytes}}}}}});
    const std::string first = s.untilAnalyzed();
    const double firstSeconds = since(opened);
    const auto edited = Clock::now();
    // A blank inserted at the start of the first line.
    const json start{{"line", 0}, {"character", 0}};
    const json change{{"range", {{"start", start}, {"end", start}}}, {"text", " "}};
    json edit{{"textDocument", {{"uri", uri}, {"version", 2}}}};
    edit["contentChanges"] = json::array({change});
    s.send({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", edit}});
    const std::string again = s.untilAnalyzed();
    const double editSeconds = since(edited);
    s.send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    s.send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    close(s.in);
    while (!s.receive().is_null()) {}
    int status = 0;
    struct rusage use {};
    wait4(s.pid, &status, 0, &use);
    std::error_code ec;
    fs::remove_all(dir, ec);

    const double mb = static_cast<double>(corpus::totalSize(files)) / (1 << 20);
    std::printf("mirn lsp on a %.1f MB program in %zu files\n", mb, files.size());
    std::printf("  open to first diagnostics: %.3f s (server: %s)\n", firstSeconds, first.c_str());
    std::printf("  one-character edit to diagnostics: %.3f s (server: %s)\n", editSeconds, again.c_str());
    std::printf("  peak memory: %.1f MB; exit code %d\n", static_cast<double>(use.ru_maxrss) / 1024.0,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return first.empty() || again.empty() ? 1 : 0;
}
