// A program asking for large pages is started once more with the allocator's setting, only
// where the kernel gives huge pages on request, and leaves the environment as it found it.
#include <gtest/gtest.h>

#include <cstdio>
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
    bool restarts;              // where the kernel gives huge pages on request
    const char* tunablesAfter;  // what the program is left with
};

TEST(LargePages, StartedAgainOnceAndEnvironmentGivenBack) {
    const char* none = "(none)";
    const Case cases[] = {
        {"no tunables", {{"GLIBC_TUNABLES", "\x01"}, {"MIRN_LARGE_PAGES", "\x01"}}, true, none},
        {"other tunables",
         {{"GLIBC_TUNABLES", "glibc.malloc.tcache_count=7"}, {"MIRN_LARGE_PAGES", "\x01"}},
         true,
         "glibc.malloc.tcache_count=7"},
        {"switched off", {{"GLIBC_TUNABLES", "\x01"}, {"MIRN_LARGE_PAGES", "0"}}, false, none},
        {"already chosen",
         {{"GLIBC_TUNABLES", "glibc.malloc.hugetlb=0"}, {"MIRN_LARGE_PAGES", "\x01"}},
         false,
         "glibc.malloc.hugetlb=0"},
    };
    const bool kernelOnRequest = hugePagesOnRequest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mirntest::TempDir dir;
        const std::string log = dir.path() + "/log";
        auto env = c.env;
        env["MIRN_LARGE_PAGES_RESTARTED"] = "\x01";
        const auto r = mirntest::runProgram(LARGEPAGES_CHILD, {log}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        const std::string starts = c.restarts && kernelOnRequest ? "start\nstart\n" : "start\n";
        EXPECT_EQ(text.str(), starts + "tunables " + c.tunablesAfter + "\nmarker (none)\n");
    }
}

}  // namespace
