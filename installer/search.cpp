/*
 * Searches hard drives for folders holding ACAD.LSP and ACAD.PGP, and for the first folder holding
 * MIRNWB.EXE. walkDrive walks one drive depth-first with an explicit stack of Pending folders. It
 * skips folders it cannot look up, folders already seen by identity, and virtual or network
 * folders on a device other than their parent's. searchDrives runs walkDrive over drives C to Z
 * with one shared visited set. It skips floppies and asks once before searching drives of other
 * kinds. The dialog shows each folder as it is entered.
 */
#include "installer/search.h"

#include <set>
#include <utility>

#include "installer/input.h"
#include "platform/dos.h"
#include "platform/fsidentity.h"
#include "platform/paths.h"

namespace mirnin {

namespace {

// parentDevice lets a child be compared with the device of the folder that listed it. root exempts
// the drive root from that comparison and from the progress callback.
struct Pending {
    std::string dir;          // DOS path with a trailing backslash
    uint64_t parentDevice;    // device of the folder it was found in
    bool root;
};

std::string withoutSlash(const std::string& dir) {
    // "C:\" stays a root; "C:\ACAD\" becomes "C:\ACAD".
    if (dir.size() > 3 && dir.back() == '\\') return dir.substr(0, dir.size() - 1);
    return dir;
}

// Enters only plain folders: links (system), hidden folders and volume labels are left out.
// The read-only bit comes from the host's write permission and says nothing about a folder.
bool plainFolder(uint8_t attributes) {
    // Directory alone, or with ReadOnly or Archive, passes. Example: Directory|Hidden is refused
    // because the Hidden bit survives the mask.
    return (attributes & ~(plat::attr::ReadOnly | plat::attr::Archive)) == plat::attr::Directory;
}

}  // namespace

void walkDrive(char drive, SearchResult& result,
               const std::function<void(const std::string&)>& entering,
               std::set<plat::FolderId>* visited) {
    // A caller's set makes folders reachable from several drives be walked once across all of
    // them. Without one, a local set limits the check to this drive.
    std::set<plat::FolderId> ownVisited;
    std::set<plat::FolderId>& seen = visited ? *visited : ownVisited;
    std::vector<Pending> stack;
    // The root is pushed with device 0, which is never compared because root is true.
    stack.push_back({std::string(1, drive) + ":\\", 0, true});
    while (!stack.empty()) {
        Pending here = std::move(stack.back());
        stack.pop_back();
        plat::FolderInfo info;
        if (plat::folderInfo(here.dir, info) != plat::dosError::Ok) continue;
        // Stops the walk from entering a virtual or network folder whose device differs from its
        // parent's.
        if (!here.root && info.virtualOrNetwork && info.id.device != here.parentDevice) continue;
        // A failed insert means the same folder was reached again, for example through a second
        // path. Skipping it ends any loop.
        if (!seen.insert(info.id).second) continue;
        if (!here.root && entering) entering(here.dir);

        std::vector<std::string> subdirs;
        bool lsp = false, pgp = false, workbench = false;
        plat::SearchRec rec;
        plat::FindState state;
        for (int rc = plat::findFirst(here.dir + "*.*", plat::attr::AnyFile, rec, state);
             rc == plat::dosError::Ok; rc = plat::findNext(rec, state)) {
            if (rec.attr & plat::attr::Directory) {
                if (plainFolder(rec.attr) && rec.name != "." && rec.name != "..")
                    subdirs.push_back(here.dir + rec.name + "\\");
                continue;
            }
            if (rec.name == "ACAD.LSP") lsp = true;
            else if (rec.name == "ACAD.PGP") pgp = true;
            else if (rec.name == "MIRNWB.EXE" || rec.name == "MIRNWB") workbench = true;
        }
        const std::string dir = withoutSlash(here.dir);
        if (lsp) result.lspDirs.push_back(dir);
        if (pgp) result.pgpDirs.push_back(dir);
        // Only the first qualifying folder, in walk order, becomes the program directory.
        if (workbench && result.programDir.empty() && plat::fileExists(here.dir + "MIRNWB.EXE"))
            result.programDir = dir;
        // Pushed in reverse so that the first entry listed is entered first.
        for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it)
            stack.push_back({std::move(*it), info.id.device, false});
    }
}

void searchDrives(Session& session, SearchResult& result) {
    plat::Screen& screen = session.screen();
    session.clearDialog();
    session.say(" Searching hard drives for ACAD.LSP and ACAD.PGP files. Please wait...");
    // Any earlier results are discarded before searching.
    result = SearchResult{};
    screen.setCursorShape(plat::kCursorHidden);
    const auto entering = [&](const std::string& dir) {
        session.writeAt(4, 2, plat::padCut(dir, 79), session.attrs().dialog);
        // Polling the keyboard for each folder keeps keys handled while a long walk runs.
        session.pollKey();
    };
    bool othersAllowed = false;
    std::set<plat::FolderId> visited;
    for (char drive = 'C'; drive <= 'Z'; ++drive) {
        if (plat::selectDrive(drive) != plat::dosError::Ok) continue;
        const plat::DriveClass kind = plat::driveClass(drive);
        // selectDrive changes the current drive, so the start location is restored before any
        // prompt or skip.
        session.backToStart();
        if (kind == plat::DriveClass::None || kind == plat::DriveClass::Floppy) continue;
        if (kind != plat::DriveClass::Fixed && kind != plat::DriveClass::Removable &&
            !othersAllowed) {
            screen.setCursorShape(plat::kCursorNormal);
            const std::string question =
                std::string("Do you want to search drives ") + drive + " and up? [y/N]";
            // No, the default, ends the whole drive loop, so no later letters are searched at all.
            if (answerPrompt(session, 6, question, "YN", 'N') == 'N') break;
            // Asked only once: after a yes, every later drive of another kind is searched without
            // asking.
            othersAllowed = true;
            session.clearDialog();
            session.say(" Searching other drives for ACAD.LSP and ACAD.PGP files. Please wait...");
            screen.setCursorShape(plat::kCursorHidden);
        }
        walkDrive(drive, result, entering, &visited);
    }
    session.backToStart();
    screen.setCursorShape(plat::kCursorNormal);
}

}  // namespace mirnin
