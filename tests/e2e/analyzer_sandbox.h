// A sandbox for whole runs of MIRNAN: drive C: is a temporary folder holding the sources and
// a copy of the program in C:\BIN (its program directory, where MIRN.SCR and MIRN.PRN live).
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace antest {

// Option string: FILE destination, tab 8, K = 1, page breaks L; set(pos, ch) changes one
// position (from 1).
struct Options {
    std::string text = "0000000L281000000000";
    Options& set(int pos, char ch) {
        text[pos - 1] = ch;
        return *this;
    }
};

class Sandbox {
public:
    Sandbox() {
        std::filesystem::create_directory(dir.file("BIN"));
        std::filesystem::copy_file(mirntest::binDir() + "/MIRNAN", exe());
    }
    std::string exe() const { return dir.file("BIN/MIRNAN"); }
    std::string host(const std::string& name) const { return dir.file(name); }
    void write(const std::string& name, const std::string& bytes) const {
        mirntest::writeFile(dir.file(name), bytes);
    }
    std::map<std::string, std::string> env(std::map<std::string, std::string> more = {}) const {
        more["MIRN_DRIVE_C"] = dir.path();
        more["ACAD"] = "\x01";
        more["NO_COLOR"] = "\x01";
        return more;
    }
    // A run with the seven arguments of the workbench.
    mirntest::HeadlessRun run(const std::string& source, const Options& options,
                              const std::string& report, const std::string& keys,
                              std::map<std::string, std::string> more = {},
                              const std::string& width = "80", const std::string& length = "66") {
        return mirntest::runHeadless(exe(), {source, width, length, "0", "0", options.text, report},
                                     keys, dumps.path(), env(std::move(more)), dir.path());
    }
    mirntest::TempDir dir;
    mirntest::TempDir dumps;
};

// The last row of a dump (the message row).
inline std::string lastRow(const mirntest::HeadlessRun& r) {
    return r.text.empty() ? std::string() : r.text.back();
}
inline std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace antest
