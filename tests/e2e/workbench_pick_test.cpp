// The workbench's pick window as a whole program, headless: golden screens of the listings,
// the limit message, type-ahead, peek and picks, walking into directories and drives, the
// sort question, mouse clicks, and F5 in the window running the real analyzer.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <utime.h>

#include "tests/e2e/workbench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBarColumn = 18;   // first column of a list row

time_t utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

// A sandbox whose C:\LISP holds a few files with known times and sizes, two directories and
// a README without extension. Times are shown in UTC.
struct PickBox : wbtest::Sandbox {
    explicit PickBox(const std::vector<std::string>& programs = {"MIRNWB"})
        : Sandbox(programs) {
        put("DOOR.LSP", "(defun c:door () (princ))\r\n", utc(1994, 3, 7, 9, 5, 8));
        put("EDGE.LSP", "(setq edge 1)\r\n(princ)\r\n", utc(2001, 5, 6, 7, 8, 10));
        put("TEST.LSP",
            ";; first line of test\r\n(defun c:test ()\r\n  (princ \"" + std::string(90, '=') +
                "\"))\r\n(princ)\r\n",
            utc(2023, 11, 30, 18, 0, 0));
        put("TESTS.LSP", "(princ)\r\n", utc(1999, 12, 31, 23, 59, 58));
        put("README", "read me\r\n", utc(2010, 1, 1, 0, 0, 0));
        fs::create_directories(lisp + "/SUB");
        fs::create_directories(lisp + "/OTHER");
        put("SUB/INNER.LSP", "(princ)\r\n", utc(2002, 2, 2, 2, 2, 2));
    }
    void put(const std::string& rel, const std::string& bytes, time_t when) {
        mirntest::writeFile(lisp + "/" + rel, bytes);
        utimbuf t{when, when};
        ::utime((lisp + "/" + rel).c_str(), &t);
    }
    void config(const std::string& lines) { mirntest::writeFile(prog + "/MIRN.CFG", lines); }
    std::map<std::string, std::string> pickEnv() const {
        auto e = env();
        e["TZ"] = "UTC";
        return e;
    }
    mirntest::HeadlessRun pick(const std::string& keys, const std::vector<std::string>& args = {}) {
        return mirntest::runHeadless(prog + "/MIRNWB", args, keys, dir.path(), pickEnv(), lisp);
    }
};

std::string row(const mirntest::HeadlessRun& r, int n) {
    return n <= static_cast<int>(r.text.size()) ? r.text[n - 1] : std::string();
}

// The list row that carries the bar (a selection colour in its first column), or 0.
int barRowOf(const mirntest::HeadlessRun& r) {
    for (int n = 4; n <= 21 && n <= static_cast<int>(r.attrs.size()); ++n) {
        const std::string a = r.attrs[n - 1].substr((kBarColumn - 1) * 2, 2);
        if (a == "30" || a == "31" || a == "34") return n;
    }
    return 0;
}
std::string barEntry(const mirntest::HeadlessRun& r) {
    const int n = barRowOf(r);
    return n ? r.text[n - 1] : std::string();
}
std::string barAttr(const mirntest::HeadlessRun& r) {
    const int n = barRowOf(r);
    return n ? r.attrs[n - 1].substr((kBarColumn - 1) * 2, 2) : std::string();
}
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(PickWindowScreens, ByNameInAFolderWithAParent) {
    PickBox sb;
    auto r = sb.pick("wait:2600 F3");
    EXPECT_EQ(r.result.exitCode, 99);
    EXPECT_EQ(mirntest::compareGolden("workbench/golden/pickwin/by_name.txt", r.dump), "");
}

TEST(PickWindowScreens, ByTimeNewestFirst) {
    PickBox sb;
    sb.config("/2ST\r\n");
    auto r = sb.pick("wait:2600 F3");
    EXPECT_EQ(mirntest::compareGolden("workbench/golden/pickwin/by_time.txt", r.dump), "");
}

TEST(PickWindowScreens, LimitMessageWithMoreThan999Files) {
    struct Case {
        int files;
        bool message;
    };
    for (const Case c : {Case{999, false}, Case{1000, true}}) {
        wbtest::Sandbox sb;
        for (int i = 0; i < c.files; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%04d.LSP", i);
            mirntest::writeFile(sb.lisp + "/" + name, "");
        }
        auto r = mirntest::runHeadless(sb.prog + "/MIRNWB", {}, "wait:2600 F3", sb.dir.path(),
                                       sb.env(), sb.lisp);
        EXPECT_EQ(has(row(r, 25), "Only first 1000 files shown.  Press any key to continue."),
                  c.message)
            << c.files << ": " << row(r, 25);
        if (c.message) {
            EXPECT_EQ(mirntest::compareGolden("workbench/golden/pickwin/limit.txt", r.dump), "");
            // What was read is shown and can be picked. The 999 files and the parent fill all
            // 1000 entries, so no drive entry is left room.
            auto after = mirntest::runHeadless(sb.prog + "/MIRNWB", {}, "wait:2600 F3 x End",
                                               sb.dir.path(), sb.env(), sb.lisp);
            EXPECT_TRUE(has(row(after, 21), "│ f0")) << row(after, 21);
            EXPECT_FALSE(has(after.dump, "<DRV>"));
            auto picked = mirntest::runHeadless(sb.prog + "/MIRNWB", {},
                                                "wait:2600 F3 x Home Down Enter", sb.dir.path(),
                                                sb.env(), sb.lisp);
            EXPECT_TRUE(has(row(picked, 12), "C:\\LISP\\F0")) << row(picked, 12);
        }
    }
}

TEST(PickWindowScreens, EighteenRowsKeepTheBottomLineWithItsArrow) {
    // The frame of a full window ends on the help line: it is drawn after that line is
    // blanked, so its bottom line and down arrow show, and a click on the arrow works.
    wbtest::Sandbox sb;
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.LSP", i);
        mirntest::writeFile(sb.lisp + "/" + name, "");
    }
    auto r = mirntest::runHeadless(sb.prog + "/MIRNWB", {}, "wait:2600 F3", sb.dir.path(),
                                   sb.env(), sb.lisp);
    EXPECT_TRUE(has(row(r, 22), "╘════")) << row(r, 22);
    EXPECT_TRUE(has(row(r, 22), "╛▼")) << row(r, 22);
    EXPECT_EQ(barRowOf(r), 4);
    mirntest::writeFile(sb.prog + "/MIRN.CFG", "/2M\r\n");   // the mouse on
    auto down = mirntest::runHeadless(sb.prog + "/MIRNWB", {}, "wait:2600 F3 click:63,22",
                                      sb.dir.path(), sb.env(), sb.lisp);
    EXPECT_EQ(barRowOf(down), 5);
}

TEST(PickWindowScreens, TypeAheadTes) {
    PickBox sb;
    auto r = sb.pick("wait:2600 F3 t e s");
    EXPECT_EQ(mirntest::compareGolden("workbench/golden/pickwin/type_ahead.txt", r.dump), "");
}

TEST(PickWindowRules, TypeAheadPausesAndTimeouts) {
    struct Case {
        const char* keys;
        const char* bar;     // part of the bar's row
        const char* track;   // row 22, columns 2..15
    };
    const Case cases[] = {
        {"t e s", " test     lsp", "Track:tes     "},
        {"T E S T S", " tests    lsp", "Track:tests   "},      // capitals as lower case
        {"t wait:1100 e", " edge     lsp", "Track:e       "},  // a pause starts anew
        {"t e wait:900 s", " test     lsp", "Track:tes     "},
        {"t e s wait:1900", " test     lsp", "Track:tes     "},
        {"t e s wait:2100", " test     lsp", "              "},  // 2 s of quiet
        {"t x", " test     lsp", "Track:tx      "},            // no match: nothing moves
        {"t e s Space", " test     lsp", "              "},      // not a type-ahead key
        {"o", " other\\", "Track:o       "},
        {"c :", " C:", "Track:c:      "},
    };
    for (const Case& c : cases) {
        PickBox sb;
        auto r = sb.pick(std::string("wait:2600 F3 ") + c.keys);
        EXPECT_TRUE(has(barEntry(r), c.bar)) << c.keys << " -> " << barEntry(r);
        EXPECT_EQ(row(r, 22).substr(1, 14), c.track) << c.keys;
    }
}

TEST(PickWindowScreens, PeekOfThreeLines) {
    PickBox sb;
    auto r = sb.pick("wait:2600 F3 t F3");
    EXPECT_EQ(mirntest::compareGolden("workbench/golden/pickwin/peek.txt", r.dump), "");
    // The next key takes the peek lines away; a directory shows none.
    auto gone = sb.pick("wait:2600 F3 t F3 Down");
    EXPECT_EQ(row(gone, 23), std::string(80, ' '));
    auto dir = sb.pick("wait:2600 F3 s F3");
    EXPECT_EQ(row(dir, 24), std::string(80, ' '));
}

TEST(PickWindowScreens, ReadmePickedWithItsTrailingDot) {
    PickBox sb;
    sb.config("/M*.*\r\n");
    auto r = sb.pick("wait:2600 F3 r Enter");
    EXPECT_EQ(mirntest::compareGolden("workbench/golden/pickwin/readme_picked.txt", r.dump), "");
    EXPECT_TRUE(has(row(r, 12), "C:\\LISP\\README. ")) << row(r, 12);
    // The file is verified: Check goes ahead instead of asking for the name again.
    EXPECT_FALSE(has(row(r, 22), "File not found")) << row(r, 22);
}

TEST(PickWindowScreens, F5InTheWindowRunsTheAnalysis) {
    PickBox sb({"MIRNWB", "MIRNAN"});
    fs::copy_file(mirntest::binDir() + "/EXTERNAL.SYM", sb.prog + "/EXTERNAL.SYM");
    sb.config("/OFILE\r\n");
    const std::string keys = sb.dir.path() + "/keys";
    mirntest::writeFile(keys, "wait:2600 F3 d F5");
    auto env = sb.pickEnv();
    env["MIRN_KEYFILE"] = keys;
    auto r = mirntest::runHeadless(sb.prog + "/MIRNWB", {}, "", sb.dir.path(), env, sb.lisp);
    EXPECT_EQ(r.result.exitCode, 99);
    const std::string report = mirntest::readFile(sb.lisp + "/DOOR.RPT");
    EXPECT_TRUE(has(report, "Source file: DOOR.LSP")) << report.substr(0, 400);
    EXPECT_TRUE(has(report, "c:door")) << report.substr(0, 400);
    // Back in the dialog with the picked file and its report.
    EXPECT_EQ(mirntest::compareGolden("workbench/golden/pickwin/f5_back_in_dialog.txt", r.dump),
              "");
}

TEST(PickWindowRules, WalkingIntoDirectoriesAndDrives) {
    struct Case {
        const char* keys;
        int row;
        const char* expected;
    };
    const Case cases[] = {
        // The parent entry lists the parent; the root has no parent entry.
        {"Enter", 0, "═ C:\\ ═"},
        {"Enter", 0, "│ lisp\\             <dir>"},
        // The drive entry lists the current directory of that drive.
        {"Enter End Enter", 0, "═ C:\\LISP\\ ═"},
        {"s Enter", 0, "═ C:\\LISP\\SUB\\ ═"},
        // A file picked in another directory sets both fields.
        {"s Enter i Enter", 10, "C:\\LISP\\SUB\\ "},
        {"s Enter i Enter", 12, "C:\\LISP\\SUB\\INNER.LSP"},
        // Esc and F10 leave the dialog as it was.
        {"d Esc", 12, "C:\\LISP\\ "},
        {"d F10", 12, "C:\\LISP\\ "},
        {"d Enter", 12, "C:\\LISP\\DOOR.LSP"},
    };
    for (const Case& c : cases) {
        PickBox sb;
        auto r = sb.pick(std::string("wait:2600 F3 ") + c.keys);
        std::string where;
        if (c.row) {
            where = row(r, c.row);
        } else {
            for (const std::string& t : r.text) where += t + "\n";
        }
        EXPECT_TRUE(has(where, c.expected)) << c.keys << " -> " << where;
    }
    // The root has no parent entry.
    PickBox sb;
    auto root = sb.pick("wait:2600 F3 Enter");
    EXPECT_FALSE(has(root.dump, "..\\")) << root.dump;
}

TEST(PickWindowRules, StartsOnTheCurrentFile) {
    PickBox sb;
    auto r = sb.pick("wait:2600 F3", {"tests"});
    EXPECT_TRUE(has(barEntry(r), " tests    lsp")) << barEntry(r);
    // Only in the File directory itself.
    auto other = sb.pick("wait:2600 F3 Home Enter", {"tests"});
    EXPECT_TRUE(has(barEntry(other), " lisp\\")) << barEntry(other);
}

TEST(PickWindowRules, SortQuestion) {
    struct Case {
        const char* keys;
        const char* firstRow;   // the first list row after the keys
    };
    const Case cases[] = {
        {"F9 T Enter", " test     lsp"},      // newest first
        {"F9 S Enter", " tests    lsp"},     // smallest first
        {"F9 Space Space Enter", " test     lsp"},
        {"F9 T Esc", " ..\\"},                 // cancelled: nothing changes
        {"F9 N Enter", " ..\\"},               // the same order: nothing happens
        {"F9 T Enter F9 N Enter", " ..\\"},
    };
    for (const Case& c : cases) {
        PickBox sb;
        auto r = sb.pick(std::string("wait:2600 F3 ") + c.keys);
        std::string top;
        for (int n = 4; n <= 21; ++n)
            if (row(r, n).find("│ ") != std::string::npos) {
                top = row(r, n);
                break;
            }
        EXPECT_TRUE(has(top, c.firstRow)) << c.keys << " -> " << top;
        EXPECT_EQ(row(r, 23), std::string(80, ' ')) << c.keys;
    }
    PickBox sb;
    auto q = sb.pick("wait:2600 F3 F9");
    EXPECT_TRUE(has(row(q, 23), "[N]ame  [S]ize  [T]ime")) << row(q, 23);
    EXPECT_EQ(row(q, 23).find("[N]ame"), 54u);
    EXPECT_TRUE(has(row(q, 25), "  Sort files by? NAME")) << row(q, 25);
    // The order chosen lasts for the session but is not saved.
    sb.pick("wait:2600 F3 F9 T Enter Esc F10 Y x");
    EXPECT_TRUE(has(mirntest::readFile(sb.prog + "/MIRN.CFG"), "/2SN"));
}

// A picked file whose path passes 56 characters is given on a drive mapped to its folder, never
// cut and never refused.
TEST(PickWindowRules, DeepPickedFileGetsADriveOfItsOwn) {
    PickBox sb;
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";
    fs::create_directories(sb.lisp + "/" + deep);
    sb.put(deep + "/FILENAME.LSP", "(princ)\r\n", utc(2020, 1, 1, 0, 0, 0));
    sb.config("/PC:\\LISP\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\\r\n");
    auto r = sb.pick("wait:2600 F3 f Enter");
    EXPECT_EQ(row(r, 25), std::string(80, ' ')) << row(r, 25);
    EXPECT_TRUE(has(row(r, 12), " Z:\\FILENAME.LSP ")) << row(r, 12);
    EXPECT_TRUE(has(row(r, 22), "Enter file name of LISP source file")) << row(r, 22);
}

TEST(PickWindowRules, InvalidFileDirectoryKeepsTheWindowShut) {
    PickBox sb;
    auto r = sb.pick("wait:2600 Up Up \"nosuch\" F3");
    EXPECT_TRUE(has(row(r, 25), "  Invalid file directory path.  Press any key.")) << row(r, 25);
    auto after = sb.pick("wait:2600 Up Up \"nosuch\" F3 x");
    EXPECT_TRUE(has(row(after, 22), "Invalid path.")) << row(after, 22);
    EXPECT_FALSE(has(after.dump, "<DRV>"));
}

TEST(PickWindowRules, MouseClicks) {
    // 8 entries: list rows 8..15, frame rows 7 and 16, scroll bar in column 63.
    struct Case {
        const char* keys;
        const char* bar;   // part of the bar's row, or "" when the window is shut
        int row;
        const char* expected;   // part of that row
    };
    const Case cases[] = {
        {"click:30,10", " edge     lsp", 0, ""},
        {"click:30,10 click:30,10", "", 12, "C:\\LISP\\EDGE.LSP"},
        {"click:17,7", "", 12, "C:\\LISP\\ "},            // the close mark
        {"click:75,1", "", 12, "C:\\LISP\\ "},            // Exit on the menu bar: Esc
        {"click:63,16", " door     lsp", 0, ""},           // down arrow
        {"End click:63,7", " tests    lsp", 0, ""},        // up arrow
        {"click:63,15", " C:", 0, ""},                     // last list row: End
        {"End click:63,8", " ..\\", 0, ""},                // first list row: Home
        {"Down rclick:30,8", " door     lsp", 23, "(defun c:door () (princ))"},
        {"Down click:20,1", " door     lsp", 23, "(defun c:door () (princ))"},
        {"click:66,1", " ..\\", 25, "Sort files by? NAME"},
    };
    for (const Case& c : cases) {
        PickBox sb;
        sb.config("/2M\r\n");
        auto r = sb.pick(std::string("wait:2600 F3 ") + c.keys);
        if (*c.bar) {
            EXPECT_TRUE(has(barEntry(r), c.bar)) << c.keys << " -> " << barEntry(r);
        } else {
            EXPECT_FALSE(has(r.dump, "<DRV>")) << c.keys;
        }
        if (c.row) {
            EXPECT_TRUE(has(row(r, c.row), c.expected)) << c.keys << " -> " << row(r, c.row);
        }
    }
}

TEST(PickWindowRules, BarColoursByKind) {
    struct Case {
        const char* keys;
        const char* attr;
    };
    for (const Case& c : {Case{"", "31"}, Case{"Down", "30"}, Case{"End", "34"}}) {
        PickBox sb;
        auto r = sb.pick(std::string("wait:2600 F3 ") + c.keys);
        EXPECT_EQ(barAttr(r), c.attr) << c.keys;
    }
}

}  // namespace
