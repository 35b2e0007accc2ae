// `mirn check`: its options, the run and the text output.
#pragma once
#include <span>
#include <string>

namespace mirn {

// Exit codes of the command.
enum class Exit : int { Clean = 0, Warnings = 1, Trouble = 2 };

// Runs `mirn check` with the arguments after "check".
Exit runCheck(std::span<const std::string> args);

}  // namespace mirn
