// find-first / find-next over the DOS view, and the environment.
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/dos.h"
#include "platform/dosint.h"
#include "platform/paths.h"

namespace plat {

using namespace dosint;

struct FindState::Impl {
    std::string hostDir;
    std::vector<HostEntry> entries;   // "." and ".." first where DOS shows them
    size_t next = 0;
    std::string mask;
    uint8_t attrMask = 0;
};

FindState::FindState() : impl(std::make_unique<Impl>()) {}
FindState::~FindState() = default;

namespace {

// Fills rec from the entry when it passes the mask and the attribute rule.
bool take(FindState::Impl& s, const HostEntry& e, SearchRec& rec) {
    if (!matchMask(s.mask, e.dosName)) return false;
    std::string host = e.name == "." ? s.hostDir
                     : e.name == ".." ? s.hostDir + "/.."
                                      : joinHost(s.hostDir, e.name);
    struct stat lst, st;
    if (lstat(host.c_str(), &lst) != 0) return false;
    bool link = S_ISLNK(lst.st_mode);
    if (stat(host.c_str(), &st) != 0) return false;   // a dangling link shows nothing
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;   // FIFOs, sockets, devices
    uint8_t a = attributesOf(e.name, st, link);
    // DOS rule: hidden, system and directory entries only when the mask asks for them.
    if (a & (attr::Hidden | attr::System | attr::Directory) & ~s.attrMask) return false;
    rec.name = e.dosName;
    rec.hostName = e.name;
    rec.attr = a;
    rec.time = packDosTime(st.st_mtime);
    rec.size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
    return true;
}

bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

}  // namespace

int findFirst(std::string_view pathMask, uint8_t attrMask, SearchRec& rec, FindState& st) {
    FindState::Impl& s = *st.impl;
    s = FindState::Impl{};
    s.attrMask = attrMask;
    std::string mask = justFileName(pathMask);
    std::string dir(pathMask.substr(0, pathMask.size() - mask.size()));
    if (mask.empty()) mask = "*.*";
    if (deviceOf(pathMask) != Device::None) return dosError::FileNotFound;
    if (attrMask == attr::VolumeId) return dosError::NoMoreFiles;   // no volume labels here

    if (!hasWildcard(mask)) {
        // A plain name: the entry that name resolves to (any spelling the DOS view accepts).
        Resolved r = resolve(pathMask);
        if (r.err) return r.err;
        if (!r.exists() || r.lastPart.empty()) return dosError::FileNotFound;
        s.hostDir = r.hostDir;
        std::string shown = dosNameOf(r.hostDir, r.hostName);
        if (r.exeStandIn) shown += upCase(r.lastPart.substr(r.lastPart.size() - 4));
        s.mask = shown;
        if (!take(s, {r.hostName, shown}, rec)) return dosError::FileNotFound;
        return dosError::Ok;
    }

    if (dir.empty()) dir = ".";
    Resolved r = resolve(dir);
    if (r.err) return r.err;
    std::string host = r.hostPath();
    struct stat dst;
    if (!r.exists() || stat(host.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
        return dosError::PathNotFound;
    s.hostDir = host;
    s.mask = upCase(mask);
    // Below the root of a drive DOS lists "." and "..".
    std::string root = driveRoot(r.drive);
    struct stat rst;
    bool atRoot = stat(root.c_str(), &rst) == 0 && rst.st_dev == dst.st_dev &&
                  rst.st_ino == dst.st_ino;
    if (!atRoot) {
        s.entries.push_back({".", "."});
        s.entries.push_back({"..", ".."});
    }
    std::vector<HostEntry> list = listHostDir(host);
    s.entries.insert(s.entries.end(), std::make_move_iterator(list.begin()),
                     std::make_move_iterator(list.end()));
    return findNext(rec, st);
}

int findNext(SearchRec& rec, FindState& st) {
    FindState::Impl& s = *st.impl;
    while (s.next < s.entries.size()) {
        const HostEntry& e = s.entries[s.next++];
        if (take(s, e, rec)) return dosError::Ok;
    }
    return dosError::NoMoreFiles;
}

// ---- Environment -------------------------------------------------------------------------------

bool isTerminal(StdStream stream) {
    return ::isatty(stream == StdStream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

std::string getEnv(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
}

void setEnv(std::string_view name, std::string_view value) {
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

std::string comspec() {
    std::string v = getEnv("COMSPEC");
    if (v.empty()) v = getEnv("SHELL");
    return v.empty() ? "/bin/sh" : v;
}

}  // namespace plat
