// A program directory of its own for one MIRNSU run: a copy of the program in a fresh folder,
// which is also drive C:, so MIRN.CFG lives there and parallel tests never share it.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace setuptest {

class Sandbox {
public:
    Sandbox() {
        std::filesystem::copy_file(mirntest::binDir() + "/MIRNSU", dir_.file("MIRNSU"));
    }
    const mirntest::TempDir& dir() const { return dir_; }
    std::string exe() const { return dir_.file("MIRNSU"); }
    std::string cfgPath() const { return dir_.file("MIRN.CFG"); }
    std::string cfg() const { return mirntest::readFile(cfgPath()); }
    void writeCfg(const std::string& bytes) const { mirntest::writeFile(cfgPath(), bytes); }

    // A headless run with a key script; the screen dump is the last screen.
    mirntest::HeadlessRun run(const std::string& keys, const std::vector<std::string>& args = {},
                              std::map<std::string, std::string> env = {}) const {
        env["MIRN_DRIVE_C"] = dir_.path();
        return mirntest::runHeadless(exe(), args, keys, dir_.path(), env, dir_.path());
    }

private:
    mirntest::TempDir dir_;
};

}  // namespace setuptest
