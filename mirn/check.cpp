/*
 * Runs the check command: reads settings from $ACAD, a project file and the command line, collects
 * the named files, analyses them as one program with a progress display on standard error, and
 * writes the warnings in the chosen format on standard output. Input errors, the analysis failure
 * and the summary line go to standard error. The exit status combines the two counts: any error
 * gives Trouble, otherwise any warning gives Warnings.
 */
#include "mirn/check.h"

#include <iostream>
#include <vector>

#include "mirn/documents.h"
#include "mirn/messages.h"
#include "mirn/program.h"
#include "mirn/progress.h"
#include "platform/dos.h"

namespace mirn {

namespace {

constexpr std::string_view kCheckHelp =
    "Usage: mirn check [OPTION]... PATH...\n"
    "Analyze the AutoLISP files named, and the .lsp files under the folders named, as one\n"
    "program with the files their ;MIRN(...) directives include, and report its warnings.\n"
    "\n"
    "  --select KIND,...  report only these kinds of warning\n"
    "  --ignore KIND,...  do not report these kinds\n"
    "  --external FILE    a list of names (and NAME* patterns) defined outside the program\n"
    "  --acad DIR:DIR...  folders searched for included files after the including file's\n"
    "                     own (default: $ACAD)\n"
    "  --format FORMAT    text (the default), json (the analysis: warnings, functions,\n"
    "                     symbols) or sarif (SARIF 2.1.0)\n"
    "  -h, --help         show this help and exit\n"
    "\n"
    "Kinds: undefined-function, unset-symbol, unused-local, redefined-function,\n"
    "reserved-reset, unclosed-paren, extra-paren, unclosed-quote.\n"
    "A comment '; mirn: ignore KIND' silences the kind on its line, '; mirn: ignore-file KIND'\n"
    "in the whole file. A file .mirn in the first folder named (or the nearest parent, up to\n"
    "the repository's root) holds options, one a line; the command line comes after it.\n"
    "\n"
    "Each warning is one line, PATH:LINE: warning: MESSAGE [KIND]; a summary goes to\n"
    "standard error. Colour only on a terminal, never with NO_COLOR set.\n"
    "Exit status: 0 no warnings, 1 warnings, 2 usage or input errors.\n";

// Each code is an empty string when colour is off, so the writers can insert them unconditionally.
struct Colours {
    bool on = false;
    const char* bold() const { return on ? "\x1b[1m" : ""; }
    const char* warn() const { return on ? "\x1b[1;35m" : ""; }
    const char* dim() const { return on ? "\x1b[2m" : ""; }
    const char* reset() const { return on ? "\x1b[0m" : ""; }
};

// Colour needs both an empty NO_COLOR value and a terminal on the given stream.
bool colourWanted(plat::StdStream s) { return plat::getEnv("NO_COLOR").empty() && plat::isTerminal(s); }

void writeText(const ProgramCheck& check, std::ostream& out) {
    // Colour follows standard output whatever stream is passed.
    const Colours c{colourWanted(plat::StdStream::Out)};
    for (const Diagnostic& d : check.diagnostics)
        out << c.bold() << d.path << ':' << d.line << ':' << c.reset() << ' ' << c.warn()
            << "warning:" << c.reset() << ' ' << warningMessage(d.kind, d.name) << ' '
            << c.dim() << '[' << kindInfo(d.kind).shortName << ']' << c.reset() << '\n';
}

// plural(1, "file") gives "1 file", plural(0, "file") "0 files", plural(3, "warning") "3
// warnings".
std::string plural(size_t n, std::string_view word) {
    return std::to_string(n) + ' ' + std::string(word) + (n == 1 ? "" : "s");
}

void writeSummary(const ProgramCheck& check, size_t errors) {
    std::vector<std::string_view> withWarnings;
    // Counts runs of adjacent diagnostics sharing a path; this equals the number of files only
    // when each file's warnings lie together in the list.
    for (const Diagnostic& d : check.diagnostics)
        if (withWarnings.empty() || withWarnings.back() != d.path) withWarnings.push_back(d.path);
    // For example "mirn: 3 warnings in 2 files (5 files checked, 1 error)".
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

Exit usageError(const std::string& error) {
    std::cerr << "mirn check: " << error << "\nTry 'mirn check --help'.\n";
    return Exit::Trouble;
}

// The settings: $ACAD, then the project file of the first path named, then the command line.
std::string readSettings(std::span<const std::string> args, Settings& s) {
    // A first pass into a separate Settings only learns the paths and whether help was asked.
    Settings commandLine;
    if (std::string e = applyOptions(args, "", true, commandLine); !e.empty()) return e;
    // Help wins before the path check, so "--help" works with no path given.
    if (commandLine.help) {
        s = commandLine;
        return {};
    }
    if (commandLine.paths.empty()) return "no file or folder to check";
    // Builds the result in increasing priority: the $ACAD folders, then the project file found
    // from the first path, then the command line applied again so its options override both.
    s.includePath = splitFolders(plat::getEnv("ACAD"));
    if (std::string file = findProjectFile(commandLine.paths.front()); !file.empty())
        if (std::string e = readProjectFile(file, s); !e.empty()) return e;
    return applyOptions(args, "", true, s);
}

}  // namespace

Exit runCheck(std::span<const std::string> args) {
    Settings o;
    if (std::string error = readSettings(args, o); !error.empty()) return usageError(error);
    if (o.help) {
        std::cout << kCheckHelp;
        return Exit::Clean;
    }
    ProgramFiles program = collectFiles(o.paths);
    // Unreadable inputs are reported but do not stop the check of the remaining files.
    size_t errors = program.errors.size();
    for (const InputError& e : program.errors)
        std::cerr << "mirn: error: " << e.path << ": " << e.reason << '\n';

    ProgressHost progress(std::cerr, plat::isTerminal(plat::StdStream::Err));
    ProgramCheck check = checkProgram(o, program.files, progress);
    // Ends the progress display before any output is written.
    progress.done();
    switch (o.format) {
    case Format::Text: writeText(check, std::cout); break;
    case Format::Json: writeJson(check, std::cout); break;
    case Format::Sarif: std::cout << sarifDocument(check); break;
    }
    // Flushed before the failure and summary go to standard error, so the report comes first when
    // both streams share a terminal.
    std::cout.flush();
    if (!check.failure.empty()) {
        std::cerr << "mirn: error: " << check.failurePath << ": " << check.failure << '\n';
        // An analysis failure counts as one more error, which makes the exit status Trouble.
        ++errors;
    }
    writeSummary(check, errors);
    // Errors take precedence: a run with both errors and warnings exits with Trouble.
    if (errors > 0) return Exit::Trouble;
    return check.diagnostics.empty() ? Exit::Clean : Exit::Warnings;
}

}  // namespace mirn
