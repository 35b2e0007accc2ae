// Running MIRNCK in a sandbox: drive C: is a temporary folder holding a copy of the program in
// BIN (its program directory, where MIRNTEMP.$$$ goes), so parallel tests never share files.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace checkertest {

// An option string with the positions the checker reads; every other position is "0".
inline std::string optionString(bool mono = false, char tab = '4', char k = '8', bool mouse = false,
                           bool lineMode = false, bool resistor = false) {
    std::string s(20, '0');
    s[4] = mono ? '1' : '0';
    s[9] = tab;
    s[10] = k;
    s[11] = mouse ? '1' : '0';
    s[18] = lineMode ? '1' : '0';
    s[19] = resistor ? '1' : '0';
    return s;
}

inline std::string fixture(const std::string& name) {
    return mirntest::readFile(mirntest::testsDir() + "/e2e/fixtures/checker/" + name);
}

// n lines "(setq vN N)" with CR LF.
inline std::string numberedLines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    return s;
}

// The line number shown on a screen row ("+" on a continuation row).
inline std::string numberOn(const mirntest::HeadlessRun& run, int row) {
    std::string n = run.text[static_cast<size_t>(row - 1)].substr(0, 4);
    n.erase(0, n.find_first_not_of(' '));
    return n;
}

class Sandbox {
public:
    Sandbox() {
        std::filesystem::create_directory(dir_.file("bin"));
        exe_ = dir_.file("bin/MIRNCK");
        std::filesystem::copy_file(mirntest::binDir() + "/MIRNCK", exe_);
        ::chmod(exe_.c_str(), 0755);
    }
    const mirntest::TempDir& dir() const { return dir_; }
    const std::string& exe() const { return exe_; }
    std::string handoffPath() const { return dir_.file("bin/MIRNTEMP.$$$"); }
    void source(const std::string& bytes, const std::string& name = "src.lsp") {
        mirntest::writeFile(dir_.file(name), bytes);
    }
    std::map<std::string, std::string> env() const { return {{"MIRN_DRIVE_C", dir_.path()}}; }

    mirntest::HeadlessRun run(const std::string& keys, const std::string& options = optionString(),
                              std::map<std::string, std::string> env = {},
                              const std::string& source = "C:\\SRC.LSP") {
        env.emplace("MIRN_DRIVE_C", dir_.path());
        return mirntest::runHeadless(exe_, {source, options}, keys, dir_.path(), env, dir_.path());
    }

private:
    mirntest::TempDir dir_;
    std::string exe_;
};

}  // namespace checkertest
