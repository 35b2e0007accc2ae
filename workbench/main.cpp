// MIRNWB: the workbench.
#include <cstdio>
#include <string>
#include <vector>

#include "common/product.h"
#include "platform/terminal.h"
#include "workbench/mainloop.h"

namespace {

// The usage text given to answerInfoArguments; "[FILE]" is the argument summary.
constexpr product::ProgramInfo kProgramInfo{
    "[FILE]",
    "The MIRN workbench: one menu to analyze an AutoLISP program (MIRNAN), check its\n"
    "parentheses (MIRNCK), browse the report, edit the source and run your own programs.\n"
    "FILE is the LISP file to work on (\".LSP\" is added when it has no extension); without\n"
    "it the workbench opens the file it last worked on.\n"};

}  // namespace

int main(int argc, char** argv) {
    // Any answer but Run means an information argument was handled, and main ends with that
    // answer's exit code before a session exists.
    const product::InfoAnswer info =
        product::answerInfoArguments(argc, argv, kProgramInfo);
    if (info != product::InfoAnswer::Run) return product::exitCodeOf(info);

    static wb::Session session;
    std::vector<std::string> args(argv + 1, argv + argc);
    // A failed start-up may already have printed the state folder's problem; this halt line
    // follows it, and the workbench never runs.
    if (!wb::startUp(session, args)) {
        // No screen has been opened yet: the message goes to the console as it is.
        std::fputs("\nUnable to allocate swap space for MIRN.  Program halted.\n", stdout);
        std::fflush(stdout);
        return 1;
    }
    plat::exitProgram(wb::runWorkbench(session));
}
