// Identity of folders and files on the host, for walks that must not loop and for rewritten
// files that must keep their access mode.
#pragma once
#include <compare>
#include <cstdint>
#include <string_view>

namespace plat {

struct FolderId {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FolderId&) const = default;
};

struct FolderInfo {
    FolderId id;
    // The folder lies on a virtual (proc, sysfs, cgroup...) or network (NFS, SMB...) file
    // system: a drive walk does not go there.
    bool virtualOrNetwork = false;
};

// Looks at a folder named by a DOS path (symbolic links followed). Returns a DOS result code:
// 0, 3 when it is not an existing folder, 15 for an unmapped drive.
int folderInfo(std::string_view dosPath, FolderInfo& info);

class DosFile;
// Gives the open file `to` the host access mode (permission bits) of the file `from`, so that
// a copied program stays executable and a rewritten file keeps the mode of its original.
int copyAccessMode(std::string_view from, const DosFile& to);

}  // namespace plat
