// Internal pieces of the DOS view shared by its source files (not a platform interface).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace plat::dosint {

// DOS code for an errno value; missingIsPath turns "not found" into 3 instead of 2.
int errnoToDos(int e, bool missingIsPath = false);

// Host root of a drive letter, "" when unmapped.
std::string driveRoot(char drive);

// Sorted entries of a host folder (without "." and "..", and without /proc, /sys and /dev at
// the host root), each with the name it shows in the DOS view.
struct HostEntry {
    std::string name;
    std::string dosName;
};
std::vector<HostEntry> listHostDir(const std::string& hostDir);

// The same listing with the indexes a path resolution looks names up in. Listings are kept
// per folder (device and inode) and read again whenever the folder's modification or change
// time differs, so a path part costs a stat instead of a read of its whole parent folder. A
// folder changed within the last moments (its time stamps may be too coarse to show a second
// change) or on a network file system is read every time.
struct HostListing {
    std::vector<HostEntry> entries;   // sorted by host name
    std::vector<std::string> upper;   // upper-cased host name of each entry
    std::vector<std::string> cut;     // 8.3-cut form of each entry ("" when it has none)
    std::vector<uint32_t> byUpper;    // entry indexes sorted by (upper, index)
    std::vector<uint32_t> byDosName;  // entry indexes sorted by (dosName, index)
    std::vector<uint32_t> byCut;      // indexes of entries with a cut form, by (cut, index)
};
std::shared_ptr<const HostListing> hostListing(const std::string& hostDir);
// How many host folders have been read so far (the cache's tests count them).
uint64_t hostFolderReads();
// How old (milliseconds) a folder's time stamps must be before its listing is kept; tests
// lower it so that folders they have just made can be kept.
void setListingTrustMargin(long long milliseconds);

// A DOS path taken apart: host folder that holds the last part, the last part as given and,
// when it exists, the host name it matched.
struct Resolved {
    int err = 0;               // 0, or 3 (a folder part missing), 15 (drive not mapped)
    char drive = 'C';
    std::string hostDir;       // existing host folder of the last part
    std::string lastPart;      // DOS spelling of the last part ("" for a root)
    std::string hostName;      // matched host entry, "" when the last part does not exist
    bool exeStandIn = false;   // X.EXE / X.COM matched the executable host file X
    std::string hostPath() const;   // hostDir + matched or spelled name
    bool exists() const { return lastPart.empty() || !hostName.empty(); }
};
// lastByCut: whether the last part may match a longer host name by its 8.3-cut form. Callers
// that truncate, replace or delete pass false, so a name meant for a new file never lands on a
// different file whose long name merely starts the same way.
Resolved resolve(std::string_view dosPath, bool lastByCut = true);

// Which device a DOS name stands for (any folder part, any extension, as DOS does).
enum class Device { None, Con, Nul, Prn, Lpt1, Lpt2, Com1, Com2 };
Device deviceOf(std::string_view dosPath);

// Upper-cased 8.3 cut of a name ("my-projects" -> "MY-PROJE").
std::string cut83(std::string_view name);
// DOS mask matching on an 8.3 name ("*.LSP", "DOOR.*", "D?OR.LSP").
bool matchMask(std::string_view mask, std::string_view dosName);

// DOS attributes of a host entry (stat of the entry itself and, for a link, of its target).
uint8_t attributesOf(const std::string& hostName, const struct stat& st, bool isLink);

// In a child between fork and exec: default signal dispositions, an empty signal mask, and
// every descriptor above the standard three marked close-on-exec.
void prepareChild();

// Joins a host folder and a name.
std::string joinHost(const std::string& dir, std::string_view name);

}  // namespace plat::dosint
