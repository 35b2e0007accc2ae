// The final_diff harness: the indexed final analysis (call tree completion, passes A, B and C, the
// call hierarchy lines) against the literal one of the tests, on small programs.
//
// The input bytes are decoded into a program rather than read as its text: random text
// seldom makes a call graph. The program has at most eight functions (DEFUNs and LAMBDAs,
// nested two deep at most) and three calls in each body, so the literal walks, which follow
// every path, stay fast. Names come from a pool of eight (f0..f6 and *ERROR*), so functions are
// defined twice, called undefined, and F1 is external; variables from a pool of five, set,
// read, declared as arguments and locals, used as FOREACH variables. Optionally the top-level
// forms are spread over two files.
//
// The tables after the passes and the hierarchy lines are compared as the literal test
// compares them, under four sets of completion limits: every path (the rules as they read),
// the default budgets (rarely spent at this size), the polynomial walk over the sources, and,
// where no name is defined twice (the nodes of one function then share their children), the
// polynomial searches too. A difference prints the program and both sides and aborts.
//
// MIRN_FINAL_DIFF_PRINT=1 prints each decoded program to standard error (for reading an
// input kept in fuzz/regressions/final_diff/).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "tests/analyzer/core_support.h"
#include "tests/analyzer/literal_final.h"

namespace {

using namespace coretest;

// The input read one byte at a time; past its end every byte is 0 (and no further form or
// statement begins).
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int pick(int n) { return byte() % n; }
    bool done() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

constexpr int kMaxFunctions = 8;   // DEFUNs and LAMBDAs together
constexpr int kMaxCalls = 3;       // calls in one body
constexpr int kMaxDepth = 2;       // DEFUNs and LAMBDAs nested in a body
constexpr int kMaxTopForms = 10;
constexpr int kMaxStatements = 5;
constexpr int kNames = 8;
const char* const kVars[] = {"a", "b", "x", "y", "lst"};
constexpr int kVarCount = 5;

struct Program {
    std::string files[2];   // MAIN.LSP and UTIL.LSP
    bool xrefReserved = false;
    bool twoFiles = false;
    int definitions[kNames] = {};
    bool definedTwice() const {
        for (int d : definitions)
            if (d > 1) return true;
        return false;
    }
};

// The decoding: one byte decides each choice, in the order the program is written.
class Decoder {
public:
    explicit Decoder(ByteReader& in) : in_(in) {}

    Program decode() {
        const uint8_t flags = in_.byte();
        p_.xrefReserved = flags & 1;
        p_.twoFiles = flags & 2;
        const int forms = 1 + in_.pick(kMaxTopForms);
        for (int i = 0; i < forms && !in_.done(); ++i) {
            const uint8_t b = in_.byte();
            std::string& out = p_.files[p_.twoFiles && (b & 0x80) ? 1 : 0];
            switch (b % 5) {
            case 0:
            case 1:
                if (functionsLeft_ > 0) {
                    out += defun(0) + "\n";
                    break;
                }
                [[fallthrough]];
            case 2: out += "(" + name() + " " + var() + ")\n"; break;
            case 3: out += "(setq " + var() + " 2)\n"; break;
            default: out += "(princ " + var() + ")\n"; break;
            }
        }
        return p_;
    }

private:
    ByteReader& in_;
    Program p_;
    int functionsLeft_ = kMaxFunctions;

    // A function name; now and then written in capitals (the raw name shown is the first met).
    std::string name() {
        const uint8_t b = in_.byte();
        if (b % kNames == kNames - 1) return (b & 0xC0) == 0xC0 ? "*ERROR*" : "*error*";
        std::string n = "f" + std::to_string(b % kNames);
        if ((b & 0xC0) == 0xC0) n[0] = 'F';
        return n;
    }
    int nameIndex(const std::string& n) const {
        return n[0] == '*' ? kNames - 1 : n[1] - '0';
    }
    std::string var() { return kVars[in_.pick(kVarCount)]; }

    // "(defun NAME (ARGS / LOCALS) BODY)", the body one statement a line.
    std::string defun(int depth) {
        --functionsLeft_;
        const std::string n = name();
        ++p_.definitions[nameIndex(n)];
        std::string s = "(defun " + n + " (";
        for (int k = in_.pick(3); k > 0; --k) s += var() + " ";
        if (const int locals = in_.pick(3); locals > 0) {
            s += "/ ";
            for (int k = locals; k > 0; --k) s += var() + " ";
        }
        return s + ")" + body(depth + 1) + ")";
    }

    std::string body(int depth) {
        std::string s;
        int calls = 0;
        auto call = [&](const std::string& form) {
            if (calls == kMaxCalls) return "(princ " + var() + ")";
            ++calls;
            return form;
        };
        const bool nest = depth <= kMaxDepth;
        for (int k = in_.pick(kMaxStatements + 1); k > 0 && !in_.done(); --k) {
            s += "\n  ";
            switch (in_.pick(9)) {
            case 0: s += call("(" + name() + " " + var() + ")"); break;
            case 1:
                if (nest && functionsLeft_ > 0) s += defun(depth);
                else s += call("(" + name() + ")");
                break;
            case 2:
                if (nest && functionsLeft_ > 0) {
                    --functionsLeft_;
                    s += "(mapcar '(lambda (q)" + body(depth + 1) + ") lst)";
                } else {
                    s += call("(" + name() + " q)");
                }
                break;
            case 3: s += "(setq " + var() + " 1)"; break;
            case 4: s += "(princ " + var() + ")"; break;
            case 5: {
                const std::string v = var();
                s += "(foreach " + v + " lst " + call("(" + name() + " " + v + ")") + ")";
                break;
            }
            case 6: s += "(set '" + var() + " " + call("(" + name() + ")") + ")"; break;
            case 7:
                s += "(cond ((= " + var() + " 1) " + call("(" + name() + ")") + ") (t nil))";
                break;
            default: s += call("(setq *error* " + name() + ")"); break;
            }
        }
        return s;
    }
};

struct Outcome {
    std::string tables;
    std::vector<std::string> lines;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

Analysis* scanned(Analysis& a, const Program& p) {
    a.tables.externals.add({"F1"});
    if (a.scanText(p.files[0]) != FailKind::None) return nullptr;
    if (p.twoFiles && a.scanText(p.files[1], "UTIL.LSP") != FailKind::None) return nullptr;
    return &a;
}

[[noreturn]] void mismatch(const Program& p, const char* what, const std::string& fast,
                           const std::string& slow) {
    std::fprintf(stderr, "final passes differ (%s), xref reserved %d\n--- MAIN.LSP\n%s",
                 what, p.xrefReserved ? 1 : 0, p.files[0].c_str());
    if (p.twoFiles) std::fprintf(stderr, "--- UTIL.LSP\n%s", p.files[1].c_str());
    std::fprintf(stderr, "--- fast\n%s--- literal\n%s", fast.c_str(), slow.c_str());
    std::abort();
}

// The fast passes under the given limits, compared with the literal outcome; and the fast
// hierarchy lines with the literal walk over the same completed tree.
void compare(const Program& p, const Outcome& expected, const CompletionLimits& limits,
             const char* what) {
    Analysis a(p.xrefReserved);
    if (!scanned(a, p)) return;
    if (a.finish(limits) != FailKind::None) mismatch(p, what, "a pass failed\n", "");
    const std::string tables = dumpTables(a.tables);
    if (tables != expected.tables) mismatch(p, what, tables, expected.tables);
    const std::vector<std::string> lines = hierarchy(a.tables);
    if (lines != expected.lines) mismatch(p, what, joined(lines), joined(expected.lines));
    const auto same = literal::hierarchy(a.tables, '+', '-', '+', '|');
    if (lines != same) mismatch(p, "the same tree", joined(lines), joined(same));
}

constexpr int64_t kMany = int64_t{1} << 40;
constexpr CompletionLimits kEveryPath{kMany, kMany, kMany};
constexpr CompletionLimits kOuterNoBudget{0, kMany, kMany};
constexpr CompletionLimits kNoBudget{0, 0, 0};


void check(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const Program p = Decoder(in).decode();
    if (std::getenv("MIRN_FINAL_DIFF_PRINT"))
        std::fprintf(stderr, "--- MAIN.LSP\n%s--- UTIL.LSP\n%s", p.files[0].c_str(),
                     p.files[1].c_str());

    Analysis slow(p.xrefReserved);
    if (!scanned(slow, p)) return;
    literal::completeCallTree(slow.tables);
    literal::passA(slow.tables);
    literal::passB(slow.tables);
    literal::passC(slow.tables);
    const Outcome expected{dumpTables(slow.tables),
                           literal::hierarchy(slow.tables, '+', '-', '+', '|')};

    compare(p, expected, kEveryPath, "every path");
    compare(p, expected, CompletionLimits{}, "default budgets");
    compare(p, expected, kOuterNoBudget, "polynomial outer walk");
    if (!p.definedTwice()) compare(p, expected, kNoBudget, "polynomial walks");
}

void prepare() {}

}  // namespace

namespace mirnfuzz {
const Harness kFinalDiffHarness{"final_diff", prepare, check};
}  // namespace mirnfuzz
