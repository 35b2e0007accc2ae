// MIRNCK headless: golden browse screens (text and attribute planes), loading failures,
// paging and scrolling, leaving.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/checker_support.h"

using checkertest::fixture;
using checkertest::numberOn;
using checkertest::numberedLines;
using checkertest::optionString;
using checkertest::Sandbox;

namespace {

// The run ends with exit code 99 when the key script is used up while the checker waits:
// the dump is then the screen the user sees.
void expectGolden(const mirntest::HeadlessRun& run, const std::string& name) {
    EXPECT_EQ(run.result.exitCode, 99) << run.result.err;
    EXPECT_EQ(mirntest::compareGolden("e2e/golden/checker/" + name + ".dump", run.dump), "");
}

TEST(CheckerScreens, NestedProgramInTheColourSet) {
    Sandbox box;
    box.source(fixture("door.lsp"));
    expectGolden(box.run(""), "door_colour");
}

TEST(CheckerScreens, NestedProgramInTheResistorSet) {
    Sandbox box;
    box.source(fixture("door.lsp"));
    expectGolden(box.run("", optionString(false, '4', '8', false, false, true)), "door_resistor");
}

TEST(CheckerScreens, NestedProgramInTheMonochromeSet) {
    Sandbox box;
    box.source(fixture("door.lsp"));
    expectGolden(box.run("", optionString(true)), "door_mono");
}

TEST(CheckerScreens, WrappedLine) {
    Sandbox box;
    box.source("(defun c:long ()\r\n"
               "    (setq lst (list \"alpha\" \"beta\" \"gamma\" \"delta\" \"epsilon\" \"zeta\" "
               "\"eta\" \"theta\" \"iota\" \"kappa\" \"lambda\" \"mu\")) ; a comment that goes "
               "on past the edge (and wraps)\r\n"
               "\t(princ))\r\n");
    expectGolden(box.run(""), "wrapped");
}

TEST(CheckerScreens, UnbalancedFile) {
    Sandbox box;
    box.source(fixture("unbalanced.lsp"));
    expectGolden(box.run(""), "unbalanced");
}

TEST(CheckerScreens, StatusRowAfterGotoThreeInALongFile) {
    // The jump puts line 3 on the bottom row unless the top of the file comes first: the first
    // page stays, and the bottom row (line 24 here) is the current line.
    Sandbox box;
    std::string text = "(defun c:many ()\r\n" + numberedLines(60) + ")\r\n";
    box.source(text);
    expectGolden(box.run("PgDn G 3 Enter"), "goto3");
}

TEST(CheckerScreens, SecondHintAfterCancelledGoto) {
    Sandbox box;
    box.source(fixture("door.lsp"));
    expectGolden(box.run("G 1 2 Esc"), "goto_cancelled");
    // An empty field or 0 cancels too.
    for (const char* keys : {"G Enter", "G 0 Enter", "G x Enter"}) {
        const auto run = box.run(keys);
        ASSERT_EQ(run.result.exitCode, 99);
        EXPECT_EQ(run.text[24].substr(0, 30), " Open parentheses:0  [G]oto [A") << keys;
        EXPECT_NE(run.text[24].find("[↑] [↓] [PgUp]"), std::string::npos) << keys;
    }
}

// A French program, once saved as UTF-8 and once as Windows-1252, shows the same screen:
// every accent as itself, characters CP437 lacks (“ ” – €) too, one column a character, so
// the parentheses after the accents keep their columns and colours, and the long comment
// wraps where a plain one of that length would.
const char* const kAccentsUtf8 =
    "; Valeur par d\xC3\xA9" "faut : \xC2\xAB 1 \xC2\xBB \xE2\x80\x93 voil\xC3\xA0\r\n"
    "(defun c:param\xC3\xA8tre (/ d\xC3\xA9" "faut)\r\n"
    "\t(setq d\xC3\xA9" "faut \"R\xC3\xA9glage \xE2\x80\x9Cstandard\xE2\x80\x9D \xC3\xA0 5 "
    "\xE2\x82\xAC\")\r\n"
    "  (princ d\xC3\xA9" "faut) ; les \xC3\xA9l\xC3\xA8ves \xC3\xA9" "chou\xC3\xA8rent \xC3\xA0 "
    "l'\xC3\xA9preuve \xC3\xA9" "crite, d\xC3\xA9\xC3\xA7us, mais re\xC3\xA7urent une "
    "deuxi\xC3\xA8me chance\r\n"
    "  (princ))\r\n";
const char* const kAccents1252 =
    "; Valeur par d\xE9" "faut : \xAB 1 \xBB \x96 voil\xE0\r\n"
    "(defun c:param\xE8tre (/ d\xE9" "faut)\r\n"
    "\t(setq d\xE9" "faut \"R\xE9glage \x93standard\x94 \xE0 5 \x80\")\r\n"
    "  (princ d\xE9" "faut) ; les \xE9l\xE8ves \xE9" "chou\xE8rent \xE0 l'\xE9preuve \xE9" "crite, "
    "d\xE9\xE7us, mais re\xE7urent une deuxi\xE8me chance\r\n"
    "  (princ))\r\n";

TEST(CheckerScreens, AccentsFromUtf8AndWindows1252) {
    for (const char* source : {kAccentsUtf8, kAccents1252}) {
        Sandbox box;
        box.source(source);
        expectGolden(box.run(""), "accents");
    }
}

TEST(CheckerScreens, Cp437SettingReadsTheBytesAsCp437) {
    Sandbox box;
    box.source(kAccentsUtf8);
    const auto utf8AsCp437 = box.run("", optionString(), {{"MIRN_SOURCE_TEXT", "CP437"}});
    ASSERT_EQ(utf8AsCp437.result.exitCode, 99);
    // é as UTF-8 is the two CP437 characters ├⌐.
    EXPECT_TRUE(utf8AsCp437.text[0].starts_with(
        "   1\xE2\x94\x82; Valeur par d\xE2\x94\x9C\xE2\x8C\x90" "faut "))
        << utf8AsCp437.text[0];
    box.source("; d\x82" "faut\r\n");
    const auto cp437 = box.run("", optionString(), {{"MIRN_SOURCE_TEXT", "CP437"}});
    EXPECT_TRUE(cp437.text[0].starts_with("   1\xE2\x94\x82; d\xC3\xA9" "faut\xE2\x96\x91"))
        << cp437.text[0];
}

TEST(CheckerScreens, LoadingScreenWithFailureMessage) {
    Sandbox box;
    box.source("(a)\r\n" + std::string(1025, 'x') + "\r\n");
    expectGolden(box.run("", optionString(false, '4', '1')), "line_too_long");
}

TEST(CheckerFailures, MessagesAndExitCode255) {
    struct Case {
        const char* name;
        const char* source;   // nullptr: no file
        std::string options;
        std::string keys;
        std::string message;
    } cases[] = {
        {"missing", nullptr, optionString(), "x", " File not found.  Press any key."},
        {"empty", "", optionString(), "x", " File not found.  Press any key."},
        {"aborted", "(a)\r\n", optionString(), "ahead:Esc x", " Analysis aborted by user.  Press any key."},
        {"aborted by mouse", "(a)\r\n", optionString(false, '4', '8', true), "ahead:both:1,1 x",
         " Analysis aborted by user.  Press any key."},
        {"key is a mouse button", nullptr, optionString(false, '4', '8', true), "click:5,5",
         " File not found.  Press any key."},
    };
    for (const Case& c : cases) {
        Sandbox box;
        if (c.source) box.source(c.source);
        const auto run = box.run(c.keys, c.options);
        EXPECT_EQ(run.result.exitCode, 255) << c.name << run.result.err;
        ASSERT_EQ(run.text.size(), 25u) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(run.text[24], c.message + std::string(80 - c.message.size(), ' ')) << c.name;
            std::string statusAttrs;
            for (int i = 0; i < 80; ++i) statusAttrs += "70";
            EXPECT_EQ(run.attrs[24], statusAttrs) << c.name;
        }
    }
    // K below 1 still gives a 1024-byte buffer, and the message shows K itself.
    Sandbox box;
    box.source("(a)\r\n" + std::string(1025, 'y') + "\r\n");
    const auto run = box.run("x", optionString(false, '4', '0'));
    EXPECT_EQ(run.result.exitCode, 255);
    EXPECT_EQ(run.text[24].substr(0, 48), " Line too long, 0K is maximum line size.  Press ");
}

TEST(CheckerFailures, UsageErrorExitCode1) {
    Sandbox box;
    const std::vector<std::vector<std::string>> bad = {
        {}, {"C:\\SRC.LSP"}, {"C:\\SRC.LSP", "0000000004800000000"},
        {"C:\\SRC.LSP", "000000000x8000000000"}, {"C:\\SRC.LSP", optionString(), "extra"}};
    for (const auto& args : bad) {
        const auto r = mirntest::runProgram(box.exe(), args, box.env());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out,
                  "\n\nMIRN - The AutoLISP Programmer's Toolkit  Version 2.11  (c) The MIRN "
                  "Authors\nMIRNCK is not a stand-alone program. It must be executed by "
                  "MIRNWB\n\n");
    }
}

TEST(CheckerBrowse, PagingAndScrolling) {
    Sandbox box;
    box.source(numberedLines(60));   // depth 0 everywhere
    struct Case {
        std::string keys;
        std::string top, bottom;
    } cases[] = {
        {"", "1", "24"},
        {"Down", "2", "25"},
        {"Down Down Up", "2", "25"},
        {"Up", "1", "24"},                    // row 1 on top: nothing happens
        {"PgDn", "25", "48"},
        {"PgDn PgDn", "49", "60"},            // a short last page
        {"PgDn PgDn Down PgDn End", "49", "60"},
        {"End", "37", "60"},
        {"End Up", "36", "59"},
        {"End PgUp", "13", "36"},
        {"PgDn PgUp", "1", "24"},
        {"PgDn PgDn PgUp", "25", "48"},
        {"PgDn Up Up", "23", "46"},
        {"End Home", "1", "24"},
        {"G 4 0 Enter", "17", "40"},
        {"G 9 9 9 Enter", "37", "60"},        // beyond the last line: the last line at the bottom
        {"G 2 Home 3 Enter", "1", "24"},      // overwrite: "3"
        {"G Ins Esc G 2 Home 3 Enter", "9", "32"},   // insert mode kept from the last prompt: "32"
    };
    for (const Case& c : cases) {
        const auto run = box.run(c.keys);
        ASSERT_EQ(run.result.exitCode, 99) << c.keys;
        EXPECT_EQ(numberOn(run, 1), c.top) << c.keys;
        const int lastRow = std::stoi(c.bottom) - std::stoi(c.top) + 1;
        EXPECT_EQ(numberOn(run, lastRow), c.bottom) << c.keys;
        if (lastRow < 24) {
            EXPECT_EQ(run.text[static_cast<size_t>(lastRow)].substr(0, 3), "░") << c.keys;
        }
    }
}

TEST(CheckerBrowse, ScrollingKeepsTheDepthCounterExact) {
    // Down moves the screen and draws only the new bottom row; the counter follows the bottom
    // row. The file opens 30 parentheses, one a line, and closes them at the end.
    Sandbox box;
    std::string text;
    for (int i = 1; i <= 30; ++i) text += std::string(static_cast<size_t>(i), ' ') + "(a" + std::to_string(i) + "\r\n";
    text += std::string(30, ')') + "\r\n";
    box.source(text);
    struct Case {
        std::string keys;
        std::string counter;
    } cases[] = {{"", "24"}, {"Down", "25"}, {"Down Down Down Up", "26"}, {"End", "0"},
                 {"End Up", "30"}, {"PgDn PgUp", "24"}};
    for (const Case& c : cases) {
        const auto run = box.run(c.keys);
        ASSERT_EQ(run.result.exitCode, 99) << c.keys;
        EXPECT_EQ(run.text[24].substr(0, 20),
                  std::string(" Open parentheses:" + c.counter + "  ").substr(0, 20))
            << c.keys;
    }
    // After scrolling, the page equals a page drawn whole from the same first row.
    const auto scrolled = box.run("Down Down Down Down Up");
    const auto paged = box.run("G 2 7 Enter");
    EXPECT_EQ(scrolled.text, paged.text);
    EXPECT_EQ(scrolled.attrs, paged.attrs);
}

TEST(CheckerBrowse, MouseButtonsAndLeaving) {
    Sandbox box;
    box.source(numberedLines(60));
    const std::string mouse = optionString(false, '4', '8', true);
    auto run = box.run("click:10,10", mouse);   // left button pages down
    EXPECT_EQ(numberOn(run, 1), "25");
    run = box.run("rclick:10,10", mouse);       // right button scrolls down
    EXPECT_EQ(numberOn(run, 1), "2");
    for (const char* keys : {"a", "A", "Esc"}) {
        run = box.run(keys);
        EXPECT_EQ(run.result.exitCode, 255) << keys;
        EXPECT_EQ(run.text[0], std::string(80, ' ')) << keys;   // the screen is cleared
    }
    run = box.run("both:3,3", mouse);
    EXPECT_EQ(run.result.exitCode, 255);
    run = box.run("A-A");                        // Alt+A does nothing here
    EXPECT_EQ(run.result.exitCode, 99);
}

TEST(CheckerBrowse, LineModeUsesTheTallScreen) {
    Sandbox box;
    box.source(numberedLines(60));
    const auto tall = box.run("", optionString(false, '4', '8', false, true), {{"MIRN_ROWS", "50"}});
    ASSERT_EQ(tall.text.size(), 50u);
    EXPECT_EQ(numberOn(tall, 49), "49");
    EXPECT_EQ(tall.text[49].substr(0, 20), " Open parentheses:0 ");
    // Without the option, or on a monochrome display, the screen keeps 25 rows.
    EXPECT_EQ(box.run("", optionString(), {{"MIRN_ROWS", "50"}}).text.size(), 25u);
    EXPECT_EQ(box.run("", optionString(false, '4', '8', false, true), {{"MIRN_ROWS", "50"}, {"MIRN_MONO", "1"}})
                  .text.size(),
              25u);
}

}  // namespace

namespace {

TEST(CheckerBrowse, TwoHundredThousandLinesLoadAndBrowse) {
    // Past 10,000 rows and 16-bit line numbers: the number column widens to six digits.
    Sandbox box;
    std::string text = "(defun c:big ()\r\n";
    for (int i = 2; i < 200000; ++i) text += " (a)\r\n";
    text += ")\r\n";
    box.source(text);
    auto run = box.run("End");
    ASSERT_EQ(run.result.exitCode, 99) << run.result.err;
    EXPECT_EQ(run.text[23], "200000│)" + [] {
        std::string fill;
        for (int i = 0; i < 72; ++i) fill += "░";
        return fill;
    }());
    EXPECT_EQ(run.text[24].substr(0, 20), " Open parentheses:0 ");
    run = box.run("G 1 3 1 0 7 2 Enter Up");
    EXPECT_EQ(run.text[0].substr(0, 9), "131048│");
    EXPECT_EQ(run.text[23].substr(0, 9), "131071│");
    EXPECT_EQ(run.text[24].substr(0, 20), " Open parentheses:1 ");
    run = box.run("G 7 0 0 0 0 Enter F8");
    EXPECT_EQ(run.result.exitCode, 254);
    EXPECT_EQ(mirntest::readFile(box.handoffPath()), "70000\r\n");
}

}  // namespace

namespace {

TEST(CheckerBrowse, FileHoldingOnlyCtrlZShowsAnEmptyView) {
    // Its size is not 0, so it is found, but it holds no line.
    Sandbox box;
    box.source("\x1A\x1A");
    auto run = box.run("Down End PgDn Up");
    ASSERT_EQ(run.result.exitCode, 99) << run.result.err;
    for (int row = 0; row < 24; ++row) EXPECT_EQ(run.text[static_cast<size_t>(row)].substr(0, 3), "░");
    EXPECT_EQ(run.text[24].substr(0, 20), " Open parentheses:0 ");
    run = box.run("G 5 Enter F8");
    EXPECT_EQ(run.result.exitCode, 254);
    EXPECT_EQ(mirntest::readFile(box.handoffPath()), "1\r\n");
}

}  // namespace
