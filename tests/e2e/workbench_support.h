// A sandbox for whole-workbench runs: drive C: is a temporary folder holding the program
// directory C:\MIRN (the workbench linked in) and the LISP directory C:\LISP, where it starts.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace wbtest {

struct Sandbox {
    mirntest::TempDir dir;
    std::string c;      // host folder of drive C:
    std::string prog;   // host folder of C:\MIRN
    std::string lisp;   // host folder of C:\LISP

    explicit Sandbox(const std::vector<std::string>& programs = {"MIRNWB"}) {
        namespace fs = std::filesystem;
        c = dir.path() + "/c";
        prog = c + "/MIRN";
        lisp = c + "/LISP";
        fs::create_directories(prog);
        fs::create_directories(lisp);
        for (const std::string& p : programs) {
            std::error_code ec;
            fs::create_hard_link(mirntest::binDir() + "/" + p, prog + "/" + p, ec);
            if (ec) fs::copy_file(mirntest::binDir() + "/" + p, prog + "/" + p);
        }
    }
    std::map<std::string, std::string> env() const {
        return {{"MIRN_DRIVE_C", c}, {"MIRN_MONO", "\x01"}, {"NO_COLOR", "\x01"}};
    }
    mirntest::HeadlessRun run(const std::string& keys, const std::vector<std::string>& args = {}) {
        return mirntest::runHeadless(prog + "/MIRNWB", args, keys, dir.path(), env(), lisp);
    }
};

}  // namespace wbtest
