// `cmake --install` into a temporary prefix: the program folder PREFIX/lib/mirn with the
// programs and their files, lower-case links in PREFIX/bin, the manual page; the installed
// workbench, started through its link, finds its folder and runs the installed analyzer; and
// installed read-only (for several users) it runs for a user who cannot write it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

TEST(Install, IntoAPrefixAndTheInstalledWorkbenchRuns) {
    mirntest::TempDir dir;
    const std::string prefix = dir.path() + "/prefix";
    const auto installed = mirntest::runProgram(
        "/bin/sh",
        {"-c", std::string("cmake --install '") + MIRN_BUILD_DIR + "' --prefix '" + prefix +
                   "' >/dev/null"});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    for (const char* name : {"MIRNWB", "MIRNAN", "MIRNCK", "MIRNSU", "MIRNIN", "MIRNWB.PIF",
                             "EXTERNAL.SYM"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/lib/mirn/" + name)) << name;
    for (const char* link : {"mirnwb", "mirnan", "mirnck", "mirnsu", "mirnin"})
        EXPECT_TRUE(fs::is_symlink(prefix + "/bin/" + link)) << link;
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/man/man1/mirn.1"));

    // A program to analyze, in a folder of its own; the report goes to a file.
    const std::string work = dir.path() + "/work";
    fs::create_directories(work);
    mirntest::writeFile(work + "/A.LSP", "(defun c:a () (setq x 1))\r\n");
    const std::map<std::string, std::string> env = {
        {"MIRN_DRIVE_C", "/"}, {"MIRN_MONO", "1"}, {"NO_COLOR", "1"}};
    auto r = mirntest::runHeadless(prefix + "/bin/mirnwb", {}, "wait:2600 \"A\" Enter F Enter F5 "
                                   "F10 Y Enter", dir.path(), env, work);
    EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
    const std::string report = mirntest::readFile(work + "/A.RPT");
    EXPECT_NE(report.find("Source file: A.LSP"), std::string::npos) << report.substr(0, 300);
    // The configuration went to the program folder behind the link.
    EXPECT_TRUE(fs::is_regular_file(prefix + "/lib/mirn/MIRN.CFG"));

    // The same install read-only, as for several users: the user's own folders take over.
    if (!mirntest::overrideRightsCanBeDropped())
        GTEST_SKIP() << "running as root without setpriv: no folder would refuse writes";
    fs::remove(prefix + "/lib/mirn/MIRN.CFG");
    fs::remove(work + "/A.RPT");
    for (const std::string& d : {prefix + "/lib/mirn", prefix + "/bin", prefix})
        ASSERT_EQ(::chmod(d.c_str(), 0555), 0);
    const std::string home = dir.path() + "/home", run = dir.path() + "/run";
    fs::create_directories(home);
    fs::create_directories(run);
    ::chmod(run.c_str(), 0700);
    std::map<std::string, std::string> userEnv = env;
    userEnv["XDG_CONFIG_HOME"] = home + "/config";
    userEnv["XDG_RUNTIME_DIR"] = run;
    const std::vector<std::string> argv = mirntest::withoutOverrideRights(prefix + "/bin/mirnwb");
    r = mirntest::runHeadless(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()),
                              "wait:2600 \"A\" Enter F Enter F5 F10 Y Enter", dir.path(), userEnv,
                              work);
    EXPECT_EQ(r.result.exitCode, 0) << r.result.out << r.result.err;
    EXPECT_NE(mirntest::readFile(work + "/A.RPT").find("Source file: A.LSP"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(home + "/config/mirn/MIRN.CFG"));
    EXPECT_FALSE(fs::exists(prefix + "/lib/mirn/MIRN.CFG"));
    ::chmod(prefix.c_str(), 0755);
}

}  // namespace
