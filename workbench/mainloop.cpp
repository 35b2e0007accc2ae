/*
 * Runs the workbench from start to exit. startUp prepares the configuration, the state folder and
 * the swap file before any screen exists. runWorkbench then loops: collectCommand runs dialogStep
 * until Check, Analyze or Exit is asked for and may run, then runCheckOrAnalyze runs it. Help,
 * Options, File, Shell and the launches are carried out inside dialogStep. The pending command
 * passes between these functions in s.st.pendingCommand, and the verification flags set during the
 * dialog decide when collectCommand lets a command through.
 */
#include "workbench/mainloop.h"

#include <cstdio>
#include <system_error>

#include "common/furniture.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/privatefile.h"
#include "platform/statedirs.h"
#include "platform/terminal.h"
#include "platform/textlines.h"
#include "workbench/dialog.h"
#include "workbench/filecmd.h"
#include "workbench/help.h"
#include "workbench/launch.h"
#include "workbench/names.h"
#include "workbench/runtools.h"
#include "workbench/swap/swap.h"
#include "workbench/wbfield.h"

namespace wb {

namespace {

plat::Screen& screen() { return plat::Terminal::get().screen(); }

// The slot is used as an index as given; callers pass the editor, browser or a user program slot.
const std::string& slotCommand(const Session& s, int slot) {
    return s.cfg.userPrograms[slot].command;
}

void pressAnyKey(const std::string& text) {
    common::showPrompt(text, true, common::colours().windowAttr);
}

// The overwrite question; true when the Analyze goes ahead (appendReport tells how).
bool askOverwrite(Session& s) {
    plat::Screen& scr = screen();
    scr.writeText(common::kHelpRow, 49, "[E]sc  [O]verWrite  [A]ppend", common::colours().normalAttr);
    std::string question = plat::justFileName(s.st.reportFile) + " exists.  Action? ";
    common::showPrompt(question, false, common::colours().windowAttr);
    std::string answer = "OVERWRITE";
    WbFieldOptions o;
    o.kind = WbFieldKind::Overwrite;
    // The field starts three columns past the question's length: "FOO.RPT exists.  Action? " has
    // 25 characters, so the field starts at column 28. Its nine columns fit OVERWRITE, the preset
    // answer, so Enter alone overwrites.
    common::Command end = wbEditField(answer, static_cast<int>(question.size()) + 3,
                                      common::kPromptRow, 9, 9, o);
    // appendReport follows the answer even when the edit ends with Esc; either the Esc key or the
    // answer ESC cancels the Analyze.
    s.st.appendReport = answer == "APPEND";
    return end.code != common::cmd::Esc && answer != "ESC";
}

bool askQuit() {
    screen().writeText(common::kHelpRow, 66, "[Y]es  [N]o", common::colours().normalAttr);
    common::showPrompt("Quit MIRN session? ", false, common::colours().windowAttr);
    std::string answer = "YES";
    WbFieldOptions o;
    o.kind = WbFieldKind::YesNo;
    // The end key is not looked at: only the text left in the field decides. Column 22 is the
    // 19-character question plus three, as in askOverwrite.
    wbEditField(answer, 22, common::kPromptRow, 9, 9, o);
    screen().fill(common::kPromptRow, 1, common::kPromptRow, 80, ' ', common::colours().normalAttr);
    return answer == "YES";
}

void optionsCommand(Session& s) {
    int column = 0, row = 0;
    pointerPosition(s, column, row);
    std::string tail = setupTail(s.st.mouseActive, column, row);
    runChild(s, ChildCommand::toolkit(common::configDirectory() + "MIRNSU.EXE", tail), false,
             true);
    // Only the low byte of the status counts, and both 0 and 255 pass as success.
    uint8_t low = static_cast<uint8_t>(s.st.childStatus & 0xFF);
    if (low != 0 && low != 255) pressAnyKey("Setup execution error.  Press any key.");
    // The colour choice is read before the reload, so a change made in setup can be detected and
    // the colour set switched.
    bool mono = s.cfg.monoColors;
    bool useMouse = s.cfg.useMouse;
    common::loadConfiguration(s.cfg, false);
    (void)useMouse;   // a changed choice takes effect at the next start
    if (s.st.mouseActive) movePointer(s, s.cfg.mouseColumn, s.cfg.mouseRow);
    if (s.cfg.monoColors != mono) common::selectColourSet(s.cfg.monoColors);
    redrawScreen(s);
}

}  // namespace

// Only records the position. The terminal's mouse coordinates at this moment are kept beside it,
// so pointerPosition can tell whether a mouse event has moved the pointer since.
void movePointer(Session& s, int column, int row) {
    const plat::Terminal& t = plat::Terminal::get();
    s.st.pointerColumn = column;
    s.st.pointerRow = row;
    s.st.pointerSeenColumn = t.mouseCol();
    s.st.pointerSeenRow = t.mouseRow();
}

void pointerPosition(const Session& s, int& column, int& row) {
    const plat::Terminal& t = plat::Terminal::get();
    // Example: after movePointer(40, 14) while the terminal reports column 5, row 3, this returns
    // 40, 14 until a mouse event changes the reported 5, 3.
    if (t.mouseCol() != s.st.pointerSeenColumn || t.mouseRow() != s.st.pointerSeenRow) {
        column = t.mouseCol();
        row = t.mouseRow();
    } else {
        column = s.st.pointerColumn;
        row = s.st.pointerRow;
    }
}

std::string setupTail(bool mouseActive, int column, int row) {
    std::string tail = "WB";
    if (mouseActive) tail += " " + plat::longToString(column) + " " + plat::longToString(row);
    return tail;
}

void writeLoadScript(const std::string& programDirectory, const std::string& lastFile) {
    const plat::StateFolder folder = plat::stateDirectory(programDirectory);
    if (folder.dir.empty()) return;
    std::string name = folder.dir + "MIRN.SCR";
    // A lastFile that is empty or only a directory leaves no script.
    if (!hasFileNamePart(lastFile)) {
        plat::eraseFile(name);
        return;
    }
    std::string line = loadLine(lastFile);
    std::string first;
    {
        plat::DosFile in;
        if (in.open(name, plat::DosFile::Mode::Read) == 0) {
            plat::LineReader reader(in, 512);
            // An empty or unreadable script counts as having no first line, so it is rewritten.
            if (reader.next(first, 255) != plat::LineReader::Status::Line) first.clear();
        }
    }
    // Only the first line is compared; when it already holds the load line, the file is left as it
    // is, including anything after it.
    if (first == line) return;
    plat::DosFile out;
    if (out.open(name, plat::DosFile::Mode::Write) != 0) return;
    out.write(line + "\r\n");
    out.close();
}

bool startUp(Session& s, const std::vector<std::string>& args) {
    common::Configuration& cfg = s.cfg;
    WorkbenchState& st = s.st;
    cfg.lastFile.clear();
    // Arguments are applied before the defaults below. Anything an argument puts in the
    // directories, destination or file mask is reset before the configuration is loaded.
    for (const std::string& a : args)
        common::applyOptionLine(cfg, plat::upCase(plat::dosArgument(a)), false, false);
    common::setConfigDirectory(plat::programDirectory());
    st.startDrive = plat::currentDrive();
    // When the start drive's current directory cannot be read, its root is used instead, for
    // example C:\.
    if (plat::getDir(st.startDrive, st.startDirectory) != 0)
        st.startDirectory = std::string(1, st.startDrive) + ":\\";
    if (st.startDirectory.size() > 3 && st.startDirectory.back() == '\\')
        st.startDirectory.pop_back();
    cfg.sourceDirectory.clear();
    cfg.reportDirectory.clear();
    cfg.destination = "SCREEN";
    st.reportFile.clear();
    st.reportFileName.clear();
    cfg.fileMask = "*.LSP";
    st.dosCommand.clear();
    common::loadConfiguration(cfg, true);
    setSwapTarget(cfg.swapTo);
    const plat::StateFolder folder = plat::stateDirectory(common::configDirectory());
    // Without a state folder, its problem is printed and start-up fails; main then adds its halt
    // message.
    if (folder.dir.empty()) {
        // No screen yet: the reason goes to the console before the halt message.
        std::fputs(("\n" + folder.problem).c_str(), stdout);
        return false;
    }
    removeAbandonedSwapFiles(folder.dir);
    st.swapFileName = chooseSwapFileName(folder.dir);
    return prepareSwap(folder.dir + st.swapFileName, plat::processDataSize());
}

int dialogStep(Session& s) {
    WorkbenchState& st = s.st;
    common::Command c = dialogStepField(s);
    int code = c.code;
    // A left click at row 8, column 2 acts like Exit and asks whether to quit.
    bool cornerClick = code == common::cmd::LeftClick && c.row == 8 && c.column == 2;
    if ((code >= command::Help && code <= command::Exit) || isUserProgramCommand(code) ||
        cornerClick)
        common::showHelpLine("");
    // Help, Options and Shell are carried out here and end as None, so nothing stays pending.
    if (code == command::Help) {
        showHelpScreen(s);
        code = command::None;
    } else if (code == command::Options) {
        optionsCommand(s);
        code = command::None;
    } else if (code == command::File) {
        // pendingCommand is cleared first, so whatever runFileCommand leaves in it becomes this
        // step's command.
        st.pendingCommand = command::None;
        runFileCommand(s);
        code = st.pendingCommand;
    } else if (code == command::Shell) {
        shellCommand(s);
        code = command::None;
    } else if (code == command::Exit || cornerClick) {
        code = askQuit() ? command::Exit : command::None;
        c.code = code;
    }
    if (code != command::Exit) common::drawMenuBar(true, s.cfg);
    const bool needsFile = code == command::Check || code == command::Analyze ||
                           code == command::Browse || code == command::Edit;
    // Check, Analyze, Browse and Edit need a file name part in lastFile; without one, the message
    // is shown and the focus moves to the file field.
    if (needsFile && !hasFileNamePart(s.cfg.lastFile)) {
        pressAnyKey("LISP file name is missing.  Press any key.");
        st.currentField = DialogField::FileField;
        code = command::None;
    } else if (code == command::Browse || code == command::Edit) {
        TemplateRun how;
        // Only Edit lets "^" expand to the line number, which keeps its default of 1.
        how.lineAlias = code == command::Edit;
        runCommandTemplate(s, slotCommand(s, code == command::Edit ? common::kEditorSlot
                                                                   : common::kBrowserSlot),
                           s.cfg.lastFile, how);
        code = command::None;
    } else if (isUserProgramCommand(code)) {
        TemplateRun how;
        how.pause = true;
        // User commands map onto consecutive slots: User3 runs slot kFirstUserSlot + 2, pausing
        // for a key afterwards.
        runCommandTemplate(s, slotCommand(s, code - command::User1 + common::kFirstUserSlot),
                           s.cfg.lastFile, how);
        code = command::None;
    } else if (code == common::cmd::Up || code == common::cmd::Down ||
               code == common::cmd::Enter || code == common::cmd::PgUp ||
               code == common::cmd::PgDn || code == common::cmd::LeftClick) {
        // Navigation keys and clicks go to dialogNavigate. A Check or Analyze with a file name
        // falls through unchanged and is returned.
        dialogNavigate(s, c);
    }
    st.pendingCommand = code;
    return code;
}

namespace {

// The dialog as a new command starts: the screen redrawn, directories that fail their check
// set back to the start directory, the file and report names derived again, and nothing
// verified yet.
void startDialog(Session& s) {
    common::Configuration& cfg = s.cfg;
    WorkbenchState& st = s.st;
    redrawScreen(s);
    if (st.bannerPending) drawBannerBox();
    // The directory checks run only until the first command has been collected, because
    // collectCommand then sets pathsChecked.
    if (!st.pathsChecked) checkDirectoryPath(s, DialogField::SourceDirField);
    // A source directory that failed its check, or is empty, is replaced by the start directory
    // plus a backslash.
    if (!st.sourceDirError.empty() || cfg.sourceDirectory.empty()) {
        cfg.sourceDirectory = plat::addBackSlash(st.startDirectory);
        showField(s, DialogField::SourceDirField);
    }
    if (!st.pathsChecked) checkDirectoryPath(s, DialogField::ReportDirField);
    if (!st.reportDirError.empty() || cfg.reportDirectory.empty()) {
        cfg.reportDirectory = plat::addBackSlash(st.startDirectory);
        showField(s, DialogField::ReportDirField);
    }
    st.sourceDirError.clear();
    st.reportDirError.clear();
    // lastFile is derived before the report name, since the report name is built from it.
    cfg.lastFile = deriveLispFileName(s);
    deriveReportFileName(s);
    applyDestinationRules(s);
    showField(s, DialogField::FileField);
    showField(s, DialogField::ReportField);

    // Nothing counts as verified for the new command, and no report is known to exist.
    st.pendingCommand = command::None;
    st.lastVerifiedFile = kNoName;
    st.lastVerifiedReport = kNoName;
    st.previousField = st.currentField;
    st.fileVerified = false;
    st.reportCleared = true;
    st.reportExists = false;
    st.fileError.clear();
    st.appendReport = false;
}

}  // namespace

void collectCommand(Session& s) {
    common::Configuration& cfg = s.cfg;
    WorkbenchState& st = s.st;
    startDialog(s);
    for (;;) {
        const int pc = st.pendingCommand;
        const bool checkOrAnalyze = pc == command::Check || pc == command::Analyze;
        const bool analyze = pc == command::Analyze;
        const bool noBrowser = analyze && cfg.destination == "BROWSER" &&
                               slotCommand(s, common::kBrowserSlot).empty();
        const bool noEditor = analyze && cfg.destination == "EDITOR" &&
                              slotCommand(s, common::kEditorSlot).empty();
        // Exit always leaves the loop. Check needs a valid source directory and a verified file.
        // Analyze also needs a valid report directory, a cleared report and, when the destination
        // is the browser or editor, that program installed.
        if ((checkOrAnalyze || pc == command::Exit) &&
            (st.sourceDirError.empty() || !checkOrAnalyze) &&
            (st.reportDirError.empty() || !analyze) && (st.fileVerified || !checkOrAnalyze) &&
            (st.reportCleared || !analyze) && !noBrowser && !noEditor)
            break;
        st.analyzeRequested = analyze;
        st.appendReport = false;
        // Only the first unmet condition is acted on: focus moves to the failing field, a missing
        // browser or editor is reported, or an existing report brings the overwrite question.
        if (checkOrAnalyze) {
            if (!st.sourceDirError.empty()) {
                st.currentField = DialogField::SourceDirField;
            } else if (analyze && !st.reportDirError.empty()) {
                st.currentField = DialogField::ReportDirField;
            } else if (!st.fileVerified) {
                st.currentField = DialogField::FileField;
            } else if (noBrowser) {
                common::showHelpLine("");
                pressAnyKey("Browser not installed, use [F2] to install.  Press any key.");
            } else if (noEditor) {
                common::showHelpLine("");
                pressAnyKey("Editor not installed, use [F2] to install.  Press any key.");
            } else if (analyze && st.reportExists) {
                // Example: Analyze with a verified file and an existing, uncleared report reaches
                // here. Overwrite or Append leaves the loop with Analyze pending; Esc drops the
                // command and returns to the dialog.
                if (askOverwrite(s)) break;
                st.pendingCommand = command::None;
                common::drawMenuBar(true, cfg);
            }
        }
        st.pendingCommand = command::None;
        int code;
        // On the first pass pendingCommand is already None from startDialog, so the dialog simply
        // starts; the loop head re-tests whatever command ends these steps.
        do {
            code = dialogStep(s);
        } while (code != command::Check && code != command::Analyze && code != command::Exit);
    }
    st.analyzeRequested = st.pendingCommand == command::Analyze;
    st.pathsChecked = true;
}

int runWorkbench(Session& s) {
    plat::Terminal& t = plat::Terminal::get();
    plat::Screen& scr = t.screen();
    WorkbenchState& st = s.st;
    // The attribute and cursor saved here are restored after the loop; launches also clear the
    // screen to this attribute before a child runs.
    st.savedTextAttr = scr.textAttr();
    st.savedCursorRow = scr.cursorRow();
    st.savedCursorCol = scr.cursorCol();
    st.savedCursorShape = scr.cursorShape();
    // The mouse choice at start is kept for the save, since Options reloads the configuration.
    const bool mouseAtStart = s.cfg.useMouse;
    st.mouseActive = s.cfg.useMouse && t.mouseInit();
    if (st.mouseActive) movePointer(s, 40, 14);
    common::selectColourSet(s.cfg.monoColors);
    if (s.cfg.sourceDirectory.empty()) s.cfg.sourceDirectory = plat::addBackSlash(st.startDirectory);
    if (s.cfg.reportDirectory.empty()) s.cfg.reportDirectory = plat::addBackSlash(st.startDirectory);
    // A bare file name gets the source directory in front and is fitted to the path length.
    if (!s.cfg.lastFile.empty() && plat::justPathName(s.cfg.lastFile).empty())
        s.cfg.lastFile = fittedPath(s.cfg.sourceDirectory + s.cfg.lastFile);
    st.currentField = DialogField::FileField;
    st.pathsChecked = false;
    st.pendingCommand = command::None;
    plat::onExit([&s] { deleteBrowserReport(s); });

    for (;;) {
        scr.resetWindow();
        if (scr.rows() != 25) t.setLineMode(false);
        st.analyzeRequested = false;
        // While pendingCommand is still Check after a run, the dialog is skipped and the check
        // runs again at once.
        if (st.pendingCommand != command::Check) collectCommand(s);
        if (st.pendingCommand == command::Exit) break;
        scr.fill(22, 1, 24, 80, ' ', common::colours().normalAttr);
        runCheckOrAnalyze(s);
    }

    writeLoadScript(common::configDirectory(), s.cfg.lastFile);
    common::showAbout(true);
    common::SaveContext ctx;
    ctx.mouseOnAtStart = mouseAtStart;
    // The save context carries the start mouse choice, the pointer position and whether each
    // directory still has an error.
    if (st.mouseActive) pointerPosition(s, ctx.mouseColumn, ctx.mouseRow);
    ctx.sourceDirectoryInvalid = !st.sourceDirError.empty();
    ctx.reportDirectoryInvalid = !st.reportDirError.empty();
    if (!common::saveConfiguration(s.cfg, ctx))
        pressAnyKey(common::saveErrorMessage(common::lastIoError()) +
                     std::string(common::kSaveErrorTail));
    scr.setTextAttr(st.savedTextAttr);
    scr.resetWindow();
    if (scr.rows() != 25) t.setLineMode(false);
    scr.setCursor(st.savedCursorRow, st.savedCursorCol);
    scr.setCursorShape(st.savedCursorShape);
    scr.clear(st.savedTextAttr);
    return 0;
}

}  // namespace wb
