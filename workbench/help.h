// The help screen: a key reference over the workbench screen until the next key.
#pragma once
#include "workbench/state.h"

namespace wb {

// The eighteen help lines as flex text (code 2 around key names, code 1 around hot letters).
const char* const* helpLines();
// Shows the help screen, waits for one key or click (which is not carried out) and redraws
// the workbench screen.
void showHelpScreen(Session& s);

}  // namespace wb
