/*
 * Runs the checker or the analyzer as a child process and then acts on how it ended. An analysis
 * with status 0 bound for the browser or editor has its report handed to that program's command
 * template. A check with status 254 opens the editor at the line read back from the configuration
 * directory and leaves Check pending, so the caller runs the checker again. The report last given
 * to the browser is kept in the session until deleteBrowserReport removes it, and the LISP file
 * itself is never removed that way.
 */
#include "workbench/runtools.h"

#include "common/furniture.h"
#include "platform/dos.h"
#include "platform/textcode.h"
#include "platform/terminal.h"
#include "workbench/argline.h"
#include "workbench/launch.h"

namespace wb {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    // Equal strings match at once; otherwise plat::sameFile decides, so two spellings of one path
    // still count as the same name.
    return a == b || plat::sameFile(a, b);
}

}  // namespace

void deleteBrowserReport(Session& s) {
    std::string& report = s.st.browserReport;
    // The name is cleared even when nothing was erased, so a second call finds it empty and does
    // nothing.
    if (!report.empty() && !sameName(report, s.cfg.lastFile)) plat::eraseFile(report);
    report.clear();
}

void runCheckOrAnalyze(Session& s) {
    plat::Terminal& t = plat::Terminal::get();
    const common::ColourSet& c = common::colours();
    // Rows 22 to 24, all 80 columns, are blanked before the child runs.
    t.screen().fill(22, 1, 24, 80, ' ', c.normalAttr);
    const std::string dir = common::configDirectory();
    const bool analyze = s.st.analyzeRequested;
    std::string args = analyze ? analyzerArguments(s) : checkerArguments(s);
    // A run that writes over the browser's report makes it its own: kept, whatever comes.
    if (analyze && sameName(s.st.browserReport, s.st.reportFile)) s.st.browserReport.clear();
    // The printer codes are written only for an analysis sent to the printer; the checker never
    // writes them.
    if (analyze && s.cfg.destination == "PRINTER") writePrinterCodes(s.cfg, dir);
    // The children's argument lists are full: the text encodings reach them in their
    // environment, from the same Configuration as their option string.
    plat::setEnv(plat::kSourceTextVar, plat::sourceTextWord(s.cfg.sourceText));
    plat::setEnv(plat::kReportTextVar, plat::reportTextWord(s.cfg.reportText));
    runChild(s, ChildCommand::toolkit(dir + (analyze ? "MIRNAN.EXE" : "MIRNCK.EXE"), args), true,
             true);
    const uint16_t status = s.st.childStatus;
    // Only the low byte decides the error prompt: 0, 254 and 255 pass quietly, while a status of
    // 0x0103 has low byte 3 and shows it.
    const uint8_t low = static_cast<uint8_t>(status & 0xFF);
    if (low != 0 && low != 254 && low != 255)
        common::showPrompt("Execution error.  Press any key.", true, c.windowAttr);

    const common::UserProgram* slots = s.cfg.userPrograms.data();
    if (analyze) {
        const std::string& d = s.cfg.destination;
        // The whole status must be 0 here, not just its low byte, before the report is handed on.
        if ((d == "BROWSER" || d == "EDITOR") && status == 0) {
            bool editor = d == "EDITOR";
            bool two = editor ? s.cfg.editTwoFiles : s.cfg.browseTwoFiles;
            // In two-file mode the LISP file follows after one blank, as in "R.LST A.LSP", and
            // template expansion makes the two names two words.
            std::string file = s.st.reportFile + (two ? " " + s.cfg.lastFile : std::string());
            if (!editor) {
                // Only the browser's report is recorded, after the previous one is deleted; a
                // report handed to the editor is not recorded and is not deleted later.
                deleteBrowserReport(s);
                s.st.browserReport = s.st.reportFile;
            }
            TemplateRun how;
            how.lineAlias = editor;
            runCommandTemplate(s, slots[editor ? common::kEditorSlot : common::kBrowserSlot].command,
                               file, how);
        }
        // Keys typed while the child or the browser ran are discarded here.
        t.discardKeys();
        s.st.pendingCommand = command::None;
        return;
    }
    s.st.pendingCommand = command::None;
    // Only a status of exactly 254 leads on to the editor; any other value ends with nothing
    // pending.
    if (status != 254) return;
    long line = 0;
    // If no edit line can be read, the loop stops here with None pending.
    if (!readEditLine(dir, line)) return;
    s.st.editLine = line;
    TemplateRun how;
    how.lineAlias = true;
    how.line = line;
    runCommandTemplate(s, slots[common::kEditorSlot].command, s.cfg.lastFile, how);
    t.discardKeys();
    // Check is pending, so the caller runs the checker again once the editor returns, and the
    // check, edit, check cycle continues.
    s.st.pendingCommand = command::Check;
}

}  // namespace wb
