// The fuzzing harnesses: each one is a name (its folders fuzz/corpus/<name> and
// fuzz/regressions/<name>), a set-up run once per process and a check of one input. A check
// that finds a broken promise says what on standard error and aborts, so that libFuzzer keeps
// the input and the replay test of the normal build fails on it.
// Adding a harness: its source file here, one line in fuzz/CMakeLists.txt, one in run.sh, one
// in kHarnesses (harness.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace mirnfuzz {

struct Harness {
    std::string_view name;
    void (*prepare)();                            // after prepareSandbox, once
    void (*check)(const uint8_t* data, size_t size);
};

extern const Harness kAnalyzerHarness;    // one file through the whole analyzer and report
extern const Harness kMultiFileHarness;   // several files that include each other
extern const Harness kCheckerHarness;     // MIRNCK loading
extern const Harness kConfigHarness;      // MIRN.CFG reading and saving
extern const Harness kAcadFilesHarness;   // ACAD.PGP and ACAD.LSP rewriting
extern const Harness kKeyScriptHarness;   // the headless key script
extern const Harness kDosPathHarness;     // DOS paths resolved in a sandbox drive C:
extern const Harness kCommandHarness;     // file names through command building and sh -c
extern const Harness kFinalDiffHarness;   // the final passes against their literal form

// Every harness, for the replay test.
extern const Harness* const kHarnesses[];
extern const size_t kHarnessCount;

// Fails the input when ok is false: what is written to standard error, then abort.
void require(bool ok, std::string_view what);
void require(bool ok, std::string_view what, std::string_view detail);

// Names the input being checked, for the message of a failed check ("" for none).
void setCurrentInput(std::string_view name);

// The sandbox folder (host path) that drive C: maps to; prepareSandbox made it.
const std::string& sandboxRoot();
// A fresh empty folder below the sandbox (removed first when it exists); returns its host
// path.
std::string freshFolder(std::string_view name);
// The names in a host folder.
std::set<std::string> namesIn(const std::string& folder);
// Whole-file helpers on host paths; readHostFile gives "" for a missing file.
std::string readHostFile(const std::string& path);
void writeHostFile(const std::string& path, std::string_view bytes);

}  // namespace mirnfuzz
