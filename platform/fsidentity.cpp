#include "platform/fsidentity.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "platform/dos.h"
#include "platform/dosint.h"

namespace plat {

namespace {

// File system magic numbers (statfs f_type) of pseudo file systems that hold no user files
// and of network file systems, where a walk over everything could hang or take ages.
bool skippedFileSystem(unsigned long type) {
    switch (type) {
        // virtual
        case 0x9fa0:       // proc
        case 0x62656572:   // sysfs
        case 0x1cd1:       // devpts
        case 0x64626720:   // debugfs
        case 0x74726163:   // tracefs
        case 0x73636673:   // securityfs
        case 0x27e0eb:     // cgroup
        case 0x63677270:   // cgroup2
        case 0x6165676c:   // pstore
        case 0xcafe4a11:   // bpf
        case 0x62656570:   // configfs
        case 0x65735543:   // fusectl
        case 0x19800202:   // mqueue
        case 0x958458f6:   // hugetlbfs
        case 0x42494e4d:   // binfmt_misc
        case 0xf97cff8c:   // selinuxfs
        case 0xde5e81e4:   // efivarfs
        case 0x0187:       // autofs
        case 0x1373:       // devfs
        case 0x7655821:    // rdtgroup
        case 0x6e736673:   // nsfs
        // network
        case 0x6969:       // nfs
        case 0x517b:       // smb
        case 0xff534d42:   // cifs
        case 0xfe534d42:   // smb2
        case 0x73757245:   // coda
        case 0x5346414f:   // afs
        case 0x6b414653:   // kafs
        case 0x564c:       // ncp
        case 0x00c36400:   // ceph
        case 0x0bd00bd0:   // lustre
        case 0x01021997:   // 9p
            return true;
        default:
            return false;
    }
}

}  // namespace

int folderInfo(std::string_view dosPath, FolderInfo& info) {
    dosint::Resolved r = dosint::resolve(dosPath);
    if (r.err) return r.err;
    if (!r.exists()) return dosError::PathNotFound;
    const std::string host = r.hostPath();
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return dosint::errnoToDos(errno, true);
    if (!S_ISDIR(st.st_mode)) return dosError::PathNotFound;
    info.id.device = static_cast<uint64_t>(st.st_dev);
    info.id.inode = static_cast<uint64_t>(st.st_ino);
    struct statfs fs;
    info.virtualOrNetwork =
        statfs(host.c_str(), &fs) == 0 && skippedFileSystem(static_cast<unsigned long>(fs.f_type));
    return dosError::Ok;
}

int copyAccessMode(std::string_view from, const DosFile& to) {
    dosint::Resolved a = dosint::resolve(from);
    if (a.err) return a.err;
    if (!a.exists()) return dosError::FileNotFound;
    if (!to.isOpen() || to.isDevice()) return dosError::InvalidHandle;
    struct stat sa;
    if (stat(a.hostPath().c_str(), &sa) != 0) return dosint::errnoToDos(errno);
    if (chmod(to.hostPath().c_str(), sa.st_mode & 07777) != 0) return dosint::errnoToDos(errno);
    return dosError::Ok;
}

}  // namespace plat
