// The pick window's rules without a screen: entry lines, the list block's size, the sort,
// the bar's movements, type-ahead, what a pick gives and the peek lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/support/harness.h"
#include "workbench/pickwin.h"

namespace {

using common::SortMethod;
using wb::PickEntry;

// Packed DOS date and time.
uint32_t packed(int year, int month, int day, int hour, int minute, int second) {
    // The date part holds year minus 1980 from bit 9, month from bit 5 and day in the low bits, so
    // 1994-03-07 is 14·512 + 3·32 + 7 = 7271.
    uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
    // Seconds are kept halved, so 09:05:08 is 9·2048 + 5·32 + 4 = 18596; an odd second would read
    // back one less.
    uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
    // The date goes in the high 16 bits and the time in the low 16.
    return date << 16 | time;
}

// Turning a list into its names lets a whole order be compared as one vector of strings.
std::vector<std::string> names(const std::vector<PickEntry>& v) {
    std::vector<std::string> out;
    for (const PickEntry& e : v) out.push_back(e.name);
    return out;
}

TEST(PickEntries, LinesShowFilesDirectoriesAndDrives) {
    struct Case {
        PickEntry entry;
        const char* line;
    };
    // Each line has a blank, the name padded to 8 columns, the extension, the size right-aligned,
    // then the date as mm-dd-yy and the time as hh:mm:ss. Directories show <dir>, and drives show
    // their upper-cased letter and colon with <DRV>.
    const Case cases[] = {
        {wb::makeEntry("door.lsp", packed(1994, 3, 7, 9, 5, 8), 1234),
         " door     lsp      1234  03-07-94  09:05:08 "},
        {wb::makeEntry("readme", packed(2024, 12, 31, 23, 59, 58), 0),
         " readme               0  12-31-24  23:59:58 "},
        {wb::makeEntry("a.b", packed(1980, 1, 1, 0, 0, 0), 99999999),
         " a        b    99999999  01-01-80  00:00:00 "},
        // A size that does not fit its 8 columns pushes the line, which stays 44 wide.
        {wb::makeEntry("big.dat", packed(2001, 2, 3, 4, 5, 6), 4000000000u),
         " big      dat  4000000000  02-03-01  04:05:0"},
        {wb::makeEntry("sub\\"), " sub\\              <dir>                    "},
        {wb::makeEntry("..\\"), " ..\\               <dir>                    "},
        {wb::makeEntry("c:\\"), " C:                <DRV>                    "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wb::entryLine(c.entry), c.line) << c.entry.name;
        // The length is checked apart from the text so the overflowing-size case also proves the
        // line is cut back to 44.
        EXPECT_EQ(wb::entryLine(c.entry).size(), 44u);
    }
}

TEST(PickEntries, KindsAndATwelveCharacterDirectoryKeepsItsBackslash) {
    EXPECT_EQ(wb::kindOf(wb::makeEntry("x.lsp")), wb::EntryKind::File);
    EXPECT_EQ(wb::kindOf(wb::makeEntry("..\\")), wb::EntryKind::Directory);
    EXPECT_EQ(wb::kindOf(wb::makeEntry("z:\\")), wb::EntryKind::Drive);
    // With its backslash the name is 13 characters, and it must come back whole and still count as
    // a Directory.
    PickEntry longDir = wb::makeEntry("abcdefgh.ext\\");
    EXPECT_STREQ(longDir.name, "abcdefgh.ext\\");
    EXPECT_EQ(wb::kindOf(longDir), wb::EntryKind::Directory);
    // The pick appends the entry name to the directory exactly as stored, keeping its lower case.
    EXPECT_EQ(wb::pickResult("C:\\A\\", longDir), "C:\\A\\abcdefgh.ext\\");
}

TEST(PickEntries, CapacityFollowsFreeMemory) {
    const long long rec = sizeof(PickEntry);
    struct Case {
        long long freeBytes;
        size_t expected;
    };
    // The cases show a 4096-byte reserve, whole entries from what is left, a cap of 1000 and 0
    // below two entries. For example, 4096 + 501·rec − 1 bytes give 500, because the last entry
    // does not fit.
    const Case cases[] = {
        {-1, 1000},                          // the host cannot tell
        {1LL << 34, 1000},
        {4096 + 1000 * rec + 1, 1000},
        {4096 + 500 * rec + rec - 1, 500},
        {4096 + 2 * rec, 2},
        {4096 + 2 * rec - 1, 0},             // fewer than 2 entries
        {4000, 0},                           // less than the reserve
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(wb::entryCapacity(c.freeBytes), c.expected) << c.freeBytes;
}

TEST(PickSort, ThreeOrders) {
    // Under ByName the parent entry comes first, "_x" precedes "a" and "a.lsp" precedes "a\", as
    // '.' (46) < '\' (92) < '_' (95) < 'a' (97) in ASCII.
    std::vector<PickEntry> v = {
        wb::makeEntry("b.lsp", packed(1995, 1, 1, 0, 0, 0), 30),
        wb::makeEntry("a.lsp", packed(1997, 1, 1, 0, 0, 0), 10),
        wb::makeEntry("..\\"),
        wb::makeEntry("_x.lsp", packed(1996, 6, 1, 12, 0, 0), 20),
        wb::makeEntry("a\\"),
    };
    std::vector<PickEntry> byName = v;
    wb::sortEntries(byName.data(), byName.size(), SortMethod::ByName);
    EXPECT_EQ(names(byName), (std::vector<std::string>{"..\\", "_x.lsp", "a.lsp", "a\\", "b.lsp"}));

    // The time and size orders are checked on files only, entries 0, 1 and 3.
    std::vector<PickEntry> files(v.begin(), v.begin() + 2);
    files.push_back(v[3]);
    std::vector<PickEntry> byTime = files;
    // ByTime puts the newest first: 1997, 1996, 1995.
    wb::sortEntries(byTime.data(), byTime.size(), SortMethod::ByTime);
    EXPECT_EQ(names(byTime), (std::vector<std::string>{"a.lsp", "_x.lsp", "b.lsp"}));
    std::vector<PickEntry> bySize = files;
    // BySize puts the smallest first: 10, 20, 30.
    wb::sortEntries(bySize.data(), bySize.size(), SortMethod::BySize);
    EXPECT_EQ(names(bySize), (std::vector<std::string>{"a.lsp", "_x.lsp", "b.lsp"}));
}

TEST(PickSort, LargeListsWithManyEqualKeysComeOutOrdered) {
    // A fixed seed gives the same lists on every run.
    std::mt19937 rng(7);
    for (SortMethod order : {SortMethod::ByName, SortMethod::ByTime, SortMethod::BySize}) {
        for (int shape = 0; shape < 3; ++shape) {
            std::vector<PickEntry> v;
            for (int i = 0; i < 5000; ++i) {
                // The shapes are heavy ties (50 keys over 5000 entries, about 100 each), already
                // ascending, and descending.
                int key = shape == 0 ? static_cast<int>(rng() % 50)   // many equal keys
                        : shape == 1 ? i                               // already in order
                                     : 5000 - i;                       // reversed
                // Adding 100000 makes every name "f" plus six digits, so name order matches key
                // order; time and size are both the key.
                v.push_back(wb::makeEntry("f" + std::to_string(100000 + key),
                                          static_cast<uint32_t>(key), static_cast<uint32_t>(key)));
            }
            std::vector<std::string> before = names(v);
            wb::sortEntries(v.data(), v.size(), order);
            // The predicate restates each order: time descending, size ascending, name by byte
            // comparison. is_sorted with a strict comparison accepts equal neighbours, so
            // stability is not required.
            auto inOrder = [&](const PickEntry& a, const PickEntry& b) {
                switch (order) {
                case SortMethod::ByTime: return a.time > b.time;
                case SortMethod::BySize: return a.size < b.size;
                default: return std::string(a.name) < std::string(b.name);
                }
            };
            EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), inOrder)) << int(order) << shape;
            std::vector<std::string> after = names(v);
            // Sorting both name lists before comparing checks that the result is a permutation of
            // the input.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after);   // nothing lost or doubled
        }
    }
}

TEST(PickView, Geometry) {
    struct Case {
        int entries, visibleRows, windowTop;
    };
    // The window shows up to 18 rows, and its top screen row moves down as it shrinks: 12 for one
    // entry, 11 for two, 10 for five, 4 from 17 entries on.
    const Case cases[] = {{1, 1, 12}, {2, 2, 11}, {5, 5, 10}, {17, 17, 4}, {18, 18, 4},
                          {1000, 18, 4}};
    for (const Case& c : cases) {
        wb::PickView v = wb::makeView(c.entries);
        EXPECT_EQ(v.visibleRows, c.visibleRows) << c.entries;
        EXPECT_EQ(v.windowTop, c.windowTop) << c.entries;
    }
}

// Runs a key sequence on a view: U D H E u (PgUp) d (PgDn), each followed by the clamp.
wb::PickView moved(int entries, const std::string& keys, int current = 1, int bar = 1) {
    wb::PickView v = wb::makeView(entries);
    // Entries and bar rows count from 1, so entry 1 on row 1 is the first line of the window.
    v.currentEntry = current;
    v.barRow = bar;
    for (char k : keys) {
        switch (k) {
        case 'U': wb::moveUp(v); break;
        case 'D': wb::moveDown(v); break;
        case 'H': wb::moveHome(v); break;
        case 'E': wb::moveEnd(v); break;
        case 'u': wb::movePageUp(v); break;
        case 'd': wb::movePageDown(v); break;
        }
        // Each case checks the state after clampView, not the raw move.
        wb::clampView(v);
    }
    return v;
}

TEST(PickView, KeysMoveTheBarAndTheWindow) {
    struct Case {
        int entries;
        const char* keys;
        int current, bar;
    };
    // With 40 entries, "dd" moves the current entry to 19 and then 37, with the bar kept on row 1.
    // A window starting at 37 would pass entry 40, so it is pulled back to start at entry 23,
    // putting the bar on row 37 − 22 = 15. "Euuu" goes 40, 22, 4, then below 1, which acts as
    // Home.
    const Case cases[] = {
        {40, "DDD", 4, 4},
        {40, "DDDU", 3, 3},
        {40, "E", 40, 18},
        {40, "EU", 39, 17},
        {40, "d", 19, 1},          // one page on: the bar keeps its row
        {40, "dd", 37, 15},        // the window may not pass the last entry
        {40, "ddd", 40, 18},       // past the end acts as End
        {40, "Eu", 22, 18},
        {40, "Euuu", 1, 1},        // before the start acts as Home
        {40, "EH", 1, 1},
        {5, "DDDDDDD", 5, 5},
        {5, "d", 5, 5},
        {1, "DUEdu", 1, 1},
    };
    for (const Case& c : cases) {
        wb::PickView v = moved(c.entries, c.keys);
        EXPECT_EQ(v.currentEntry, c.current) << c.entries << " " << c.keys;
        EXPECT_EQ(v.barRow, c.bar) << c.entries << " " << c.keys;
    }
}

TEST(PickView, ThumbJumpAndStartingEntry) {
    struct Thumb {
        int entries, current, row;
    };
    // With 40 entries the cases fit row = (current − 1)·17/39 + 1 in integer division; entry 22
    // gives 21·17/39 = 9, plus 1 = 10.
    for (const Thumb& t : {Thumb{40, 1, 1}, Thumb{40, 40, 18}, Thumb{40, 20, 9}, Thumb{40, 21, 9},
                           Thumb{40, 22, 10}, Thumb{5, 3, 3}, Thumb{1000, 1, 1}}) {
        wb::PickView v = wb::makeView(t.entries);
        v.currentEntry = t.current;
        EXPECT_EQ(wb::thumbRow(v), t.row) << t.entries << " " << t.current;
    }
    // A click on the scroll bar's 9th list row of 18 over 100 entries jumps to entry 50.
    wb::PickView v = wb::makeView(100);
    // windowTop is the screen row of the first list row, so adding 8 clicks the 9th. Over 100
    // entries that lands on entry 50, with the bar on row 9.
    wb::jumpToRow(v, v.windowTop + 8);
    wb::clampView(v);
    EXPECT_EQ(v.currentEntry, 50);
    EXPECT_EQ(v.barRow, 9);
    // Starting on an entry puts the bar mid-window, or lower near the end.
    wb::PickView s = wb::makeView(40);
    wb::startOnEntry(s, 25);
    EXPECT_EQ(s.barRow, 9);
    // Entry 39 cannot sit mid-window, because the window may not pass entry 40 and so starts at
    // 23; the bar goes to 39 − 22 = 17.
    wb::startOnEntry(s, 39);
    EXPECT_EQ(s.barRow, 17);
    // Near the start the window cannot begin before entry 1, so entry 3 keeps the bar on row 3.
    wb::startOnEntry(s, 3);
    EXPECT_EQ(s.barRow, 3);
    // A search result outside the window re-centres the bar.
    wb::PickView m = wb::makeView(40);
    wb::moveToEntry(m, 30);
    wb::clampView(m);
    EXPECT_EQ(m.currentEntry, 30);
    EXPECT_EQ(m.barRow, 9);
    // Entry 33 is already inside the window of entries 22 to 39, so only the bar moves, to 33 − 21
    // = 12.
    wb::moveToEntry(m, 33);
    EXPECT_EQ(m.barRow, 12);
}

TEST(PickTypeAhead, FindsTheFirstEntryStartingWithTheText) {
    std::vector<PickEntry> byName = {
        wb::makeEntry("..\\"),     wb::makeEntry("alpha.lsp"), wb::makeEntry("lib\\"),
        wb::makeEntry("tap.lsp"),  wb::makeEntry("tes.lsp"),   wb::makeEntry("test.lsp"),
        wb::makeEntry("tests.lsp"), wb::makeEntry("zed.lsp"),  wb::makeEntry("c:\\"),
        wb::makeEntry("d:\\")};
    // Only the first 8 entries are in name order; the two drive entries follow unsorted.
    const int count = static_cast<int>(byName.size()), sorted = 8;
    struct Case {
        const char* text;
        int current, expected;
    };
    const Case cases[] = {
        {"t", 1, 4},     {"te", 4, 5},   {"tes", 5, 5},  {"test", 5, 6}, {"tests", 6, 7},
        {"tx", 1, 0},    {"l", 8, 3},    {"..", 5, 1},   {"z", 1, 8},    {"zz", 1, 0},
        {"d:", 1, 10},   {"c", 9, 9},    {"a", 9, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wb::typeAheadTarget(byName.data(), count, sorted, SortMethod::ByName, c.current,
                                      c.text),
                  c.expected)
            << c.text << " from " << c.current;

    // Other orders scan from the first entry.
    std::vector<PickEntry> byTime = {wb::makeEntry("tests.lsp"), wb::makeEntry("abc.lsp"),
                                     wb::makeEntry("test.lsp"), wb::makeEntry("..\\"),
                                     wb::makeEntry("c:\\")};
    // Here the scan starts at entry 1 whatever the current entry is: "test" from 3 gives 1,
    // although entry 3 also matches.
    EXPECT_EQ(wb::typeAheadTarget(byTime.data(), 5, 4, SortMethod::ByTime, 3, "test"), 1);
    EXPECT_EQ(wb::typeAheadTarget(byTime.data(), 5, 4, SortMethod::ByTime, 1, "test."), 3);
    EXPECT_EQ(wb::typeAheadTarget(byTime.data(), 5, 4, SortMethod::BySize, 1, "c:"), 5);
    EXPECT_EQ(wb::typeAheadTarget(byTime.data(), 5, 4, SortMethod::BySize, 1, "q"), 0);
}

TEST(PickTypeAhead, Characters) {
    // Lower-case letters, digits and some punctuation are accepted. Upper case, the blank,
    // backslash, slash, wildcards and separators are refused, and so is 0.
    for (char c : std::string("!#$&()-.0123456789:@_`abcdefghijklmnopqrstuvwxyz{}~"))
        EXPECT_TRUE(wb::isTypeAheadChar(static_cast<uint8_t>(c))) << c;
    for (char c : std::string(" \"%'*+,/;<=>?ABZ[\\]^|"))
        EXPECT_FALSE(wb::isTypeAheadChar(static_cast<uint8_t>(c))) << c;
    EXPECT_FALSE(wb::isTypeAheadChar(0));
}

TEST(PickResults, WhatAPickGives) {
    struct Case {
        const char* entry;
        const char* result;
    };
    const Case cases[] = {
        {"door.lsp", "C:\\LISP\\door.lsp"},
        {"readme", "C:\\LISP\\readme."},   // no default extension may be added later
        {"sub\\", "C:\\LISP\\sub\\"},
        {"..\\", "C:\\LISP\\..\\"},
        {"a:\\", "a:\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wb::pickResult("C:\\LISP\\", wb::makeEntry(c.entry)), c.result) << c.entry;
}

TEST(PickPeek, FirstThreeLinesCutTo80) {
    mirntest::TempDir dir;
    auto dosPath = [&](const std::string& name) {
        // The files are written by host path, but peekLines takes DOS paths, so each name is
        // converted first.
        return plat::toDosPath(dir.file(name)).value_or("");
    };
    const std::string longLine(100, 'x');
    mirntest::writeFile(dir.file("dos.lsp"), "one\r\n" + longLine + "\r\nthree\r\nfour\r\n");
    mirntest::writeFile(dir.file("unix.lsp"), "a\nb\n");
    mirntest::writeFile(dir.file("empty.lsp"), "");
    std::string lines[3];
    // The return value is the number of lines read, at most 3. The fourth line is never read, and
    // the 100-character line comes back cut to 80.
    EXPECT_EQ(wb::peekLines(dosPath("dos.lsp"), lines), 3);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], std::string(80, 'x'));
    EXPECT_EQ(lines[2], "three");
    EXPECT_EQ(wb::peekLines(dosPath("unix.lsp"), lines), 2);
    EXPECT_EQ(lines[1], "b");
    // The line that held "three" after the first call is emptied, so no text is left over from a
    // previous file.
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(wb::peekLines(dosPath("empty.lsp"), lines), 0);
    // An empty file and a missing one both give 0 lines.
    EXPECT_EQ(wb::peekLines(dosPath("missing.lsp"), lines), 0);
}

}  // namespace
