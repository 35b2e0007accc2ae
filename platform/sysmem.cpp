#include "platform/sysmem.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

long long availableMemory() {
    FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "MemAvailable:", 13) == 0) {
            std::sscanf(line + 13, "%lld", &kb);
            break;
        }
    }
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";
// Set for the new start: "+" and the tunables the program was started with, or "-" for none.
constexpr const char* kRestarted = "MIRN_LARGE_PAGES_RESTARTED";

// Huge pages are given to memory that asks for them, and only to that ("[madvise]").
bool hugePagesOnRequest() {
    FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!f) return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && std::strstr(line, "[madvise]") != nullptr;
}

}  // namespace

void preferLargePages(char** argv) {
    if (const char* before = std::getenv(kRestarted)) {
        // The new start: the allocator has read its setting; give the environment back.
        if (before[0] == '+')
            setenv(kTunables, before + 1, 1);
        else
            unsetenv(kTunables);
        unsetenv(kRestarted);
        return;
    }
    if (const char* off = std::getenv("MIRN_LARGE_PAGES"); off && std::strcmp(off, "0") == 0)
        return;
    if (!argv || !argv[0] || !hugePagesOnRequest()) return;
    const char* tunables = std::getenv(kTunables);
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) return;   // already chosen
    const std::string saved = tunables ? std::string("+") + tunables : std::string("-");
    const std::string wanted =
        tunables && *tunables ? std::string(tunables) + ":" + kHugePages : std::string(kHugePages);
    if (setenv(kRestarted, saved.c_str(), 1) != 0) return;
    if (setenv(kTunables, wanted.c_str(), 1) == 0) execv("/proc/self/exe", argv);
    // Not started again: everything as it was.
    if (tunables)
        setenv(kTunables, saved.c_str() + 1, 1);
    else
        unsetenv(kTunables);
    unsetenv(kRestarted);
}

}  // namespace plat
