// The tables: recordUse, qualified names, key order, warnings by file entry, reserved and
// external names.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cstring>
#include <random>
#include <set>

#include "analyzer/arena.h"
#include "analyzer/externals.h"
#include "analyzer/reserved.h"
#include "core_support.h"
#include "tests/support/harness.h"

using namespace coretest;

TEST(CoreTables, RecordUseGroupsLinesByFunctionAndKind) {
    Analysis a;
    a.scanText("");
    SourceAnalysis& s = *a.scan;
    FunctionRecord* root = a.tables.root;
    const int32_t id = a.tables.names.intern("X");
    // The same line twice from one function: recorded once.
    s.recordUse({.upperId = id, .raw = "x", .line = 3, .scope = root, .isUser = true});
    s.recordUse({.upperId = id, .raw = "x", .line = 3, .scope = root, .isUser = true});
    s.recordUse(
        {.upperId = id, .raw = "x", .line = 4, .scope = root, .isUser = true, .isSet = true});
    s.recordUse(
        {.upperId = id, .raw = "x", .line = 2, .scope = root, .isUser = true, .isCall = true});
    SymbolRecord* x = a.sym("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->rawName, "x");
    EXPECT_EQ(groups(x), "set in (global) 4; cal in (global) 2; ref in (global) 3");
    EXPECT_EQ(a.tables.symbolCount, 1);
    EXPECT_FALSE(x->reservedOnly);
}

TEST(CoreTables, RecordUseReservedOnlyUntilSet) {
    Analysis a;
    a.scanText("");
    FunctionRecord* root = a.tables.root;
    const int32_t id = a.tables.names.intern("LIST");
    a.scan->recordUse({.upperId = id, .raw = "list", .line = 1, .scope = root, .isCall = true});
    SymbolRecord* l = a.sym("LIST");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->reservedOnly);
    EXPECT_EQ(a.tables.reservedCount, 1);
    a.scan->recordUse({.upperId = id, .raw = "list", .line = 2, .scope = root, .isSet = true});
    EXPECT_FALSE(l->reservedOnly);
    a.scan->recordUse({.upperId = id, .raw = "list", .line = 3, .scope = root, .isCall = true});
    EXPECT_FALSE(l->reservedOnly) << "cleared for good";
    EXPECT_EQ(a.tables.reservedCount, 1);
}

TEST(CoreTables, RedefinitionKeepsOneRecordAndWarnsAtTheLaterLine) {
    auto a = Analysis::of("(defun foo () 1)\n(defun foo () 2)\n");
    SymbolRecord* foo = a->sym("FOO");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->definedLine, 2);
    EXPECT_EQ(warnings(a->tables), "MAIN.LSP FunctionRedefined foo 2\n");
}

TEST(CoreTables, KeyOrderPutsTheGlobalBeforeLocals) {
    auto a = Analysis::of("(setq x 1)\n(defun foo (x) x)\n(defun bar (/ x) (setq x 2))\n");
    std::vector<std::string> keys;
    for (const auto& [key, s] : a->tables.symbols)
        if (s->upperName() == "X") keys.push_back(key);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "X                   (GLOBAL)");
    EXPECT_EQ(keys[1], "X                   BAR");
    EXPECT_EQ(keys[2], "X                   FOO");
}

// The tree's order without key texts against a walk by key texts, which must ascend.
static std::vector<SymbolRecord*> orderOfTheKeys(SymbolTree& tree) {
    std::vector<SymbolRecord*> viaKeys;
    std::string last;
    for (const auto& [key, record] : tree) {
        EXPECT_LT(last, key);
        last = key;
        viaKeys.push_back(record);
    }
    return viaKeys;
}

// The order without key texts (the passes and the report walk it) is the order of the keys,
// also when records come after the order was first made, by numbers or by key text.
TEST(CoreTables, KeyOrderWithoutTextsEqualsTheOrderOfTheKeys) {
    NameTable names;
    SymbolTree tree;
    std::deque<SymbolRecord> records;
    auto byIds = [&](const char* name, const char* scope) {
        records.emplace_back();
        tree.add(names, names.intern(name), names.intern(scope), &records.back());
    };
    auto expectSameOrder = [&](size_t count) {
        const std::vector<SymbolRecord*> order = tree.inKeyOrder();
        EXPECT_EQ(order, orderOfTheKeys(tree));
        EXPECT_EQ(order.size(), count);
        EXPECT_EQ(tree.size(), count);
    };
    byIds("X", "FOO");
    byIds("X", "(GLOBAL)");
    byIds("!A", "(GLOBAL)");
    byIds("ZED", "BAR.FOO");
    ASSERT_EQ(tree.inKeyOrder().size(), 4u);
    EXPECT_EQ(tree.inKeyOrder()[0], &records[2]);   // "!" sorts before every letter
    byIds("X", "BAR");
    byIds("ABC", "(GLOBAL)");
    expectSameOrder(6);
    tree.add(std::string("Y                   (GLOBAL)"), &records.emplace_back());
    byIds("A", "FOO");
    expectSameOrder(8);
}

// Names with bytes below the blank sort as their padded keys do ("A" after "A" + Ctrl-A),
// and names that agree in their first eight bytes by the rest.
TEST(CoreTables, KeyOrderOfPaddedAndLongNamesEqualsTheOrderOfTheKeys) {
    const std::vector<std::pair<std::string, std::string>> symbols = {
        {"A", "(GLOBAL)"},          {std::string("A\x01", 2), "(GLOBAL)"},
        {"AB", "FOO"},              {std::string("A\x1F", 2), "FOO"},
        {"LONGNAME_2", "(GLOBAL)"}, {"LONGNAME_10", "(GLOBAL)"},
        {"LONGNAME", "BAR"},        {"LONGNAMEX", "(GLOBAL)"},
        {"A", "BAR.FOO"},           {"A", "BAR"},
    };
    for (bool withControl : {true, false}) {
        NameTable names;
        SymbolTree tree;
        std::deque<SymbolRecord> records;
        for (const auto& [name, scope] : symbols) {
            if (!withControl && static_cast<uint8_t>(name.back()) < ' ') continue;
            records.emplace_back();
            tree.add(names, names.intern(name), names.intern(scope), &records.back());
        }
        const std::vector<SymbolRecord*> order = tree.inKeyOrder();
        EXPECT_EQ(order, orderOfTheKeys(tree)) << withControl;
        EXPECT_EQ(order.size(), records.size());
    }
}

TEST(CoreTables, QualifiedNamesFollowTheDeclaringFunctions) {
    // FOO is a local of BAR, which is a local of BAZ.
    auto a = Analysis::of(
        "(defun baz (/ bar)\n"
        "  (defun bar (/ foo)\n"
        "    (defun foo () 1)))\n");
    bool found = false;
    for (FunctionRecord* f : a->tables.definedList)
        if (f->name == "FOO") {
            EXPECT_EQ(f->qualifiedName, "FOO.BAR.BAZ");
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_NE(a->sym("FOO", "BAR.BAZ"), nullptr) << "FOO's record is scoped in BAR.BAZ";
}

TEST(CoreTables, WarningsGoToTheEntryNotTheFirstSameShortName) {
    AnalysisTables t;
    AnalysisSettings settings;
    FakeHost host;
    SourceAnalysis s(settings, host, t);
    SourceFileEntry* a = s.addFile("A\\UTIL.LSP");
    SourceFileEntry* b = s.addFile("B\\UTIL.LSP");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(s.addFile("A\\UTIL.LSP"), nullptr) << "same full name: not added again";
    EXPECT_TRUE(t.addWarning(b, WarningKind::UnsetInScope, "zz", 7));
    EXPECT_TRUE(t.addWarning(b, WarningKind::UnsetInScope, "ZZ", 3));
    EXPECT_TRUE(t.addWarning(b, WarningKind::UnsetInScope, "aa", 9));
    EXPECT_TRUE(a->warningList(WarningKind::UnsetInScope).empty());
    const auto& list = b->warningList(WarningKind::UnsetInScope);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.begin()->second.name, "aa");
    EXPECT_EQ(std::next(list.begin())->second.name, "zz") << "the name of the first occurrence";
    EXPECT_EQ(joinLines(std::next(list.begin())->second.lines), "3,7");
    EXPECT_EQ(t.warningCount, 2) << "an extra line is no new warning";
    EXPECT_FALSE(t.addWarning(b, static_cast<WarningKind>(9), "x", 1));
    EXPECT_EQ(t.fileCount, 2);
}

TEST(CoreTables, AddLineKeepsAscendingDistinct) {
    LineList l;
    for (int32_t n : {5, 9, 9, 2, 7, 5, 100000}) addLine(l, n);
    EXPECT_EQ(joinLines(l), "2,5,7,9,100000");
}

// A group's line list keeps its first numbers in place and moves to storage of its own as it
// grows: at every size, in or out of order, it holds what a plain list holds. Many lists grow
// side by side from one pool, so blocks given back are taken again by other lists.
TEST(CoreTables, GroupLineListsEqualPlainListsAtEverySize) {
    std::mt19937 random(12);
    LinePool pool;
    constexpr int kLists = 200;
    std::vector<LineList> plain(kLists);
    std::vector<LineSeq> seqs(kLists);
    std::vector<int> counts(kLists);
    for (int i = 0; i < kLists; ++i) counts[static_cast<size_t>(i)] = i % 40 + (i % 50 == 0 ? 3000 : 0);
    // The lists grow in turns, one number each, as the groups of a program do while scanning.
    for (int step = 0;; ++step) {
        bool any = false;
        for (size_t i = 0; i < kLists; ++i) {
            if (step >= counts[i]) continue;
            any = true;
            LineList& p = plain[i];
            // Mostly ascending, as while scanning; now and then an earlier line or a repeat.
            const auto line = static_cast<int32_t>(
                random() % 4 == 0 ? random() % 60 : (p.empty() ? 1 : p.back()) + random() % 3);
            EXPECT_EQ(addLine(seqs[i], line, pool), addLine(p, line));
        }
        if (!any) break;
    }
    for (size_t i = 0; i < kLists; ++i) {
        ASSERT_EQ(joinLines(seqs[i]), joinLines(plain[i])) << "list " << i;
        EXPECT_EQ(seqs[i].empty(), plain[i].empty());
        if (!plain[i].empty()) {
            EXPECT_EQ(seqs[i].back(), plain[i].back());
            EXPECT_EQ(seqs[i].front(), plain[i].front());
        }
    }
}

// A block given back is the next one taken for its size, and sizes do not mix; blocks in use
// never share memory, and a block too large for a chunk is usable whole.
TEST(CoreTables, LinePoolTakesGivenBackBlocksAgain) {
    LinePool pool;
    const auto holds = [](const int32_t* p, int n, int32_t v) {
        return std::all_of(p, p + n, [v](int32_t x) { return x == v; });
    };
    int32_t* a = pool.take(6);
    int32_t* b = pool.take(6);
    int32_t* c = pool.take(12);
    std::fill(a, a + 6, 1);
    std::fill(b, b + 6, 2);
    std::fill(c, c + 12, 3);
    EXPECT_TRUE(holds(a, 6, 1) && holds(b, 6, 2) && holds(c, 12, 3));
    pool.give(a, 6);
    pool.give(c, 12);
    EXPECT_EQ(pool.take(12), c);
    EXPECT_EQ(pool.take(6), a);
    int32_t* d = pool.take(6);   // nothing given back: a block of its own
    std::fill(d, d + 6, 4);
    std::fill(a, a + 6, 1);
    EXPECT_TRUE(holds(a, 6, 1) && holds(b, 6, 2) && holds(d, 6, 4));
    int32_t* big = pool.take(6 << 13);
    std::fill(big, big + (6 << 13), 7);   // the whole block is usable
    EXPECT_TRUE(holds(b, 6, 2) && holds(d, 6, 4));
    pool.give(big, 6 << 13);
    EXPECT_EQ(pool.take(6 << 13), big);
}

// Records keep their addresses while thousands more are made, come back in the order made,
// and are destroyed with the arena.
TEST(CoreTables, ArenaKeepsRecordsInPlaceAndInOrder) {
    static int alive = 0;
    struct Counted {
        Counted() { ++alive; }
        ~Counted() { --alive; }
        std::string text;
        int32_t n = 0;
    };
    {
        Arena<Counted> arena;
        std::vector<Counted*> made;
        const size_t count = 3 * Arena<Counted>::kBlock + 7;
        for (size_t i = 0; i < count; ++i) {
            Counted& c = arena.emplace_back();
            EXPECT_EQ(c.n, 0);
            EXPECT_TRUE(c.text.empty());
            c.n = static_cast<int32_t>(i);
            c.text = "record number " + std::to_string(i) + " with a text on the heap";
            made.push_back(&c);
        }
        EXPECT_EQ(arena.size(), count);
        EXPECT_EQ(alive, static_cast<int>(count));
        size_t seen = 0;
        arena.forEach([&](const Counted& c) {
            EXPECT_EQ(&c, made[seen]);
            EXPECT_EQ(c.n, static_cast<int32_t>(seen));
            EXPECT_EQ(&arena[seen], made[seen]);
            ++seen;
        });
        EXPECT_EQ(seen, count);
        EXPECT_EQ(made[1000]->text, "record number 1000 with a text on the heap");
    }
    EXPECT_EQ(alive, 0);
}

// Names that differ in one byte, in length only, by NUL bytes or beyond the short key's
// length get numbers of their own, whichever way they are asked and however often.
TEST(CoreTables, NamesGetOneNumberEachAtEveryLength) {
    std::vector<std::string> texts = {"", "A", "B", "AB", "BA", std::string("A\0", 2),
                                      std::string("\0", 1), std::string(2, '\0')};
    for (size_t n = 1; n <= 30; ++n) {
        texts.push_back(std::string(n, 'X'));
        std::string last(n, 'X');
        last.back() = 'Y';
        texts.push_back(last);
    }
    NameTable names;
    std::vector<int32_t> ids;
    for (const std::string& t : texts) ids.push_back(names.intern(t));
    std::set<int32_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), texts.size());
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& t = texts[i];
            EXPECT_EQ(names.name(ids[i]), t);
            EXPECT_EQ(names.find(t), ids[i]);
            EXPECT_EQ(names.intern(t), ids[i]);
            if (t.size() <= ShortName::kLongest) {
                ShortName key;
                std::memcpy(key.bytes, t.data(), t.size());
                key.bytes[23] = static_cast<unsigned char>(t.size());
                EXPECT_EQ(names.intern(key, NameTable::hashOf(t)), ids[i]) << i;
            }
        }
    }
    EXPECT_EQ(names.size(), static_cast<int32_t>(texts.size()));
}

TEST(CoreReserved, TableAndLookups) {
    const auto& table = reservedTable();
    ASSERT_EQ(table.size(), 239u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    struct Case {
        const char* name;
        bool inAction, reserved;
    } cases[] = {{"'", false, true},       {"~", false, true},        {"1+", false, true},
                 {"_VER", false, true},    {"CDDDDR", false, true},   {"CDDDDDR", false, false},
                 {"SETQQ", false, false},  {"$VALUE", false, false},  {"$VALUE", true, true},
                 {"$REASON", true, true},  {"$Z", true, false},       {"ZEROP", false, true},
                 {"setq", false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isReserved(c.name, c.inAction), c.reserved) << c.name << " " << c.inAction;
    EXPECT_TRUE(isTypeName("LIST"));
    EXPECT_TRUE(isTypeName("PICKSET"));
    EXPECT_FALSE(isTypeName("SETQ"));
}

// One list line each: what the reader makes of it (nothing, a name, a value, a pattern).
TEST(CoreExternals, ReadsNamesValuesPatternsAndComments) {
    using K = ExternalKind;
    struct Case {
        const char* line;
        std::vector<ExternalEntry> want;
    };
    const Case cases[] = {
        {"  myfunc \t", {{"MYFUNC"}}},
        {"; a comment", {}},
        {";vla-*", {}},
        {"", {}},
        {"   ", {}},
        {"SETQ", {}},                                 // reserved
        {"my func", {{"MY FUNC"}}},                   // two words are one name
        {"averyveryverylongname_cut_here", {{"AVERYVERYVERYLONGNAM"}}},
        {"vla-*", {{"VLA-", K::Symbol, true}}},
        {"  Acet-*  ", {{"ACET-", K::Symbol, true}}},
        {"set*", {{"SET", K::Symbol, true}}},         // a pattern never matches SETQ itself
        {"a-very-long-prefix-of-names-*", {{"A-VERY-LONG-PREFIX-O", K::Symbol, true}}},
        {"*", {}},                                    // a lone star would name everything
        {"  *  ", {}},
        {"!*", {}},
        {"*acad-object*", {{"*ACAD-OBJECT*"}}},       // one global variable, not a pattern
        {"**", {{"**"}}},
        {"!acByLayer", {{"ACBYLAYER", K::Value}}},
        {"!  acRed ", {{"ACRED", K::Value}}},
        {"!acLnWt*", {{"ACLNWT", K::Value, true}}},
        {"!", {}},
        {"!T", {}},                                   // reserved
        {"acAttachmentPointBottomCenter", {{"ACATTACHMENTPOINTBOT"}}},
    };
    mirntest::TempDir dir;
    for (const Case& c : cases) {
        mirntest::writeFile(dir.file("ONE.SYM"), std::string(c.line) + "\r\n");
        std::vector<ExternalEntry> got;
        ASSERT_TRUE(readExternalFile(dir.file("ONE.SYM"), got));
        EXPECT_EQ(got, c.want) << "line: \"" << c.line << "\"";
    }
    std::vector<ExternalEntry> none;
    EXPECT_FALSE(readExternalFile(dir.file("MISSING.SYM"), none));
    EXPECT_TRUE(none.empty());
}

// Lookups by use: plain names answer both uses, values only reads; patterns by prefix on the
// first 20 characters, never for a reserved name.
TEST(CoreExternals, LookupByNameUseAndPattern) {
    using K = ExternalKind;
    using U = ExternalUse;
    ExternalSymbols x;
    for (const ExternalEntry& e :
         {ExternalEntry{"MYFUNC"}, ExternalEntry{"VLA-", K::Symbol, true},
          ExternalEntry{"SET", K::Symbol, true}, ExternalEntry{"ACBYLAYER", K::Value},
          ExternalEntry{"ACLNWT", K::Value, true}, ExternalEntry{"BOTH", K::Value},
          ExternalEntry{"BOTH"}, ExternalEntry{"AVERYVERYVERYLONGNAM"},
          ExternalEntry{"A-VERY-LONG-PREFIX-O", K::Symbol, true}})
        x.add(e);
    struct Case {
        const char* name;
        bool call, read;
    };
    const Case cases[] = {
        {"MYFUNC", true, true},
        {"MYFUNC2", false, false},
        {"VLA-ADDCIRCLE", true, true},
        {"VLA-", true, true},
        {"VLA", false, false},
        {"XVLA-ADDCIRCLE", false, false},
        {"SETX", true, true},
        {"SETQ", false, false},             // reserved: the pattern does not reach it
        {"ACBYLAYER", false, true},
        {"ACLNWT025", false, true},
        {"BOTH", true, true},               // listed as a value and as a symbol
        {"AVERYVERYVERYLONGNAME_ELSE", true, true},
        {"AVERYVERYVERYLONGNA", false, false},
        {"A-VERY-LONG-PREFIX-OF-ANYTHING", true, true},
        {"A-VERY-LONG-PREFIX-", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x.names(c.name, U::Call), c.call) << c.name;
        EXPECT_EQ(x.names(c.name, U::Read), c.read) << c.name;
    }
}

TEST(CoreExternals, BothFilesCount) {
    mirntest::TempDir dir;
    mirntest::writeFile(dir.file("EXTERNAL.SYM"), "  myfunc \r\n; a comment\r\nvla-*\r\n\x1a");
    mirntest::writeFile(dir.file("DOOR.SYM"), "doorhelper\r\n!doorsize\r\n");
    mirntest::writeFile(dir.file("DOOR.LSP"), "(doorhelper)\r\n");
    AnalyzerSettings settings;
    settings.programDirectory = dir.path() + "/";
    settings.sourceFile = dir.file("DOOR.LSP");
    SilentHost host;
    const AnalysisResult result = analyzeFile(settings, host);
    const AnalysisTables& t = result.tables();
    EXPECT_TRUE(isExternal(t, "MYFUNC", ExternalUse::Call));
    EXPECT_TRUE(isExternal(t, "VLA-GET-LAYER", ExternalUse::Call));
    EXPECT_TRUE(isExternal(t, "DOORHELPER", ExternalUse::Call));
    EXPECT_TRUE(isExternal(t, "DOORSIZE", ExternalUse::Read));
    EXPECT_FALSE(isExternal(t, "DOORSIZE", ExternalUse::Call));
    EXPECT_FALSE(isExternal(t, "A COMMENT", ExternalUse::Read));
}

TEST(CoreExternals, ShippedListCoversNewerBuiltInsAndActiveX) {
    std::vector<ExternalEntry> entries;
    ASSERT_TRUE(readExternalFile(mirntest::binDir() + "/EXTERNAL.SYM", entries))
        << "EXTERNAL.SYM is copied into the distribution folder";
    AnalysisTables t;
    for (const auto& e : entries) t.externals.add(e);
    for (const char* n :
         {"VL-LOAD-COM", "VLAX-GET-ACAD-OBJECT", "VLR-OBJECT-REACTOR", "GETCFG", "SETCFG",
          "STARTAPP", "ENTMAKEX", "DICTSEARCH", "DICTNEXT", "NAMEDOBJDICT", "COMMAND-S",
          "GETPROPERTYVALUE", "SETPROPERTYVALUE", "VLAX-ENAME->VLA-OBJE", "FUNCTION", "DEFUN-Q",
          "VLA-ADDCIRCLE", "VLA-GET-MODELSPACE", "VLA-PUT-COLOR", "VLAX-CURVE-GETCLOSES",
          "VLAX-VBSTRING", "ACET-UI-MESSAGE", "ACET-SS-DRAG-MOVE", "*ACAD-OBJECT*"})
        EXPECT_TRUE(isExternal(t, n, ExternalUse::Call)) << n;
    for (const char* n : {"ACBYLAYER", "ACBYBLOCK", "ACRED", "ACMODELSPACE", "ACPAPERSPACE",
                          "ACACTIVEVIEWPORT", "ACALLVIEWPORTS", "ACEXTENDNONE", "ACEXTENDBOTH",
                          "ACALIGNMENTLEFT", "ACATTACHMENTPOINTTOP", "ACLNWT000",
                          "ACLNWTBYLAYER", "ACON", "ACOFF", "ACTRUE", "ACFALSE",
                          "ACSELECTIONSETALL", "ACZOOMSCALEDRELATIVE", "ACUCS", "ACWORLD",
                          "ACHATCHPATTERNTYPEPR"}) {
        EXPECT_TRUE(isExternal(t, n, ExternalUse::Read)) << n;
        EXPECT_FALSE(isExternal(t, n, ExternalUse::Call)) << n << " is a value, not a function";
    }
    EXPECT_FALSE(isExternal(t, "VLAMISSPELT", ExternalUse::Call));
    EXPECT_FALSE(isExternal(t, "ACREDX", ExternalUse::Read));
    std::set<std::string> values;
    for (const auto& e : entries) {
        EXPECT_FALSE(isReserved(e.name)) << e.name;
        EXPECT_LE(e.name.size(), 20u) << e.name;
        if (e.kind == ExternalKind::Value) {
            EXPECT_FALSE(e.pattern) << e.name << ": constants are listed one by one";
            values.insert(e.name);
        }
    }
    EXPECT_GE(values.size(), 150u) << "distinct constants on their significant 20 characters";
}
