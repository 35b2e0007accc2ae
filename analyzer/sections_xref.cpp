// The three cross-references: user defined functions, user defined symbols, reserved LISP
// subrs and symbols, each walked in ascending key order of the symbol table.
#include <algorithm>
#include <string_view>
#include <vector>

#include "analyzer/sections.h"
#include "analyzer/tables.h"
#include "platform/paths.h"

namespace analyzer {

namespace {

enum class Xref { Functions, Symbols, Reserved };

bool listedIn(Xref section, const SymbolRecord& s) {
    if (s.rawName.empty()) return false;   // merged away by the final analysis
    switch (section) {
        case Xref::Functions: return !s.reservedOnly && s.definedLine != 0;
        case Xref::Symbols:
            return !s.reservedOnly && s.definedLine == 0 &&
                   !(s.scope != nullptr && s.scope->isRoot && s.references.empty());
        case Xref::Reserved: return s.reservedOnly;
    }
    return false;
}

bool startsWithUpper(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || plat::upCase(static_cast<uint8_t>(text[i])) !=
                                    static_cast<uint8_t>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// Head, legend and the empty line after it. The head counts the entries listed below it,
// which are gathered in key order on the way.
int32_t writeHead(ReportWriter& out, const AnalysisTables& tables, Xref section,
                  std::vector<const SymbolRecord*>& listed) {
    listed.clear();
    for (const auto& [key, symbol] : tables.symbols) {
        if (listedIn(section, *symbol)) listed.push_back(symbol);
    }
    const auto count = static_cast<int32_t>(listed.size());
    const char* title = section == Xref::Functions  ? " USER DEFINED FUNCTIONS "
                        : section == Xref::Symbols ? " USER DEFINED SYMBOLS "
                                                   : " RESERVED LISP SUBRS AND SYMBOLS ";
    writeTitleBlock(out, " CROSS-REFERENCE OF " + plat::longToString(count) + title);
    const std::string& marginText = out.leftMarginText();
    static const char* const functionLegend[] = {
        " dec=declared(local scope)  cal=called  def=defined",
        " ref=referenced  set=set  decs=declares  uses=uses", nullptr};
    static const char* const symbolLegend[] = {
        " dec=declared(local scope)  ref=referenced  set=set",
        " fcv=foreach control variable  *=dynamic free variable", nullptr};
    static const char* const reservedLegend[] = {" cal=called   ref=referenced   set=set",
                                                 nullptr};
    const char* const* legend = section == Xref::Functions  ? functionLegend
                                : section == Xref::Symbols ? symbolLegend
                                                           : reservedLegend;
    for (; *legend != nullptr; ++legend) {
        out.writeText(marginText + *legend);
        out.endLine();
    }
    out.endLine();
    return count;
}

// "  set in FOO 14,20" and the like: label (with its marker) and place, then the numbers.
void writeUses(ReportWriter& out, std::string_view label, const std::string& place,
               const LineList& lines) {
    if (lines.empty()) return;
    out.writeText(out.leftMarginText());
    out.writeText(label);
    out.writeText(place);
    out.writeText(" ");
    int column = out.leftMargin() + 11 + static_cast<int>(place.size());
    writeLineNumbers(out, lines, column, out.leftMargin() + 5);
    out.endLine();
}

// The place names of the groups' functions, made once per function rather than per group.
class Places {
public:
    Places(const AnalysisTables& tables)
        : severalFiles_(tables.fileList.size() > 1),
          names_(static_cast<size_t>(tables.functionRecordCount())) {}
    const std::string& of(const ReferenceGroup& group) {
        std::string& name = names_[static_cast<size_t>(group.functionId)];
        if (name.empty()) name = placeName(group.function, true, severalFiles_);
        return name;
    }

private:
    bool severalFiles_;
    std::vector<std::string> names_;   // by function id
};

// The symbols each function uses, in key order of the symbol table: one pass over all groups
// instead of a walk of the whole table for every function.
using UsesIndex = std::vector<std::vector<const std::string*>>;   // by function id

UsesIndex buildUsesIndex(const AnalysisTables& tables) {
    UsesIndex index(static_cast<size_t>(tables.functionRecordCount()));
    for (const auto& [key, symbol] : tables.symbols) {
        if (symbol->reservedOnly || symbol->rawName.empty()) continue;
        for (const ReferenceGroup* group : symbol->references) {
            index[static_cast<size_t>(group->functionId)].push_back(&symbol->rawName);
        }
    }
    return index;
}

void writeNameList(ReportWriter& out, const char* label,
                   const std::vector<const std::string*>& names) {
    const int margin = out.leftMargin();
    out.writeText(out.leftMarginText() + "   " + label);
    int column = margin + 8;
    bool firstOnLine = true;
    for (const std::string* name : names) {
        writeListName(out, *name, column, margin + 5, firstOnLine);
    }
    if (names.empty()) out.writeText("(none)");
    out.endLine();
}

void writeEntry(ReportWriter& out, const AnalysisTables& tables, Xref section,
                const SymbolRecord& s, const UsesIndex* uses, Places& places) {
    const std::string& marginText = out.leftMarginText();
    const bool severalFiles = tables.fileList.size() > 1;
    out.writeText(marginText);
    out.writeText(" ");
    out.writeText(s.rawName);
    out.endLine();

    if (section == Xref::Reserved) {
        for (const ReferenceGroup* group : s.references) {
            const std::string& place = places.of(*group);
            writeUses(out, "   ref in ", place, group->refLines());
            writeUses(out, "   cal in ", place, group->callLines());
            writeUses(out, "   set in ", place, group->setLines());
        }
        out.endLine();
        return;
    }

    if (s.definedLine == -1 || s.definedLine == -2) {
        out.writeText(marginText + "   def in " +
                      (s.definedLine == -1 ? "(undefined)" : "(external)"));
        out.endLine();
    } else {
        // A LAMBDA pseudo-function has no scope of its own to show, however LAMBDA was written.
        if (!startsWithUpper(s.rawName, "LAMBDA#")) {
            const bool global = s.scope == nullptr || s.scope->isRoot;
            const char* label = global                                  ? "   undeclared "
                                : startsWithUpper(s.scope->name, "FOREACH#") ? "   fcv in "
                                                                             : "   dec in ";
            out.writeText(marginText + label + placeName(s.scope, !global, severalFiles));
            if (s.declaredLine != 0) out.writeText(" " + plat::longToString(s.declaredLine));
            out.endLine();
        }
        if (s.definedLine != 0) {
            out.writeText(marginText + "   def in " +
                          placeName(s.definedIn, s.definedIn != nullptr, severalFiles) + " " +
                          plat::longToString(s.definedLine));
            out.endLine();
        }
    }

    for (const ReferenceGroup* group : s.references) {
        const std::string& place = places.of(*group);
        const bool dynamic = group->dynamic && section == Xref::Symbols;
        writeUses(out, dynamic ? "  *set in " : "   set in ", place, group->setLines());
        writeUses(out, dynamic ? "  *cal in " : "   cal in ", place, group->callLines());
        writeUses(out, dynamic ? "  *ref in " : "   ref in ", place, group->refLines());
    }

    if (section == Xref::Functions && uses != nullptr) {
        const std::vector<FunctionRecord*>& records = tables.callerListByNameId(s.nameId);
        if (!records.empty()) {
            const FunctionRecord* record = records.front();
            std::vector<const std::string*> declared;
            declared.reserve(record->declared.size());
            for (const std::string& name : record->declared) declared.push_back(&name);
            writeNameList(out, "decs ", declared);
            writeNameList(out, "uses ", (*uses)[static_cast<size_t>(record->id)]);
        }
    }
    out.endLine();
}

// The entries are written in key order, but their records, groups and line lists lie in the
// order they were made: in a large program every step of that chain misses the cache. Each
// step is asked for ahead of time, a few entries before the one being written, so the chain
// of pointers is already loaded when its entry is written.
class Prefetcher {
public:
    explicit Prefetcher(const std::vector<const SymbolRecord*>& listed) : listed_(listed) {}

    void before(size_t i) {
        if (i + 6 < listed_.size()) __builtin_prefetch(listed_[i + 6]);
        if (i + 4 < listed_.size()) fetchAll(listed_[i + 4]->references);
        if (i + 3 < listed_.size()) {
            for (const ReferenceGroup* g : firstGroups(*listed_[i + 3])) __builtin_prefetch(g);
        }
        if (i + 2 < listed_.size()) {
            for (const ReferenceGroup* g : firstGroups(*listed_[i + 2])) __builtin_prefetch(g->lines);
        }
        if (i + 1 < listed_.size()) {
            for (const ReferenceGroup* g : firstGroups(*listed_[i + 1])) {
                __builtin_prefetch(g->lines->refLines.data());
                __builtin_prefetch(g->lines->setLines.data());
                __builtin_prefetch(g->lines->callLines.data());
            }
        }
    }

private:
    // A symbol with very many groups is written long enough for its own loads to be the cost;
    // asking for the first groups keeps the look-ahead bounded.
    static constexpr size_t kGroups = 16;
    const std::vector<const SymbolRecord*>& listed_;

    struct Span {
        const ReferenceGroup* const* from;
        const ReferenceGroup* const* to;
        const ReferenceGroup* const* begin() const { return from; }
        const ReferenceGroup* const* end() const { return to; }
    };
    static Span firstGroups(const SymbolRecord& s) {
        const auto* from = s.references.data();
        return {from, from + std::min(s.references.size(), kGroups)};
    }
    static void fetchAll(const std::vector<ReferenceGroup*>& refs) {
        const char* p = reinterpret_cast<const char*>(refs.data());
        const size_t bytes = std::min(refs.size(), kGroups) * sizeof(ReferenceGroup*);
        for (size_t k = 0; k < bytes; k += 64) __builtin_prefetch(p + k);
    }
};

SectionResult writeXref(ReportWriter& out, const AnalysisTables& tables, Xref section) {
    std::vector<const SymbolRecord*> listed;
    const int32_t count = writeHead(out, tables, section, listed);
    UsesIndex uses;
    if (section == Xref::Functions) uses = buildUsesIndex(tables);
    Places places(tables);
    Prefetcher prefetch(listed);
    for (size_t i = 0; i < listed.size(); ++i) {
        prefetch.before(i);
        writeEntry(out, tables, section, *listed[i], section == Xref::Functions ? &uses : nullptr,
                   places);
        out.checkEsc();
    }
    return {true, count};
}

}  // namespace

SectionResult writeFunctionXref(ReportWriter& out, const AnalyzerSettings&,
                                const AnalysisTables& tables) {
    out.setProgressEvery(8);
    const SectionResult result = writeXref(out, tables, Xref::Functions);
    out.setProgressEvery(64);
    return result;
}

SectionResult writeSymbolXref(ReportWriter& out, const AnalyzerSettings&,
                              const AnalysisTables& tables) {
    return writeXref(out, tables, Xref::Symbols);
}

SectionResult writeReservedXref(ReportWriter& out, const AnalyzerSettings&,
                                const AnalysisTables& tables) {
    return writeXref(out, tables, Xref::Reserved);
}

}  // namespace analyzer
