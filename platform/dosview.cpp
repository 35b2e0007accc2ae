// The DOS view of the host file system: drives over host folders, the current directory of
// every drive, 8.3 names and aliases, and the resolution of DOS paths to host paths.
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <ctime>
#include <map>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos.h"
#include "platform/dosint.h"
#include "platform/paths.h"

namespace plat {
namespace dosint {

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// Absolute, lexically normalised host path ("/a/./b/../c/" -> "/a/c").
std::string normalizeHost(std::string_view path) {
    std::string base;
    if (path.empty() || path[0] != '/') {
        char buf[PATH_MAX];
        if (getcwd(buf, sizeof buf)) base = buf;
    }
    std::vector<std::string_view> parts;
    std::string all = base + "/" + std::string(path);
    std::string_view v(all);
    size_t i = 0;
    while (i < v.size()) {
        size_t end = v.find('/', i);
        if (end == std::string_view::npos) end = v.size();
        std::string_view part = v.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    std::string out;
    for (auto p : parts) {
        out += '/';
        out += p;
    }
    return out.empty() ? "/" : out;
}

std::string realOrNormal(std::string_view path) {
    std::string norm = normalizeHost(path);
    char buf[PATH_MAX];
    if (realpath(norm.c_str(), buf)) return buf;
    return norm;
}

// Components of path below root, or false when path is not inside root.
bool relativeParts(const std::string& root, const std::string& path,
                   std::vector<std::string>& parts) {
    parts.clear();
    std::string_view rest;
    if (root.empty() || path.empty() || path[0] != '/') return false;
    if (root == "/") {
        rest = std::string_view(path).substr(1);
    } else if (path == root) {
        return true;
    } else if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
               path[root.size()] == '/') {
        rest = std::string_view(path).substr(root.size() + 1);
    } else {
        return false;
    }
    size_t i = 0;
    while (i < rest.size()) {
        size_t end = rest.find('/', i);
        if (end == std::string_view::npos) end = rest.size();
        if (end > i) parts.emplace_back(rest.substr(i, end - i));
        i = end + 1;
    }
    return true;
}

std::string hostCwd() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return {};
    return buf;
}

// ---- Drive table ----------------------------------------------------------------------------

struct DriveTable {
    std::array<std::string, 26> env;    // the mapping text the roots were made from
    std::array<std::string, 26> root;   // canonical host folder, "" when unmapped
    std::array<std::string, 26> cwd;    // current host folder of each drive
    char current = 0;
    std::string programDir;             // host folder of the running program
    char programDrive = 0;              // letter given to it when no mapped drive holds it
};

DriveTable& table() {
    static DriveTable t;
    return t;
}

std::string readProgramDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    std::string exe(buf);
    size_t slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

bool insideRoot(const std::string& root, const std::string& path) {
    std::vector<std::string> parts;
    return !root.empty() && relativeParts(root, path, parts);
}

// Drive whose root holds the host path (the longest root; the first letter on a tie).
char driveHolding(const DriveTable& t, const std::string& path) {
    char best = 0;
    size_t bestLen = 0;
    for (int i = 0; i < 26; ++i) {
        const std::string& r = t.root[i];
        if (insideRoot(r, path) && (best == 0 || r.size() > bestLen)) {
            best = char('A' + i);
            bestLen = r.size();
        }
    }
    return best;
}

// Re-reads the drive variables (tests and callers may change them at any time).
DriveTable& refresh() {
    DriveTable& t = table();
    bool changed = false;
    for (int i = 0; i < 26; ++i) {
        char name[] = "MIRN_DRIVE_X";
        name[11] = char('A' + i);
        const char* v = std::getenv(name);
        std::string text = v ? v : (i == 'C' - 'A' ? "/" : "");
        if (t.env[i] == text && !(t.root[i].empty() && !text.empty())) continue;
        t.env[i] = text;
        t.root[i] = text.empty() ? std::string() : realOrNormal(text);
        t.cwd[i] = t.root[i];
        changed = true;
    }
    if (t.programDir.empty()) t.programDir = readProgramDir();
    if (changed && t.programDrive) {
        int p = t.programDrive - 'A';
        if (t.env[p].empty()) t.root[p].clear(), t.cwd[p].clear();
        t.programDrive = 0;
    }
    if (changed) {
        // The program's own folder must be reachable: when no drive holds it, the last free
        // letter stands for it.
        if (!t.programDir.empty() && !driveHolding(t, t.programDir)) {
            for (int i = 25; i >= 3; --i) {
                if (t.root[i].empty()) {
                    t.root[i] = t.programDir;
                    t.cwd[i] = t.programDir;
                    t.programDrive = char('A' + i);
                    break;
                }
            }
        }
        std::string cwd = hostCwd();
        char d = driveHolding(t, cwd);
        if (d) {
            t.current = d;
            t.cwd[d - 'A'] = cwd;
        } else if (t.current == 0 || t.root[t.current - 'A'].empty()) {
            t.current = !t.root['C' - 'A'].empty() ? 'C' : 0;
            for (int i = 0; i < 26 && t.current == 0; ++i)
                if (!t.root[i].empty()) t.current = char('A' + i);
        }
    }
    return t;
}

char normDrive(char d) {
    if (d >= 'a' && d <= 'z') d = char(d - 32);
    return d;
}

// Current host folder of a mapped drive. For the current drive the process's own working
// folder counts while it lies on that drive (a child or another module may have moved it).
std::string driveCwd(DriveTable& t, char drive) {
    int i = drive - 'A';
    if (drive == t.current) {
        std::string cwd = hostCwd();
        if (insideRoot(t.root[i], cwd)) t.cwd[i] = cwd;
    }
    struct stat st;
    if (stat(t.cwd[i].c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) t.cwd[i] = t.root[i];
    return t.cwd[i];
}

bool validDosChar(uint8_t c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("$%'-_@~`!(){}^#&", c) != nullptr && c != 0;
}

bool validDosName(std::string_view name) {
    if (name.empty() || name[0] == '.') return false;
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!validDosChar(uint8_t(c))) return false;
    for (char c : ext)
        if (!validDosChar(uint8_t(c))) return false;
    return true;
}

std::string aliasFilter(std::string_view s) {
    std::string out;
    for (char c : s)
        if (validDosChar(uint8_t(c))) out += char(upCase(uint8_t(c)));
    return out;
}

// Windows-style short name: forbidden characters dropped, six characters, ~N, extension cut
// to three; N is the first number that is still free. `nextTry` remembers, for one listing,
// where the search for each stem stopped: names only ever get taken, so the numbers below
// it stay taken, and a folder of many names with one stem costs no quadratic search.
std::string makeAlias(std::string_view name, std::unordered_set<std::string>& taken,
                      std::unordered_map<std::string, int>* nextTry = nullptr) {
    size_t lead = 0;
    while (lead < name.size() && name[lead] == '.') ++lead;
    std::string_view s = name.substr(lead);
    size_t dot = s.rfind('.');
    std::string base = aliasFilter(dot == std::string_view::npos ? s : s.substr(0, dot));
    std::string ext = dot == std::string_view::npos ? std::string() : aliasFilter(s.substr(dot + 1));
    if (base.empty()) base = "_";
    ext = ext.substr(0, 3);
    int* resume = nextTry ? &(*nextTry)[base.substr(0, 6) + "." + ext] : nullptr;
    for (int n = resume && *resume > 0 ? *resume : 1;; ++n) {
        std::string tail = "~" + std::to_string(n);
        std::string cand = base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
        if (!ext.empty()) cand += "." + ext;
        if (taken.insert(cand).second) {
            if (resume) *resume = n + 1;
            return cand;
        }
    }
}

void assignDosNames(std::vector<HostEntry>& entries) {
    std::unordered_set<std::string> taken;
    taken.reserve(entries.size() * 2);
    std::vector<size_t> needAlias;
    for (size_t i = 0; i < entries.size(); ++i) {
        HostEntry& e = entries[i];
        if (validDosName(e.name)) {
            std::string up = upCase(e.name);
            if (taken.insert(up).second) {
                e.dosName = std::move(up);
                continue;
            }
        }
        needAlias.push_back(i);
    }
    std::unordered_map<std::string, int> nextTry;
    for (size_t i : needAlias) entries[i].dosName = makeAlias(entries[i].name, taken, &nextTry);
}

std::string stripTrailingDots(std::string_view part) {
    if (part == "." || part == "..") return std::string(part);
    size_t n = part.size();
    while (n > 0 && part[n - 1] == '.') --n;
    return std::string(part.substr(0, n));
}

enum class Want { Any, Dir, Executable };

bool entryIs(const std::string& path, Want want) {
    if (want == Want::Any) return true;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (want == Want::Dir) return S_ISDIR(st.st_mode);
    return S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// X.EXE or X.COM with a name X: a stem of dots alone ("..COM") would become the host names
// "." or "..", the folder itself or its parent.
bool hasProgramExtension(std::string_view up) {
    if (up.size() <= 4) return false;
    const std::string_view ext = up.substr(up.size() - 4);
    return (ext == ".EXE" || ext == ".COM") &&
           up.substr(0, up.size() - 4).find_first_not_of('.') != std::string_view::npos;
}

}  // namespace

std::string joinHost(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

int errnoToDos(int e, bool missingIsPath) {
    switch (e) {
        case 0: return dosError::Ok;
        case ENOENT: return missingIsPath ? dosError::PathNotFound : dosError::FileNotFound;
        case ENOTDIR: case ENAMETOOLONG: case ELOOP: return dosError::PathNotFound;
        case EACCES: case EPERM: case EEXIST: case EISDIR: case ENOTEMPTY: case ETXTBSY:
            return dosError::AccessDenied;
        case EROFS: return dosError::WriteProtected;
        case EMFILE: case ENFILE: return dosError::TooManyOpen;
        case EBADF: return dosError::InvalidHandle;
        case ENOSPC: case EDQUOT: case EFBIG: return dosError::DiskFull;
        case EXDEV: return dosError::NotSameDevice;
        case EBUSY: return dosError::CurrentDirectory;
        case ENOMEM: return 8;
        case EPIPE: case ENXIO: case EAGAIN: return dosError::DeviceWriteFault;
        case ENODEV: case ENOMEDIUM: return dosError::DriveNotReady;
        default: return dosError::HardwareFailure;
    }
}

std::string driveRoot(char drive) {
    DriveTable& t = refresh();
    drive = normDrive(drive);
    if (drive < 'A' || drive > 'Z') return {};
    return t.root[drive - 'A'];
}

std::vector<HostEntry> listHostDir(const std::string& hostDir) {
    return hostListing(hostDir)->entries;
}

std::string cut83(std::string_view name) {
    std::string up = upCase(stripTrailingDots(name));
    size_t dot = up.find('.');
    if (dot == std::string::npos) return up.substr(0, 8);
    if (dot == 0) return up;   // "." and ".."
    return up.substr(0, std::min<size_t>(dot, 8)) + "." + up.substr(dot + 1, 3);
}

namespace {

// Expands a mask or a name into the eleven characters of the DOS directory entry.
std::string fcbForm(std::string_view s, bool mask) {
    std::string out(11, ' ');
    size_t dot = s.rfind('.');
    std::string_view base = dot == std::string_view::npos ? s : s.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    auto put = [&](std::string_view src, size_t at, size_t width) {
        size_t k = 0;
        for (char c : src) {
            if (k >= width) break;
            if (mask && c == '*') {
                while (k < width) out[at + k++] = '?';
                break;
            }
            out[at + k++] = char(upCase(uint8_t(c)));
        }
    };
    put(base, 0, 8);
    if (mask && dot == std::string_view::npos && base.find('*') != std::string_view::npos)
        put("*", 8, 3);   // "*" alone lists every name, extension or not
    else
        put(ext, 8, 3);
    return out;
}

}  // namespace

bool matchMask(std::string_view mask, std::string_view dosName) {
    if (dosName == "." || dosName == "..")
        return mask == "*" || mask == "*.*" || mask == dosName;
    std::string m = fcbForm(mask, true), n = fcbForm(dosName, false);
    for (size_t i = 0; i < 11; ++i)
        if (m[i] != '?' && m[i] != n[i]) return false;
    return true;
}

namespace {

// The 8.3-cut form stands for a host name with at most one dot (not leading): a name such as
// "report.rpt.bak" is reached only by its alias, never as "REPORT.RPT".
bool cutMatches(const std::string& hostName, const std::string& cut) {
    if (hostName.empty() || hostName[0] == '.') return false;
    size_t dot = hostName.find('.');
    if (dot != std::string::npos && hostName.find('.', dot + 1) != std::string::npos) return false;
    return cut83(hostName) == cut;
}

// ---- Folder listings, kept while the folder is unchanged -----------------------------------

struct ListingKey {
    dev_t device;
    ino_t inode;
    bool hostRoot;   // the host root's listing leaves out /proc, /sys and /dev
    bool operator<(const ListingKey& o) const {
        return std::tie(device, inode, hostRoot) < std::tie(o.device, o.inode, o.hostRoot);
    }
};

struct KeptListing {
    timespec modified{}, changed{};
    bool trusted = false;
    uint64_t lastUse = 0;
    std::shared_ptr<const HostListing> listing;
};

struct ListingCache {
    std::map<ListingKey, KeptListing> kept;
    size_t keptEntries = 0;
    uint64_t uses = 0;
    uint64_t reads = 0;
    long long marginMs = 2000;
};

ListingCache& listingCache() {
    static ListingCache c;
    return c;
}

// Enough folders for the ancestors of any path and the folders a walk lists near them.
constexpr size_t kKeptFolders = 256;
constexpr size_t kKeptEntries = 100000;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

long long millisOf(const timespec& t) { return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000; }

// Network and user-space file systems may report folder times that lag behind their content.
bool timesUnreliable(const std::string& hostDir) {
    struct statfs fs;
    if (statfs(hostDir.c_str(), &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:       // nfs
        case 0x517b:       // smb
        case 0xff534d42:   // cifs
        case 0xfe534d42:   // smb2
        case 0x65735546:   // fuse
        case 0x00c36400:   // ceph
        case 0x01021997:   // 9p
        case 0x5346414f:   // afs
            return true;
        default:
            return false;
    }
}

std::shared_ptr<HostListing> readListing(const std::string& hostDir, bool hostRoot) {
    auto listing = std::make_shared<HostListing>();
    std::vector<HostEntry>& out = listing->entries;
    ++listingCache().reads;
    DIR* d = opendir(hostDir.c_str());
    if (!d) return listing;
    while (dirent* e = readdir(d)) {
        std::string_view n(e->d_name);
        if (n == "." || n == "..") continue;
        if (hostRoot && (n == "proc" || n == "sys" || n == "dev")) continue;
        out.push_back({std::string(n), {}});
    }
    closedir(d);
    std::sort(out.begin(), out.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    assignDosNames(out);

    const size_t n = out.size();
    listing->upper.reserve(n);
    listing->cut.reserve(n);
    for (const HostEntry& e : out) {
        listing->upper.push_back(upCase(e.name));
        listing->cut.push_back(cutMatches(e.name, cut83(e.name)) ? cut83(e.name) : std::string());
    }
    auto byKey = [&](const std::vector<std::string>& keys, std::vector<uint32_t>& index) {
        for (uint32_t i = 0; i < n; ++i)
            if (!keys[i].empty()) index.push_back(i);
        std::stable_sort(index.begin(), index.end(),
                         [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    };
    std::vector<std::string> dosNames;
    dosNames.reserve(n);
    for (const HostEntry& e : out) dosNames.push_back(e.dosName);
    byKey(listing->upper, listing->byUpper);
    byKey(dosNames, listing->byDosName);
    byKey(listing->cut, listing->byCut);
    return listing;
}

void evictListings(ListingCache& c) {
    while (c.kept.size() > kKeptFolders || (c.keptEntries > kKeptEntries && c.kept.size() > 1)) {
        auto oldest = c.kept.begin();
        for (auto it = c.kept.begin(); it != c.kept.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        c.keptEntries -= oldest->second.listing->entries.size();
        c.kept.erase(oldest);
    }
}

// Entry indexes of a sorted index whose key equals `key`, in sorted (host name) order.
template <typename F>
bool firstWithKey(const std::vector<uint32_t>& index, const std::vector<std::string>& keys,
                  const std::string& key, F&& accept) {
    auto it = std::lower_bound(index.begin(), index.end(), key,
                               [&](uint32_t i, const std::string& k) { return keys[i] < k; });
    for (; it != index.end() && keys[*it] == key; ++it)
        if (accept(*it)) return true;
    return false;
}

// Finds the host entry that a DOS part names in a host folder: the exact name, then the name
// matched case-insensitively, then the DOS name (8.3 name or alias), then the 8.3-cut name;
// the first in sorted order wins within each step. "" when none.
std::string findEntry(const std::string& hostDir, std::string_view part, Want want,
                      bool byCut = true) {
    std::string spelled = stripTrailingDots(part);
    if (spelled.empty()) return {};
    std::string exact = joinHost(hostDir, spelled);
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0 && entryIs(exact, want)) return spelled;
    std::shared_ptr<const HostListing> listing = hostListing(hostDir);
    const std::vector<HostEntry>& entries = listing->entries;
    std::string found;
    auto accept = [&](uint32_t i) {
        if (!entryIs(joinHost(hostDir, entries[i].name), want)) return false;
        found = entries[i].name;
        return true;
    };
    std::string up = upCase(spelled);
    if (firstWithKey(listing->byUpper, listing->upper, up, accept)) return found;
    // The DOS names are their own keys; an index over them is searched the same way.
    auto it = std::lower_bound(
        listing->byDosName.begin(), listing->byDosName.end(), up,
        [&](uint32_t i, const std::string& k) { return entries[i].dosName < k; });
    for (; it != listing->byDosName.end() && entries[*it].dosName == up; ++it)
        if (accept(*it)) return found;
    if (byCut && firstWithKey(listing->byCut, listing->cut, cut83(spelled), accept)) return found;
    return {};
}

}  // namespace

std::shared_ptr<const HostListing> hostListing(const std::string& hostDir) {
    ListingCache& c = listingCache();
    const bool hostRoot = hostDir == "/";
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return readListing(hostDir, hostRoot);
    const ListingKey key{st.st_dev, st.st_ino, hostRoot};
    auto it = c.kept.find(key);
    if (it != c.kept.end() && it->second.trusted && sameTime(it->second.modified, st.st_mtim) &&
        sameTime(it->second.changed, st.st_ctim)) {
        it->second.lastUse = ++c.uses;
        return it->second.listing;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::shared_ptr<const HostListing> listing = readListing(hostDir, hostRoot);
    // Kept only when a later change must show in the time stamps: the folder's stamps lie
    // clearly before this reading, and the file system keeps them faithfully.
    const long long newest = std::max(millisOf(st.st_mtim), millisOf(st.st_ctim));
    const bool trusted = newest + c.marginMs < millisOf(now) && !timesUnreliable(hostDir);
    if (it != c.kept.end()) {
        c.keptEntries -= it->second.listing->entries.size();
        c.kept.erase(it);
    }
    if (trusted) {
        c.kept[key] = KeptListing{st.st_mtim, st.st_ctim, true, ++c.uses, listing};
        c.keptEntries += listing->entries.size();
        evictListings(c);
    }
    return listing;
}

uint64_t hostFolderReads() { return listingCache().reads; }

void setListingTrustMargin(long long milliseconds) { listingCache().marginMs = milliseconds; }

std::string Resolved::hostPath() const {
    if (lastPart.empty()) return hostDir;
    if (!hostName.empty()) return joinHost(hostDir, hostName);
    std::string name = stripTrailingDots(lastPart);
    if (hasProgramExtension(upCase(name))) name.resize(name.size() - 4);   // X.EXE is created as X
    return joinHost(hostDir, name);
}

Resolved resolve(std::string_view dosPath, bool lastByCut) {
    Resolved r;
    DriveTable& t = refresh();
    std::string_view rest = dosPath;
    r.drive = t.current;
    if (rest.size() >= 2 && rest[1] == ':') {
        r.drive = normDrive(rest[0]);
        rest.remove_prefix(2);
    }
    if (r.drive < 'A' || r.drive > 'Z' || t.root[r.drive - 'A'].empty()) {
        r.err = dosError::PathNotFound;
        return r;
    }
    const std::string& root = t.root[r.drive - 'A'];
    std::vector<std::string> host;   // host components below root
    if (rest.empty() || !isSep(rest[0])) relativeParts(root, driveCwd(t, r.drive), host);

    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < rest.size()) {
        size_t end = i;
        while (end < rest.size() && !isSep(rest[end])) ++end;
        if (end > i) parts.push_back(rest.substr(i, end - i));
        i = end + 1;
    }
    auto currentHostDir = [&]() {
        std::string dir = root;
        for (const auto& h : host) dir = joinHost(dir, h);
        return dir;
    };
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string_view part = parts[k];
        bool last = k + 1 == parts.size();
        if (part == ".") continue;
        if (part == "..") {
            if (!host.empty()) host.pop_back();
            continue;
        }
        std::string dir = currentHostDir();
        if (!last) {
            std::string name = findEntry(dir, part, Want::Dir);
            if (name.empty()) {
                r.err = dosError::PathNotFound;
                return r;
            }
            host.push_back(name);
            continue;
        }
        r.hostDir = dir;
        r.lastPart = stripTrailingDots(part);
        r.hostName = findEntry(dir, part, Want::Any, lastByCut);
        std::string up = upCase(r.lastPart);
        if (r.hostName.empty() && hasProgramExtension(up)) {
            r.hostName = findEntry(dir, std::string_view(r.lastPart).substr(0, r.lastPart.size() - 4),
                                   Want::Executable, lastByCut);
            r.exeStandIn = !r.hostName.empty();
        }
        return r;
    }
    r.hostDir = currentHostDir();
    return r;
}

Device deviceOf(std::string_view dosPath) {
    std::string name = upCase(justName(dosPath));
    if (justFileName(dosPath).empty()) return Device::None;
    static const std::pair<const char*, Device> names[] = {
        {"CON", Device::Con},   {"NUL", Device::Nul},   {"PRN", Device::Prn},
        {"LPT1", Device::Lpt1}, {"LPT2", Device::Lpt2}, {"COM1", Device::Com1},
        {"COM2", Device::Com2}};
    for (const auto& [n, d] : names)
        if (name == n) return d;
    return Device::None;
}

uint8_t attributesOf(const std::string& hostName, const struct stat& st, bool isLink) {
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) {
        a |= attr::Directory;
        if (isLink) a |= attr::System;   // a walk that takes exactly 10h does not follow it
    }
    // Read-only from the write permission that applies to this user (root: the owner's).
    mode_t bit = S_IWOTH;
    if (geteuid() == 0 || geteuid() == st.st_uid) bit = S_IWUSR;
    else if (getegid() == st.st_gid) bit = S_IWGRP;
    if (!(st.st_mode & bit)) a |= attr::ReadOnly;
    if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..")
        a |= attr::Hidden;
    return a;
}

// Host folder <-> DOS form.
std::string dosFormOf(char drive, const std::string& root, const std::vector<std::string>& parts) {
    std::string out;
    out += drive;
    out += ":\\";
    std::string dir = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += dosNameOf(dir, parts[i]);
        dir = joinHost(dir, parts[i]);
    }
    return out;
}

}  // namespace dosint

using namespace dosint;

std::string dosNameOf(std::string_view hostDir, std::string_view hostName) {
    std::shared_ptr<const HostListing> listing = hostListing(std::string(hostDir));
    const std::vector<HostEntry>& entries = listing->entries;
    auto at = std::lower_bound(entries.begin(), entries.end(), hostName,
                               [](const HostEntry& e, std::string_view n) { return e.name < n; });
    if (at != entries.end() && at->name == hostName) return at->dosName;
    // Not (or not visibly) in the folder: the name it would show once there.
    std::unordered_set<std::string> taken;
    for (const HostEntry& e : entries) taken.insert(e.dosName);
    std::string up = upCase(hostName);
    if (validDosName(hostName) && !taken.count(up)) return up;
    return makeAlias(hostName, taken);
}

char currentDrive() { return refresh().current; }

bool validDrive(char drive) { return !driveRoot(drive).empty(); }

int selectDrive(char drive) {
    DriveTable& t = refresh();
    drive = normDrive(drive);
    if (drive < 'A' || drive > 'Z' || t.root[drive - 'A'].empty()) return dosError::InvalidDrive;
    if (t.current && t.current != drive) driveCwd(t, t.current);   // remember where it was
    t.current = drive;
    std::string dir = driveCwd(t, drive);
    if (chdir(dir.c_str()) != 0) return errnoToDos(errno, true);
    return dosError::Ok;
}

int getDir(char drive, std::string& out) {
    DriveTable& t = refresh();
    drive = drive == 0 ? t.current : normDrive(drive);
    if (drive < 'A' || drive > 'Z' || t.root[drive - 'A'].empty()) return dosError::InvalidDrive;
    const std::string& root = t.root[drive - 'A'];
    std::vector<std::string> parts;
    relativeParts(root, driveCwd(t, drive), parts);
    out = dosFormOf(drive, root, parts);
    return dosError::Ok;
}

std::string currentDirectory() {
    std::string out;
    getDir(0, out);
    return out;
}

int changeDir(std::string_view path) {
    if (path.empty()) return dosError::PathNotFound;
    Resolved r = resolve(path);
    if (r.err) return r.err;
    std::string host = r.hostPath();
    struct stat st;
    if (!r.exists() || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return dosError::PathNotFound;
    DriveTable& t = table();
    if (t.current != r.drive) driveCwd(t, t.current);
    t.cwd[r.drive - 'A'] = host;
    t.current = r.drive;
    if (chdir(host.c_str()) != 0) return errnoToDos(errno, true);
    return dosError::Ok;
}

int makeDir(std::string_view path) {
    Resolved r = resolve(path);
    if (r.err) return r.err;
    if (r.lastPart.empty() || r.exists()) return dosError::AccessDenied;
    if (mkdir(r.hostPath().c_str(), 0777) != 0) return errnoToDos(errno, true);
    return dosError::Ok;
}

int removeDir(std::string_view path) {
    Resolved r = resolve(path);
    if (r.err) return r.err;
    if (r.lastPart.empty()) return dosError::AccessDenied;   // a root
    if (!r.exists()) return dosError::PathNotFound;
    std::string host = r.hostPath();
    struct stat st;
    if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dosError::PathNotFound;
    DriveTable& t = refresh();
    std::string real = realOrNormal(host);
    for (int i = 0; i < 26; ++i)
        if (!t.root[i].empty() && realOrNormal(driveCwd(t, char('A' + i))) == real)
            return dosError::CurrentDirectory;
    if (rmdir(host.c_str()) != 0) return errnoToDos(errno, true);
    return dosError::Ok;
}

DriveClass driveClass(char drive) {
    if (drive == 0) drive = currentDrive();
    return validDrive(drive) ? DriveClass::Fixed : DriveClass::None;
}

long long diskFree(char drive) {
    if (drive == 0) drive = currentDrive();
    std::string root = driveRoot(drive);
    if (root.empty()) return -1;
    struct statvfs sv;
    if (statvfs(root.c_str(), &sv) != 0) return -1;
    return (long long)sv.f_bavail * (long long)sv.f_frsize;
}

std::string fullDosPath(std::string_view path) {
    DriveTable& t = refresh();
    char drive = t.current;
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = normDrive(rest[0]);
        rest.remove_prefix(2);
    }
    std::vector<std::string> parts;
    if (rest.empty() || !isSep(rest[0])) {
        std::string dir;
        if (getDir(drive, dir) == dosError::Ok) {
            std::string_view d(dir);
            d.remove_prefix(3);
            size_t i = 0;
            while (i < d.size()) {
                size_t end = d.find('\\', i);
                if (end == std::string_view::npos) end = d.size();
                if (end > i) parts.emplace_back(d.substr(i, end - i));
                i = end + 1;
            }
        }
    }
    size_t i = 0;
    while (i < rest.size()) {
        size_t end = i;
        while (end < rest.size() && !isSep(rest[end])) ++end;
        std::string_view part = rest.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = end + 1;
    }
    std::string out;
    out += drive;
    out += ":\\";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '\\';
        out += parts[k];
    }
    return out;
}

std::optional<std::string> toHostPath(std::string_view dosPath, int* err) {
    Resolved r = resolve(dosPath);
    if (err) *err = r.err;
    if (r.err) return std::nullopt;
    return r.hostPath();
}

namespace {

// DOS form of a host path on the drive that holds it most closely; nothing when no drive holds
// it or a folder on the way does not exist (the last part may be a new file).
std::optional<std::string> dosFormOnDrives(DriveTable& t, const std::string& path) {
    char drive = driveHolding(t, path);
    if (!drive) return std::nullopt;
    const std::string& root = t.root[drive - 'A'];
    std::vector<std::string> parts;
    relativeParts(root, path, parts);
    std::string dir = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        dir = joinHost(dir, parts[i]);
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    }
    return dosFormOf(drive, root, parts);
}

// Maps the last free letter (below the program's own) to a host folder, as SUBST does. The
// variable is both this process's drive table (re-read on every use) and its children's.
bool mapFreeDrive(const std::string& hostFolder) {
    DriveTable& t = refresh();
    for (int i = 25; i >= 3; --i) {
        if (!t.root[i].empty()) continue;
        char name[] = "MIRN_DRIVE_X";
        name[11] = char('A' + i);
        if (setenv(name, hostFolder.c_str(), 1) != 0) return false;
        refresh();
        return true;
    }
    return false;
}

std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A deep path on a drive of its own: the folder itself, or the folder that holds the file.
std::optional<std::string> dosFormOnNewDrive(const std::string& path) {
    struct stat st;
    const bool folder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const std::string real = realOrNormal(folder ? path : parentOf(path));
    if (real == "/" || !mapFreeDrive(real)) return std::nullopt;
    const std::string target = folder ? real : joinHost(real, path.substr(path.rfind('/') + 1));
    return dosFormOnDrives(refresh(), target);
}

}  // namespace

std::optional<std::string> toDosPath(std::string_view hostPath) {
    DriveTable& t = refresh();
    std::string path = normalizeHost(hostPath);
    std::optional<std::string> form = dosFormOnDrives(t, path);
    if (!form) {
        path = realOrNormal(hostPath);
        form = dosFormOnDrives(t, path);
    }
    if (!form || form->size() <= kDosPathLimit) return form;
    std::optional<std::string> fitted = dosFormOnNewDrive(path);
    return fitted ? fitted : form;
}

std::optional<std::string> fitDosPath(std::string_view dosPath) {
    if (dosPath.size() <= kDosPathLimit) return std::string(dosPath);
    std::optional<std::string> host = toHostPath(dosPath);
    if (!host) return std::nullopt;
    std::optional<std::string> dos = toDosPath(*host);
    if (!dos || dos->size() > kDosPathLimit) return std::nullopt;
    return dos;
}

namespace {

bool startsHome(std::string_view text) { return text == "~" || text.substr(0, 2) == "~/"; }

std::string homeFor(std::string_view tildePath) {
    return getEnv("HOME") + std::string(tildePath.substr(1));
}

// How a typed text names a host path. Host: `host` is its host spelling ("~/..." and "/..." as
// they are, also after a DOS folder typed before them, as in a field that started with one; a
// relative one from the host's current folder, or from the DOS folder typed before it, as in
// "C:\LISP\Math/A.lsp"). HeadMissing: that DOS folder does not exist.
enum class Spelling { Dos, Host, HeadMissing };
Spelling hostSpelling(std::string_view text, std::string& host) {
    if (startsHome(text)) {
        host = homeFor(text);
        return Spelling::Host;
    }
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return Spelling::Dos;
    const size_t headEnd = text.substr(0, slash).find_last_of("\\:");
    if (headEnd == std::string_view::npos) {
        host = std::string(text);
        return Spelling::Host;
    }
    std::string head(text.substr(0, headEnd + 1));
    const std::string_view tail = text.substr(headEnd + 1);
    const bool rooted = !tail.empty() && tail[0] == '/';
    if (startsHome(tail) || (rooted && head.back() == '\\')) {
        host = startsHome(tail) ? homeFor(tail) : std::string(tail);
        return Spelling::Host;
    }
    if (rooted) head += '\\';   // "C:/LISP": from the drive's root
    std::optional<std::string> base = toHostPath(head);
    struct stat st;
    if (!base || stat(base->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Spelling::HeadMissing;
    host = joinHost(*base, tail);
    return Spelling::Host;
}

// The host entry a typed part names: that exact name, else the only entry whose name differs
// from it just in case; "" when there is none, or several.
std::string typedEntry(const std::string& hostDir, const std::string& part) {
    struct stat st;
    if (lstat(joinHost(hostDir, part).c_str(), &st) == 0) return part;
    std::shared_ptr<const HostListing> listing = hostListing(hostDir);
    const std::string up = upCase(part);
    const std::vector<uint32_t>& index = listing->byUpper;
    auto first = std::lower_bound(
        index.begin(), index.end(), up,
        [&](uint32_t i, const std::string& k) { return listing->upper[i] < k; });
    if (first == index.end() || listing->upper[*first] != up) return {};
    auto second = first + 1;
    if (second != index.end() && listing->upper[*second] == up) return {};   // which one is meant?
    return listing->entries[*first].name;
}

// The host file a typed host spelling names, each part matched as typedEntry does; the last
// part may be new. Nothing when a folder on the way does not exist.
std::optional<std::string> typedHostPath(const std::string& spelled, std::string_view defaultExt) {
    std::vector<std::string> parts;
    relativeParts("/", normalizeHost(spelled), parts);
    std::string dir = "/";
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string name = typedEntry(dir, parts[i]);
        if (last && name.empty() && !defaultExt.empty() &&
            parts[i].find('.') == std::string::npos)
            name = typedEntry(dir, parts[i] + "." + std::string(defaultExt));
        if (name.empty() && last) name = parts[i];
        const std::string next = joinHost(dir, name);
        struct stat st;
        if (!last && (name.empty() || stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return std::nullopt;
        dir = next;
    }
    return dir;
}

}  // namespace

UserPath userPath(std::string_view text, std::string_view defaultExtension) {
    std::string spelled;
    const Spelling kind = hostSpelling(text, spelled);
    if (kind == Spelling::Dos) return {std::string(text), UserPathKind::Dos};
    std::optional<std::string> host =
        kind == Spelling::Host ? typedHostPath(spelled, defaultExtension) : std::nullopt;
    std::optional<std::string> dos = host ? toDosPath(*host) : std::nullopt;
    if (!dos) return {std::string(text), UserPathKind::NotFound};
    if (dos->size() > kDosPathLimit) return {*dos, UserPathKind::TooDeep};
    return {*dos, UserPathKind::Host};
}

std::string dosArgument(std::string_view arg) {
    if (arg.find('/') == std::string_view::npos || (arg.size() >= 2 && arg[1] == ':'))
        return std::string(arg);
    std::string host = normalizeHost(arg);
    struct stat st;
    size_t slash = host.rfind('/');
    std::string parent = slash == 0 ? "/" : host.substr(0, slash);
    if (stat(host.c_str(), &st) != 0 && (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return std::string(arg);
    std::optional<std::string> dos = toDosPath(host);
    return dos ? *dos : std::string(arg);
}

std::string programHostDirectory() {
    DriveTable& t = refresh();
    return t.programDir;
}

std::string programDirectory() {
    std::string host = programHostDirectory();
    if (host.empty()) return {};
    std::optional<std::string> dos = toDosPath(host);
    return dos ? addBackSlash(*dos) : std::string();
}

}  // namespace plat
