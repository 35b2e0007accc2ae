/*
 * Copies the distribution files from the start directory into the program directory. copyOneFile
 * streams one file through a heap buffer, then carries the source's time stamp, attributes and
 * host access mode over to the target. It returns a copyError number rather than stopping.
 * copyDistribution removes an old MIRN.EXE, copies the fixed program list, the optional
 * EXTERNAL.SYM and any documentation files present, and lists each name at column 67 as it goes.
 * It hands any failure to the session.
 */
#include "installer/copyfiles.h"

#include <vector>

#include "platform/dos.h"
#include "platform/fsidentity.h"
#include "platform/paths.h"

namespace mirnin {

int copyOneFile(std::string_view source, std::string_view target) {
    plat::DosFile in;
    if (in.open(source, plat::DosFile::Mode::Read) != plat::dosError::Ok)
        return copyError::SourceOpen;
    // Checked after the source opens but before the target is opened for writing, because that
    // open would empty the very file being read.
    if (plat::sameFile(source, target)) return copyError::TargetCreate;
    plat::DosFile out;
    if (out.open(target, plat::DosFile::Mode::Write) != plat::dosError::Ok)
        return copyError::TargetCreate;
    // Each read asks for the whole buffer, and only the bytes actually read are written. A read of
    // zero bytes ends the loop, so an empty source gives an empty target.
    std::vector<char> buffer(16385);
    for (;;) {
        size_t got = 0;
        if (in.read(buffer.data(), buffer.size(), got) != plat::dosError::Ok) {
            out.close();
            plat::eraseFile(target);
            return copyError::Read;
        }
        if (got == 0) break;
        if (out.write(buffer.data(), got) != plat::dosError::Ok) {
            out.close();
            plat::eraseFile(target);
            return copyError::Write;
        }
    }
    // Read from the source by name after the data is copied. A failure here leaves the copied data
    // in place, since only a read or write error deletes the target.
    uint32_t stamp = 0;
    uint8_t attributes = 0;
    if (plat::getFileTime(source, stamp) != plat::dosError::Ok ||
        plat::getFileAttr(source, attributes) != plat::dosError::Ok)
        return copyError::SourceTime;
    // The host mode carries the execute permission that lets the target's DOS name (X.EXE)
    // find the program file again.
    if (plat::copyAccessMode(source, out) != plat::dosError::Ok) return copyError::TargetTime;
    if (out.close() != plat::dosError::Ok) return copyError::TargetClose;
    in.close();
    // The stamp and attributes are set by name only after both handles are closed, so the target's
    // final write and close come before them.
    if (plat::setFileTime(target, stamp) != plat::dosError::Ok ||
        plat::setFileAttr(target, attributes) != plat::dosError::Ok)
        return copyError::TargetTime;
    return copyError::None;
}

void copyDistribution(Session& session, const std::string& programDir) {
    const std::string from = plat::addBackSlash(session.startDir());
    const std::string to = plat::addBackSlash(programDir);
    uint8_t attributes = 0;
    // Reading the attributes tests for an old MIRN.EXE. Ok means it exists and is erased, and a
    // failed erase is file error 4. FileNotFound is the normal case and is passed over; any other
    // error is file error 3.
    const int found = plat::getFileAttr(to + "MIRN.EXE", attributes);
    if (found == plat::dosError::Ok) {
        if (plat::eraseFile(to + "MIRN.EXE") != plat::dosError::Ok) session.fileError(4);
    } else if (found != plat::dosError::FileNotFound) {
        session.fileError(3);
    }

    const InstallAttrs& attrs = session.attrs();
    session.writeAt(12, 67, " Copied files ", attrs.heading);
    int row = 13;
    // The terminal is updated before the copy starts, so the name is visible while a long file is
    // copied. A failure is passed to the session with the source path and the program directory.
    const auto copy = [&](std::string_view name, int atRow) {
        session.writeAt(atRow, 67, " " + plat::padCut(name, 13), attrs.dialog);
        session.terminal().update();
        const std::string source = from + std::string(name);
        const int error = copyOneFile(source, to + std::string(name));
        if (error != copyError::None) session.copyError(error, source, programDir);
    };
    // The six program files fill rows 13 to 18, so EXTERNAL.SYM, when present, goes on row 19. The
    // increment then moves row to 20 whether or not EXTERNAL.SYM was copied.
    for (std::string_view name : kProgramFiles) copy(name, row++);
    if (plat::fileExists(from + "EXTERNAL.SYM")) copy("EXTERNAL.SYM", row);
    ++row;
    bool anyDoc = false;
    for (std::string_view name : kDocFiles) {
        if (!plat::fileExists(from + std::string(name))) continue;
        // Every documentation file found is drawn on the same row, 20, each name over the last.
        copy(name, row);
    }
    plat::SearchRec rec;
    plat::FindState state;
    // A match is only a presence test for any *.DOC in the start directory. When one is found,
    // "*.DOC" is written over the row the documentation names used.
    anyDoc = plat::findFirst(from + "*.DOC", plat::attr::ReadOnly | plat::attr::Archive, rec,
                             state) == plat::dosError::Ok;
    if (anyDoc) session.writeAt(row, 67, " " + plat::padCut("*.DOC", 13), attrs.dialog);
}

}  // namespace mirnin
