// Replacing a whole file in one step.
#include "platform/replace.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "platform/dos.h"

namespace plat {

namespace {

// Turns the errno of a failed rename into a DOS result code. Any code not listed becomes
// HardwareFailure.
int dosCodeOf(int e) {
    switch (e) {
    case ENOENT: return dosError::FileNotFound;
    case ENOTDIR: return dosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY: return dosError::AccessDenied;
    case ENOSPC:
    case EDQUOT: return dosError::DiskFull;
    // rename cannot move a file between file systems; this is the DOS code for that case.
    case EXDEV: return dosError::NotSameDevice;
    default: return dosError::HardwareFailure;
    }
}

}  // namespace

int replaceFile(std::string_view from, std::string_view to) {
    int err = 0;
    const std::optional<std::string> hostFrom = toHostPath(from, &err);
    if (!hostFrom) return err != 0 ? err : dosError::PathNotFound;
    const std::optional<std::string> hostTo = toHostPath(to, &err);
    if (!hostTo) return err != 0 ? err : dosError::PathNotFound;

    struct stat old {};
    // A directory target is refused. Otherwise the new file takes the old one's permission bits
    // before the rename. The chmod result is not checked, so a failed chmod still lets the
    // replacement go on.
    if (::stat(hostTo->c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return dosError::AccessDenied;
        ::chmod(hostFrom->c_str(), old.st_mode & 07777);
    }
    // rename replaces an existing target in one step, so the name never names a half-written file.
    if (::rename(hostFrom->c_str(), hostTo->c_str()) != 0) return dosCodeOf(errno);
    return dosError::Ok;
}

}  // namespace plat
