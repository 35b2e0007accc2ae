// Running child programs. The parent waits; the terminal is handed to the child and taken
// back. Ctrl-C and Ctrl-\ typed at the terminal meanwhile belong to the child; a request to
// end sent to the parent (kill) is passed on to the child, which is waited for briefly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A command reaches the child as its caller built it: nothing here translates DOS paths,
// splits a built argument or requotes a line for the shell.
struct ExecOptions {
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

// Runs a program with a command tail split at blanks (the tail is passed whole); "/C command"
// given to a Unix shell becomes -c command. For the toolkit's own programs, whose tails hold
// DOS paths without blanks.
ExecResult execProgram(std::string_view program, std::string_view tail,
                       const ExecOptions& options = {});

// Runs a program with an argument vector: each argument reaches the child as one word,
// unchanged.
ExecResult execArguments(std::string_view program, const std::vector<std::string>& args,
                         const ExecOptions& options = {});

// Runs the command interpreter (comspec()): an empty command starts an interactive shell; a
// command is given to it whole as -c command, exactly as built (quote names with shellQuote).
ExecResult execShell(std::string_view command, const ExecOptions& options = {});

// Quotes a text for the Unix shell so that it stays one word and runs nothing.
std::string shellQuote(std::string_view text);

}  // namespace plat
