// The files the installer writes into the CAD installation and the program directory: the
// ACAD.PGP entry, the AutoLISP block in ACAD.LSP and MIRN.LSP, MIRNXM.SCR and MIRN.BAT.
// Every operation reports the failing step number (0 on success); the dialogue shows it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mirnin {

struct IntegrationSettings {
    long long memoryReserve = 280000;
    bool mouseReinit = false;
    bool plotterDriver = true;
    bool loadDefaultYes = true;
    bool removeOld = false;
};

inline constexpr std::string_view kBeginMarker = ";MIRN Version 2.11 Installation begins.";
inline constexpr std::string_view kEndMarker = ";MIRN Version 2.11 Installation ends.";

// "MIRN!,C:\MIRN\MIRNWB,280000,,0" (without its line end).
std::string pgpEntryLine(std::string_view programDir, long long memoryReserve);
// The 25 lines of the AutoLISP block.
std::vector<std::string> blockLines(const IntegrationSettings& settings,
                                    std::string_view programDir);
// MIRNXM.SCR and MIRN.BAT, byte for byte.
std::string xmScriptText(bool plotterDriver);
std::string batchText(std::string_view programDir);
// Lines joined, each ended by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

// A backup an edit made or moved aside, for the closing screen to say where it lies.
struct Backup {
    enum class Kind {
        Copy,    // the file as it was before this edit
        Moved,   // an earlier backup that went to a numbered name
    };
    Kind kind = Kind::Copy;
    std::string path;   // where it lies now (DOS path)
    std::string of;     // Copy: the file edited ("ACAD.PGP"); Moved: its earlier name
};

// The line that tells the user where a backup lies.
std::string backupLine(const Backup& backup);

struct FileOutcome {
    int step = 0;              // file error step; 0 when done
    std::string routine;       // a routine with a parenthesis error ("C:MIRN"), else ""
    // After a failure: lines saying where the files stand (which file is unchanged, where its
    // backup is), for the user to read under the error.
    std::vector<std::string> state;
    // After success: the backups made or moved, in the order they were.
    std::vector<Backup> backups;
    bool ok() const { return step == 0 && routine.empty(); }
};

// The first name of a backup series that no file holds: stem.OLD when `withOld`, then
// stem.000 ... stem.998, as a path in dir. A name whose presence cannot be told counts as
// taken. Empty when every name is taken: a backup is never written over.
std::string freeBackupName(std::string_view dir, std::string_view stem, bool withOld);

// Puts the entry line into dir\ACAD.PGP: ACAD_PGP.OLD moves to the first free ACAD_PGP.nnn,
// ACAD.PGP is copied to ACAD_PGP.OLD, and a new ACAD.PGP gets its lines without empty lines
// and without earlier MIRN! entries, then the entry. The new file is written beside the old
// one and replaces it only when complete: should the edit fail, ACAD.PGP is as it was.
FileOutcome installInPgp(std::string_view dir, std::string_view entryLine);

// Whether dir\ACAD.LSP begins with "AUTOCAD PROTECTED LISP FILE" (any case). Returns the
// step number of a failure, else 0.
int testProtected(std::string_view dir, bool& isProtected);

// Edits an existing dir\ACAD.LSP: a backup copy goes to the first free of ACAD_LSP.OLD,
// ACAD_LSP.000 ... ACAD_LSP.998 (earlier backups stay as they are), then ACAD.LSP gets its
// lines, without the old installation when removeOld is set, an empty line, and the block
// between its markers.
// Every byte of the old file is kept, also after a Ctrl-Z within it (only a Ctrl-Z that ends
// the file, the old end-of-file mark, is left out). A failure or a parenthesis error leaves
// ACAD.LSP as it was.
FileOutcome editAcadLsp(std::string_view dir, const std::vector<std::string>& block,
                        bool removeOld);
// Creates dir\ACAD.LSP holding only the markers and the block.
FileOutcome createAcadLsp(std::string_view dir, const std::vector<std::string>& block);

// Writes a generated file (MIRN.LSP, MIRNXM.SCR, MIRN.BAT) in place of any old one, which
// stays as it was should the writing fail.
int writeGeneratedFile(std::string_view path, std::string_view bytes);

}  // namespace mirnin
