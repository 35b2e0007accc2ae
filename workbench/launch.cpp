#include "workbench/launch.h"

#include "common/fieldedit.h"
#include "common/furniture.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/handover.h"
#include "platform/paths.h"
#include "platform/terminal.h"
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

// A file name put into a line that the shell reads: its host path (when it names a drive)
// quoted, so that no character of it can run anything.
std::string shellWord(std::string_view word) {
    if (word.size() >= 2 && word[1] == ':')
        if (auto host = plat::toHostPath(word)) return plat::shellQuote(*host);
    return plat::shellQuote(word);
}

// The program word of a line that the command interpreter reads: a program that the DOS
// view finds (a name cut to 8.3, a name in other case, a DOS path) goes in as its host path,
// quoted; anything else (a built-in command of the shell) stays as typed.
std::string interpreterWord(const std::string& program) {
    std::string host = plat::findProgram(program);
    return host.empty() ? program : plat::shellQuote(host);
}

void waitMessage(const char* text) {
    common::ShowHelpLine("");
    common::ShowPrompt(text, true, common::Colours().windowAttr);
}

}  // namespace

void RunChild(Session& s, std::string_view program, std::string_view tail,
              bool keepMousePosition, bool quietSwap, ChildKind kind) {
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
    if (quietSwap) SetSwapMessages(false);
    uint16_t result = ExecSwapped(program, tail, kind);
    s.st.childStatus = result == 0 ? ChildExitStatus() : result;
    scr.setTextAttr(attr);
    scr.resetWindow();
    scr.setCursor(row, col);
    scr.setCursorShape(shape);
    if (s.st.mouseActive) t.mouseInit();
    t.discardKeys();
    if (quietSwap) SetSwapMessages(true);
}

bool StartsDirectly(std::string_view program) {
    if (plat::justPathName(program).empty()) return false;
    std::string ext = plat::upCase(plat::justExtension(program));
    if (ext != "COM" && ext != "EXE") return false;
    return !plat::findProgram(program).empty();
}

void RunCommandTemplate(Session& s, std::string_view templ, std::string_view fileArgument,
                        const TemplateRun& how) {
    plat::Terminal& t = plat::Terminal::get();
    plat::Screen& scr = t.screen();
    TemplateInput in;
    in.fileArgument = std::string(fileArgument);
    in.reportFileName = s.st.reportFileName;
    in.lineAliasAllowed = how.lineAlias;
    in.lineNumber = how.line;
    ExpandedTemplate exp;
    std::string program, parameters;
    if (!templ.empty()) {
        exp = ExpandTemplate(templ, in);
        SplitCommand(exp.command, program, parameters);
        if (!exp.command.empty() && !StartsDirectly(program)) {
            // The command interpreter reads this line: file names go in quoted.
            in.fileWord = shellWord;
            exp = ExpandTemplate(templ, in);
        }
        if (exp.askUser) {
            common::ShowHelpLine("Edit DOS command line and press [Enter] to execute.");
            scr.fill(common::PromptRow, 1, common::PromptRow, 80, ' ',
                     common::Colours().normalAttr);
            common::SetInsertMode(true);
            common::FieldOptions o;
            o.startCursor = static_cast<int>(exp.askPosition) + 1;
            o.escUndoesFirst = false;
            o.ignoreBarClicks = true;
            o.keepCase = true;
            common::Command c = common::EditField(exp.command, 1, common::PromptRow, 80, 254, o);
            scr.fill(common::PromptRow, 1, common::PromptRow, 80, ' ',
                     common::Colours().normalAttr);
            if (c.code == common::cmd::Esc) return;
        }
        SplitCommand(exp.command, program, parameters);
    }
    const bool empty = exp.command.empty();
    if (empty && !how.shellAllowed) {
        waitMessage("Program not installed, use [F2] to install.  Press any key.");
        return;
    }
    const bool direct = !empty && StartsDirectly(program);
    if (exp.changeDirectory && !plat::justPathName(program).empty())
        plat::changeDir(asCurrentPath(plat::justPathName(program)));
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
        plat::handOverWrite("DOS command: " + program + " " + parameters + "\r\n");
    }
    if (empty)
        RunChild(s, plat::comspec(), "", true, false, ChildKind::Interpreter);
    else if (direct)
        RunChild(s, program, parameters, true, false, ChildKind::External);
    else
        RunChild(s, plat::comspec(), "/C " + interpreterWord(program) + " " + parameters, true,
                 false, ChildKind::Interpreter);
    if (how.pause && !empty) {
        plat::handOverWrite("\r\nPress any key to return to MIRN.");
        plat::handOverWaitKey();
    }
    plat::endHandOver();
    plat::selectDrive(s.st.startDrive);
    plat::changeDir(s.st.startDirectory);
    scr.resetWindow();
    if (scr.rows() != 25) t.setLineMode(false);
    RedrawScreen(s);
    // An interactive shell's own exit status is not an error.
    uint8_t low = static_cast<uint8_t>(s.st.childStatus & 0xFF);
    if (!empty && low != 0 && low != 255) {
        waitMessage("Error executing program?  Press any key.");
        s.st.pendingCommand = command::None;
    }
}

void ShellCommand(Session& s) {
    plat::Screen& scr = screen();
    const common::ColourSet& c = common::Colours();
    common::ShowHelpLine(
        "Press [Enter] or enter your program or DOS command, path and parameters may");
    scr.writeText(23, 2,
                  plat::padCut(" be included.  Prefix path with an ampersand (@) to force "
                               "directory change.", 79),
                  c.normalAttr);
    scr.writeText(24, 2,
                  plat::padCut(" Aliases:  ]=path\\filename.ext  [=path\\filename  ;=filename"
                               "  *=report file", 79),
                  c.normalAttr);
    common::ShowPrompt("DOS command: ", false, c.windowAttr);
    common::FieldOptions o;
    o.typeOver = true;
    o.escUndoesFirst = false;
    o.ignoreBarClicks = true;
    o.keepCase = true;
    common::Command end = common::EditField(s.st.dosCommand, 16, common::PromptRow, 65, 254, o);
    scr.fill(23, 1, 24, 80, ' ', c.normalAttr);
    if (end.code != common::cmd::Esc) {
        TemplateRun how;
        how.pause = true;
        how.shellAllowed = true;
        RunCommandTemplate(s, s.st.dosCommand, s.cfg.lastFile, how);
    }
    s.st.pendingCommand = command::None;
}

}  // namespace wb
