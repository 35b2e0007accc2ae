/*
 * Runs the source file pick window. pickFile is called repeatedly: a result ending in a backslash
 * names another directory, which is resolved through the system and listed in turn, and any other
 * result is the chosen file. The chosen directory and file are then committed to the dialog
 * fields. Whatever ended the window, the whole screen is redrawn and the ending key is kept as a
 * pending command only when it acts on the file.
 */
#include "workbench/filecmd.h"

#include "common/furniture.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "workbench/dialog.h"
#include "workbench/names.h"
#include "workbench/pickwin.h"

namespace wb {

namespace {

// The message is pushed to the terminal at once, so it is visible while the directory is being
// read.
void readingDirectory() {
    plat::Screen& scr = plat::Terminal::get().screen();
    const uint8_t normal = common::colours().normalAttr;
    scr.fill(common::kPromptRow, 1, common::kPromptRow, 80, ' ', normal);
    scr.writeText(common::kPromptRow, 3, "Reading directory...", normal);
    plat::Terminal::get().update();
}

// Shell is left out, so the Shell key ending the window is not carried out afterwards.
bool keepsPendingCommand(int code) {
    return code == command::Check || code == command::Analyze || code == command::Browse ||
           code == command::Edit || isUserProgramCommand(code);
}

}  // namespace

void runFileCommand(Session& session) {
    WorkbenchState& st = session.st;
    plat::Screen& scr = plat::Terminal::get().screen();
    const common::ColourSet& c = common::colours();
    // The pending command is cleared first, so a refused or cancelled window leaves none.
    st.pendingCommand = command::None;
    // With a bad source directory the window does not open, and the focus moves to that field.
    if (!st.sourceDirError.empty()) {
        common::showPrompt("Invalid file directory path.  Press any key.", true, c.windowAttr);
        st.currentField = DialogField::SourceDirField;
        return;
    }
    common::setMenuBarVariant(common::MenuBarVariant::Peek);
    common::drawMenuBar(false, session.cfg);

    std::string directory = session.cfg.sourceDirectory;
    int endKey = common::cmd::Esc;
    for (;;) {
        scr.fill(3, 1, 21, 80, 177, c.backgroundAttr);
        scr.fill(22, 1, 24, 80, ' ', c.normalAttr);
        readingDirectory();
        std::string result;
        // A false return ends the loop without committing anything; endKey still decides the
        // pending command.
        if (!pickFile(session, directory, result, endKey)) break;
        if (!result.empty() && result.back() == '\\') {
            // Another directory to list: the parent, a subdirectory, or a drive's current
            // directory, as the system reads it back.
            readingDirectory();
            // Drops the trailing backslash before the directory change, e.g. "C:\LISP\..\" becomes
            // "C:\LISP\..".
            std::string path = result.substr(0, result.size() - 1);
            const char drive = path.size() >= 2 && path[1] == ':' ? path[0] : 0;
            std::string back;
            // When the directory cannot be changed to, the listed directory stays as it was and
            // the window reopens on it.
            if (plat::changeDir(path) == 0 && plat::getDir(drive, back) == 0) {
                back = plat::addBackSlash(fittedPath(back));
                // A resolved path longer than a configured path may hold is refused, and the
                // previous directory is listed again.
                if (back.size() <= common::kPathLength)
                    directory = back;
                else
                    common::showPrompt("Path string too long.  Press any key to continue.", true,
                                       c.windowAttr);
            }
            plat::selectDrive(st.startDrive);
            plat::changeDir(st.startDirectory);
            continue;
        }
        // The directory is committed before the file so the file is derived against it. Nothing is
        // shown, because the screen is redrawn below.
        commitField(session, DialogField::SourceDirField, directory, false, false);
        commitField(session, DialogField::FileField, result, true, false);
        break;
    }

    common::setMenuBarVariant(common::MenuBarVariant::Normal);
    redrawScreen(session);
    st.pendingCommand = keepsPendingCommand(endKey) ? endKey : command::None;
}

}  // namespace wb
