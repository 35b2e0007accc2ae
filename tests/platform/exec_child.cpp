// A child program for the exec tests. Commands (first argument):
//   exit N          ends with exit code N
//   kill SIG        kills itself with signal SIG
//   args FILE ...   writes the further arguments to FILE, one per line
//   probe FILE      writes what it inherited: SIGINT/SIGQUIT dispositions, the signal mask,
//                   and the open descriptors above 2
//   tellparent SIG FILE   sends SIG to its parent and waits; the signal it is then sent
//                   itself goes to FILE ("told N") and ends it with exit code 50
//   stubborn SIG    ignores SIG, sends it to its parent and goes on for 20 seconds
//   waitint FILE    writes "ready" to FILE, waits for SIGINT, then ends with exit code 7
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
    if (cmd == "tellparent" && argc > 3) {
        static const char* told = argv[3];
        auto record = [](int sig) {
            int fd = open(told, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            char text[] = "told 00";
            text[5] = static_cast<char>('0' + sig / 10);
            text[6] = static_cast<char>('0' + sig % 10);
            if (fd >= 0 && write(fd, text, sizeof text - 1) > 0) close(fd);
            _exit(50);
        };
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, record);
        kill(getppid(), std::atoi(argv[2]));
        for (int i = 0; i < 200; ++i) usleep(100000);
        return 51;
    }
    if (cmd == "stubborn") {
        signal(std::atoi(argv[2]), SIG_IGN);
        kill(getppid(), std::atoi(argv[2]));
        for (int i = 0; i < 200; ++i) usleep(100000);
        return 52;
    }
    if (cmd == "waitint") {
        static volatile sig_atomic_t got = 0;
        signal(SIGINT, [](int) { got = 1; });
        FILE* ready = std::fopen(argv[2], "w");
        if (ready) std::fclose(ready);
        for (int i = 0; i < 200 && !got; ++i) usleep(100000);
        return got ? 7 : 53;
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
