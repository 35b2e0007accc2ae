// Several source files analyzed as one program: the input after its first four bytes (which
// choose the page and the options, as for the single-file harness) is split at every NUL byte
// into at most eight files F0.LSP ... F7.LSP of a private folder C:\MULTI; F0.LSP is the main
// file, and the others are analyzed when a ";MIRN(" include directive of an analyzed file
// names them (by name, with or without a path, extension or .. parts).
// Oracles: no crash or sanitizer report, and the analysis is a function of the files: run a
// second time on the same files it gives the same report byte for byte (no state carried
// over from one run to the next); and the analysis writes no file (the report is collected in
// memory), in its folder or elsewhere in the sandbox.
#include <set>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "fuzz/pipeline.h"

namespace mirnfuzz {

namespace {

constexpr size_t kMaxFiles = 8;
std::string g_folder;

void prepare() { g_folder = freshFolder("MULTI"); }

void check(const uint8_t* data, size_t size) {
    if (size < 4) return;
    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
    g_folder = freshFolder("MULTI");
    const std::set<std::string> rootBefore = namesIn(sandboxRoot());
    size_t from = 0, files = 0;
    for (size_t k = 0; k < kMaxFiles && from <= text.size(); ++k) {
        size_t end = text.find('\0', from);
        if (end == std::string_view::npos || k + 1 == kMaxFiles) end = text.size();
        writeHostFile(g_folder + "/F" + std::to_string(k) + ".LSP", text.substr(from, end - from));
        from = end + 1;
        ++files;
    }
    const std::string first = analyzeMain("C:\\MULTI\\F0.LSP", data, size);
    const std::string again = analyzeMain("C:\\MULTI\\F0.LSP", data, size);
    require(first == again, "a second analysis of the same files gave another report");
    require(namesIn(g_folder).size() == files, "the analysis wrote a file beside its sources");
    require(namesIn(sandboxRoot()) == rootBefore, "the analysis wrote a file into the sandbox");
}

}  // namespace

const Harness kMultiFileHarness = {"multifile", prepare, check};

}  // namespace mirnfuzz
