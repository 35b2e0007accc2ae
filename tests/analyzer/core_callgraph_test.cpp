// Call graphs whose paths are too many to follow (cycles, chained diamonds, complete and
// random graphs): the final analysis and the call hierarchy stay polynomial, and the dynamic
// scope still resolves through every cycle.
#include <gtest/gtest.h>

#include "bench/callgraphs.h"
#include "core_support.h"

using namespace coretest;
using corpus::CallShape;

namespace {

struct Outcome {
    size_t lines = 0, referred = 0;
    std::string warnings;
};

Outcome analyze(CallShape shape, int n, uint64_t seed = 1) {
    auto a = Analysis::of(corpus::callGraphProgram(shape, n, seed));
    EXPECT_EQ(a->finalResult, FailKind::None);
    Outcome o;
    CallHierarchyLines lines(a->tables, {'+', '-', '+', '|'});
    std::string text;
    while (lines.next(text)) {
        ++o.lines;
        if (text.find(" (see above)") != std::string::npos) ++o.referred;
    }
    o.warnings = warnings(a->tables);
    return o;
}

TEST(CoreCallGraphs, CyclesDiamondsCompleteAndRandomGraphsFinish) {
    struct Case {
        CallShape shape;
        int n;
        size_t maxLines;   // a bound polynomial in the size, far below the paths
    };
    const Case cases[] = {{CallShape::Cycle, 32, 2'000},     {CallShape::Cycle, 200, 100'000},
                          {CallShape::Diamonds, 40, 10'000}, {CallShape::Complete, 60, 10'000},
                          {CallShape::Complete, 200, 100'000}, {CallShape::Random, 100, 50'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(corpus::shapeName(c.shape)) + " " + std::to_string(c.n));
        const Outcome o = analyze(c.shape, c.n);
        EXPECT_GT(o.lines, static_cast<size_t>(c.n) / 2);
        EXPECT_LE(o.lines, c.maxLines);
        EXPECT_GT(o.referred, 0u);
        // v is declared in the first function, which every other one is called from through
        // the cycles, so no use of it is unset; nothing else is reported. (A random graph
        // leaves functions that the first does not reach.)
        if (c.shape != CallShape::Random) {
            EXPECT_EQ(o.warnings, "") << o.warnings;
        }
    }
}

// One function calling 20,000 others: every one of them is found along that long chain of
// siblings, each call listed once with its callee below, and nothing is reported.
TEST(CoreCallGraphs, AFunctionCallingTwentyThousandOthers) {
    const Outcome o = analyze(CallShape::Fan, 20'000);
    EXPECT_EQ(o.lines, 20'000u + 9'999u);
    EXPECT_EQ(o.referred, 0u);
    EXPECT_EQ(o.warnings, "") << o.warnings;
}

// Five thousand functions each calling the next, defined from the last up: every call is
// listed once, each below its caller, and every read of v finds its declaration at the top.
TEST(CoreCallGraphs, AChainFiveThousandDeep) {
    const Outcome o = analyze(CallShape::Chain, 5'000);
    EXPECT_EQ(o.lines, 5'000u);
    EXPECT_EQ(o.referred, 0u);
    EXPECT_EQ(o.warnings, "") << o.warnings;
}

TEST(CoreCallGraphs, RandomGraphsOfAHundredFunctions) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const Outcome o = analyze(CallShape::Random, 100, seed);
        EXPECT_LE(o.lines, 50'000u);
    }
}

// The rule for a repeated subtree: a long one (the callees of f1 in a cycle of 24, listed in
// full under f0 and again further down) is referred to, a short one repeats in full.
TEST(CoreCallGraphs, LongRepeatedSubtreesAreReferredToShortOnesRepeat) {
    const auto lines = hierarchy(
        Analysis::of(corpus::callGraphProgram(CallShape::Cycle, 24))->tables);
    size_t referred = 0;
    for (const std::string& l : lines)
        if (l.size() > 12 && l.compare(l.size() - 12, 12, " (see above)") == 0) ++referred;
    EXPECT_GT(referred, 0u);
    // A diamond's two sides call the same function, whose subtree is short: in full twice.
    const auto small = hierarchy(Analysis::of("(defun top () (left) (right))\n"
                                              "(defun left () (bottom))\n"
                                              "(defun right () (bottom))\n"
                                              "(defun bottom () (leaf))\n(defun leaf () 1)\n"
                                              "(top)\n")
                                     ->tables);
    const std::vector<std::string> expected = {
        " +--top",          "    +--left",   "    |  +--bottom", "    |     +--leaf",
        "    +--right",     "       +--bottom", "          +--leaf"};
    EXPECT_EQ(small, expected);
}

}  // namespace
