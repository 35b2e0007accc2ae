// Files written whole: Replace (a new file put in place when complete), Write over a symbolic
// link, names taken by any entry, wildcard names, and the exit clean-up of unfinished files.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/terminal.h"
#include "tests/support/harness.h"

using namespace plat;

namespace {

class DosReplace : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
        char buf[PATH_MAX];
        root = realpath(dir.path().c_str(), buf) ? buf : dir.path();
    }
    void TearDown() override { unsetenv("MIRN_DRIVE_C"); }

    std::string host(const std::string& rel) const { return root + "/" + rel; }
    void make(const std::string& rel, const std::string& bytes) {
        ASSERT_TRUE(mirntest::writeFile(host(rel), bytes)) << rel;
    }
    std::string read(const std::string& rel) const { return mirntest::readFile(host(rel)); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(root))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    mode_t modeOf(const std::string& rel) const {
        struct stat st{};
        return ::lstat(host(rel).c_str(), &st) == 0 ? st.st_mode : 0;
    }

    mirntest::TempDir dir;
    std::string root;
};

TEST_F(DosReplace, NewFileTakesThePlaceOnlyWhenClosed) {
    make("report.rpt", "old report\r\n");
    ::chmod(host("report.rpt").c_str(), 0640);
    DosFile f;
    ASSERT_EQ(f.open("C:\\REPORT.RPT", DosFile::Mode::Replace), 0);
    EXPECT_TRUE(f.isReplacing());
    EXPECT_FALSE(f.createdOrTruncated());
    EXPECT_EQ(f.write("new "), 0);
    // Until the close the old file is whole; the new one lies beside it, private as the old.
    EXPECT_EQ(read("report.rpt"), "old report\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"REPOR~00.$$$", "report.rpt"}));
    EXPECT_EQ(modeOf("REPOR~00.$$$") & 0777, 0640u);
    EXPECT_EQ(f.write("report\r\n"), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read("report.rpt"), "new report\r\n");   // the host spelling stays
    EXPECT_EQ(modeOf("report.rpt") & 0777, 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"report.rpt"});
}

TEST_F(DosReplace, DiscardAndDestructionKeepTheOldFile) {
    make("A.TXT", "old");
    {
        DosFile f;
        ASSERT_EQ(f.open("C:\\A.TXT", DosFile::Mode::Replace), 0);
        EXPECT_EQ(f.write("half"), 0);
        f.discard();
        EXPECT_FALSE(f.isOpen());
        ASSERT_EQ(f.open("C:\\A.TXT", DosFile::Mode::Replace), 0);
        EXPECT_EQ(f.write("half again"), 0);
    }   // left without a close: abandoned
    EXPECT_EQ(read("A.TXT"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"A.TXT"});
}

// A full disk (here a file size limit, as the kernel reports it: EFBIG, SIGXFSZ ignored) makes
// a write fail; the close then refuses to put the partial file in place.
TEST_F(DosReplace, AFailedWriteNeverReachesTheOldName) {
    make("A.TXT", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        DosFile f;
        if (f.open("C:\\A.TXT", DosFile::Mode::Replace) != 0) _exit(1);
        const int write = f.write(std::string(4000, 'x'));
        const int close = f.close();
        _exit(write == dosError::DiskFull && close == dosError::DiskFull ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read("A.TXT"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"A.TXT"});
}

// Entries under the temporary names, links to a file or dangling, are passed over: nothing is
// written through them.
TEST_F(DosReplace, TemporaryNamesPassOverLinksAndStaleFiles) {
    make("victim", "victim");
    make("CFG~00.$$$", "stale");
    ASSERT_EQ(::symlink(host("victim").c_str(), host("CFG~01.$$$").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", host("CFG~02.$$$").c_str()), 0);
    DosFile f;
    ASSERT_EQ(f.open("C:\\CFG.TXT", DosFile::Mode::Replace), 0);
    EXPECT_EQ(f.write("new"), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read("CFG.TXT"), "new");
    EXPECT_EQ(read("victim"), "victim");
    EXPECT_EQ(read("CFG~00.$$$"), "stale");
    EXPECT_TRUE(S_ISLNK(modeOf("CFG~02.$$$")));
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/target"));
}

// Write never goes through a link at its name: the link is replaced by the new file and its
// target (or, for a dangling link, the place it names) is untouched.
TEST_F(DosReplace, WriteReplacesALinkInsteadOfFollowingIt) {
    make("victim", "victim");
    ::chmod(host("victim").c_str(), 0444);   // not even a read-only target refuses the write
    ASSERT_EQ(::symlink(host("victim").c_str(), host("MIRN.SCR").c_str()), 0);
    ASSERT_EQ(::symlink(host("made-by-link").c_str(), host("MIRN.PRN").c_str()), 0);
    for (const char* name : {"C:\\MIRN.SCR", "C:\\MIRN.PRN"}) {
        DosFile f;
        ASSERT_EQ(f.open(name, DosFile::Mode::Write), 0) << name;
        EXPECT_EQ(f.write("(LOAD\"C:/A.LSP\")\r\n"), 0);
        EXPECT_EQ(f.close(), 0);
    }
    EXPECT_EQ(read("victim"), "victim");
    EXPECT_FALSE(std::filesystem::exists(host("made-by-link")));
    EXPECT_TRUE(S_ISREG(modeOf("MIRN.SCR")));
    EXPECT_EQ(read("MIRN.SCR"), "(LOAD\"C:/A.LSP\")\r\n");
    EXPECT_EQ(read("MIRN.PRN"), "(LOAD\"C:/A.LSP\")\r\n");
}

// A Replace over a link puts the new file in the link's place; the link's target stays.
TEST_F(DosReplace, ReplaceOverALinkLeavesItsTarget) {
    make("victim", "victim");
    ASSERT_EQ(::symlink(host("victim").c_str(), host("OUT.RPT").c_str()), 0);
    DosFile f;
    ASSERT_EQ(f.open("C:\\OUT.RPT", DosFile::Mode::Replace), 0);
    EXPECT_EQ(f.write("report"), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read("victim"), "victim");
    EXPECT_TRUE(S_ISREG(modeOf("OUT.RPT")));
    EXPECT_EQ(read("OUT.RPT"), "report");
}

TEST_F(DosReplace, RefusalsLeaveEverythingAsItWas) {
    make("RO.TXT", "read-only");
    ::chmod(host("RO.TXT").c_str(), 0444);
    std::filesystem::create_directory(host("SUB"));
    DosFile f;
    EXPECT_EQ(f.open("C:\\RO.TXT", DosFile::Mode::Replace), dosError::AccessDenied);
    EXPECT_EQ(f.open("C:\\SUB", DosFile::Mode::Replace), dosError::AccessDenied);
    EXPECT_EQ(f.open("C:\\NODIR\\X.TXT", DosFile::Mode::Replace), dosError::PathNotFound);
    // A wildcard names no file: nothing is created under such a name.
    for (const char* name : {"C:\\R*.RPT", "C:\\R?.RPT", "C:\\SUB\\*"}) {
        EXPECT_EQ(f.open(name, DosFile::Mode::Replace), dosError::PathNotFound) << name;
        EXPECT_EQ(f.open(name, DosFile::Mode::Write), dosError::PathNotFound) << name;
    }
    EXPECT_EQ(read("RO.TXT"), "read-only");
    EXPECT_EQ(names(), (std::vector<std::string>{"RO.TXT", "SUB"}));
    EXPECT_TRUE(nameHasWildcard("C:\\R*.RPT"));
    EXPECT_TRUE(nameHasWildcard("R?.RPT"));
    EXPECT_FALSE(nameHasWildcard("C:\\D*R\\R.RPT"));   // only the name part counts
}

TEST_F(DosReplace, DevicesAreOpenedAsTheyAre) {
    DosFile f;
    ASSERT_EQ(f.open("NUL", DosFile::Mode::Replace), 0);
    EXPECT_TRUE(f.isDevice());
    EXPECT_FALSE(f.isReplacing());
    EXPECT_EQ(f.write("x"), 0);
    EXPECT_EQ(f.close(), 0);
}

TEST_F(DosReplace, NameTakenSeesEveryKindOfEntry) {
    make("FILE.TXT", "x");
    std::filesystem::create_directory(host("DIR"));
    ASSERT_EQ(::symlink("/nonexistent/target", host("mirn0000.$$$").c_str()), 0);
    EXPECT_TRUE(nameTaken("C:\\FILE.TXT"));
    EXPECT_TRUE(nameTaken("C:\\DIR"));
    EXPECT_TRUE(nameTaken("C:\\MIRN0000.$$$"));
    EXPECT_FALSE(fileExists("C:\\MIRN0000.$$$"));   // what the name check used to miss
    EXPECT_FALSE(nameTaken("C:\\MIRN0001.$$$"));
    EXPECT_FALSE(nameTaken("C:\\NODIR\\X"));
}

// A program that ends through the platform's exit (a signal's clean-up, an error) leaves no
// unfinished new file behind.
TEST_F(DosReplace, TheExitCleanUpRemovesAnUnfinishedFile) {
    make("A.TXT", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static DosFile f;   // never destroyed: only the clean-up can remove the new file
        if (f.open("C:\\A.TXT", DosFile::Mode::Replace) != 0 || f.write("half") != 0) _exit(1);
        plat::exitProgram(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(read("A.TXT"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"A.TXT"});
}

}  // namespace
