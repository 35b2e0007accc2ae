// The programs on terminals smaller than their 80x25 screen (xterm's default is 80x24), and
// on a terminal whose locale is not UTF-8, through the real terminal path in tmux. Every
// prompt, status row and input line stays in sight: the view pans to them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/workbench_support.h"
#include "tests/support/tmux.h"

namespace {

enum class Program { Workbench, Checker, Analyzer };

struct SmallCase {
    const char* name;
    Program program;
    const char* ready;               // the program is up
    std::vector<std::string> keys;   // then these keys
    const char* shows;               // and this line comes into sight
};

// The analyzer's options: the screen as destination and the program listing, so the pager
// stops at the first full screen.
std::string screenListing() {
    std::string o = "0000000L281000000000";
    o[2] = '1';
    o[8] = '1';
    return o;
}

std::string commandFor(Program p, const wbtest::Sandbox& sb, const std::string& lang) {
    const std::string env = "cd " + sb.lisp + " && env LANG=" + lang + " LC_ALL= MIRN_DRIVE_C=" +
                            sb.c + " COMSPEC=/bin/sh TERM=xterm-256color ";
    switch (p) {
        case Program::Workbench: return env + sb.prog + "/MIRNWB door";
        case Program::Checker:
            return env + sb.prog + "/MIRNCK 'C:\\LISP\\DOOR.LSP' 00000000000000000000";
        case Program::Analyzer:
            return env + sb.prog + "/MIRNAN 'C:\\LISP\\LONG.LSP' 80 66 0 0 " + screenListing() +
                   " CON";
    }
    return {};
}

wbtest::Sandbox& prepared(wbtest::Sandbox& sb) {
    mirntest::writeFile(sb.lisp + "/DOOR.LSP", "(defun c:door ()\r\n  (princ \"door\"))\r\n");
    std::string longer;
    for (int i = 1; i <= 60; ++i)
        longer += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    mirntest::writeFile(sb.lisp + "/LONG.LSP", longer);
    return sb;
}

void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.name; }

class SmallTerminal : public testing::TestWithParam<SmallCase> {};

TEST_P(SmallTerminal, TheLastRowComesIntoSightAt80x24) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    const SmallCase& c = GetParam();
    wbtest::Sandbox sb({"MIRNWB", "MIRNCK", "MIRNAN"});
    mirntest::TmuxSession t(std::string("small-") + c.name, 80, 24);
    ASSERT_TRUE(t.start(commandFor(c.program, prepared(sb), "C.UTF-8") + "; sleep 60"));
    ASSERT_TRUE(t.shows(c.ready)) << t.lastScreen();
    if (!c.keys.empty()) t.sendKeys(c.keys);
    EXPECT_TRUE(t.shows(c.shows)) << t.lastScreen();
    // The pane is the terminal's 24 rows, the line the last of them.
    std::string rows = t.lastScreen();
    while (!rows.empty() && rows.back() == '\n') rows.pop_back();
    const size_t lastLine = rows.rfind('\n');
    ASSERT_NE(lastLine, std::string::npos);
    EXPECT_NE(rows.find(c.shows, lastLine), std::string::npos) << rows;
}

const SmallCase kCases[] = {
    {"WorkbenchQuit", Program::Workbench, "LISP source workbench", {"F10"}, "Quit MIRN session?"},
    {"WorkbenchShellLine", Program::Workbench, "LISP source workbench", {"F9", "echo"},
     "DOS command: echo"},
    {"CheckerStatusRow", Program::Checker, "\u2591\u2591\u2591", {}, "Open parentheses:0"},
    {"AnalyzerPager", Program::Analyzer, "(setq v", {}, "Step/<Page>/Nonstop or Abort:"},
};

INSTANTIATE_TEST_SUITE_P(Prompts, SmallTerminal, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SmallCase>& info) {
                             return std::string(info.param.name);
                         });

// With LANG=C the checker's background fill and its line-number bar are the terminal's own
// shade and line characters, not "#" stand-ins.
TEST(NotUtf8Terminal, CheckerFillIsTheTerminalsShade) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb({"MIRNCK"});
    mirntest::TmuxSession t("lang-c", 80, 25);
    ASSERT_TRUE(t.start(commandFor(Program::Checker, prepared(sb), "C") + "; sleep 60"));
    ASSERT_TRUE(t.shows("Open parentheses:0")) << t.lastScreen();
    const std::string seen = t.captureSeen();
    EXPECT_NE(seen.find("   2\u2502\u2592\u2592(princ \"door\"))\u2592\u2592\u2592"), std::string::npos)
        << seen;
    EXPECT_EQ(seen.find('#'), std::string::npos) << seen;
}

}  // namespace
