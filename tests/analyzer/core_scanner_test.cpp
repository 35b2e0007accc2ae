// The scanner: strings, comments, numbers, names, parentheses, includes, dialog action strings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core_support.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

using namespace coretest;

namespace {

// Roots drive C: in a sandbox for one test and puts it back afterwards.
class DriveC {
public:
    explicit DriveC(const std::string& host) {
        if (const char* v = std::getenv("MIRN_DRIVE_C")) old_ = v, had_ = true;
        setenv("MIRN_DRIVE_C", host.c_str(), 1);
    }
    ~DriveC() {
        if (had_)
            setenv("MIRN_DRIVE_C", old_.c_str(), 1);
        else
            unsetenv("MIRN_DRIVE_C");
    }

private:
    std::string old_;
    bool had_ = false;
};

struct ScanCase {
    const char* what;
    const char* source;
    const char* symbol;      // upper-cased global symbol to look at ("" none)
    const char* groups;      // its groups, as groups() prints them
    const char* warnings;    // all warnings
};

}  // namespace

TEST(CoreScanner, Table) {
    const ScanCase cases[] = {
        {"escaped quote stays in the string", "(setq a \"x\\\"y\" b 1)", "B", "set in (global) 1",
         ""},
        {"escaped backslash: the quote ends the string", "(setq a \"x\\\\\" b 1)", "B",
         "set in (global) 1", ""},
        {"a comment after code ends the scanning", "(setq a 1) ; (foo x)", "FOO", "<none>", ""},
        {"a comment beginning with an apostrophe", "(setq a 1) ;'(foo x)", "FOO", "<none>", ""},
        {"a semicolon inside a string is no comment", "(setq s \"a;b\" c 2)", "C",
         "set in (global) 1", ""},
        {"numbers never reach the analysis", "(foo 12 -3 1.5E3 x)", "X", "ref in (global) 1",
         "MAIN.LSP UndefinedFunction foo 1\nMAIN.LSP UnsetInScope x 1\n"},
        {"an apostrophe and X are two tokens", "(foo 'x)", "X", "ref in (global) 1",
         "MAIN.LSP UndefinedFunction foo 1\n"},
        {"a 25-character name is known by its first 20",
         "(setq abcdefghijklmnopqrstuvwxy 1)", "ABCDEFGHIJKLMNOPQRST", "set in (global) 1", ""},
        {"an unclosed string is reported on every following line",
         "(setq a \"abc\n\n; not a comment to the string\ndef\" b 1)", "B", "set in (global) 4",
         "MAIN.LSP QuoteNotClosed . 1,2,3\n"},
        {"one surplus closing parenthesis gives one warning", "(setq a 1))\n(setq b 2))\n(c",
         "", "",
         "MAIN.LSP TooManyClosing . 1\nMAIN.LSP UnsetInScope b 2\nMAIN.LSP UnsetInScope c 3\n"},
        {"lists left open give one warning at the last line", "(defun f ()\n(setq a (b\n",
         "", "",
         "MAIN.LSP ParenthesesNotClosed . 2\nMAIN.LSP UndefinedFunction b 2\n"},
        {"an include directive is a comment line", ";MIRN(NOWHERE)\n(setq q 1)", "Q",
         "set in (global) 2", ""},
    };
    for (const auto& c : cases) {
        auto a = Analysis::of(c.source);
        if (*c.symbol) {
            EXPECT_EQ(groups(a->sym(c.symbol)), c.groups) << c.what;
        }
        EXPECT_EQ(warnings(a->tables), c.warnings) << c.what;
        for (const auto& [key, s] : a->tables.symbols)
            EXPECT_FALSE(s->upperName().find_first_not_of("0123456789.+-E") == std::string::npos)
                << c.what << ": number " << key;
    }
}

TEST(CoreScanner, ActionTileWithAStringScansItsCode) {
    auto a = Analysis::of("(action_tile \"ok\" \"(done_dialog 1)(setq v $value)(myfun)\")\n",
                          true);
    SymbolRecord* done = a->sym("DONE_DIALOG");
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->reservedOnly);
    EXPECT_EQ(groups(done), "cal in (global) 1");
    EXPECT_EQ(groups(a->sym("V")), "set in (global) 1");
    ASSERT_NE(a->sym("$VALUE"), nullptr);
    EXPECT_TRUE(a->sym("$VALUE")->reservedOnly) << "$VALUE is reserved inside the action string";
    EXPECT_EQ(groups(a->sym("MYFUN")), "cal in (global) 1");
}

TEST(CoreScanner, ActionTileWithASymbolScansNoLaterString) {
    auto a = Analysis::of("(action_tile \"ok\" act)\n(princ \"(myfun)\")\n(setq w $value)\n");
    EXPECT_EQ(a->sym("MYFUN"), nullptr);
    EXPECT_EQ(groups(a->sym("ACT")), "ref in (global) 1");
    EXPECT_EQ(groups(a->sym("$VALUE")), "ref in (global) 3") << "a user symbol outside";
}

TEST(CoreScanner, NewDialogActionIsTheThirdArgument) {
    auto a = Analysis::of("(new_dialog \"dlg\" dcl \"(myfun)\")\n(new_dialog \"d\" dcl)\n"
                          "(princ \"(other)\")\n");
    EXPECT_EQ(groups(a->sym("MYFUN")), "cal in (global) 1");
    EXPECT_EQ(a->sym("OTHER"), nullptr) << "the expectation ends with the call's list";
}

TEST(CoreScanner, IncludeSearchOrderWithAcad) {
    mirntest::TempDir dir;
    DriveC drive(dir.path());
    for (const char* d : {"SRC", "ACAD", "WORK", "WORK\\SUB"}) ASSERT_EQ(plat::makeDir(std::string("C:\\") + d), 0);
    mirntest::writeFile(dir.file("ACAD/UTIL"), "");
    mirntest::writeFile(dir.file("ACAD/UTIL.LSP"), "");
    mirntest::writeFile(dir.file("WORK/UTIL.LSP"), "");
    mirntest::writeFile(dir.file("SRC/LIB.LSP"), "");
    mirntest::writeFile(dir.file("ACAD/LIB.LSP"), "");
    ASSERT_EQ(plat::changeDir("C:\\WORK"), 0);
    AnalyzerSettings settings;
    settings.searchPathList = {"C:\\SRC", "C:\\ACAD\\", ""};
    FakeHost host;
    AnalysisTables t;
    SourceAnalysis s(settings, host, t);
    EXPECT_EQ(s.findInclude("UTIL"), "C:\\ACAD\\UTIL") << "the name as written before .LSP";
    EXPECT_EQ(s.findInclude("LIB"), "C:\\SRC\\LIB.LSP") << "the source directory first";
    EXPECT_EQ(s.findInclude("NONE"), "");
    EXPECT_EQ(s.findInclude("C:\\ACAD\\LIB"), "C:\\ACAD\\LIB.LSP") << "a name with a directory";
    EXPECT_EQ(s.findInclude("C:\\SRC\\UTIL"), "");
    // Without ACAD only the source directory and the current one are searched.
    settings.searchPathList = {"C:\\SRC", ""};
    EXPECT_EQ(s.findInclude("UTIL"), "UTIL.LSP") << "the current directory, as written";
    EXPECT_EQ(s.findInclude("SUB"), "") << "a directory is no file";
}

TEST(CoreScanner, IncludedFilesAreAnalyzedOnceInOrder) {
    mirntest::TempDir dir;
    DriveC drive(dir.path());
    ASSERT_EQ(plat::makeDir("C:\\LISP"), 0);
    mirntest::writeFile(dir.file("LISP/MAIN.LSP"),
                        ";mirn(util)\r\n;MIRN(C:\\LISP\\MAIN.LSP)\r\n;MIRN(DRAW\r\n"
                        ";MIRN(draw)\r\n(util1)\r\n");
    mirntest::writeFile(dir.file("LISP/UTIL.LSP"), ";MIRN(MAIN)\r\n(defun util1 () (draw1))\r\n");
    mirntest::writeFile(dir.file("LISP/DRAW.LSP"), "(defun draw1 () 1)\r\n;MIRN(UTIL)\r\n");
    AnalyzerSettings settings;
    settings.sourceFile = "C:\\LISP\\MAIN.LSP";
    settings.searchPathList = {"C:\\LISP\\", ""};
    settings.programDirectory = "C:\\";
    FakeHost host;
    AnalysisTables t;
    ASSERT_EQ(analyzeProgram(settings, host, t), FailKind::None);
    ASSERT_EQ(t.fileList.size(), 3u);
    EXPECT_EQ(t.fileList[0].fullName, "C:\\LISP\\MAIN.LSP");
    EXPECT_EQ(t.fileList[1].fullName, "C:\\LISP\\UTIL.LSP");
    EXPECT_EQ(t.fileList[2].fullName, "C:\\LISP\\DRAW.LSP");
    EXPECT_EQ(host.files, (std::vector<std::string>{"MAIN.LSP", "UTIL.LSP", "DRAW.LSP"}));
    EXPECT_EQ(t.fileCount, 3);
    EXPECT_EQ(t.totalLines, 5 + 2 + 2);
    EXPECT_EQ(warnings(t), "") << "every function found across the files";
    EXPECT_TRUE(host.started && host.done);
}

TEST(CoreScanner, FailuresOfTheRun) {
    mirntest::TempDir dir;
    DriveC drive(dir.path());
    mirntest::writeFile(dir.file("LONG.LSP"), "(setq a 1)\r\n" + std::string(1025, 'x') + "\r\n");
    mirntest::writeFile(dir.file("EXACT.LSP"), std::string(1024, 'x') + "\r\n");
    mirntest::writeFile(dir.file("ESC.LSP"), "(setq a 1 b 2)\r\n");
    struct Case {
        const char* file;
        int escAfter;
        FailKind want;
    } cases[] = {{"C:\\MISSING.LSP", -1, FailKind::FileNotFound},
                 {"C:\\NODIR\\X.LSP", -1, FailKind::FileNotFound},
                 {"C:\\LONG.LSP", -1, FailKind::LineTooLong},
                 {"C:\\EXACT.LSP", -1, FailKind::None},
                 {"C:\\ESC.LSP", 2, FailKind::UserAbort}};
    for (const auto& c : cases) {
        AnalyzerSettings settings;
        settings.sourceFile = c.file;
        settings.programDirectory = "C:\\";
        settings.searchPathList = {""};
        FakeHost host;
        host.escAfter = c.escAfter;
        AnalysisTables t;
        EXPECT_EQ(analyzeProgram(settings, host, t), c.want) << c.file;
    }
}

TEST(CoreScanner, UnixAndDosLinesCountTheSame) {
    mirntest::TempDir dir;
    DriveC drive(dir.path());
    mirntest::writeFile(dir.file("DOS.LSP"), "(setq a 1)  \r\n\r\n(foo a)\r\n\x1a");
    mirntest::writeFile(dir.file("UNIX.LSP"), "(setq a 1)  \n\n(foo a)\n");
    for (const char* f : {"C:\\DOS.LSP", "C:\\UNIX.LSP"}) {
        AnalyzerSettings settings;
        settings.sourceFile = f;
        settings.programDirectory = "C:\\";
        FakeHost host;
        AnalysisTables t;
        ASSERT_EQ(analyzeProgram(settings, host, t), FailKind::None) << f;
        EXPECT_EQ(t.totalLines, 3) << f;
        EXPECT_EQ(t.charsRead, 13 + 1 + 8) << f << ": each line counts one for its end";
        EXPECT_EQ(groups(t.lookupSymbol("A                   (GLOBAL)")),
                  "set in (global) 1; ref in (global) 3")
            << f;
    }
}

namespace {

// Every transition of the dialog action state that changes something, and a few that must not.
TEST(DialogAction, Transitions) {
    using S = analyzer::DialogState;
    using E = analyzer::DialogEvent;
    using D = analyzer::DialogAction;
    struct Case {
        D from;
        E event;
        D to;
    };
    const Case cases[] = {
        {{S::Idle, false}, E::ActionTileCall, {S::CallSeen, false}},
        {{S::Idle, false}, E::NewDialogCall, {S::CallSeen, true}},
        {{S::ActionStringNext, false}, E::NewDialogCall, {S::CallSeen, true}},
        {{S::InActionString, false}, E::ActionTileCall, {S::InActionString, false}},
        {{S::Idle, false}, E::Token, {S::Idle, false}},
        {{S::Idle, false}, E::Quote, {S::Idle, false}},
        // The first argument: a name, a string or a list.
        {{S::CallSeen, false}, E::Token, {S::ActionStringNext, false}},
        {{S::CallSeen, true}, E::Token, {S::SecondArgNext, true}},
        {{S::CallSeen, false}, E::Quote, {S::FirstArgString, false}},
        {{S::FirstArgString, false}, E::Quote, {S::ActionStringNext, false}},
        {{S::FirstArgString, true}, E::Quote, {S::SecondArgNext, true}},
        {{S::CallSeen, false}, E::Open, {S::FirstArgList, false}},
        {{S::FirstArgList, false}, E::Token, {S::FirstArgList, false}},
        {{S::FirstArgList, false}, E::Quote, {S::FirstArgList, false}},
        {{S::FirstArgList, false}, E::Close, {S::FirstArgList, false}},
        {{S::FirstArgList, false}, E::FirstListEnd, {S::ActionStringNext, false}},
        {{S::FirstArgList, true}, E::FirstListEnd, {S::SecondArgNext, true}},
        // NEW_DIALOG's second argument.
        {{S::SecondArgNext, true}, E::Token, {S::ActionStringNext, true}},
        {{S::SecondArgNext, true}, E::Quote, {S::SecondArgNext, true}},
        // The action string, or something else in its place.
        {{S::ActionStringNext, false}, E::Quote, {S::InActionString, false}},
        {{S::ActionStringNext, true}, E::Quote, {S::InActionString, false}},
        {{S::ActionStringNext, false}, E::Token, {S::Idle, false}},
        {{S::ActionStringNext, true}, E::Close, {S::Idle, false}},
        {{S::ActionStringNext, false}, E::Close, {S::ActionStringNext, false}},
        {{S::InActionString, false}, E::Token, {S::InActionString, false}},
        {{S::InActionString, false}, E::Open, {S::InActionString, false}},
        {{S::InActionString, false}, E::Quote, {S::Idle, false}},
        // A dialog call inside the first-argument list of another: the outer list stays
        // watched, and its end brings the outer call's action string.
        {{S::FirstArgList, false}, E::ActionTileCall, {S::CallSeen, false, true}},
        {{S::CallSeen, false, true}, E::Quote, {S::FirstArgString, false, true}},
        {{S::InActionString, false, true}, E::Quote, {S::Idle, false, true}},
        {{S::ActionStringNext, false, true}, E::Token, {S::Idle, false, true}},
        {{S::Idle, false, true}, E::Close, {S::Idle, false, true}},
        {{S::Idle, false, true}, E::FirstListEnd, {S::ActionStringNext, false}},
        {{S::CallSeen, true, true}, E::Open, {S::FirstArgList, true}},   // one watch
    };
    for (const Case& c : cases) {
        const D got = analyzer::dialogStep(c.from, c.event);
        EXPECT_EQ(got, c.to) << "from " << int(c.from.state) << "/" << c.from.newDialog << "/"
                             << c.from.outerList << " on " << int(c.event) << " got "
                             << int(got.state) << "/" << got.newDialog << "/" << got.outerList;
    }
}

}  // namespace
