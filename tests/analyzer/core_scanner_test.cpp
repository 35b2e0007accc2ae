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
    // Saves any value the variable already has, with had_ telling "unset" apart from "set to
    // empty", so the destructor can restore it; the last argument 1 makes setenv replace an
    // existing value.
    explicit DriveC(const std::string& host) {
        if (const char* v = std::getenv("MIRN_DRIVE_C")) old_ = v, had_ = true;
        setenv("MIRN_DRIVE_C", host.c_str(), 1);
    }
    // Puts the environment back as it was: the saved value if there was one, otherwise the
    // variable is removed, so later tests are not left rooted in a deleted temporary directory.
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

// One row of the Table test; an empty symbol skips the groups check and compares only the
// warnings.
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
        // An empty symbol string means "no symbol to look at". The first character is tested, not
        // the pointer.
        if (*c.symbol) {
            EXPECT_EQ(groups(a->sym(c.symbol)), c.groups) << c.what;
        }
        // Compares the whole warnings text, so an empty expectation means the row produced no
        // warning of any kind.
        EXPECT_EQ(warnings(a->tables), c.warnings) << c.what;
        // Applies to every row: no key in the symbol table may consist only of digits, '.', '+',
        // '-' and 'E'. This shows that literals such as 12, -3 or 1.5E3 never became symbols.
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

// Dialog calls nested in another's arguments or lacking arguments: which later string is
// taken for action code.
TEST(CoreScanner, MalformedDialogCalls) {
    struct Case {
        const char* source;
        const char* symbol;
        const char* groups;
    };
    // Trace of "(action_tile (action_tile) \"(a)\")". The inner call still waits for its first
    // argument when the outer first list ends. The string "(a)" is then taken as that first
    // argument rather than as the outer action, so A never appears.
    const Case cases[] = {
        // The inner call's first argument waits while the outer one's second comes.
        {"(new_dialog action_tile x\n(princ \"(after)\")\n", "AFTER", "cal in (global) 2"},
        // The close ends the inner expectation; the string after it is a first argument.
        {"(new_dialog dcl new_dialog )\n \"k\" \"(qux)\"\n", "QUX", "cal in (global) 2"},
        {"(action_tile (action_tile) \"a\" \"(b)\")\n", "B", "cal in (global) 1"},
        {"(action_tile (action_tile) \"(a)\")\n", "A", "<none>"},
        {"(new_dialog (new_dialog) \"a\" x \"(b)\")\n", "B", "cal in (global) 1"},
        {"(action_tile \"k\" (new_dialog \"(c)\"))\n", "C", "<none>"},
    };
    // Each source is analyzed from scratch; only the one symbol's groups are compared.
    for (const Case& c : cases) {
        auto a = Analysis::of(c.source);
        EXPECT_EQ(groups(a->sym(c.symbol)), c.groups) << c.source;
    }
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
    AnalysisSettings settings;
    // Entries with and without a trailing backslash both give one separator, as the expected
    // "C:\\SRC\\LIB.LSP" shows. The empty entry is searched as the current directory.
    settings.includePath = {"C:\\SRC", "C:\\ACAD\\", ""};
    FakeHost host;
    AnalysisTables t;
    SourceAnalysis s(settings, host, t);
    // SRC has no UTIL, and in ACAD the bare name is tried before the .LSP one. ACAD\UTIL therefore
    // wins over both ACAD\UTIL.LSP and WORK\UTIL.LSP.
    EXPECT_EQ(s.findInclude("UTIL"), "C:\\ACAD\\UTIL") << "the name as written before .LSP";
    EXPECT_EQ(s.findInclude("LIB"), "C:\\SRC\\LIB.LSP") << "the source directory first";
    EXPECT_EQ(s.findInclude("NONE"), "");
    // A name with a directory is looked up only there, with .LSP added. C:\SRC\UTIL finds nothing
    // even though UTIL exists elsewhere.
    EXPECT_EQ(s.findInclude("C:\\ACAD\\LIB"), "C:\\ACAD\\LIB.LSP") << "a name with a directory";
    EXPECT_EQ(s.findInclude("C:\\SRC\\UTIL"), "");
    // Without ACAD only the source directory and the current one are searched.
    settings.includePath = {"C:\\SRC", ""};
    // With ACAD gone, UTIL is found only in the current directory WORK. The result is the bare
    // relative name, with no directory prefix.
    EXPECT_EQ(s.findInclude("UTIL"), "UTIL.LSP") << "the current directory, as written";
    // SUB exists in WORK only as a directory, and SUB.LSP does not exist, so nothing is returned.
    EXPECT_EQ(s.findInclude("SUB"), "") << "a directory is no file";
}

// MAIN.LSP names itself, names util in lower case and has a malformed directive. UTIL names MAIN
// again and DRAW names UTIL again. Still each file is read exactly once, in the order MAIN, UTIL,
// DRAW.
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
    // The driver adds each directive's file to fileList. Once all files are scanned, the final
    // analysis runs, which sets host.started and host.done.
    const AnalysisResult result = analyzeFile(settings, host);
    ASSERT_EQ(result.failure(), FailKind::None);
    const AnalysisTables& t = result.tables();
    ASSERT_EQ(t.fileList.size(), 3u);
    EXPECT_EQ(t.fileList[0].fullName, "C:\\LISP\\MAIN.LSP");
    EXPECT_EQ(t.fileList[1].fullName, "C:\\LISP\\UTIL.LSP");
    EXPECT_EQ(t.fileList[2].fullName, "C:\\LISP\\DRAW.LSP");
    // showFileStarted receives the short names, in the same order as fileList.
    EXPECT_EQ(host.files, (std::vector<std::string>{"MAIN.LSP", "UTIL.LSP", "DRAW.LSP"}));
    EXPECT_EQ(t.fileCount, 3);
    // MAIN has five CRLF lines and the other two have two each. The comment lines of the
    // directives count as lines.
    EXPECT_EQ(t.totalLines, 5 + 2 + 2);
    // util1 is defined in UTIL and called in MAIN, and draw1 is defined in DRAW and called in
    // UTIL. Definitions are resolved across files, so no UndefinedFunction appears.
    EXPECT_EQ(warnings(t), "") << "every function found across the files";
    EXPECT_TRUE(host.started && host.done);
}

TEST(CoreScanner, FailuresOfTheRun) {
    mirntest::TempDir dir;
    DriveC drive(dir.path());
    // The second line is 1025 characters long. EXACT.LSP's line of 1024 must pass, so 1024 is the
    // longest line accepted.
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
    // Each case uses a fresh host and settings. With escAfter 2, escPressed answers false on calls
    // 1 and 2 and true from call 3 on, which aborts the run as UserAbort. A missing file and a
    // missing directory both give FileNotFound.
    for (const auto& c : cases) {
        AnalyzerSettings settings;
        settings.sourceFile = c.file;
        settings.programDirectory = "C:\\";
        settings.searchPathList = {""};
        FakeHost host;
        host.escAfter = c.escAfter;
        EXPECT_EQ(analyzeFile(settings, host).failure(), c.want) << c.file;
    }
}

TEST(CoreScanner, UnixAndDosLinesCountTheSame) {
    mirntest::TempDir dir;
    DriveC drive(dir.path());
    // The DOS file ends in a Ctrl-Z byte after its last CRLF. The expected totals show that the
    // byte adds neither a line nor a character.
    mirntest::writeFile(dir.file("DOS.LSP"), "(setq a 1)  \r\n\r\n(foo a)\r\n\x1a");
    mirntest::writeFile(dir.file("UNIX.LSP"), "(setq a 1)  \n\n(foo a)\n");
    for (const char* f : {"C:\\DOS.LSP", "C:\\UNIX.LSP"}) {
        AnalyzerSettings settings;
        settings.sourceFile = f;
        settings.programDirectory = "C:\\";
        FakeHost host;
        const AnalysisResult result = analyzeFile(settings, host);
        ASSERT_EQ(result.failure(), FailKind::None) << f;
        const AnalysisTables& t = result.tables();
        EXPECT_EQ(t.totalLines, 3) << f;
        // "(setq a 1)  " is 12 characters and "(foo a)" is 7, each plus one for its line end: 13 +
        // 1 + 8 = 22. Trailing spaces are counted, while the CR of a CRLF is not.
        EXPECT_EQ(t.charsRead, 13 + 1 + 8) << f << ": each line counts one for its end";
        // The key is the name padded with spaces to 20 characters, followed by the scope's
        // qualified name, the same form Analysis::sym builds.
        EXPECT_EQ(groups(t.lookupSymbol("A                   (GLOBAL)")),
                  "set in (global) 1; ref in (global) 3")
            << f;
    }
}

namespace {

// Every transition of the dialog action state that changes something, a few that must not,
// and the states a dialog call inside another's arguments or a call lacking arguments leaves.
TEST(DialogAction, Transitions) {
    using E = analyzer::DialogEvent;
    using D = analyzer::DialogAction;
    // One transition: the state before, the event, and the state dialogStep must return.
    struct Case {
        D from;
        E event;
        D to;
    };
    // Designated initializers leave every unnamed flag false, so {} is the idle state. Trace of
    // (new_dialog "dlg" dcl "(myfun)"): NewDialogCall gives callSeen and newDialog, and the "dlg"
    // quotes pass through firstArgString to secondArgNext. dcl then gives actionStringNext, the
    // next quote opens inActionString, and its closing quote returns to {}.
    const Case cases[] = {
        {{}, E::ActionTileCall, {.callSeen = true}},
        {{}, E::NewDialogCall, {.callSeen = true, .newDialog = true}},
        {{.actionStringNext = true}, E::NewDialogCall,
         {.callSeen = true, .actionStringNext = true, .newDialog = true}},
        {{.inActionString = true}, E::ActionTileCall, {.inActionString = true}},
        {{.inActionString = true}, E::NewDialogCall, {.inActionString = true, .newDialog = true}},
        {{}, E::Token, {}},
        {{}, E::Quote, {}},
        {{}, E::Close, {}},
        // The first argument: a name, a string or a list.
        {{.callSeen = true}, E::Token, {.actionStringNext = true}},
        {{.callSeen = true, .newDialog = true}, E::Token,
         {.secondArgNext = true, .newDialog = true}},
        {{.callSeen = true}, E::Quote, {.firstArgString = true}},
        {{.firstArgString = true}, E::Quote, {.actionStringNext = true}},
        {{.firstArgString = true, .newDialog = true}, E::Quote,
         {.secondArgNext = true, .newDialog = true}},
        {{.callSeen = true}, E::Open, {.firstArgList = true}},
        {{.firstArgList = true}, E::Token, {.firstArgList = true}},
        {{.firstArgList = true}, E::Quote, {.firstArgList = true}},
        {{.firstArgList = true}, E::Close, {.firstArgList = true}},
        {{.firstArgList = true}, E::FirstListEnd, {.actionStringNext = true}},
        {{.firstArgList = true, .newDialog = true}, E::FirstListEnd,
         {.secondArgNext = true, .newDialog = true}},
        // NEW_DIALOG's second argument.
        {{.secondArgNext = true, .newDialog = true}, E::Token,
         {.actionStringNext = true, .newDialog = true}},
        {{.secondArgNext = true, .newDialog = true}, E::Quote,
         {.secondArgNext = true, .newDialog = true}},
        // The action string, or something else in its place.
        {{.actionStringNext = true}, E::Quote, {.inActionString = true}},
        {{.actionStringNext = true, .newDialog = true}, E::Quote, {.inActionString = true}},
        {{.actionStringNext = true}, E::Token, {}},
        {{.actionStringNext = true, .newDialog = true}, E::Close, {}},
        {{.actionStringNext = true}, E::Close, {.actionStringNext = true}},
        {{.inActionString = true}, E::Token, {.inActionString = true}},
        {{.inActionString = true}, E::Open, {.inActionString = true}},
        {{.inActionString = true}, E::Quote, {}},
        // (ACTION_TILE (ACTION_TILE) "a" ...): the inner call waits for its first argument
        // while the outer list's end brings the outer action string; the quote is taken by
        // the inner call, the outer expectation stays.
        {{.firstArgList = true}, E::ActionTileCall, {.callSeen = true, .firstArgList = true}},
        {{.callSeen = true, .firstArgList = true}, E::FirstListEnd,
         {.callSeen = true, .actionStringNext = true}},
        {{.callSeen = true, .actionStringNext = true}, E::Quote,
         {.firstArgString = true, .actionStringNext = true}},
        {{.firstArgString = true, .actionStringNext = true}, E::Quote, {.actionStringNext = true}},
        {{.callSeen = true, .actionStringNext = true}, E::Token, {.actionStringNext = true}},
        // A nested NEW_DIALOG makes the outer list's end count as NEW_DIALOG's.
        {{.callSeen = true, .firstArgList = true, .newDialog = true}, E::FirstListEnd,
         {.callSeen = true, .secondArgNext = true, .newDialog = true}},
        {{.secondArgNext = true, .actionStringNext = true, .newDialog = true}, E::Token,
         {.actionStringNext = true, .newDialog = true}},
        // An expectation left by an earlier call: the Token that ends it needs no action
        // string open, a close ends it after NEW_DIALOG only.
        {{.actionStringNext = true, .inActionString = true}, E::Token,
         {.actionStringNext = true, .inActionString = true}},
        {{.actionStringNext = true, .inActionString = true}, E::Quote,
         {.actionStringNext = true}},
        {{.actionStringNext = true, .inActionString = true, .newDialog = true}, E::Close,
         {.actionStringNext = true, .inActionString = true, .newDialog = true}},
        // ... and before the first-argument list's end is counted, which then counts as
        // ACTION_TILE's.
        {{.firstArgList = true, .actionStringNext = true, .newDialog = true}, E::FirstListEnd,
         {.actionStringNext = true}},
    };
    // Prints the seven flags as 0/1 digits in a fixed order, so a failure shows exactly which flag
    // differs.
    auto show = [](const D& d) {
        return std::to_string(d.callSeen) + std::to_string(d.firstArgString) +
               std::to_string(d.firstArgList) + std::to_string(d.secondArgNext) +
               std::to_string(d.actionStringNext) + std::to_string(d.inActionString) +
               std::to_string(d.newDialog);
    };
    for (const Case& c : cases) {
        // dialogStep takes the state by value and returns the next one, so each row is checked in
        // isolation from all others.
        const D got = analyzer::dialogStep(c.from, c.event);
        EXPECT_EQ(show(got), show(c.to)) << "from " << show(c.from) << " on " << int(c.event);
    }
}

}  // namespace
