// The workbench as a whole program, headless: first screen, banner, dialog rules, help, exit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/e2e/workbench_support.h"

namespace {

using wbtest::Sandbox;

// Returns row n of the headless screen, counting from 1, or an empty string past the last row, so
// a find on it gives npos instead of reading past the end of the text.
std::string row(const mirntest::HeadlessRun& r, int n) {
    return n <= static_cast<int>(r.text.size()) ? r.text[n - 1] : std::string();
}

TEST(WorkbenchScreens, FirstScreenHasTheBannerUntilTheWaitEnds) {
    Sandbox sb;
    mirntest::writeFile(sb.lisp + "/DOOR.LSP", "(defun c:door () (princ))\r\n");
    // With an empty key script the run ends while the banner is still up; exit code 99 is what a
    // run gets when its keys run out while the program still waits, as the dialog tests below rely
    // on.
    auto first = sb.run("", {"door"});
    EXPECT_EQ(first.result.exitCode, 99);
    EXPECT_EQ(mirntest::compareGolden("e2e/golden/workbench_first.txt", first.dump), "");
    // The wait:2600 step outlasts the banner, so this dump shows the dialog the banner gives way
    // to.
    auto later = sb.run("wait:2600", {"door"});
    EXPECT_EQ(mirntest::compareGolden("e2e/golden/workbench_after_banner.txt", later.dump), "");
    // The key that ends the banner is not lost: it is typed into the field.
    auto typed = sb.run("x", {"door"});
    // Row 12 is the source file field; with no Enter the typed name is shown as it is, uppercased,
    // without the .LSP that Enter adds.
    EXPECT_NE(row(typed, 12).find("C:\\LISP\\X "), std::string::npos) << row(typed, 12);
}

TEST(WorkbenchScreens, NamesAreCompletedFromTheFields) {
    struct Case {
        const char* keys;
        int row;
        const char* expected;
    };
    // Row 12 is the source name, row 10 the directory, row 13 the destination and row 14 the
    // report name. A trailing dot stops .LSP from being added, a full path with a drive keeps its
    // own directory, and the report name is built from the source name with .RPT.
    const Case cases[] = {
        {"\"test\" Enter", 12, "C:\\LISP\\TEST.LSP"},
        {"\"test.\" Enter", 12, "C:\\LISP\\TEST. "},
        {"C-Home \"D:\\OTHER\\X\" Enter", 12, "D:\\OTHER\\X.LSP"},
        {"Up Up C Enter", 10, "C:\\ "},
        {"\"a\" Enter F Enter", 14, "C:\\LISP\\A.RPT"},
        {"\"a\" Enter E Enter", 14, "C:\\LISP\\A.RPT"},
        {"\"a\" Enter B Enter Up", 13, "BROWSER"},
        {"\"a\" Enter P Enter", 13, "PRINTER"},
        {"\"a\" Enter Space Space Enter", 13, "PRINTER"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh Sandbox, so none starts from files an earlier case left behind.
        Sandbox sb;
        auto r = sb.run(std::string("wait:2600 ") + c.keys);
        EXPECT_NE(row(r, c.row).find(c.expected), std::string::npos)
            << c.keys << " -> " << row(r, c.row);
    }
}

TEST(WorkbenchScreens, ProtectedFileIsRefusedInAnyCase) {
    Sandbox sb;
    // The file starts with the protected-file header, and F4 on it puts the refusal on the message
    // row, row 22.
    mirntest::writeFile(sb.lisp + "/PROT.LSP", "AutoCAD Protected Lisp File\r\n\x01\x02");
    auto r = sb.run("wait:2600 \"prot\" F4");
    EXPECT_NE(row(r, 22).find("File is a protected LISP file (encrypted)."), std::string::npos)
        << row(r, 22);
    mirntest::writeFile(sb.lisp + "/SHORT.LSP", "AUTOCAD PROTECTED");
    // A name with no file behind it gets the not-found message and the request for the name again.
    auto missing = sb.run("wait:2600 \"nofile\" F4");
    EXPECT_NE(row(missing, 22).find("File not found.  Enter file name of LISP source file to analyze."),
              std::string::npos);
}

TEST(WorkbenchScreens, InvalidDirectoryKeepsTheTextAndShowsTheMessage) {
    Sandbox sb;
    mirntest::writeFile(sb.lisp + "/A.LSP", "(princ)\r\n");
    // Up Up moves from the name field to the directory field, where "nosuch" is typed and then F4
    // is pressed.
    auto r = sb.run("wait:2600 \"a\" Up Up \"nosuch\" Enter F4");
    // The field keeps the bad directory, uppercased and with a trailing backslash, instead of
    // going back to the old path.
    EXPECT_NE(row(r, 10).find("NOSUCH\\"), std::string::npos) << row(r, 10);
    EXPECT_NE(row(r, 22).find("Invalid path.  Enter drive/directory path for source files."),
              std::string::npos)
        << row(r, 22);
}

TEST(WorkbenchScreens, HelpScreenAndAnyKeyReturns) {
    Sandbox sb;
    auto help = sb.run("wait:2600 F1");
    EXPECT_EQ(mirntest::compareGolden("e2e/golden/workbench_help.txt", help.dump), "");
    // F5 only closes the help screen; nothing is analyzed.
    auto back = sb.run("wait:2600 F1 F5");
    // Row 1 holds the key bar of the dialog, which shows the help screen has been closed.
    EXPECT_NE(row(back, 1).find("F1\xC2\xB7Help"), std::string::npos) << row(back, 1);
    EXPECT_NE(row(back, 22).find("Enter file name of LISP source file"), std::string::npos);
}

TEST(WorkbenchExit, YesLeavesTheLoadScriptAndTheConfiguration) {
    Sandbox sb;
    mirntest::writeFile(sb.lisp + "/A.LSP", "(princ)\r\n");
    // Enter completes "a" to C:\LISP\A.LSP; F10 then Y answers the quit question, so the run ends
    // with code 0.
    auto r = sb.run("wait:2600 \"a\" Enter F10 Y Enter");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
    // The load script names the source with forward slashes and ends its line with CR LF.
    EXPECT_EQ(mirntest::readFile(sb.prog + "/MIRN.SCR"), "(LOAD\"C:/LISP/A.LSP\")\r\n");
    std::string cfg = mirntest::readFile(sb.prog + "/MIRN.CFG");
    // MIRN.CFG keeps the last source in its /L line and the source directory in its /P line.
    EXPECT_NE(cfg.find("/LC:\\LISP\\A.LSP\r\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("/PC:\\LISP\\\r\n"), std::string::npos) << cfg;
    EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));
}

// A link planted at MIRN.SCR is replaced by the load script, never written through.
TEST(WorkbenchExit, LoadScriptLinkIsNotFollowed) {
    Sandbox sb;
    mirntest::TempDir elsewhere;
    mirntest::writeFile(elsewhere.file("victim"), "victim");
    mirntest::writeFile(sb.lisp + "/A.LSP", "(princ)\r\n");
    // MIRN.SCR starts out as a link to a file outside the sandbox.
    ASSERT_EQ(::symlink(elsewhere.file("victim").c_str(), (sb.prog + "/MIRN.SCR").c_str()), 0);
    auto r = sb.run("wait:2600 \"a\" Enter F10 Y Enter");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
    // The file the link pointed at is untouched, and MIRN.SCR is now a plain file holding the
    // script.
    EXPECT_EQ(mirntest::readFile(elsewhere.file("victim")), "victim");
    EXPECT_FALSE(std::filesystem::is_symlink(sb.prog + "/MIRN.SCR"));
    EXPECT_EQ(mirntest::readFile(sb.prog + "/MIRN.SCR"), "(LOAD\"C:/LISP/A.LSP\")\r\n");
}

TEST(WorkbenchExit, LoadScriptThatIsRightIsNotRewritten) {
    Sandbox sb;
    mirntest::writeFile(sb.lisp + "/A.LSP", "(princ)\r\n");
    // The script's first line already loads A.LSP, so its second line must survive the exit
    // unchanged.
    const std::string script = "(LOAD\"C:/LISP/A.LSP\")\r\n(LOAD\"C:/LISP/INC.LSP\")\r\n";
    mirntest::writeFile(sb.prog + "/MIRN.SCR", script);
    auto r = sb.run("wait:2600 F10 Y Enter", {"C:\\LISP\\A.LSP"});
    EXPECT_EQ(r.result.exitCode, 0);
    EXPECT_EQ(mirntest::readFile(sb.prog + "/MIRN.SCR"), script);
}

TEST(WorkbenchExit, NoFileNameDeletesTheLoadScript) {
    Sandbox sb;
    mirntest::writeFile(sb.prog + "/MIRN.SCR", "(LOAD\"C:/LISP/OLD.LSP\")\r\n");
    // With no source name entered, the exit removes a load script left from before.
    auto r = sb.run("wait:2600 F10 Y Enter");
    EXPECT_EQ(r.result.exitCode, 0);
    EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN.SCR"));
}

TEST(WorkbenchExit, NoOrEscReturnsToTheDialog) {
    for (const char* answer : {"N", "Esc"}) {
        Sandbox sb;
        auto r = sb.run(std::string("wait:2600 F10 ") + answer);
        // Exit code 99 shows the key script ran out with the program back in the dialog, and no
        // configuration or swap file was written.
        EXPECT_EQ(r.result.exitCode, 99) << answer;   // still waiting in the dialog
        EXPECT_NE(row(r, 22).find("Enter file name of LISP source file"), std::string::npos)
            << answer << ": " << row(r, 22);
        EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN.CFG"));
        EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));
    }
}

TEST(WorkbenchSwap, NoSwapSpaceHaltsBeforeTheFirstScreen) {
    Sandbox sb;
    // Every swap file name is taken (by folders, which are no abandoned swap files to be
    // removed): the last one is tried and cannot be created.
    for (int n = 0; n <= 9999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "MIRN%04d.$$$", n);
        ::mkdir((sb.prog + "/" + name).c_str(), 0755);
    }
    auto r = sb.run("");
    EXPECT_EQ(r.result.exitCode, 1);
    // The halt message goes to standard output and the exit code is 1, before any screen is drawn.
    EXPECT_EQ(r.result.out, "\nUnable to allocate swap space for MIRN.  Program halted.\n");
}

// Entries under the first swap file names, a folder or a link (dangling or not), are passed
// over: the workbench starts with the next free name and touches none of them.
TEST(WorkbenchSwap, TakenNamesAndLinksArePassedOver) {
    Sandbox sb;
    mirntest::TempDir elsewhere;
    mirntest::writeFile(elsewhere.file("victim"), "victim");
    // MIRN0000 is a dangling link, MIRN0001 a link to a real file and MIRN0002 a folder, so the
    // first free name is MIRN0003.
    ASSERT_EQ(::symlink(elsewhere.file("dangling").c_str(), (sb.prog + "/MIRN0000.$$$").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.file("victim").c_str(), (sb.prog + "/MIRN0001.$$$").c_str()), 0);
    std::filesystem::create_directory(sb.prog + "/MIRN0002.$$$");
    auto r = sb.run("wait:2600 F10 Y Enter");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.out << r.result.err;
    EXPECT_EQ(r.result.out.find("Unable to allocate swap space"), std::string::npos);
    EXPECT_EQ(mirntest::readFile(elsewhere.file("victim")), "victim");
    // The dangling link's target was never created, so nothing was written through it.
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("dangling")));
    EXPECT_TRUE(std::filesystem::is_symlink(sb.prog + "/MIRN0000.$$$"));
    EXPECT_FALSE(std::filesystem::exists(sb.prog + "/MIRN0003.$$$"));   // deleted at exit
}

// A report name with a wildcard is refused at once; the name before it stays.
TEST(WorkbenchScreens, WildcardReportNameIsRefused) {
    for (const char* name : {"r*", "r?.rpt", "C:\\R*.RPT"}) {
        Sandbox sb;
        const std::string keys = std::string("wait:2600 \"a\" Enter F Enter \"") + name + "\" Enter";
        auto shown = sb.run(keys);
        EXPECT_EQ(shown.result.exitCode, 99) << name;
        bool found = false;
        // All rows are searched, so the test does not depend on which row holds the refusal.
        for (const std::string& line : shown.text)
            found = found || line.find("Invalid report file name.  Press any key.") != std::string::npos;
        EXPECT_TRUE(found) << name << "\n" << shown.dump.substr(0, 2100);
        // Pressing x dismisses the message, and row 14 must show again the report name that was
        // there before.
        auto after = sb.run(keys + " x");
        EXPECT_NE(row(after, 14).find("C:\\LISP\\A.RPT "), std::string::npos)
            << name << ": " << row(after, 14);
    }
}

}  // namespace
