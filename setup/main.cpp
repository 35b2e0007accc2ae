// MIRNSU start-up and exit: load MIRN.CFG, run the options menu, ask whether to save.
#include <string>
#include <vector>

#include "common/config.h"
#include "common/fieldedit.h"
#include "common/furniture.h"
#include "common/product.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "setup/setup.h"

namespace {

constexpr const char* kSaveQuestion = "Save configuration changes? ";

// The workbench passes WB as the first argument, followed by the mouse pointer's starting column
// and row. With fewer than three arguments, the start position keeps its defaults.
void readArguments(setup::SetupState& st, const std::vector<std::string>& args) {
    st.startedByWorkbench = !args.empty() && args[0] == "WB";
    if (!st.startedByWorkbench || args.size() < 3) return;
    // A position that is not a valid number is not taken: the pointer stays at 40, 14.
    int16_t column = 0, row = 0;
    if (plat::parseInt16(args[1], column)) st.mouseStartColumn = column;
    if (plat::parseInt16(args[2], row)) st.mouseStartRow = row;
}

constexpr product::ProgramInfo kProgramInfo{
    "",
    "The MIRN setup program: edits the settings in MIRN.CFG (colours, report layout,\n"
    "printer, browser, editor and user programs). The workbench MIRNWB starts it from its\n"
    "menu; run on its own it edits the same file.\n"};

}  // namespace

// If answerInfoArguments handles the information arguments, main returns that answer's exit code
// before it touches the terminal.
int main(int argc, char** argv) {
    const product::InfoAnswer info =
        product::answerInfoArguments(argc, argv, kProgramInfo);
    if (info != product::InfoAnswer::Run) return product::exitCodeOf(info);

    setup::SetupState st;
    // The argument list skips argv[0], the program name, so args[0] is the first argument the user
    // gave.
    readArguments(st, std::vector<std::string>(argv + 1, argv + argc));

    plat::Terminal& term = plat::Terminal::get();
    plat::Screen& screen = term.screen();
    st.cfg.lastFile.clear();
    // This is the attribute in effect at start; it is used to clear the screen on exit when the
    // workbench did not start the program.
    const uint8_t startAttr = screen.textAttr();

    st.cfg.sourceDirectory.clear();
    st.cfg.reportDirectory.clear();
    st.cfg.destination = "SCREEN";
    st.cfg.fileMask = "*.LSP";
    common::loadConfiguration(st.cfg, true);
    common::deriveMenuNames(st.cfg);

    // The mouse setting as it was before the menu runs is kept and handed to the save context.
    st.mouseOnAtStart = st.cfg.useMouse;
    if (st.cfg.useMouse) term.mouseInit();   // no driver: the keyboard alone
    common::selectColourSet(st.cfg.monoColors);
    screen.setCursorShape(plat::kCursorHidden);

    std::string answer;
    // Esc at the save question goes back to the options menu. Any other command leaves the loop,
    // with answer holding the field's text, which is preset to YES each round.
    for (;;) {
        setup::runOptionsMenu(st);
        common::showHelpLine("");
        common::showPrompt(kSaveQuestion, false, common::colours().windowAttr);
        answer = "YES";
        common::FieldOptions o;
        o.kind = common::FieldKind::YesNoField;
        o.typeOver = false;
        o.escUndoesFirst = false;
        o.ignoreBarClicks = true;
        // The field starts three columns past the question: the question is 28 characters long, so
        // the field is at column 31.
        const common::Command c = common::editField(
            answer, static_cast<int>(std::string(kSaveQuestion).size()) + 3, common::kPromptRow,
            9, 9, o);
        if (c.code != common::cmd::Esc) break;
    }

    if (answer == "YES") {
        common::SaveContext ctx;
        ctx.mouseOnAtStart = st.mouseOnAtStart;
        if (term.mouseActive()) {
            // Only while the mouse is active: a pointer column or row of 0 or less is replaced by
            // the start position from the arguments.
            ctx.mouseColumn = term.mouseCol() > 0 ? term.mouseCol() : st.mouseStartColumn;
            ctx.mouseRow = term.mouseRow() > 0 ? term.mouseRow() : st.mouseStartRow;
        }
        // A failed save only shows the error on the prompt row; the exit code stays 0.
        if (!common::saveConfiguration(st.cfg, ctx)) {
            common::showPrompt(common::saveErrorMessage(common::lastIoError()) +
                                   std::string(common::kSaveErrorTail),
                               true, common::colours().windowAttr);
        }
    }

    if (!st.startedByWorkbench) {
        screen.clear(startAttr);
        screen.setCursor(1, 1);
        screen.setCursorShape(plat::kCursorNormal);
    }
    plat::exitProgram(0);
}
