// DOS path resolution over a small sandbox tree that drive C: maps to (long names, blanks,
// names that share their 8.3 cut, a hidden file, an executable without extension, a link to
// a folder of the tree). The input, cut at 300 bytes, is a DOS path.
// Oracles:
// - a resolved host path lies inside the root of the drive the path names (the sandbox for
//   C: and for a path without a drive; any other mapped letter is the program's own folder),
//   and no part of it below that root is empty, "." or "..";
// - an existing file or folder round-trips: its DOS form resolves to the same host path;
// - the full DOS form of a path is its own full DOS form;
// - every name a directory search shows is an 8.3 name without blanks;
// - a new file created under the path on C: is made inside the sandbox, where the path
//   resolved (it is removed again, so the tree stays as it was for the next input).
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz/harness.h"
#include "platform/dos.h"
#include "platform/dosint.h"

namespace mirnfuzz {

namespace {

namespace fs = std::filesystem;

std::string g_root;   // the sandbox as the drive table sees it (links resolved)

void prepare() {
    const std::string root = sandboxRoot();
    g_root = fs::canonical(root).string();
    for (const char* dir : {"LISP", "My Projects", "my-projects", "my-proj2", "Long Name Folder/deep",
                            "a.b.c", "x y"})
        fs::create_directories(root + "/" + dir);
    for (const char* file : {"LISP/DOOR.LSP", "LISP/util.lsp", "My Projects/a file.lsp",
                             "my-projects/x.lsp", "Long Name Folder/deep/notes.text", "UPPER.TXT",
                             ".hidden", "a.b.c/d.e.f", "x y/z"})
        writeHostFile(root + "/" + file, "x");
    writeHostFile(root + "/prog", "#!/bin/sh\n");
    fs::permissions(root + "/prog", fs::perms::owner_all);
    std::error_code ec;
    fs::create_directory_symlink("LISP", root + "/lisplink", ec);
}

// Whether host lies inside root with no empty, "." or ".." part below it.
bool cleanlyInside(const std::string& root, const std::string& host) {
    if (host == root) return true;
    if (host.size() <= root.size() || host.compare(0, root.size(), root) != 0 ||
        host[root.size()] != '/')
        return false;
    size_t from = root.size() + 1;
    for (;;) {
        const size_t end = std::min(host.find('/', from), host.size());
        const std::string_view part(host.data() + from, end - from);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == host.size()) return true;
        from = end + 1;
    }
}

bool valid83(const std::string& name) {
    if (name == "." || name == "..") return true;
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    const size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
    return base >= 1 && base <= 8 && ext <= 3 && name.find(' ') == std::string::npos &&
           (dot == std::string::npos || name.find('.', dot + 1) == std::string::npos);
}

void checkSearch(const std::string& mask) {
    plat::SearchRec rec;
    plat::FindState state;
    int rc = plat::findFirst(mask, plat::attr::AnyFile, rec, state);
    for (int n = 0; rc == 0 && n < 50; ++n, rc = plat::findNext(rec, state))
        require(valid83(rec.name), "a directory search shows a name that is not 8.3", rec.name);
}

// Creates the file a path names when it does not exist yet (devices left out), and removes it.
void checkCreate(const std::string& path, const std::string& host) {
    struct stat st;
    if (stat(host.c_str(), &st) == 0 || plat::dosint::deviceOf(path) != plat::dosint::Device::None)
        return;
    plat::DosFile file;
    if (file.open(path, plat::DosFile::Mode::Write) != 0) return;
    const std::string made = file.hostPath();
    file.close();
    const bool there = stat(made.c_str(), &st) == 0;
    ::unlink(made.c_str());
    require(cleanlyInside(g_root, made), "a new file was made outside the sandbox", made);
    require(made == host, "a new file was made elsewhere than its path resolved to", made);
    require(there, "a file that opened for writing does not exist", made);
}

void check(const uint8_t* data, size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), std::min<size_t>(size, 300));
    const char letter = path.size() >= 2 && path[1] == ':' ? path[0] : 'C';
    const bool onC = letter == 'C' || letter == 'c';

    int err = 0;
    const std::optional<std::string> host = plat::toHostPath(path, &err);
    if (host) {
        const std::string root = onC ? g_root : plat::programHostDirectory();
        require(cleanlyInside(root, *host), "a resolved path leaves its drive", *host);
        struct stat st;
        if (stat(host->c_str(), &st) == 0 && host->find('\0') == std::string::npos) {
            const std::optional<std::string> dos = plat::toDosPath(*host);
            require(dos.has_value(), "an existing file has no DOS form", *host);
            const std::optional<std::string> back = plat::toHostPath(*dos);
            require(back && *back == *host, "an existing file does not round-trip", *dos);
        } else if (onC) {
            checkCreate(path, *host);
        }
    }
    const std::string full = plat::fullDosPath(path);
    require(plat::fullDosPath(full) == full, "the full DOS form is not its own full form", full);
    checkSearch(path);
}

}  // namespace

const Harness kDosPathHarness = {"dospath", prepare, check};

}  // namespace mirnfuzz
