// A child program for the exec tests. Commands (first argument):
//   exit N          ends with exit code N
//   kill SIG        kills itself with signal SIG
//   args FILE ...   writes the further arguments to FILE, one per line
//   probe FILE      writes what it inherited: SIGINT/SIGQUIT dispositions, the signal mask,
//                   and the open descriptors above 2
//   intparent N     sends SIGINT and SIGQUIT to its parent, then ends with exit code N
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    std::string cmd = argv[1];
    if (cmd == "exit") return std::atoi(argv[2]);
    if (cmd == "kill") {
        raise(std::atoi(argv[2]));
        return 101;
    }
    if (cmd == "intparent") {
        kill(getppid(), SIGINT);
        kill(getppid(), SIGQUIT);
        return std::atoi(argv[2]);
    }
    FILE* out = std::fopen(argv[2], "w");
    if (!out) return 102;
    if (cmd == "args") {
        for (int i = 3; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    } else if (cmd == "probe") {
        struct sigaction sa;
        sigaction(SIGINT, nullptr, &sa);
        std::fprintf(out, "int %s\n", sa.sa_handler == SIG_DFL ? "default" : "changed");
        sigaction(SIGQUIT, nullptr, &sa);
        std::fprintf(out, "quit %s\n", sa.sa_handler == SIG_DFL ? "default" : "changed");
        sigset_t mask;
        sigprocmask(SIG_SETMASK, nullptr, &mask);
        bool empty = true;
        for (int s = 1; s < NSIG; ++s)
            if (sigismember(&mask, s) == 1) empty = false;
        std::fprintf(out, "mask %s\n", empty ? "empty" : "set");
        int outFd = fileno(out);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != outFd && fcntl(fd, F_GETFD) != -1) std::fprintf(out, "open %d\n", fd);
    } else {
        std::fclose(out);
        return 103;
    }
    std::fclose(out);
    return 0;
}
