// The final analysis written plainly, as its rules read (literal_final.h), compared with the
// indexed implementation on generated programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core_support.h"
#include "bench/callgraphs.h"
#include "literal_final.h"

using namespace coretest;

namespace {

// A random program: functions with arguments and locals, nested definitions, calls (also
// recursive and mutual), globals and locals set and used, FOREACH, LAMBDA, COND.
std::string generate(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int functions = 3 + pick(10);
    const char* vars[] = {"a", "b", "c", "cnt", "x", "y", "lst", "tmp"};
    auto fn = [&](int i) { return "f" + std::to_string(i); };
    std::string out;
    for (int i = 0; i < functions; ++i) {
        out += "(defun " + fn(pick(functions + 2)) + " (";
        for (int k = pick(3); k > 0; --k) out += std::string(vars[pick(8)]) + " ";
        if (pick(2)) {
            out += "/ ";
            for (int k = 1 + pick(2); k > 0; --k) out += std::string(vars[pick(8)]) + " ";
        }
        out += ")\n";
        for (int k = pick(5); k > 0; --k) {
            switch (pick(9)) {
            case 0: out += "  (setq " + std::string(vars[pick(8)]) + " 1)\n"; break;
            case 1: out += "  (princ " + std::string(vars[pick(8)]) + ")\n"; break;
            case 2: out += "  (" + fn(pick(functions + 3)) + " " + vars[pick(8)] + ")\n"; break;
            case 3:
                out += "  (foreach " + std::string(vars[pick(8)]) + " lst (" +
                       fn(pick(functions)) + "))\n";
                break;
            case 4: out += "  (mapcar '(lambda (q) (" + fn(pick(functions)) + " q)) lst)\n"; break;
            case 5:
                out += "  (cond ((= " + std::string(vars[pick(8)]) + " 1) (" +
                       fn(pick(functions)) + ")) (t nil))\n";
                break;
            case 6: out += "  (defun " + fn(pick(functions)) + " () (" + fn(pick(functions)) +
                           "))\n";
                break;
            case 7: out += "  (set 'y (" + fn(pick(functions)) + "))\n"; break;
            default: out += "  (" + fn(pick(functions)) + ")\n"; break;
            }
        }
        out += ")\n";
    }
    for (int k = pick(4); k > 0; --k) out += "(" + fn(pick(functions)) + ")\n";
    if (pick(2)) out += "(setq " + std::string(vars[pick(8)]) + " 2)\n";
    return out;
}

// Lines of the shapes the scope rules are about, added to a generated program: quoted data
// ('x, (quote y), names in a quoted list), an error handler with an argument and a local, a
// function whose name sorts before "(GLOBAL)" with a LAMBDA using its local, a function that
// defines itself again in its body.
std::string scopeShapes(unsigned seed, int functions) {
    std::mt19937 rng(seed * 7919u);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* vars[] = {"a", "b", "c", "cnt", "x", "y", "lst", "tmp"};
    auto var = [&] { return std::string(vars[pick(8)]); };
    auto fn = [&] { return "f" + std::to_string(pick(functions)); };
    std::string out;
    for (int k = 1 + pick(4); k > 0; --k) {
        switch (pick(6)) {
        case 0: out += "(princ (list '" + var() + " (quote " + var() + ") " + var() + "))\n"; break;
        case 1: out += "(setq " + var() + " '(" + var() + " " + var() + " defun " + var() + "))\n"; break;
        case 2:
            out += "(defun $g (" + var() + " / " + var() + ") (mapcar '(lambda (q) (+ q " +
                   var() + ")) lst) (" + fn() + "))\n";
            break;
        case 3:
            out += "(defun c:cmd (/ *error* " + var() + ") (defun *error* (" + var() + " / " +
                   var() + ") (princ " + var() + ")) (" + fn() + "))\n";
            break;
        case 4: out += "(defun " + fn() + " () (defun " + fn() + " () " + var() + ") 1)\n"; break;
        default: out += "(" + fn() + " '" + var() + ")\n"; break;
        }
    }
    return out;
}

// A program of a larger shape: a long chain (closed into a cycle or not, with mutual
// recursion inside), a wide fan, helpers shared by many callers (with calls of their own, so
// grafted subtrees are shared), nested and repeated definitions; definitions in shuffled order,
// since the order of the sources decides how deep the grafted chains grow.
std::string generateShape(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::string> defs;
    const int chain = 10 + pick(50);
    const bool cycle = pick(3) == 0;
    const bool shared = pick(3) == 0;
    for (int i = 1; i <= chain; ++i) {
        std::string d = "(defun c" + std::to_string(i) + " ()";
        if (i < chain) d += " (c" + std::to_string(i + 1) + ")";
        if (i == chain && cycle) d += " (c" + std::to_string(1 + pick(chain)) + ")";
        // Back calls (recursion) only while nothing is shared: the walks of the completion
        // follow every path through shared subtrees, which cycles multiply.
        if (!shared && pick(8) == 0) d += " (c" + std::to_string(1 + pick(i)) + ")";
        if (shared && pick(2)) d += " (util)";
        if (pick(10) == 0) d += " (defun inner () (c" + std::to_string(1 + pick(chain)) + "))";
        if (pick(12) == 0) d += " (mapcar '(lambda (q) (c" + std::to_string(i) + ")) lst)";
        defs.push_back(d + ")\n");
    }
    if (shared || pick(2))
        defs.push_back("(defun util () (helper) (c" + std::to_string(1 + pick(chain)) + "))\n");
    defs.push_back("(defun helper () (princ))\n");
    const int fan = 5 + pick(40);
    std::string hub = "(defun hub ()";
    for (int i = 1; i <= fan; ++i) hub += " (leaf" + std::to_string(i) + ")";
    defs.push_back(hub + ")\n");
    const bool commonCalls = pick(2);
    const int backToHub = pick(2) ? 1 + pick(fan) : 0;   // one leaf that calls the hub again
    for (int i = 1; i <= fan; ++i)
        defs.push_back("(defun leaf" + std::to_string(i) + " () (common)" +
                       (i == backToHub ? " (hub)" : "") + ")\n");
    defs.push_back(std::string("(defun common () ") + (commonCalls ? "(helper)" : "1") + ")\n");
    for (int k = pick(3); k > 0; --k)   // a definition repeated
        defs.push_back(defs[static_cast<size_t>(pick(static_cast<int>(defs.size())))]);
    std::shuffle(defs.begin(), defs.end(), rng);
    std::string out;
    for (const auto& d : defs) out += d;
    out += "(c1)\n(hub)\n";
    if (pick(2)) out += "(util)\n";
    return out;
}

// Limits that leave every walk of the completion to its polynomial form at once; and only the
// walk over the sources (the polynomial searches agree where the nodes of one function share
// their children, as in the call graphs below, not where a function is defined twice).
constexpr CompletionLimits kNoBudget{0, 0, 0};
constexpr CompletionLimits kOuterNoBudget{0, int64_t{1} << 40, int64_t{1} << 40};

void compareWithLiteral(const std::string& source, bool xrefReserved, const std::string& what,
                        const CompletionLimits& limits = {}) {
    Analysis fast(xrefReserved), slow(xrefReserved);
    fast.tables.externals.add({"F1"});
    slow.tables.externals.add({"F1"});
    fast.scanText(source);
    slow.scanText(source);
    ASSERT_EQ(fast.finish(limits), FailKind::None) << source;
    literal::completeCallTree(slow.tables);
    literal::passA(slow.tables);
    literal::passB(slow.tables);
    literal::passC(slow.tables);
    ASSERT_EQ(dumpTables(fast.tables), dumpTables(slow.tables)) << what << "\n" << source;
    ASSERT_EQ(hierarchy(fast.tables), literal::hierarchy(slow.tables, '+', '-', '+', '|'))
        << what << "\n"
        << source;
    // The streamed lines of the completed tree equal the literal walk over the same tree.
    ASSERT_EQ(hierarchy(fast.tables), literal::hierarchy(fast.tables, '+', '-', '+', '|'))
        << what << "\n"
        << source;
}

}  // namespace

TEST(CoreLiteral, FastCompletionAgreesWithTheLiteralOneOnChainsFansAndCycles) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        compareWithLiteral(generateShape(seed), seed % 2 == 0, "shape seed " + std::to_string(seed));
        compareWithLiteral(generateShape(seed), seed % 2 == 0,
                           "shape seed (polynomial outer walk) " + std::to_string(seed),
                           kOuterNoBudget);
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(CoreLiteral, FastPassesAgreeWithTheLiteralOnesOnGeneratedPrograms) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        compareWithLiteral(generate(seed), seed % 2 == 0, "seed " + std::to_string(seed));
        compareWithLiteral(generate(seed) + scopeShapes(seed, 3 + static_cast<int>(seed % 10)),
                           seed % 2 == 1, "seed with scope shapes " + std::to_string(seed));
        compareWithLiteral(generate(seed), seed % 2 == 0,
                           "seed (polynomial outer walk) " + std::to_string(seed), kOuterNoBudget);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Cyclic call graphs (cycles, chained diamonds, complete and random graphs), a fan (a long
// chain of siblings, grafted in turn) and a chain (one deep path) at the sizes the literal
// walks still manage: the budgeted walks and the polynomial ones both agree with them, and
// the long repeated subtrees of the hierarchy are referred to in both.
TEST(CoreLiteral, FastCompletionAgreesWithTheLiteralOneOnCyclicGraphs) {
    struct Case {
        corpus::CallShape shape;
        int from, to;
        uint64_t seeds;
    };
    const Case cases[] = {{corpus::CallShape::Cycle, 2, 11, 1},
                          {corpus::CallShape::Diamonds, 1, 5, 1},
                          {corpus::CallShape::Complete, 2, 5, 1},
                          {corpus::CallShape::Random, 3, 9, 10},
                          {corpus::CallShape::Fan, 2, 24, 1},
                          {corpus::CallShape::Chain, 1, 24, 1}};
    bool referred = false;
    for (const Case& c : cases)
        for (int n = c.from; n <= c.to; ++n)
            for (uint64_t seed = 1; seed <= c.seeds; ++seed) {
                const std::string source = corpus::callGraphProgram(c.shape, n, seed);
                const std::string what = std::string(corpus::shapeName(c.shape)) + " " +
                                         std::to_string(n) + " seed " + std::to_string(seed);
                compareWithLiteral(source, false, what);
                compareWithLiteral(source, true, what + " (polynomial walks)", kNoBudget);
                if (testing::Test::HasFatalFailure()) return;
                auto a = Analysis::of(source);
                for (const std::string& line : hierarchy(a->tables))
                    if (line.find(" (see above)") != std::string::npos) referred = true;
            }
    EXPECT_TRUE(referred);
}

TEST(CoreLiteral, HierarchyConnectingLinesMatchTheBackwardPass) {
    auto a = Analysis::of(
        "(defun main () (a) (b) (c))\n(defun a () (a1) (a2))\n(defun a1 () (a11))\n"
        "(defun b () (b1))\n(defun c () 1)\n(defun other () (a))\n");
    CallHierarchyLines lines(a->tables, {'L', '-', 'T', '|'});
    std::vector<std::string> got;
    std::string text;
    while (lines.next(text)) got.push_back(text);
    EXPECT_EQ(got, literal::hierarchy(a->tables, 'L', '-', 'T', '|'));
    EXPECT_GT(got.size(), 8u);
}

