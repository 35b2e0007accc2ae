// A program asking for large pages runs as itself (never started again) and, only where the
// kernel gives huge pages on request, gets a heap that asks for them; its environment stays
// as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/harness.h"

namespace {

bool hugePagesOnRequest() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    return line.find("[madvise]") != std::string::npos;
}

struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    bool advised;               // where the kernel gives huge pages on request
    const char* tunablesAfter;  // what the program is left with
};

TEST(LargePages, HeapAdvisedWithoutStartingAgain) {
    const char* none = "(none)";
    const Case cases[] = {
        {"no tunables", {{"GLIBC_TUNABLES", "\x01"}, {"MIRN_LARGE_PAGES", "\x01"}}, true, none},
        {"other tunables",
         {{"GLIBC_TUNABLES", "glibc.malloc.tcache_count=7"}, {"MIRN_LARGE_PAGES", "\x01"}},
         true,
         "glibc.malloc.tcache_count=7"},
        {"switched off", {{"GLIBC_TUNABLES", "\x01"}, {"MIRN_LARGE_PAGES", "0"}}, false, none},
    };
    const bool kernelOnRequest = hugePagesOnRequest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mirntest::TempDir dir;
        const std::string log = dir.path() + "/log";
        const auto r = mirntest::runProgram(LARGEPAGES_CHILD, {log}, c.env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        const char* advised = c.advised && kernelOnRequest ? "yes" : "no";
        EXPECT_EQ(text.str(), std::string("start\ntunables ") + c.tunablesAfter + "\nadvised " +
                                  advised + "\n");
    }
}

}  // namespace
