// Synthetic AutoLISP programs for the benchmark and the robustness tests: a main file and
// include files of a given total size, built from DEFUNs with arguments and locals, calls
// between them along a tree plus shared helpers, free variables resolved by dynamic scope,
// strings, numbers, comments, nested expressions, FOREACH, LAMBDA, COND and dialog code.
// The same parameters and seed give the same bytes on every machine (the generator has its
// own random numbers and never asks the standard library for a distribution).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace corpus {

struct Params {
    int64_t size = 1 << 20;      // total bytes of source over all files (reached or just passed)
    int functions = 0;           // DEFUNs; 0: one per 1,500 bytes of source
    int locals = 4;              // locals after "/" per function (plus two arguments)
    int calls = 3;               // calls of other user functions per function
    int includes = 4;            // include files besides the main file
    int dialogPercent = 10;      // functions that hold dialog code (NEW_DIALOG, ACTION_TILE)
    int depth = 6;               // deepest nesting of an expression inside a function body
    uint64_t seed = 1;
};

struct SourceFile {
    std::string name;     // DOS file name: MAIN.LSP, INC01.LSP, ...
    std::string bytes;    // CR LF lines
};

// The program: files[0] is the main file, which names every other file in a ";MIRN(...)"
// directive.
std::vector<SourceFile> generate(const Params& params);

// Total bytes of all files.
int64_t totalSize(const std::vector<SourceFile>& files);

// Writes the files into a host folder. False when a file cannot be written.
bool writeFiles(const std::vector<SourceFile>& files, const std::string& folder);

// Parses "--name=value" options into params (size accepts a K or M suffix: binary units).
// Returns "" or an error text naming the bad option.
std::string parseOption(const std::string& arg, Params& params);

}  // namespace corpus
