/*
 * Builds the one-line banner and answers the informational command-line arguments before a program
 * starts its real work. answerInfoArguments looks only at the first argument: help or version text
 * goes to standard output, and an unknown argument goes to standard error when extra arguments are
 * refused. The returned InfoAnswer tells the caller whether to run or which exit code to use.
 */
#include "common/product.h"

#include <cstdio>

namespace product {

std::string bannerLine() {
    return std::string(kProductLine) + "  " + std::string(kVersionLine) + "  " +
           std::string(kMakerLine);
}

namespace {

void put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

std::string calledName(const char* argv0) {
    const std::string_view path = argv0;
    // Only '/' counts as a separator, so "build/MIRNWB" gives "MIRNWB", and an argv0 without a
    // slash is used whole.
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string usageText(const std::string& name, const ProgramInfo& info) {
    return "Usage: " + name + (info.synopsis.empty() ? "" : " ") + std::string(info.synopsis) +
           "\n" + std::string(info.description) +
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::string versionText(const std::string& name) {
    // substr(8) drops the eight characters "Version ", so kVersionLine "Version 2.11" contributes
    // just "2.11".
    return name + " " + std::string(kVersionLine.substr(8)) + "\n" + std::string(kProductLine) +
           "\n" + std::string(kMakerLine) + "\n";
}

}  // namespace

InfoAnswer answerInfoArguments(int argc, char** argv, const ProgramInfo& info) {
    if (argc < 2) return InfoAnswer::Run;
    const std::string name = calledName(argv[0]);
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        put(stdout, usageText(name, info));
        std::fflush(stdout);
        return InfoAnswer::ExitSuccess;
    }
    if (first == "--version") {
        put(stdout, versionText(name));
        std::fflush(stdout);
        return InfoAnswer::ExitSuccess;
    }
    // With Allowed, an unrecognised first argument is left to the program; arguments after the
    // first are never examined here.
    if (info.others == ExtraArguments::Allowed) return InfoAnswer::Run;
    put(stderr, name + ": unknown argument '" + std::string(first) + "'\nTry '" + name +
                    " --help'.\n");
    return InfoAnswer::ExitUsageError;
}

}  // namespace product
