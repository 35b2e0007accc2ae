// Adversarial call graphs for the call tree completion and the call hierarchy: programs of
// functions that only call each other, in the shapes that make path walks blow up. The same
// shape, size and seed give the same text everywhere (own random numbers).
#pragma once
#include <cstdint>
#include <string>

namespace corpus {

enum class CallShape {
    Cycle,      // fI calls fI+1 and fI+2, indices modulo n
    Diamonds,   // chained diamonds (dI calls lI and rI, both call dI+1), the last back to d0
    Complete,   // every function calls every other one
    Random,     // each function calls up to four random ones (itself too), cycles included
    Fan,        // f0 calls every other function, an odd fI calls fI+1: a long chain of siblings
    Chain,      // fI calls fI+1: one path as deep as the program, defined from the last up
};

const char* shapeName(CallShape shape);

// The program with n functions (for Diamonds: n diamonds), one DEFUN a line, all reading a
// variable that only the first declares, so that the dynamic scope passes have work; the
// definitions in shuffled order for Random, from the last to the first for Chain, in index
// order otherwise.
std::string callGraphProgram(CallShape shape, int n, uint64_t seed = 1);

}  // namespace corpus
