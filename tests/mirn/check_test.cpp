// `mirn check` as a whole program: a small multi-file project (tests/mirn/fixtures/project),
// its text output, include directives, exit codes, unreadable files, folders and colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The project as JSON: files, warnings, functions with callers and callees, symbols with
// their uses by function. The document is the contract for scripts: golden.
TEST(MirnCheck, JsonDocument) {
    RunResult r = check({"--format", "json", "--acad", "acad", "src"}, project());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(mirntest::compareGolden("mirn/golden/project.json", r.out), "");
    const auto doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    // draw-box: defined in one file, called from the other.
    bool found = false;
    for (const auto& f : doc["functions"])
        if (f["name"] == "draw-box") {
            found = true;
            EXPECT_EQ(f["path"], "src/lib/box.lsp");
            EXPECT_EQ(f["line"], 2);
            EXPECT_EQ(f["callers"], nlohmann::json::array({"c:box"}));
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(doc["warnings"].size(), 3u);
}

// SARIF 2.1.0: golden, and valid for the SARIF multitool (tools/sarif, installed by
// scripts/install-sarif-tool.sh, which `make test` runs).
TEST(MirnCheck, SarifDocumentValidates) {
    RunResult r = check({"--format", "sarif", "--acad", "acad", "src"}, project());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(mirntest::compareGolden("mirn/golden/project.sarif", r.out), "");
    const std::string tool = MIRN_SARIF_MULTITOOL;
    if (!mirntest::fileExists(tool)) GTEST_SKIP() << "run scripts/install-sarif-tool.sh";
    mirntest::TempDir dir;
    ASSERT_TRUE(mirntest::writeFile(dir.file("project.sarif"), r.out));
    RunResult v = mirntest::runProgram(
        tool, {"validate", dir.file("project.sarif"), "-o", dir.file("validation.sarif")}, {},
        dir.path(), 300);
    EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
    EXPECT_EQ(v.out.find(": error "), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("Analysis completed successfully"), std::string::npos) << v.out;
    // The validator's own log lists what it found: no result at the error level.
    const auto log = nlohmann::json::parse(mirntest::readFile(dir.file("validation.sarif")),
                                           nullptr, false);
    ASSERT_FALSE(log.is_discarded());
    for (const auto& result : log["runs"][0]["results"])
        EXPECT_NE(result.value("level", "warning"), "error") << result.dump();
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
    // Named relative to the current folder, the included file is shown so too.
    RunResult sibling = check({"../src"}, project() + "/acad");
    EXPECT_NE(sibling.out.find("\n../src/lib/helpers.inc:4: warning: symbol `prefix`"),
              std::string::npos)
        << sibling.out;
    // $ACAD is the search path when --acad is not given.
    RunResult withAcad = check({project() + "/src"}, elsewhere.path(),
                               {{"ACAD", project() + "/acad"}});
    EXPECT_EQ(withAcad.out.find("prefix"), std::string::npos) << withAcad.out;
}

TEST(MirnCheck, ExitCodes) {
    mirntest::TempDir dir;
    mirntest::writeFile(dir.file("clean.lsp"), "(defun f (x) (* x 2))\n(f 3)\n");
    mirntest::writeFile(dir.file("faulty.lsp"), "(defun g () (nowhere))\n(g)\n");
    // Far past MIRNAN's longest line.
    mirntest::writeFile(dir.file("long.lsp"),
                        "(setq data '(" + std::string(200000, '1') + "))\n(nowhere)\n");
    mirntest::writeFile(dir.file("toolong.lsp"), ";" + std::string(1 << 20, 'x') + "\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errBegins;
    } cases[] = {
        {{"clean.lsp"}, 0, "mirn: no warnings (1 file checked)"},
        {{"faulty.lsp"}, 1, "mirn: 1 warning in 1 file (1 file checked)"},
        {{"long.lsp"}, 1, "mirn: 1 warning in 1 file (1 file checked)"},
        {{"toolong.lsp"}, 2,
         "mirn: error: toolong.lsp: a line longer than 1048576 characters"},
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

// An included file that cannot be read ends the analysis there (before the passes that find
// undefined functions): it is named with the system's reason, exit code 2.
TEST(MirnCheck, UnreadableIncludedFile) {
    if (!mirntest::overrideRightsCanBeDropped()) GTEST_SKIP() << "needs setpriv as root";
    mirntest::TempDir dir;
    mirntest::writeFile(dir.file("a.lsp"), "(lost)\n;MIRN(secret.inc)\n");
    mirntest::writeFile(dir.file("secret.inc"), "(defun s () (princ))\n");
    fs::permissions(dir.file("secret.inc"), fs::perms::none);
    std::vector<std::string> argv = mirntest::withoutOverrideRights(mirn());
    const std::string exe = argv.front();
    argv.erase(argv.begin());
    argv.insert(argv.end(), {"check", "a.lsp"});
    RunResult r = mirntest::runProgram(exe, argv, {{"NO_COLOR", kUnset}, {"ACAD", kUnset}},
                                       dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("mirn: error: secret.inc: Permission denied\n", 0), 0u) << r.err;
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

// tests/mirn/fixtures/settings: its .mirn ignores reserved-reset and names names.sym as an
// external list (OUTSIDE-FN and the pattern EXT-*); main.lsp and other.lsp hold suppression
// comments for one line, with another kind than the line's warning, and for the whole file.
TEST(MirnCheck, SuppressionCommentsAndProjectFile) {
    const std::string fixtures = mirntest::testsDir() + "/mirn/fixtures";
    const std::string main6 =
        "settings/main.lsp:6: warning: function `nowhere-2` is not defined [undefined-function]\n";
    const std::string main7 = "settings/main.lsp:7: warning: symbol `unset1` is read but never "
                              "set in its scope [unset-symbol]\n";
    const std::string main1 =
        "settings/main.lsp:1: warning: symbol `tmp` is declared but never used [unused-local]\n";
    const std::string main2 =
        "settings/main.lsp:2: warning: reserved symbol `t` is set or redefined [reserved-reset]\n";
    const std::string other3 =
        "settings/other.lsp:3: warning: function `nowhere-3` is not defined [undefined-function]\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"settings"}, main1 + main6 + main7 + other3},
        {{"--select", "undefined-function", "settings"}, main6 + other3},
        {{"settings", "--ignore=undefined-function,unused-local"}, main7},
        // --select does not bring back what .mirn ignores.
        {{"--select", "reserved-reset,unused-local", "settings"}, main1},
    };
    for (const Case& c : cases) {
        RunResult r = check(c.args, fixtures);
        EXPECT_EQ(r.out, c.out) << c.args.front();
        EXPECT_EQ(r.exitCode, 1);
    }
    // Without the project file (a copy of the folder without it) the reset and the external
    // names are reported.
    mirntest::TempDir dir;
    fs::copy(fixtures + "/settings", dir.file("settings"));
    fs::remove(dir.file("settings/.mirn"));
    RunResult bare = check({"settings"}, dir.path());
    EXPECT_NE(bare.out.find(main2), std::string::npos) << bare.out;
    EXPECT_NE(bare.out.find("`outside-fn` is not defined"), std::string::npos) << bare.out;
    EXPECT_NE(bare.out.find("`ext-thing` is not defined"), std::string::npos) << bare.out;
    // The same list named on the command line.
    RunResult external = check({"--external", "settings/names.sym", "settings"}, dir.path());
    EXPECT_EQ(external.out.find("outside-fn"), std::string::npos) << external.out;
    EXPECT_EQ(external.out.find("ext-thing"), std::string::npos) << external.out;
}

// A project file is looked for in the parent folders up to the repository's root; its errors
// and unknown kinds are usage errors with the place named.
TEST(MirnCheck, ProjectFileSearchAndErrors) {
    mirntest::TempDir dir;
    fs::create_directories(dir.file("repo/.git"));
    fs::create_directories(dir.file("repo/src/deep"));
    mirntest::writeFile(dir.file(".mirn"), "ignore undefined-function\n");   // above the root
    mirntest::writeFile(dir.file("repo/src/deep/a.lsp"), "(lost)\n");
    RunResult unseen = check({"repo/src/deep"}, dir.path());
    EXPECT_EQ(unseen.exitCode, 1) << "a .mirn above the repository root is not read";
    mirntest::writeFile(dir.file("repo/.mirn"), "\n# comment\nignore=undefined-function\n");
    RunResult seen = check({"repo/src/deep/a.lsp"}, dir.path());
    EXPECT_EQ(seen.exitCode, 0) << seen.out;
    mirntest::writeFile(dir.file("repo/.mirn"), "# comment\nselect undefined-fun\n");
    RunResult bad = check({"repo/src/deep"}, dir.path());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err.rfind("mirn check: " + fs::absolute(dir.file("repo/.mirn")).string() +
                                ":2: unknown warning kind 'undefined-fun'",
                            0),
              0u)
        << bad.err;
    RunResult badOption = check({"--ignore", "nothing", "repo"}, dir.path());
    EXPECT_EQ(badOption.exitCode, 2);
}

// Installed, mirn is reached through its link in PREFIX/bin and still finds EXTERNAL.SYM in
// its program folder: Visual LISP functions are external, a real fault is still reported.
TEST(MirnCheck, InstalledThroughItsLink) {
    mirntest::TempDir dir;
    const std::string prefix = dir.file("prefix");
    RunResult installed = mirntest::runProgram(
        "/bin/sh", {"-c", std::string("cmake --install '") + MIRN_BUILD_DIR + "' --prefix '" +
                              prefix + "' >/dev/null"});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ASSERT_TRUE(fs::is_symlink(prefix + "/bin/mirn"));
    mirntest::writeFile(dir.file("vl.lsp"), "(vl-load-com)\n(vla-get-activedocument 1)\n(gone)\n");
    RunResult r = mirntest::runProgram(prefix + "/bin/mirn", {"check", "vl.lsp"},
                                       {{"NO_COLOR", kUnset}}, dir.path());
    EXPECT_EQ(r.out, "vl.lsp:3: warning: function `gone` is not defined [undefined-function]\n");
}

// A file found in a folder and included by another one there is one file, analyzed once
// (twice, it would define its functions again); long Linux names with blanks, deeper than any
// DOS path, in and out as they are.
TEST(MirnCheck, FileNamedAndIncludedIsAnalyzedOnce) {
    mirntest::TempDir dir;
    const std::string folder = "My Project With A Long Name/and a sub-folder deeper than DOS/lisp";
    fs::create_directories(dir.file(folder));
    mirntest::writeFile(dir.file(folder + "/Main Command.lsp"),
                        ";MIRN(helper functions.LSP)\n(defun c:go () (helper) (nowhere))\n");
    mirntest::writeFile(dir.file(folder + "/Helper Functions.lsp"), "(defun helper () 1)\n");
    RunResult r = check({"My Project With A Long Name"}, dir.path());
    EXPECT_EQ(r.out, folder + "/Main Command.lsp:2: warning: function `nowhere` is not defined "
                              "[undefined-function]\n");
    EXPECT_EQ(r.err, "mirn: 1 warning in 1 file (2 files checked)\n");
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
