// The drive walk on a sandbox drive: order, links, hidden and read-only folders, deep trees.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/search.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder as drive C: through MIRN_DRIVE_C, and TearDown removes
// the variable so no later test sees that mapping.
class Walk : public ::testing::Test {
protected:
    mirntest::TempDir drive;
    void SetUp() override { setenv("MIRN_DRIVE_C", drive.path().c_str(), 1); }
    void TearDown() override { unsetenv("MIRN_DRIVE_C"); }
    // Creates any missing parent folders; the default mode 0644 leaves the file without the
    // execute bit.
    void file(const std::string& rel, mode_t mode = 0644) {
        fs::create_directories(fs::path(drive.file(rel)).parent_path());
        mirntest::writeFile(drive.file(rel), "x\r\n");
        ::chmod(drive.file(rel).c_str(), mode);
    }
};

TEST_F(Walk, FindsFilesDepthFirstAndEntersOnlyPlainFolders) {
    file("ACAD.PGP");
    file("A/ACAD.LSP");
    file("A/B/ACAD.PGP");
    file("A/B/acad.lsp");
    file("A/B/MIRNWB", 0755);
    file("Z/MIRNWB.EXE");
    file("Y/MIRNWB");                  // not executable: not a program
    file(".HIDDEN/ACAD.LSP");
    file("RO/ACAD.PGP");
    ::chmod(drive.file("RO").c_str(), 0555);
    // LINK repeats folder A and LOOP points back at the drive root, so following either would
    // report A twice or never end.
    fs::create_directory_symlink(drive.file("A"), drive.file("LINK"));
    fs::create_directory_symlink(drive.path(), drive.file("A/B/LOOP"));

    mirnin::SearchResult result;
    std::vector<std::string> entered;
    mirnin::walkDrive('C', result, [&](const std::string& dir) { entered.push_back(dir); });
    ::chmod(drive.file("RO").c_str(), 0755);

    // Depth-first means a folder's subfolders come before its later siblings (C:\A\B before
    // C:\RO); RO is read-only yet still searched, .HIDDEN is not.
    EXPECT_EQ(result.pgpDirs, (std::vector<std::string>{"C:\\", "C:\\A\\B", "C:\\RO"}));
    EXPECT_EQ(result.lspDirs, (std::vector<std::string>{"C:\\A", "C:\\A\\B"}));
    // Neither Y's MIRNWB nor Z's MIRNWB.EXE has the execute bit, so only A\B's copy counts.
    EXPECT_EQ(result.programDir, "C:\\A\\B");
    // Entered folders end in a backslash; the root, LINK and .HIDDEN are not reported.
    EXPECT_EQ(entered, (std::vector<std::string>{"C:\\A\\", "C:\\A\\B\\", "C:\\RO\\", "C:\\Y\\",
                                                 "C:\\Z\\"}));
}

TEST_F(Walk, DeepTreesNeedNoRecursion) {
    std::string rel;
    for (int i = 0; i < 120; ++i) rel += "D/";
    file(rel + "ACAD.LSP");
    mirnin::SearchResult result;
    size_t entered = 0;
    mirnin::walkDrive('C', result, [&](const std::string&) { ++entered; });
    EXPECT_EQ(entered, 120u);
    ASSERT_EQ(result.lspDirs.size(), 1u);
    // "C:" plus 120 times "\D" gives 2 + 240 = 242 characters, with no trailing backslash.
    EXPECT_EQ(result.lspDirs[0].size(), 2u + 120 * 2);
    EXPECT_TRUE(result.pgpDirs.empty());
    EXPECT_TRUE(result.programDir.empty());
}

TEST_F(Walk, AnUnmappedDriveFindsNothing) {
    mirnin::SearchResult result;
    // No variable maps Q, and the callback may be null.
    mirnin::walkDrive('Q', result, nullptr);
    EXPECT_TRUE(result.pgpDirs.empty() && result.lspDirs.empty() && result.programDir.empty());
}

}  // namespace
