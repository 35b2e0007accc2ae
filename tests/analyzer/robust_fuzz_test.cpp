// The fuzzer's pipeline (scanner, analysis, every report section with the listing, in memory)
// run on the test fixtures, which seed the fuzzer besides its kept corpus: in the sanitizer
// build this repeats the fuzzer's checks on each. The inputs the fuzzer found failing and its
// corpus are replayed by tests/fuzz.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/pipeline.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

class FuzzPipeline : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool prepared = false;
        if (!prepared) mirnfuzz::prepareSandbox();
        prepared = true;
    }
    static std::string run(const std::string& bytes) {
        return mirnfuzz::runOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

// The pipeline does the whole work: a known program gives its full report.
TEST_F(FuzzPipeline, WritesTheWholeReport) {
    // Width 81, length 66, no margins, ASCII lines, tab 2, page breaks L.
    std::string src = std::string("\x50\x42\x00\x08", 4) + "\r\n(defun f (/ a) (g))\r\n";
    const std::string report = run(src);
    for (const char* text : {" 3 WARNINGS REPORTED", "  UNDEFINED FUNCTIONS:",
                             " FILE HIERARCHY - USER DEFINED FUNCTIONS",
                             " FUNCTION CALL HIERARCHY - DYNAMIC SCOPE",
                             " CROSS-REFERENCE OF 2 USER DEFINED FUNCTIONS",
                             " C:\\FUZZ.LSP PROGRAM LISTING", "    2  (defun f (/ a) (g))"})
        EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
}

// A failure of the analysis leaves no report.
TEST_F(FuzzPipeline, FailureLeavesNoReport) {
    EXPECT_EQ(run(std::string(70000, 'x')), "");
}

TEST_F(FuzzPipeline, EverySeedFixtureRunsClean) {
    std::vector<std::string> files;
    for (const char* seeds : {"/analyzer/fixtures", "/e2e/fixtures"}) {
        const auto more = mirntest::filesUnder(mirntest::testsDir() + seeds);
        files.insert(files.end(), more.begin(), more.end());
    }
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        run(mirntest::readFile(path));   // a crash or a sanitizer report fails the test
    }
}

}  // namespace
