// A small literal implementation of the final analysis (call tree completion, passes A, B and
// C, the call hierarchy lines) for comparing with the indexed one: it follows the rules as they
// read, with linear searches and whole-tree walks, and may take exponential time, so it is
// meant for small programs only. Shared by the comparison test and the differential fuzzer.
#pragma once
#include <string>
#include <vector>

#include "analyzer/tables.h"

namespace literal {

void completeCallTree(analyzer::AnalysisTables& t);
void passA(analyzer::AnalysisTables& t);
void passB(analyzer::AnalysisTables& t);
void passC(analyzer::AnalysisTables& t);
// All call hierarchy lines with the given corner, horizontal, tee and vertical characters.
std::vector<std::string> hierarchy(const analyzer::AnalysisTables& t, char corner, char hor,
                                   char tee, char ver);

}  // namespace literal
