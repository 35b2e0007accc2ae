#include "workbench/launch.h"

#include <algorithm>

#include "common/fieldedit.h"
#include "common/furniture.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/handover.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "workbench/childcmd.h"
#include "workbench/dialog.h"
#include "workbench/names.h"
#include "workbench/template.h"

namespace wb {

namespace {

plat::Screen& screen() { return plat::Terminal::get().screen(); }

// A directory as a path to make current: without its trailing backslash unless it is a root.
std::string asCurrentPath(std::string_view dir) {
    std::string path(dir);
    if (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

void waitMessage(std::string_view text) {
    common::showHelpLine("");
    common::showPrompt(text, true, common::colours().windowAttr);
}

}  // namespace

void runChild(Session& s, const ChildCommand& command, bool keepMousePosition,
              bool quietSwap) {
    plat::Terminal& t = plat::Terminal::get();
    plat::Screen& scr = t.screen();
    // A terminal pointer cannot be moved by the program, so keeping its position needs
    // nothing more than switching reporting on again afterwards.
    (void)keepMousePosition;
    int row = scr.cursorRow(), col = scr.cursorCol();
    plat::CursorShape shape = scr.cursorShape();
    uint8_t attr = scr.textAttr();
    scr.resetWindow();
    scr.setCursorShape(plat::kCursorNormal);
    if (quietSwap) setSwapMessages(false);
    uint16_t result = execSwapped(command);
    s.st.childStatus = result == 0 ? childExitStatus() : result;
    scr.setTextAttr(attr);
    scr.resetWindow();
    scr.setCursor(row, col);
    scr.setCursorShape(shape);
    if (s.st.mouseActive) t.mouseInit();
    t.discardKeys();
    if (quietSwap) setSwapMessages(true);
}

bool startsDirectly(std::string_view program) {
    if (plat::justPathName(program).empty()) return false;
    std::string ext = plat::upCase(plat::justExtension(program));
    if (ext != "COM" && ext != "EXE") return false;
    return !plat::findProgram(program).empty();
}

namespace {

// What a template runs: the command for the child and the line shown for it.
struct BuiltCommand {
    ChildCommand child;
    std::string shown;
    std::string program;   // the program word as expanded, for its directory
};

// Lets the user complete the line at the "?"; false when the edit ended with Esc.
bool askUser(std::string& line, size_t askPosition) {
    plat::Screen& scr = screen();
    common::showHelpLine("Edit DOS command line and press [Enter] to execute.");
    scr.fill(common::kPromptRow, 1, common::kPromptRow, 80, ' ', common::colours().normalAttr);
    common::setInsertMode(true);
    common::FieldOptions o;
    o.startCursor = static_cast<int>(std::min(askPosition, line.size())) + 1;
    o.escUndoesFirst = false;
    o.ignoreBarClicks = true;
    o.keepCase = true;
    line = plat::cut(line, 254);
    common::Command c = common::editField(line, 1, common::kPromptRow, 80, 254, o);
    scr.fill(common::kPromptRow, 1, common::kPromptRow, 80, ' ', common::colours().normalAttr);
    return c.code != common::cmd::Esc;
}

// Builds the child's command from the expanded template once: an argument vector for a
// program started directly, else a line for the interpreter with every file name quoted.
// A line the user edits at a "?" runs as edited.
bool buildCommand(const ExpandedTemplate& exp, BuiltCommand& out) {
    std::string parameters;
    splitCommand(exp.command, out.program, parameters);
    if (startsDirectly(out.program)) {
        std::string line = exp.command;
        if (exp.askUser && !askUser(line, exp.askPosition)) return false;
        if (line == exp.command) {
            out.child = ChildCommand::external(out.program, programArguments(exp.words));
        } else {
            splitCommand(line, out.program, parameters);
            out.child = ChildCommand::external(out.program, typedArguments(parameters));
        }
        out.shown = out.program + " " + parameters;
        return true;
    }
    size_t askPosition = 0;
    const std::string built = interpreterLine(exp, &askPosition);
    std::string line = built;
    if (exp.askUser && !askUser(line, askPosition)) return false;
    out.child = ChildCommand::interpreter(line);
    // The echo shows the command as written unless the user changed the line.
    out.shown = line == built ? out.program + " " + parameters : line;
    return true;
}

}  // namespace

void runCommandTemplate(Session& s, std::string_view templ, std::string_view fileArgument,
                        const TemplateRun& how) {
    plat::Terminal& t = plat::Terminal::get();
    plat::Screen& scr = t.screen();
    TemplateInput in;
    in.fileArgument = std::string(fileArgument);
    in.reportFileName = s.st.reportFileName;
    in.lineAliasAllowed = how.lineAlias;
    in.lineNumber = how.line;
    ExpandedTemplate exp;
    if (!templ.empty()) exp = expandTemplate(templ, in);
    const bool empty = exp.command.empty();
    if (empty && !how.shellAllowed) {
        waitMessage("Program not installed, use [F2] to install.  Press any key.");
        return;
    }
    BuiltCommand built;
    if (empty)
        built.child = ChildCommand::interpreter("");
    else if (!buildCommand(exp, built))
        return;
    if (exp.changeDirectory && !plat::justPathName(built.program).empty())
        plat::changeDir(asCurrentPath(plat::justPathName(built.program)));
    else
        plat::changeDir(asCurrentPath(s.cfg.sourceDirectory));

    scr.resetWindow();
    scr.setCursorShape(plat::kCursorNormal);
    scr.setTextAttr(s.st.savedTextAttr);
    scr.conClear();
    // The echo, the child and the pause share the plain terminal, so that what the child
    // wrote can be read until the key.
    plat::beginHandOver();
    if (empty) {
        plat::handOverWrite("Type EXIT to return to MIRN.\r\n");
    } else if (how.pause || how.shellAllowed) {
        plat::handOverWrite("DOS command: " + built.shown + "\r\n");
    }
    runChild(s, built.child, true, false);
    if (how.pause && !empty) {
        plat::handOverWrite("\r\nPress any key to return to MIRN.");
        plat::handOverWaitKey();
    }
    plat::endHandOver();
    plat::selectDrive(s.st.startDrive);
    plat::changeDir(s.st.startDirectory);
    scr.resetWindow();
    if (scr.rows() != 25) t.setLineMode(false);
    redrawScreen(s);
    // An interactive shell's own exit status is not an error.
    uint8_t low = static_cast<uint8_t>(s.st.childStatus & 0xFF);
    if (!empty && low != 0 && low != 255) {
        // 127 is a shell's "not found"; a name the lookup cannot find either is missing.
        if (low == 127 && plat::findProgram(built.program).empty())
            waitMessage("Program not found: " + plat::cut(built.program, 42) +
                        ".  Press any key.");
        else
            waitMessage("Error executing program?  Press any key.");
        s.st.pendingCommand = command::None;
    }
}

void shellCommand(Session& s) {
    plat::Screen& scr = screen();
    const common::ColourSet& c = common::colours();
    common::showHelpLine(
        "Press [Enter] or enter your program or DOS command, path and parameters may");
    scr.writeText(23, 2,
                  plat::padCut(" be included.  Prefix path with an ampersand (@) to force "
                               "directory change.", 79),
                  c.normalAttr);
    scr.writeText(24, 2,
                  plat::padCut(" Aliases:  ]=path\\filename.ext  [=path\\filename  ;=filename"
                               "  *=report file", 79),
                  c.normalAttr);
    common::showPrompt("DOS command: ", false, c.windowAttr);
    common::FieldOptions o;
    o.typeOver = true;
    o.escUndoesFirst = false;
    o.ignoreBarClicks = true;
    o.keepCase = true;
    common::Command end = common::editField(s.st.dosCommand, 16, common::kPromptRow, 65, 254, o);
    scr.fill(23, 1, 24, 80, ' ', c.normalAttr);
    if (end.code != common::cmd::Esc) {
        TemplateRun how;
        how.pause = true;
        how.shellAllowed = true;
        runCommandTemplate(s, s.st.dosCommand, s.cfg.lastFile, how);
    }
    s.st.pendingCommand = command::None;
}

}  // namespace wb
