// The program's arguments in DOS form.
#include "platform/dos.h"

namespace plat {

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(dosArgument(argv[i]));
    return args;
}

}  // namespace plat
