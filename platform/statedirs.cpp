#include "platform/statedirs.h"

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/paths.h"

namespace plat {

namespace {

bool absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The program folder as a host path; "" when it has none.
std::string hostOf(std::string_view dosDir) {
    std::string d(dosDir);
    while (d.size() > 3 && (d.back() == '\\' || d.back() == '/')) d.pop_back();
    if (d.empty()) d = ".";
    std::optional<std::string> host = toHostPath(d);
    return host ? *host : std::string();
}

bool programFolderWritable(std::string_view programDir) {
    const std::string host = hostOf(programDir);
    return host.empty() || hostFolderWritable(host);
}

StateFolder refused(const std::string& hostDir, const std::string& why) {
    return {std::string(), "MIRN cannot use " + hostDir + ": " + why + "."};
}

// The folder in DOS form, or the reason it cannot be reached from the DOS view.
StateFolder dosFolder(const std::string& hostDir) {
    std::optional<std::string> dos = toDosPath(hostDir);
    if (!dos) return refused(hostDir, "no drive letter maps to it");
    return {addBackSlash(*dos), std::string()};
}

// Creates the folder (mode 700) unless it exists; then it must be a real folder of this user
// that nobody else may enter: the files in it are private and their names predictable.
StateFolder privateFolder(const std::string& hostDir) {
    if (::mkdir(hostDir.c_str(), 0700) != 0 && errno != EEXIST)
        return refused(hostDir, "it cannot be created");
    struct stat st;
    if (::lstat(hostDir.c_str(), &st) != 0) return refused(hostDir, "it cannot be read");
    if (!S_ISDIR(st.st_mode)) return refused(hostDir, "it is not a folder");
    if (st.st_uid != ::geteuid()) return refused(hostDir, "it belongs to another user");
    if ((st.st_mode & 07777) != 0700) return refused(hostDir, "its mode is not 700");
    return dosFolder(hostDir);
}

// Creates the folder and its missing parents; true when it is a folder afterwards.
bool makeFolders(const std::string& hostDir) {
    for (size_t slash = hostDir.find('/', 1);; slash = hostDir.find('/', slash + 1)) {
        const std::string part = hostDir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    return ::stat(hostDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool hostFolderWritable(const std::string& hostDir) {
    struct stat st;
    if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    const std::string probe = hostDir + "/.mirn-probe-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

StateFolder stateDirectory(std::string_view programDir) {
    if (programFolderWritable(programDir)) return {std::string(programDir), std::string()};
    const std::string runtime = getEnv("XDG_RUNTIME_DIR");
    if (absolute(runtime)) return privateFolder(runtime + "/mirn");
    return privateFolder("/tmp/mirn-" + std::to_string(::geteuid()));
}

StateFolder configHome(std::string_view programDir) {
    if (programFolderWritable(programDir)) return {std::string(programDir), std::string()};
    std::string base = getEnv("XDG_CONFIG_HOME");
    if (!absolute(base)) {
        const std::string home = getEnv("HOME");
        if (!absolute(home)) return refused("~/.config/mirn", "HOME is not set");
        base = home + "/.config";
    }
    const std::string dir = base + "/mirn";
    if (!makeFolders(dir)) return refused(dir, "it cannot be created");
    return dosFolder(dir);
}

}  // namespace plat
