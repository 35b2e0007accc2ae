// A child program for the large-pages test: writes "start" to the file named by its first
// argument each time it starts, asks for large pages, then writes the environment it is left
// with and whether a large block it allocates lies in memory advised for huge pages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/sysmem.h"

namespace {
void append(const char* file, const char* what, const char* value) {
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s%s\n", what, value ? value : "(none)");
        std::fclose(f);
    }
}

// Whether the mapping holding the address carries the huge page advice ("hg" in VmFlags).
bool advised(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line.find(" hg") != std::string::npos;
    }
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    append(argv[1], "start", "");
    plat::preferLargePages();
    append(argv[1], "tunables ", std::getenv("GLIBC_TUNABLES"));
    // A table of the size the analyzer builds for a large program.
    const size_t size = size_t{64} << 20;
    char* table = static_cast<char*>(std::malloc(size));
    if (!table) return 101;
    std::memset(table, 1, size);
    append(argv[1], "advised ", advised(table + size / 2) ? "yes" : "no");
    std::free(table);
    return 0;
}
