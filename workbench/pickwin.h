// The source file pick window: the entry list of a directory (files by the search mask, the
// parent, the subdirectories, the drives), its sort orders, the window with its scroll bar,
// and the loop that moves the bar, tracks typed names, peeks into files and picks one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/config.h"
#include "workbench/state.h"

namespace wb {

// One entry of the list block.
struct PickEntry {
    // Lower case; up to 12 characters for a file, and room for the backslash of a directory
    // whose 8.3 name is 12 characters long ("abcdefgh.ext\"), so that it is never taken for a
    // file. "..\" is the parent, "c:\" a drive.
    char name[14] = {};
    uint32_t time = 0;    // packed DOS date << 16 | time; 0 for the three non-file kinds
    uint32_t size = 0;    // bytes; 0 for the three non-file kinds
};

enum class EntryKind { File, Directory, Drive };   // Directory includes the parent entry
EntryKind kindOf(const PickEntry& e);
PickEntry makeEntry(std::string_view name, uint32_t time = 0, uint32_t size = 0);

inline constexpr size_t kMaxEntries = 1000;
inline constexpr long long kReserveBytes = 4096;   // kept aside for everything else
// How many entries the list block may hold with this much free memory (the host's figure of
// memory available without swapping; -1: unknown, which counts as plenty): 1000 when 1000
// records fit in what is left after the reserve, otherwise as many as fit; 0 when fewer than
// 2 fit (the "Insufficient memory." case).
size_t entryCapacity(long long freeBytes);

// Sorts count entries in place: ByName in byte order ascending, ByTime newest first, BySize
// smallest first. A quicksort that keeps its pending ranges on a small stack of its own;
// equal keys come in no particular order.
void sortEntries(PickEntry* entries, size_t count, common::SortMethod order);

// The 44 columns an entry shows on its list row.
std::string entryLine(const PickEntry& e);

// Window geometry and the bar: currentEntry and barRow count from 1.
struct PickView {
    int entries = 0;
    int visibleRows = 0;     // 1..18
    int windowTop = 0;       // screen row of the first list row
    int currentEntry = 1;
    int barRow = 1;
};
PickView makeView(int entries);
// The bar keeps its row where it can; it moves up when currentEntry is smaller, and down so
// that the window never shows rows past the last entry.
void clampView(PickView& v);
// Row of the scroll thumb within the list rows, 1..visibleRows.
int thumbRow(const PickView& v);
// The bar's movements (without clampView, which follows every key).
void moveUp(PickView& v);
void moveDown(PickView& v);
void moveHome(PickView& v);
void moveEnd(PickView& v);
void movePageUp(PickView& v);
void movePageDown(PickView& v);
// A left click on the scroll-bar column at a list row that is not the first, the last or the
// thumb: jumps in proportion to the row.
void jumpToRow(PickView& v, int screenRow);
// Moves the bar onto an entry found by a search (barRow follows; re-centred when it would
// leave the window).
void moveToEntry(PickView& v, int entry);
// Puts the bar on the name the window starts with.
void startOnEntry(PickView& v, int entry);

// The characters that build the type-ahead text.
bool isTypeAheadChar(uint8_t c);
// The entry (from 1) that a type-ahead text leads to, or 0 when none starts with it. With
// ByName the sorted part (the first sortedCount entries) is walked from currentEntry or from
// the first entry; with the other orders the whole list is scanned from the first entry.
int typeAheadTarget(const PickEntry* entries, int count, int sortedCount,
                    common::SortMethod order, int currentEntry, std::string_view text);

// What picking an entry gives: the drive entry itself, else the listed directory followed by
// the entry; a file without an extension gets a trailing dot.
std::string pickResult(std::string_view listedDirectory, const PickEntry& e);

// Reading the first lines of a file for the peek rows: up to three lines, each cut to 80.
int peekLines(std::string_view path, std::string lines[3]);

// Lists a directory (up to 56 characters, ending in a backslash) in the pick window. True
// with the picked path in result, or with a directory (ending in a backslash) to be listed
// next; false when the user cancelled or the listing failed. endKey gets the command that
// ended the window (Enter, Esc, a command key).
bool pickFile(Session& s, const std::string& directory, std::string& result, int& endKey);

}  // namespace wb
