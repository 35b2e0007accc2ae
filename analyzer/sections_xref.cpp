// The three cross-references: user defined functions, user defined symbols, reserved LISP
// subrs and symbols, each walked in ascending key order of the symbol table.
#include <unordered_map>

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

// Head, legend and the empty line after it. The head counts the entries listed below it.
int32_t writeHead(ReportWriter& out, const AnalysisTables& tables, Xref section) {
    int32_t count = 0;
    for (const auto& [key, symbol] : tables.symbols) {
        if (listedIn(section, *symbol)) ++count;
    }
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
void writeUses(ReportWriter& out, const std::string& label, const std::string& place,
               const LineList& lines) {
    if (lines.empty()) return;
    out.writeText(out.leftMarginText() + label + place + " ");
    int column = out.leftMargin() + 11 + static_cast<int>(place.size());
    writeLineNumbers(out, lines, column, out.leftMargin() + 5);
    out.endLine();
}

// The symbols each function uses, in key order of the symbol table: one pass over all groups
// instead of a walk of the whole table for every function.
using UsesIndex = std::unordered_map<const FunctionRecord*, std::vector<const std::string*>>;

UsesIndex buildUsesIndex(const AnalysisTables& tables) {
    UsesIndex index;
    for (const auto& [key, symbol] : tables.symbols) {
        if (symbol->reservedOnly || symbol->rawName.empty()) continue;
        for (const ReferenceGroup* group : symbol->references) {
            index[group->function].push_back(&symbol->rawName);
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
                const SymbolRecord& s, const UsesIndex* uses) {
    const std::string& marginText = out.leftMarginText();
    const bool severalFiles = tables.fileList.size() > 1;
    out.writeText(marginText + " " + s.rawName);
    out.endLine();

    if (section == Xref::Reserved) {
        for (const ReferenceGroup* group : s.references) {
            const std::string place = placeName(group->function, true, severalFiles);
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
        const std::string place = placeName(group->function, true, severalFiles);
        const std::string mark = group->dynamic && section == Xref::Symbols ? "*" : " ";
        writeUses(out, "  " + mark + "set in ", place, group->setLines());
        writeUses(out, "  " + mark + "cal in ", place, group->callLines());
        writeUses(out, "  " + mark + "ref in ", place, group->refLines());
    }

    if (section == Xref::Functions && uses != nullptr) {
        const std::vector<FunctionRecord*>& records = tables.callerListByName(s.upperName());
        if (!records.empty()) {
            const FunctionRecord* record = records.front();
            std::vector<const std::string*> declared;
            declared.reserve(record->declared.size());
            for (const std::string& name : record->declared) declared.push_back(&name);
            writeNameList(out, "decs ", declared);
            static const std::vector<const std::string*> none;
            const auto found = uses->find(record);
            writeNameList(out, "uses ", found == uses->end() ? none : found->second);
        }
    }
    out.endLine();
}

SectionResult writeXref(ReportWriter& out, const AnalysisTables& tables, Xref section) {
    const int32_t count = writeHead(out, tables, section);
    UsesIndex uses;
    if (section == Xref::Functions) uses = buildUsesIndex(tables);
    for (const auto& [key, symbol] : tables.symbols) {
        if (!listedIn(section, *symbol)) continue;
        writeEntry(out, tables, section, *symbol, section == Xref::Functions ? &uses : nullptr);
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
