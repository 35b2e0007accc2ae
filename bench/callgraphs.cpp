/*
 * Builds the text of small AutoLISP programs whose functions only call each other, in the call
 * graph shape asked for. callGraphProgram collects one line per function, each written by defun,
 * in an order chosen per shape, then appends a top-level call of the first function. Only the
 * Random shape draws from the splitmix64 generator seeded by the caller, so every other shape
 * gives the same text for any seed. shapeName gives the lowercase names that the call graph
 * benchmark compares with its --shape option.
 */
#include "bench/callgraphs.h"

#include <algorithm>
#include <vector>

namespace corpus {

namespace {

// A small generator of its own (splitmix64), so that the programs do not depend on the
// standard library's distributions.
struct Random {
    // Any seed works, zero included, because next adds the constant before mixing.
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // n must be positive; the remainder gives 0 .. n-1.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// Every function reads v, which only the first one declares: the other functions' uses go
// up their callers to it (dynamic scope).
std::string defun(const std::string& name, const std::vector<std::string>& callees) {
    // Only f0 and d0 declare v after "/" and set it: defun("f0", {"f1"}) gives "(defun f0 (/ v)
    // (setq v 1) (princ v) (f1))", while defun("f1", {"f2"}) gives "(defun f1 () (princ v) (f2))".
    const bool first = name == "f0" || name == "d0";
    std::string d = "(defun " + name + (first ? " (/ v) (setq v 1)" : " ()") + " (princ v)";
    for (const std::string& c : callees) d += " (" + c + ")";
    return d + ")\n";
}

std::string f(int i) { return "f" + std::to_string(i); }

}  // namespace

const char* shapeName(CallShape shape) {
    switch (shape) {
    case CallShape::Cycle: return "cycle";
    case CallShape::Diamonds: return "diamonds";
    case CallShape::Complete: return "complete";
    case CallShape::Random: return "random";
    case CallShape::Fan: return "fan";
    case CallShape::Chain: return "chain";
    }
    return "?";
}

std::string callGraphProgram(CallShape shape, int n, uint64_t seed) {
    Random rng{seed};
    std::vector<std::string> defs;
    switch (shape) {
    case CallShape::Cycle:
        // With n = 3: f0 calls f1 and f2, f1 calls f2 and f0, f2 calls f0 and f1; with n = 1, f0
        // calls itself twice.
        for (int i = 0; i < n; ++i) defs.push_back(defun(f(i), {f((i + 1) % n), f((i + 2) % n)}));
        break;
    case CallShape::Diamonds:
        // Each step writes three functions, so n diamonds give 3n definitions; the branches of the
        // last diamond call d0 again, closing the loop.
        for (int i = 0; i < n; ++i) {
            const std::string next = "d" + std::to_string((i + 1) % n);
            const std::string k = std::to_string(i);
            defs.push_back(defun("d" + k, {"l" + k, "r" + k}));
            defs.push_back(defun("l" + k, {next}));
            defs.push_back(defun("r" + k, {next}));
        }
        break;
    case CallShape::Complete:
        for (int i = 0; i < n; ++i) {
            std::vector<std::string> callees;
            // n functions with n - 1 calls each: n = 200 gives 39,800 call forms.
            for (int j = 0; j < n; ++j)
                if (j != i) callees.push_back(f(j));
            defs.push_back(defun(f(i), callees));
        }
        break;
    case CallShape::Random:
        for (int i = 0; i < n; ++i) {
            std::vector<std::string> callees;
            // Zero to four callees, drawn with repeats and self calls allowed; n must be positive
            // here.
            for (int k = rng.below(5); k > 0; --k) callees.push_back(f(rng.below(n)));
            defs.push_back(defun(f(i), callees));
        }
        // A Fisher-Yates shuffle of the finished lines, swapping position i - 1 with a random
        // position below i.
        for (size_t i = defs.size(); i > 1; --i)
            std::swap(defs[i - 1], defs[static_cast<size_t>(rng.below(static_cast<int>(i)))]);
        break;
    case CallShape::Fan: {
        std::vector<std::string> all;
        // With n = 5, f0 calls f1 to f4, f1 calls f2, f3 calls f4, and the even functions call
        // nothing.
        for (int i = 1; i < n; ++i) all.push_back(f(i));
        defs.push_back(defun(f(0), all));
        for (int i = 1; i < n; ++i) {
            std::vector<std::string> callees;
            if (i % 2 == 1 && i + 1 < n) callees.push_back(f(i + 1));
            defs.push_back(defun(f(i), callees));
        }
        break;
    }
    case CallShape::Chain:
        // Writes f(n-1) first; it is the only function without a callee.
        for (int i = n - 1; i >= 0; --i)
            defs.push_back(defun(f(i), i + 1 < n ? std::vector{f(i + 1)}
                                                 : std::vector<std::string>{}));
        break;
    }
    std::string out;
    for (const std::string& d : defs) out += d;
    // The top-level call that starts the program, at d0 for Diamonds and f0 otherwise.
    out += "(" + (shape == CallShape::Diamonds ? std::string("d0") : f(0)) + ")\n";
    return out;
}

}  // namespace corpus
