// The drive search for ACAD.PGP, ACAD.LSP and an installed MIRNWB.EXE.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "installer/session.h"
#include "platform/fsidentity.h"

namespace mirnin {

struct SearchResult {
    std::vector<std::string> pgpDirs;   // directories holding ACAD.PGP, in the order found
    std::vector<std::string> lspDirs;   // directories holding ACAD.LSP
    std::string programDir;             // first directory holding MIRNWB.EXE ("" when none)
};

// Walks one drive from its root, depth first in the order the directory lists its entries,
// with an explicit stack. Folders already seen (by device and inode), folders on virtual or
// network file systems below the root, links, hidden and unreadable folders are not entered.
// `entering` gets every subdirectory (full path, trailing backslash) before it is entered.
// `visited` carries the folders already seen from one drive to the next, so that a drive
// mapped onto a folder of another one does not find the same files a second time.
void walkDrive(char drive, SearchResult& result,
               const std::function<void(const std::string&)>& entering,
               std::set<plat::FolderId>* visited = nullptr);

// The dialogue around the walk: drives C to Z, floppies skipped, other kinds after a question.
void searchDrives(Session& session, SearchResult& result);

}  // namespace mirnin
