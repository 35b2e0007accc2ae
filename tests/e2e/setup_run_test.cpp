// MIRNSU as a whole program, headless: golden screens of the main screen, pages and colour
// switch; the save question; what reaches MIRN.CFG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/setup/sandbox.h"

using setuptest::Sandbox;

namespace {

// Runs with a script that ends while setup waits for a key (exit 99) and compares the screen.
void expectScreen(const std::string& golden, const std::string& keys,
                  const std::vector<std::string>& args = {},
                  const std::string& cfgBytes = "") {
    Sandbox box;
    if (!cfgBytes.empty()) box.writeCfg(cfgBytes);
    const mirntest::HeadlessRun r = box.run(keys, args);
    EXPECT_EQ(r.result.exitCode, 99) << r.result.err;
    EXPECT_EQ(mirntest::compareGolden("setup/golden/" + golden, r.dump), "");
}

TEST(SetupRun, MainScreenStandAloneShowsTheBanner) {
    expectScreen("main_standalone.txt", "");
}

TEST(SetupRun, MainScreenUnderTheWorkbenchShowsItsBarDimmed) {
    expectScreen("main_workbench.txt", "", {"WB", "10", "5"});
}

TEST(SetupRun, LowerCaseWbIsAStandAloneRun) {
    Sandbox box;
    const mirntest::HeadlessRun r = box.run("", {"wb", "10", "5"});
    ASSERT_FALSE(r.text.empty());
    EXPECT_NE(r.text[0].find("Version 2.11"), std::string::npos) << r.text[0];
}

TEST(SetupRun, DefinePageStores300As255) {
    expectScreen("define_page.txt", "D \"300\" Enter");
}

TEST(SetupRun, InstallUserProgramsPage) {
    expectScreen("install_programs.txt", "I Down Down \"C:\\UTILS\\\\LONGFILENAME.EXE /X\" Enter");
}

// The text encodings: Report text on the last row of Report Options, Source text on the last
// row of Execution Options, each with its choice hint; values read from MIRN.CFG.
TEST(SetupRun, TextEncodingRows) {
    expectScreen("report_options_text.txt", "R PgDn", {}, "/ERC\r\n");
    expectScreen("execution_options_text.txt", "E PgDn Space");
}

TEST(SetupRun, PrinterPageDoesNotShowTheOptionsWindowThrough) {
    expectScreen("printer_setup.txt", "P Down", {}, "/SP27,69\r\n/HCOM2\r\n");
}

TEST(SetupRun, MonoColorsRedrawsTheWholeScreen) {
    expectScreen("mono_colors.txt", "E PgDn Up Up Space Enter Esc");
}

TEST(SetupRun, EscAtTheSaveQuestionReturnsToTheMenu) {
    expectScreen("esc_at_question.txt", "R Down Space Enter Esc Down Esc Esc");
}

TEST(SetupRun, AboutBox) {
    expectScreen("about.txt", "A");
}

TEST(SetupRun, SaveQuestionOnThePromptRow) {
    expectScreen("save_question.txt", "Esc");
}

// Keys of a whole run that answers y, and a line MIRN.CFG must then hold.
TEST(SetupRun, EditsReachMirnCfg) {
    const struct {
        const char* keys;
        const char* line;
    } cases[] = {
        {"D \"300\" Enter Esc Esc y", "/AW255\r\n"},
        {"D \"5\" Enter Esc Esc y", "/AW70\r\n"},
        {"D \"300\" Enter Up C-End Enter Esc Esc y", "/AW80\r\n"},
        {"D PgDn Up C-End Enter Esc Esc y", "/AT0\r\n"},
        {"D Down x \"3\" Enter Esc Esc y", "/AM3\r\n"},
        {"E Down \"0\" Enter Esc Esc y", "/AK1\r\n"},
        {"E Down \"65\" Enter Esc Esc y", "/AK64\r\n"},
        {"E Down Down t Enter Esc Esc y", "/2ST\r\n"},
        {"E PgDn Up x Enter Esc Esc y", "/NEX\r\n"},
        {"E PgDn c Enter Esc Esc y", "/ESC\r\n"},
        {"R PgDn Up l Enter Esc Esc y", "/NNL\r\n"},
        {"R PgDn Up y Enter Esc Esc y", "/NNY\r\n"},
        {"R PgDn c Enter Esc Esc y", "/ERC\r\n"},
        {"R Space Enter Esc Esc y", "/NH\r\n"},
        {"R Down Space Enter Esc Esc Esc Esc y", "/NC\r\n"},   // kept over an Esc at the question
        {"P Down \"27, 69\" Enter Esc Esc y", "/SP27,69\r\n"},
        {"P c Enter Esc Esc y", "/HCOM1\r\n"},
        {"I Down Down \"C:\\UTILS\\\\LONGFILENAME.EXE /X\" Enter Esc Esc y",
         "/U2C:\\UTILS\\\\LONGFILENAME.EXE /X\r\n"},
        // Linux names stay whole and in their case, however long.
        {"I Down Down \"llvm-strings ]\" Enter Esc Esc y", "/U2llvm-strings ]\r\n"},
        {"I Down \"~/bin/Gnome-Text-Editor +^ ]\" Enter Esc Esc y",
         "/U1~/bin/Gnome-Text-Editor +^ ]\r\n"},
        {"I \"less -R ]\" Enter Esc Esc Enter", "/U0less -R ]\r\n"},   // the typed case stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Sandbox box;
        const mirntest::HeadlessRun r = box.run(c.keys);
        EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
        EXPECT_NE(box.cfg().find(c.line), std::string::npos) << box.cfg();
    }
}

TEST(SetupRun, YSavesAndClearsTheScreen) {
    Sandbox box;
    const mirntest::HeadlessRun r = box.run("R Space Enter Esc Esc y");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_EQ(box.cfg(),
              "/AE8\r\n/AW80\r\n/AL66\r\n/AM0\r\n/AR0\r\n/AT2\r\n/AB2\r\n/NH\r\n/NED\r\n/2SN\r\n"
              "/NNL\r\n/P\r\n/X\r\n/HLPT1\r\n/SP\r\n/RP\r\n/M*.LSP\r\n/OSCREEN\r\n/T8\r\n/AK1\r\n");
    for (const std::string& row : r.text) EXPECT_EQ(row, std::string(80, ' '));
}

TEST(SetupRun, NLeavesMirnCfgUntouched) {
    Sandbox box;
    // A file in the workbench's hands: bare LF lines, a user program, workbench values.
    const std::string before = "/AW100\n/U2C:\\UTIL\\LIST.COM\n/LC:\\LISP\\DOOR.LSP\n/OFILE\n";
    box.writeCfg(before);
    const mirntest::HeadlessRun r =
        box.run("D \"200\" Enter \"5\" Enter Esc R Space Enter Esc I Down Down C-End Enter Esc "
                "Esc n");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_EQ(box.cfg(), before);
}

TEST(SetupRun, WorkbenchValuesAreWrittenBackUnchanged) {
    Sandbox box;
    box.writeCfg("/AW100\r\n/LC:\\LISP\\DOOR.LSP\r\n/OFILE\r\n/M*.MNL\r\n/PC:\\LISP\\\r\n"
                 "/XC:\\RPT\\\r\n/AX5\r\n/AY6\r\n");
    const mirntest::HeadlessRun r = box.run("Esc y");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
    const std::string cfg = box.cfg();
    for (const char* line : {"/AW100\r\n", "/LC:\\LISP\\DOOR.LSP\r\n", "/OFILE\r\n", "/M*.MNL\r\n",
                             "/PC:\\LISP\\\r\n", "/XC:\\RPT\\\r\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
    EXPECT_EQ(cfg.find("/AX"), std::string::npos);   // the mouse was off at start
}

TEST(SetupRun, FailedSaveIsReportedAndTheRunStillEndsWithZero) {
    Sandbox box;
    // MIRN.CFG is a folder here, so it cannot be replaced.
    std::filesystem::create_directory(box.cfgPath());
    const mirntest::HeadlessRun waiting = box.run("Esc y");
    EXPECT_EQ(waiting.result.exitCode, 99);
    ASSERT_EQ(waiting.text.size(), 25u);
    EXPECT_EQ(waiting.text[24],
              "  Access Denied error saving configuration file.  Press any key.                ");
    const mirntest::HeadlessRun done = box.run("Esc y x");
    EXPECT_EQ(done.result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_directory(box.cfgPath()));
}

}  // namespace
