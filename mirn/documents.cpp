/*
 * Turns a finished program check into the JSON analysis document and the SARIF report. The JSON
 * writer streams its four arrays one record at a time through writeArray, with eachFunction and
 * eachSymbol building each record from the analyzer's result, while the SARIF report is built
 * whole as one nlohmann json value and dumped. Names from the analysis tables are converted from
 * CP437 to UTF-8, and every path is looked up in check.paths through a file's index. uriOf
 * percent-encodes paths for SARIF locations.
 */
#include "mirn/documents.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "common/product.h"
#include "mirn/messages.h"
#include "platform/cp437.h"

namespace mirn {

using nlohmann::json;

namespace {

// Text from the tables (CP437) as UTF-8.
std::string utf8(std::string_view cp437) { return plat::cp437ToUtf8(cp437); }

// Drops the first eight characters of the product's version line; a line shorter than that makes
// substr throw.
std::string version() { return std::string(product::kVersionLine.substr(8)); }

// Invalid UTF-8 (a file name on the disk) is replaced, never an error.
std::string dumped(const json& doc) {
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// A function record as a place: its name, "(global)" for top-level code.
std::string placeName(const analyzer::FunctionRecord* f) {
    // A null record, the root and a file's own record all mean top-level code.
    if (f == nullptr || f->isRoot || f->isFileRecord) return "(global)";
    return utf8(f->rawName);
}

json lineArray(const analyzer::LineSeq& lines) {
    json a = json::array();
    for (int32_t l : lines) a.push_back(l);
    return a;
}

using Emit = std::function<void(const json&)>;

void eachFunction(const ProgramCheck& check, const Emit& emit) {
    for (const analyzer::FunctionInfo& f : check.result.functions()) {
        json callers = json::array(), callees = json::array();
        for (const analyzer::FunctionRecord* c : f.callers) callers.push_back(placeName(c));
        for (const analyzer::SymbolRecord* c : f.callees) callees.push_back(utf8(c->rawName));
        json entry{{"name", utf8(f.name)}, {"defined", f.file != nullptr}};
        // Undefined functions have no file, so path and line become JSON null and defined is
        // false.
        entry["path"] = f.file ? json(check.paths[static_cast<size_t>(f.file->index)]) : json();
        entry["line"] = f.file ? json(f.line) : json();
        entry["callers"] = std::move(callers);
        entry["callees"] = std::move(callees);
        emit(entry);
    }
}

void eachSymbol(const ProgramCheck& check, const Emit& emit) {
    for (const analyzer::SymbolRecord* s : check.result.symbols()) {
        // Symbols with no name or only reserved uses are left out of the document.
        if (s->rawName.empty() || s->reservedOnly) continue;
        json entry{{"name", utf8(s->rawName)}, {"scope", placeName(s->scope)}};
        const analyzer::SourceFileEntry* declFile = s->scope ? s->scope->file : nullptr;
        // A declaration is reported only when there is a positive line and the declaring scope has
        // a file; otherwise declared is null.
        if (s->declaredLine > 0 && declFile != nullptr)
            entry["declared"] = {{"path", check.paths[static_cast<size_t>(declFile->index)]},
                                 {"line", s->declaredLine}};
        else
            entry["declared"] = nullptr;
        json uses = json::array();
        // One entry per reference group, giving the function and file of the uses and their set,
        // read and called lines.
        for (const analyzer::ReferenceGroup* g : s->references)
            uses.push_back({{"function", placeName(g->function)},
                            {"path", check.paths[static_cast<size_t>(g->file->index)]},
                            {"dynamic", g->dynamic},
                            {"set", lineArray(g->setLines())},
                            {"read", lineArray(g->refLines())},
                            {"called", lineArray(g->callLines())}});
        entry["uses"] = std::move(uses);
        emit(entry);
    }
}

// One member of the document holding an array: its records one a line, each made and written
// in turn, so a large program's document never stands whole in memory.
void writeArray(std::ostream& out, std::string_view key, bool last,
                const std::function<void(const Emit&)>& records) {
    // With no records this writes "files": []; otherwise each compact record starts its own line
    // indented four spaces and the closing bracket gets a line of its own.
    out << "  \"" << key << "\": [";
    bool first = true;
    records([&](const json& record) {
        out << (first ? "\n    " : ",\n    ")
            << record.dump(-1, ' ', false, json::error_handler_t::replace);
        first = false;
    });
    // The last member omits the trailing comma so the hand-written object stays valid JSON.
    out << (first ? "]" : "\n  ]") << (last ? "\n" : ",\n");
}

// Unclosed quotes and parentheses break the program; the others are warnings.
const char* levelOf(WarningKind k) { return breaksProgram(k) ? "error" : "warning"; }

}  // namespace

std::string uriOf(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    // Only absolute paths get the file scheme; relative ones stay relative and are resolved
    // against %SRCROOT% by the SARIF writer.
    std::string uri = path.size() > 0 && path[0] == '/' ? "file://" : "";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    return uri;
}

void writeJson(const ProgramCheck& check, std::ostream& out) {
    // The version passes through json so it is quoted and escaped; complete is false when the
    // analysis failed part way.
    out << "{\n  \"tool\": \"mirn\",\n  \"version\": " << json(version()).dump()
        << ",\n  \"complete\": " << (check.failure.empty() ? "true" : "false") << ",\n";
    writeArray(out, "files", false, [&](const Emit& emit) {
        for (const std::string& p : check.paths) emit({{"path", p}});
    });
    writeArray(out, "warnings", false, [&](const Emit& emit) {
        for (const Diagnostic& d : check.diagnostics)
            emit({{"kind", kindInfo(d.kind).shortName},
                  {"name", d.name.empty() ? json() : json(d.name)},
                  {"path", d.path},
                  {"line", d.line},
                  {"message", warningMessage(d.kind, d.name)}});
    });
    writeArray(out, "functions", false, [&](const Emit& emit) { eachFunction(check, emit); });
    writeArray(out, "symbols", true, [&](const Emit& emit) { eachSymbol(check, emit); });
    out << "}\n";
}

std::string sarifDocument(const ProgramCheck& check) {
    json rules = json::array();
    // One rule per kind, in table order, so a result's ruleIndex can point into this array.
    for (int i = 0; i < kKindCount; ++i) {
        const KindInfo& k = kindTable()[i];
        rules.push_back({{"id", k.shortName},
                         {"shortDescription", {{"text", k.title}}},
                         {"fullDescription", {{"text", k.description}}},
                         {"defaultConfiguration", {{"level", levelOf(k.kind)}}}});
    }
    json results = json::array();
    for (const Diagnostic& d : check.diagnostics) {
        json location{{"uri", uriOf(d.path)}};
        if (d.path.empty() || d.path[0] != '/') location["uriBaseId"] = "%SRCROOT%";
        results.push_back(
            {{"ruleId", kindInfo(d.kind).shortName},
             {"ruleIndex", static_cast<int>(d.kind) - 1},
             {"level", levelOf(d.kind)},
             {"message", {{"text", warningMessage(d.kind, d.name)}}},
             {"locations",
              json::array({{{"physicalLocation",
                             {{"artifactLocation", location},
                              {"region", {{"startLine", std::max(d.line, 1)}}}}}}})}});
    }
    json run{{"tool",
              {{"driver",
                {{"name", "mirn"},
                 {"version", version()},
                 {"rules", std::move(rules)}}}}},
             {"results", std::move(results)}};
    json doc{{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
             {"version", "2.1.0"},
             {"runs", json::array({std::move(run)})}};
    return dumped(doc);
}

}  // namespace mirn
