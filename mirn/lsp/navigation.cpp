// The language server's questions about the program: definitions, references, symbols and
// hover, all answered from the last complete analysis.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "mirn/lsp/protocol.h"
#include "mirn/lsp/server.h"
#include "platform/cp437.h"
#include "platform/paths.h"
#include "platform/textcode.h"

namespace mirn::lsp {

namespace {

// The bytes that end the word under the cursor: whitespace, both parentheses, the quote, the
// double quote and the comment's semicolon.
bool delimiter(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' ||
           c == '\'' || c == '"' || c == ';';
}

// Matches the keys of symbolsByName_, which adopt fills from each symbol's upper-cased name: the
// editor's UTF-8 word is turned into CP437 and upper-cased, so "foo" and "FOO" find the same
// records.
std::string tableName(std::string utf8) {
    plat::sourceToCp437(utf8, plat::TextEncoding::Utf8);
    return plat::upCase(utf8);
}
// The analysis keeps names in CP437; this turns them back into UTF-8 for the editor.
std::string shown(std::string_view cp437) { return plat::cp437ToUtf8(cp437); }

// A null record, the root record and a file's own record all stand for code outside any function,
// shown as "(global)".
std::string placeName(const analyzer::FunctionRecord* f) {
    if (f == nullptr || f->isRoot || f->isFileRecord) return "(global)";
    return shown(f->rawName);
}

std::string lineList(const analyzer::LineSeq& lines) {
    std::string out;
    for (int32_t l : lines) out += (out.empty() ? "" : ", ") + std::to_string(l);
    return out;
}

bool containsLine(const analyzer::LineSeq& lines, int32_t line) {
    for (int32_t l : lines)
        if (l == line) return true;
    return false;
}

}  // namespace

// A whole line of a file of the last analysis: the file's index selects its absolute path, and
// uriFor keeps the editor's URI for an open document.
json Server::location(const analyzer::SourceFileEntry* file, int32_t line) const {
    return {{"uri", uriFor(pathOf(static_cast<size_t>(file->index)))}, {"range", lineRange(line)}};
}

// The key must already be in tableName form; a name with no records gives an empty vector.
std::vector<const analyzer::SymbolRecord*> Server::symbolsNamed(const std::string& upper) const {
    auto it = symbolsByName_.find(upper);
    return it == symbolsByName_.end() ? std::vector<const analyzer::SymbolRecord*>() : it->second;
}

// Only the first reference group in the same file whose read lines hold the warning's line is
// used. Each caller of that group's function is listed at the first line of its definition.
// Callers that have no hierarchy entry in definedAt_ are skipped.
json Server::callersOfReader(size_t fileIndex, const Diagnostic& d) const {
    json related = json::array();
    for (const analyzer::SymbolRecord* s : symbolsNamed(tableName(d.name)))
        for (const analyzer::ReferenceGroup* g : s->references) {
            if (static_cast<size_t>(g->file->index) != fileIndex || !containsLine(g->refLines(), d.line))
                continue;
            for (const analyzer::FunctionRecord* caller : g->function->callers) {
                auto at = definedAt_.find(caller);
                if (at == definedAt_.end()) continue;
                related.push_back({{"location", location(at->second->file, at->second->firstLine)},
                                   {"message", "called by `" + placeName(caller) + "`"}});
            }
            return related;
        }
    return related;
}

// Grows outward from the cursor's byte offset to the nearest delimiters on each side. In "(foo
// bar)" a cursor at character 3 or 4 both give "foo", so a cursor just after a word still finds
// it. The result is "" when the document is not open or the cursor sits between two delimiters.
std::string Server::wordAt(const json& params) const {
    auto doc = documents_.find(text(member(params, "textDocument"), "uri"));
    if (doc == documents_.end()) return {};
    const std::string& t = doc->second.text;
    const size_t at = offsetOf(t, member(params, "position"));
    size_t from = at, to = at;
    while (from > 0 && !delimiter(t[from - 1])) --from;
    while (to < t.size() && !delimiter(t[to])) ++to;
    return t.substr(from, to - from);
}

// Two passes. The first looks for a local whose declaring function's DEFUN, in this same file,
// spans the cursor's line. The second takes the first global symbol with a definition and a file.
// The result is null when there is no word, no analysis yet, or neither pass finds one.
json Server::definition(const json& params) const {
    const std::string word = wordAt(params);
    if (word.empty() || !check_) return nullptr;
    const std::string upper = tableName(word);
    // Protocol lines count from 0 and the analysis's from 1.
    const int32_t line = static_cast<int32_t>(number(member(params, "position"), "line")) + 1;
    const std::string path = pathOfUri(text(member(params, "textDocument"), "uri")).value_or("");
    // A local declared by a function whose DEFUN holds the line.
    for (const analyzer::SymbolRecord* s : symbolsNamed(upper)) {
        // Only locals with a declaration line and a non-root declaring function are considered
        // here.
        if (s->declaredLine <= 0 || s->scope == nullptr || s->scope->isRoot) continue;
        auto at = definedAt_.find(s->scope);
        if (at == definedAt_.end()) continue;
        const analyzer::HierarchyEntry& e = *at->second;
        // A lastLine of 0 leaves the DEFUN open-ended, so any line from its first onward matches.
        if (pathOf(static_cast<size_t>(e.file->index)) == path && e.firstLine <= line &&
            (line <= e.lastLine || e.lastLine == 0))
            return location(e.file, s->declaredLine);
    }
    for (const analyzer::SymbolRecord* s : symbolsNamed(upper))
        if (s->definition == analyzer::Definition::Defined && s->definedIn != nullptr &&
            s->definedIn->file != nullptr)
            return location(s->definedIn->file, s->definedLine);
    return nullptr;
}

// The definition comes first, then every set, read and call line of each reference group. Nothing
// is removed, so a line that both sets and reads the name appears twice. With no analysis yet the
// name index is empty and the list stays empty.
json Server::references(const json& params) const {
    json found = json::array();
    const std::string word = wordAt(params);
    if (word.empty()) return found;
    for (const analyzer::SymbolRecord* s : symbolsNamed(tableName(word))) {
        if (s->definition == analyzer::Definition::Defined && s->definedIn && s->definedIn->file)
            found.push_back(location(s->definedIn->file, s->definedLine));
        for (const analyzer::ReferenceGroup* g : s->references)
            for (const analyzer::LineSeq* lines : {&g->setLines(), &g->refLines(), &g->callLines()})
                for (int32_t l : *lines) found.push_back(location(g->file, l));
    }
    return found;
}

// Depths 1, 2, 1 (A, B, C) go as follows. A is opened. B stays open beside A because 1 < 2. C
// closes B into A's children and then A into the top list. The final closeTo(0) moves C to the
// top. This relies on fileHierarchy listing each parent before its children.
json Server::documentSymbols(const json& params) const {
    json top = json::array();
    if (!check_) return top;
    const auto path = pathOfUri(text(member(params, "textDocument"), "uri"));
    if (!path) return top;
    // Entries nest by depth: a stack of the open ones, each closed into its parent.
    std::vector<std::pair<int32_t, json>> open;
    auto closeTo = [&](int32_t depth) {
        while (!open.empty() && open.back().first >= depth) {
            json done = std::move(open.back().second);
            open.pop_back();
            (open.empty() ? top : open.back().second["children"]).push_back(std::move(done));
        }
    };
    for (const analyzer::HierarchyEntry& e : check_->result.tables().fileHierarchy) {
        if (e.function == nullptr || pathOf(static_cast<size_t>(e.file->index)) != *path) continue;
        closeTo(e.depth);
        // The range runs from the start of the first line to the start of the line after the last.
        // When lastLine lies below firstLine, as 0 does, the span is the first line alone.
        const int32_t first = std::max(e.firstLine, 1) - 1;
        const int32_t last = std::max(e.lastLine, e.firstLine);
        open.emplace_back(e.depth, json{{"name", shown(e.rawName)},
                                        {"kind", 12},   // Function; a LAMBDA as lambda#NN
                                        {"range", {{"start", position(first, 0)}, {"end", position(last, 0)}}},
                                        {"selectionRange", lineRange(e.firstLine)},
                                        {"children", json::array()}});
    }
    // Every open entry has a depth of at least 0, so all of them are flushed.
    closeTo(0);
    return top;
}

std::string Server::fileName(const analyzer::SourceFileEntry* file) const {
    return std::filesystem::path(pathOf(static_cast<size_t>(file->index))).filename().string();
}

// Hover builds Markdown from two sources. First come the functions whose names match, with their
// file, callers and callees. Then each symbol's declaration, followed by its set and read lines
// per reference group; call lines are not listed, and groups with neither kind are left out. The
// result is null when nothing was found.
json Server::hover(const json& params) const {
    const std::string word = wordAt(params);
    if (word.empty() || !check_) return nullptr;
    const std::string upper = tableName(word);
    std::string md;
    for (const analyzer::FunctionInfo& f : check_->result.functions()) {
        if (f.symbol->upper == nullptr || *f.symbol->upper != upper) continue;
        md += "**" + shown(f.name) + "**: function";
        if (f.file != nullptr)
            md += " defined in " + fileName(f.file) + " line " + std::to_string(f.line);
        md += "\n\n";
        std::string callers, callees;
        for (const analyzer::FunctionRecord* c : f.callers) callers += (callers.empty() ? "" : ", ") + placeName(c);
        for (const analyzer::SymbolRecord* c : f.callees) callees += (callees.empty() ? "" : ", ") + shown(c->rawName);
        md += "Callers: " + (callers.empty() ? std::string("none") : callers) + "\n\n";
        md += "Calls: " + (callees.empty() ? std::string("none") : callees) + "\n\n";
    }
    for (const analyzer::SymbolRecord* s : symbolsNamed(upper)) {
        if (s->declaredLine > 0 && s->scope != nullptr)
            md += "`" + shown(s->rawName) + "` declared by " + placeName(s->scope) + " line " +
                  std::to_string(s->declaredLine) + "\n\n";
        for (const analyzer::ReferenceGroup* g : s->references) {
            std::string uses;
            if (!g->setLines().empty()) uses += " set " + lineList(g->setLines()) + ";";
            if (!g->refLines().empty()) uses += " read " + lineList(g->refLines()) + ";";
            if (uses.empty()) continue;
            md += "- in " + placeName(g->function) + (g->dynamic ? " (dynamic)" : "") + " (" +
                  fileName(g->file) + "):" + uses + "\n";
        }
    }
    if (md.empty()) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", md}}}};
}

// Matching is by substring of the upper-cased name. An empty query therefore matches every
// function that has a file, because find("") returns 0.
json Server::workspaceSymbols(const json& params) const {
    json found = json::array();
    if (!check_) return found;
    const std::string query = tableName(text(params, "query"));
    for (const analyzer::FunctionInfo& f : check_->result.functions()) {
        if (f.file == nullptr || f.symbol->upper == nullptr ||
            f.symbol->upper->find(query) == std::string::npos)
            continue;
        found.push_back({{"name", shown(f.name)}, {"kind", 12}, {"location", location(f.file, f.line)}});
    }
    return found;
}

}  // namespace mirn::lsp
