#include "mirn/check.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "mirn/console.h"
#include "mirn/messages.h"
#include "mirn/program.h"
#include "platform/dos.h"

namespace mirn {

namespace {

constexpr std::string_view kCheckHelp =
    "Usage: mirn check [OPTION]... PATH...\n"
    "Analyze the AutoLISP files named, and the .lsp files under the folders named, as one\n"
    "program with the files their ;MIRN(...) directives include, and report its warnings.\n"
    "\n"
    "  --acad DIR:DIR...  folders searched for included files after the including file's\n"
    "                     own (default: $ACAD)\n"
    "  -h, --help         show this help and exit\n"
    "\n"
    "Each warning is one line, PATH:LINE: warning: MESSAGE [KIND]; a summary goes to\n"
    "standard error. Colour only on a terminal, never with NO_COLOR set.\n"
    "Exit status: 0 no warnings, 1 warnings, 2 usage or input errors.\n";

struct Options {
    std::vector<std::string> paths;
    std::vector<std::string> includePath;
    bool help = false;
};

// Folders separated by ':' or ';' (the second as DOS wrote ACAD), empty parts dropped.
std::vector<std::string> splitFolders(std::string_view text) {
    std::vector<std::string> dirs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(":;", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) dirs.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

// Parses the options; "" on success, else the usage error.
std::string parseOptions(std::span<const std::string> args, Options& o) {
    o.includePath = splitFolders(plat::getEnv("ACAD"));
    bool onlyPaths = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyPaths || a.empty() || a[0] != '-' || a == "-") {
            o.paths.push_back(a);
        } else if (a == "--") {
            onlyPaths = true;
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--acad" || a.rfind("--acad=", 0) == 0) {
            std::string value;
            if (a == "--acad") {
                if (++i == args.size()) return "option '--acad' needs a value";
                value = args[i];
            } else {
                value = a.substr(7);
            }
            o.includePath = splitFolders(value);
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!o.help && o.paths.empty()) return "no file or folder to check";
    return {};
}

struct Colours {
    bool on = false;
    const char* bold() const { return on ? "\x1b[1m" : ""; }
    const char* warn() const { return on ? "\x1b[1;35m" : ""; }
    const char* dim() const { return on ? "\x1b[2m" : ""; }
    const char* reset() const { return on ? "\x1b[0m" : ""; }
};

bool colourWanted(Stream s) { return plat::getEnv("NO_COLOR").empty() && isTerminal(s); }

void writeText(const ProgramCheck& check, std::ostream& out) {
    const Colours c{colourWanted(Stream::Out)};
    for (const Diagnostic& d : check.diagnostics)
        out << c.bold() << d.path << ':' << d.line << ':' << c.reset() << ' ' << c.warn()
            << "warning:" << c.reset() << ' ' << warningMessage(d.kind, d.name) << ' '
            << c.dim() << '[' << kindInfo(d.kind).shortName << ']' << c.reset() << '\n';
}

std::string plural(size_t n, std::string_view word) {
    return std::to_string(n) + ' ' + std::string(word) + (n == 1 ? "" : "s");
}

void writeSummary(const ProgramCheck& check, size_t errors) {
    std::vector<std::string_view> withWarnings;
    for (const Diagnostic& d : check.diagnostics)
        if (withWarnings.empty() || withWarnings.back() != d.path) withWarnings.push_back(d.path);
    std::string line = "mirn: ";
    if (check.diagnostics.empty())
        line += "no warnings";
    else
        line += plural(check.diagnostics.size(), "warning") + " in " +
                plural(withWarnings.size(), "file");
    line += " (" + plural(check.paths.size(), "file") + " checked";
    if (errors > 0) line += ", " + plural(errors, "error");
    line += ")";
    std::cerr << line << '\n';
}

}  // namespace

Exit runCheck(std::span<const std::string> args) {
    Options o;
    if (std::string error = parseOptions(args, o); !error.empty()) {
        std::cerr << "mirn check: " << error << "\nTry 'mirn check --help'.\n";
        return Exit::Trouble;
    }
    if (o.help) {
        std::cout << kCheckHelp;
        return Exit::Clean;
    }
    ProgramFiles program = collectFiles(o.paths);
    size_t errors = program.errors.size();
    for (const InputError& e : program.errors)
        std::cerr << "mirn: error: " << e.path << ": " << e.reason << '\n';

    CheckSettings settings;
    settings.includePath = o.includePath;
    settings.externalLists.push_back(plat::programDirectory() + "EXTERNAL.SYM");
    analyzer::SilentHost host;
    ProgramCheck check = checkProgram(settings, program.files, host);
    writeText(check, std::cout);
    std::cout.flush();
    if (!check.failure.empty()) {
        std::cerr << "mirn: error: " << check.failurePath << ": " << check.failure << '\n';
        ++errors;
    }
    writeSummary(check, errors);
    if (errors > 0) return Exit::Trouble;
    return check.diagnostics.empty() ? Exit::Clean : Exit::Warnings;
}

}  // namespace mirn
