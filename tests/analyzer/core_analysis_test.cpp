// The scope analysis and the final passes: small programs and the records and warnings they
// must yield.
#include <gtest/gtest.h>

#include "core_support.h"

using namespace coretest;

namespace {

// Searches the defined functions and then the FOREACH records by upper-cased name and joins their
// declared names with single spaces; a function with none gives "", and a name found in neither
// gives "<no function>".
std::string declared(const AnalysisTables& t, const std::string& name) {
    for (FunctionRecord* f : t.definedList)
        if (f->name == name) {
            std::string s;
            for (const auto& d : f->declared) s += (s.empty() ? "" : " ") + d;
            return s;
        }
    for (FunctionRecord* f : t.foreachList)
        if (f->name == name) {
            std::string s;
            for (const auto& d : f->declared) s += (s.empty() ? "" : " ") + d;
            return s;
        }
    return "<no function>";
}

// Each line is followed by a newline, so {"a", "b"} gives "a\nb\n".
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

// Draws the call hierarchy with 'L', '-', 'T' and '|' and collects lines until next returns false;
// in the expected texts 'T' opens a branch with more siblings below, 'L' the last one, and '|'
// continues an open branch.
std::vector<std::string> boxHierarchy(const AnalysisTables& t) {
    CallHierarchyLines lines(t, {'L', '-', 'T', '|'});
    std::vector<std::string> out;
    std::string text;
    while (lines.next(text)) out.push_back(text);
    return out;
}

struct SymbolCase {
    const char* what;
    const char* source;
    const char* name;     // upper-cased
    const char* scope;    // qualified name of the scope
    // The text groups() must give: kind, "in" and the scope, then the lines, with several groups
    // joined by "; ".
    const char* groups;
};

}  // namespace

TEST(CoreAnalysis, SymbolTable) {
    // Each case scans its source on its own and checks one symbol in one scope: "(GLOBAL)", a
    // function name, or a FOREACH record.
    const SymbolCase cases[] = {
        {"arguments and locals", "(defun foo (a b / c) (setq c (+ a b)))", "C", "FOO",
         "set in foo 1"},
        {"an argument used", "(defun foo (a b / c) (setq c (+ a b)))", "A", "FOO",
         "ref in foo 1"},
        {"SETQ: a value is no variable", "(setq a 1 b (f x) d \"s\")", "X", "(GLOBAL)",
         "ref in (global) 1"},
        {"SETQ: after a list", "(setq a 1 b (f x) d \"s\")", "D", "(GLOBAL)",
         "set in (global) 1"},
        {"SETQ: a call in a value", "(setq a 1 b (f x) d \"s\")", "F", "(GLOBAL)",
         "cal in (global) 1"},
        {"SETQ: strings and numbers count", "(setq a \"x\" b 2 c 'd e)", "D", "(GLOBAL)",
         "ref in (global) 1"},
        {"SETQ: a quoted value counts once", "(setq a \"x\" b 2 c 'd e)", "E", "(GLOBAL)",
         "set in (global) 1"},
        {"SET with QUOTE", "(set (quote x) 5)", "X", "(GLOBAL)", "set in (global) 1"},
        {"SET with the apostrophe", "(set 'x 5 'y 6)", "Y", "(GLOBAL)", "set in (global) 1"},
        {"a value after SET with QUOTE", "(set (quote x) z)", "Z", "(GLOBAL)",
         "ref in (global) 1"},
        {"the error handler is a call", "(setq *error* myerr)", "MYERR", "(GLOBAL)",
         "cal in (global) 1"},
        {"COND clause heads are no calls", "(cond ((= a 1) (foo)) (ok (bar)))", "OK",
         "(GLOBAL)", "ref in (global) 1"},
        {"a call inside a COND clause", "(cond ((= a 1) (foo)) (ok (bar)))", "FOO",
         "(GLOBAL)", "cal in (global) 1"},
        {"the apostrophe quotes the call position", "(setq l '(a b))", "A", "(GLOBAL)",
         "ref in (global) 1"},
        {"QUOTE does not", "(setq m (quote (c d)))", "C", "(GLOBAL)", "cal in (global) 1"},
        {"quoted data calls nothing at any depth", "(setq l '((a . 1) (b . 2)))", "B",
         "(GLOBAL)", "ref in (global) 1"},
        {"a quoted LAMBDA is code", "(mapcar '(lambda (x) (foo x)) l)", "FOO", "(GLOBAL)",
         "cal in lambda#01 1"},
        {"a list after quoted numbers is code again", "(setq pts (g '(1 2 3)))\n(f pts)",
         "F", "(GLOBAL)", "cal in (global) 2"},
        {"the apostrophe still quotes across a line end", "(setq l '\n(a b))", "A",
         "(GLOBAL)", "ref in (global) 2"},
        {"the FOREACH variable", "(defun f (lst) (foreach x lst (print x)))", "X",
         "FOREACH#01", "ref in f 1"},
        {"an outer FOREACH variable inside an inner FOREACH",
         "(defun f (l m) (foreach r l (foreach c m (princ (* r c)))))", "R", "FOREACH#01",
         "ref in f 1"},
        {"a FOREACH record is named after its function",
         "(defun f (lst) (foreach x lst (print x)))", "LST", "F", "ref in f 1"},
    };
    for (const auto& c : cases) {
        auto a = Analysis::of(c.source);
        // A failure names the case and its source.
        EXPECT_EQ(groups(a->sym(c.name, c.scope)), c.groups) << c.what << ": " << c.source;
    }
}

TEST(CoreAnalysis, DeclarationsAndSlash) {
    auto a = Analysis::of("(defun foo (a b / c) (setq c (+ a b)))\n(defun bar nil 1)\n");
    // Arguments and locals are both declared, without the slash; BAR, declared with nil, has none.
    EXPECT_EQ(declared(a->tables, "FOO"), "a b c");
    EXPECT_EQ(declared(a->tables, "BAR"), "");
    // The slash is recorded as a symbol neither globally nor inside FOO.
    EXPECT_EQ(a->sym("/"), nullptr);
    EXPECT_EQ(a->sym("/", "FOO"), nullptr);
    EXPECT_EQ(a->sym("A", "FOO")->declaredLine, 1);
    EXPECT_EQ(a->tables.functionCount, 2);
    EXPECT_EQ(a->tables.foreachList.size(), 0u);
    auto f = Analysis::of("(defun f (lst) (foreach x lst (print x)))\n");
    // The FOREACH record declares its control variable and takes the enclosing function's name "f"
    // as rawName.
    EXPECT_EQ(declared(f->tables, "FOREACH#01"), "x");
    EXPECT_EQ(f->tables.foreachList[0]->rawName, "f");
}

TEST(CoreAnalysis, ReservedResetWarnings) {
    struct Case {
        const char* source;
        const char* warnings;
    } cases[] = {
        {"(setq *error* myerr)\n(defun myerr (m) (princ m))", ""},
        {"(defun *error* (msg) (princ msg))", ""},
        {"(setq list 1)", ""},
        {"(setq t 1)", "MAIN.LSP ReservedReset t 1\n"},
        // Uses of a reserved name are recorded only for the reserved cross-reference.
        {"(defun foo (car / cdr) (list car cdr))",
         "MAIN.LSP ReservedReset car 1\nMAIN.LSP ReservedReset cdr 1\n"
         "MAIN.LSP DeclaredNeverUsed car 1\nMAIN.LSP DeclaredNeverUsed cdr 1\n"},
        {"(defun setq () 1)", "MAIN.LSP ReservedReset setq 1\n"},
        {"(set 'x 5)", ""},
    };
    // Each expected text lists one warning per line as file, kind, name and lines.
    for (const auto& c : cases) {
        auto a = Analysis::of(c.source);
        EXPECT_EQ(warnings(a->tables), c.warnings) << c.source;
    }
}

TEST(CoreAnalysis, ErrorHandlerNilIsNoCall) {
    // A nil handler is no call, so only myerr shows in the hierarchy, while *ERROR* is set on both
    // lines.
    auto a = Analysis::of("(setq *error* nil)\n(setq *error* myerr)\n(defun myerr (m) m)\n");
    EXPECT_EQ(joined(hierarchy(a->tables)), " +--myerr\n");
    EXPECT_EQ(groups(a->sym("*ERROR*")), "set in (global) 1,2");
}

TEST(CoreAnalysis, OnlyTheValueRightAfterErrorIsTheHandler) {
    // A handler given as a list, a string or a number is no name: the values of later pairs
    // and later SETQs are plain references.
    const char* const sources[] = {
        "(setq *error* (lambda (m) (princ m)))\n(setq a b)\n",
        "(setq *error* (lambda (m) (princ m)) a b)\n",
        "(setq *error* \"x\" a b)\n",
        "(setq *error* 5 a b)\n",
        "(setq *error*)\n(setq a b)\n",
        "(setq *error* (quote myerr))\n(setq a b)\n",
    };
    // In every source B is a value after the handler, either in a later pair or in a later SETQ.
    for (const char* source : sources) {
        auto a = Analysis::of(source);
        // B's first reference carries no call lines.
        EXPECT_EQ(a->sym("B")->references.front()->callLines().size(), 0u) << source;
        EXPECT_EQ(a->sym("B")->definition, Definition::None) << source;
        EXPECT_EQ(warnings(a->tables).find("UndefinedFunction b"), std::string::npos)
            << source;
    }
    // (QUOTE name) names the handler.
    EXPECT_EQ(groups(Analysis::of("(setq *error* (quote myerr))")->sym("MYERR")),
              "cal in (global) 1");
}

TEST(CoreAnalysis, TAndNilAreNeverCalls) {
    auto a = Analysis::of("(foo t nil)\n(cond ((= a 1) 1) (t 2))\n(nil)\n", true);
    EXPECT_EQ(groups(a->sym("T")), "ref in (global) 1,2");
    EXPECT_EQ(groups(a->sym("NIL")), "ref in (global) 1,3");
    EXPECT_EQ(groups(a->sym("=")), "cal in (global) 2");
    // T is flagged reservedOnly.
    EXPECT_TRUE(a->sym("T")->reservedOnly);
}

TEST(CoreAnalysis, DynamicScopeAttributesUsesToTheCallersLocal) {
    // cnt is a local of drawbox and is read in fillbox, which drawbox calls.
    auto a = Analysis::of(
        "(defun drawbox (/ cnt)\n"
        "  (setq cnt 1)\n"
        "  (fillbox))\n"
        "(defun fillbox ()\n"
        "  (princ cnt) (princ y))\n");
    // The read in fillbox is credited to drawbox's local and marked with "*".
    EXPECT_EQ(groups(a->sym("CNT", "DRAWBOX")), "set in drawbox 2; *ref in fillbox 5");
    EXPECT_EQ(groups(a->sym("CNT")), "") << "the global keeps no group";
    // y is set nowhere, so it is the only warning.
    EXPECT_EQ(warnings(a->tables), "MAIN.LSP UnsetInScope y 5\n");
}

TEST(CoreAnalysis, DeclaredNeverUsed) {
    auto a = Analysis::of(
        "(defun foo (a / unused) (princ a))\n"
        "(defun bar (lst) (foreach x lst (princ 1)))\n");
    EXPECT_EQ(warnings(a->tables), "MAIN.LSP DeclaredNeverUsed unused 1\n")
        << "a FOREACH control variable is never reported";
}

TEST(CoreAnalysis, ALocalIsMergedIntoTheGlobalItShadows) {
    auto a = Analysis::of(
        "(defun s (/ helper) (other))\n"
        "(defun other () (helper))\n"
        "(defun helper () 1)\n");
    SymbolRecord* global = a->sym("HELPER");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->scope->name, "S");
    EXPECT_EQ(global->declaredLine, 1);
    EXPECT_TRUE(a->sym("HELPER", "S")->mergedAway);
    EXPECT_EQ(warnings(a->tables), "");
    EXPECT_EQ(a->tables.symbolCount, 3) << "S, OTHER, HELPER";
}

TEST(CoreAnalysis, ACalledLocalTakesTheGlobalDefinition) {
    auto a = Analysis::of("(defun s (/ helper) (helper))\n(defun helper () 1)\n");
    SymbolRecord* local = a->sym("HELPER", "S");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->definedLine, 2);
    EXPECT_TRUE(a->sym("HELPER")->mergedAway);
    EXPECT_EQ(warnings(a->tables), "");
}

// The pseudo-functions of LAMBDA and FOREACH are known by their kind: a program's own names
// that only look like theirs are judged like any other name.
TEST(CoreAnalysis, NamesLikePseudoFunctionsAreJudgedLikeOthers) {
    auto a = Analysis::of(
        "(defun foreach#09 (/ unused) 1)\n"
        "(foreach#09)\n"
        "(lambda#07 1)\n"
        "(princ lambda#08)\n"
        "(mapcar '(lambda (x) x) l)\n"
        "(foreach y l (princ y))\n");
    // Warnings come grouped by kind, each kind sorted by name (l before lambda#08); foreach#09 is
    // defined and called, so only its unused local is reported.
    EXPECT_EQ(warnings(a->tables),
              "MAIN.LSP UndefinedFunction lambda#07 3\n"
              "MAIN.LSP UnsetInScope l 5,6\n"
              "MAIN.LSP UnsetInScope lambda#08 4\n"
              "MAIN.LSP DeclaredNeverUsed unused 1\n");
}

TEST(CoreAnalysis, UndefinedAndExternalFunctions) {
    // Built by hand so externals can be added both before scanText and after it, just before
    // finish.
    auto a = std::make_unique<Analysis>();
    a->tables.externals.add({"EXTFN"});
    a->scanText(
        "(defun a () (nosuch 1) (extfn 2))\n"
        "(nosuch 3)\n"
        "(setq list 1)\n(list 2)\n"
        "(defun app (fn) (fn 1))\n"
        "(princ extvar)\n");
    a->tables.externals.add({"EXTVAR"});
    a->finish();
    EXPECT_EQ(a->sym("NOSUCH")->definition, Definition::Undefined);
    EXPECT_EQ(a->sym("EXTFN")->definition, Definition::External);
    EXPECT_EQ(a->sym("LIST")->definition, Definition::None)
        << "a built-in function stays built in";
    EXPECT_EQ(a->sym("FN", "APP")->definition, Definition::Undefined);
    // EXTVAR, added only after the scan, still keeps extvar out of the warnings.
    EXPECT_EQ(warnings(a->tables),
              "MAIN.LSP UndefinedFunction fn 5\n"
              "MAIN.LSP UndefinedFunction nosuch 1,2\n");
    // a and app, then nosuch twice (two groups), extfn, fn.
    EXPECT_EQ(a->tables.functionCount, 2 + 2 + 1 + 1);
}

// Today's Visual LISP idioms, each in the smallest program, with the external list of a
// typical installation: the noise is gone and the real faults next to it stay.
TEST(CoreAnalysis, ExternalPatternsAndConstants) {
    using K = ExternalKind;
    struct Case {
        const char* source;
        const char* warnings;
        // When set, the named symbol's definition and definedLine are checked as well as the
        // warnings.
        const char* defined = nullptr;   // a symbol whose definition is checked
        Definition definition = Definition::None;
        int definedLine = 0;
    };
    const Case cases[] = {
        // ActiveX functions by pattern; a look-alike outside every pattern is still undefined.
        {"(vla-addcircle 1 2 3)\n", "", "VLA-ADDCIRCLE", Definition::External},
        {"(vla-put-color (vla-get-activelayer (vl-doc)) acRed)\n", ""},
        {"(mydraw-circle 1)\n", "MAIN.LSP UndefinedFunction mydraw-circle 1\n"},
        {"(vlamissing 1)\n", "MAIN.LSP UndefinedFunction vlamissing 1\n"},
        // Constants: read freely, never callable.
        {"(princ :vlax-true)\n", ""},
        {"(defun f () (list :vlr-modified :VLAX-False))\n(f)\n", ""},
        {"(princ acByLayer)\n", ""},
        {"(princ acByLayerX)\n", "MAIN.LSP UnsetInScope acByLayerX 1\n"},
        {"(princ unsetvar)\n", "MAIN.LSP UnsetInScope unsetvar 1\n"},
        {"(acRed 1)\n", "MAIN.LSP UndefinedFunction acRed 1\n", "ACRED", Definition::Undefined},
        {"(:vlax-true 1)\n", "MAIN.LSP UndefinedFunction :vlax-true 1\n"},
        {"(princ vlax-vbstring)\n", ""},
        // A function the program defines is its own, whatever its name.
        {"(defun vla-x () 1)\n(vla-x)\n", "", "VLA-X", Definition::Defined, 1},
        {"(vla-x)\n(defun vla-x () 1)\n", "", "VLA-X", Definition::Defined, 2},
        {"(defun vla-x () 1)\n(defun vla-x () 2)\n", "MAIN.LSP FunctionRedefined vla-x 2\n",
         "VLA-X", Definition::Defined, 2},
    };
    for (const Case& c : cases) {
        auto a = std::make_unique<Analysis>();
        // The five prefixes are added with the third field true; the cases expect vla-addcircle to
        // be external while vlamissing, outside every prefix, stays undefined.
        for (const char* prefix : {"VL-", "VLA-", "VLAX-", "VLR-", "ACET-"})
            a->tables.externals.add({prefix, K::Symbol, true});
        // Value externals can be read without a warning but not called: (acRed 1) is an undefined
        // function.
        a->tables.externals.add({"ACBYLAYER", K::Value});
        a->tables.externals.add({"ACRED", K::Value});
        a->scanText(c.source);
        a->finish();
        EXPECT_EQ(warnings(a->tables), c.warnings) << c.source;
        if (c.defined) {
            SymbolRecord* s = a->sym(c.defined);
            ASSERT_NE(s, nullptr) << c.source;
            EXPECT_EQ(s->definition, c.definition) << c.source;
            EXPECT_EQ(s->definedLine, c.definedLine) << c.source;
        }
    }
}

TEST(CoreAnalysis, MutualRecursionEndsCleanly) {
    auto a = Analysis::of(
        "(defun c:foo () (bar) (zap))\n"
        "(defun bar () (c:foo) (princ v))\n"
        "(defun zap () 1)\n"
        "(defun globalfn () 1)\n");
    // The loop c:foo -> bar -> c:foo leaves the analysis with no failure.
    EXPECT_EQ(a->finalResult, FailKind::None);
    // The second c:foo, under bar, ends with "..." instead of being expanded again.
    EXPECT_EQ(joined(boxHierarchy(a->tables)),
              " T--c:foo\n"
              " |  T--bar\n"
              " |  |  L--c:foo...\n"
              " |  L--zap\n"
              " L--globalfn\n");
    EXPECT_EQ(warnings(a->tables), "MAIN.LSP UnsetInScope v 2\n");
}

TEST(CoreAnalysis, RecursionMarker) {
    auto a = Analysis::of("(defun fact (n) (if (= n 0) 1 (* n (fact (1- n)))))\n");
    EXPECT_EQ(joined(boxHierarchy(a->tables)), " L--fact\n    L--fact...\n");
    EXPECT_EQ(warnings(a->tables), "");
    // Each record in callerList has isRecursionMarker false.
    for (FunctionRecord* f : a->tables.callerList) EXPECT_FALSE(f->isRecursionMarker);
}

TEST(CoreAnalysis, FileHierarchyEntries) {
    auto a = std::make_unique<Analysis>();
    // Two files: MAIN.LSP nests inner and a lambda inside outer and ends with an unclosed defun;
    // UTIL.LSP ends with one too.
    a->scanText("(defun outer ()\n  (defun inner () (lambda (x) x))\n)\n(defun unclosed (\n");
    a->scanText("(setq z 1)\n(defun tail (\n", "UTIL.LSP");
    a->finish();
    std::string entries;
    for (const HierarchyEntry& e : a->tables.fileHierarchy) {
        // Function entries read "depth name first-last", or "open" in place of the last line when
        // not closed; file entries read "file" and the full name.
        entries += e.function ? std::to_string(e.depth) + " " + e.rawName + " " +
                                    std::to_string(e.firstLine) + "-" +
                                    (e.closed ? std::to_string(e.lastLine) : "open")
                              : "file " + e.file->fullName;
        entries += '\n';
    }
    EXPECT_EQ(entries,
              "file MAIN.LSP\n"
              "1 outer 1-3\n"
              "2 inner 2-2\n"
              "3 lambda#01 2-2\n"
              "1 unclosed 4-0\n"
              "file UTIL.LSP\n"
              "1 tail 2-open\n")
        << "a frame left open by a file ends at line 0 of the next";
    // Entry 2 follows the MAIN.LSP file entry and outer.
    EXPECT_EQ(a->tables.fileHierarchy[2].function->name, "INNER");
    EXPECT_EQ(warnings(a->tables),
              "MAIN.LSP ParenthesesNotClosed . 4\nUTIL.LSP ParenthesesNotClosed . 2\n");
}

TEST(CoreAnalysis, WarningsStayWithTheirFileWhenShortNamesAgree) {
    auto a = std::make_unique<Analysis>();
    // Both files share the short name UTIL.LSP; only the second reads an unset y.
    a->scanText("(setq x 1)\n", "A\\UTIL.LSP");
    a->scanText("(princ y)\n", "B\\UTIL.LSP");
    a->finish();
    // The warning lands on the second file's list and not the first.
    EXPECT_TRUE(a->tables.fileList[0].warningList(WarningKind::UnsetInScope).empty());
    EXPECT_EQ(a->tables.fileList[1].warningList(WarningKind::UnsetInScope).size(), 1u);
}
