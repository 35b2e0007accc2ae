// The few facts of the terminal mirn asks: whether an output goes to one.
#pragma once

namespace mirn {

enum class Stream { Out, Err };
bool isTerminal(Stream s);

}  // namespace mirn
