// Starting child programs: runChild (every child goes through it and the swapping executor),
// command templates of the browser, editor and user programs, and the Shell command.
#pragma once
#include <string>
#include <string_view>

#include "workbench/state.h"
#include "workbench/swap/swap.h"

namespace wb {

// Runs one child and sets s.st.childStatus: the executor's error code when the program could
// not be run, else its exit status. The screen state is kept and restored around the run,
// waiting keys are discarded afterwards; quietSwap switches the "Swapping" messages off for
// this run only.
void runChild(Session& s, const ChildCommand& command, bool keepMousePosition,
              bool quietSwap);

struct TemplateRun {
    bool pause = false;          // "Press any key to return to MIRN." after the program
    bool shellAllowed = false;   // an empty command starts an interactive shell
    bool lineAlias = false;      // "^" is the line number
    long line = 1;
};

// True when the program word is started directly: it has a directory part, the extension
// COM or EXE, and the file exists; otherwise the command interpreter runs it.
bool startsDirectly(std::string_view program);

// Expands the template for file argument fileArgument and runs it (see template.h); shows
// "Program not installed, use [F2] to install.  Press any key." for an empty command when no
// shell is allowed, and "Error executing program?  Press any key." after a failed run.
void runCommandTemplate(Session& s, std::string_view templ, std::string_view fileArgument,
                        const TemplateRun& how);

// The Shell command: edits the remembered command line on the message row and runs it.
void shellCommand(Session& s);

}  // namespace wb
