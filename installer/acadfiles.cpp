#include "installer/acadfiles.h"

#include <optional>

#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/textlines.h"

namespace mirnin {

namespace {

using plat::DosFile;
namespace dosError = plat::dosError;

constexpr std::string_view kCrLf = "\r\n";

// The comment lines of the block hold no parentheses: removing an old installation counts
// the parentheses of comments too.
constexpr std::string_view kBannerComment =
    ";MIRN - The AutoLISP Programmer's Toolkit - Copyright The MIRN Authors";
constexpr std::string_view kVersionComment = ";Version 2.11 - The MIRN Authors";
constexpr std::string_view kLoaderComment =
    ";MNLOAD - loads the file last analyzed by MIRN - Copyright The MIRN Authors";

// 0 when the file exists, 2 when it does not, another code when it cannot be told.
int presence(const std::string& path) {
    uint8_t attributes = 0;
    const int rc = plat::getFileAttr(path, attributes);
    if (rc == dosError::Ok) return 0;
    return rc == dosError::FileNotFound ? dosError::FileNotFound : rc;
}

// The spelling of an existing file as the host has it, when that spelling is a DOS name
// (so that a rewritten "acad.pgp" keeps its lower-case name); else the DOS name.
std::string spelling(const std::string& base, std::string_view name) {
    plat::SearchRec rec;
    plat::FindState state;
    if (plat::findFirst(base + std::string(name), plat::attr::AnyFile & ~plat::attr::Directory,
                        rec, state) == dosError::Ok &&
        plat::upCase(rec.hostName) == rec.name)
        return rec.hostName;
    return std::string(name);
}

// What the user is told after a failed edit of `target`: the file is as it was and, when the
// backup was made, where the copy of it lies.
std::vector<std::string> unchanged(const std::string& target, const std::string& backup = {}) {
    std::vector<std::string> lines{" " + target + " is unchanged."};
    if (!backup.empty() && presence(backup) == 0)
        lines.push_back(" The copy made before editing is " + backup + ".");
    return lines;
}

std::vector<std::string> notCreated(const std::string& target) {
    return {" " + target + " was not created."};
}

// Reads the lines of a text file to its very end. The shared reader stops at a Ctrl-Z that
// opens a line (the DOS end-of-file mark); here reading goes on after it and the Ctrl-Z
// bytes begin the next line (the only lines that begin with one), so nothing of the file is
// lost. Ctrl-Z bytes that end the file
// are the mark itself and are left out.
class WholeLines {
public:
    explicit WholeLines(DosFile& in) : in_(in), size_(in.size()) { reader_.emplace(in_); }

    plat::LineReader::Status next(std::string& line) {
        std::string ctrlZ;
        for (;;) {
            const plat::LineReader::Status status = reader_->next(line);
            if (status != plat::LineReader::Status::End) {
                line.insert(0, ctrlZ);
                return status;
            }
            const int64_t stop = start_ + reader_->charsRead();
            if (stop >= size_) return status;
            if (ctrlZ.empty()) markAt_ = stop;
            ctrlZ += '\x1a';
            start_ = stop + 1;
            if (in_.seek(start_) != dosError::Ok) return plat::LineReader::Status::Error;
            reader_.emplace(in_);
        }
    }

    // Where the last line that began with a Ctrl-Z begins in the file.
    int64_t markAt() const { return markAt_; }

private:
    DosFile& in_;
    const int64_t size_;
    int64_t start_ = 0;
    int64_t markAt_ = 0;
    std::optional<plat::LineReader> reader_;
};

// Copies the input from a position to its end, byte for byte.
bool copyRest(DosFile& in, int64_t from, DosFile& out) {
    if (in.seek(from) != dosError::Ok) return false;
    char buffer[16384];
    for (;;) {
        size_t got = 0;
        if (in.read(buffer, sizeof buffer, got) != dosError::Ok) return false;
        if (got == 0) return true;
        if (out.write(buffer, got) != dosError::Ok) return false;
    }
}

// A line that begins with a Ctrl-Z: the DOS end-of-file mark, where a DOS reader stops.
bool isEndMark(std::string_view line) { return !line.empty() && line[0] == '\x1a'; }

int countParens(std::string_view line);

enum class RoutineEnd { Closed, Unbalanced, Mark, FileEnd, Error };

// Drops the lines of an old routine, from the one in `line` to the one that closes its DEFUN.
// A Ctrl-Z that opens a line ends the file for a DOS reader, and the routine with it: the
// mark is then left in `line`.
RoutineEnd skipRoutine(WholeLines& reader, std::string& line) {
    int balance = 0;
    for (;;) {
        balance += countParens(line);
        if (!line.empty()) {
            if (balance == 0) return RoutineEnd::Closed;
            if (balance < 0) return RoutineEnd::Unbalanced;
        }
        const plat::LineReader::Status status = reader.next(line);
        if (status == plat::LineReader::Status::End) return RoutineEnd::FileEnd;
        if (status == plat::LineReader::Status::Error) return RoutineEnd::Error;
        if (isEndMark(line)) return RoutineEnd::Mark;
    }
}

int writeLine(DosFile& out, std::string_view line) {
    std::string bytes(line);
    bytes += kCrLf;
    return out.write(bytes);
}

int countParens(std::string_view line) {
    int balance = 0;
    for (char c : line) {
        if (c == '(') ++balance;
        else if (c == ')') --balance;
    }
    return balance;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The routine of an earlier installation that an upper-case line opens, or nullptr.
const char* oldRoutineOpenedBy(const std::string& u) {
    if (contains(u, "(DEFUN C:MIRN (")) return "C:MIRN";
    if (contains(u, "(DEFUN C:MNLOAD (")) return "C:MNLOAD";
    return nullptr;
}

// A line an earlier installation wrote outside its routines (upper case).
bool isOldSettingLine(const std::string& u) {
    return contains(u, ";MIRN ") || contains(u, "(SETQ XMOUSE ") || contains(u, "(SETQ MIRND ");
}

int writeBlock(DosFile& out, const std::vector<std::string>& block) {
    if (writeLine(out, kBeginMarker) != dosError::Ok) return 35;
    for (const std::string& line : block)
        if (writeLine(out, line) != dosError::Ok) return 35;
    if (writeLine(out, kEndMarker) != dosError::Ok) return 35;
    return 0;
}

}  // namespace

std::string pgpEntryLine(std::string_view programDir, long long memoryReserve) {
    return "MIRN!," + plat::addBackSlash(programDir) + "MIRNWB," +
           plat::longToString(memoryReserve) + ",,0";
}

std::vector<std::string> blockLines(const IntegrationSettings& settings,
                                    std::string_view programDir) {
    std::string slashed = plat::addBackSlash(programDir);
    for (char& c : slashed)
        if (c == '\\') c = '/';
    const std::string ask = settings.loadDefaultYes
        ? R"x(         (if (/= "No" (getkword (strcat "Load file " (substr s1 7 (- (strlen s1) 8)) " ? <Y>: "))))x"
        : R"x(         (if (= "Yes" (getkword (strcat "Load file " (substr s1 7 (- (strlen s1) 8)) " ? <N>: "))))x";
    return {
        ";MIRN NOTE: Remove the semicolon below to reinitialize mouse driver after MIRN.",
        settings.mouseReinit ? "(setq XMouse T)" : ";(setq XMouse T)",
        "(SETQ MIRND \"" + slashed + "\") ;MIRN directory",
        "(defun C:MIRN ()",
        std::string(kBannerComment),
        std::string(kVersionComment),
        R"x(   (setvar "cmdecho" 0))x",
        "   (if XMouse",
        R"x(      (command ".script" (strcat MIRND "MIRNXM")))x",
        R"x(      (progn (command "MIRN!") (C:MNLOAD))))x",
        ")",
        "(defun C:MNLOAD (/ fh1 s1)",
        std::string(kLoaderComment),
        std::string(kVersionComment),
        R"x(   (setvar "cmdecho" 0))x",
        "   (graphscr)",
        R"x(   (if (setq fh1 (open (strcat MIRND "MIRN.SCR") "r")))x",
        "      (progn",
        "         (setq s1 (read-line fh1))",
        "         (close fh1)",
        R"x(         (initget "Yes No"))x",
        ask,
        R"x(            (command ".script" (strcat MIRND "MIRN"))))))x",
        "   (princ)",
        ")",
    };
}

std::string xmScriptText(bool plotterDriver) {
    std::string text = "MIRN!\r\nplot d\r\n\x03";
    text += plotterDriver ? " MNLOAD" : "MNLOAD";
    text += kCrLf;
    return text;
}

std::string batchText(std::string_view programDir) {
    return "@echo off\r\n" + plat::addBackSlash(programDir) + "MIRNWB %1";
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += kCrLf;
    }
    return out;
}

std::string backupLine(const Backup& backup) {
    switch (backup.kind) {
    case Backup::Kind::Copy: return " " + backup.path + " holds " + backup.of + " as it was.";
    case Backup::Kind::Moved: return " " + backup.path + " is the earlier " + backup.of + ".";
    }
    return {};
}

std::string freeBackupName(std::string_view dir, std::string_view stem, bool withOld) {
    const std::string base = plat::addBackSlash(dir) + std::string(stem) + ".";
    if (withOld && presence(base + "OLD") == dosError::FileNotFound) return base + "OLD";
    for (int n = 0; n <= 998; ++n) {
        const std::string digits = plat::longToString(n);
        const std::string name = base + std::string(3 - digits.size(), '0') + digits;
        if (presence(name) == dosError::FileNotFound) return name;
    }
    return {};
}

FileOutcome installInPgp(std::string_view dir, std::string_view entryLine) {
    const std::string base = plat::addBackSlash(dir);
    const std::string old = base + "ACAD_PGP.OLD";

    // The earlier backup moves to the first free numbered name.
    std::vector<Backup> backups;
    const int oldPresent = presence(old);
    if (oldPresent == 0) {
        const std::string numbered = freeBackupName(dir, "ACAD_PGP", false);
        if (numbered.empty() || plat::renameFile(old, numbered) != dosError::Ok)
            return {2, {}, unchanged(base + "ACAD.PGP"), {}};
        backups.push_back({Backup::Kind::Moved, numbered, "ACAD_PGP.OLD"});
    } else if (oldPresent != dosError::FileNotFound) {
        return {1, {}, unchanged(base + "ACAD.PGP"), {}};
    }

    // The new file is written beside the old one and put in its place only when complete, so
    // a failure leaves ACAD.PGP as it was (its new file is removed when `out` goes).
    DosFile out;
    const int pgpPresent = presence(base + "ACAD.PGP");
    if (pgpPresent == 0) {
        const std::string target = base + spelling(base, "ACAD.PGP");
        // The earlier backup, once moved, is named under the error too.
        const auto fail = [&](int step) {
            FileOutcome outcome{step, {}, unchanged(target, old), {}};
            for (const Backup& moved : backups) outcome.state.push_back(backupLine(moved));
            return outcome;
        };
        if (plat::copyFile(target, old) != dosError::Ok) return fail(6);
        DosFile in;
        if (in.open(old, DosFile::Mode::Read) != dosError::Ok) return fail(7);
        if (out.open(target, DosFile::Mode::Replace) != dosError::Ok) return fail(9);
        WholeLines reader(in);
        std::string line;
        bool entryWritten = false;
        for (;;) {
            const plat::LineReader::Status status = reader.next(line);
            if (status == plat::LineReader::Status::End) break;
            if (status == plat::LineReader::Status::Error) return fail(10);
            // The entry goes where a DOS reader stops: before a Ctrl-Z that opens a line.
            // From there on the file is kept byte for byte.
            if (isEndMark(line)) {
                if (writeLine(out, entryLine) != dosError::Ok) return fail(16);
                entryWritten = true;
                if (!copyRest(in, reader.markAt(), out)) return fail(11);
                break;
            }
            if (line.empty()) continue;
            if (plat::upCase(plat::trimLeading(line).substr(0, 5)) == "MIRN!") continue;
            if (writeLine(out, line) != dosError::Ok) return fail(11);
        }
        if (in.close() != dosError::Ok) return fail(12);
        if (!entryWritten && writeLine(out, entryLine) != dosError::Ok) return fail(16);
        if (out.close() != dosError::Ok) return fail(18);
        backups.push_back({Backup::Kind::Copy, old, "ACAD.PGP"});
        return {0, {}, {}, std::move(backups)};
    }
    if (pgpPresent != dosError::FileNotFound) return {5, {}, unchanged(base + "ACAD.PGP"), {}};

    const std::string target = base + "ACAD.PGP";
    if (out.open(target, DosFile::Mode::Replace) != dosError::Ok)
        return {20, {}, notCreated(target), {}};
    if (writeLine(out, entryLine) != dosError::Ok) return {16, {}, notCreated(target), {}};
    if (out.close() != dosError::Ok) return {18, {}, notCreated(target), {}};
    return {0, {}, {}, std::move(backups)};
}

int testProtected(std::string_view dir, bool& isProtected) {
    isProtected = false;
    DosFile in;
    if (in.open(plat::addBackSlash(dir) + "ACAD.LSP", DosFile::Mode::Read) != dosError::Ok)
        return 24;
    plat::LineReader reader(in);
    std::string line;
    const plat::LineReader::Status status = reader.next(line);
    if (status == plat::LineReader::Status::Error) return 99;
    if (status != plat::LineReader::Status::End)
        isProtected = plat::upCase(line.substr(0, 27)) == "AUTOCAD PROTECTED LISP FILE";
    if (in.close() != dosError::Ok) return 24;
    return 0;
}

FileOutcome editAcadLsp(std::string_view dir, const std::vector<std::string>& block,
                        bool removeOld) {
    const std::string base = plat::addBackSlash(dir);
    // Earlier backups stay: this one takes the first free name.
    const std::string old = freeBackupName(dir, "ACAD_LSP", true);
    if (old.empty()) return {4, {}, unchanged(base + "ACAD.LSP"), {}};
    if (presence(base + "ACAD.LSP") != 0) return {22, {}, unchanged(base + "ACAD.LSP"), {}};
    const std::string target = base + spelling(base, "ACAD.LSP");

    // As for ACAD.PGP: the new file replaces ACAD.LSP only when it is complete.
    DosFile in, out;
    const auto fail = [&](int step, std::string routine = {}) {
        return FileOutcome{step, std::move(routine), unchanged(target, old), {}};
    };
    if (plat::copyFile(target, old) != dosError::Ok) return fail(23);
    if (in.open(old, DosFile::Mode::Read) != dosError::Ok) return fail(24);
    if (out.open(target, DosFile::Mode::Replace) != dosError::Ok) return fail(26);

    WholeLines reader(in);
    std::string line;
    bool anyCopied = false;
    bool lastEmpty = false;
    bool blockWritten = false;
    // The block goes where a DOS reader stops: before a Ctrl-Z that opens a line (the end of
    // the file for the CAD program and for the next installation), else at the end. From
    // such a Ctrl-Z on the file is kept byte for byte.
    const auto writeBlockHere = [&]() -> int {
        blockWritten = true;
        if (anyCopied && !lastEmpty && out.write(kCrLf) != dosError::Ok) return 35;
        return writeBlock(out, block);
    };
    bool markInLine = false;   // the line that ended an old routine is the mark
    for (;;) {
        if (!markInLine) {
            const plat::LineReader::Status status = reader.next(line);
            if (status == plat::LineReader::Status::End) break;
            if (status == plat::LineReader::Status::Error) return fail(27);
        }
        markInLine = false;
        if (isEndMark(line)) {
            if (int step = writeBlockHere()) return fail(step);
            if (!copyRest(in, reader.markAt(), out)) return fail(30);
            break;
        }
        if (removeOld) {
            const std::string u = plat::upCase(plat::trimLeading(line));
            if (const char* routine = oldRoutineOpenedBy(u)) {
                const RoutineEnd end = skipRoutine(reader, line);
                if (end == RoutineEnd::Unbalanced) return fail(0, routine);
                if (end == RoutineEnd::Error) return fail(29);
                if (end == RoutineEnd::FileEnd) break;
                markInLine = end == RoutineEnd::Mark;
                continue;
            }
            if (isOldSettingLine(u)) continue;
        }
        if (writeLine(out, line) != dosError::Ok) return fail(30);
        anyCopied = true;
        lastEmpty = line.empty();
    }
    if (in.close() != dosError::Ok) return fail(31);
    if (!blockWritten)
        if (int step = writeBlockHere()) return fail(step);
    if (out.close() != dosError::Ok) return fail(37);
    return {0, {}, {}, {{Backup::Kind::Copy, old, "ACAD.LSP"}}};
}

FileOutcome createAcadLsp(std::string_view dir, const std::vector<std::string>& block) {
    const std::string target = plat::addBackSlash(dir) + "ACAD.LSP";
    if (presence(target) != dosError::FileNotFound) return {38, {}, unchanged(target), {}};
    DosFile out;
    if (out.open(target, DosFile::Mode::Replace) != dosError::Ok)
        return {39, {}, notCreated(target), {}};
    if (int step = writeBlock(out, block)) return {step, {}, notCreated(target), {}};
    if (out.close() != dosError::Ok) return {40, {}, notCreated(target), {}};
    return {};
}

int writeGeneratedFile(std::string_view path, std::string_view bytes) {
    DosFile out;
    if (out.open(path, DosFile::Mode::Replace) != dosError::Ok) return 26;
    if (out.write(bytes) != dosError::Ok) return 35;
    if (out.close() != dosError::Ok) return 37;
    return 0;
}

}  // namespace mirnin
