// The editor settings the README gives, taken from README.md itself and tried on real output:
// Vim's makeprg and errorformat in a headless Vim, the VS Code problem matcher's regular
// expression (ECMAScript, as VS Code's) over `mirn check` lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

std::string readme() { return mirntest::readFile(mirntest::testsDir() + "/../README.md"); }
std::string project() { return mirntest::testsDir() + "/mirn/fixtures/project"; }

// The README line that begins with the text (after blanks), without them; "" when none.
std::string readmeLine(const std::string& begins) {
    std::stringstream in(readme());
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, begins.size(), begins) == 0)
            return line.substr(start);
    }
    return {};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// `mirn check .` in the project, as the editors run it (no terminal, no colour).
std::string checkOutput() {
    mirntest::RunResult r = mirntest::runProgram(mirntest::binDir() + "/mirn", {"check", "."},
                                                 {{"ACAD", "\x01"}}, project());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    return r.out;
}

TEST(EditorSettings, VsCodeProblemMatcherReadsEveryLine) {
    const std::string line = readmeLine("\"regexp\":");
    ASSERT_FALSE(line.empty()) << "README.md lost its problem matcher";
    const auto field = nlohmann::json::parse("{" + line.substr(0, line.rfind(',')) + "}",
                                             nullptr, false);
    ASSERT_FALSE(field.is_discarded()) << line;
    const std::regex matcher(field["regexp"].get<std::string>(), std::regex::ECMAScript);
    const std::vector<std::string> output = lines(checkOutput());
    ASSERT_EQ(output.size(), 4u);
    for (const std::string& l : output) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, matcher)) << l;
        // file 1, line 2, severity 3, message 4, code 5 as the matcher names them.
        EXPECT_TRUE(mirntest::fileExists(project() + "/" + m[1].str())) << m[1];
        EXPECT_EQ(l.find(m[1].str() + ":" + m[2].str() + ": "), 0u);
        EXPECT_EQ(m[3], "warning");
        EXPECT_EQ(m[4].str().find('['), std::string::npos) << m[4];
        EXPECT_TRUE(m[5] == "unused-local" || m[5] == "unset-symbol" ||
                    m[5] == "undefined-function")
            << m[5];
    }
}

TEST(EditorSettings, VimQuickfixFromTheReadmeLines) {
    const std::string vim = "/usr/bin/vim";
    if (!mirntest::fileExists(vim)) GTEST_SKIP() << "vim not installed";
    const std::string makeprg = readmeLine("set makeprg=");
    const std::string errorformat = readmeLine("set errorformat=");
    ASSERT_FALSE(makeprg.empty());
    ASSERT_FALSE(errorformat.empty());
    mirntest::TempDir dir;
    const std::string list = dir.file("quickfix.txt");
    const std::string write =
        "call writefile(map(filter(getqflist(), 'v:val.valid'), "
        "'bufname(v:val.bufnr) . \":\" . v:val.lnum . \":\" . v:val.type . \":\" . v:val.text'), '" +
        list + "')";
    const char* path = std::getenv("PATH");
    mirntest::RunResult r = mirntest::runProgram(
        vim,
        {"-N", "-u", "NONE", "-i", "NONE", "-Es", "-c", makeprg, "-c", errorformat, "-c",
         "silent make", "-c", write, "-c", "qa!"},
        {{"PATH", mirntest::binDir() + ":" + (path ? path : "/usr/bin:/bin")},
         {"ACAD", "\x01"}},
        project(), 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Every warning line is one quickfix entry of type w, at its file and line.
    std::vector<std::string> expected;
    for (const std::string& l : lines(checkOutput())) {
        const size_t at = l.find(": warning: ");
        expected.push_back(l.substr(0, at) + ":w:" + l.substr(at + 11));
    }
    EXPECT_EQ(lines(mirntest::readFile(list)), expected);
}

}  // namespace
