#include "platform/privatefile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/dosint.h"
#include "platform/signals.h"

namespace plat {

using dosint::errnoToDos;

PrivateFile::~PrivateFile() { remove(); }

int PrivateFile::create(std::string_view dosPath) {
    if (fd_ >= 0) return dosError::AccessDenied;
    int err = 0;
    auto host = toHostPath(dosPath, &err);
    if (!host) return err ? err : dosError::PathNotFound;
    if (host->size() >= sizeof hostPath_) return dosError::PathNotFound;
    int fd = -1;
    // A sweep by another start may lock and remove the new file before this one locks it;
    // then the name is free again and the file is made anew.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return errnoToDos(errno);
        struct stat st;
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return dosError::AccessDenied;
    fd_ = fd;
    std::memcpy(hostPath_, host->c_str(), host->size() + 1);
    signalSlot_ = holdPathForSignal(hostPath_);
    return 0;
}

int PrivateFile::write(const void* data, size_t count) {
    if (fd_ < 0) return dosError::InvalidHandle;
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = ::write(fd_, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errnoToDos(errno);
        }
        if (n == 0) return dosError::DiskFull;
        p += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int PrivateFile::read(void* data, size_t count, size_t& got) {
    got = 0;
    if (fd_ < 0) return dosError::InvalidHandle;
    while (got < count) {
        ssize_t n = ::read(fd_, static_cast<char*>(data) + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errnoToDos(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

int PrivateFile::seek(int64_t position) {
    if (fd_ < 0) return dosError::InvalidHandle;
    return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0 ? errnoToDos(errno) : 0;
}

int PrivateFile::sync() {
    if (fd_ < 0) return dosError::InvalidHandle;
    return ::fsync(fd_) < 0 ? errnoToDos(errno) : 0;
}

void PrivateFile::remove() {
    if (fd_ < 0) return;
    // Unlinked before the lock goes with the close: no sweep can take it for abandoned.
    ::unlink(hostPath_);
    ::close(fd_);
    fd_ = -1;
    hostPath_[0] = '\0';
    releasePathForSignal(signalSlot_);
    signalSlot_ = -1;
}

long long processDataSize() {
    // Fields of /proc/self/statm are in pages: size resident shared text lib data dt.
    long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld %lld %lld %lld %lld", &size, &resident, &shared, &text,
                        &lib, &data) != 6)
            data = 0;
        std::fclose(f);
    }
    // The data field counts reserved address space too (a sanitizer reserves terabytes of it),
    // so what is really in use is the smaller of data and resident.
    long long pages = resident > 0 && resident < data ? resident : data;
    long page = ::sysconf(_SC_PAGESIZE);
    long long bytes = pages * (page > 0 ? page : 4096);
    return bytes > 0 ? bytes : 1;
}

bool removeAbandonedPrivateFile(std::string_view dosPath) {
    auto host = toHostPath(dosPath);
    if (!host) return false;
    const int fd = ::open(host->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat held, named;
    bool removed = false;
    // The lock is kept until the file is unlinked, and the name must still be the file that
    // was locked: a live process's new file under the same name is never touched.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(host->c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        removed = ::unlink(host->c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace plat
