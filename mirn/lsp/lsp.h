// `mirn lsp`: the language server over standard input and output.
#pragma once
#include <span>
#include <string>

namespace mirn::lsp {

// Runs the server with the arguments after "lsp" until the client's exit; the exit code.
int runLsp(std::span<const std::string> args);

}  // namespace mirn::lsp
