/*
 * Undo guards register themselves in one process-wide list, so the exit path can run every pending
 * undo, newest first. A guard's undo runs at most once, whether from its destructor, an explicit
 * undo() or the exit hook. abandonReport and endFailedRun end a failed run: the first drops the
 * report output, the second restores the terminal and returns exit code 255.
 */
#include "analyzer/errorpath.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analyzer/cmdline.h"
#include "analyzer/messages.h"
#include "analyzer/progress.h"
#include "analyzer/reportwriter.h"
#include "platform/terminal.h"

namespace analyzer {

namespace {
std::vector<UndoUnlessDone*>& liveGuards() {
    // A function-local static, so the list exists before any guard registers.
    static std::vector<UndoUnlessDone*> guards;
    return guards;
}
}  // namespace

UndoUnlessDone::UndoUnlessDone(std::function<void()> undo) : undo_(std::move(undo)) {
    liveGuards().push_back(this);
}

UndoUnlessDone::~UndoUnlessDone() {
    undo();
    std::vector<UndoUnlessDone*>& guards = liveGuards();
    guards.erase(std::remove(guards.begin(), guards.end(), this), guards.end());
}

void UndoUnlessDone::undo() {
    if (!undo_) return;
    // The callable is moved out and cleared before it runs, so a nested or later call finds it
    // empty and does nothing.
    const std::function<void()> undo = std::move(undo_);
    undo_ = nullptr;
    undo();
}

void undoPendingOnExit() {
    plat::onExit([] {
        std::vector<UndoUnlessDone*>& guards = liveGuards();
        // Reverse order undoes the latest work first.
        for (auto it = guards.rbegin(); it != guards.rend(); ++it) (*it)->undo();
    });
}

void abandonReport(ReportSink& sink, const PageWriter& writer, const AnalyzerSettings& s) {
    // The reset codes and form feed are written straight to the sink before the run's output is
    // discarded.
    if (writer.printerSetupSent()) sink.writeDirect(parsePrinterCodes(s.printerReset) + "\f");
    sink.discard();
}

int endFailedRun(FailKind kind, RunScreen& run) {
    plat::Terminal& term = plat::Terminal::get();
    // Wide line mode is left before the message is shown.
    if (run.wideMode) {
        term.setLineMode(false);
        run.wideMode = false;
    }
    const std::string message = failMessage(kind, run.settings.lineBufferK);
    if (!message.empty() && run.progress) run.progress->showMessage(message, true);
    plat::Screen& sc = term.screen();
    sc.setCursor(1, 1);
    // The start attribute is put back only for a screen report.
    if (run.settings.isScreen) sc.setTextAttr(run.startTextAttr);
    sc.setCursorShape(plat::kCursorNormal);
    return 255;
}

}  // namespace analyzer
