// The analysis through its entry point: files in, the result's records out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "analyzer/analysis.h"
#include "core_support.h"
#include "tests/support/harness.h"

using namespace coretest;

namespace {

// Formats a warning as its kind's numeric value, its name, the short file name and the line, such
// as "5 missing MAIN.LSP:5", so the expected vectors compare the kind by number.
std::string shown(const WarningRecord& w) {
    return std::to_string(static_cast<int>(w.kind)) + " " + std::string(w.name) + " " +
           w.file->shortName + ":" + std::to_string(w.line);
}

// Keeps the order in which r.warnings() yields the records, so each expectation checks the order
// as well as the contents.
std::vector<std::string> shownWarnings(const AnalysisResult& r) {
    std::vector<std::string> out;
    for (const WarningRecord& w : r.warnings()) out.push_back(shown(w));
    return out;
}

// "name file:line <- callers -> callees" for every function.
std::vector<std::string> shownFunctions(const AnalysisResult& r) {
    std::vector<std::string> out;
    for (const FunctionInfo& f : r.functions()) {
        std::string text = std::string(f.name) + " " + (f.file ? f.file->shortName : "-") + ":" +
                           std::to_string(f.line) + " <-";
        // Callers are function records and callees are symbol records; calls made at the top level
        // show "(global)" as the caller.
        for (const FunctionRecord* c : f.callers) text += " " + c->rawName;
        text += " ->";
        for (const SymbolRecord* c : f.callees) text += " " + c->rawName;
        out.push_back(text);
    }
    return out;
}

// The call tree, a node a line, indented by depth ("+" marks a definition node).
std::vector<std::string> shownTree(const CallNode* root) {
    std::vector<std::string> out;
    // Walks the tree with an explicit stack, not recursion, and each entry carries its own depth,
    // which gives two spaces of indent per level.
    std::vector<std::pair<const CallNode*, size_t>> stack{{root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        out.push_back(std::string(2 * depth, ' ') + (node->isDefinition ? "+" : "") +
                      node->function->rawName);
        // Children are pushed in firstChild/nextSibling order and popped from the back, so
        // siblings are printed in the reverse of that chain, and the expected trees depend on
        // this.
        for (const CallNode* c = node->firstChild; c != nullptr; c = c->nextSibling)
            stack.emplace_back(c, depth + 1);
    }
    return out;
}

// Uses a SilentHost, and the include path is moved into the settings; it is empty by default.
AnalysisResult analyzeFiles(const std::vector<std::string>& files,
                            std::vector<std::string> includePath = {}) {
    AnalysisSettings settings;
    settings.includePath = std::move(includePath);
    SilentHost host;
    return analyze(settings, files, host);
}

}  // namespace

TEST(AnalysisEntry, AnIncludedFileIsPartOfTheProgram) {
    mirntest::TempDir dir;
    // Maps drive C to the temporary directory so that the DOS-style names "C:\\MAIN.LSP" and
    // "C:\\" resolve; the variable is removed again once the analysis has run.
    setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    mirntest::writeFile(dir.file("MAIN.LSP"),
                        ";MIRN(UTIL)\r\n"
                        "(defun main ()\r\n"
                        "  (helper 1)\r\n"
                        "  (princ unsetvar)\r\n"
                        "  (missing))\r\n"
                        "(main)\r\n");
    mirntest::writeFile(dir.file("UTIL.LSP"),
                        "(defun helper (x / unused)\r\n"
                        "  (princ x))\r\n");
    // UTIL.LSP is found through the include path "C:\\" and becomes the second file.
    const AnalysisResult r = analyzeFiles({"C:\\MAIN.LSP"}, {"C:\\"});
    unsetenv("MIRN_DRIVE_C");
    ASSERT_EQ(r.failure(), FailKind::None);
    ASSERT_EQ(r.files().size(), 2u);
    EXPECT_EQ(r.files()[1].fullName, "C:\\UTIL.LSP");
    EXPECT_EQ(shownWarnings(r), (std::vector<std::string>{"5 missing MAIN.LSP:5",
                                                          "6 unsetvar MAIN.LSP:4",
                                                          "8 unused UTIL.LSP:1"}));
    EXPECT_EQ(shownFunctions(r), (std::vector<std::string>{"helper UTIL.LSP:1 <- main ->",
                                                           "main MAIN.LSP:2 <- (global) -> "
                                                           "helper missing",
                                                           "missing -:0 <- main ->"}));
    // Symbols: where each is declared, and its lines by function.
    std::vector<std::string> symbols;
    for (const SymbolRecord* sym : r.symbols())
        if (sym->rawName == "x" || sym->rawName == "unsetvar")
            symbols.push_back(sym->rawName + " dec " + std::to_string(sym->declaredLine) + ": " +
                              groups(sym));
    EXPECT_EQ(symbols, (std::vector<std::string>{"unsetvar dec 0: ref in main 4",
                                                 "x dec 1: ref in helper 2"}));
    // Only the global node and main are definitions ("+"); helper and missing appear as calls
    // under main.
    EXPECT_EQ(shownTree(r.callTree()),
              (std::vector<std::string>{"+(global)", "  +main", "    helper", "    missing"}));
}

TEST(AnalysisEntry, ListedFilesFormOneProgram) {
    mirntest::TempDir dir;
    mirntest::writeFile(dir.file("a.lsp"), "(defun a () (b))\n");
    mirntest::writeFile(dir.file("b.lsp"), "(defun b () 1)\n(a)\n");
    const AnalysisResult alone = analyzeFiles({dir.file("a.lsp")});
    ASSERT_EQ(alone.failure(), FailKind::None);
    EXPECT_EQ(shownWarnings(alone), std::vector<std::string>{"5 b a.lsp:1"});

    const AnalysisResult both = analyzeFiles({dir.file("a.lsp"), dir.file("b.lsp")});
    ASSERT_EQ(both.failure(), FailKind::None);
    ASSERT_EQ(both.files().size(), 2u);
    EXPECT_EQ(shownWarnings(both), std::vector<std::string>{});
    EXPECT_EQ(shownFunctions(both), (std::vector<std::string>{"a a.lsp:1 <- (global) -> b",
                                                              "b b.lsp:1 <- a ->"}));
    // A file named twice is analyzed once.
    const AnalysisResult twice = analyzeFiles({dir.file("a.lsp"), dir.file("a.lsp")});
    EXPECT_EQ(twice.files().size(), 1u);
}

TEST(AnalysisEntry, FailuresComeBackInTheResult) {
    mirntest::TempDir dir;
    mirntest::writeFile(dir.file("a.lsp"), "(setq x 1)\n");
    const AnalysisResult r = analyzeFiles({dir.file("a.lsp"), dir.file("none.lsp")});
    EXPECT_EQ(r.failure(), FailKind::FileNotFound);
    EXPECT_EQ(r.files().size(), 2u) << "the files met up to the failure";

    FakeHost host;
    // With escAfter at 0, the abort comes back as UserAbort through failure() like any other
    // failure.
    host.escAfter = 0;
    AnalysisSettings settings;
    const std::vector<std::string> files{dir.file("a.lsp")};
    EXPECT_EQ(analyze(settings, files, host).failure(), FailKind::UserAbort);
}
