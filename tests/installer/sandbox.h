// A sandbox drive C: for whole MIRNIN runs: a fake CAD folder (C:\ACAD with ACAD.PGP and
// ACAD.LSP) and a distribution folder (C:\DIST) with stand-ins for the five programs,
// MIRNWB.PIF and EXTERNAL.SYM. The installer is started in C:\DIST, as a user would.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace insttest {

inline std::string fixture(const std::string& name) {
    return mirntest::readFile(mirntest::testsDir() + "/installer/fixtures/" + name);
}

class InstallBox {
public:
    InstallBox() {
        namespace fs = std::filesystem;
        fs::create_directories(path("ACAD"));
        fs::create_directories(path("DIST"));
        mirntest::writeFile(path("ACAD/ACAD.PGP"), fixture("ACAD.PGP"));
        mirntest::writeFile(path("ACAD/ACAD.LSP"), fixture("ACAD.LSP"));
        for (const char* name : {"MIRNAN", "MIRNCK", "MIRNIN", "MIRNSU", "MIRNWB"}) {
            mirntest::writeFile(path(std::string("DIST/") + name),
                                std::string("#!/bin/sh\n# stand-in for ") + name + "\n");
            ::chmod(path(std::string("DIST/") + name).c_str(), 0755);
        }
        // The distribution's own program information file, as the build makes it.
        fs::copy_file(mirntest::binDir() + "/MIRNWB.PIF", path("DIST/MIRNWB.PIF"));
        mirntest::writeFile(path("DIST/EXTERNAL.SYM"), "MYFUNC\r\nMYVAR\r\n");
    }

    std::string root() const { return drive_.path(); }
    std::string path(const std::string& rel) const { return drive_.path() + "/" + rel; }
    std::string read(const std::string& rel) const { return mirntest::readFile(path(rel)); }
    void write(const std::string& rel, const std::string& bytes) const {
        mirntest::writeFile(path(rel), bytes);
    }
    bool exists(const std::string& rel) const { return mirntest::fileExists(path(rel)); }

    // A headless run of MIRNIN started in C:\DIST (or another folder of the drive).
    mirntest::HeadlessRun run(const std::string& keys, const std::string& startIn = "DIST",
                              std::map<std::string, std::string> env = {}) const {
        env["MIRN_DRIVE_C"] = drive_.path();
        return mirntest::runHeadless(mirntest::binDir() + "/MIRNIN", {}, keys, dumps_.path(), env,
                                     path(startIn));
    }

    // The same run on a disk that fills up: no file may grow past `blocks` × 512 bytes (writes
    // past it fail with EFBIG, SIGXFSZ being ignored).
    mirntest::HeadlessRun runOnFullDisk(const std::string& keys, int blocks) const {
        const std::string script =
            "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec \"$0\"";
        return mirntest::runHeadless("/bin/sh", {"-c", script, mirntest::binDir() + "/MIRNIN"},
                                     keys, dumps_.path(), {{"MIRN_DRIVE_C", drive_.path()}},
                                     path("DIST"));
    }

private:
    mirntest::TempDir drive_;
    mirntest::TempDir dumps_;
};

// Key scripts of the usual answers.
// A full installation into C:\MIRN (created), every other question at its default.
inline const std::string kInstallKeys =
    R"(Enter "C:\MIRN" Enter C Enter Enter Enter Enter Enter Enter Enter Enter Enter)";
// Configuration of C:\MIRN with every default; `removeOld` answers the remove-old question.
inline std::string configKeys(bool removeOld) {
    return std::string(R"(c Enter "C:\MIRN" Enter Enter Enter Enter Enter Enter Enter )") +
           (removeOld ? "Enter" : "n Enter") + " Enter";
}

inline std::string screenText(const mirntest::HeadlessRun& run) {
    std::string all;
    for (const std::string& row : run.text) all += row + "\n";
    return all;
}

}  // namespace insttest
