// One input of the fuzzer, end to end and in memory: the bytes become the main source file of
// a sandbox drive C:, the first four bytes also choose the page geometry and the option
// string (through the real command-line check), and the file goes through the scanner, the
// scope analysis, the final analysis and every report section with the listing, the report
// collected in memory. Shared by the libFuzzer target and the regression test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace mirnfuzz {

// Prepares the sandbox: a fresh folder that drive C: maps to and that becomes the working
// directory, so that include directives in the input can reach nothing else. Call once
// before the first run, before any other use of the platform layer. Returns the folder.
std::string prepareSandbox();

// Runs one input. Returns the bytes of the report (empty when the analysis ended with a
// failure, as the error path would remove the report).
std::string runOne(const uint8_t* data, size_t size);

// The same analysis and report for an existing main file (a DOS path); the first four bytes
// of data choose the page and the options as above.
std::string analyzeMain(const std::string& dosFile, const uint8_t* data, size_t size);

}  // namespace mirnfuzz
