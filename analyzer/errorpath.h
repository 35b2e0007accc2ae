// The common error path: every failure after the argument check ends here, with its message,
// the clean-up of what the run had begun, and exit code 255.
#pragma once
#include <cstdint>
#include <string>

#include "analyzer/host.h"
#include "analyzer/settings.h"

namespace analyzer {

class ProgressScreen;
class ReportSink;
class PageWriter;

// What the error path has to undo; the run sequence fills it in as it goes.
struct RunState {
    const AnalyzerSettings* settings = nullptr;
    ProgressScreen* screen = nullptr;    // set once the progress screen is up
    ReportSink* report = nullptr;        // the open report file or printer
    PageWriter* writer = nullptr;        // knows whether the printer setup codes were sent
    bool wideMode = false;               // the 43/50-line mode is on
    bool writingScr = false;             // MIRN.SCR is being written
    std::string scrPath;
    uint8_t startTextAttr = 0x07;
};
RunState& runState();

// Cleans up after a failure without ending the process: sends the printer reset codes and a
// form feed, drops the report this run wrote, removes a half-written MIRN.SCR.
void cleanUpAfterFailure(RunState& state);

// Shows the kind's message, waits for a key, cleans up and exits with code 255.
[[noreturn]] void fail(FailKind kind);

}  // namespace analyzer
