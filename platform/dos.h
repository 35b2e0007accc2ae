// The DOS view of the Linux file system: drive letters over host folders, 8.3 names resolved
// case-insensitively, DOS result codes after every operation, devices, find-first/find-next.
// Every path here is a DOS path ("C:\LISP\DOOR.LSP", "door.lsp", "..\X"); '/' works as '\'.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// DOS (and runtime) result codes.
namespace dosError {
inline constexpr int Ok = 0, FileNotFound = 2, PathNotFound = 3, TooManyOpen = 4,
    AccessDenied = 5, InvalidHandle = 6, InvalidDrive = 15, CurrentDirectory = 16,
    NotSameDevice = 17, NoMoreFiles = 18, DiskRead = 100, DiskFull = 101, NotOpen = 103,
    WriteProtected = 150, DriveNotReady = 152, PrinterNotReady = 159, DeviceWriteFault = 160,
    HardwareFailure = 162;
}
// "File Not Found" (2), "Path Not Found" (3), "Access Denied" (5), "Disk Full" (101),
// "I/O" for any other.
std::string dosErrorText(int code);

// File attributes.
namespace attr {
inline constexpr uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, VolumeId = 0x08,
    Directory = 0x10, Archive = 0x20, AnyFile = 0x3F;
}

// ---- Drives and directories -------------------------------------------------------------
char currentDrive();                         // 'C'..'Z'
int selectDrive(char drive);                 // fails (InvalidDrive) for an unmapped letter
bool validDrive(char drive);
// Current directory of a drive (0 = current drive), full DOS form: "C:\HOME\USER".
int getDir(char drive, std::string& out);
std::string currentDirectory();
int changeDir(std::string_view path);        // also changes the drive when one is named
int makeDir(std::string_view path);
int removeDir(std::string_view path);
enum class DriveClass { None, Fixed, Removable, Floppy, RamDisk, Network };
DriveClass driveClass(char drive);
// Free bytes on a drive (0 = current); -1 when the drive is invalid.
long long diskFree(char drive);

// Full DOS form of a path (drive, absolute, '.' and '..' resolved; parts as given).
std::string fullDosPath(std::string_view path);
// Host path for a DOS path: every existing part resolved case-insensitively by name, alias or
// 8.3-cut form; a last part that does not exist is kept as spelled. Nothing when the drive is
// unmapped or a directory part does not exist (err gets 3).
std::optional<std::string> toHostPath(std::string_view dosPath, int* err = nullptr);
// DOS form of a host path (drive mapping reversed, every part shown by its 8.3 name or alias).
// When that passes kDosPathLimit, a free drive letter is mapped to the path's folder (the
// folder itself for a folder) for this process and, through MIRN_DRIVE_<letter>, for its
// children, and the path is given on that drive; with no letter free, the long form.
std::optional<std::string> toDosPath(std::string_view hostPath);
// A program argument in DOS form: a host path (it holds '/' and names an existing file or
// folder, or a new file in an existing folder, on a mapped drive) becomes its DOS path;
// anything else, a DOS path with a drive among them, comes back as it is.
std::string dosArgument(std::string_view arg);
// The program's arguments (argv[1..]), each in DOS form as dosArgument gives it.
std::vector<std::string> programArguments(int argc, char** argv);
// The longest path a program takes in DOS form. A deeper path is given a drive of its own
// (as SUBST does) so that it fits, see toDosPath.
inline constexpr size_t kDosPathLimit = 56;
// A path as the user typed it (a field, the pick window) or gave it (the command line), in the
// DOS form the programs work with.
enum class UserPathKind {
    Dos,        // no host path: the text as given
    Host,       // a host path, now in DOS form (at most kDosPathLimit characters)
    NotFound,   // a host path with a folder that does not exist; the text as given
    TooDeep,    // a host path too deep for kDosPathLimit with no drive letter free to map
};
struct UserPath {
    std::string dos;
    UserPathKind kind = UserPathKind::Dos;
};
// A host path holds '/' and no drive ("C:/LISP/A.LSP" is a DOS path), or begins with "~/"
// ("~" is $HOME); a relative one starts at the host's current folder. Each part names the host
// entry of exactly that name, else the only one whose name differs from it just in case (never
// a look-alike by alias or 8.3 cut, so a typed path cannot reach another file). The last part
// may be a new file; when it does not exist and has no extension, defaultExtension is tried.
// The DOS form is toDosPath's, so it always maps back to that same host file.
UserPath userPath(std::string_view text, std::string_view defaultExtension = {});
// A DOS path of at most kDosPathLimit characters for the same file or folder: the path itself
// when it fits, else toDosPath of its host file. Nothing when no drive letter is free.
std::optional<std::string> fitDosPath(std::string_view dosPath);
// The words the programs show when a path is too deep and no drive letter is free.
inline constexpr std::string_view kTooDeepMessage =
    "Path too deep.  Map a drive to its folder: MIRN_DRIVE_L=/path/to/folder";
// The 8.3 name a host entry shows in the DOS view ("My Projects" -> "MYPROJ~1").
std::string dosNameOf(std::string_view hostDir, std::string_view hostName);

// ---- Files --------------------------------------------------------------------------------
bool fileExists(std::string_view path);      // a regular file (not a folder or device)
// True when any entry has the name: a file, folder, FIFO or a symbolic link, dangling or not.
// A program choosing a free name for a file of its own asks this, not fileExists.
bool nameTaken(std::string_view path);
// True when the last part of a path holds a wildcard ('*' or '?'): no file may be created so.
bool nameHasWildcard(std::string_view path);
int getFileAttr(std::string_view path, uint8_t& attrOut);
int setFileAttr(std::string_view path, uint8_t attr);
int getFileTime(std::string_view path, uint32_t& packed);   // packed DOS date << 16 | time
int setFileTime(std::string_view path, uint32_t packed);
int renameFile(std::string_view from, std::string_view to); // never replaces an existing file
int eraseFile(std::string_view path);        // refuses a read-only file (5)
// Copies keeping date, time and attributes; refuses a copy onto itself.
int copyFile(std::string_view from, std::string_view to);
uint32_t packDosTime(int64_t unixTime);      // local time, 1980..2107, seconds even
int64_t unpackDosTime(uint32_t packed);

// An open file or device. Every operation sets result(); 0 is success.
class DosFile {
public:
    // Write creates or truncates a file; a symbolic link at the name is replaced by the new
    // file, never written through. Replace writes a new version of a file beside it under a
    // free temporary name (created exclusively, never through a link, removed at any exit
    // until it is in place) and close() puts it in the old one's place, keeping the old
    // file's mode, only when every write, the flush to the disk and the close succeeded; until
    // then, and after any failure or discard(), the old file is as it was. A device, or an
    // existing entry that is not a regular file (a FIFO), is opened as by Write.
    enum class Mode { Read, Write, Append, ReadWrite, Replace };
    DosFile();
    ~DosFile();   // closes (errors ignored)
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    DosFile(DosFile&&) noexcept;
    DosFile& operator=(DosFile&&) noexcept;

    // Opens a file or a device (CON, NUL, PRN, LPT1, LPT2, COM1, COM2). Read sees only regular
    // files; devices open only for writing, without blocking. Returns the result code.
    int open(std::string_view path, Mode mode);
    bool isOpen() const;
    bool isDevice() const;
    bool isConsole() const;    // CON: writes go to the screen's console stream
    // True when this run created the file or truncated it (so it may remove it on failure).
    // A Replace not yet in place has touched nothing under the name: false.
    bool createdOrTruncated() const;
    // True while a Replace is being written (close() will put it in place).
    bool isReplacing() const;

    // Untyped access.
    int read(void* buffer, size_t count, size_t& got);
    int write(const void* buffer, size_t count);
    int write(std::string_view text) { return write(text.data(), text.size()); }
    int seek(int64_t position);
    int64_t position() const;
    int64_t size();
    int flush();
    int close();
    // Closes without completing a Replace: its new file is removed, the old one untouched.
    // Other files are simply closed.
    void discard();
    int truncate();            // at the current position
    int result() const { return result_; }
    const std::string& hostPath() const;
    // Identity of the open file (device, inode), to tell whether two names are one file.
    bool sameFileAs(std::string_view otherPath) const;

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
    int result_ = 0;
};

// True when both DOS paths name the same existing host file.
bool sameFile(std::string_view a, std::string_view b);

// ---- Find first / find next -----------------------------------------------------------------
struct SearchRec {
    std::string name;      // DOS 8.3 form
    uint8_t attr = 0;
    uint32_t time = 0;     // packed DOS date and time
    int64_t size = 0;
    std::string hostName;  // the entry's real name on the host
};
class FindState {
public:
    FindState();
    ~FindState();
    struct Impl;
    std::unique_ptr<Impl> impl;
};
// Mask with '*' and '?' matched as DOS does on 8.3 names. Entries with the attributes hidden,
// system or directory are returned only when the mask asks for them (DOS rule); read-only and
// archive always. Returns 0, or 18 (no more files) / 2 / 3.
int findFirst(std::string_view pathMask, uint8_t attrMask, SearchRec& rec, FindState& st);
int findNext(SearchRec& rec, FindState& st);

// ---- Environment --------------------------------------------------------------------------
std::string getEnv(std::string_view name);   // "" when unset
// Whether standard output (or standard error) goes to a terminal, not a file or a pipe.
enum class StdStream { Out, Err };
bool isTerminal(StdStream stream);
// Sets a variable of this program's environment, which the children it starts inherit.
void setEnv(std::string_view name, std::string_view value);
std::string comspec();                       // COMSPEC, else $SHELL, else /bin/sh
// The program directory in DOS form, with a trailing backslash (from /proc/self/exe).
std::string programDirectory();
// Host path of the running program's directory.
std::string programHostDirectory();

}  // namespace plat
