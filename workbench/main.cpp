// MIRNWB: the workbench.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "workbench/mainloop.h"

int main(int argc, char** argv) {
    static wb::Session session;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!wb::StartUp(session, args)) {
        // No screen has been opened yet: the message goes to the console as it is.
        std::fputs("\nUnable to allocate swap space for MIRN.  Program halted.\n", stdout);
        std::fflush(stdout);
        return 1;
    }
    plat::exitProgram(wb::RunWorkbench(session));
}
