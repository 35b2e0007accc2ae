// mirn: MIRN's analysis for the command line, CI and editors.
#include <iostream>
#include <string>
#include <vector>

#include "common/product.h"
#include "mirn/check.h"
#include "mirn/lsp/lsp.h"

namespace {

// Printed for -h, --help or help; the options of check are described by that command itself.
constexpr std::string_view kHelp =
    "Usage: mirn COMMAND [OPTION]... [ARGUMENT]...\n"
    "MIRN's AutoLISP analysis for the command line, CI and editors.\n"
    "\n"
    "Commands:\n"
    "  check PATH...   analyze files and folders as one program and report its warnings\n"
    "  lsp --stdio     serve editors as a language server over standard input and output\n"
    "\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "'mirn check --help' describes the options of check.\n";

}  // namespace

int main(int argc, char** argv) {
    // The arguments without the program's name, so args.front() is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "mirn: no command given\nTry 'mirn --help'.\n";
        // Usage errors end with status 2; help and version end with 0.
        return 2;
    }
    const std::string& command = args.front();
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kHelp;
        return 0;
    }
    if (command == "--version") {
        // The version line is printed from its ninth character on, after the product line in
        // parentheses.
        std::cout << "mirn (" << product::kProductLine << ") " << product::kVersionLine.substr(8)
                  << '\n';
        return 0;
    }
    if (command == "check")
        return static_cast<int>(mirn::runCheck(std::span(args).subspan(1)));
    if (command == "lsp") return mirn::lsp::runLsp(std::span(args).subspan(1));
    std::cerr << "mirn: unknown command '" << command << "'\nTry 'mirn --help'.\n";
    return 2;
}
