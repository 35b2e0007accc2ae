/*
 * Holds the list of every harness and the helpers their checks share. require writes a failed
 * check to standard error, adding the name given to setCurrentInput when one is set, and aborts.
 * The folder and file helpers work on host paths.
 */
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mirnfuzz {

const Harness* const kHarnesses[] = {
    &kAnalyzerHarness, &kMultiFileHarness, &kCheckerHarness,   &kConfigHarness,
    &kAcadFilesHarness, &kKeyScriptHarness, &kDosPathHarness,  &kCommandHarness,
    &kFinalDiffHarness,
};
// The count is derived from the list, so adding a harness needs only a new entry above.
const size_t kHarnessCount = std::size(kHarnesses);

namespace {
std::string g_input;
}  // namespace

void setCurrentInput(std::string_view name) { g_input = name; }

void require(bool ok, std::string_view what) { require(ok, what, {}); }

void require(bool ok, std::string_view what, std::string_view detail) {
    if (ok) return;
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty())
        std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    if (!g_input.empty()) std::fprintf(stderr, "  input: %s\n", g_input.c_str());
    // Flushed so the message is out before abort ends the process.
    std::fflush(stderr);
    std::abort();
}

std::string freshFolder(std::string_view name) {
    namespace fs = std::filesystem;
    const std::string path = sandboxRoot() + "/" + std::string(name);
    std::error_code ec;
    fs::remove_all(path, ec);
    // This call resets ec, so only a failed creation fails the check and an error from remove_all
    // is dropped.
    fs::create_directories(path, ec);
    require(!ec, "cannot make a sandbox folder", path);
    return path;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty set, the same as an empty folder.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.insert(e.path().filename());
    return names;
}

std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeHostFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the stream, so a failed final write also shows in good().
    out.close();
    require(out.good(), "cannot write a sandbox file", path);
}

}  // namespace mirnfuzz
