// MIRNIN as a whole program, headless, on a sandbox drive C: with a fake CAD folder.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/installer/sandbox.h"

namespace {

using insttest::InstallBox;
using insttest::screenText;

// A screen row without its trailing blanks.
std::string row(const mirntest::HeadlessRun& run, size_t index) {
    std::string r = run.text.at(index);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string dumpOf(const mirntest::HeadlessRun& run) {
    std::string out;
    for (const std::string& row : run.text) out += row + "\n";
    out += "\n";
    for (const std::string& row : run.attrs) out += row + "\n";
    return out;
}

TEST(InstallerRun, FullInstallationWithDefaultAnswers) {
    InstallBox box;
    const auto run = box.run(insttest::kInstallKeys);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(mirntest::compareGolden("installer/golden/full/screen.txt", dumpOf(run)), "");
    EXPECT_EQ(mirntest::compareGolden("installer/golden/full/ACAD.PGP", box.read("ACAD/ACAD.PGP")), "");
    EXPECT_EQ(mirntest::compareGolden("installer/golden/full/ACAD.LSP", box.read("ACAD/ACAD.LSP")), "");
    EXPECT_EQ(mirntest::compareGolden("installer/golden/full/MIRN.LSP", box.read("MIRN/MIRN.LSP")), "");
    EXPECT_EQ(mirntest::compareGolden("installer/golden/full/MIRNXM.SCR", box.read("MIRN/MIRNXM.SCR")), "");
    EXPECT_EQ(mirntest::compareGolden("installer/golden/full/MIRN.BAT", box.read("MIRN/MIRN.BAT")), "");
    // The originals are kept byte for byte as backups.
    EXPECT_EQ(box.read("ACAD/ACAD_PGP.OLD"), insttest::fixture("ACAD.PGP"));
    EXPECT_EQ(box.read("ACAD/ACAD_LSP.OLD"), insttest::fixture("ACAD.LSP"));
    // Every distribution file is copied whole; the programs stay runnable.
    for (const char* name : {"MIRNAN", "MIRNCK", "MIRNIN", "MIRNSU", "MIRNWB", "MIRNWB.PIF",
                             "EXTERNAL.SYM"}) {
        EXPECT_EQ(box.read(std::string("MIRN/") + name), box.read(std::string("DIST/") + name))
            << name;
    }
    struct stat st{};
    ASSERT_EQ(::stat(box.path("MIRN/MIRNWB").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    // The record of the run stays on standard output after the display closes.
    EXPECT_NE(run.result.out.find("Installation is complete."), std::string::npos);
}

struct SecondRunCase {
    const char* name;
    bool removeOld;
    size_t blocks;
};

class InstallerSecondRun : public ::testing::TestWithParam<SecondRunCase> {};

TEST_P(InstallerSecondRun, KeepsOneEntryAndEveryBackup) {
    InstallBox box;
    ASSERT_EQ(box.run(insttest::kInstallKeys).result.exitCode, 0);
    const std::string firstPgp = box.read("ACAD/ACAD.PGP");
    const std::string firstLsp = box.read("ACAD/ACAD.LSP");

    const auto run = box.run(insttest::configKeys(GetParam().removeOld));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NE(screenText(run).find("CHANGING CONFIGURATION  01/01/24"), std::string::npos);
    const std::string pgp = box.read("ACAD/ACAD.PGP");
    EXPECT_EQ(count(pgp, "MIRN!"), 1u) << pgp;
    EXPECT_EQ(pgp, firstPgp);   // the entry is dropped and appended again
    // Both backups of each file are kept byte for byte: the user's originals and the files
    // as the first run left them.
    EXPECT_EQ(box.read("ACAD/ACAD_PGP.000"), insttest::fixture("ACAD.PGP"));
    EXPECT_EQ(box.read("ACAD/ACAD_PGP.OLD"), firstPgp);
    EXPECT_EQ(box.read("ACAD/ACAD_LSP.OLD"), insttest::fixture("ACAD.LSP"));
    EXPECT_EQ(box.read("ACAD/ACAD_LSP.000"), firstLsp);
    EXPECT_FALSE(box.exists("ACAD/ACAD_LSP.001"));
    // The closing screen says where each of them lies.
    EXPECT_EQ(row(run, 2), " Installation is complete.  If you wish to print a record of this installation,");
    EXPECT_EQ(row(run, 5), " C:\\ACAD\\ACAD_PGP.000 is the earlier ACAD_PGP.OLD.");
    EXPECT_EQ(row(run, 6), " C:\\ACAD\\ACAD_PGP.OLD holds ACAD.PGP as it was.");
    EXPECT_EQ(row(run, 7), " C:\\ACAD\\ACAD_LSP.000 holds ACAD.LSP as it was.");
    EXPECT_EQ(row(run, 8), "");

    const std::string lsp = box.read("ACAD/ACAD.LSP");
    EXPECT_EQ(count(lsp, ";MIRN Version 2.11 Installation begins."), GetParam().blocks) << lsp;
    EXPECT_EQ(count(lsp, "(defun C:MNLOAD (/ fh1 s1)"), GetParam().blocks) << lsp;
    if (GetParam().removeOld) EXPECT_EQ(lsp, firstLsp);
    else EXPECT_EQ(lsp.substr(0, firstLsp.size()), firstLsp);
}

INSTANTIATE_TEST_SUITE_P(RemoveOld, InstallerSecondRun,
                         ::testing::Values(SecondRunCase{"On", true, 1},
                                           SecondRunCase{"Off", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// More backups than the closing screen has rows: the last row says how many are not listed.
TEST(InstallerRun, ClosingScreenCountsTheBackupsItCannotList) {
    InstallBox box;
    for (const char* folder : {"ACAD2", "ACAD3"}) {
        std::filesystem::create_directories(box.path(folder));
        box.write(std::string(folder) + "/ACAD.PGP", insttest::fixture("ACAD.PGP"));
        box.write(std::string(folder) + "/ACAD.LSP", insttest::fixture("ACAD.LSP"));
    }
    // Two more confirmations for each of the two files.
    const auto run = box.run(insttest::kInstallKeys + " Enter Enter Enter Enter");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    for (size_t r = 5; r <= 8; ++r) EXPECT_TRUE(row(run, r).ends_with(" as it was.")) << row(run, r);
    EXPECT_EQ(row(run, 9), " 2 more backups lie beside their files.");
    for (const char* folder : {"ACAD", "ACAD2", "ACAD3"}) {
        EXPECT_EQ(box.read(std::string(folder) + "/ACAD_PGP.OLD"), insttest::fixture("ACAD.PGP"));
        EXPECT_EQ(box.read(std::string(folder) + "/ACAD_LSP.OLD"), insttest::fixture("ACAD.LSP"));
    }
}

TEST(InstallerRun, ProtectedAcadLspIsLeftUntouched) {
    InstallBox box;
    const std::string protectedText = "AutoCAD Protected Lisp File\r\n\x01\x02\xfe binary\r\n";
    box.write("ACAD/ACAD.LSP", protectedText);
    const auto run = box.run(std::string(insttest::kInstallKeys));
    // The script ends at the "Press any key" of the protected-file message.
    EXPECT_EQ(run.result.exitCode, 99);
    const std::string screen = screenText(run);
    EXPECT_NE(screen.find(" C:\\ACAD\\ACAD.LSP is a protected file."), std::string::npos) << screen;
    EXPECT_NE(screen.find(" Press any key to continue."), std::string::npos) << screen;

    InstallBox again;
    again.write("ACAD/ACAD.LSP", protectedText);
    const auto done = again.run(insttest::kInstallKeys + " Space");
    ASSERT_EQ(done.result.exitCode, 0) << done.result.err;
    EXPECT_EQ(again.read("ACAD/ACAD.LSP"), protectedText);
    EXPECT_FALSE(again.exists("ACAD/ACAD_LSP.OLD"));
    EXPECT_NE(screenText(done).find(" MIRN not installed in ACAD.LSP file(s)."), std::string::npos);
    EXPECT_TRUE(again.exists("MIRN/MIRN.LSP"));
}

TEST(InstallerRun, ConfigurationAsksAgainForAFolderWithoutTheWorkbench) {
    InstallBox box;
    const auto run = box.run(R"(c Enter "C:\ACAD" Enter)");
    EXPECT_EQ(run.result.exitCode, 99);
    const std::string screen = screenText(run);
    EXPECT_NE(screen.find(" MIRNWB.EXE not found in C:\\ACAD.  Retry or Quit? [R/q]"),
              std::string::npos)
        << screen;

    // Retry asks the whole question again; Quit ends the installer.
    const auto retry = box.run(R"(c Enter "C:\ACAD" Enter Enter)");
    EXPECT_NE(screenText(retry).find(" MIRN Directory: C:\\DIST"), std::string::npos)
        << screenText(retry);
    const auto quit = box.run(R"(c Enter "C:\ACAD" Enter q Enter)");
    EXPECT_EQ(quit.result.exitCode, 0);
    EXPECT_EQ(row(quit, 0), " MIRN Installation aborted.");
    EXPECT_EQ(box.read("ACAD/ACAD.PGP"), insttest::fixture("ACAD.PGP"));
}

TEST(InstallerRun, InstallingIntoTheStartDirectoryCopiesNothing) {
    InstallBox box;
    // The drive search offers C:\DIST, where MIRNWB.EXE lies: Enter takes it.
    const auto run = box.run("Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::string row11 = run.text.at(10);
    EXPECT_EQ(row11.substr(0, 32), std::string(24, ' ') + "CHANGING");
    EXPECT_NE(row11.find("CHANGING CONFIGURATION  01/01/24"), std::string::npos) << row11;
    const std::string screen = screenText(run);
    EXPECT_EQ(screen.find("Copied files"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("MIRN files installed"), std::string::npos) << screen;
    EXPECT_TRUE(box.exists("DIST/MIRN.BAT"));
    EXPECT_EQ(box.read("DIST/MIRNWB"), "#!/bin/sh\n# stand-in for MIRNWB\n");
}

TEST(InstallerRun, MissingPifStopsWithCopyErrorOne) {
    InstallBox box;
    std::filesystem::remove(box.path("DIST/MIRNWB.PIF"));
    const auto run = box.run(insttest::kInstallKeys);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(row(run, 0), " Error #1 copying C:\\DIST\\MIRNWB.PIF to path C:\\MIRN.");
    EXPECT_EQ(row(run, 1), " Installation halted.  Correct the problem and run MIRNIN again or manually");
    EXPECT_EQ(row(run, 2), " install MIRN.");
    EXPECT_EQ(box.read("ACAD/ACAD.PGP"), insttest::fixture("ACAD.PGP"));
    EXPECT_TRUE(box.exists("MIRN/MIRNWB"));   // the files before it were copied
}

TEST(InstallerRun, MissingProgramFileAbortsTheInstallation) {
    InstallBox box;
    std::filesystem::remove(box.path("DIST/MIRNCK"));
    const auto run = box.run("Enter");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(row(run, 5), " One or more is missing - INSTALLATION ABORTED.");
}

TEST(InstallerRun, MemoryReserveRange) {
    const std::string head = R"(Enter "C:\MIRN" Enter C Enter )";
    for (const char* refused : {"239999", "640001"}) {
        InstallBox box;
        const auto run = box.run(head + "\"" + refused + "\" Enter");
        EXPECT_EQ(run.result.exitCode, 99);
        EXPECT_EQ(row(run, 9), " Please enter value within range.") << refused;
        EXPECT_EQ(row(run, 8), " MIRN memory reserve:") << refused;
    }
    InstallBox box;
    const auto run = box.run(head + R"("450001" Enter Enter Enter Enter Enter Enter Enter Enter)");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NE(screenText(run).find(" Memory reserve set to 450001 bytes."), std::string::npos);
    EXPECT_NE(box.read("ACAD/ACAD.PGP").find("MIRN!,C:\\MIRN\\MIRNWB,450001,,0\r\n"),
              std::string::npos);
}

TEST(InstallerRun, CtrlCTypedAheadEndsAtOnce) {
    InstallBox box;
    const auto run = box.run("ahead:C-C Enter");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(row(run, 0), "^C");
    EXPECT_EQ(row(run, 1), "MIRN installation aborted.");
    EXPECT_FALSE(box.exists("ACAD/ACAD_PGP.OLD"));
    // And at any question later on.
    const auto later = box.run(R"(Enter "C:\MIRN" Enter C Enter C-C)");
    EXPECT_EQ(later.result.exitCode, 0);
    EXPECT_EQ(row(later, 1), "MIRN installation aborted.");
}

TEST(InstallerRun, ParenthesisErrorInOldRoutineRestoresAcadLsp) {
    InstallBox box;
    const std::string broken = "(setq a 1)\r\n(defun C:MIRN ()\r\n  (princ)))\r\n(setq b 2)\r\n";
    box.write("ACAD/ACAD.LSP", broken);
    const auto run = box.run(insttest::kInstallKeys);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(row(run, 3), " Found parentheses error in existing C:MIRN routine in your ACAD.LSP file.");
    EXPECT_EQ(row(run, 4), " Manually remove C:MIRN from your ACAD.LSP file and run MIRNIN again.");
    EXPECT_EQ(box.read("ACAD/ACAD.LSP"), broken);
    EXPECT_EQ(box.read("ACAD/ACAD_LSP.OLD"), broken);
}

TEST(InstallerRun, NoAcadFilesAsksWhereToCreateThem) {
    InstallBox box;
    std::filesystem::remove(box.path("ACAD/ACAD.PGP"));
    std::filesystem::remove(box.path("ACAD/ACAD.LSP"));
    // ACAD.PGP: the program directory is offered; ACAD.LSP: the ACAD.PGP folder is offered.
    const auto run = box.run(
        R"(Enter "C:\MIRN" Enter C Enter Enter Enter Enter Enter "C:\ACAD" Enter Enter Enter Enter)");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(box.read("ACAD/ACAD.PGP"), "MIRN!,C:\\MIRN\\MIRNWB,280000,,0\r\n");
    const std::string lsp = box.read("ACAD/ACAD.LSP");
    EXPECT_EQ(lsp.substr(0, 41), ";MIRN Version 2.11 Installation begins.\r\n");
    EXPECT_EQ(lsp.substr(41), box.read("MIRN/MIRN.LSP") + ";MIRN Version 2.11 Installation ends.\r\n");
}

TEST(InstallerRun, TypedDirectoryIsUpperCasedAndCutToDosNames) {
    InstallBox box;
    const auto run = box.run(R"(Enter "c:\mirnprogramfiles.longext" Enter c Enter C-C)");
    EXPECT_TRUE(std::filesystem::is_directory(box.path("MIRNPROG.LON")));
    // Ctrl+C at the memory reserve: the banner was set before it, nothing was edited.
    EXPECT_EQ(row(run, 1), "MIRN installation aborted.");
    EXPECT_EQ(box.read("ACAD/ACAD.PGP"), insttest::fixture("ACAD.PGP"));
    EXPECT_TRUE(box.exists("MIRNPROG.LON/MIRNWB"));
}

TEST(InstallerRun, FieldEditingKeys) {
    InstallBox box;
    // 280000 is replaced by the first key; Home, overwrite, End, Ins, Backspace edit the rest.
    const auto run = box.run(
        R"(Enter "C:\MIRN" Enter C Enter "45" Home "3" End "0000" Home Ins "4" End BkSp "1" Enter)"
        " Enter Enter n Enter n Enter");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::string screen = screenText(run);
    EXPECT_NE(screen.find(" Memory reserve set to 435001 bytes."), std::string::npos) << screen;
    EXPECT_NE(screen.find(" MIRN not installed in ACAD.PGP file(s)."), std::string::npos);
    EXPECT_NE(screen.find(" MIRN not installed in ACAD.LSP file(s)."), std::string::npos);
    EXPECT_EQ(box.read("ACAD/ACAD.PGP"), insttest::fixture("ACAD.PGP"));
    EXPECT_FALSE(box.exists("ACAD/ACAD_PGP.OLD"));
}

TEST(InstallerRun, EachFoundAcadPgpIsConfirmed) {
    InstallBox box;
    std::filesystem::create_directories(box.path("ACAD2"));
    box.write("ACAD2/ACAD.PGP", "SH,,25000,*OS Command: ,0\r\n");
    const std::string upToQuestion = R"(Enter "C:\MIRN" Enter C Enter Enter Enter Enter Enter)";
    const auto asked = box.run(upToQuestion);
    EXPECT_EQ(row(asked, 2), " File (1) of (2) ACAD.PGP files found.");
    EXPECT_EQ(row(asked, 3), " Install MIRN in C:\\ACAD\\ACAD.PGP? [Y/n]");

    InstallBox fresh;
    std::filesystem::create_directories(fresh.path("ACAD2"));
    fresh.write("ACAD2/ACAD.PGP", "SH,,25000,*OS Command: ,0\r\n");
    const auto run = fresh.run(upToQuestion + " n Enter Enter Enter Enter Enter");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(fresh.read("ACAD/ACAD.PGP"), insttest::fixture("ACAD.PGP"));
    EXPECT_EQ(fresh.read("ACAD2/ACAD.PGP"),
              "SH,,25000,*OS Command: ,0\r\nMIRN!,C:\\MIRN\\MIRNWB,280000,,0\r\n");
    EXPECT_NE(screenText(run).find(" MIRN installed in ACAD.PGP file(s)."), std::string::npos);
}

TEST(InstallerRun, ADriveMappedOntoAFolderOfAnotherFindsNothingTwice) {
    InstallBox box;
    // D: is the CAD folder of drive C: (a short drive for a deep folder): one file, one question.
    const std::map<std::string, std::string> env{{"MIRN_DRIVE_D", box.path("ACAD")}};
    const auto asked =
        box.run(R"(Enter "C:\MIRN" Enter C Enter Enter Enter Enter Enter)", "DIST", env);
    EXPECT_EQ(row(asked, 2), " File (1) of (1) ACAD.PGP files found.");
    EXPECT_EQ(row(asked, 3), " Install MIRN in C:\\ACAD\\ACAD.PGP? [Y/n]");

    // A second edit of the same files would leave the once-edited ACAD.LSP as its backup.
    InstallBox full;
    const auto run =
        full.run(insttest::kInstallKeys, "DIST", {{"MIRN_DRIVE_D", full.path("ACAD")}});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(full.read("ACAD/ACAD_PGP.OLD"), insttest::fixture("ACAD.PGP"));
    EXPECT_EQ(full.read("ACAD/ACAD_LSP.OLD"), insttest::fixture("ACAD.LSP"));
    EXPECT_FALSE(full.exists("ACAD/ACAD_PGP.000"));
}

TEST(InstallerRun, FileErrorEndsWithItsStepNumber) {
    InstallBox box;
    // Every numbered backup name is taken: moving ACAD_PGP.OLD aside fails.
    box.write("ACAD/ACAD_PGP.OLD", "older\r\n");
    for (int n = 0; n <= 998; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ACAD/ACAD_PGP.%03d", n);
        box.write(name, "x");
    }
    const auto run = box.run(insttest::kInstallKeys);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(row(run, 2), " Sorry, MIRNIN has been aborted: File error 2.");
    EXPECT_EQ(box.read("ACAD/ACAD.PGP"), insttest::fixture("ACAD.PGP"));
    EXPECT_EQ(box.read("ACAD/ACAD_PGP.OLD"), "older\r\n");
    EXPECT_EQ(box.read("ACAD/ACAD.LSP"), insttest::fixture("ACAD.LSP"));
}

}  // namespace

namespace {

// Text of `size` bytes in CR LF lines, none of them empty or a MIRN! entry.
std::string linesOfSize(const std::string& head, size_t size) {
    std::string text = head;
    for (int n = 0; text.size() < size; ++n) text += "X" + std::to_string(n) + ",ECHO,8000,,0\r\n";
    text.resize(size - 2);
    text += "\r\n";
    return text;
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct FullDiskCase {
    const char* name;
    const char* bigFile;            // the file that no longer fits once edited
    int step;                       // the file error
    std::vector<std::string> acad;  // the CAD folder afterwards
};

class InstallerFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

}  // namespace

// The disk fills up while an AutoCAD file is rewritten: the file stays byte for byte as it
// was, no partial file is left, and the message says so and where the backup copy is.
TEST_P(InstallerFullDisk, LeavesTheAcadFilesAsTheyWere) {
    const FullDiskCase& c = GetParam();
    InstallBox box;
    // 40 blocks of 512 bytes: the big file and its backup copy fit, its edited form does not.
    const std::string big = linesOfSize("", 20470);
    box.write(std::string("ACAD/") + c.bigFile, big);
    const std::string pgp = box.read("ACAD/ACAD.PGP");
    const std::string lsp = box.read("ACAD/ACAD.LSP");

    const auto run = box.runOnFullDisk(insttest::kInstallKeys, 40);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::string file = std::string("C:\\ACAD\\") + c.bigFile;
    const std::string backup = std::string("C:\\ACAD\\") +
                               (std::string(c.bigFile) == "ACAD.PGP" ? "ACAD_PGP.OLD" : "ACAD_LSP.OLD");
    EXPECT_EQ(row(run, 2), " Sorry, MIRNIN has been aborted: File error " + std::to_string(c.step) + ".");
    EXPECT_EQ(row(run, 3), " " + file + " is unchanged.");
    EXPECT_EQ(row(run, 4), " The copy made before editing is " + backup + ".");
    // The file that did not fit is as it was; so is ACAD.LSP when ACAD.PGP did not fit.
    EXPECT_EQ(box.read(std::string("ACAD/") + c.bigFile), big);
    EXPECT_EQ(box.read("ACAD/ACAD.LSP"), lsp);
    if (std::string(c.bigFile) == "ACAD.PGP") {
        EXPECT_EQ(box.read("ACAD/ACAD.PGP"), pgp);
    }
    EXPECT_EQ(entriesOf(box.path("ACAD")), c.acad);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InstallerFullDisk,
    ::testing::Values(
        // The copied lines fit; the entry line goes past the limit.
        FullDiskCase{"Pgp", "ACAD.PGP", 16, {"ACAD.LSP", "ACAD.PGP", "ACAD_PGP.OLD"}},
        // ACAD.PGP is edited; the block goes past the limit in ACAD.LSP.
        FullDiskCase{"Lsp", "ACAD.LSP", 35,
                     {"ACAD.LSP", "ACAD.PGP", "ACAD_LSP.OLD", "ACAD_PGP.OLD"}}),
    [](const auto& info) { return std::string(info.param.name); });
