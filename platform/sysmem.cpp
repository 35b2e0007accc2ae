#include "platform/sysmem.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The heap's reserve of address space: at most 1 GB and a quarter of what the process may
// have. A run that needs more grows on with small pages.
constexpr long long kHeapReserveMax = 1LL << 30;
constexpr long long kHeapReserveMin = 64LL << 20;   // below this the trick is not worth it
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr int kDefaultTopPad = 128 * 1024;

long long heapReserve() {
    long long reserve = kHeapReserveMax;
    for (int resource : {RLIMIT_DATA, RLIMIT_AS}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            reserve = std::min(reserve, static_cast<long long>(limit.rlim_cur / 4));
    }
    return reserve;
}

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

void preferLargePages() {
    if (const char* off = std::getenv("MIRN_LARGE_PAGES"); off && std::strcmp(off, "0") == 0)
        return;
    if (!hugePagesOnRequest()) return;
    const long long reserve = heapReserve();
    if (reserve < kHeapReserveMin) return;
    // Large blocks would get mappings of their own, outside the advised heap; and the heap is
    // never trimmed, so the reserve stays once taken.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    // One allocation past the heap's free top makes it grow by the reserve at once.
    mallopt(M_TOP_PAD, static_cast<int>(reserve));
    void* probe = std::malloc(kHugePage);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    if (!probe) return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    std::free(probe);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace plat
