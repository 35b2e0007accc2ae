// mirn_gencorpus: writes a synthetic AutoLISP program into a folder.
//   mirn_gencorpus --out=DIR [--size=1M] [--functions=N] [--locals=N] [--calls=N]
//                  [--includes=N] [--dialog=PERCENT] [--depth=N] [--seed=N]
#include <cstdio>
#include <string>

#include "bench/corpus.h"

// --out is taken here, the last one winning; every other argument goes to parseOption, and its
// first error ends the program with 2.
int main(int argc, char** argv) {
    corpus::Params params;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--out=", 0) == 0) {
            out = arg.substr(6);
            continue;
        }
        const std::string error = corpus::parseOption(arg, params);
        if (!error.empty()) {
            std::fprintf(stderr, "mirn_gencorpus: %s\n", error.c_str());
            return 2;
        }
    }
    // The output folder is required; it is not created here, so it must exist.
    if (out.empty()) {
        std::fprintf(stderr, "usage: mirn_gencorpus --out=DIR [--size=1M] [--functions=N] "
                             "[--locals=N] [--calls=N] [--includes=N] [--dialog=PERCENT] "
                             "[--depth=N] [--seed=N]\n");
        return 2;
    }
    const auto files = corpus::generate(params);
    // Exit code 1 when any file cannot be written.
    if (!corpus::writeFiles(files, out)) {
        std::fprintf(stderr, "mirn_gencorpus: cannot write into %s\n", out.c_str());
        return 1;
    }
    // One line per file with its size in bytes, then the sum of all files.
    for (const auto& f : files) std::printf("%-10s %10zu\n", f.name.c_str(), f.bytes.size());
    std::printf("%-10s %10lld\n", "total", static_cast<long long>(corpus::totalSize(files)));
    return 0;
}
