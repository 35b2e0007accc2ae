// Loading the source file into display rows: the file lookup, the line reader, progress and
// every failure up to the end of loading.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "checker/options.h"
#include "checker/rows.h"

namespace mirnck {

enum class LoadFailure {
    None, NotFound, NoBufferMemory, OpenError, Aborted, LineTooLong, ReadError, NoMemory, CloseError
};

// The message shown on the bottom row; k is option position 11's number.
std::string failureMessage(LoadFailure failure, int k);

struct LoadHooks {
    // Called once the file is open, before the first line is read (the loading screen).
    std::function<void()> opened;
    // Polled before the first line, then once per 2,048 bytes read (line ends counted);
    // true ends loading with Aborted.
    std::function<bool()> abortRequested;
    // The percentage read (0..100), whenever it changes.
    std::function<void(int)> progress;
};

// Digits the line-number column needs for a file of that many lines (at least 4).
int numberWidth(uint32_t lineCount);

// Screen width that wrapping is measured against for a file of lineCount lines: the screen
// width, less what a line-number column wider than 5 digits takes, so that no row of a file
// of 100,000 lines or more runs past the right edge.
int wrapWidthBase(int screenCols, uint32_t lineCount);

// Loads the file named by options.sourcePath into table. On failure table holds what was
// loaded so far.
LoadFailure loadSource(const CheckerOptions& options, int screenCols, RowTable& table,
                       const LoadHooks& hooks);

}  // namespace mirnck
