// mirn_bench_callgraphs: the final analysis (call tree completion, passes A, B and C) and the
// call hierarchy lines on adversarial call graphs, in process, best of a few runs.
//   mirn_bench_callgraphs [--repeat=N] [--shape=NAME]   (NAME: cycle, fan, chain, ...)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyzer/scanner.h"
#include "analyzer/sections.h"
#include "bench/callgraphs.h"

namespace {

// Result of one run: times in seconds and the hierarchy line count; ok stays false, with zero
// times, when the scan or the final analysis fails.
struct Figure {
    double finalSeconds = 0, hierarchySeconds = 0;
    size_t lines = 0;
    bool ok = false;
};

// Splits at '\n' and drops the separator: "a\nb" gives {"a", "b"}, "a\n" gives {"a"}, empty text
// gives no lines. When find returns npos, substr clamps the length to the rest of the text.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Each run builds fresh settings, host and tables, so runs share no state; only the final analysis
// and the hierarchy walk are timed, not the scan of MAIN.LSP.
Figure runOnce(const std::string& source) {
    using Clock = std::chrono::steady_clock;
    analyzer::AnalysisSettings settings;
    analyzer::SilentHost host;
    analyzer::AnalysisTables tables;
    analyzer::SourceAnalysis scan(settings, host, tables);
    const std::vector<std::string> lines = splitLines(source);
    size_t i = 0;
    Figure f;
    // The callback hands out the lines one by one through the captured index and returns false
    // once all are given; a failed scan returns f with ok false.
    if (scan.analyzeLines(*scan.addFile("MAIN.LSP"), [&](std::string& line) {
            if (i == lines.size()) return false;
            line = lines[i++];
            return true;
        }) != analyzer::FailKind::None)
        return f;
    const auto t0 = Clock::now();
    if (analyzer::finalAnalysis(host, tables) != analyzer::FailKind::None) return f;
    const auto t1 = Clock::now();
    analyzer::CallHierarchyLines hierarchy(tables, {'+', '-', '+', '|'});
    std::string text;
    while (hierarchy.next(text)) ++f.lines;
    const auto t2 = Clock::now();
    // duration<double> with the default period counts seconds.
    f.finalSeconds = std::chrono::duration<double>(t1 - t0).count();
    f.hierarchySeconds = std::chrono::duration<double>(t2 - t1).count();
    f.ok = true;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--repeat=", 0) == 0) {
            // atoi skips the nine characters of "--repeat="; a non-number gives 0 and max raises
            // it to 1.
            repeat = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg.rfind("--shape=", 0) == 0) {
            // An unknown name matches no case in the loop below, so only the headings print.
            only = arg.substr(8);
        } else {
            std::fprintf(stderr, "usage: mirn_bench_callgraphs [--repeat=N] [--shape=NAME]\n");
            return 2;
        }
    }
    struct Case {
        corpus::CallShape shape;
        int n;
    };
    const Case cases[] = {{corpus::CallShape::Cycle, 24},     {corpus::CallShape::Cycle, 32},
                          {corpus::CallShape::Cycle, 200},    {corpus::CallShape::Diamonds, 40},
                          {corpus::CallShape::Complete, 60},  {corpus::CallShape::Complete, 200},
                          {corpus::CallShape::Random, 100},   {corpus::CallShape::Random, 400},
                          {corpus::CallShape::Fan, 20000},
                          {corpus::CallShape::Chain, 5000}};
    std::printf("Final analysis and call hierarchy on adversarial call graphs (best of %d)\n",
                repeat);
    std::printf("%-10s %6s %9s %11s %12s %10s\n", "shape", "n", "bytes", "final s",
                "hierarchy s", "lines");
    bool ok = true;
    for (const Case& c : cases) {
        if (!only.empty() && only != corpus::shapeName(c.shape)) continue;
        const std::string source = corpus::callGraphProgram(c.shape, c.n);
        Figure best;
        // The first successful run is always kept, later ones only when their summed time is
        // lower. A failure ends the repeats of this case and makes the exit code 1, but a better
        // earlier run still prints.
        for (int r = 0; r < repeat; ++r) {
            const Figure f = runOnce(source);
            if (!f.ok) {
                ok = false;
                break;
            }
            if (!best.ok || f.finalSeconds + f.hierarchySeconds <
                                best.finalSeconds + best.hierarchySeconds)
                best = f;
        }
        // Reached only when the very first run of the case failed.
        if (!best.ok) {
            std::printf("%-10s %6d  analysis failed\n", corpus::shapeName(c.shape), c.n);
            continue;
        }
        std::printf("%-10s %6d %9zu %11.3f %12.3f %10zu\n", corpus::shapeName(c.shape), c.n,
                    source.size(), best.finalSeconds, best.hierarchySeconds, best.lines);
    }
    // Zero only when every run of every selected case succeeded.
    return ok ? 0 : 1;
}
