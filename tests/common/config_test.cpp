// MIRN.CFG: defaults, reading rules, writing order, workbench values, failed saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/config.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

using common::Configuration;
using common::SortMethod;

namespace {

// A sandbox folder that holds MIRN.CFG for one test.
struct ConfigDir {
    // Constructing a ConfigDir repoints the shared configuration folder, so the ConfigDir made
    // last decides where every later load and save in the test reads and writes MIRN.CFG.
    mirntest::TempDir dir;
    ConfigDir() { common::setConfigDirectory(*plat::toDosPath(dir.path())); }
    std::string cfgPath() const { return dir.file("MIRN.CFG"); }
    void write(const std::string& bytes) const { mirntest::writeFile(cfgPath(), bytes); }
};

// Sorts the names so the result can be compared with a fixed vector whatever order the directory
// iterator returns; the failed-save tests use it to show that no extra file is left beside
// MIRN.CFG.
std::vector<std::string> entriesOf(const ConfigDir& d) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(d.dir.path()))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every line, the last one included, ends in CR LF, which is the byte layout the default-save
// check expects on disk.
std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// A record with the start values that setup gives the workbench values.
Configuration startRecord() {
    Configuration cfg;
    // An empty lastFile keeps /L out of the written lines, while fileMask and destination produce
    // the /M*.LSP and /OSCREEN entries of kDefaultLines.
    cfg.lastFile.clear();
    cfg.fileMask = "*.LSP";
    cfg.destination = "SCREEN";
    return cfg;
}

// The record is taken by value, so a caller's record is never changed; the file is written to a
// fresh folder and read back with workbench values on unless the caller says otherwise.
Configuration loadFrom(const std::string& fileBytes, bool workbenchValues = true,
                       Configuration cfg = startRecord()) {
    ConfigDir d;
    d.write(fileBytes);
    common::loadConfiguration(cfg, workbenchValues);
    return cfg;
}

// Nineteen lines with no /L and no /AX or /AY; the bare /P and /X come from the empty source and
// report directories of the start record.
const std::vector<std::string> kDefaultLines{
    "/AE8", "/AW80",  "/AL66", "/AM0",   "/AR0",     "/AT2",     "/AB2",
    "/NED", "/2SN",   "/NNL",  "/P",     "/X",       "/HLPT1",   "/SP",
    "/RP",  "/M*.LSP", "/OSCREEN", "/T8", "/AK1"};

TEST(ConfigFile, DefaultsGiveTheNineteenLinesInOrder) {
    Configuration cfg = startRecord();
    // Both values are set before setDefaults so the check proves they are overwritten: width
    // returns to /AW80 and slot 3 yields no /U3 line.
    cfg.pageWidth = 200;
    cfg.userPrograms[3].command = "X";
    common::setDefaults(cfg);
    EXPECT_EQ(common::configurationLines(cfg, {}), kDefaultLines);

    ConfigDir d;
    // The same lines must reach disk joined with CR LF and nothing else.
    ASSERT_TRUE(common::saveConfiguration(cfg));
    EXPECT_EQ(mirntest::readFile(d.cfgPath()), joinCrLf(kDefaultLines));
}

TEST(ConfigFile, MissingFileKeepsDefaultsAndStartValues) {
    ConfigDir d;
    Configuration cfg = startRecord();
    // A missing file still resets the record: the 99 becomes /AW80 in the compared lines.
    cfg.pageWidth = 99;
    common::loadConfiguration(cfg, true);
    EXPECT_EQ(common::configurationLines(cfg, {}), kDefaultLines);
}

struct ReadCase {
    const char* name;
    std::string file;
    std::function<void(const Configuration&)> check;
};

TEST(ConfigFile, ReadingRules) {
    const std::string longText(300, '7');
    const std::vector<ReadCase> cases{
        {"NH and 2ST", "/NH\r\n/2ST\r\n",
         [](const Configuration& c) {
             // Comparing every written line, not just two fields, shows that /NH and /2ST change
             // hierarchy and sort order and nothing else.
             Configuration expect = startRecord();
             expect.fileHierarchy = false;
             expect.sortMethod = SortMethod::ByTime;
             EXPECT_EQ(common::configurationLines(c, {}),
                       common::configurationLines(expect, {}));
             // Loading a sort method also sets the current sort order to it.
             EXPECT_EQ(c.currentSortOrder, SortMethod::ByTime);
         }},
        {"AW alone is skipped", "/AW100\r\n/AW\r\n",
         [](const Configuration& c) { EXPECT_EQ(c.pageWidth, 100); }},
        {"AWabc is skipped", "/AWabc\r\n", [](const Configuration& c) { EXPECT_EQ(c.pageWidth, 80); }},
        {"AW300 is not range-checked", "/AW300\r\n",
         [](const Configuration& c) { EXPECT_EQ(c.pageWidth, 300); }},
        {"AW-5", "/AW-5\r\n", [](const Configuration& c) { EXPECT_EQ(c.pageWidth, -5); }},
        {"numbers keep their low 16 bits", "/AL70000\r\n/AX300\r\n/AY-1\r\n",
         [](const Configuration& c) {
             // 70000 minus 65536 leaves 4464.
             EXPECT_EQ(c.pageLength, 4464);
             // The mouse column and row wrap at 256: 300 becomes 44 and -1 becomes 255.
             EXPECT_EQ(c.mouseColumn, 44);
             EXPECT_EQ(c.mouseRow, 255);
         }},
        {"2S alone leaves the order", "/2SS\r\n/2S\r\n",
         [](const Configuration& c) {
             // The bare /2S changes nothing, so the BySize from /2SS stands in both fields.
             EXPECT_EQ(c.sortMethod, SortMethod::BySize);
             EXPECT_EQ(c.currentSortOrder, SortMethod::BySize);
         }},
        {"2SX gives ByName", "/2ST\r\n/2SX\r\n",
         [](const Configuration& c) { EXPECT_EQ(c.sortMethod, SortMethod::ByName); }},
        {"U9 installs slot 9 with its menu name", "/U9X:\\A\\B.EXE\r\n",
         [](const Configuration& c) {
             // The digit after U picks the slot; the menu name comes from the command's file name,
             // so B.EXE gives B.
             EXPECT_EQ(c.userPrograms[9].command, "X:\\A\\B.EXE");
             EXPECT_EQ(c.userPrograms[9].menuName, "B");
         }},
        {"U lines without a digit or a command are skipped", "/UX:\\A.EXE\r\n/U5\r\n",
         [](const Configuration& c) {
             // Neither line is taken: the first lacks a slot digit, the second a command, so all
             // slots stay empty.
             for (const common::UserProgram& p : c.userPrograms) EXPECT_EQ(p.command, "");
         }},
        {"browser and editor get no menu name", "/U0LIST.COM\r\n/U1C:\\QE.EXE\r\n",
         [](const Configuration& c) {
             // Slots 0 and 1 store their commands but are given no menu name.
             EXPECT_EQ(c.userPrograms[0].command, "LIST.COM");
             EXPECT_EQ(c.userPrograms[0].menuName, "");
             EXPECT_EQ(c.userPrograms[1].menuName, "");
         }},
        {"a 300-character value is cut at its field's limit", "/SP" + longText + "\r\n/U2" +
                                                                  longText + "\r\n/H" + longText +
                                                                  "\r\n",
         [](const Configuration& c) {
             // Commands and printer setup keep 255 characters; the printer port set by /H keeps
             // only 4.
             EXPECT_EQ(c.printerSetup, std::string(255, '7'));
             EXPECT_EQ(c.userPrograms[2].command, std::string(255, '7'));
             EXPECT_EQ(c.printerPort, "7777");
         }},
        {"a number longer than 80 characters is not a number", "/AW" + longText + "\r\n",
         [](const Configuration& c) { EXPECT_EQ(c.pageWidth, 80); }},
        {"switches ignore what follows the key; keys are case-sensitive",
         "/CX\r\n/nh\r\n/NAyes\r\n/2M\r\n",
         [](const Configuration& c) {
             // /CX still sets monoColors because text after the key is ignored; lower-case /nh
             // matches no key, so the hierarchy stays on.
             EXPECT_TRUE(c.monoColors);
             EXPECT_TRUE(c.fileHierarchy);
             EXPECT_FALSE(c.asciiLines);
             EXPECT_TRUE(c.useMouse);
         }},
        {"letters are taken without a check", "/NNQ\r\n/NE\r\n/NEX\r\n",
         [](const Configuration& c) {
             // Letters are stored as given, even Q; for swapTo the later /NEX line wins.
             EXPECT_EQ(c.pageBreaks, 'Q');
             EXPECT_EQ(c.swapTo, 'X');
         }},
        {"text encodings: C is CP437, any other letter the default, no letter skipped",
         "/ESC\r\n/ERC\r\n",
         [](const Configuration& c) {
             EXPECT_EQ(c.sourceText, plat::SourceText::Cp437);
             EXPECT_EQ(c.reportText, plat::ReportText::Cp437);
         }},
        {"text encodings back to their defaults", "/ESC\r\n/ERC\r\n/ESA\r\n/ERU\r\n/ER\r\n",
         [](const Configuration& c) {
             // A and U are not C, so both encodings go back to their defaults, and the bare /ER
             // after them changes nothing.
             EXPECT_EQ(c.sourceText, plat::SourceText::Auto);
             EXPECT_EQ(c.reportText, plat::ReportText::Utf8);
         }},
        {"a later line overrides; T and unknown lines are skipped",
         "/AE4\r\n/T9\r\n/ZZ\r\nAE3\r\n/AE5\r\n",
         [](const Configuration& c) { EXPECT_EQ(c.tabExpansion, 5); }},
        {"bare LF lines and Ctrl-Z", "/AW90\n/D\n\x1a/NF\n",
         [](const Configuration& c) {
             // Reading stops at the Ctrl-Z byte, so the /NF after it is never applied, while lines
             // ending in a lone LF are read.
             EXPECT_EQ(c.pageWidth, 90);
             EXPECT_TRUE(c.doubleSpace);
             EXPECT_FALSE(c.hardFormFeeds);
         }},
    };
    for (const ReadCase& rc : cases) {
        // Labels any failure with the case name, since all cases share one test.
        SCOPED_TRACE(rc.name);
        rc.check(loadFrom(rc.file));
    }
}

TEST(ConfigFile, WorkbenchValuesLoadedOnlyWhenWanted) {
    const std::string file =
        "/LC:\\LISP\\DOOR.LSP\r\n/M*.MNL\r\n/OFILE\r\n/PC:\\LISP\\\r\n/XD:\\RPT\\\r\n";
    // /L, /M, /O, /P and /X are the workbench values; they are taken only when the second argument
    // is true.
    Configuration loaded = loadFrom(file, true);
    EXPECT_EQ(loaded.lastFile, "C:\\LISP\\DOOR.LSP");
    EXPECT_EQ(loaded.fileMask, "*.MNL");
    EXPECT_EQ(loaded.destination, "FILE");
    EXPECT_EQ(loaded.sourceDirectory, "C:\\LISP\\");
    EXPECT_EQ(loaded.reportDirectory, "D:\\RPT\\");

    Configuration working = startRecord();
    working.lastFile = "C:\\A\\";
    working.fileMask = "*.*";
    working.destination = "PRINTER";
    working.sourceDirectory = "E:\\";
    working.reportDirectory = "F:\\";
    // With the flag false the working record's own workbench values come through the load
    // unchanged.
    Configuration kept = loadFrom(file, false, working);
    EXPECT_EQ(kept.lastFile, "C:\\A\\");
    EXPECT_EQ(kept.fileMask, "*.*");
    EXPECT_EQ(kept.destination, "PRINTER");
    EXPECT_EQ(kept.sourceDirectory, "E:\\");
    EXPECT_EQ(kept.reportDirectory, "F:\\");
}

TEST(ConfigFile, LastFileIsTakenOnlyWithoutAFileNamePart) {
    const struct {
        const char* present;
        const char* expected;
    } cases[] = {
        {"", "C:\\B.LSP"},
        {"C:\\LISP\\", "C:\\B.LSP"},
        {"D:", "C:\\B.LSP"},
        {"C:\\A.LSP", "C:\\A.LSP"},
    };
    for (const auto& c : cases) {
        Configuration cfg = startRecord();
        cfg.lastFile = c.present;
        EXPECT_EQ(loadFrom("/LC:\\B.LSP\r\n", true, cfg).lastFile, c.expected) << c.present;
    }
}

TEST(ConfigFile, LastFileIsWrittenOnlyWithAFileNamePart) {
    const struct {
        const char* lastFile;
        bool written;
    } cases[] = {{"", false}, {"C:\\LISP\\", false}, {"C:", false}, {"C:\\A.LSP", true}};
    for (const auto& c : cases) {
        Configuration cfg = startRecord();
        cfg.lastFile = c.lastFile;
        const std::vector<std::string> lines = common::configurationLines(cfg, {});
        // When written, /L is the last line and brings the count from 19 to 20.
        EXPECT_EQ(lines.back() == "/L" + std::string(c.lastFile), c.written) << c.lastFile;
        EXPECT_EQ(lines.size(), c.written ? 20u : 19u) << c.lastFile;
    }
}

TEST(ConfigFile, MousePositionWrittenOnlyWhenTheMouseWasOnAtStart) {
    // The file read had /AX and /AY and turns the mouse on; this run started without it.
    Configuration cfg = loadFrom("/AX12\r\n/AY7\r\n/2M\r\n");
    // A default context has the mouse off at start, so the /AX and /AY values read from the file
    // are not written.
    common::SaveContext off;
    for (const std::string& l : common::configurationLines(cfg, off)) {
        EXPECT_NE(l.substr(0, 3), "/AX");
        EXPECT_NE(l.substr(0, 3), "/AY");
    }
    common::SaveContext on;
    on.mouseOnAtStart = true;
    on.mouseColumn = 33;
    on.mouseRow = 4;
    const std::vector<std::string> lines = common::configurationLines(cfg, on);
    ASSERT_GE(lines.size(), 9u);
    // The written position comes from the context (33, 4), not from the record's 12 and 7, and
    // sits right after /AB2.
    EXPECT_EQ(lines[7], "/AX33");
    EXPECT_EQ(lines[8], "/AY4");
}

TEST(ConfigFile, EverySettingSurvivesASaveAndALoad) {
    Configuration cfg = startRecord();
    cfg.pageWidth = 132;
    cfg.leftMargin = 3;
    cfg.rightMargin = 4;
    cfg.pageLength = 88;
    cfg.topMargin = 0;
    cfg.bottomMargin = 10;
    cfg.fileHierarchy = cfg.callHierarchy = cfg.xrefFunctions = cfg.xrefSymbols = false;
    cfg.xrefReserved = true;
    cfg.programListing = false;
    cfg.doubleSpace = true;
    cfg.asciiLines = false;
    cfg.hardFormFeeds = true;
    cfg.pageBreaks = 'Y';
    cfg.tabExpansion = 4;
    cfg.readBufferSize = 64;
    cfg.sortMethod = SortMethod::BySize;
    cfg.browseTwoFiles = cfg.editTwoFiles = cfg.pauseAnalyzer = cfg.useMouse = true;
    cfg.lineMode4350 = cfg.resistorColors = cfg.monoColors = true;
    cfg.swapTo = 'X';
    cfg.sourceText = plat::SourceText::Cp437;
    cfg.reportText = plat::ReportText::Cp437;
    cfg.printerPort = "COM2";
    // Values at the 255-character limit must come back whole.
    cfg.printerSetup = std::string(255, '1');   // a full-length string survives (cut per field)
    cfg.printerReset = "27,64";
    cfg.userPrograms[0].command = "C:\\UTIL\\LIST.COM ]";
    cfg.userPrograms[5].command = std::string(255, 'Q');
    cfg.lastFile = "C:\\LISP\\DOOR.LSP";
    cfg.fileMask = "*.MNU";
    cfg.destination = "EDITOR";
    cfg.sourceDirectory = "C:\\LISP\\";
    cfg.reportDirectory = "C:\\RPT\\";

    ConfigDir d;
    ASSERT_TRUE(common::saveConfiguration(cfg));
    Configuration back = startRecord();
    common::loadConfiguration(back, true);
    EXPECT_EQ(common::configurationLines(back, {}), common::configurationLines(cfg, {}));
    // A 255-character command yields an 8-character menu name, first letter upper and the rest
    // lower.
    EXPECT_EQ(back.userPrograms[5].menuName, "Qqqqqqqq");
    // Loading BySize also restores the current sort order.
    EXPECT_EQ(back.currentSortOrder, SortMethod::BySize);
}

TEST(ConfigFile, AnOddTabValueNeverCutsTheFileShort) {
    // /AE-22 would make the /T character a Ctrl-Z, which ends the file on reading.
    for (int16_t tab : {-22, -35, -38}) {
        Configuration cfg = startRecord();
        cfg.tabExpansion = tab;
        cfg.userPrograms[2].command = "C:\\UTIL\\LIST.COM";
        cfg.lastFile = "C:\\A.LSP";
        ConfigDir d;
        ASSERT_TRUE(common::saveConfiguration(cfg));
        Configuration back = startRecord();
        common::loadConfiguration(back, true);
        // Each odd tab value must round-trip, and the /U2 and /L lines written after /T must still
        // be read.
        EXPECT_EQ(back.tabExpansion, tab);
        EXPECT_EQ(back.userPrograms[2].command, "C:\\UTIL\\LIST.COM") << tab;
        EXPECT_EQ(back.lastFile, "C:\\A.LSP") << tab;
    }
}

TEST(ConfigFile, InvalidDirectoriesOfTheWorkbenchAreLeftOut) {
    Configuration cfg = startRecord();
    common::SaveContext ctx;
    ctx.sourceDirectoryInvalid = true;
    std::vector<std::string> lines = common::configurationLines(cfg, ctx);
    // Each invalid flag removes only its own bare line: /P goes first, then /X once the report
    // flag is set too.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "/P"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "/X"), 1);
    ctx.reportDirectoryInvalid = true;
    lines = common::configurationLines(cfg, ctx);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "/X"), 0);
}

TEST(ConfigFile, FullDiskLeavesTheOldFileWholeAndReports101) {
    ConfigDir d;
    const std::string old = "/AW132\r\n/NH\r\n/U2C:\\UTIL\\LIST.COM\r\n";
    d.write(old);
    Configuration cfg = startRecord();
    cfg.pageWidth = 70;
    common::SaveContext ctx;
    // The disk takes a few bytes of the new file and then reports that it is full (ENOSPC).
    ctx.writeBytes = [](plat::DosFile& f, std::string_view bytes) {
        // The hook writes the first 10 bytes; a nonzero result from that write is passed on,
        // otherwise it reports DiskFull.
        const int rc = f.write(bytes.substr(0, 10));
        return rc != 0 ? rc : plat::dosError::DiskFull;
    };
    EXPECT_FALSE(common::saveConfiguration(cfg, ctx));
    // 101 is the code the save reports for the full disk, shown as Disk Full.
    EXPECT_EQ(common::lastIoError(), 101);
    EXPECT_EQ(common::saveErrorMessage(common::lastIoError()), "Disk Full");
    // The old file keeps its exact bytes, so the partial write never reached MIRN.CFG.
    EXPECT_EQ(mirntest::readFile(d.cfgPath()), old);
    EXPECT_EQ(entriesOf(d), std::vector<std::string>{"MIRN.CFG"});   // no partial file left

    // The next save that succeeds replaces it.
    ASSERT_TRUE(common::saveConfiguration(cfg));
    // A successful save resets the last error to 0.
    EXPECT_EQ(common::lastIoError(), 0);
    EXPECT_NE(mirntest::readFile(d.cfgPath()).find("/AW70\r\n"), std::string::npos);
}

TEST(ConfigFile, ReadOnlyFileIsNotWrittenOver) {
    ConfigDir d;
    const std::string old = "/AW132\r\n";
    d.write(old);
    ::chmod(d.cfgPath().c_str(), 0444);
    Configuration cfg = startRecord();
    cfg.pageWidth = 70;
    EXPECT_FALSE(common::saveConfiguration(cfg));
    EXPECT_EQ(common::lastIoError(), 5);
    EXPECT_EQ(mirntest::readFile(d.cfgPath()), old);
    EXPECT_EQ(entriesOf(d), std::vector<std::string>{"MIRN.CFG"});
}

// Links in the program folder under the names a save writes to first are never followed: the
// new MIRN.CFG is a plain file and the links' targets stay as they were.
TEST(ConfigFile, SavePassesOverLinksUnderItsTemporaryNames) {
    ConfigDir d;
    mirntest::TempDir elsewhere;
    const std::string victim = elsewhere.file("victim");
    ASSERT_TRUE(mirntest::writeFile(victim, "victim"));
    for (const char* name : {"MIRNCFG.$$$", "MIRN~00.$$$"})
        ASSERT_EQ(::symlink(victim.c_str(), d.dir.file(name).c_str()), 0);
    // This link points at a file that does not exist yet; the save must not create it through the
    // link.
    ASSERT_EQ(::symlink(elsewhere.file("made").c_str(), d.dir.file("MIRN~01.$$$").c_str()), 0);
    d.write("/AW132\r\n");
    Configuration cfg = startRecord();
    cfg.pageWidth = 70;
    ASSERT_TRUE(common::saveConfiguration(cfg));
    EXPECT_EQ(mirntest::readFile(victim), "victim");
    EXPECT_FALSE(mirntest::fileExists(elsewhere.file("made")));
    struct stat st{};
    // lstat reports on the name itself rather than a link target, so a regular file here means
    // MIRN.CFG was not left as a link.
    ASSERT_EQ(::lstat(d.cfgPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(mirntest::readFile(d.cfgPath()).find("/AW70\r\n"), std::string::npos);
}

TEST(ConfigFile, SaveIntoAMissingFolderFailsWithPathNotFound) {
    mirntest::TempDir dir;
    // The folder named here does not exist, so the save fails with code 3.
    common::setConfigDirectory(*plat::toDosPath(dir.path()) + "\\NOSUCH");
    EXPECT_FALSE(common::saveConfiguration(startRecord()));
    EXPECT_EQ(common::lastIoError(), 3);
    EXPECT_EQ(common::saveErrorMessage(3), "Path Not Found");
}

TEST(ConfigFile, SaveErrorTexts) {
    EXPECT_EQ(common::saveErrorMessage(2), "File Not Found");
    EXPECT_EQ(common::saveErrorMessage(3), "Path Not Found");
    EXPECT_EQ(common::saveErrorMessage(5), "Access Denied");
    EXPECT_EQ(common::saveErrorMessage(101), "Disk Full");
    // Code 152 maps to the text I/O.
    EXPECT_EQ(common::saveErrorMessage(152), "I/O");
}

TEST(ConfigFile, ConfigDirectoryGetsItsBackslash) {
    common::setConfigDirectory("C:\\MIRN");
    EXPECT_EQ(common::configFileName(), "C:\\MIRN\\MIRN.CFG");
    common::setConfigDirectory("D:");
    // A bare drive gets no backslash, and an empty folder gives the bare file name.
    EXPECT_EQ(common::configFileName(), "D:MIRN.CFG");
    common::setConfigDirectory("");
    EXPECT_EQ(common::configFileName(), "MIRN.CFG");
}

TEST(ConfigFile, WorkbenchArguments) {
    const struct {
        std::vector<std::string> args;
        const char* lastFile;
    } cases[] = {
        {{"+SWAP", "DOOR"}, "DOOR.LSP"},
        {{"AB", "C:\\LISP\\\\LONGFILENAME.LISP"}, "C:\\LISP\\LONGFILE.LIS"},
        {{"door.lsp", "OTHER.LSP"}, "DOOR.LSP"},
        {{"/NH"}, "\\NH.LSP"},   // "/" keys are not interpreted on the command line
    };
    for (const auto& c : cases) {
        Configuration cfg = startRecord();
        for (const std::string& a : c.args) common::applyOptionLine(cfg, a, false, true);
        EXPECT_EQ(cfg.lastFile, c.lastFile);
        // No argument here may touch the file hierarchy setting.
        EXPECT_TRUE(cfg.fileHierarchy);
    }
}

TEST(ConfigFile, MenuNames) {
    const struct {
        const char* command;
        const char* name;
    } cases[] = {
        {"C:\\UTIL\\LIST.COM /S", "List"},
        {"D:\\TOOLS\\QEDIT.EXE", "Qedit"},
        {"C:\\UTILS\\LONGFILE.EXE /X", "Longfile"},
        {"X:B.TAR.GZ", "B.tar"},
        {"\x8E\x9A" "BER.EXE", "\x8E\x81" "ber"},   // national letters lower-cased, first upper
        {"/usr/bin/gnome-text-editor ]", "Gnome-te"},
        {"~/bin/nonexistent", "Nonexist"},
        {"./run.sh ;", "Run"},
        {"EDIT/L ]", "Edit/l"},   // a switch glued to a DOS word is no path part
        {"", ""},
    };
    // Arguments after a space are dropped and names are cut to 8 characters, for DOS paths and
    // slash paths alike.
    for (const auto& c : cases) EXPECT_EQ(common::menuNameOf(c.command), c.name) << c.command;
}

}  // namespace
