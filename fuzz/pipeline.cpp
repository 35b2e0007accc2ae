/*
 * Runs one fuzz input through the whole analyzer inside a temporary sandbox and returns the report
 * as a string. prepareSandbox creates the folder, maps drive C: to it through MIRN_DRIVE_C, makes
 * it the working directory and removes it at exit. runOne writes the input there as FUZZ.LSP and
 * passes it to analyzeMain. analyzeMain derives the page and options from the first four bytes,
 * checks them through parseCommandLine, analyzes the program, and writes the report through
 * PageWriter into a MemorySink.
 */
#include "fuzz/pipeline.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "analyzer/cmdline.h"
#include "analyzer/reportbody.h"
#include "analyzer/reportwriter.h"
#include "analyzer/tables.h"
#include "fuzz/harness.h"
#include "platform/paths.h"

namespace mirnfuzz {

namespace {

// Stopping is never requested, so every report runs to its end, and progress is dropped.
class QuietReportHost : public analyzer::ReportHost {
public:
    analyzer::FailKind outputFailed(int) override { std::abort(); }   // memory never fails
    bool stopRequested() override { return false; }
    void showProgress(const std::string&, int64_t) override {}
};

// Each call returns 0, so the writer never sees a failure, and lines end in CR LF as in a file.
class MemorySink : public analyzer::ReportSink {
public:
    std::string bytes;
    int write(std::string_view b) override {
        bytes.append(b);
        return 0;
    }
    int newLine() override { return write("\r\n"); }
    int retry() override { return 0; }
    int flush() override { return 0; }
    int close() override { return 0; }
};

}  // namespace

namespace {
std::string g_sandbox;
}  // namespace

const std::string& sandboxRoot() { return g_sandbox; }

std::string prepareSandbox() {
    // Only the first call creates the folder and registers its removal; later calls return the
    // same path.
    if (!g_sandbox.empty()) return g_sandbox;
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated copy
    // of the template.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirnfuzz.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    g_sandbox = buf.data();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_sandbox, ec);
    });
    setenv("MIRN_DRIVE_C", g_sandbox.c_str(), 1);
    unsetenv("ACAD");
    // Relative opens such as FUZZ.LSP in runOne land inside the sandbox because of this.
    if (chdir(g_sandbox.c_str()) != 0) std::abort();
    return g_sandbox;
}

std::string runOne(const uint8_t* data, size_t size) {
    // The source file, written as it came.
    std::FILE* f = std::fopen("FUZZ.LSP", "wb");
    if (!f) std::abort();
    // An empty input still leaves an empty FUZZ.LSP behind, since only fwrite is skipped.
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return analyzeMain("C:\\FUZZ.LSP", data, size);
}

std::string analyzeMain(const std::string& dosFile, const uint8_t* data, size_t size) {
    using namespace analyzer;
    // The page and the options from the first bytes: any width from 1 and length from 0, all
    // four margins, ASCII or box lines, double spacing, form feeds, the three break modes,
    // every tab size; every section and the listing on, a 64K line buffer.
    auto byte = [&](size_t i) -> unsigned { return i < size ? data[i] : 0u; };
    // Bytes past the end read as 0. For example, b3 = 0x2B sets options[1] and [3] to '1' and [5]
    // to '0', gives 'L' from (0x2B>>3)&3 = 1, and gives '1' from 0x2B>>5. b2 = 0x4B makes the
    // third argument 3*256+1 = 769.
    const unsigned b0 = byte(0), b1 = byte(1), b2 = byte(2), b3 = byte(3);
    std::string options = "11100" "00L2" "8p" "00" "1111" "000";
    options[1] = (b3 & 1) ? '1' : '0';
    options[3] = (b3 & 2) ? '1' : '0';
    options[5] = (b3 & 4) ? '1' : '0';
    options[7] = "YLNX"[(b3 >> 3) & 3];
    options[9] = static_cast<char>('0' + (b3 >> 5) % 10);
    const std::vector<std::string> args = {
        dosFile,
        std::to_string(1 + b0),
        std::to_string(b1),
        std::to_string((b2 & 7) * 256 + ((b2 >> 3) & 7)),
        std::to_string(((b2 >> 6) & 3) * 256 + (b1 & 3)),
        options,
        "C:\\FUZZ.RPT"};
    AnalyzerSettings s;
    // Arguments built here that the command-line check rejects abort, so they show up as a crash.
    if (!parseCommandLine(args, "C:\\", "", s)) std::abort();
    s.searchPathList = buildSearchPathList(s.sourceFile, s.acadPath);

    analyzer::SilentHost host;
    AnalysisTables tables;
    if (analyzeProgram(s, host, tables) != FailKind::None) return std::string();

    MemorySink sink;
    QuietReportHost reportHost;
    PageFacts facts;
    facts.fileCount = static_cast<int>(tables.fileList.size());
    facts.sourceNamePart = plat::justFileName(dosFile);
    // A fixed date and time make the report depend only on the input, so two runs can be compared
    // byte for byte.
    facts.reportDate = "01/01/24";
    facts.reportTime = "12:00:00";
    PageWriter out(s, sink, reportHost, nullptr, facts);
    out.open();
    if (writeReportBody(out, s, tables) != FailKind::None) return std::string();
    out.finish();
    return sink.bytes;
}

}  // namespace mirnfuzz

namespace mirnfuzz {

// The report is discarded, so only crashes and sanitizer reports count for this harness.
const Harness kAnalyzerHarness = {
    "analyzer", [] {}, [](const uint8_t* data, size_t size) { runOne(data, size); }};

}  // namespace mirnfuzz
