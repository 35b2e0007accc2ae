// Paths as users type them: host paths turned into the DOS form that maps back to the very file
// named, and paths too deep for 56 characters put on a drive of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "tests/support/harness.h"

using namespace plat;

namespace {

std::string driveVariable(char letter) { return std::string("MIRN_DRIVE_") + letter; }

class UserPaths : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[PATH_MAX];
        startDir = getcwd(buf, sizeof buf) ? buf : "/";
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        root = realpath(dir.path().c_str(), buf) ? buf : dir.path();
        setenv("MIRN_DRIVE_C", root.c_str(), 1);
        setenv("HOME", root.c_str(), 1);
        ASSERT_EQ(chdir(root.c_str()), 0);
        ASSERT_EQ(selectDrive('C'), 0);
    }
    void TearDown() override {
        // Drives this test mapped must not outlive it.
        for (char d = 'D'; d <= 'Z'; ++d) unsetenv(driveVariable(d).c_str());
        unsetenv("MIRN_DRIVE_C");
        setenv("HOME", savedHome.c_str(), 1);
        EXPECT_EQ(chdir(startDir.c_str()), 0);
    }
    std::string host(const std::string& rel) const { return root + "/" + rel; }
    void make(const std::string& rel) {
        std::string folder = host(rel).substr(0, host(rel).rfind('/'));
        for (size_t i = root.size() + 1; i <= folder.size(); ++i)
            if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0777);
        ASSERT_TRUE(mirntest::writeFile(host(rel), rel)) << rel;
    }

    mirntest::TempDir dir;
    std::string root, startDir, savedHome;
};

TEST_F(UserPaths, HostPathsReachTheFileNamedAndNoLookAlike) {
    make("Math/CircleRadius.lsp");
    make("Math/CircleRadius3P.lsp");
    make("Old Functions - Draw/d.lsp");
    make("Old Functions - Edit/d.lsp");
    make("Foo.lsp");
    make("FOO.lsp");
    const struct {
        const char* typed;
        const char* file;   // host file reached, relative to the root
    } cases[] = {
        {"~/Math/CircleRadius3P.lsp", "Math/CircleRadius3P.lsp"},
        {"~/MATH/CIRCLERADIUS3P.LSP", "Math/CircleRadius3P.lsp"},   // typed in capitals
        {"~/Math/CircleRadius3P", "Math/CircleRadius3P.lsp"},       // default extension
        {"Math/CircleRadius.lsp", "Math/CircleRadius.lsp"},         // from the current folder
        {"C:/Math/CircleRadius3P.lsp", "Math/CircleRadius3P.lsp"},
        {"C:\\Math\\~/Math/CircleRadius3P.lsp", "Math/CircleRadius3P.lsp"},   // typed after a folder
        {"~/Old Functions - Draw/d.lsp", "Old Functions - Draw/d.lsp"},
        {"~/Foo.lsp", "Foo.lsp"},
        {"~/FOO.lsp", "FOO.lsp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const UserPath p = userPath(c.typed, "lsp");
        ASSERT_EQ(p.kind, UserPathKind::Host) << p.dos;
        EXPECT_LE(p.dos.size(), kDosPathLimit);
        EXPECT_EQ(toHostPath(p.dos).value_or(""), host(c.file)) << p.dos;
    }
    EXPECT_EQ(userPath("~/Math/CircleRadius3P.lsp").dos, "C:\\MATH\\CIRCLE~2.LSP");
    EXPECT_EQ(userPath(host("Math/CircleRadius3P.lsp")).dos, "C:\\MATH\\CIRCLE~2.LSP");
    EXPECT_EQ(userPath("C:\\X\\" + host("Math/CircleRadius3P.lsp")).dos, "C:\\MATH\\CIRCLE~2.LSP");
    // Names that differ only in case, typed in neither spelling: no file is chosen for them.
    const UserPath twin = userPath("~/foo.LSP");
    EXPECT_FALSE(fileExists(twin.dos)) << twin.dos;
    // DOS paths stay as they are; a missing folder is no look-alike's.
    EXPECT_EQ(userPath("C:\\MATH\\X.LSP").kind, UserPathKind::Dos);
    EXPECT_EQ(userPath("C:\\MATH\\X.LSP").dos, "C:\\MATH\\X.LSP");
    EXPECT_EQ(userPath("~/Old Functions - Nope/d.lsp").kind, UserPathKind::NotFound);
    EXPECT_EQ(userPath("C:\\NOPE\\Math/x.lsp").kind, UserPathKind::NotFound);
}

TEST_F(UserPaths, DeepPathsGetADriveOfTheirOwn) {
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/Test LISPS/OLD";
    make(deep + "/FLAT.LSP");
    make(deep + "/Second File.lsp");
    const std::optional<std::string> dos = toDosPath(host(deep + "/FLAT.LSP"));
    ASSERT_TRUE(dos);
    ASSERT_LE(dos->size(), kDosPathLimit) << *dos;
    const char letter = (*dos)[0];
    EXPECT_EQ(dos->substr(1), ":\\FLAT.LSP");
    EXPECT_EQ(std::getenv(driveVariable(letter).c_str()), host(deep));   // children see it
    EXPECT_EQ(toHostPath(*dos).value_or(""), host(deep + "/FLAT.LSP"));
    // The folder's other files use the same drive; a long DOS path fits on it.
    EXPECT_EQ(toDosPath(host(deep + "/Second File.lsp")).value_or(""),
              std::string(1, letter) + ":\\SECOND~1.LSP");
    EXPECT_EQ(fitDosPath("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\TESTLI~1\\OLD\\FLAT.LSP")
                  .value_or(""),
              *dos);
    EXPECT_EQ(userPath("~/" + deep + "/FLAT.LSP").dos, *dos);
}

TEST_F(UserPaths, TooDeepWithNoLetterFreeIsSaid) {
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    make(deep + "/FLAT.LSP");
    for (char d = 'D'; d <= 'Z'; ++d) setenv(driveVariable(d).c_str(), root.c_str(), 1);
    const UserPath p = userPath("~/" + deep + "/FLAT.LSP");
    EXPECT_EQ(p.kind, UserPathKind::TooDeep);
    EXPECT_GT(p.dos.size(), kDosPathLimit);
    EXPECT_FALSE(fitDosPath(p.dos));
}

}  // namespace
