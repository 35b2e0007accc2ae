// Replays each fuzzing harness's failed inputs and kept corpus through the harness's own
// checks. A failed check aborts with its message and the input's path on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/pipeline.h"
#include "tests/support/harness.h"

namespace mirnfuzz {
// Test names and messages show a harness by its name.
void PrintTo(const Harness* harness, std::ostream* os) { *os << harness->name; }
}  // namespace mirnfuzz

namespace {

namespace fs = std::filesystem;

class FuzzRegressions : public testing::TestWithParam<const mirnfuzz::Harness*> {};

TEST_P(FuzzRegressions, EveryFailedInputAndTheCorpusPassTheChecks) {
    const mirnfuzz::Harness& harness = *GetParam();
    mirnfuzz::prepareSandbox();
    harness.prepare();
    const std::string fuzzDir = mirntest::testsDir() + "/../fuzz/";
    std::vector<std::string> files = mirntest::filesUnder(fuzzDir + "regressions/" + std::string(harness.name));
    const std::vector<std::string> corpus = mirntest::filesUnder(fuzzDir + "corpus/" + std::string(harness.name));
    EXPECT_FALSE(corpus.empty()) << "no kept corpus for " << harness.name;
    files.insert(files.end(), corpus.begin(), corpus.end());
    for (const std::string& path : files) {
        mirnfuzz::setCurrentInput(path);
        const std::string bytes = mirntest::readFile(path);
        harness.check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    mirnfuzz::setCurrentInput({});
}

INSTANTIATE_TEST_SUITE_P(
    Harnesses, FuzzRegressions,
    testing::ValuesIn(mirnfuzz::kHarnesses, mirnfuzz::kHarnesses + mirnfuzz::kHarnessCount),
    [](const testing::TestParamInfo<const mirnfuzz::Harness*>& info) {
        return std::string(info.param->name);
    });

}  // namespace
