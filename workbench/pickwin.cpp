/*
 * Runs the source-file pick window: it lists a directory into a fixed block of entries, sorts
 * them, draws them in a framed window with a scroll bar, and loops on keys and clicks until an
 * entry is picked or the window is left. pickFile first sizes the block from free memory
 * (reserveList, entryCapacity). readDirectory then fills it with the masked files, the parent, the
 * subdirectories and the drives, in that order. A Window draws the list and reads commands. The
 * move functions change the shared PickView, and clampView reconciles it before each redraw.
 * Type-ahead text and its timestamp live in the Window and steer the bar through typeAheadTarget.
 */
#include "workbench/pickwin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "common/furniture.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/sysmem.h"
#include "platform/terminal.h"
#include "platform/textlines.h"
#include "workbench/names.h"
#include "workbench/wbfield.h"

namespace wb {

namespace {

using common::SortMethod;

plat::Screen& screen() { return plat::Terminal::get().screen(); }
const common::ColourSet& colours() { return common::colours(); }

constexpr int kMaxVisibleRows = 18;
constexpr int kListColumn = 18;
constexpr int kListWidth = 44;
constexpr int kFrameLeft = 17;
constexpr int kFrameRight = 62;
// The up and down arrows, the thumb and the bar's vertical line are all written in this column,
// and leftClick treats any click here as a scroll-bar click.
constexpr int kBarColumn = 63;
constexpr int kShadowColumn = 64;
constexpr int kTrackColumn = 2;
// Wide enough for "Track:" plus the eight characters kTrackLength allows.
constexpr int kTrackWidth = 14;
constexpr size_t kTrackLength = 8;
constexpr long long kTrackRestartMs = 1000;   // a pause longer than this starts a new search
constexpr long long kTrackClearMs = 2000;     // the text disappears after this much quiet
constexpr uint8_t kUpArrow = 30, kDownArrow = 31, kThumb = 8;

void pressAnyKey(std::string_view text) {
    common::showPrompt(std::string(text) + "  Press any key to continue.", true,
                       colours().windowAttr);
}

// Names are shown and compared in lower case; only ASCII letters change.
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view nameOf(const PickEntry& e) { return std::string_view(e.name); }

// With ByTime a larger packed date/time comes first, so the newest file leads; any order other
// than ByTime or BySize falls through to the byte comparison of names.
bool sortsBefore(const PickEntry& a, const PickEntry& b, SortMethod order) {
    switch (order) {
    case SortMethod::ByTime: return a.time > b.time;
    case SortMethod::BySize: return a.size < b.size;
    default: return std::strcmp(a.name, b.name) < 0;   // strcmp compares bytes as unsigned
    }
}

// Keeps only the last two decimal digits, zero-padded: 1995 gives "95" and 5 gives "05".
std::string twoDigits(unsigned v) { return plat::padLeft(plat::longToString(v % 100), 2, '0'); }

// The first n characters of a name (the whole name when it is shorter).
std::string_view startOf(const PickEntry& e, size_t n) { return nameOf(e).substr(0, n); }

// Milliseconds since midnight from the clock's fields; 01:02:03.45 gives ((62)*60+3)*1000+450 =
// 3723450.
long long msOfDay(const plat::ClockTime& c) {
    return ((c.hour * 60LL + c.minute) * 60 + c.second) * 1000 + c.hundredths * 10;
}

// A clock reading below the start means midnight passed: start 23:59:59.00 (86399000) and now 500
// give 86400500-86399000 = 1500 ms.
long long msSince(long long then) {
    long long now = msOfDay(plat::Terminal::get().clock());
    if (now < then) now += 24LL * 60 * 60 * 1000;   // past midnight
    return now - then;
}

}  // namespace

// ---- Entries ----------------------------------------------------------------------------

EntryKind kindOf(const PickEntry& e) {
    // "c:\" has three characters with ':' in the middle and is a drive; "..\" is also three
    // characters but has '.' there, so it falls to the directory test.
    std::string_view n = nameOf(e);
    if (n.size() == 3 && n[1] == ':' && n[2] == '\\') return EntryKind::Drive;
    if (!n.empty() && n.back() == '\\') return EntryKind::Directory;
    return EntryKind::File;
}

PickEntry makeEntry(std::string_view name, uint32_t time, uint32_t size) {
    PickEntry e;
    // The name is cut to 13 characters so the terminating zero always fits in the 14-byte field.
    size_t n = std::min(name.size(), sizeof e.name - 1);
    std::memcpy(e.name, name.data(), n);
    e.name[n] = '\0';
    e.time = time;
    e.size = size;
    return e;
}

size_t entryCapacity(long long freeBytes) {
    constexpr long long record = sizeof(PickEntry);
    if (freeBytes < 0) return kMaxEntries;   // the host cannot tell: memory is not short
    // Example with record size R: free = reserve + 1.5R leaves n = 1, which is below 2, so the
    // result is 0 and the caller reports a memory shortage.
    long long usable = freeBytes - kReserveBytes;
    if (usable > static_cast<long long>(kMaxEntries) * record) return kMaxEntries;
    if (usable < 0) return 0;
    long long n = usable / record;
    return n < 2 ? 0 : static_cast<size_t>(n);
}

void sortEntries(PickEntry* e, size_t count, SortMethod order) {
    if (count < 2) return;
    // Pending ranges on a stack of our own. The larger half is pushed and the smaller one
    // sorted at once, so the stack never holds more than log2(count) ranges.
    struct Range {
        long lo, hi;
    };
    Range stack[64];
    int top = 0;
    // The whole range is the first pending range; count is at least 2 here, so hi is at least 1.
    stack[top++] = {0, static_cast<long>(count) - 1};
    while (top > 0) {
        Range r = stack[--top];
        while (r.lo < r.hi) {
            // The pivot is copied by value because the swaps below move array elements, and a
            // reference would change under the scans.
            const PickEntry pivot = e[r.lo + (r.hi - r.lo) / 2];
            // A Hoare partition: i runs up past entries that sort before the pivot, j runs down
            // past entries that sort after it, and out-of-place pairs are swapped, so each scan
            // stops at the pivot value or earlier.
            long i = r.lo, j = r.hi;
            do {
                while (sortsBefore(e[i], pivot, order)) ++i;
                while (sortsBefore(pivot, e[j], order)) --j;
                if (i <= j) {
                    std::swap(e[i], e[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Now lo..j and i..hi remain.
            if (j - r.lo < r.hi - i) {
                if (i < r.hi) stack[top++] = {i, r.hi};
                r.hi = j;
            } else {
                if (r.lo < j) stack[top++] = {r.lo, j};
                r.lo = i;
            }
        }
    }
}

std::string entryLine(const PickEntry& e) {
    std::string_view n = nameOf(e);
    std::string line;
    switch (kindOf(e)) {
    case EntryKind::Drive:
        // A drive shows its letter in upper case with a colon, padded to 18 columns, followed by
        // "<DRV>".
        line = " " + plat::padRight(std::string(1, static_cast<char>(plat::upCase(
                                        static_cast<uint8_t>(n[0])))) + ":",
                                    18) + "<DRV>";
        break;
    case EntryKind::Directory: line = " " + plat::padRight(n, 18) + "<dir>"; break;
    case EntryKind::File: {
        size_t dot = n.find('.');
        std::string_view base = n.substr(0, dot);
        // A name without a dot has an empty extension and the whole name as its base.
        std::string_view ext = dot == std::string_view::npos ? std::string_view() : n.substr(dot + 1);
        // The FAT packed format: the date word holds years since 1980 in bits 9-15, the month in
        // bits 5-8 and the day in bits 0-4; the time word holds the hour in 11-15, the minute in
        // 5-10 and seconds/2 in 0-4.
        const unsigned date = e.time >> 16, time = e.time & 0xFFFF;
        const unsigned year = ((date >> 9) & 0x7F) + 1980;
        // The pieces add up to 1+8+1+3+2+8+2+8+2+8 = 43 columns, which the final padCut widens to
        // kListWidth.
        line = " " + plat::padCut(base, 8) + " " + plat::padCut(ext, 3) + "  " +
               plat::longToStringWidth(e.size, 8) + "  " + twoDigits((date >> 5) & 0x0F) + "-" +
               twoDigits(date & 0x1F) + "-" + twoDigits(year) + "  " + twoDigits(time >> 11) +
               ":" + twoDigits((time >> 5) & 0x3F) + ":" + twoDigits((time & 0x1F) * 2);
        break;
    }
    }
    return plat::padCut(line, kListWidth);
}

// ---- The view ---------------------------------------------------------------------------

PickView makeView(int entries) {
    PickView v;
    v.entries = entries;
    // There is at least one list row even for an empty list.
    v.visibleRows = std::clamp(entries, 1, kMaxVisibleRows);
    // Centres the window on the screen but never above row 4: 18 rows give (3)/2+2 = 3, which is
    // raised to 4; 5 rows give 16/2+2 = 10.
    v.windowTop = std::max(4, (21 - v.visibleRows) / 2 + 2);
    return v;
}

// Example: 20 entries, 18 rows, currentEntry 19 and barRow 5 would show entries up to 32, so
// barRow becomes 18+19-20 = 17 and the window shows entries 3..20.
void clampView(PickView& v) {
    v.currentEntry = std::clamp(v.currentEntry, 1, std::max(1, v.entries));
    // With currentEntry 3 on barRow 5 the window would start at entry -1, so the bar moves up to
    // row 3 and the window starts at entry 1.
    if (v.currentEntry < v.barRow) v.barRow = v.currentEntry;
    if (v.currentEntry + v.visibleRows - v.barRow > v.entries)
        v.barRow = v.visibleRows + v.currentEntry - v.entries;
    v.barRow = std::clamp(v.barRow, 1, v.visibleRows);
}

int thumbRow(const PickView& v) {
    if (v.entries < 1) return 1;
    // round(visibleRows * currentEntry / entries), halves rounded up
    long long r = (2LL * v.visibleRows * v.currentEntry + v.entries) / (2LL * v.entries);
    return static_cast<int>(std::clamp<long long>(r, 1, v.visibleRows));
}

void moveUp(PickView& v) {
    // The bar and the entry move separately: when the bar is already on row 1, the entry still
    // goes back, which scrolls the list by one.
    if (v.barRow > 1) --v.barRow;
    if (v.currentEntry > 1) --v.currentEntry;
}

void moveDown(PickView& v) {
    if (v.barRow < v.visibleRows) ++v.barRow;
    if (v.currentEntry < v.entries) ++v.currentEntry;
}

void moveHome(PickView& v) {
    v.currentEntry = 1;
    v.barRow = 1;
}

void moveEnd(PickView& v) {
    v.currentEntry = v.entries;
    v.barRow = v.visibleRows;
}

void movePageUp(PickView& v) {
    // barRow is left as it is; clampView, run after every key, pulls it back into range.
    v.currentEntry -= v.visibleRows;
    if (v.currentEntry <= 0) moveHome(v);
}

void movePageDown(PickView& v) {
    v.currentEntry += v.visibleRows;
    if (v.currentEntry > v.entries) moveEnd(v);
}

void jumpToRow(PickView& v, int screenRow) {
    // Proportional jump: 100 entries, 18 rows, windowTop 4 and a click on row 13 (list row 10)
    // give (2000+18)/36 = 56, and the bar goes to row min(9, 56) = 9.
    long long r = (2LL * v.entries * (screenRow - v.windowTop + 1) + v.visibleRows) /
                  (2LL * v.visibleRows);
    v.currentEntry = static_cast<int>(std::clamp<long long>(r, 1, v.entries));
    v.barRow = std::min(v.visibleRows / 2, v.currentEntry);
}

void moveToEntry(PickView& v, int entry) {
    // The bar moves by the same distance as the entry, so a target already on screen is reached
    // without scrolling; otherwise the bar is re-centred and the view scrolls.
    v.barRow += entry - v.currentEntry;
    v.currentEntry = entry;
    if (v.barRow < 1 || v.barRow > v.visibleRows) v.barRow = v.visibleRows / 2;
}

void startOnEntry(PickView& v, int entry) {
    v.currentEntry = entry;
    // The bar sits halfway down the window, or on the entry's own row when the entry is nearer the
    // top than that.
    v.barRow = std::min(v.visibleRows / 2, v.currentEntry);
    clampView(v);
}

// ---- Type-ahead -------------------------------------------------------------------------

bool isTypeAheadChar(uint8_t c) {
    // Only lower-case letters are tested, because typedOrCode lowers a typed letter before it gets
    // here.
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!#$&()-.:@_`{}~", c) != nullptr;
}

int typeAheadTarget(const PickEntry* e, int count, int sortedCount, SortMethod order,
                    int currentEntry, std::string_view text) {
    const size_t n = text.size();
    if (order == SortMethod::ByName) {
        // The name-sorted part: walk on from the bar when its name still sorts before the text.
        if (sortedCount > 0) {
            // The walk goes on from the bar only while the bar's prefix still sorts before the
            // text, as when "a" grows to "ab"; otherwise it restarts at the first entry.
            int i = currentEntry >= 1 && currentEntry < sortedCount &&
                            startOf(e[currentEntry - 1], n) < text
                        ? currentEntry
                        : 1;
            while (i < sortedCount && startOf(e[i - 1], n) < text) ++i;
            // An equal prefix is a hit; a larger one means no sorted name starts with the text.
            if (startOf(e[i - 1], n) == text) return i;
        }
        // The drive entries after it are in letter order; look at them in turn.
        for (int i = sortedCount + 1; i <= count; ++i)
            if (startOf(e[i - 1], n) == text) return i;
        return 0;
    }
    // Time and size orders give no name order, so every entry is compared from the first one.
    for (int i = 1; i <= count; ++i)
        if (startOf(e[i - 1], n) == text) return i;
    return 0;
}

// ---- Picking and peeking ----------------------------------------------------------------

std::string pickResult(std::string_view listedDirectory, const PickEntry& e) {
    const EntryKind kind = kindOf(e);
    if (kind == EntryKind::Drive) return std::string(nameOf(e));
    std::string result = plat::addBackSlash(listedDirectory) + std::string(nameOf(e));
    // No default extension may be added to a file picked without one.
    if (kind == EntryKind::File && nameOf(e).find('.') == std::string_view::npos) result += '.';
    return result;
}

int peekLines(std::string_view path, std::string lines[3]) {
    // Cleared first so that a file that cannot be opened leaves three empty lines and the result
    // 0.
    for (int i = 0; i < 3; ++i) lines[i].clear();
    plat::DosFile f;
    if (f.open(path, plat::DosFile::Mode::Read) != 0) return 0;
    plat::LineReader reader(f, 4096);
    int got = 0;
    while (got < 3) {
        const plat::LineReader::Status st = reader.next(lines[got], 80);
        // An over-long line still counts as one of the three; any other status, such as the end of
        // the file, ends the reading.
        if (st != plat::LineReader::Status::Line && st != plat::LineReader::Status::TooLong) break;
        ++got;
    }
    // Lines from the one that stopped the reading onward are cleared, since the failed read may
    // have put text into it.
    for (int i = got; i < 3; ++i) lines[i].clear();
    return got;
}

// ---- The window -------------------------------------------------------------------------

namespace {

// The block is owned here and freed with the list. add does not check capacity, so each caller
// checks count against capacity first, and at counts from 1.
struct EntryList {
    std::unique_ptr<PickEntry[]> block;
    size_t capacity = 0;
    int count = 0;
    int sortedCount = 0;   // entries kept in name order (all but the drives) with ByName

    void add(std::string_view name, uint32_t time = 0, uint32_t size = 0) {
        block[count++] = makeEntry(name, time, size);
    }
    const PickEntry& at(int index) const { return block[index - 1]; }   // from 1
};

enum class ListResult { Listed, Failed };

// Steps 4 to 10 of the listing: files by mask, parent, directories, drives, the sort.
ListResult readDirectory(const Session& s, const std::string& directory, EntryList& list) {
    const size_t n = list.capacity;
    const SortMethod order = s.cfg.currentSortOrder;
    const std::string limitMessage = "Only first " + plat::longToString(static_cast<long long>(n)) +
                                     " files shown.";
    plat::SearchRec rec;
    {
        plat::FindState find;
        int r = plat::findFirst(directory + s.cfg.fileMask, 0, rec, find);
        bool limit = false;
        while (r == plat::dosError::Ok) {
            // Files stop one short of the capacity, so the parent entry added below without a
            // check always fits.
            if (static_cast<size_t>(list.count) >= n - 1) {   // one more match is left out
                limit = true;
                break;
            }
            // A size beyond 32 bits is stored as the largest 32-bit value.
            const uint32_t size =
                rec.size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(rec.size);
            list.add(lowerCase(rec.name), rec.time, size);
            r = plat::findNext(rec, find);
        }
        if (limit) {
            pressAnyKey(limitMessage);
        } else if (r != plat::dosError::NoMoreFiles && r != plat::dosError::PathNotFound &&
                   r != plat::dosError::FileNotFound) {
            // A mask without wildcards that names no file ends with "file not found": that is
            // an empty listing too, not a broken path.
            pressAnyKey("Path error.");
            return ListResult::Failed;
        }
    }
    const int files = list.count;
    // For time or size order the files are sorted on their own, so they stay ahead of the parent
    // and directories appended next.
    if (order != SortMethod::ByName && files >= 2) sortEntries(list.block.get(), files, order);

    if (directory.size() > 3) list.add("..\\");
    {
        plat::FindState find;
        int r = plat::findFirst(directory + "*.*", plat::attr::Directory, rec, find);
        bool limit = false;
        while (r == plat::dosError::Ok) {
            if ((rec.attr & plat::attr::Directory) && rec.name != "." && rec.name != "..") {
                // Directories may use every remaining slot; a later directory then gives the same
                // "Only first" message.
                if (static_cast<size_t>(list.count) >= n) {
                    limit = true;
                    break;
                }
                list.add(lowerCase(rec.name) + "\\");
            }
            r = plat::findNext(rec, find);
        }
        if (limit) pressAnyKey(limitMessage);
    }
    // The parent and the directories after the files are sorted by name as a group, whatever the
    // file order is.
    if (order != SortMethod::ByName && list.count - files >= 2)
        sortEntries(list.block.get() + files, list.count - files, SortMethod::ByName);

    // Set before the drives are added, so the drives stay outside both the name sort and the
    // halving search in entryNamed.
    list.sortedCount = list.count;
    const char startDrive = plat::currentDrive();
    for (char d = 'A'; d <= 'Z' && static_cast<size_t>(list.count) < n; ++d) {
        // A drive is listed only when selecting it succeeds and the current drive then reports
        // that letter.
        if (plat::selectDrive(d) == plat::dosError::Ok && plat::currentDrive() == d)
            list.add(std::string(1, static_cast<char>(d - 'A' + 'a')) + ":\\");
    }
    // The drive probe changes the current drive, so the starting drive is restored.
    plat::selectDrive(startDrive);

    // By name, files, parent and directories fall together in byte order; the drive entries
    // stay after them in letter order.
    if (order == SortMethod::ByName) sortEntries(list.block.get(), list.sortedCount, order);
    return ListResult::Listed;
}

class Window {
public:
    // Holds references to the session, the directory and the list, so all three must outlive the
    // Window, as the locals of pickFile do.
    Window(Session& s, const std::string& directory, const EntryList& list)
        : s_(s), dir_(directory), list_(list), v_(makeView(list.count)) {}

    PickView& view() { return v_; }

    void draw() {
        plat::Screen& scr = screen();
        const common::ColourSet& c = colours();
        // bottom is the frame's lower line, one row below the last list row.
        const int top = v_.windowTop, bottom = v_.windowTop + v_.visibleRows;
        // The rows below are blanked first: with 18 list rows the frame's bottom line, with
        // its down arrow, lies on the help line and must stay visible.
        common::showHelpLine("");
        scr.fill(23, 1, 23, 80, ' ', c.normalAttr);
        scr.fill(common::kPromptRow, 1, common::kPromptRow, 80, ' ', c.normalAttr);
        common::drawWindow(kFrameLeft, top - 1, kFrameRight, bottom, dir_, true);
        scr.writeText(top - 1, kBarColumn, std::string(1, char(kUpArrow)), c.frameAttr);
        scr.writeText(bottom, kBarColumn, std::string(1, char(kDownArrow)), c.frameAttr);
        scr.fillAttr(top, kShadowColumn, bottom, kShadowColumn, c.shadowAttr);
        // The shadow under the frame is drawn only when it would land above the help row.
        if (bottom + 1 < common::kHelpRow)
            scr.fillAttr(bottom + 1, kFrameLeft + 2, bottom + 1, kShadowColumn, c.shadowAttr);
        drawRows();
    }

    // All list rows in the window colour, and the scroll bar with its thumb.
    void drawRows() {
        plat::Screen& scr = screen();
        const common::ColourSet& c = colours();
        // The entry on list row 1; clampView keeps first..first+visibleRows-1 within 1..entries.
        const int first = v_.currentEntry - v_.barRow + 1;
        const int thumb = thumbRow(v_);
        for (int r = 1; r <= v_.visibleRows; ++r) {
            const int row = v_.windowTop + r - 1;
            scr.writeText(row, kListColumn, entryLine(list_.at(first + r - 1)), c.windowAttr);
            scr.writeText(row, kBarColumn,
                          std::string(1, char(r == thumb ? kThumb : plat::kFrameVertical)),
                          c.frameAttr);
        }
    }

    void highlightBar() {
        const common::ColourSet& c = colours();
        uint8_t a = c.selectedAttr;
        switch (kindOf(list_.at(v_.currentEntry))) {
        case EntryKind::Directory: a = c.selectedHotAttr; break;
        case EntryKind::Drive: a = c.selectedDriveAttr; break;
        case EntryKind::File: break;
        }
        // Only the colours of the bar row change; drawRows repaints all rows in the window colour
        // on the next pass, which removes the old bar.
        screen().setAttr(v_.windowTop + v_.barRow - 1, kListColumn, kListWidth, a);
    }

    void showTrack(const std::string& text) {
        const std::string shown = text.empty() ? std::string() : "Track:" + text;
        screen().writeText(common::kHelpRow, kTrackColumn, plat::padCut(shown, kTrackWidth),
                           colours().normalAttr);
    }

    // Waits for a key or a click; the type-ahead text disappears after 2 seconds of quiet.
    common::Command read() {
        plat::Terminal& t = plat::Terminal::get();
        showTrack(track_);
        if (!track_.empty()) {
            // Waits only for the rest of the two seconds: text typed 1500 ms ago gets a 500 ms
            // wait, and a timeout clears the text before the normal read.
            const long long left = kTrackClearMs - msSince(trackMs_);
            std::optional<plat::KeyWord> key;
            if (left > 0) key = t.readKeyTimeout(static_cast<int>(left));
            if (key) return common::translateKey(*key, t.mouseCol(), t.mouseRow());
            track_.clear();
            showTrack(track_);
        }
        return common::readCommand();
    }

    void typeAhead(char ch) {
        // A pause over one second starts a new text, as does a ninth character: after "abcdefgh"
        // the key "i" gives "i".
        if ((!track_.empty() && msSince(trackMs_) > kTrackRestartMs) ||
            track_.size() >= kTrackLength)
            track_.clear();
        track_ += ch;
        trackMs_ = msOfDay(plat::Terminal::get().clock());
        showTrack(track_);
        const int target = typeAheadTarget(list_.block.get(), list_.count, list_.sortedCount,
                                           s_.cfg.currentSortOrder, v_.currentEntry, track_);
        if (target > 0) moveToEntry(v_, target);
    }

    void endTrack() {
        track_.clear();
        showTrack(track_);
    }

    // The command a key stands for here: F10 is Esc, a letter counts in lower case, and a
    // character a name can hold moves by type-ahead (0: nothing more to do). Any other key
    // ends the type-ahead text.
    int typedOrCode(common::Command& c) {
        int code = c.code == common::cmd::F10 ? common::cmd::Esc : c.code;
        if (c.ch) {
            if (c.ch >= 'A' && c.ch <= 'Z') c.ch = static_cast<uint8_t>(c.ch - 'A' + 'a');
            // A typed character replaces the key's command code, so a character that is not
            // type-ahead, such as the space bar, reaches pickFile as its own code and does nothing
            // there.
            code = c.ch;
        }
        if (c.ch && isTypeAheadChar(c.ch)) {
            typeAhead(static_cast<char>(c.ch));
            return 0;
        }
        endTrack();
        return code;
    }

    void peek() {
        if (kindOf(list_.at(v_.currentEntry)) != EntryKind::File) return;
        std::string lines[3];
        // dir_ ends in a backslash, so the entry name is joined to it directly.
        peekLines(dir_ + std::string(nameOf(list_.at(v_.currentEntry))), lines);
        for (int i = 0; i < 3; ++i)
            screen().writeText(23 + i, 1, plat::padCut(lines[i], 80), colours().normalAttr);
        // Marks rows 23 to 25 as holding peek text, so clearPeek blanks them after the next
        // command.
        peekUp_ = true;
    }

    void clearPeek() {
        if (!peekUp_) return;
        screen().fill(23, 1, 25, 80, ' ', colours().normalAttr);
        peekUp_ = false;
    }

    // The sort question; true when the order changed.
    bool askSort() {
        plat::Screen& scr = screen();
        const common::ColourSet& c = colours();
        scr.writeText(23, 55, "[N]ame  [S]ize  [T]ime", c.normalAttr);
        common::showPrompt("Sort files by? ", false, c.windowAttr);
        SortMethod& order = s_.cfg.currentSortOrder;
        std::string word = order == SortMethod::ByTime   ? "TIME"
                           : order == SortMethod::BySize ? "SIZE"
                                                         : "NAME";
        WbFieldOptions o;
        o.kind = WbFieldKind::Sort;
        // The user edits the order word in a Sort-kind field on the prompt row, starting from the
        // current order.
        const common::Command end = wbEditField(word, 18, common::kPromptRow, 9, 9, o);
        scr.fill(23, 1, 23, 80, ' ', c.normalAttr);
        scr.fill(common::kPromptRow, 1, common::kPromptRow, 80, ' ', c.normalAttr);
        if (end.code == common::cmd::Esc) return false;
        const SortMethod chosen = word == "TIME"   ? SortMethod::ByTime
                                  : word == "SIZE" ? SortMethod::BySize
                                                   : SortMethod::ByName;
        // Only a real change returns true; pickFile then ends with F9 so the directory is listed
        // again in the new order.
        if (chosen == order) return false;
        order = chosen;
        return true;
    }

private:
    Session& s_;
    const std::string& dir_;
    const EntryList& list_;
    PickView v_;
    std::string track_;
    long long trackMs_ = 0;
    bool peekUp_ = false;
};

// Enter, the four command keys and any user-program command all pick the entry under the bar.
bool isPickCommand(int code) {
    return code == common::cmd::Enter || code == command::Check || code == command::Analyze ||
           code == command::Browse || code == command::Edit || isUserProgramCommand(code);
}

// A left click on the menu bar while the window is open: the command of the item clicked.
int menuClick(int column) {
    struct Area {
        int from, to, code;
    };
    // Column ranges of the menu items on screen row 1; a click in a gap between them gives 0.
    static const Area areas[] = {
        {17, 23, common::cmd::F3},   {25, 32, command::Check}, {34, 43, command::Analyze},
        {45, 53, command::Browse},   {55, 61, command::Edit},  {63, 69, common::cmd::F9},
        {72, 80, common::cmd::Esc}};
    for (const Area& a : areas)
        if (column >= a.from && column <= a.to) return a.code;
    return 0;
}

// What a left click does; may move the view itself (then the result is 0).
int leftClick(const Session& s, PickView& v, int column, int row) {
    using namespace common::cmd;
    // Here bottom is the last list row, unlike in draw.
    const int top = v.windowTop, bottom = v.windowTop + v.visibleRows - 1;
    if (row == 1) return menuClick(column);
    if (row == 2) return common::programBarCommandAt(s.cfg, column);
    if (column == kBarColumn) {
        if (row == top - 1) return Up;
        if (row == bottom + 1) return Down;
        if (row == top) return Home;
        if (row == bottom) return End;
        // A click on a middle row of the bar column other than the thumb jumps; clicking the thumb
        // does nothing.
        if (row > top && row < bottom && row - top + 1 != thumbRow(v)) jumpToRow(v, row);
        return 0;
    }
    // A click on the frame's top-left corner closes the window like Esc.
    if (row == top - 1 && column == kFrameLeft) return Esc;
    if (row >= top && row <= bottom && column >= kListColumn &&
        column < kListColumn + kListWidth) {
        const int clicked = row - top + 1;
        // A second click on the bar picks; any other list row moves the entry and the bar by the
        // same amount, which stays within the entries on screen.
        if (clicked == v.barRow) return Enter;
        v.currentEntry += clicked - v.barRow;
        v.barRow = clicked;
    }
    return 0;
}

// The entry named name (from 1), or 0. A list in name order is searched by halves.
int entryNamed(const EntryList& list, SortMethod order, const std::string& name) {
    if (order == SortMethod::ByName) {
        const PickEntry* first = list.block.get();
        const PickEntry* last = first + list.sortedCount;
        // A halving search over the sorted part only; the drives after it are not searched in name
        // order.
        const PickEntry* p = std::lower_bound(
            first, last, name,
            [](const PickEntry& e, const std::string& wanted) { return nameOf(e) < wanted; });
        return p != last && nameOf(*p) == name ? static_cast<int>(p - first) + 1 : 0;
    }
    for (int i = 1; i <= list.count; ++i)
        if (nameOf(list.at(i)) == name) return i;
    return 0;
}

// The entry to start on: the last file named, when the list shows its directory; else 0.
int lastFileEntry(const Session& s, const std::string& directory, const EntryList& list) {
    std::string wanted = lowerCase(plat::justFileName(s.cfg.lastFile));
    // pickResult adds a dot to a file picked without an extension, so "C:\LISP\A." must be
    // searched as "a".
    if (!wanted.empty() && wanted.back() == '.') wanted.pop_back();
    // Directories are compared case-insensitively; a list of another directory starts at the first
    // entry.
    if (wanted.empty() || plat::upCase(directory) != plat::upCase(s.cfg.sourceDirectory))
        return 0;
    return entryNamed(list, s.cfg.currentSortOrder, wanted);
}

// The list block, sized by what the host says is free; false, said on the screen, when too
// little is.
bool reserveList(EntryList& list) {
    list.capacity = entryCapacity(plat::availableMemory());
    // With capacity 0 no block is allocated, and a failed nothrow allocation also leaves the block
    // empty; both lead to the message.
    if (list.capacity > 0) list.block.reset(new (std::nothrow) PickEntry[list.capacity]);
    if (!list.block) pressAnyKey("Insufficient memory.");
    return list.block != nullptr;
}

}  // namespace

bool pickFile(Session& s, const std::string& directory, std::string& result, int& endKey) {
    using namespace common::cmd;
    plat::Terminal& t = plat::Terminal::get();
    // Keys typed before the window opened are discarded, so they do not act on the new list.
    t.discardKeys();
    // Esc is set up front, so every false return reports Esc.
    endKey = Esc;

    EntryList list;   // given back on every return
    if (!reserveList(list)) return false;

    if (readDirectory(s, directory, list) == ListResult::Failed) return false;
    if (list.count == 0) {
        pressAnyKey("No matches found in file directory.");
        return false;
    }

    Window w(s, directory, list);
    PickView& v = w.view();
    // Starts on the last file named when this directory shows it; otherwise the view stays on
    // entry 1.
    if (const int found = lastFileEntry(s, directory, list)) startOnEntry(v, found);
    screen().setCursorShape(plat::kCursorHidden);
    w.draw();

    for (;;) {
        w.highlightBar();
        // The mouse pointer is shown only while waiting for input and is hidden again before
        // anything is drawn.
        if (s.st.mouseActive) t.mouseShow();
        common::Command c = w.read();
        if (s.st.mouseActive) t.mouseHide();
        // Peek text stays on screen only until the next command arrives.
        w.clearPeek();

        int code = w.typedOrCode(c);
        if (code == LeftClick) code = leftClick(s, v, c.column, c.row);
        // A right click peeks like F3.
        if (code == RightClick) code = F3;

        switch (code) {
        case Esc: return false;
        case F3: w.peek(); break;
        case F9:
            if (w.askSort()) {
                result = directory;
                endKey = F9;
                return true;
            }
            break;
        case Up: moveUp(v); break;
        case Down: moveDown(v); break;
        case PgUp: movePageUp(v); break;
        case PgDn: movePageDown(v); break;
        case Home: moveHome(v); break;
        case End: moveEnd(v); break;
        default:
            if (isPickCommand(code)) {
                const std::string picked =
                    fittedPath(pickResult(directory, list.at(v.currentEntry)));
                if (picked.size() > common::kPathLength) {
                    pressAnyKey("Path string too long.");
                    break;
                }
                result = picked;
                endKey = code;
                return true;
            }
            break;   // the space bar and anything else: nothing
        }
        // Every movement ends here, so the view is valid again before the rows are redrawn and the
        // bar is highlighted on the next pass.
        clampView(v);
        w.drawRows();
    }
}

}  // namespace wb
