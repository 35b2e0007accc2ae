// ACAD.PGP and ACAD.LSP editing, the block, the generated files and the file copy, on a
// sandbox drive C:.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/acadfiles.h"
#include "installer/copyfiles.h"
#include "tests/support/harness.h"

namespace {

using mirnin::blockLines;
using mirnin::editAcadLsp;
using mirnin::installInPgp;
using mirnin::IntegrationSettings;

// Each test gets a fresh temporary folder as drive C:, named through MIRN_DRIVE_C, with an empty
// ACAD folder in it. That is why the DOS paths given to the installer, such as C:\ACAD, resolve
// inside the sandbox. TearDown unsets the variable so later tests never see a drive that has been
// removed.
class AcadFiles : public ::testing::Test {
protected:
    mirntest::TempDir drive;
    void SetUp() override {
        setenv("MIRN_DRIVE_C", drive.path().c_str(), 1);
        std::filesystem::create_directories(drive.file("ACAD"));
    }
    void TearDown() override { unsetenv("MIRN_DRIVE_C"); }
    // read and write take host paths relative to the sandbox, with forward slashes.
    // "ACAD/ACAD.PGP" here is the host side of C:\ACAD\ACAD.PGP as the installer sees it.
    std::string read(const std::string& rel) { return mirntest::readFile(drive.file(rel)); }
    void write(const std::string& rel, const std::string& bytes) {
        mirntest::writeFile(drive.file(rel), bytes);
    }
    // Both helpers use the default settings and program folder C:\MIRN. marked() puts the begin
    // and end markers, each with CRLF, around the joined block; the result is the exact text
    // expected wherever the installer writes its block.
    std::string block() { return mirnin::joinLines(blockLines(IntegrationSettings{}, "C:\\MIRN")); }
    std::string marked() {
        return std::string(mirnin::kBeginMarker) + "\r\n" + block() + std::string(mirnin::kEndMarker) +
               "\r\n";
    }
};

TEST_F(AcadFiles, PgpBackupsAreNumberedAndEntriesReplaced) {
    // Trace: the blank line and the line "  \x01mIrN!,old" (leading spaces and a control byte,
    // mixed case) are dropped. MIRNX stays, since sharing the prefix is not a match. The entry is
    // then appended, which gives `first`.
    const std::string entry = "MIRN!,C:\\MIRN\\MIRNWB,280000,,0";
    const std::string original = "A,B,1,,0\r\n\r\n  \x01mIrN!,old,1,,0\r\nMIRNX,keep,1,,0\r\n";
    write("ACAD/ACAD.PGP", original);
    ::chmod(drive.file("ACAD/ACAD.PGP").c_str(), 0640);
    ASSERT_TRUE(installInPgp("C:\\ACAD", entry).ok());
    const std::string first = "A,B,1,,0\r\nMIRNX,keep,1,,0\r\n" + entry + "\r\n";
    EXPECT_EQ(read("ACAD/ACAD.PGP"), first);
    EXPECT_EQ(read("ACAD/ACAD_PGP.OLD"), original);
    struct stat st{};
    ASSERT_EQ(::stat(drive.file("ACAD/ACAD.PGP").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // The content stays `first` after two more runs, so the edit repeats cleanly. The backups
    // shift: run 2 moves the original from .OLD to .000 and writes `first` to .OLD; run 3 moves
    // that to .001. ACAD_PGP.OLD therefore always holds the latest earlier version.
    ASSERT_TRUE(installInPgp("C:\\ACAD", entry).ok());
    ASSERT_TRUE(installInPgp("C:\\ACAD", entry).ok());
    EXPECT_EQ(read("ACAD/ACAD.PGP"), first);
    EXPECT_EQ(read("ACAD/ACAD_PGP.000"), original);
    EXPECT_EQ(read("ACAD/ACAD_PGP.001"), first);
    EXPECT_EQ(read("ACAD/ACAD_PGP.OLD"), first);
}

// The first free name of a backup series; a name held by anything (also a folder) is taken.
struct FreeNameCase {
    const char* name;
    // A name ending in "/" is made as a folder, not a file, to show that a folder also takes the
    // name.
    std::vector<std::string> taken;   // under ACAD/
    bool withOld;
    std::string expected;             // "" when every name is taken
};

// Mixing in the fixture gives each parameter case its own empty drive, so names taken in one case
// never leak into the next.
class FreeBackupName : public AcadFiles, public ::testing::WithParamInterface<FreeNameCase> {};

TEST_P(FreeBackupName, IsTheFirstNameNoFileHolds) {
    for (const std::string& name : GetParam().taken) {
        if (name.ends_with("/")) std::filesystem::create_directories(drive.file("ACAD/" + name));
        else write("ACAD/" + name, "x");
    }
    // Traced cases: OLD comes first when withOld is set. Case does not matter (acad_lsp.old blocks
    // it). GapFirst gives .000 because the lowest free number wins, not the one after the highest.
    // Another series' names are ignored.
    EXPECT_EQ(mirnin::freeBackupName("C:\\ACAD", "ACAD_LSP", GetParam().withOld),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeBackupName,
    ::testing::Values(
        FreeNameCase{"NoneYet", {}, true, "C:\\ACAD\\ACAD_LSP.OLD"},
        FreeNameCase{"OldTaken", {"ACAD_LSP.OLD"}, true, "C:\\ACAD\\ACAD_LSP.000"},
        FreeNameCase{"LowerCaseOldTaken", {"acad_lsp.old"}, true, "C:\\ACAD\\ACAD_LSP.000"},
        FreeNameCase{"FolderTaken", {"ACAD_LSP.OLD/"}, true, "C:\\ACAD\\ACAD_LSP.000"},
        FreeNameCase{"Next", {"ACAD_LSP.OLD", "ACAD_LSP.000", "ACAD_LSP.001"}, true,
                     "C:\\ACAD\\ACAD_LSP.002"},
        FreeNameCase{"GapFirst", {"ACAD_LSP.OLD", "ACAD_LSP.001"}, true,
                     "C:\\ACAD\\ACAD_LSP.000"},
        FreeNameCase{"WithoutOld", {}, false, "C:\\ACAD\\ACAD_LSP.000"},
        FreeNameCase{"OtherSeriesIgnored", {"ACAD_PGP.OLD", "ACAD_PGP.000"}, true,
                     "C:\\ACAD\\ACAD_LSP.OLD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcadFiles, FreeBackupNameEndsAt998) {
    write("ACAD/ACAD_LSP.OLD", "x");
    // Together with .OLD this fills .000 through .997, so .998 is the only free name. Once .998 is
    // taken as well, the empty result shows that the series has no name past .998.
    for (int n = 0; n <= 997; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ACAD/ACAD_LSP.%03d", n);
        write(name, "x");
    }
    EXPECT_EQ(mirnin::freeBackupName("C:\\ACAD", "ACAD_LSP", true), "C:\\ACAD\\ACAD_LSP.998");
    write("ACAD/ACAD_LSP.998", "x");
    EXPECT_EQ(mirnin::freeBackupName("C:\\ACAD", "ACAD_LSP", true), "");
}

// Every edit of ACAD.LSP keeps the backups before it: the original stays in ACAD_LSP.OLD and
// each later copy takes the next number.
TEST_F(AcadFiles, LspBackupsAreNeverReplaced) {
    const std::string original = "(setq a 1)\r\n";
    write("ACAD/ACAD.LSP", original);
    const auto block = blockLines(IntegrationSettings{}, "C:\\MIRN");
    std::vector<std::string> before;
    // before[i] is the file as it stood before edit i. With remove-old off, each edit grows the
    // file, so each backup differs. Unlike ACAD.PGP, nothing is moved: each backup is a Copy of
    // ACAD.LSP under the next free name.
    for (const char* expected : {"ACAD_LSP.OLD", "ACAD_LSP.000", "ACAD_LSP.001"}) {
        before.push_back(read("ACAD/ACAD.LSP"));
        const mirnin::FileOutcome outcome = editAcadLsp("C:\\ACAD", block, false);
        ASSERT_TRUE(outcome.ok()) << expected;
        ASSERT_EQ(outcome.backups.size(), 1u);
        EXPECT_EQ(outcome.backups[0].kind, mirnin::Backup::Kind::Copy);
        EXPECT_EQ(outcome.backups[0].path, std::string("C:\\ACAD\\") + expected);
        EXPECT_EQ(outcome.backups[0].of, "ACAD.LSP");
    }
    EXPECT_EQ(read("ACAD/ACAD_LSP.OLD"), original);
    EXPECT_EQ(read("ACAD/ACAD_LSP.000"), before[1]);
    EXPECT_EQ(read("ACAD/ACAD_LSP.001"), before[2]);
    EXPECT_NE(before[1], before[2]);   // remove-old off: each edit adds a block
}

TEST_F(AcadFiles, LspWithEveryBackupNameTakenFailsBeforeTouchingAnything) {
    write("ACAD/ACAD.LSP", "(setq a 1)\r\n");
    write("ACAD/ACAD_LSP.OLD", "old\r\n");
    // With .OLD and .000 through .998 all present, no backup name is free. The edit stops at step
    // 4 and writes nothing, as the three unchanged files below show.
    for (int n = 0; n <= 998; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ACAD/ACAD_LSP.%03d", n);
        write(name, "x");
    }
    const mirnin::FileOutcome outcome =
        editAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN"), true);
    EXPECT_EQ(outcome.step, 4);
    EXPECT_EQ(outcome.state, std::vector<std::string>{" C:\\ACAD\\ACAD.LSP is unchanged."});
    EXPECT_EQ(read("ACAD/ACAD.LSP"), "(setq a 1)\r\n");
    EXPECT_EQ(read("ACAD/ACAD_LSP.OLD"), "old\r\n");
    EXPECT_EQ(read("ACAD/ACAD_LSP.998"), "x");
}

// ACAD.PGP tells which backup it moved and which it made.
TEST_F(AcadFiles, PgpReportsItsBackups) {
    write("ACAD/ACAD.PGP", "A,B,1,,0\r\n");
    // The first install has no earlier .OLD, so it reports one Copy of ACAD.PGP into ACAD_PGP.OLD.
    const mirnin::FileOutcome first = installInPgp("C:\\ACAD", "MIRN!,X,1,,0");
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.backups.size(), 1u);
    EXPECT_EQ(first.backups[0].kind, mirnin::Backup::Kind::Copy);
    EXPECT_EQ(first.backups[0].path, "C:\\ACAD\\ACAD_PGP.OLD");
    EXPECT_EQ(first.backups[0].of, "ACAD.PGP");

    // The second install reports the move of the old ACAD_PGP.OLD to .000 first and the new copy
    // into ACAD_PGP.OLD second. That order matches the order in which the files change.
    const mirnin::FileOutcome second = installInPgp("C:\\ACAD", "MIRN!,X,1,,0");
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(second.backups.size(), 2u);
    EXPECT_EQ(second.backups[0].kind, mirnin::Backup::Kind::Moved);
    EXPECT_EQ(second.backups[0].path, "C:\\ACAD\\ACAD_PGP.000");
    EXPECT_EQ(second.backups[0].of, "ACAD_PGP.OLD");
    EXPECT_EQ(second.backups[1].path, "C:\\ACAD\\ACAD_PGP.OLD");

    // A new ACAD.PGP where there was none has no backup.
    std::filesystem::create_directories(drive.file("NEW"));
    const mirnin::FileOutcome created = installInPgp("C:\\NEW", "MIRN!,X,1,,0");
    ASSERT_TRUE(created.ok());
    EXPECT_TRUE(created.backups.empty());
}

// A failed edit after the earlier backup was moved says where that backup went.
TEST_F(AcadFiles, FailedPgpEditNamesTheMovedBackup) {
    write("ACAD/ACAD_PGP.OLD", "older\r\n");
    // ACAD.PGP is a folder: it cannot be copied.
    ASSERT_EQ(::mkdir(drive.file("ACAD/ACAD.PGP").c_str(), 0755), 0);
    // The move of ACAD_PGP.OLD to .000 has already happened when the copy of the folder fails at
    // step 6. The state has a second line telling where that earlier backup went, and .000 keeps
    // its bytes.
    const mirnin::FileOutcome outcome = installInPgp("C:\\ACAD", "MIRN!,X,1,,0");
    EXPECT_EQ(outcome.step, 6);
    EXPECT_EQ(outcome.state,
              (std::vector<std::string>{" C:\\ACAD\\ACAD.PGP is unchanged.",
                                        " C:\\ACAD\\ACAD_PGP.000 is the earlier ACAD_PGP.OLD."}));
    EXPECT_EQ(read("ACAD/ACAD_PGP.000"), "older\r\n");
}

TEST_F(AcadFiles, PgpWithEveryNumberTakenFailsBeforeTouchingAnything) {
    write("ACAD/ACAD.PGP", "A,B,1,,0\r\n");
    write("ACAD/ACAD_PGP.OLD", "old\r\n");
    for (int n = 0; n <= 998; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ACAD/ACAD_PGP.%03d", n);
        write(name, "x");
    }
    // Every numbered name is taken, so the existing .OLD cannot be moved out of the way. The
    // install stops at step 2, before the copy, and both files stay as they were.
    EXPECT_EQ(installInPgp("C:\\ACAD", "MIRN!,X,1,,0").step, 2);
    EXPECT_EQ(read("ACAD/ACAD.PGP"), "A,B,1,,0\r\n");
    EXPECT_EQ(read("ACAD/ACAD_PGP.OLD"), "old\r\n");
}

TEST_F(AcadFiles, PgpKeepsItsHostSpellingAndLongLines) {
    const std::string longLine = "LONG," + std::string(600, 'p') + ",1,,0";
    // Only a lowercase acad.pgp exists. It is found and rewritten under that same spelling, with
    // no ACAD.PGP created beside it, and its 600-character line comes through whole.
    write("ACAD/acad.pgp", longLine + "\r\n");
    ASSERT_TRUE(installInPgp("C:\\ACAD", "MIRN!,X,1,,0").ok());
    EXPECT_EQ(read("ACAD/acad.pgp"), longLine + "\r\nMIRN!,X,1,,0\r\n");
    EXPECT_FALSE(mirntest::fileExists(drive.file("ACAD/ACAD.PGP")));
}

TEST_F(AcadFiles, NewPgpWhereThereWasNone) {
    // With no ACAD.PGP, the new file holds just the entry and its CRLF, and no ACAD_PGP.OLD is
    // made.
    ASSERT_TRUE(installInPgp("C:\\ACAD", "MIRN!,X,1,,0").ok());
    EXPECT_EQ(read("ACAD/ACAD.PGP"), "MIRN!,X,1,,0\r\n");
    EXPECT_FALSE(mirntest::fileExists(drive.file("ACAD/ACAD_PGP.OLD")));
}

struct DropCase {
    const char* name;
    std::string before;   // ACAD.LSP content
    bool removeOld;
    // For a successful edit, `kept` is what is left of `before` ahead of the separator and the
    // marked block.
    std::string kept;     // what stays of it before the empty line and the block
    // When set, it is the routine name as the outcome reports it: in capitals even where the file
    // spells it c:mirn.
    std::string routine;  // parenthesis error in this routine, or ""
};

class LspEdit : public AcadFiles, public ::testing::WithParamInterface<DropCase> {};

// In every case, error or not, the step is 0 and ACAD_LSP.OLD holds the original, so the backup is
// made before the routines are scanned.
TEST_P(LspEdit, DropsOldRoutinesOrStopsWithTheOriginalBack) {
    const DropCase& c = GetParam();
    write("ACAD/ACAD.LSP", c.before);
    const mirnin::FileOutcome outcome =
        editAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN"), c.removeOld);
    EXPECT_EQ(outcome.routine, c.routine);
    EXPECT_EQ(outcome.step, 0);
    EXPECT_EQ(read("ACAD/ACAD_LSP.OLD"), c.before);
    if (!c.routine.empty()) {
        EXPECT_EQ(read("ACAD/ACAD.LSP"), c.before);   // no partial file is left
        return;
    }
    // The block follows one empty line. None is added when `kept` is empty or already ends in a
    // blank line. Example: kept "(setq a 1)\r\n" gives "(setq a 1)\r\n\r\n" and then the markers;
    // EndsWithAnEmptyLine gets no extra CRLF.
    const std::string separator = c.kept.empty() || c.kept.ends_with("\r\n\r\n") ? "" : "\r\n";
    EXPECT_EQ(read("ACAD/ACAD.LSP"), c.kept + separator + marked());
}

const std::string kUser = "(setq a 1)\r\n";
// The "(" is inside a string and the ")" is inside a comment, and an empty line sits in the body.
// The routine closes only on its last line, so a count that ignored strings and comments would end
// it in the wrong place.
const std::string kMultiLine =
    "(DEFUN C:MIRN (/ x)\r\n  (setq x \"(\")\r\n\r\n  ; a comment )\r\n  (princ x))\r\n";

// Routines named C:MIRN and C:MNLOAD are dropped in any case. One left open runs to the end of the
// file and is dropped without error. Setting lines are dropped the same way, and so is ";MIRN old
// marker", while ";mirnote" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, LspEdit,
    ::testing::Values(
        DropCase{"RoutineClosingOnALaterLine", kUser + kMultiLine + "(setq b 2)\r\n", true,
                 kUser + "(setq b 2)\r\n", ""},
        DropCase{"RemoveOldOffKeepsEverything", kUser + kMultiLine, false, kUser + kMultiLine, ""},
        DropCase{"ExtraClosingParenthesis", kUser + "(defun c:mirn ()\r\n  (princ)))\r\n", true,
                 "", "C:MIRN"},
        DropCase{"LoaderWithError", "   (defun C:MNLOAD (/ a))) \r\n", true, "", "C:MNLOAD"},
        DropCase{"RoutineRunningToTheEnd", kUser + "(defun C:MNLOAD (/ a)\r\n(princ)\r\n", true,
                 kUser, ""},
        DropCase{"MarkerAndSettingLines",
                 kUser + ";mirnote\r\n;MIRN old marker\r\n  (setq xmouse t)\r\n(Setq MirnD \"x\")\r\n",
                 true, kUser + ";mirnote\r\n", ""},
        DropCase{"EndsWithAnEmptyLine", kUser + "\r\n", true, kUser + "\r\n", ""},
        DropCase{"EmptyFile", "", true, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcadFiles, LongLinesAndStrayLineFeedsSurviveByteForByte) {
    std::string longLine = "(setq s \"";
    while (longLine.size() < 997) longLine += char('a' + longLine.size() % 26);
    longLine += "\")";
    ASSERT_EQ(longLine.size(), 999u);
    longLine += "\x81";   // CP437 byte
    ASSERT_EQ(longLine.size(), 1000u);
    const std::string before = longLine + "\r\n(princ \"a\nb\")\r\n";
    write("ACAD/ACAD.LSP", before);
    ASSERT_TRUE(editAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN"), true).ok());
    EXPECT_EQ(read("ACAD/ACAD.LSP"), before + "\r\n" + marked());
}

TEST_F(AcadFiles, TwoInstallationsGiveOneBlockWithRemoveOldAndTwoWithout) {
    write("ACAD/ACAD.LSP", kUser);
    const auto lines = blockLines(IntegrationSettings{}, "C:\\MIRN");
    // A second install with remove-old finds the first block and replaces it, so the file is the
    // same as after one install. Without remove-old, a second block follows after an empty line.
    ASSERT_TRUE(editAcadLsp("C:\\ACAD", lines, true).ok());
    const std::string once = read("ACAD/ACAD.LSP");
    EXPECT_EQ(once, kUser + "\r\n" + marked());
    ASSERT_TRUE(editAcadLsp("C:\\ACAD", lines, true).ok());
    EXPECT_EQ(read("ACAD/ACAD.LSP"), once);
    ASSERT_TRUE(editAcadLsp("C:\\ACAD", lines, false).ok());
    EXPECT_EQ(read("ACAD/ACAD.LSP"), once + "\r\n" + marked());
}

TEST_F(AcadFiles, ProtectedHeaderInAnyCase) {
    struct {
        std::string text;
        bool expected;
    } cases[] = {{"AUTOCAD PROTECTED LISP FILE\r\n", true},
                 {"autocad protected lisp file\x01\x02", true},
                 {"AutoCAD Protected Lisp", false},
                 {" AUTOCAD PROTECTED LISP FILE", false},
                 {"", false}};
    for (const auto& c : cases) {
        write("ACAD/ACAD.LSP", c.text);
        // isProtected starts at the opposite of the expected value, so a pass proves the function
        // set it. The phrase must start at byte 0 and be complete; any case is accepted and the
        // bytes after it don't matter.
        bool isProtected = !c.expected;
        EXPECT_EQ(mirnin::testProtected("C:\\ACAD", isProtected), 0);
        EXPECT_EQ(isProtected, c.expected) << c.text;
    }
    bool isProtected = false;
    // A folder that does not exist gives the nonzero result 24 instead of 0.
    EXPECT_EQ(mirnin::testProtected("C:\\NOWHERE", isProtected), 24);
}

TEST_F(AcadFiles, NewAcadLspHoldsOnlyTheMarkedBlock) {
    // A new file holds the marked block alone, with no empty line before it.
    ASSERT_TRUE(mirnin::createAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN")).ok());
    EXPECT_EQ(read("ACAD/ACAD.LSP"), marked());
}

TEST(Block, LinesFollowTheSettings) {
    IntegrationSettings s;
    auto lines = blockLines(s, "C:\\MIRN");
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[1], ";(setq XMouse T)");
    EXPECT_EQ(lines[2], "(SETQ MIRND \"C:/MIRN/\") ;MIRN directory");
    EXPECT_NE(lines[21].find("(/= \"No\""), std::string::npos);
    EXPECT_NE(lines[21].find("\" ? <Y>: \")))"), std::string::npos);
    s.mouseReinit = true;
    s.loadDefaultYes = false;
    lines = blockLines(s, "D:\\TOOLS\\MIRN\\");
    EXPECT_EQ(lines[1], "(setq XMouse T)");
    EXPECT_EQ(lines[2], "(SETQ MIRND \"D:/TOOLS/MIRN/\") ;MIRN directory");
    // With loadDefaultYes off, the prompt's default becomes <N> and the test is (= "Yes" ...)
    // instead of (/= "No" ...).
    EXPECT_EQ(lines[21],
              "         (if (= \"Yes\" (getkword (strcat \"Load file \" (substr s1 7 (- (strlen s1) 8)) \" ? <N>: \")))");
    // The block is balanced and its comment lines hold no parentheses.
    int balance = 0;
    for (const std::string& line : lines) {
        // Parentheses are counted across all lines, including any inside strings, so the whole
        // block must net to zero.
        for (char c : line) balance += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (line[0] == ';') {
            EXPECT_EQ(line.find_first_of("()"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(balance, 0);
}

TEST(Generated, ScriptBatchAndEntryBytes) {
    // Only the byte after \x03 differs: true puts a space before MNLOAD.
    EXPECT_EQ(mirnin::xmScriptText(true), std::string("MIRN!\r\nplot d\r\n\x03 MNLOAD\r\n"));
    EXPECT_EQ(mirnin::xmScriptText(false), std::string("MIRN!\r\nplot d\r\n\x03MNLOAD\r\n"));
    EXPECT_EQ(mirnin::batchText("C:\\MIRN"), "@echo off\r\nC:\\MIRN\\MIRNWB %1");
    EXPECT_EQ(mirnin::batchText("C:\\"), "@echo off\r\nC:\\MIRNWB %1");
    EXPECT_EQ(mirnin::pgpEntryLine("C:\\MIRN", 450001), "MIRN!,C:\\MIRN\\MIRNWB,450001,,0");
}

TEST_F(AcadFiles, CopyErrorsAndWhatACopyKeeps) {
    write("src.txt", "content");
    ::chmod(drive.file("src.txt").c_str(), 0755);
    ::utimensat(AT_FDCWD, drive.file("src.txt").c_str(),
                std::array<timespec, 2>{timespec{1000000000, 0}, timespec{1000000000, 0}}.data(), 0);
    EXPECT_EQ(mirnin::copyOneFile("C:\\MISSING.TXT", "C:\\ACAD\\X.TXT"), mirnin::copyError::SourceOpen);
    EXPECT_EQ(mirnin::copyOneFile("C:\\SRC.TXT", "C:\\NODIR\\X.TXT"), mirnin::copyError::TargetCreate);
    // The target differs from the source only in case, so it names the same file. The copy refuses
    // it with TargetCreate, and the source keeps its content.
    EXPECT_EQ(mirnin::copyOneFile("C:\\SRC.TXT", "C:\\src.txt"), mirnin::copyError::TargetCreate);
    EXPECT_EQ(read("src.txt"), "content");
    ASSERT_EQ(mirnin::copyOneFile("C:\\SRC.TXT", "C:\\ACAD\\COPY.TXT"), 0);
    EXPECT_EQ(read("ACAD/COPY.TXT"), "content");
    struct stat st{};
    ASSERT_EQ(::stat(drive.file("ACAD/COPY.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(st.st_mtime, 1000000000);
}

// Text after a Ctrl-Z that opens a line is still the user's: it is kept with the Ctrl-Z, and
// only Ctrl-Z bytes that end the file (the old end-of-file mark) are left out. MIRN's block
// goes before such a Ctrl-Z, where a DOS reader (the CAD program, the next installation)
// stops, so that it is seen.
struct CtrlZCase {
    const char* name;
    std::string before;
    // Everything in `before` ahead of the Ctrl-Z, with the separator the installer adds.
    std::string kept;    // before the block
    // Everything from that Ctrl-Z on, kept byte for byte.
    std::string after;   // after it
};

// Mixing in the fixture gives every Ctrl-Z case its own drive, so the .OLD checked below is always
// the first backup of that case.
class LspCtrlZ : public AcadFiles, public ::testing::WithParamInterface<CtrlZCase> {};

TEST_P(LspCtrlZ, KeepsEveryByteOfTheOldFile) {
    const CtrlZCase& c = GetParam();
    write("ACAD/ACAD.LSP", c.before);
    ASSERT_TRUE(editAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN"), true).ok());
    // The block sits between `kept` and `after`, so it lands ahead of the first Ctrl-Z that opens
    // a line.
    EXPECT_EQ(read("ACAD/ACAD.LSP"), c.kept + marked() + c.after);
    EXPECT_EQ(read("ACAD/ACAD_LSP.OLD"), c.before);
    // A second installation finds its block before the mark and replaces it.
    ASSERT_TRUE(editAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN"), true).ok());
    EXPECT_EQ(read("ACAD/ACAD.LSP"), c.kept + marked() + c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LspCtrlZ,
    ::testing::Values(
        CtrlZCase{"InTheMiddle", kUser + "\x1a(setq b 2)\r\n(setq c 3)\r\n", kUser + "\r\n",
                  "\x1a(setq b 2)\r\n(setq c 3)\r\n"},
        CtrlZCase{"OnALineOfItsOwn", kUser + "\x1a\r\n(setq b 2)\r\n", kUser + "\r\n",
                  "\x1a\r\n(setq b 2)\r\n"},
        CtrlZCase{"SeveralInARow", kUser + "\x1a\x1a(setq b 2)\r\n", kUser + "\r\n",
                  "\x1a\x1a(setq b 2)\r\n"},
        CtrlZCase{"InsideALine", "(setq a \"\x1a\")\r\n", "(setq a \"\x1a\")\r\n\r\n", ""},
        CtrlZCase{"OldMarkAtTheEnd", kUser + "\x1a", kUser + "\r\n", ""},
        // From the Ctrl-Z on, byte for byte: line ends, a lone carriage return.
        CtrlZCase{"UnixLines", "(setq a 1)\n\x1a(setq b 2)\n(a\rb)\n", "(setq a 1)\r\n\r\n",
                  "\x1a(setq b 2)\n(a\rb)\n"},
        // An old routine that the Ctrl-Z cuts short ends there.
        CtrlZCase{"OldRoutineCutShort", kUser + "(defun C:MIRN ()\r\n\x1a(princ))\r\n",
                  kUser + "\r\n", "\x1a(princ))\r\n"},
        // Behind the Ctrl-Z nothing is read as MIRN's, nothing is dropped.
        CtrlZCase{"OldRoutineAfterIt", kUser + "\x1a(defun C:MIRN ()\r\n(princ))\r\n;MIRN x\r\n",
                  kUser + "\r\n", "\x1a(defun C:MIRN ()\r\n(princ))\r\n;MIRN x\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcadFiles, PgpKeepsLinesAfterACtrlZ) {
    // The MIRN! line behind the Ctrl-Z is neither replaced nor dropped. Only the text before the
    // mark is searched for an entry.
    write("ACAD/ACAD.PGP", "DIR,DIR,8000,,0\r\n\x1a" "EDIT,EDLIN,42000,,0\r\n\r\nMIRN!,X,1,,0\r\n");
    ASSERT_TRUE(installInPgp("C:\\ACAD", "MIRN!,C:\\MIRN\\MIRNWB,280000,,0").ok());
    // The entry goes before the Ctrl-Z, where a DOS reader stops; behind it all is kept.
    EXPECT_EQ(read("ACAD/ACAD.PGP"),
              "DIR,DIR,8000,,0\r\nMIRN!,C:\\MIRN\\MIRNWB,280000,,0\r\n\x1a" "EDIT,EDLIN,42000,,0\r\n\r\n"
              "MIRN!,X,1,,0\r\n");
}

// The edited files are new files put in place of the old ones: they keep the old mode, no
// temporary file stays beside them, and a link under a temporary name is never written to.
TEST_F(AcadFiles, EditsKeepTheModeLeaveNoTemporaryAndPassOverLinks) {
    write("ACAD/ACAD.LSP", kUser);
    write("ACAD/ACAD.PGP", "DIR,DIR,8000,,0\r\n");
    ::chmod(drive.file("ACAD/ACAD.LSP").c_str(), 0640);
    ::chmod(drive.file("ACAD/ACAD.PGP").c_str(), 0604);
    write("victim.txt", "victim");
    // These two links take names in the ACAD~nn.$$$ form. One leads to a real file outside ACAD
    // and the other nowhere. The edits must pick other names, leave victim.txt as it was, and
    // leave both links in place.
    ASSERT_EQ(::symlink(drive.file("victim.txt").c_str(), drive.file("ACAD/ACAD~00.$$$").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x", drive.file("ACAD/ACAD~01.$$$").c_str()), 0);
    ASSERT_TRUE(editAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN"), true).ok());
    ASSERT_TRUE(installInPgp("C:\\ACAD", "MIRN!,C:\\MIRN\\MIRNWB,280000,,0").ok());
    EXPECT_EQ(read("victim.txt"), "victim");
    EXPECT_EQ(read("ACAD/ACAD.LSP"), kUser + "\r\n" + marked());
    struct stat st{};
    ASSERT_EQ(::stat(drive.file("ACAD/ACAD.LSP").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(drive.file("ACAD/ACAD.PGP").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    // The listing shows exactly the two edited files, their .OLD backups and the two links, so no
    // temporary file was left behind.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(drive.file("ACAD")))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ACAD.LSP", "ACAD.PGP", "ACAD_LSP.OLD",
                                               "ACAD_PGP.OLD", "ACAD~00.$$$", "ACAD~01.$$$"}));
}

// A failed edit tells where the files stand.
TEST_F(AcadFiles, FailedEditSaysWhereTheFilesStand) {
    // ACAD.LSP is a folder: it cannot be copied, so the edit stops before anything changes
    // and no backup is made.
    ASSERT_EQ(::mkdir(drive.file("ACAD/ACAD.LSP").c_str(), 0755), 0);
    const mirnin::FileOutcome outcome =
        editAcadLsp("C:\\ACAD", blockLines(IntegrationSettings{}, "C:\\MIRN"), true);
    // The folder stops the edit at step 23. It reports ACAD.LSP unchanged, and no backup is made
    // or reported.
    EXPECT_EQ(outcome.step, 23);
    EXPECT_EQ(outcome.state, std::vector<std::string>{" C:\\ACAD\\ACAD.LSP is unchanged."});
    EXPECT_TRUE(outcome.backups.empty());
    EXPECT_FALSE(mirntest::fileExists(drive.file("ACAD/ACAD_LSP.OLD")));
}

}  // namespace
