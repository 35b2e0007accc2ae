// Files and devices of the DOS view: DosFile, attributes, dates, rename, delete and copy.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/dosint.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace plat {

using namespace dosint;

std::string dosErrorText(int code) {
    switch (code) {
        case dosError::FileNotFound: return "File Not Found";
        case dosError::PathNotFound: return "Path Not Found";
        case dosError::AccessDenied: return "Access Denied";
        case dosError::DiskFull: return "Disk Full";
        default: return "I/O";
    }
}

// ---- Packed DOS date and time ------------------------------------------------------------------

uint32_t packDosTime(int64_t unixTime) {
    time_t t = time_t(unixTime);
    struct tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) {
        tm = {};
        tm.tm_year = 80, tm.tm_mon = 0, tm.tm_mday = 1;
    } else if (tm.tm_year + 1900 > 2107) {
        tm = {};
        tm.tm_year = 207, tm.tm_mon = 11, tm.tm_mday = 31;
        tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 58;
    }
    uint32_t date = uint32_t((tm.tm_year + 1900 - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    uint32_t tod = uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | (std::min(tm.tm_sec, 59) / 2));
    return date << 16 | tod;
}

int64_t unpackDosTime(uint32_t packed) {
    uint32_t date = packed >> 16, tod = packed & 0xFFFF;
    struct tm tm{};
    tm.tm_year = int((date >> 9) & 0x7F) + 80;
    tm.tm_mon = int((date >> 5) & 0x0F) - 1;
    tm.tm_mday = int(date & 0x1F);
    tm.tm_hour = int(tod >> 11);
    tm.tm_min = int((tod >> 5) & 0x3F);
    tm.tm_sec = int(tod & 0x1F) * 2;
    tm.tm_isdst = -1;
    return int64_t(mktime(&tm));
}

// ---- Looking at entries ---------------------------------------------------------------------

namespace {

// A DOS path that names an existing regular file or folder (never a device, FIFO or socket).
struct Entry {
    int err = 0;
    std::string host;
    struct stat st{};
    bool isLink = false;
};

Entry lookUp(std::string_view path, bool lastByCut = true) {
    Entry e;
    if (deviceOf(path) != Device::None) {
        e.err = dosError::FileNotFound;
        return e;
    }
    Resolved r = resolve(path, lastByCut);
    if (r.err) {
        e.err = r.err;
        return e;
    }
    e.host = r.hostPath();
    struct stat lst;
    if (!r.exists() || lstat(e.host.c_str(), &lst) != 0 || stat(e.host.c_str(), &e.st) != 0) {
        e.err = dosError::FileNotFound;
        return e;
    }
    e.isLink = S_ISLNK(lst.st_mode);
    if (!S_ISREG(e.st.st_mode) && !S_ISDIR(e.st.st_mode)) e.err = dosError::FileNotFound;
    return e;
}

uint8_t attrOf(const Entry& e) {
    size_t slash = e.host.rfind('/');
    return attributesOf(e.host.substr(slash + 1), e.st, e.isLink);
}

void ignoreSigpipe() {
    static bool done = false;
    if (!done) {
        signal(SIGPIPE, SIG_IGN);   // a vanished reader becomes EPIPE: a device not ready
        done = true;
    }
}

bool lpAvailable() {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t i = 0;
    while (i <= p.size()) {
        size_t end = p.find(':', i);
        if (end == std::string::npos) end = p.size();
        std::string dir = end > i ? p.substr(i, end - i) : ".";
        if (access(joinHost(dir, "lp").c_str(), X_OK) == 0) return true;
        i = end + 1;
    }
    return false;
}

}  // namespace

void dosint::prepareChild() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        long max = sysconf(_SC_OPEN_MAX);
        if (max < 0 || max > 65536) max = 65536;
        for (int fd = 3; fd < max; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

bool fileExists(std::string_view path) {
    Entry e = lookUp(path);
    return e.err == 0 && S_ISREG(e.st.st_mode);
}

int getFileAttr(std::string_view path, uint8_t& attrOut) {
    Entry e = lookUp(path);
    if (e.err) return e.err;
    attrOut = attrOf(e);
    return dosError::Ok;
}

int setFileAttr(std::string_view path, uint8_t a) {
    Entry e = lookUp(path);
    if (e.err) return e.err;
    if (a & (attr::Directory | attr::VolumeId)) return dosError::AccessDenied;
    // Only the read-only bit has a host form; hidden, system and archive are accepted as DOS
    // accepts them and leave the file as it is.
    mode_t mode = e.st.st_mode & 07777;
    mode_t want = (a & attr::ReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (want != mode && chmod(e.host.c_str(), want) != 0) return errnoToDos(errno);
    return dosError::Ok;
}

int getFileTime(std::string_view path, uint32_t& packed) {
    Entry e = lookUp(path);
    if (e.err) return e.err;
    packed = packDosTime(e.st.st_mtime);
    return dosError::Ok;
}

int setFileTime(std::string_view path, uint32_t packed) {
    Entry e = lookUp(path);
    if (e.err) return e.err;
    struct timespec ts[2];
    ts[0].tv_nsec = UTIME_OMIT;
    ts[0].tv_sec = 0;
    ts[1].tv_sec = time_t(unpackDosTime(packed));
    ts[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, e.host.c_str(), ts, 0) != 0) return errnoToDos(errno);
    return dosError::Ok;
}

int renameFile(std::string_view from, std::string_view to) {
    Entry src = lookUp(from);
    if (src.err) return src.err;
    Resolved dst = resolve(to, false);
    if (dst.err) return dst.err;
    Resolved srcR = resolve(from);
    if (dst.drive != srcR.drive) return dosError::NotSameDevice;
    if (dst.lastPart.empty() || dst.exists()) return dosError::AccessDenied;
    std::string target = dst.hostPath();
    if (renameat2(AT_FDCWD, src.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return errnoToDos(errno, true);
        // A file system without no-replace renames: check, then rename.
        struct stat st;
        if (lstat(target.c_str(), &st) == 0) return dosError::AccessDenied;
        if (rename(src.host.c_str(), target.c_str()) != 0) return errnoToDos(errno, true);
    }
    return dosError::Ok;
}

int eraseFile(std::string_view path) {
    Entry e = lookUp(path, false);
    if (e.err) return e.err;
    if (S_ISDIR(e.st.st_mode)) return dosError::AccessDenied;
    if (attrOf(e) & attr::ReadOnly) return dosError::AccessDenied;
    if (unlink(e.host.c_str()) != 0) return errnoToDos(errno);
    return dosError::Ok;
}

bool sameFile(std::string_view a, std::string_view b) {
    Entry ea = lookUp(a), eb = lookUp(b);
    return ea.err == 0 && eb.err == 0 && ea.st.st_dev == eb.st.st_dev &&
           ea.st.st_ino == eb.st.st_ino;
}

int copyFile(std::string_view from, std::string_view to) {
    Entry src = lookUp(from);
    if (src.err) return src.err;
    if (!S_ISREG(src.st.st_mode)) return dosError::AccessDenied;
    Resolved dst = resolve(to, false);
    if (dst.err) return dst.err;
    if (dst.lastPart.empty()) return dosError::AccessDenied;
    std::string target = dst.hostPath();
    struct stat dstSt;
    if (stat(target.c_str(), &dstSt) == 0) {
        if (dstSt.st_dev == src.st.st_dev && dstSt.st_ino == src.st.st_ino)
            return dosError::AccessDenied;   // a copy onto itself would destroy the file
        if (!S_ISREG(dstSt.st_mode)) return dosError::AccessDenied;
        Entry de{0, target, dstSt, false};
        if (attrOf(de) & attr::ReadOnly) return dosError::AccessDenied;
    }
    int in = open(src.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errnoToDos(errno);
    // Into a temporary file beside the target, renamed over it at the end: a failed copy
    // leaves the old target whole.
    std::string tmpl = joinHost(dst.hostDir, ".mirncopy.XXXXXX");
    int out = mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0) {
        int e = errno;
        close(in);
        return errnoToDos(e, true);
    }
    int result = 0;
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            result = errnoToDos(errno);
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                result = errnoToDos(errno);
                break;
            }
            done += w;
        }
        if (result) break;
    }
    close(in);
    if (!result && fchmod(out, src.st.st_mode & 07777) != 0) result = errnoToDos(errno);
    struct timespec ts[2] = {src.st.st_atim, src.st.st_mtim};
    if (!result && futimens(out, ts) != 0) result = errnoToDos(errno);
    if (close(out) != 0 && !result) result = errnoToDos(errno);
    if (!result && rename(tmpl.c_str(), target.c_str()) != 0) result = errnoToDos(errno, true);
    if (result) unlink(tmpl.c_str());
    return result;
}

// ---- DosFile ------------------------------------------------------------------------------

struct DosFile::Impl {
    int fd = -1;
    std::string host;
    Device device = Device::None;
    bool created = false;
    pid_t pipeChild = -1;       // printer pipe command
    int notReady = 0;           // the code a failing device reports
    int64_t devicePos = 0;      // bytes written to a device (no seeking there)
    bool open = false;
    // A Replace: the new file is written at `host` and goes to `target` at close().
    bool replacing = false;
    std::string target;
    int writeFailure = 0;       // the first failed write: the new file is never put in place
    int pendingSlot = -1;       // where the new file is registered for removal at exit
};

DosFile::DosFile() : impl_(std::make_unique<Impl>()) {}
DosFile::~DosFile() {
    // A Replace that nobody completed was abandoned on some way out: the old file stays.
    if (impl_) discard();
}
DosFile::DosFile(DosFile&& o) noexcept : impl_(std::move(o.impl_)), result_(o.result_) {
    o.impl_ = std::make_unique<Impl>();
}
DosFile& DosFile::operator=(DosFile&& o) noexcept {
    if (this != &o) {
        discard();
        impl_ = std::move(o.impl_);
        result_ = o.result_;
        o.impl_ = std::make_unique<Impl>();
    }
    return *this;
}

bool DosFile::isOpen() const { return impl_->open; }
bool DosFile::isDevice() const { return impl_->device != Device::None; }
bool DosFile::isConsole() const { return impl_->device == Device::Con; }
bool DosFile::createdOrTruncated() const { return impl_->created; }
bool DosFile::isReplacing() const { return impl_->open && impl_->replacing; }
const std::string& DosFile::hostPath() const { return impl_->host; }

namespace {

// Starts "sh -c command" reading from a pipe; the write end, or -1.
int openPipeDevice(const std::string& command, pid_t& child) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    child = fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (child == 0) {
        // The printer command must not write over the screen.
        int devnull = open("/dev/null", O_WRONLY);
        dup2(fds[0], 0);
        if (devnull >= 0) dup2(devnull, 1), dup2(devnull, 2);
        prepareChild();
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[0]);
    return fds[1];
}

// New files of a Replace not yet in place, removed by the exit clean-up (a signal or an error
// that ends the program). Plain fixed records, so that the removal needs nothing but unlink.
struct PendingNewFile {
    volatile sig_atomic_t used = 0;
    char hostPath[4096] = {};
};
constexpr int kPendingNewFiles = 16;
PendingNewFile gPendingNewFiles[kPendingNewFiles];
bool gPendingCleanUpRegistered = false;

void removePendingNewFiles() {
    for (PendingNewFile& p : gPendingNewFiles) {
        if (!p.used) continue;
        ::unlink(p.hostPath);
        p.used = 0;
    }
    gPendingCleanUpRegistered = false;   // the clean-up chain runs a handler once
}

int registerPendingNewFile(const std::string& host) {
    if (host.size() >= sizeof PendingNewFile::hostPath) return -1;
    if (!gPendingCleanUpRegistered) {
        gPendingCleanUpRegistered = true;
        onExit(removePendingNewFiles);
    }
    for (int i = 0; i < kPendingNewFiles; ++i) {
        PendingNewFile& p = gPendingNewFiles[i];
        if (p.used) continue;
        std::memcpy(p.hostPath, host.c_str(), host.size() + 1);
        p.used = 1;
        return i;
    }
    return -1;
}

void forgetPendingNewFile(int& slot) {
    if (slot >= 0) gPendingNewFiles[slot].used = 0;
    slot = -1;
}

// Creates a new file beside the target under the first free name made of the target's DOS
// name (five characters), "~", two digits and ".$$$": exclusively and never through a link, so a
// stale file or a link under such a name is passed over. The host path goes to `host`.
int createNewFileBeside(const std::string& hostDir, const std::string& targetName,
                        std::string& host, int& fd) {
    std::string stem = cut83(targetName);
    stem = stem.substr(0, std::min(stem.find('.'), size_t(5)));
    for (int n = 0; n < 100; ++n) {
        const std::string name =
            stem + "~" + char('0' + n / 10) + char('0' + n % 10) + ".$$$";
        host = joinHost(hostDir, name);
        fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return dosError::Ok;
        if (errno != EEXIST) return errnoToDos(errno, true);
    }
    return dosError::AccessDenied;
}

// Write mode over a symbolic link: the link goes and a new file takes its name, so that
// nothing is ever written through a link planted under a name the program writes.
int replaceLinkByNewFile(const std::string& host, int flags) {
    struct stat lst;
    if (lstat(host.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    if (unlink(host.c_str()) != 0) return -1;
    return ::open(host.c_str(), (flags & ~O_TRUNC) | O_EXCL, 0666);
}

// Closes and removes the new file of a Replace; the old file was never touched.
void dropReplacement(DosFile::Impl& m) {
    if (m.fd >= 0) ::close(m.fd);
    m.fd = -1;
    ::unlink(m.host.c_str());
    forgetPendingNewFile(m.pendingSlot);
    m.open = false;
    m.replacing = false;
}

int openReplacement(DosFile::Impl& m, const Resolved& r, const struct stat* old) {
    m.target = r.hostPath();
    if (int rc = createNewFileBeside(r.hostDir, r.lastPart, m.host, m.fd); rc != 0) return rc;
    m.pendingSlot = registerPendingNewFile(m.host);
    m.replacing = true;
    m.open = true;
    // The new file takes the old one's access mode from the start (a private file stays
    // private while it is being written).
    if (old && fchmod(m.fd, old->st_mode & 07777) != 0) {
        const int rc = errnoToDos(errno);
        dropReplacement(m);
        return rc;
    }
    return dosError::Ok;
}

// A rename reaches the disk with its folder.
void syncFolderOf(const std::string& hostPath) {
    const std::string dir = hostPath.substr(0, hostPath.rfind('/') + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// The new file goes in place only when it is all on the disk: flushed, closed without error,
// then renamed over the old name in one step. Any failure removes it and keeps the old file.
int completeReplacement(DosFile::Impl& m) {
    int res = m.writeFailure;
    if (!res && fsync(m.fd) != 0) res = errnoToDos(errno);
    if (::close(m.fd) != 0 && !res) res = errnoToDos(errno);
    m.fd = -1;
    if (!res && rename(m.host.c_str(), m.target.c_str()) != 0) res = errnoToDos(errno, true);
    if (res) {
        dropReplacement(m);
        return res;
    }
    syncFolderOf(m.target);
    m.host = m.target;
    forgetPendingNewFile(m.pendingSlot);
    m.open = false;
    m.replacing = false;
    return dosError::Ok;
}

}  // namespace

bool nameTaken(std::string_view path) {
    if (deviceOf(path) != Device::None) return true;
    Resolved r = resolve(path, false);
    if (r.err) return false;
    if (!r.lastPart.empty() && !r.exists()) {
        // The listing may be older than the entry: ask the host for the name as spelled.
        struct stat lst;
        return lstat(r.hostPath().c_str(), &lst) == 0;
    }
    return true;
}

bool nameHasWildcard(std::string_view path) {
    const size_t start = path.find_last_of("\\/:");
    const std::string_view name = start == std::string_view::npos ? path : path.substr(start + 1);
    return name.find_first_of("*?") != std::string_view::npos;
}

namespace {

// A device opened for writing: CON, NUL, or a printer or serial port mapped by its variable
// (MIRN_PRN, MIRN_LPT1, ...) to a file or to "|command"; a printer without one is `lp` where
// it exists. Devices are never read.
int openDevice(DosFile::Impl& m, Device dev, DosFile::Mode mode) {
    if (mode == DosFile::Mode::Read) return dosError::FileNotFound;
    m.device = dev;
    if (dev == Device::Con) {
        m.host = "CON";
        m.open = true;
        return dosError::Ok;
    }
    ignoreSigpipe();
    if (dev == Device::Nul) {
        m.host = "/dev/null";
        m.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        m.open = m.fd >= 0;
        return m.fd < 0 ? errnoToDos(errno) : dosError::Ok;
    }
    bool printer = dev == Device::Prn || dev == Device::Lpt1 || dev == Device::Lpt2;
    m.notReady = printer ? dosError::PrinterNotReady : dosError::DeviceWriteFault;
    const char* var = dev == Device::Prn    ? "MIRN_PRN"
                    : dev == Device::Lpt1   ? "MIRN_LPT1"
                    : dev == Device::Lpt2   ? "MIRN_LPT2"
                    : dev == Device::Com1   ? "MIRN_COM1"
                                            : "MIRN_COM2";
    const char* v = std::getenv(var);
    if ((!v || !*v) && dev == Device::Prn) v = std::getenv("MIRN_LPT1");   // PRN is LPT1
    std::string target = v && *v ? v : (printer && lpAvailable() ? "|lp" : "");
    if (target.empty()) return m.notReady;
    m.host = target;
    if (target[0] == '|') {
        m.fd = openPipeDevice(target.substr(1), m.pipeChild);
    } else {
        // Never wait for a device: a FIFO without a reader is simply not ready.
        m.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC,
                      0666);
        if (m.fd >= 0) fcntl(m.fd, F_SETFL, fcntl(m.fd, F_GETFL) & ~O_NONBLOCK);
    }
    m.open = m.fd >= 0;
    return m.fd < 0 ? m.notReady : dosError::Ok;
}

// Appending goes on from the end, over a closing Ctrl-Z as DOS text files have it.
void seekEndOverCtrlZ(int fd) {
    off_t end = lseek(fd, 0, SEEK_END);
    char last = 0;
    if (end > 0 && pread(fd, &last, 1, end - 1) == 1 && last == 0x1A) {
        if (ftruncate(fd, end - 1) == 0) lseek(fd, end - 1, SEEK_SET);
    }
}

}  // namespace

int DosFile::open(std::string_view path, Mode mode) {
    discard();
    Impl& m = *impl_;
    m = Impl{};
    if (const Device dev = deviceOf(path); dev != Device::None)
        return result_ = openDevice(m, dev, mode);

    const bool creating = mode == Mode::Write || mode == Mode::Replace;
    if (creating && nameHasWildcard(path)) return result_ = dosError::PathNotFound;
    Resolved r = resolve(path, !creating);
    if (r.err) return result_ = r.err;
    if (r.lastPart.empty()) return result_ = dosError::AccessDenied;   // a folder
    m.host = r.hostPath();
    struct stat st;
    bool exists = r.exists() && stat(m.host.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return result_ = dosError::AccessDenied;
    struct stat lst;
    const bool link = r.exists() && lstat(m.host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    // A link that Write replaces lends the new file nothing, not even its target's attributes.
    const bool readOnly = exists && !(mode == Mode::Write && link) &&
                          (attributesOf(r.hostName, st, link) & attr::ReadOnly);
    if (mode == Mode::Replace && exists && !S_ISREG(st.st_mode)) mode = Mode::Write;
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case Mode::Read:
            if (!exists || !S_ISREG(st.st_mode)) return result_ = dosError::FileNotFound;
            flags |= O_RDONLY;
            break;
        case Mode::Write:
            if (readOnly) return result_ = dosError::AccessDenied;
            flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
            break;
        case Mode::Replace:
            if (readOnly) return result_ = dosError::AccessDenied;
            return result_ = openReplacement(m, r, exists ? &st : nullptr);
        case Mode::Append:
        case Mode::ReadWrite:
            if (!exists) return result_ = dosError::FileNotFound;
            if (readOnly) return result_ = dosError::AccessDenied;
            flags |= mode == Mode::Append ? O_WRONLY : O_RDWR;
            break;
    }
    // Append also reads, to find a closing Ctrl-Z; a file that cannot be read is appended to
    // as it is.
    if (mode == Mode::Append) m.fd = ::open(m.host.c_str(), (flags & ~O_WRONLY) | O_RDWR);
    if (m.fd < 0) m.fd = ::open(m.host.c_str(), flags, 0666);
    if (m.fd < 0 && errno == ELOOP && mode == Mode::Write)
        m.fd = replaceLinkByNewFile(m.host, flags);
    if (m.fd < 0) return result_ = errnoToDos(errno, errno == ENOENT && mode == Mode::Write);
    fcntl(m.fd, F_SETFL, fcntl(m.fd, F_GETFL) & ~O_NONBLOCK);
    m.created = mode == Mode::Write;
    m.open = true;
    if (mode == Mode::Append) seekEndOverCtrlZ(m.fd);
    return result_ = dosError::Ok;
}

int DosFile::read(void* buffer, size_t count, size_t& got) {
    got = 0;
    Impl& m = *impl_;
    if (!m.open) return result_ = dosError::NotOpen;
    if (m.device != Device::None) return result_ = dosError::AccessDenied;   // write-only
    while (got < count) {
        ssize_t n = ::read(m.fd, static_cast<char*>(buffer) + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return result_ = errnoToDos(errno);
        }
        if (n == 0) break;
        got += size_t(n);
    }
    return result_ = dosError::Ok;
}

int DosFile::write(const void* buffer, size_t count) {
    Impl& m = *impl_;
    if (!m.open) return result_ = dosError::NotOpen;
    if (m.device == Device::Con) {
        Terminal& term = Terminal::get();
        term.screen().conWrite(std::string_view(static_cast<const char*>(buffer), count));
        term.update();
        m.devicePos += int64_t(count);
        return result_ = dosError::Ok;
    }
    if (m.fd < 0) return result_ = dosError::NotOpen;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m.fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (m.device != Device::None) return result_ = m.notReady ? m.notReady
                                                                       : errnoToDos(errno);
            result_ = errnoToDos(errno);
            if (!m.writeFailure) m.writeFailure = result_;
            return result_;
        }
        done += size_t(n);
    }
    if (m.device != Device::None) m.devicePos += int64_t(count);
    return result_ = dosError::Ok;
}

int DosFile::seek(int64_t position) {
    Impl& m = *impl_;
    if (!m.open) return result_ = dosError::NotOpen;
    if (m.device != Device::None) return result_ = dosError::Ok;   // devices have no position
    if (lseek(m.fd, off_t(position), SEEK_SET) < 0) return result_ = errnoToDos(errno);
    return result_ = dosError::Ok;
}

int64_t DosFile::position() const {
    const Impl& m = *impl_;
    if (m.device != Device::None) return m.devicePos;
    if (m.fd < 0) return 0;
    off_t p = lseek(m.fd, 0, SEEK_CUR);
    return p < 0 ? 0 : int64_t(p);
}

int64_t DosFile::size() {
    Impl& m = *impl_;
    if (m.device != Device::None) return m.devicePos;
    struct stat st;
    if (m.fd < 0) {
        result_ = dosError::NotOpen;
        return 0;
    }
    if (fstat(m.fd, &st) != 0) {
        result_ = errnoToDos(errno);
        return 0;
    }
    result_ = dosError::Ok;
    return int64_t(st.st_size);
}

int DosFile::flush() {
    if (!isOpen()) return result_ = dosError::NotOpen;
    if (isConsole()) Terminal::get().update();
    return result_ = dosError::Ok;   // writes are not buffered here
}

int DosFile::truncate() {
    Impl& m = *impl_;
    if (m.fd < 0) return result_ = dosError::NotOpen;
    if (m.device != Device::None) return result_ = dosError::Ok;
    off_t p = lseek(m.fd, 0, SEEK_CUR);
    if (p < 0 || ftruncate(m.fd, p) != 0) return result_ = errnoToDos(errno);
    return result_ = dosError::Ok;
}

int DosFile::close() {
    if (!impl_) return result_ = dosError::Ok;
    Impl& m = *impl_;
    if (m.replacing && m.open) return result_ = completeReplacement(m);
    int res = dosError::Ok;
    if (m.fd >= 0) {
        if (::close(m.fd) != 0) res = m.device != Device::None ? m.notReady : errnoToDos(errno);
        m.fd = -1;
    }
    if (m.pipeChild > 0) {
        // The printer command's own failure is a printer that is not ready.
        int status = 0;
        while (waitpid(m.pipeChild, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) res = m.notReady;
        m.pipeChild = -1;
    }
    bool wasOpen = m.open;
    m.open = false;
    if (!wasOpen) return result_ = dosError::Ok;
    return result_ = res;
}

void DosFile::discard() {
    if (!impl_) return;
    Impl& m = *impl_;
    if (!m.replacing || !m.open) {
        close();
        return;
    }
    dropReplacement(m);
    result_ = dosError::Ok;
}

bool DosFile::sameFileAs(std::string_view otherPath) const {
    const Impl& m = *impl_;
    if (m.fd < 0 || m.device != Device::None) return false;
    struct stat a;
    if (fstat(m.fd, &a) != 0) return false;
    Entry e = lookUp(otherPath);
    return e.err == 0 && e.st.st_dev == a.st_dev && e.st.st_ino == a.st_ino;
}

}  // namespace plat
