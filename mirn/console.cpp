/*
 * Tells whether standard output or error is a terminal.
 */
#include "mirn/console.h"

#include <unistd.h>

namespace mirn {

bool isTerminal(Stream s) { return ::isatty(s == Stream::Out ? 1 : 2) == 1; }

}  // namespace mirn
