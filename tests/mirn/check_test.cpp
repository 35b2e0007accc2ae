// `mirn check` as a whole program: a small multi-file project (tests/mirn/fixtures/project),
// its text output, include directives, exit codes, unreadable files, folders and colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using mirntest::RunResult;

const std::string kUnset = "\x01";   // runProgram: the variable is removed

std::string mirn() { return mirntest::binDir() + "/mirn"; }
std::string project() { return mirntest::testsDir() + "/mirn/fixtures/project"; }

RunResult check(const std::vector<std::string>& args, const std::string& cwd,
                std::map<std::string, std::string> env = {}) {
    env.emplace("ACAD", kUnset);
    env.emplace("NO_COLOR", kUnset);
    std::vector<std::string> all{"check"};
    all.insert(all.end(), args.begin(), args.end());
    return mirntest::runProgram(mirn(), all, env, cwd);
}

// The project: draw-box is defined in src/lib/box.lsp and called in src/main.lsp, log-point
// comes from helpers.inc (included by box.lsp), prefix is set in acad/acadlib.inc (included by
// main.lsp through the search path); undefined-helper and lay are real faults.
TEST(MirnCheck, WholeProjectAsOneProgram) {
    RunResult r = check({"--acad", "acad", "src"}, project());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(mirntest::compareGolden("mirn/golden/project.txt", r.out), "");
    EXPECT_EQ(r.err, "mirn: 3 warnings in 2 files (4 files checked)\n");
}

// Include directives are looked up beside the including file whatever the current folder;
// the included file is shown by its real Linux path. Without the search path, prefix is unset.
TEST(MirnCheck, IncludeFoundBesideItsFile) {
    mirntest::TempDir elsewhere;
    RunResult r = check({project() + "/src"}, elsewhere.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find(project() +
                         "/src/lib/helpers.inc:4: warning: symbol `prefix` is read but never "
                         "set in its scope [unset-symbol]\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("log-point"), std::string::npos) << r.out;
    // $ACAD is the search path when --acad is not given.
    RunResult withAcad = check({project() + "/src"}, elsewhere.path(),
                               {{"ACAD", project() + "/acad"}});
    EXPECT_EQ(withAcad.out.find("prefix"), std::string::npos) << withAcad.out;
}

TEST(MirnCheck, ExitCodes) {
    mirntest::TempDir dir;
    mirntest::writeFile(dir.file("clean.lsp"), "(defun f (x) (* x 2))\n(f 3)\n");
    mirntest::writeFile(dir.file("faulty.lsp"), "(defun g () (nowhere))\n(g)\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errBegins;
    } cases[] = {
        {{"clean.lsp"}, 0, "mirn: no warnings (1 file checked)"},
        {{"faulty.lsp"}, 1, "mirn: 1 warning in 1 file (1 file checked)"},
        {{}, 2, "mirn check: no file or folder to check"},
        {{"--frobnicate", "clean.lsp"}, 2, "mirn check: unknown option '--frobnicate'"},
        {{"--acad"}, 2, "mirn check: option '--acad' needs a value"},
        {{"clean.lsp", "missing.lsp"}, 2, "mirn: error: missing.lsp: No such file or directory"},
    };
    for (const Case& c : cases) {
        RunResult r = check(c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.errBegins;
        EXPECT_EQ(r.err.rfind(c.errBegins, 0), 0u) << r.err;
    }
}

TEST(MirnCheck, HelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        std::string outBegins;
    } cases[] = {
        {{"--help"}, "Usage: mirn COMMAND"},
        {{"check", "--help"}, "Usage: mirn check [OPTION]... PATH..."},
        {{"--version"}, "mirn (MIRN - The AutoLISP Programmer's Toolkit) 2.11\n"},
    };
    for (const Case& c : cases) {
        RunResult r = mirntest::runProgram(mirn(), c.args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind(c.outBegins, 0), 0u) << r.out;
    }
    RunResult none = mirntest::runProgram(mirn(), {});
    EXPECT_EQ(none.exitCode, 2);
    RunResult unknown = mirntest::runProgram(mirn(), {"lint"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown command 'lint'"), std::string::npos);
}

// A file that cannot be read is an error with the system's reason; the other files of the
// folder are still checked as one program.
TEST(MirnCheck, UnreadableFileAmongReadableOnes) {
    if (!mirntest::overrideRightsCanBeDropped()) GTEST_SKIP() << "needs setpriv as root";
    mirntest::TempDir dir;
    fs::create_directory(dir.file("src"));
    mirntest::writeFile(dir.file("src/a.lsp"), "(defun a () (b) (lost))\n");
    mirntest::writeFile(dir.file("src/b.lsp"), "(defun b () (princ))\n");
    mirntest::writeFile(dir.file("src/secret.lsp"), "(defun s () (princ))\n");
    fs::permissions(dir.file("src/secret.lsp"), fs::perms::none);
    std::vector<std::string> argv = mirntest::withoutOverrideRights(mirn());
    const std::string exe = argv.front();
    argv.erase(argv.begin());
    argv.insert(argv.end(), {"check", "src"});
    RunResult r = mirntest::runProgram(exe, argv, {{"NO_COLOR", kUnset}}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "src/a.lsp:1: warning: function `lost` is not defined [undefined-function]\n");
    EXPECT_EQ(r.err,
              "mirn: error: src/secret.lsp: Permission denied\n"
              "mirn: 1 warning in 1 file (2 files checked, 1 error)\n");
}

// Folders are walked recursively in name order; .lsp in any case; hidden folders and other
// extensions are left out; a file named twice is checked once.
TEST(MirnCheck, FolderWalk) {
    mirntest::TempDir dir;
    for (const char* folder : {"tree", "tree/a", "tree/c", "tree/.git"})
        fs::create_directory(dir.file(folder));
    for (const char* file : {"tree/b.lsp", "tree/a/z.lsp", "tree/c/D.LSP", "tree/.git/h.lsp",
                             "tree/notes.txt", "tree/a.lsp"})
        mirntest::writeFile(dir.file(file), std::string("(call-from-") +
                                                fs::path(file).stem().string() + ")\n");
    RunResult r = check({"tree", "tree/b.lsp"}, dir.path());
    EXPECT_EQ(r.out,
              "tree/a/z.lsp:1: warning: function `call-from-z` is not defined [undefined-function]\n"
              "tree/a.lsp:1: warning: function `call-from-a` is not defined [undefined-function]\n"
              "tree/b.lsp:1: warning: function `call-from-b` is not defined [undefined-function]\n"
              "tree/c/D.LSP:1: warning: function `call-from-D` is not defined [undefined-function]\n");
    EXPECT_EQ(r.exitCode, 1);
}

// Colour on a terminal unless NO_COLOR is set; never in a pipe (the other tests).
TEST(MirnCheck, ColourOnlyOnATerminalWithoutNoColor) {
    mirntest::TmuxSession tmux("mirncolour", 160, 30);
    if (!tmux.available()) GTEST_SKIP() << "tmux not installed";
    const std::string file = "src/main.lsp";
    ASSERT_TRUE(tmux.start("cd " + project() + "; env -u NO_COLOR " + mirn() + " check " + file +
                           "; NO_COLOR=1 " + mirn() + " check " + file + "; echo END; sleep 60"));
    ASSERT_TRUE(tmux.shows("END")) << tmux.lastScreen();
    const std::string escaped = tmux.capture(true);
    const std::string warning = "warning: function `undefined-helper`";
    const size_t first = escaped.find(":8:");
    const size_t second = escaped.find(":8:", first + 1);
    ASSERT_NE(second, std::string::npos) << escaped;
    // The first run's line has attributes between its parts, the second none.
    const std::string coloured = escaped.substr(first, escaped.find('\n', first) - first);
    const std::string plain = escaped.substr(second, escaped.find('\n', second) - second);
    EXPECT_NE(coloured.find('\x1b'), std::string::npos) << coloured;
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
    EXPECT_NE(plain.find(warning), std::string::npos) << plain;
}

}  // namespace
