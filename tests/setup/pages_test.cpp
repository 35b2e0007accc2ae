// Storing rules of the configuration pages: clamps, defaults of empty entries, choice words,
// printer strings and user-program commands.
#include <gtest/gtest.h>

#include <string>

#include "setup/setup.h"

namespace {

using common::Configuration;

// One entry typed into a page row. A case checks the stored value through pageValueText, so a
// clamp or a fallback is seen as the text the page shows afterwards.
struct StoreCase {
    int page, row;
    const char* text;
    const char* shownAfter;   // pageValueText once stored
};

// The cases cover clamps to a range (300 and 99999 on DefinePage row 9 both show 255, 5 shows 70),
// defaults for empty entries (80, 66), unknown choice words falling back (X to NAME, ? to DISK,
// MAYBE to NO), COM12 to COM1, and printer code lists with their spaces removed.
TEST(SetupPages, StoringRules) {
    const StoreCase cases[] = {
        {setup::DefinePage, 9, "300", "255"},
        {setup::DefinePage, 9, "5", "70"},
        {setup::DefinePage, 9, "", "80"},
        {setup::DefinePage, 9, "99999", "255"},
        {setup::DefinePage, 10, "", "0"},
        {setup::DefinePage, 10, "11", "10"},
        {setup::DefinePage, 11, "7", "7"},
        {setup::DefinePage, 12, "43", "44"},
        {setup::DefinePage, 12, "99999", "32767"},
        {setup::DefinePage, 12, "", "66"},
        {setup::DefinePage, 13, "", "0"},   // not the default 2
        {setup::DefinePage, 14, "12", "10"},
        {setup::ExecutionOptions, 7, "", "8"},
        {setup::ExecutionOptions, 7, "1", "2"},
        {setup::ExecutionOptions, 7, "9", "8"},
        {setup::ExecutionOptions, 8, "0", "1"},
        {setup::ExecutionOptions, 8, "65", "64"},
        {setup::ExecutionOptions, 8, "", "1"},
        {setup::ExecutionOptions, 9, "TIME", "TIME"},
        {setup::ExecutionOptions, 9, "SIZE", "SIZE"},
        {setup::ExecutionOptions, 9, "X", "NAME"},
        {setup::ExecutionOptions, 13, "YES", "YES"},
        {setup::ExecutionOptions, 16, "NO", "NO"},
        {setup::ExecutionOptions, 17, "EMS", "EMS"},
        {setup::ExecutionOptions, 17, "XMS", "XMS"},
        {setup::ExecutionOptions, 17, "?", "DISK"},
        {setup::ReportOptions, 7, "NO", "NO"},
        {setup::ReportOptions, 11, "YES", "YES"},
        {setup::ReportOptions, 12, "MAYBE", "NO"},
        {setup::ReportOptions, 16, "YES", "YES"},
        {setup::ReportOptions, 16, "NO", "NO"},
        {setup::ReportOptions, 16, "LIST", "LIST"},
        {setup::PrinterSetup, 10, "COM12", "COM1"},
        {setup::PrinterSetup, 11, "27, 69", "27,69"},
        {setup::PrinterSetup, 12, " 27 , 64 ", "27,64"},
        {setup::InstallUserPrograms, 9, "C:\\UTILS\\\\LONGFILENAME.EXE /X",
         "C:\\UTILS\\\\LONGFILENAME.EXE /X"},
        {setup::InstallUserPrograms, 8, "llvm-strings ]", "llvm-strings ]"},
        {setup::InstallUserPrograms, 10, "~/bin/Gnome-Text-Editor ] --new-window",
         "~/bin/Gnome-Text-Editor ] --new-window"},
        {setup::InstallUserPrograms, 7, "C:\\TOOLS\\VIEWER.COM ]  ;", "C:\\TOOLS\\VIEWER.COM ]  ;"},
        {setup::InstallUserPrograms, 16, "", ""},
    };
    // A fresh Configuration for each case keeps one case's stored value from reaching the next.
    // The seeded "OLD" command means an expected "" can only come from the store replacing a
    // command, not from an untouched default.
    for (const StoreCase& c : cases) {
        Configuration cfg;
        cfg.userPrograms[9].command = "OLD";
        setup::storePageValue(cfg, c.page, c.row, c.text);
        EXPECT_EQ(setup::pageValueText(cfg, c.page, c.row), c.shownAfter)
            << "page " << c.page << " row " << c.row << " text '" << c.text << "'";
    }
}

// Checks the fields behind the shown words: choice words become single letters ('N', 'X'), an enum
// value or a bool, and InstallUserPrograms row 9 lands in userPrograms[2].
TEST(SetupPages, StoredFields) {
    Configuration cfg;
    setup::storePageValue(cfg, setup::ReportOptions, 16, "NO");
    EXPECT_EQ(cfg.pageBreaks, 'N');
    setup::storePageValue(cfg, setup::ReportOptions, 14, "NO");
    EXPECT_FALSE(cfg.asciiLines);
    setup::storePageValue(cfg, setup::ExecutionOptions, 17, "XMS");
    EXPECT_EQ(cfg.swapTo, 'X');
    setup::storePageValue(cfg, setup::ExecutionOptions, 9, "SIZE");
    EXPECT_EQ(cfg.sortMethod, common::SortMethod::BySize);
    setup::storePageValue(cfg, setup::InstallUserPrograms, 9, "C:\\UTILS\\\\LONGFILENAME.EXE /X");
    EXPECT_EQ(cfg.userPrograms[2].command, "C:\\UTILS\\\\LONGFILENAME.EXE /X");
    // The menu name comes from the stored command. In this case the path, the extension and the
    // argument are dropped, and LONGFILENAME is cut to eight letters and shown as "Longfile".
    common::deriveMenuNames(cfg);
    EXPECT_EQ(cfg.userPrograms[2].menuName, "Longfile");
}

// Values read from a file are shown without a store in between. A letter outside the choices ('Q')
// shows as LIST, 'E' shows as EMS, and 300 is not clamped. Fields left alone show their defaults
// (YES, LPT1).
TEST(SetupPages, ValuesAsShown) {
    Configuration cfg;
    cfg.pageBreaks = 'Q';
    cfg.swapTo = 'E';
    cfg.pageWidth = 300;   // from the file: shown as it is until the user edits it
    EXPECT_EQ(setup::pageValueText(cfg, setup::ReportOptions, 16), "LIST");
    EXPECT_EQ(setup::pageValueText(cfg, setup::ExecutionOptions, 17), "EMS");
    EXPECT_EQ(setup::pageValueText(cfg, setup::DefinePage, 9), "300");
    EXPECT_EQ(setup::pageValueText(cfg, setup::ReportOptions, 7), "YES");
    EXPECT_EQ(setup::pageValueText(cfg, setup::PrinterSetup, 10), "LPT1");
}

}  // namespace
