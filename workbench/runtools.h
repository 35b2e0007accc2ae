// Running the checker or the analyzer on the LISP file, and what follows their runs: the
// report handed to the browser or the editor, and the check, edit, check-again loop.
#pragma once
#include "workbench/state.h"

namespace wb {

// Runs MIRNCK (s.st.analyzeRequested false) or MIRNAN from the program directory; leaves
// s.st.pendingCommand at Check (run the checker again at once) or None.
void runCheckOrAnalyze(Session& s);
// Deletes the browser's temporary report, if any, unless it is the LISP file itself (errors
// are ignored); run by the next report to the browser and at every exit.
void deleteBrowserReport(Session& s);

}  // namespace wb
