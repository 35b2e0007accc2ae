#include "analyzer/errorpath.h"

#include "analyzer/cmdline.h"
#include "analyzer/messages.h"
#include "analyzer/progress.h"
#include "analyzer/reportwriter.h"
#include "platform/dos.h"
#include "platform/terminal.h"

namespace analyzer {

RunState& runState() {
    static RunState state;
    return state;
}

void cleanUpAfterFailure(RunState& st) {
    if (st.report) {
        if (st.writer && st.writer->printerSetupSent() && st.settings)
            st.report->writeDirect(parsePrinterCodes(st.settings->printerReset) + "\f");
        st.report->discard();
        st.report = nullptr;
    }
    st.writer = nullptr;
    if (st.writingScr) {
        plat::eraseFile(st.scrPath);
        st.writingScr = false;
    }
}

void fail(FailKind kind) {
    static bool failing = false;
    RunState& st = runState();
    plat::Terminal& term = plat::Terminal::get();
    // A failure while the error path itself runs (a prompt answered during clean-up) ends at
    // once: the clean-up has already begun.
    if (!failing) {
        failing = true;
        if (st.wideMode) {
            term.setLineMode(false);
            st.wideMode = false;
        }
        const int k = st.settings ? st.settings->lineBufferK : 1;
        const std::string message = failMessage(kind, k);
        if (!message.empty() && st.screen) st.screen->showMessage(message, true);
        cleanUpAfterFailure(st);
    }
    plat::Screen& sc = term.screen();
    sc.setCursor(1, 1);
    if (st.settings && st.settings->isScreen) sc.setTextAttr(st.startTextAttr);
    sc.setCursorShape(plat::kCursorNormal);
    plat::exitProgram(255);
}

}  // namespace analyzer
