// How a failed run ends: what it had begun is undone (a report being written, a half-written
// MIRN.SCR), its message is shown, and the screen is left as the run found it.
#pragma once
#include <cstdint>
#include <functional>

#include "analyzer/host.h"
#include "analyzer/settings.h"

namespace analyzer {

class ProgressScreen;
class ReportSink;
class PageWriter;

// Undoes what a run has begun unless the work was finished (dismiss). The undo runs when the
// guard goes out of scope, and also when the process ends on the exit path, where nothing
// unwinds (a signal, the key script running out, an allocation that cannot be met): the exit
// path knows every live guard once undoPendingOnExit was called.
class UndoUnlessDone {
public:
    explicit UndoUnlessDone(std::function<void()> undo);
    ~UndoUnlessDone();
    UndoUnlessDone(const UndoUnlessDone&) = delete;
    UndoUnlessDone& operator=(const UndoUnlessDone&) = delete;
    void dismiss() { undo_ = nullptr; }
    // Runs the undo now (once).
    void undo();

private:
    std::function<void()> undo_;
};

// Makes the exit path run the undo of every live guard. Called once, early in the run.
void undoPendingOnExit();

// A report given up: a printer that had the setup codes gets the reset codes and a form
// feed, and the output this run wrote is dropped.
void abandonReport(ReportSink& sink, const PageWriter& writer, const AnalyzerSettings& s);

// The screen as the run found it, and what the run changed.
struct RunScreen {
    const AnalyzerSettings& settings;
    uint8_t startTextAttr = 0x07;
    ProgressScreen* progress = nullptr;   // set once the progress panel is up
    bool wideMode = false;                // the 43/50-line mode is on
};

// Shows the kind's message (none for an abort at a prompt) and waits for a key, then leaves
// the cursor and the colours as the run found them. Returns the exit code, 255.
int endFailedRun(FailKind kind, RunScreen& screen);

}  // namespace analyzer
