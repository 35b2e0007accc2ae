// What every MIRN program says of itself: one banner (product, version, maker) and the
// answers to --help and --version, given before any screen or file is touched.
#pragma once
#include <string>
#include <string_view>

namespace product {

// With three blanks around the version and a blank at each end, the banner fills 80 columns.
inline constexpr std::string_view kProductLine = "MIRN - The AutoLISP Programmer's Toolkit";
inline constexpr std::string_view kVersionLine = "Version 2.11";
inline constexpr std::string_view kMakerLine = "(c) The MIRN Authors";
static_assert(1 + kProductLine.size() + 3 + kVersionLine.size() + 3 + kMakerLine.size() + 1 == 80);

// "MIRN - The AutoLISP Programmer's Toolkit  Version 2.11  (c) The MIRN Authors"
std::string bannerLine();

enum class ExtraArguments { Allowed, Refused };

struct ProgramInfo {
    std::string_view synopsis;      // the arguments after the name: "[FILE]"
    std::string_view description;   // lines, each ending in a line end
    ExtraArguments others = ExtraArguments::Allowed;
};

enum class InfoAnswer { Run, ExitSuccess, ExitUsageError };

// --help or --version as the first argument: the usage or the version on standard output,
// naming the program as it was called (MIRNWB in the build folder, mirnwb once installed).
// With ExtraArguments::Refused, any other argument is named on standard error as unknown.
// Run means the program goes on with its arguments untouched.
InfoAnswer answerInfoArguments(int argc, char** argv, const ProgramInfo& info);

// The exit code that goes with an answer other than Run.
inline int exitCodeOf(InfoAnswer answer) { return answer == InfoAnswer::ExitSuccess ? 0 : 2; }

}  // namespace product
