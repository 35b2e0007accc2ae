// What each program says when asked --help or --version, before it touches the screen or
// any file; an installer given an argument it does not know starts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/harness.h"

namespace {

using mirntest::RunResult;

// Each ProgramArguments test that loops over programs runs all five of these, so a new program
// added here is held to the same help and version rules.
const char* const kPrograms[] = {"MIRNWB", "MIRNAN", "MIRNCK", "MIRNSU", "MIRNIN"};

// A run in an empty folder that is also its HOME and configuration folder.
std::map<std::string, std::string> quietEnv(const mirntest::TempDir& place) {
    // A real terminal type and no headless display: were the screen opened, it would show.
    return {{"HOME", place.path()}, {"XDG_CONFIG_HOME", place.path()},
            {"XDG_RUNTIME_DIR", place.path()}, {"TERM", "xterm"}, {"MIRN_DISPLAY", "\x01"}};
}

// Runs one program from the build's bin folder with a single argument, inside place and with
// quietEnv(place), so any file it wrote would appear under place.
RunResult run(const std::string& program, const std::string& arg,
              const mirntest::TempDir& place) {
    return mirntest::runProgram(mirntest::binDir() + "/" + program, {arg}, quietEnv(place),
                                place.path(), 20);
}

TEST(ProgramArguments, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
    const std::set<std::string> binBefore = mirntest::namesIn(mirntest::binDir());
    for (const char* program : kPrograms) {
        mirntest::TempDir place;
        const RunResult help = run(program, "--help", place);
        EXPECT_EQ(help.exitCode, 0) << program;
        // rfind with position 0 only matches at the start, so this checks that the help text
        // begins with "Usage: " followed by the program's name.
        EXPECT_EQ(help.out.rfind("Usage: " + std::string(program), 0), 0u) << program << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << program;
        EXPECT_EQ(help.out.find(".EXE"), std::string::npos) << program;
        // An escape byte on standard output would mean the program opened the terminal display
        // instead of only printing.
        EXPECT_EQ(help.out.find('\x1b'), std::string::npos) << program << ": drew on a screen";
        EXPECT_EQ(help.err, "") << program;

        const RunResult version = run(program, "--version", place);
        EXPECT_EQ(version.exitCode, 0) << program;
        EXPECT_EQ(version.out, std::string(program) +
                                   " 2.11\nMIRN - The AutoLISP Programmer's Toolkit\n"
                                   "(c) The MIRN Authors\n")
            << program;
        // HOME and the configuration folders all point at place, so a settings or state file
        // written by either run leaves it non-empty.
        EXPECT_TRUE(mirntest::filesUnder(place.path()).empty()) << program;
    }
    // The bin folder is listed before and after all runs, catching files written beside the
    // programs themselves.
    EXPECT_EQ(mirntest::namesIn(mirntest::binDir()), binBefore);
}

TEST(ProgramArguments, HelpNamesTheProgramAsItWasCalled) {
    mirntest::TempDir place;
    // make install puts lower-case links into PREFIX/bin.
    std::filesystem::create_symlink(mirntest::binDir() + "/MIRNWB", place.file("mirnwb"));
    const RunResult r = mirntest::runProgram(place.file("mirnwb"), {"--help"}, quietEnv(place),
                                             place.path(), 20);
    EXPECT_EQ(r.exitCode, 0);
    // The usage line carries the name the program was called by, here the lower-case symlink, not
    // the upper-case file it points to.
    EXPECT_EQ(r.out.rfind("Usage: mirnwb [FILE]\n", 0), 0u) << r.out;
}

TEST(ProgramArguments, InstallerRefusesAnUnknownArgumentBeforeSearching) {
    // "--HELP" is expected to be refused, so the upper-case form does not count as the help
    // option.
    for (const char* arg : {"foo", "/AW72", "-x", "--HELP"}) {
        mirntest::TempDir place;
        const RunResult r = run("MIRNIN", arg, place);
        // Code 2 with nothing on standard output: the refusal goes only to standard error, and
        // place must stay empty.
        EXPECT_EQ(r.exitCode, 2) << arg;
        EXPECT_EQ(r.out, "") << arg;
        EXPECT_EQ(r.err, "MIRNIN: unknown argument '" + std::string(arg) +
                             "'\nTry 'MIRNIN --help'.\n");
        EXPECT_TRUE(mirntest::filesUnder(place.path()).empty()) << arg;
    }
}

TEST(ProgramArguments, UsageErrorsNameTheProgramsAsCalled) {
    for (const char* program : {"MIRNAN", "MIRNCK"}) {
        mirntest::TempDir place;
        // A lone file name is not the argument list these programs take, so both end with code 1
        // and print a banner naming themselves.
        const RunResult r = run(program, "A.LSP", place);
        EXPECT_EQ(r.exitCode, 1) << program;
        EXPECT_NE(r.out.find("\n\nMIRN - The AutoLISP Programmer's Toolkit  Version 2.11  "
                             "(c) The MIRN Authors\n" +
                             std::string(program) +
                             " is not a stand-alone program. It must be executed by MIRNWB\n\n"),
                  std::string::npos)
            << program << r.out;
    }
}

// Each editor command is kept as given, with its own arguments, and a suffix is added by its name;
// "vimx" and "ed*" show that only exact names get the line form.
TEST(EditorPreset, TheLineReachesEditorsThatTakeIt) {
    const struct {
        const char* editor;
        const char* preset;
    } cases[] = {
        {"vi", "vi +^ ]"},
        {"vim", "vim +^ ]"},
        {"/usr/bin/nvim", "/usr/bin/nvim +^ ]"},
        {"nano", "nano +^ ]"},
        {"emacs -nw", "emacs -nw +^ ]"},
        {"micro", "micro +^ ]"},
        {"kak", "kak +^ ]"},
        {"joe", "joe +^ ]"},
        {"mcedit", "mcedit +^ ]"},
        {"code", "code -g ]:^"},
        {"code --wait", "code --wait -g ]:^"},
        {"gedit", "gedit ]"},
        {"ed*", "ed* ]"},
        {"vimx", "vimx ]"},
    };
    const std::string script = mirntest::testsDir() + "/../scripts/editor-preset.sh";
    for (const auto& c : cases) {
        // The editor command is passed as one argument, so "emacs -nw" reaches the script whole.
        const RunResult r = mirntest::runProgram("/bin/sh", {script, c.editor});
        EXPECT_EQ(r.exitCode, 0) << c.editor;
        EXPECT_EQ(r.out, std::string(c.preset) + "\n") << c.editor;
    }
}

}  // namespace
