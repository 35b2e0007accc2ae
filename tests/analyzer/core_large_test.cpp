// Large programs: long chains, wide fans, deep nesting, many lines. They must complete without
// deep recursion (speed is measured by the benchmarks).
#include <gtest/gtest.h>

#include "core_support.h"
#include "tests/support/harness.h"

using namespace coretest;

TEST(CoreLarge, AChainOfFiveThousandFunctions) {
    std::string src;
    const int n = 5000;
    // Each fi sets its own local vi, calls the next function (all but the last do), and prints g,
    // which is set only at the top level after (f1), so no warning is expected.
    for (int i = 1; i <= n; ++i)
        src += "(defun f" + std::to_string(i) + " (/ v" + std::to_string(i) + ") (setq v" +
               std::to_string(i) + " 1) " + (i < n ? "(f" + std::to_string(i + 1) + ")" : "") +
               " (princ g))\n";
    src += "(f1)\n(setq g 0)\n";
    auto a = Analysis::of(src);
    ASSERT_EQ(a->finalResult, FailKind::None);
    EXPECT_EQ(a->tables.functionCount, n);
    EXPECT_EQ(warnings(a->tables), "");
    std::vector<std::string> lines = hierarchy(a->tables);
    ASSERT_EQ(lines.size(), static_cast<size_t>(n));
    // The chain nests 5,000 deep, yet every line must stay within 255 characters, so the
    // indentation cannot grow without limit.
    for (const auto& l : lines) EXPECT_LE(l.size(), 255u);
    EXPECT_EQ(lines[0], " +--f1");
    EXPECT_EQ(lines[1], "    +--f2");
}

TEST(CoreLarge, AWideFanBothWays) {
    std::string src = "(defun hub ()";
    const int n = 5000;
    for (int i = 1; i <= n; ++i) src += " (leaf" + std::to_string(i) + ")";
    src += ")\n";
    for (int i = 1; i <= n; ++i)
        src += "(defun leaf" + std::to_string(i) + " () (common))\n";
    src += "(defun common () (princ 1))\n(hub)\n";
    auto a = Analysis::of(src);
    ASSERT_EQ(a->finalResult, FailKind::None);
    EXPECT_EQ(a->tables.functionCount, n + 2);
    EXPECT_EQ(warnings(a->tables), "");
    // One line for the hub, one for each leaf and one for common under each leaf: 1 + 2n.
    EXPECT_EQ(hierarchy(a->tables).size(), static_cast<size_t>(1 + 2 * n));
}

TEST(CoreLarge, DeepNestingNeitherCrashesNorRecurses) {
    const int depth = 100000;
    std::string src = "(setq x ";
    src += std::string(depth, '(') + "f" + std::string(depth, ')') + ")\n";
    src += "(defun g () " + std::string(depth, '(') + "h" + std::string(depth, ')') + ")\n";
    src += std::string(depth, '(') + "\n";
    auto a = Analysis::of(src);
    EXPECT_EQ(a->finalResult, FailKind::None);
    EXPECT_EQ(groups(a->sym("X")), "set in (global) 1");
    EXPECT_EQ(warnings(a->tables),
              "MAIN.LSP ParenthesesNotClosed . 3\n"
              "MAIN.LSP UndefinedFunction f 1\n"
              "MAIN.LSP UndefinedFunction h 2\n");
}

TEST(CoreLarge, LineNumbersBeyondSixteenBits) {
    mirntest::TempDir dir;
    std::string src;
    const int n = 200000;
    src.reserve(static_cast<size_t>(n) * 8);
    for (int i = 1; i < n; ++i) src += "(princ)\r\n";
    src += "(setq last 1)\r\n";
    mirntest::writeFile(dir.file("BIG.LSP"), src);
    AnalyzerSettings settings;
    settings.sourceFile = dir.file("BIG.LSP");
    settings.programDirectory = dir.path() + "/";
    settings.searchPathList = {""};
    FakeHost host;
    const AnalysisResult result = analyzeFile(settings, host);
    ASSERT_EQ(result.failure(), FailKind::None);
    const AnalysisTables& t = result.tables();
    EXPECT_EQ(t.totalLines, n);
    // The last line is 200,000, beyond 65,535, so line numbers must be held wider than 16 bits.
    EXPECT_EQ(groups(t.lookupSymbol("LAST                (GLOBAL)")), "set in (global) 200000");
    EXPECT_GT(host.refreshes, 100) << "the counters follow the buffer fills";
}
