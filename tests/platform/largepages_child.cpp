// A child program for the large-pages test: writes "start" to the file named by its first
// argument each time it starts, asks for large pages, then writes the environment it is left
// with.
#include <cstdio>
#include <cstdlib>

#include "platform/sysmem.h"

namespace {
void append(const char* file, const char* what, const char* value) {
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s%s\n", what, value ? value : "(none)");
        std::fclose(f);
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    append(argv[1], "start", "");
    plat::preferLargePages(argv);
    append(argv[1], "tunables ", std::getenv("GLIBC_TUNABLES"));
    append(argv[1], "marker ", std::getenv("MIRN_LARGE_PAGES_RESTARTED"));
    return 0;
}
