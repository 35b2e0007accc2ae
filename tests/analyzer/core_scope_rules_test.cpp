// The scope rules that keep the warnings quiet on today's code (quoted data, quoted keywords,
// the *ERROR* idiom, LAMBDA bodies, functions that replace themselves), each shown both ways:
// the idiom without a warning, and the same shape with a real fault still reported.
#include <gtest/gtest.h>

#include "core_support.h"

using namespace coretest;

namespace {

// One source text and the exact warnings text it must produce.
struct WarningCase {
    const char* what;
    const char* source;
    const char* warnings;
};

// The functions EXTERNAL.SYM names that the cases call.
void expectWarnings(std::span<const WarningCase> cases) {
    for (const WarningCase& c : cases) {
        auto a = std::make_unique<Analysis>();
        // With FUNCTION and VLAX-GET registered as externals, calls to them add no
        // UndefinedFunction. Each expected text then holds only the warning under test.
        a->tables.externals.add({"FUNCTION"});
        a->tables.externals.add({"VLAX-GET"});
        // Each case gets a fresh Analysis scanned as MAIN.LSP, and finish runs with default
        // limits.
        a->scanText(c.source);
        a->finish();
        EXPECT_EQ(warnings(a->tables), c.warnings) << c.what << ":\n" << c.source;
    }
}

}  // namespace

// A quoted symbol is data: it reads no variable, so it never makes a symbol referenced but
// unset; a SET target quoted is still a set.
TEST(CoreScopeRules, QuotedDataIsNoVariableRead) {
    // In "(princ '5 x)" and "(princ '\"s\" x)" the apostrophe is used up by the literal after it.
    // x is therefore still an unquoted read and is reported.
    const WarningCase cases[] = {
        {"a quoted property name", "(defun lay (obj) (vlax-get obj 'Layer))", ""},
        {"a quoted property name beside an unset object", "(defun lay () (vlax-get obj 'Layer))",
         "MAIN.LSP UnsetInScope obj 1\n"},
        {"a quoted system variable", "(getvar 'acadver)", ""},
        {"the argument of QUOTE", "(princ (quote layer))", ""},
        {"names in a quoted list, at any depth", "(setq l '(a (b . c) d))", ""},
        {"a quoted name beside an unquoted read on one line", "(setq l (list 'x x))",
         "MAIN.LSP UnsetInScope x 1\n"},
        {"the unquoted read first", "(setq l (list x 'x))", "MAIN.LSP UnsetInScope x 1\n"},
        {"only the lines of unquoted reads", "(princ 'x)\n(princ x)\n(princ 'x)",
         "MAIN.LSP UnsetInScope x 2\n"},
        {"the apostrophe quotes a number, not the name after it", "(princ '5 x)",
         "MAIN.LSP UnsetInScope x 1\n"},
        {"the apostrophe quotes a string, not the name after it", "(princ '\"s\" x)",
         "MAIN.LSP UnsetInScope x 1\n"},
        {"QUOTE of a list quotes no name after it", "(princ (quote (1 2)) x)",
         "MAIN.LSP UnsetInScope x 1\n"},
        {"a data line does not hide a read in another function",
         "(defun f () (princ 'x))\n(defun g () (princ x))", "MAIN.LSP UnsetInScope x 2\n"},
        {"SET with the apostrophe sets", "(set 'x 1)\n(princ x)", ""},
        {"SET with QUOTE sets", "(set (quote y) 1)\n(princ y)", ""},
    };
    // The quoted and unquoted cases share one table, so each shape is checked with and without a
    // real fault.
    expectWarnings(cases);
}

TEST(CoreScopeRules, QuotedDataStaysInTheCrossReference) {
    auto a = Analysis::of("(defun myfunc (a) a)\n(setq r (mapcar 'myfunc l))\n(princ 'x)\n");
    EXPECT_EQ(groups(a->sym("MYFUNC")), "ref in (global) 2") << "where it is passed";
    EXPECT_EQ(groups(a->sym("X")), "ref in (global) 3");
    EXPECT_EQ(warnings(a->tables), "MAIN.LSP UnsetInScope l 2\n");
}

// DEFUN, LAMBDA, FOREACH, SET, SETQ, COND, ACTION_TILE and NEW_DIALOG act only as code.
TEST(CoreScopeRules, QuotedKeywordsArePlainSymbols) {
    // Each keyword is checked quoted, as data, against a case where the same keyword still works
    // as code. For example, a quoted SETQ leaves x unset, while a later real SETQ of t is still
    // reported.
    const WarningCase cases[] = {
        {"a DEFUN built as a list", "(defun make (name) (eval (list 'defun name '(x) '(* x 2))))",
         ""},
        {"quoted keywords in a list", "(setq cmds '(setq cond foreach))\n(princ 1)", ""},
        {"QUOTE of a keyword among SETQ values", "(setq f (quote defun) g 1)\n(princ g)", ""},
        {"a quoted SETQ sets nothing", "(setq l '(setq x 1))\n(princ x)",
         "MAIN.LSP UnsetInScope x 2\n"},
        {"a quoted DEFUN keeps no name for later", "(setq d 'defun)\n(defun f () 1)\n(defun f () 2)",
         "MAIN.LSP FunctionRedefined f 3\n"},
        {"a reserved name set after quoted keywords", "(setq l '(setq x 1))\n(setq t 2)",
         "MAIN.LSP ReservedReset t 2\n"},
        {"a dialog call quoted takes no action string",
         "(setq l '(action_tile \"ok\" \"(setq v 1)\"))\n(princ v)",
         "MAIN.LSP UnsetInScope v 2\n"},
    };
    // The last case shows that a quoted ACTION_TILE takes no action string. The setq inside it is
    // never scanned, so v stays unset.
    expectWarnings(cases);
}

TEST(CoreScopeRules, AQuotedDefunDefinesNothing) {
    auto a = Analysis::of("(eval (list 'defun 'f '(x) '(* x 2)))\n(f 4)\n");
    EXPECT_EQ(a->tables.functionCount, 1) << "only F, found undefined at its call";
    // The apostrophe is never recorded as a symbol, not even as a function name.
    EXPECT_EQ(a->sym("'"), nullptr) << "no function named after the apostrophe";
    EXPECT_EQ(a->sym("F")->definition, Definition::Undefined);
    EXPECT_EQ(warnings(a->tables), "MAIN.LSP UndefinedFunction f 2\n");
}

// Three separate analyses: LAMBDA deep inside quoted data defines no function, a quoted LAMBDA
// expression passed to MAPCAR does, and a bare 'lambda word does not.
TEST(CoreScopeRules, OnlyAQuotedLambdaExpressionIsCode) {
    auto data = Analysis::of("(setq l '((lambda (x) x)))\n");
    EXPECT_EQ(data->tables.functionCount, 0) << "a LAMBDA deeper in quoted data is data";
    EXPECT_EQ(warnings(data->tables), "");
    auto code = Analysis::of("(defun foo (a) a)\n(mapcar '(lambda (x) (foo x)) l)\n");
    EXPECT_EQ(code->tables.functionCount, 2);
    EXPECT_EQ(groups(code->sym("FOO")), "cal in lambda#01 2");
    auto word = Analysis::of("(setq w 'lambda)\n(princ w)\n");
    EXPECT_EQ(word->tables.functionCount, 0);
}

// *ERROR* declared local is how a command installs its own handler; the handler's argument is
// its message, used or not.
TEST(CoreScopeRules, TheErrorHandlerIdiom) {
    // Each handler idiom is silent, while its near misses still warn: a local *ERROR* never given
    // a handler, an unused local of the handler, and an unused argument of an ordinary function.
    const WarningCase cases[] = {
        {"a command with its own handler",
         "(defun c:foo (/ *error* old)\n"
         "  (defun *error* (msg) (setvar \"CMDECHO\" old) (princ))\n"
         "  (setq old (getvar \"CMDECHO\")))",
         ""},
        {"a global handler that ignores its message", "(defun *error* (msg) (princ))", ""},
        {"*ERROR* as an argument", "(defun run (*error*) (setq *error* nil))", ""},
        {"another reserved local",
         "(defun c:foo (/ *error* cdr) (defun *error* (m) (princ m)) (setq cdr 1))",
         "MAIN.LSP ReservedReset cdr 1\n"},
        {"*ERROR* declared and never given a handler", "(defun c:foo (/ *error*) (princ))",
         "MAIN.LSP DeclaredNeverUsed *error* 1\n"},
        {"a reserved name set in a command with its own handler",
         "(defun c:foo (/ *error*) (setq *error* nil) (setq t 1))",
         "MAIN.LSP ReservedReset t 1\n"},
        {"a local of the handler", "(defun *error* (msg / tmp) (princ msg))",
         "MAIN.LSP DeclaredNeverUsed tmp 1\n"},
        {"an argument of another function", "(defun handler (msg) (princ))",
         "MAIN.LSP DeclaredNeverUsed msg 1\n"},
        {"SETQ of *ERROR* as before", "(setq *error* myerr)\n(defun myerr (m) (princ m))", ""},
    };
    expectWarnings(cases);
}

// A LAMBDA written inside a function is called by it: its free variables are the function's.
TEST(CoreScopeRules, LambdaBodiesRunInsideTheirFunction) {
    // Free variables of a lambda are resolved against the enclosing function's arguments and
    // locals. The last case has no declaration anywhere, so k is reported.
    const WarningCase cases[] = {
        {"FUNCTION LAMBDA", "(defun f (lst k) (mapcar (function (lambda (x) (+ x k))) lst))", ""},
        {"a quoted LAMBDA", "(defun f (lst / k) (setq k 2) (mapcar '(lambda (x) (* x k)) lst))",
         ""},
        {"a function named before (GLOBAL)", "(defun $f (lst k) (mapcar '(lambda (x) (+ x k)) lst))",
         ""},
        {"a callee of such a function", "(defun !f (k) (g))\n(defun g () (princ k))", ""},
        {"a local used nowhere", "(defun $f (lst k / unused) (mapcar '(lambda (x) (+ x k)) lst))",
         "MAIN.LSP DeclaredNeverUsed unused 1\n"},
        {"a free variable no caller declares",
         "(defun f (lst) (mapcar (function (lambda (x) (+ x k))) lst))",
         "MAIN.LSP UnsetInScope k 1\n"},
    };
    expectWarnings(cases);
    auto a = Analysis::of("(defun $f (lst k) (mapcar '(lambda (x) (+ x k)) lst))");
    // K is looked up in the $F scope. The leading "*" marks the group as dynamic, a use reached
    // through the lambda rather than directly.
    EXPECT_EQ(groups(a->sym("K", "$F")), "*ref in lambda#01 1") << "a dynamic use";
}

// A function that replaces itself on first use defines its own name inside its body.
TEST(CoreScopeRules, SelfRedefinitionIsNoRedefinition) {
    // A DEFUN of a function's own name inside its body is silent. A second top-level DEFUN, a
    // DEFUN of another function's name, or one after the function has closed is still reported.
    const WarningCase cases[] = {
        {"a memoising function",
         "(defun table () (setq *t* (build)) (defun table () *t*) *t*)\n(defun build () 1)", ""},
        {"deeper in its body", "(defun f () (cond (t (defun f () 2))) 1)", ""},
        {"a second DEFUN at top level", "(defun f () 1)\n(defun f () 2)",
         "MAIN.LSP FunctionRedefined f 2\n"},
        {"another function's name inside a body", "(defun g () 1)\n(defun f () (defun g () 2))",
         "MAIN.LSP FunctionRedefined g 2\n"},
        {"a top-level DEFUN after the self-replacing one",
         "(defun f () (defun f () 1))\n(defun f () 2)", "MAIN.LSP FunctionRedefined f 2\n"},
        {"after the function has closed", "(defun f () 1)\n(progn (defun f () 2))",
         "MAIN.LSP FunctionRedefined f 2\n"},
    };
    expectWarnings(cases);
}

// The foreach and the quoted lambda inside it get generated pseudo-functions. A DEFUN named
// FOREACH#09 and a call of LAMBDA#07 only look like them.
TEST(CoreScopeRules, PseudoFunctionsAreKnownByKindNotByName) {
    auto a = Analysis::of(
        "(foreach x l (mapcar '(lambda (y) y) x))\n"
        "(defun foreach#09 (v) (lambda#07 v))\n");
    ASSERT_EQ(a->tables.foreachList.size(), 1u);
    EXPECT_EQ(a->tables.foreachList[0]->kind, FunctionKind::Foreach);
    // Interns the name, then finds the function defined under that qualified id.
    const auto function = [&](const char* name) {
        return a->tables.definedByQualifiedId(a->tables.names.intern(name));
    };
    ASSERT_NE(function("LAMBDA#01"), nullptr);
    EXPECT_EQ(function("LAMBDA#01")->kind, FunctionKind::Lambda);
    ASSERT_NE(function("FOREACH#09"), nullptr);
    // Its kind comes from how it was made, by DEFUN, not from the shape of its name.
    EXPECT_EQ(function("FOREACH#09")->kind, FunctionKind::Named) << "a DEFUN named like one";
    ASSERT_NE(a->sym("LAMBDA#01"), nullptr);
    EXPECT_TRUE(a->sym("LAMBDA#01")->namesLambda);
    ASSERT_NE(a->sym("LAMBDA#07"), nullptr);
    // namesLambda is set only on the symbol of a generated lambda, not on a call that happens to
    // use such a name.
    EXPECT_FALSE(a->sym("LAMBDA#07")->namesLambda) << "a call of a function named like one";
}
