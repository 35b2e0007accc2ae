// The pick window through the real terminal path in tmux: F3 opens it, typed letters track
// a name and the "Track:" text goes away after two seconds of real time, Enter picks.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/workbench_support.h"
#include "tests/support/tmux.h"

namespace {

TEST(PickWindowTmux, TracksTypedNamesAndPicks) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb;
    mirntest::writeFile(sb.lisp + "/DOOR.LSP", "(princ)\r\n");
    mirntest::writeFile(sb.lisp + "/TEST.LSP", "(princ)\r\n");
    mirntest::writeFile(sb.lisp + "/TESTS.LSP", "(princ)\r\n");
    mirntest::TmuxSession t("mirnpick");
    ASSERT_TRUE(t.start("cd " + sb.lisp + " && env MIRN_DRIVE_C=" + sb.c +
                        " TERM=xterm-256color " + sb.prog + "/MIRNWB"));

    EXPECT_TRUE(t.shows("File/Destination")) << t.lastScreen();
    t.sendKeys({"F3"});
    EXPECT_TRUE(t.shows("<DRV>")) << t.lastScreen();
    EXPECT_TRUE(t.shows(" door     lsp")) << t.lastScreen();
    t.sendKeys({"t", "e", "s"});
    EXPECT_TRUE(t.shows("Track:tes")) << t.lastScreen();
    // Two seconds of quiet take the text away.
    EXPECT_TRUE(mirntest::waitUntil([&] { return t.capture().find("Track:") == std::string::npos; }))
        << t.capture();
    t.sendKeys({"Enter"});
    EXPECT_TRUE(t.shows("C:\\LISP\\TEST.LSP ")) << t.lastScreen();
}

}  // namespace
