// Running child programs. The parent waits; the terminal is handed to the child and taken
// back; SIGINT and SIGQUIT are ignored by the parent meanwhile.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct ExecOptions {
    // Translate words of the tail that are absolute DOS paths (C:\...) to host paths; for
    // programs other than the five of the toolkit.
    bool translateDosPaths = false;
    // Hand the terminal over while the child runs.
    bool handOverTerminal = true;
};

struct ExecResult {
    int result = 0;        // DOS code of the launch: 0, 2 program not found, 5, 8 memory...
    uint16_t status = 0;   // exit code in the low byte; ended by a signal: signal + 0x100
};

// Finds a program: a DOS path (X.EXE / X.COM stand for the executable host file X), or a bare
// name looked up in PATH through the DOS view. The host path, or "" when not found.
std::string findProgram(std::string_view program);

// Runs a program with a command tail split at blanks (the tail is passed whole).
ExecResult execProgram(std::string_view program, std::string_view tail,
                       const ExecOptions& options = {});

// Runs the command interpreter (comspec()): an empty command starts an interactive shell; a
// command runs as "/C command" (given to a Unix shell as -c command).
ExecResult execShell(std::string_view command, const ExecOptions& options = {});

// Quotes a text for the Unix shell so that it stays one word and runs nothing.
std::string shellQuote(std::string_view text);

}  // namespace plat
