// The DOS view on a sandbox drive: names, codes, find, rename, delete, attributes, copy.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <thread>

#include "platform/dos.h"
#include "platform/dosint.h"
#include "platform/paths.h"
#include "tests/support/harness.h"

using namespace plat;
using mirntest::TempDir;

namespace {

class DosView : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        // Kept so TearDown can move the process back before the sandbox goes; the DOS view's
        // changeDir moves the real working directory too (see the getcwd check in
        // DirectoriesAndDrives). Falls back to "/" when getcwd fails.
        startDir = getcwd(cwd, sizeof cwd) ? cwd : "/";
        setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
        // Drive Q stays unmapped unless a test maps it, so its checks for an invalid drive hold.
        unsetenv("MIRN_DRIVE_Q");
        char buf[PATH_MAX];
        // Host paths returned by the DOS view are compared against this canonical root, so a
        // symlink in the sandbox path would otherwise make them differ; the raw path is used if
        // realpath fails.
        root = realpath(dir.path().c_str(), buf) ? buf : dir.path();
        ASSERT_EQ(selectDrive('C'), 0);
        ASSERT_EQ(changeDir("C:\\"), 0);
    }
    void TearDown() override {
        unsetenv("MIRN_DRIVE_C");
        // EXPECT rather than ASSERT, so the rest of the cleanup still runs when chdir fails.
        EXPECT_EQ(chdir(startDir.c_str()), 0);   // the sandbox goes away with the test
    }

    std::string host(const std::string& rel) const { return root + "/" + rel; }
    void make(const std::string& rel, const std::string& bytes = "x") {
        ASSERT_TRUE(mirntest::writeFile(host(rel), bytes)) << rel;
    }
    // Sets access and modification time both to t.
    void setTime(const std::string& rel, time_t t) {
        struct utimbuf ut{t, t};
        ASSERT_EQ(utime(host(rel).c_str(), &ut), 0);
    }

    // Declared before root, so the sandbox exists by the time SetUp reads its path.
    TempDir dir;
    std::string root, startDir;
};

// A file stored in lower case is reached in any letter case, with either slash, and with or
// without the drive or the leading backslash, while its DOS spelling comes back in upper case.
TEST_F(DosView, LowerCaseFileFoundInEverySpelling) {
    make("door.lsp", "(defun c:door ())\r\n");
    EXPECT_TRUE(fileExists("C:\\DOOR.LSP"));
    EXPECT_TRUE(fileExists("c:/door.lsp"));
    EXPECT_TRUE(fileExists("DOOR.LSP"));
    EXPECT_TRUE(fileExists("\\Door.Lsp"));
    EXPECT_EQ(toHostPath("C:\\DOOR.LSP").value(), host("door.lsp"));
    EXPECT_EQ(toDosPath(host("door.lsp")).value(), "C:\\DOOR.LSP");
    DosFile f;
    ASSERT_EQ(f.open("C:\\DOOR.LSP", DosFile::Mode::Read), 0);
    // 19 is the byte count of "(defun c:door ())\r\n" including CR and LF, so the size is that of
    // the stored bytes, untranslated.
    EXPECT_EQ(f.size(), 19);
    EXPECT_EQ(f.hostPath(), host("door.lsp"));
}

TEST_F(DosView, LongNamesShowAsAliasesAndAreFoundByTheirCutForm) {
    ASSERT_EQ(mkdir(host("my-projects").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(host("My Projects").c_str(), 0777), 0);
    make("my-projects/long name.lisp");

    // The blank is dropped and the first six remaining letters get "~1": "My Projects" gives
    // MYPROJ~1, and the hyphen in "my-projects" is kept, giving MY-PRO~1.
    EXPECT_EQ(dosNameOf(root, "My Projects"), "MYPROJ~1");
    EXPECT_EQ(dosNameOf(root, "my-projects"), "MY-PRO~1");
    // The 8.3-cut form, the alias and the real name all lead to the folder.
    EXPECT_EQ(toHostPath("C:\\MY-PROJE\\X.LSP").value(), host("my-projects/X.LSP"));
    EXPECT_EQ(toHostPath("C:\\MY-PRO~1").value(), host("my-projects"));
    EXPECT_EQ(toHostPath("C:\\MYPROJ~1").value(), host("My Projects"));
    EXPECT_EQ(toHostPath("C:\\my-projects").value(), host("my-projects"));
    // "long name.lisp" gets the alias LONGNA~1.LIS: stem cut to six plus "~1", extension cut to
    // three.
    EXPECT_TRUE(fileExists("C:\\MY-PROJE\\LONGNA~1.LIS"));
    ASSERT_EQ(changeDir("C:\\MY-PROJE"), 0);
    // Entered by its cut form, the folder is still reported by its alias.
    EXPECT_EQ(currentDirectory(), "C:\\MY-PRO~1");
    EXPECT_TRUE(fileExists("LONGNA~1.LIS"));
    EXPECT_EQ(toDosPath(host("My Projects")).value(), "C:\\MYPROJ~1");
}

// Host paths inside the sandbox drive become DOS paths; a new file in an existing folder gets its
// upper-case name, and anything not reachable through the drive comes back unchanged.
TEST_F(DosView, HostPathArgumentsInDosForm) {
    ASSERT_EQ(mkdir(host("My Lisp").c_str(), 0777), 0);
    make("My Lisp/door.lsp");
    struct Case {
        std::string arg, dos;
    };
    const Case cases[] = {
        {host("My Lisp/door.lsp"), "C:\\MYLISP~1\\DOOR.LSP"},
        {host("My Lisp"), "C:\\MYLISP~1"},
        {host("My Lisp/new.rpt"), "C:\\MYLISP~1\\NEW.RPT"},      // a new file in a folder
        {host("none/new.rpt"), host("none/new.rpt")},             // the folder is missing
        {"c:/lisp/door.lsp", "c:/lisp/door.lsp"},                 // already a DOS path
        {"DOOR.LSP", "DOOR.LSP"},
        {"/no-such-folder/x/y", "/no-such-folder/x/y"},           // outside the sandbox drive
    };
    // Streaming the argument names the failing case.
    for (const Case& c : cases) EXPECT_EQ(dosArgument(c.arg), c.dos) << c.arg;
}

// Cut forms reach a file for reading, but a write creates a new file named as spelled instead of
// overwriting the long-named one.
TEST_F(DosView, CutFormsNeverLeadAWriteOntoAnotherFile) {
    make("my-project-notes.rpt", "notes");
    make("report.rpt.bak", "backup");
    // "my-project-notes.rpt" is reached as its first eight characters plus the extension.
    EXPECT_TRUE(fileExists("C:\\MY-PROJE.RPT"));   // found for reading
    // With two dots in "report.rpt.bak" no cut form applies, and only the alias REPORT~1.BAK names
    // it.
    EXPECT_FALSE(fileExists("C:\\REPORT.RPT"));    // two dots: only the alias reaches it
    EXPECT_TRUE(fileExists("C:\\REPORT~1.BAK"));
    DosFile f;
    ASSERT_EQ(f.open("C:\\MY-PROJE.RPT", DosFile::Mode::Write), 0);
    EXPECT_EQ(f.hostPath(), host("MY-PROJE.RPT"));
    f.write("new report");
    f.close();
    EXPECT_EQ(mirntest::readFile(host("my-project-notes.rpt")), "notes");
    // The erase removes only the file just made: the second erase reports FileNotFound instead of
    // falling through to the long-named file, whose contents are checked again below.
    EXPECT_EQ(eraseFile("C:\\MY-PROJE.RPT"), 0);
    EXPECT_EQ(eraseFile("C:\\MY-PROJE.RPT"), dosError::FileNotFound);
    EXPECT_EQ(mirntest::readFile(host("my-project-notes.rpt")), "notes");
}

TEST_F(DosView, FindFirstListsNameSizeAndPackedTime) {
    make("door.lsp", std::string(1234, 'a'));
    make("window.lsp", "b");
    make("notes.txt", "c");
    make(".hidden.lsp", "d");
    ASSERT_EQ(mkdir(host("sub.lsp").c_str(), 0777), 0);
    // tm_isdst = -1 lets mktime decide daylight time, so the packed local time matches the fields
    // set here.
    struct tm tm{};
    tm.tm_year = 2021 - 1900, tm.tm_mon = 5, tm.tm_mday = 14;
    tm.tm_hour = 13, tm.tm_min = 45, tm.tm_sec = 31, tm.tm_isdst = -1;
    setTime("door.lsp", mktime(&tm));

    SearchRec rec;
    FindState st;
    std::vector<std::string> names;
    for (int r = findFirst("C:\\*.LSP", 0, rec, st); r == 0; r = findNext(rec, st)) {
        names.push_back(rec.name);
        if (rec.name == "DOOR.LSP") {
            EXPECT_EQ(rec.size, 1234);
            EXPECT_EQ(rec.hostName, "door.lsp");
            // A plain file has attribute 0. In the packed time checked next, the date word is
            // (2021-1980)=41 shifted by 9, month 6 (tm_mon 5 plus one) shifted by 5, and day 14;
            // the time word holds hour 13, minute 45 and 31/2 = 15 two-second units.
            EXPECT_EQ(rec.attr, 0);
            // 2021-06-14 13:45:30 (seconds rounded down to even)
            EXPECT_EQ(rec.time, uint32_t((41 << 9 | 6 << 5 | 14) << 16 | (13 << 11 | 45 << 5 | 15)));
        }
    }
    // Without Hidden or Directory in the mask, ".hidden.lsp" and the folder "sub.lsp" are left
    // out; "notes.txt" fails the mask.
    EXPECT_EQ(names, (std::vector<std::string>{"DOOR.LSP", "WINDOW.LSP"}));

    // Asking for hidden files and folders adds them (at the root no "." and "..").
    names.clear();
    for (int r = findFirst("C:\\*.*", attr::Hidden | attr::Directory, rec, st); r == 0;
         r = findNext(rec, st))
        names.push_back(rec.name + "/" + std::to_string(rec.attr));
    // Attribute 2 marks the hidden file and 16 the folder. The order follows the host names
    // (".hidden.lsp" sorts before "door.lsp"), not the DOS names, and the leading dot is dropped
    // from the alias.
    EXPECT_EQ(names, (std::vector<std::string>{"HIDDEN~1.LSP/2", "DOOR.LSP/0", "NOTES.TXT/0",
                                               "SUB.LSP/16", "WINDOW.LSP/0"}));
    // Below the root, "." and ".." come first.
    names.clear();
    for (int r = findFirst("C:\\SUB.LSP\\*.*", attr::Directory, rec, st); r == 0;
         r = findNext(rec, st))
        names.push_back(rec.name);
    // An empty folder lists only its "." and ".." entries.
    EXPECT_EQ(names, (std::vector<std::string>{".", ".."}));

    // No match gives NoMoreFiles, a missing folder PathNotFound, and a missing name without
    // wildcards FileNotFound.
    EXPECT_EQ(findFirst("C:\\*.PAS", 0, rec, st), dosError::NoMoreFiles);
    EXPECT_EQ(findFirst("C:\\NODIR\\*.LSP", 0, rec, st), dosError::PathNotFound);
    EXPECT_EQ(findFirst("C:\\NOFILE.LSP", 0, rec, st), dosError::FileNotFound);
    // A plain host-style path works as a one-entry search.
    ASSERT_EQ(findFirst("c:/door.lsp", 0, rec, st), 0);
    EXPECT_EQ(rec.name, "DOOR.LSP");
    EXPECT_EQ(findNext(rec, st), dosError::NoMoreFiles);
}

TEST_F(DosView, MaskMatchingAsDosDoes) {
    for (const char* n : {"a.lsp", "ab.lsp", "abc", "abc.l", "b.lsp"}) make(n);
    struct Case {
        const char* mask;
        std::vector<std::string> names;
    };
    // "A*.*" takes the extensionless ABC too; "*." keeps only names without an extension; "*"
    // alone matches every name, extensions included.
    const Case cases[] = {
        {"A*.*", {"A.LSP", "AB.LSP", "ABC", "ABC.L"}},
        {"?.LSP", {"A.LSP", "B.LSP"}},
        {"A?.LSP", {"A.LSP", "AB.LSP"}},   // '?' also matches the blank padding, as in DOS
        {"*.", {"ABC"}},
        {"ABC.*", {"ABC", "ABC.L"}},
        {"*", {"A.LSP", "AB.LSP", "ABC", "ABC.L", "B.LSP"}},
    };
    for (const Case& c : cases) {
        SearchRec rec;
        FindState st;
        std::vector<std::string> got;
        // Fresh search state per case, so no case continues another's listing.
        for (int r = findFirst(std::string("C:\\") + c.mask, 0, rec, st); r == 0; r = findNext(rec, st))
            got.push_back(rec.name);
        EXPECT_EQ(got, c.names) << c.mask;
    }
}

TEST_F(DosView, ResultCodes) {
    make("ro.lsp", "keep");
    // Mode 0444 makes the file read-only for the write, append and read-write opens below.
    ASSERT_EQ(chmod(host("ro.lsp").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(host("lisp").c_str(), 0777), 0);
    struct Case {
        const char* path;
        DosFile::Mode mode;
        int code;
    };
    // A folder is refused in any mode, Append does not create a missing file, and a device name
    // such as CON is not found.
    const Case cases[] = {
        {"C:\\NOFILE.LSP", DosFile::Mode::Read, dosError::FileNotFound},
        {"C:\\NODIR\\X.LSP", DosFile::Mode::Read, dosError::PathNotFound},
        {"C:\\NODIR\\X.LSP", DosFile::Mode::Write, dosError::PathNotFound},
        {"C:\\RO.LSP", DosFile::Mode::Write, dosError::AccessDenied},
        {"C:\\RO.LSP", DosFile::Mode::Append, dosError::AccessDenied},
        {"C:\\RO.LSP", DosFile::Mode::ReadWrite, dosError::AccessDenied},
        {"C:\\LISP", DosFile::Mode::Read, dosError::AccessDenied},
        {"C:\\LISP", DosFile::Mode::Write, dosError::AccessDenied},
        {"C:\\NOFILE.LSP", DosFile::Mode::Append, dosError::FileNotFound},
        {"C:\\RO.LSP", DosFile::Mode::Read, dosError::Ok},
        {"CON", DosFile::Mode::Read, dosError::FileNotFound},
    };
    for (const Case& c : cases) {
        DosFile f;
        EXPECT_EQ(f.open(c.path, c.mode), c.code) << c.path << " mode " << int(c.mode);
        // result() keeps the code of the last open.
        EXPECT_EQ(f.result(), c.code);
    }
    // The refused opens left the read-only file untouched.
    EXPECT_EQ(mirntest::readFile(host("ro.lsp")), "keep");
    EXPECT_EQ(dosErrorText(2), "File Not Found");
    EXPECT_EQ(dosErrorText(3), "Path Not Found");
    EXPECT_EQ(dosErrorText(5), "Access Denied");
    EXPECT_EQ(dosErrorText(101), "Disk Full");
    EXPECT_EQ(dosErrorText(162), "I/O");
    uint8_t a = 0;
    EXPECT_EQ(getFileAttr("C:\\NODIR\\X", a), dosError::PathNotFound);
    EXPECT_EQ(getFileAttr("C:\\X", a), dosError::FileNotFound);
    EXPECT_EQ(changeDir("C:\\NODIR"), dosError::PathNotFound);
    // A file where a folder is expected is PathNotFound.
    EXPECT_EQ(changeDir("C:\\RO.LSP"), dosError::PathNotFound);
}

TEST_F(DosView, WriteReadAppendSeek) {
    DosFile f;
    ASSERT_EQ(f.open("C:\\NEW.TXT", DosFile::Mode::Write), 0);
    // Write mode reports that it created or truncated the file; Append below does not.
    EXPECT_TRUE(f.createdOrTruncated());
    EXPECT_EQ(f.write("hello\r\n\x1A"), 0);
    EXPECT_EQ(f.close(), 0);
    // The host file is created with the name as spelled, in upper case.
    EXPECT_EQ(mirntest::readFile(host("NEW.TXT")), "hello\r\n\x1A");   // named as spelled
    // Appending goes on over the closing Ctrl-Z.
    ASSERT_EQ(f.open("c:\\new.txt", DosFile::Mode::Append), 0);
    EXPECT_FALSE(f.createdOrTruncated());
    EXPECT_EQ(f.write("world"), 0);
    EXPECT_EQ(f.close(), 0);
    // The trailing Ctrl-Z was written over, so "world" follows "hello\r\n" directly.
    EXPECT_EQ(mirntest::readFile(host("NEW.TXT")), "hello\r\nworld");
    ASSERT_EQ(f.open("NEW.TXT", DosFile::Mode::ReadWrite), 0);
    // Seven is the length of "hello\r\n", so the read starts at "world".
    EXPECT_EQ(f.seek(7), 0);
    char buf[16];
    size_t got = 0;
    EXPECT_EQ(f.read(buf, sizeof buf, got), 0);
    EXPECT_EQ(std::string(buf, got), "world");
    EXPECT_EQ(f.read(buf, sizeof buf, got), 0);
    // Reading at the end succeeds with zero bytes, not an error.
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(f.seek(5), 0);
    // Truncating at position 5 leaves "hello", size 5.
    EXPECT_EQ(f.truncate(), 0);
    EXPECT_EQ(f.size(), 5);
    EXPECT_TRUE(f.sameFileAs("C:\\NEW.TXT"));
    EXPECT_FALSE(f.sameFileAs("C:\\OTHER.TXT"));
    f.close();
    // Writing to a closed file gives NotOpen.
    EXPECT_EQ(f.write("x"), dosError::NotOpen);
}

// A rename onto an existing file is refused, whatever the spelling of the target.
TEST_F(DosView, RenameNeverReplaces) {
    make("a.lsp", "A");
    make("b.lsp", "B");
    EXPECT_EQ(renameFile("C:\\A.LSP", "C:\\B.LSP"), dosError::AccessDenied);
    EXPECT_EQ(renameFile("C:\\A.LSP", "b.lsp"), dosError::AccessDenied);
    EXPECT_EQ(mirntest::readFile(host("a.lsp")), "A");
    EXPECT_EQ(mirntest::readFile(host("b.lsp")), "B");
    EXPECT_EQ(renameFile("C:\\NONE.LSP", "C:\\C.LSP"), dosError::FileNotFound);
    EXPECT_EQ(renameFile("C:\\A.LSP", "C:\\NODIR\\C.LSP"), dosError::PathNotFound);
    ASSERT_EQ(mkdir(host("old").c_str(), 0777), 0);
    // Renaming into another folder moves the file, keeping the new name as spelled.
    EXPECT_EQ(renameFile("C:\\A.LSP", "C:\\OLD\\C.LSP"), 0);   // moving within the drive
    EXPECT_FALSE(fileExists("C:\\A.LSP"));
    EXPECT_EQ(mirntest::readFile(host("old/C.LSP")), "A");
}

TEST_F(DosView, DeleteAndAttributes) {
    make("ro.lsp");
    make(".profile");
    ASSERT_EQ(mkdir(host("lisp").c_str(), 0777), 0);
    // Started at 0xFF so the check below shows getFileAttr wrote 0.
    uint8_t a = 0xFF;
    ASSERT_EQ(getFileAttr("C:\\RO.LSP", a), 0);
    EXPECT_EQ(a, 0);
    ASSERT_EQ(setFileAttr("C:\\RO.LSP", attr::ReadOnly), 0);
    ASSERT_EQ(getFileAttr("C:\\RO.LSP", a), 0);
    EXPECT_EQ(a, attr::ReadOnly);
    // A read-only file can't be erased until the attribute is cleared again.
    EXPECT_EQ(eraseFile("C:\\RO.LSP"), dosError::AccessDenied);
    EXPECT_TRUE(fileExists("C:\\RO.LSP"));
    ASSERT_EQ(setFileAttr("C:\\RO.LSP", 0), 0);
    EXPECT_EQ(eraseFile("C:\\RO.LSP"), 0);
    EXPECT_FALSE(fileExists("C:\\RO.LSP"));
    EXPECT_EQ(eraseFile("C:\\RO.LSP"), dosError::FileNotFound);
    // A folder is not erased by eraseFile.
    EXPECT_EQ(eraseFile("C:\\LISP"), dosError::AccessDenied);

    ASSERT_EQ(getFileAttr("C:\\LISP", a), 0);
    EXPECT_EQ(a, attr::Directory);
    // fileExists answers only for files, not folders.
    EXPECT_FALSE(fileExists("C:\\LISP"));
    // The leading-dot file is reached by its generated DOS name and reports Hidden.
    ASSERT_EQ(getFileAttr("C:\\" + dosNameOf(root, ".profile"), a), 0);
    EXPECT_EQ(a, attr::Hidden);
    // The Directory bit can't be set through setFileAttr.
    EXPECT_EQ(setFileAttr("C:\\LISP", attr::Directory), dosError::AccessDenied);

    // Date and time.
    uint32_t packed = packDosTime(1600000000);
    // A packed time set on a folder reads back unchanged.
    ASSERT_EQ(setFileTime("C:\\LISP", packed), 0);
    uint32_t back = 0;
    ASSERT_EQ(getFileTime("C:\\LISP", back), 0);
    EXPECT_EQ(back, packed);
}

TEST_F(DosView, DirectoriesAndDrives) {
    EXPECT_EQ(makeDir("C:\\LISP"), 0);
    // Making an existing folder is refused.
    EXPECT_EQ(makeDir("C:\\LISP"), dosError::AccessDenied);
    EXPECT_EQ(makeDir("C:\\NODIR\\X"), dosError::PathNotFound);
    EXPECT_EQ(makeDir("C:\\LISP\\OLD"), 0);
    ASSERT_EQ(changeDir("C:\\LISP\\OLD"), 0);
    EXPECT_EQ(currentDirectory(), "C:\\LISP\\OLD");
    std::string d;
    ASSERT_EQ(getDir('C', d), 0);
    EXPECT_EQ(d, "C:\\LISP\\OLD");
    // ".." is resolved against the current directory C:\LISP\OLD.
    EXPECT_EQ(fullDosPath("..\\X.LSP"), "C:\\LISP\\X.LSP");
    // A leading backslash starts at the current drive's root; "." is dropped and ".." removes B,
    // leaving \A\C.
    EXPECT_EQ(fullDosPath("\\A\\.\\B\\..\\C"), "C:\\A\\C");
    EXPECT_EQ(changeDir(".."), 0);
    EXPECT_EQ(currentDirectory(), "C:\\LISP");
    // The current directory can't be removed; the relative "OLD" below is resolved against
    // C:\LISP.
    EXPECT_EQ(removeDir("C:\\LISP"), dosError::CurrentDirectory);
    EXPECT_EQ(removeDir("OLD"), 0);
    EXPECT_EQ(removeDir("OLD"), dosError::PathNotFound);
    EXPECT_EQ(changeDir("C:\\"), 0);
    EXPECT_EQ(currentDirectory(), "C:\\");
    EXPECT_EQ(makeDir("C:\\LISP\\NEW"), 0);
    // A folder that still holds NEW can't be removed.
    EXPECT_EQ(removeDir("C:\\LISP"), dosError::AccessDenied);   // not empty
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The process's own working directory follows the DOS view, so started programs begin there.
    EXPECT_EQ(std::string(cwd), root);   // children start where the DOS view stands

    EXPECT_EQ(currentDrive(), 'C');
    // An unmapped drive is invalid in every query; diskFree reports -1.
    EXPECT_FALSE(validDrive('Q'));
    EXPECT_EQ(selectDrive('Q'), dosError::InvalidDrive);
    EXPECT_EQ(driveClass('Q'), DriveClass::None);
    EXPECT_EQ(driveClass('C'), DriveClass::Fixed);
    EXPECT_EQ(diskFree('Q'), -1);
    EXPECT_GT(diskFree('C'), 0);

    // A second drive keeps its own current directory.
    TempDir other;
    // Mapping Q now, after SetUp, is enough for it to be used below.
    setenv("MIRN_DRIVE_Q", other.path().c_str(), 1);
    ASSERT_EQ(mkdir((other.path() + "/data").c_str(), 0777), 0);
    ASSERT_EQ(changeDir("C:\\LISP"), 0);
    // Changing to a directory on another drive also makes that drive current.
    ASSERT_EQ(changeDir("q:\\data"), 0);
    EXPECT_EQ(currentDrive(), 'Q');
    EXPECT_EQ(currentDirectory(), "Q:\\DATA");
    // Drive C still holds its own current directory, C:\LISP.
    ASSERT_EQ(getDir('C', d), 0);
    EXPECT_EQ(d, "C:\\LISP");
    ASSERT_EQ(selectDrive('C'), 0);
    EXPECT_EQ(currentDirectory(), "C:\\LISP");
    unsetenv("MIRN_DRIVE_Q");
}

TEST_F(DosView, CopyKeepsModeAndTimeAndRefusesItself) {
    make("door.lsp", "(door)");
    ASSERT_EQ(chmod(host("door.lsp").c_str(), 0750), 0);
    setTime("door.lsp", 1500000000);
    ASSERT_EQ(copyFile("C:\\DOOR.LSP", "C:\\COPY.LSP"), 0);
    struct stat st;
    ASSERT_EQ(stat(host("COPY.LSP").c_str(), &st), 0);
    // Permission bits and modification time are carried over to the copy.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(st.st_mtime, 1500000000);
    EXPECT_EQ(mirntest::readFile(host("COPY.LSP")), "(door)");

    // Onto itself, under any spelling: refused, and the file stays whole.
    EXPECT_EQ(copyFile("C:\\DOOR.LSP", "c:/door.lsp"), dosError::AccessDenied);
    // The refused copy onto itself left the source whole.
    EXPECT_EQ(mirntest::readFile(host("door.lsp")), "(door)");
    // An existing target is replaced; a read-only one is not.
    make("old.lsp", "old contents");
    // An existing writable target is replaced.
    EXPECT_EQ(copyFile("C:\\DOOR.LSP", "C:\\OLD.LSP"), 0);
    EXPECT_EQ(mirntest::readFile(host("old.lsp")), "(door)");
    make("ro.lsp", "ro");
    ASSERT_EQ(chmod(host("ro.lsp").c_str(), 0444), 0);
    // A read-only target is refused and its contents stay.
    EXPECT_EQ(copyFile("C:\\DOOR.LSP", "C:\\RO.LSP"), dosError::AccessDenied);
    EXPECT_EQ(mirntest::readFile(host("ro.lsp")), "ro");
    EXPECT_EQ(copyFile("C:\\NONE.LSP", "C:\\X.LSP"), dosError::FileNotFound);
    EXPECT_EQ(copyFile("C:\\DOOR.LSP", "C:\\NODIR\\X.LSP"), dosError::PathNotFound);
    // sameFile compares files, not spellings.
    EXPECT_TRUE(sameFile("C:\\DOOR.LSP", "c:/door.lsp"));
    EXPECT_FALSE(sameFile("C:\\DOOR.LSP", "C:\\COPY.LSP"));
}

TEST_F(DosView, SymlinkedFolderIsNotEnteredByADirectoryWalk) {
    ASSERT_EQ(mkdir(host("real").c_str(), 0777), 0);
    make("real/acad.pgp");
    // LOOP points at REAL, and REAL\UP points back at the root, forming a cycle.
    ASSERT_EQ(symlink(host("real").c_str(), host("loop").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), host("real/up").c_str()), 0);   // a cycle

    // The installer's walk: enter entries whose attribute is exactly 10h, with its own stack.
    std::vector<std::string> stack{"C:\\"}, entered;
    // Depth-first walk with its own stack, entering only entries whose attribute is exactly
    // Directory.
    while (!stack.empty()) {
        std::string d = stack.back();
        stack.pop_back();
        entered.push_back(d);
        SearchRec rec;
        FindState st;
        for (int r = findFirst(d + "*.*", attr::Directory | attr::Hidden | attr::System, rec, st);
             r == 0; r = findNext(rec, st)) {
            // A symlinked folder reports Directory together with System, so this test leaves both
            // links unentered.
            if (rec.attr == attr::Directory && rec.name != "." && rec.name != "..")
                stack.push_back(d + rec.name + "\\");
        }
        // Bounds the walk, so a cycle that was followed fails here instead of looping on.
        ASSERT_LT(entered.size(), 10u);
    }
    // Only the root and the real folder are entered.
    EXPECT_EQ(entered, (std::vector<std::string>{"C:\\", "C:\\REAL\\"}));
    uint8_t a = 0;
    ASSERT_EQ(getFileAttr("C:\\LOOP", a), 0);
    EXPECT_EQ(a, attr::Directory | attr::System);
    EXPECT_TRUE(fileExists("C:\\LOOP\\ACAD.PGP"));   // reachable by name all the same
}

TEST_F(DosView, ProgramFilesStandInForTheirExtension) {
    make("tool", "#!/bin/sh\n");
    ASSERT_EQ(chmod(host("tool").c_str(), 0755), 0);
    make("data", "plain");
    // An executable host file without extension is reached as NAME.EXE and NAME.COM.
    EXPECT_TRUE(fileExists("C:\\TOOL.EXE"));
    EXPECT_TRUE(fileExists("C:\\TOOL.COM"));
    EXPECT_FALSE(fileExists("C:\\DATA.EXE"));   // only executable files
    EXPECT_EQ(toHostPath("C:\\TOOL.EXE").value(), host("tool"));
    SearchRec rec;
    FindState st;
    ASSERT_EQ(findFirst("C:\\TOOL.EXE", 0, rec, st), 0);
    EXPECT_EQ(rec.name, "TOOL.EXE");
    // Creating such a name creates the host file without the extension.
    DosFile f;
    ASSERT_EQ(f.open("C:\\NEWPROG.EXE", DosFile::Mode::Write), 0);
    // The extension is dropped on creation, so the host file is NEWPROG.
    EXPECT_EQ(f.hostPath(), host("NEWPROG"));
}

// The stand-in drops the extension only from a name: ".EXE", "..COM" or "...EXE" would
// otherwise become "", "." or "..", a host path naming the folder itself or its parent (above
// the drive's root at C:\).
TEST_F(DosView, AProgramExtensionWithoutANameIsNoStandIn) {
    ASSERT_EQ(mkdir(host("SUB").c_str(), 0755), 0);
    // Names that are only dots and a program extension, so dropping the extension would leave "",
    // "." or "..".
    for (const char* name : {".EXE", "..COM", "...EXE", "....COM"}) {
        SCOPED_TRACE(name);
        for (const std::string dir : {"C:\\", "C:\\SUB\\"}) {
            const std::optional<std::string> path = toHostPath(dir + name);
            ASSERT_TRUE(path.has_value());
            // Expected folder: the sandbox root for C:\, or its SUB folder.
            const std::string folder = dir == "C:\\" ? root : host("SUB");
            // Last path part, which must not be "." or "..", so the path stays inside the expected
            // folder.
            const std::string last = path->substr(path->rfind('/') + 1);
            EXPECT_EQ(path->substr(0, path->rfind('/')), folder) << *path;
            EXPECT_NE(last, ".");
            EXPECT_NE(last, "..");
        }
    }
}

TEST_F(DosView, DevicesAndOddFilesAreNotSourceFiles) {
    // A named pipe is neither found, opened, nor listed.
    ASSERT_EQ(mkfifo(host("pipe").c_str(), 0666), 0);
    uint8_t a = 0;
    EXPECT_EQ(getFileAttr("C:\\PIPE", a), dosError::FileNotFound);
    EXPECT_FALSE(fileExists("C:\\PIPE"));
    DosFile f;
    EXPECT_EQ(f.open("C:\\PIPE", DosFile::Mode::Read), dosError::FileNotFound);
    EXPECT_EQ(getFileAttr("CON", a), dosError::FileNotFound);
    EXPECT_FALSE(fileExists("C:\\LISP\\PRN"));
    SearchRec rec;
    FindState st;
    // The pipe is the only entry at the root, and the listing shows nothing.
    EXPECT_EQ(findFirst("C:\\*.*", 0, rec, st), dosError::NoMoreFiles);
}

// Folder listings are kept while a folder is unchanged. These tests keep even folders they
// have just made, after a pause longer than a tick of the file system's clock, so that every
// change made afterwards shows in the folder's time stamps.
class DosViewKept : public DosView {
protected:
    void SetUp() override {
        DosView::SetUp();
        // Margin 0 lets listings be kept even for folders changed moments ago.
        dosint::setListingTrustMargin(0);
    }
    void TearDown() override {
        // Restored for the plain fixture, whose fresh-folder test expects rereads.
        dosint::setListingTrustMargin(2000);
        DosView::TearDown();
    }
    // 40 ms exceeds the file system's time-stamp tick, so later changes show in the folder's
    // times.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }
    // Counts reads of host folders by the DOS view, for comparing before and after.
    static uint64_t reads() { return dosint::hostFolderReads(); }
};

TEST_F(DosViewKept, DeepPathIsResolvedWithoutReadingItsFoldersAgain) {
    // 120 folders in lower case (so every part is found by the listing, not by its spelling),
    // each beside a few files and a long name.
    std::string rel, dos = "C:";
    for (int i = 0; i < 120; ++i) {
        char part[16];
        // Parts d000 to d119.
        std::snprintf(part, sizeof part, "d%03d", i);
        rel += std::string(part) + "/";
        dos += "\\" + upCase(part);
        ASSERT_EQ(mkdir(host(rel).c_str(), 0777), 0);
        make(rel + "x.lsp");
        make(rel + "Long Name.lsp");
    }
    make(rel + "deep.lsp");
    settle();

    const uint64_t before = reads();
    ASSERT_TRUE(fileExists(dos + "\\DEEP.LSP"));
    // The root plus 120 folders gives at most 121 reads.
    EXPECT_LE(reads() - before, 121u);   // each folder at most once
    const uint64_t kept = reads();
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(fileExists(dos + "\\DEEP.LSP"));
    ASSERT_TRUE(fileExists(dos + "\\LONGNA~1.LSP"));
    ASSERT_EQ(changeDir(dos), 0);
    EXPECT_EQ(currentDirectory(), dos);
    // Repeat lookups, the alias and the changeDir above used kept listings only.
    EXPECT_EQ(reads(), kept);
    EXPECT_EQ(toHostPath(dos + "\\DEEP.LSP").value(), host(rel + "deep.lsp"));
}

TEST_F(DosViewKept, EveryChangeOfAFolderIsSeen) {
    ASSERT_EQ(mkdir(host("lisp").c_str(), 0777), 0);
    make("lisp/alpha.lsp");
    settle();
    ASSERT_TRUE(fileExists("C:\\LISP\\ALPHA.LSP"));
    EXPECT_FALSE(fileExists("C:\\LISP\\BETA.LSP"));

    // Made, renamed and deleted behind the DOS view's back.
    make("lisp/beta.lsp");
    // Found without a pause, because the new file moved the folder's times.
    EXPECT_TRUE(fileExists("C:\\LISP\\BETA.LSP"));
    settle();
    ASSERT_EQ(std::rename(host("lisp/beta.lsp").c_str(), host("lisp/Gamma Ray.lsp").c_str()), 0);
    EXPECT_FALSE(fileExists("C:\\LISP\\BETA.LSP"));
    EXPECT_TRUE(fileExists("C:\\LISP\\GAMMAR~1.LSP"));
    settle();
    ASSERT_EQ(std::remove(host("lisp/alpha.lsp").c_str()), 0);
    EXPECT_FALSE(fileExists("C:\\LISP\\ALPHA.LSP"));
    // A modification time set back to the one the listing was read with (as an unpacker
    // does) still leaves the folder's change time moved on.
    settle();
    struct stat listed{};
    // Taken just before the listing is read below, to set the folder's times back to it later.
    ASSERT_EQ(stat(host("lisp").c_str(), &listed), 0);
    EXPECT_FALSE(fileExists("C:\\LISP\\DELTA.LSP"));
    settle();
    make("lisp/delta.lsp");
    const struct timespec times[2] = {listed.st_atim, listed.st_mtim};
    // Restoring access and modification times still updates the folder's change time, which is
    // what lets delta.lsp be seen.
    ASSERT_EQ(utimensat(AT_FDCWD, host("lisp").c_str(), times, 0), 0);
    EXPECT_TRUE(fileExists("C:\\LISP\\DELTA.LSP"));
    EXPECT_EQ(dosNameOf(host("lisp"), "Gamma Ray.lsp"), "GAMMAR~1.LSP");
}

TEST_F(DosView, AFolderJustChangedIsReadAgainEveryTime) {
    ASSERT_EQ(mkdir(host("fresh").c_str(), 0777), 0);
    make("fresh/one.lsp");
    const uint64_t before = dosint::hostFolderReads();
    EXPECT_TRUE(fileExists("C:\\FRESH\\ONE.LSP"));
    EXPECT_TRUE(fileExists("C:\\FRESH\\ONE.LSP"));
    // Without the margin set to 0, the just-changed folders are read again each time: the root and
    // FRESH, for both calls.
    EXPECT_EQ(dosint::hostFolderReads() - before, 4u);   // the drive root and FRESH, twice
}

TEST_F(DosView, AliasesOfManyNamesWithOneStem) {
    // Sorted: "My Project 01" ... "My Project 12", then the real name MYPROJ~3 holds its own.
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "My Project %02d.lsp", i);
        make(name);
    }
    // A real name already spelled MYPROJ~3.LSP keeps that form, so "My Project 03" moves on to ~4.
    make("myproj~3.lsp");
    const struct {
        const char* host;
        const char* dos;
    } cases[] = {
        {"My Project 01.lsp", "MYPROJ~1.LSP"}, {"My Project 02.lsp", "MYPROJ~2.LSP"},
        {"My Project 03.lsp", "MYPROJ~4.LSP"}, {"My Project 08.lsp", "MYPROJ~9.LSP"},
        {"My Project 09.lsp", "MYPRO~10.LSP"}, {"My Project 12.lsp", "MYPRO~13.LSP"},
        {"myproj~3.lsp", "MYPROJ~3.LSP"},
    };
    // From ~10 the stem is cut to five letters to keep eight characters, and the skipped 3 pushes
    // "12" to ~13.
    for (const auto& c : cases) {
        EXPECT_EQ(dosNameOf(root, c.host), c.dos) << c.host;
        EXPECT_EQ(toHostPath(std::string("C:\\") + c.dos).value(), host(c.host)) << c.dos;
    }
}

TEST(DosTime, PackedDatesAreLocalClampedAndEven) {
    struct tm tm{};
    tm.tm_year = 1999 - 1900, tm.tm_mon = 11, tm.tm_mday = 31;
    tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 59, tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    uint32_t p = packDosTime(t);
    // Year field 19 is 1999 - 1980.
    EXPECT_EQ(p >> 16, uint32_t(19 << 9 | 12 << 5 | 31));
    // 59 seconds are stored as 29 two-second units, so unpacking gives 58 seconds, one less than
    // t.
    EXPECT_EQ(p & 0xFFFF, uint32_t(23 << 11 | 59 << 5 | 29));
    EXPECT_EQ(unpackDosTime(p), t - 1);
    // Times before 1980 clamp to 1980-01-01 00:00.
    EXPECT_EQ(packDosTime(0) >> 16, uint32_t(0 << 9 | 1 << 5 | 1));   // 1970 -> 1980-01-01
    EXPECT_EQ(packDosTime(0) & 0xFFFF, 0u);
    // Five billion seconds lies past the last date the fields hold, so it clamps to year 127
    // (2107), Dec 31, 23:59:58.
    EXPECT_EQ(packDosTime(int64_t(5000000000)), uint32_t((127 << 9 | 12 << 5 | 31) << 16 |
                                                         (23 << 11 | 59 << 5 | 29)));
}

TEST(DosEnvironment, ProgramDirectoryAndComspec) {
    std::string dir = programDirectory();
    ASSERT_FALSE(dir.empty());
    // A DOS directory with a drive letter and a trailing backslash.
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_EQ(dir[1], ':');
    char buf[PATH_MAX];
    // The executable's real host path, to compare with the DOS view's mapping.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe(buf, size_t(n));
    EXPECT_EQ(programHostDirectory(), exe.substr(0, exe.rfind('/')));
    std::string dosExe = toDosPath(exe).value_or("");
    EXPECT_EQ(dosExe.substr(0, dir.size()), dir);
    // The DOS path of the executable maps back to the same host path.
    EXPECT_EQ(toHostPath(dosExe).value_or(""), exe);

    setenv("MIRN_TEST_VAR", "value", 1);
    EXPECT_EQ(getEnv("MIRN_TEST_VAR"), "value");
    EXPECT_EQ(getEnv("MIRN_TEST_UNSET_VAR"), "");
    std::string oldShell = getEnv("SHELL"), oldComspec = getEnv("COMSPEC");
    unsetenv("COMSPEC");
    setenv("SHELL", "/bin/bash", 1);
    // With COMSPEC unset, SHELL is used; with both unset, /bin/sh; a set COMSPEC wins.
    EXPECT_EQ(comspec(), "/bin/bash");
    unsetenv("SHELL");
    EXPECT_EQ(comspec(), "/bin/sh");
    setenv("COMSPEC", "/bin/dash", 1);
    EXPECT_EQ(comspec(), "/bin/dash");
    // Puts COMSPEC and SHELL back as they were.
    if (oldComspec.empty()) unsetenv("COMSPEC"); else setenv("COMSPEC", oldComspec.c_str(), 1);
    if (!oldShell.empty()) setenv("SHELL", oldShell.c_str(), 1);
}

TEST(DosEnvironment, ProgramDirectoryOutsideTheSandboxGetsADrive) {
    TempDir sandbox;
    setenv("MIRN_DRIVE_C", sandbox.path().c_str(), 1);
    std::string dir = programDirectory();
    // Three characters, such as drive, colon and backslash: a drive of its own, rooted at the
    // program folder, with a letter other than C.
    ASSERT_EQ(dir.size(), 3u);   // a drive of its own, at its root
    EXPECT_NE(dir[0], 'C');
    EXPECT_TRUE(validDrive(dir[0]));
    EXPECT_EQ(toHostPath(dir).value(), programHostDirectory());
    unsetenv("MIRN_DRIVE_C");
}

}  // namespace
