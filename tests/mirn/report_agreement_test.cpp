// mirn's warnings against MIRNAN's report on the analyzer's single-file golden inputs: the
// warnings section of each golden report (which the analyzer's report tests hold equal to
// MIRNAN's output) read back into (kind, name, line) and compared with `mirn check
// --format json` on the same source.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

// The report's heading of each kind, and mirn's short name for it.
struct Heading {
    const char* text;
    const char* kind;
    bool linesFollow;   // "... ON LINE 14,15": the lines on the heading itself
};
const Heading kHeadings[] = {
    {"QUOTE NOT CLOSED ON LINE ", "unclosed-quote", true},
    {"PARENTHESES NOT CLOSED ON LINE ", "unclosed-paren", true},
    {"TOO MANY CLOSING PARENTHESES ON OR BEFORE LINE ", "extra-paren", true},
    {"FUNCTIONS REDEFINED:", "redefined-function", false},
    {"UNDEFINED FUNCTIONS:", "undefined-function", false},
    {"SYMBOLS REFERENCED BUT UNSET IN SCOPE:", "unset-symbol", false},
    {"RESERVED SYMBOLS RESET OR REDEFINED:", "reserved-reset", false},
    {"SYMBOLS DECLARED BUT NEVER USED:", "unused-local", false},
};

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \r") - a + 1);
}

void addLines(const std::string& list, const std::string& kind, const std::string& name,
              std::vector<std::string>& out) {
    std::stringstream in(list);
    for (std::string n; std::getline(in, n, ',');)
        if (!trimmed(n).empty()) out.push_back(kind + " " + name + " " + trimmed(n));
}

// "kind name line" for every line of every warning in a single-file report.
std::vector<std::string> reportWarnings(const std::string& report) {
    std::vector<std::string> out;
    std::stringstream in(report);
    std::string line;
    while (std::getline(in, line) && line.find("WARNINGS REPORTED") == std::string::npos) {}
    std::getline(in, line);   // the rule under the count
    std::string kind, name;
    while (std::getline(in, line)) {
        const std::string t = trimmed(line);
        // The section ends at an empty line or a page's form feed.
        if (t.empty() || t == "No problems found." || t.find('\f') != std::string::npos) break;
        bool heading = false;
        for (const Heading& h : kHeadings) {
            const std::string text = trimmed(h.text);
            if (t.rfind(text, 0) != 0) continue;
            heading = true;
            kind = h.kind;
            name = "";
            if (h.linesFollow) addLines(t.substr(text.size()), kind, name, out);
        }
        if (heading) continue;
        if (std::isdigit(static_cast<unsigned char>(t[0]))) {   // a wrapped line list
            addLines(t, kind, name, out);
            continue;
        }
        const size_t blank = t.find(' ');
        name = t.substr(0, blank);
        addLines(blank == std::string::npos ? "" : t.substr(blank + 1), kind, name, out);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> mirnWarnings(const std::string& source) {
    mirntest::RunResult r = mirntest::runProgram(
        mirntest::binDir() + "/mirn", {"check", "--format", "json", source},
        {{"ACAD", "\x01"}});
    EXPECT_LE(r.exitCode, 1) << r.err;
    const auto doc = nlohmann::json::parse(r.out, nullptr, false);
    std::vector<std::string> out;
    if (doc.is_discarded()) {
        ADD_FAILURE() << "not JSON: " << r.out;
        return out;
    }
    for (const auto& w : doc["warnings"])
        out.push_back(w["kind"].get<std::string>() + " " +
                      (w["name"].is_null() ? "" : w["name"].get<std::string>()) + " " +
                      std::to_string(w["line"].get<int>()));
    std::sort(out.begin(), out.end());
    return out;
}

class ReportAgreement : public testing::TestWithParam<const char*> {};

TEST_P(ReportAgreement, SameWarningsAsTheReport) {
    const std::string name = GetParam();
    const std::string report =
        mirntest::readFile(mirntest::testsDir() + "/analyzer/golden/sections/" + name + ".RPT");
    ASSERT_FALSE(report.empty());
    const std::vector<std::string> expected = reportWarnings(report);
    const std::vector<std::string> actual =
        mirnWarnings(mirntest::testsDir() + "/analyzer/fixtures/sections/" + name + ".LSP");
    EXPECT_EQ(actual, expected);
}

// Every single-file golden report (TWO is the two-file one).
INSTANTIATE_TEST_SUITE_P(Golden, ReportAgreement,
                         testing::Values("WARN", "CALLS", "BOX", "WIDE", "FRAMES", "ACTIVEX",
                                         "MODERN", "ACCENTS"));

// The reader of the report finds what it should, so an empty comparison cannot pass unseen.
TEST(ReportAgreementReader, ReadsEveryForm) {
    const std::string report =
        " 5 WARNINGS REPORTED \r\n-----\r\n  QUOTE NOT CLOSED ON LINE 14,15\r\n"
        "  UNDEFINED FUNCTIONS:\r\n    drawbox 22,31\r\n  SYMBOLS REFERENCED BUT UNSET IN "
        "SCOPE:\r\n    missing 5,6,\r\n      7\r\n\r\n    later 9\r\n";
    EXPECT_EQ(reportWarnings(report),
              (std::vector<std::string>{"unclosed-quote  14", "unclosed-quote  15",
                                        "undefined-function drawbox 22",
                                        "undefined-function drawbox 31",
                                        "unset-symbol missing 5", "unset-symbol missing 6",
                                        "unset-symbol missing 7"}));
}

}  // namespace
