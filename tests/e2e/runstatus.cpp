// runstatus PIDFILE STATUSFILE PROGRAM ARGS...: runs the program in the foreground as a shell
// would, writes its process id to PIDFILE, and once it has ended "exit N" or "signal N" to
// STATUSFILE. A shell reports 128 + N for both; the signal tests must tell them apart.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Written beside and renamed, so a reader never sees half of it.
void writeWhole(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".part";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(tmp.c_str(), path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 100;
    const pid_t pid = fork();
    if (pid < 0) return 101;
    if (pid == 0) {
        execv(argv[3], argv + 3);
        _exit(127);
    }
    // Ctrl-C typed at the terminal is the program's to act on, as with a shell waiting for it.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    writeWhole(argv[1], std::to_string(pid));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    writeWhole(argv[2], WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                            : "exit " + std::to_string(WEXITSTATUS(status)));
    return 0;
}
