// Test support: sandboxes, running the real programs headless, screen dumps, golden files.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mirntest {

// The distribution folder with the built programs (build/bin).
std::string binDir();
// The source tree's tests folder (for fixtures and golden files).
std::string testsDir();

// A fresh temporary folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

std::string readFile(const std::string& path);            // "" when missing
bool writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// The names in a folder (none for a missing one).
std::set<std::string> namesIn(const std::string& folder);
// Every file under a folder, recursively, in a fixed order; README files (.md) left out.
std::vector<std::string> filesUnder(const std::string& folder);

// A command line that runs program without the rights that let root write into any folder
// (setpriv): a read-only folder then refuses the program as it refuses any other user. Just
// the program for another user. overrideRightsCanBeDropped() is false for root without setpriv.
std::vector<std::string> withoutOverrideRights(const std::string& program);
bool overrideRightsCanBeDropped();

struct RunResult {
    int exitCode = -1;      // the exit code; 128 + signal when killed
    std::string out, err;
};

// Runs a program with arguments, an environment added to the current one (a value of "\x01"
// unsets the variable) and a working directory; waits at most timeoutSeconds (then kills it
// and reports exit code -2).
RunResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& cwd = "", int timeoutSeconds = 60);

// A headless run: MIRN_DISPLAY=headless, MIRN_KEYS=keys, MIRN_SCREEN_DUMP=a file in dumpDir.
struct HeadlessRun {
    RunResult result;
    std::vector<std::string> text;    // screen rows as UTF-8
    std::vector<std::string> attrs;   // screen rows as two hex digits a cell
    std::string dump;                 // the whole dump file
};
HeadlessRun runHeadless(const std::string& exe, const std::vector<std::string>& args,
                        const std::string& keys, const std::string& dumpDir,
                        std::map<std::string, std::string> env = {},
                        const std::string& cwd = "");

// Parses a dump file: rows as text, an empty line, rows of attributes.
void parseDump(const std::string& dump, std::vector<std::string>& text,
               std::vector<std::string>& attrs);

// Compares actual with the golden file tests/<relPath>. With MIRN_UPDATE_GOLDEN=1 in the
// environment the golden file is (re)written instead. Returns "" when equal, else a
// description of the first difference (for EXPECT_EQ(..., "")).
std::string compareGolden(const std::string& relPath, const std::string& actual);

}  // namespace mirntest
