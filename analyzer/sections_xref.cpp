// The three cross-references: user defined functions, user defined symbols, reserved LISP
// subrs and symbols, each walked in ascending key order of the symbol table.
#include <array>
#include <string_view>
#include <vector>

#include "analyzer/analysis.h"
#include "analyzer/sections.h"
#include "platform/paths.h"

namespace analyzer {

namespace {

enum class Xref { Functions, Symbols, Reserved };

const std::vector<const SymbolRecord*>& listOf(const XrefLists& lists, Xref section) {
    switch (section) {
        case Xref::Functions: return lists.functions;
        case Xref::Symbols: return lists.symbols;
        case Xref::Reserved: return lists.reserved;
    }
    return lists.reserved;
}

}  // namespace

XrefLists gatherXrefLists(const AnalysisResult& result) {
    const AnalysisTables& tables = result.tables();
    XrefLists lists;
    const std::vector<SymbolRecord*>& symbols = tables.symbols.inKeyOrder();
    for (size_t i = 0; i < symbols.size(); ++i) {
        // The records lie in creation order, not in key order: both lines of one are asked
        // for ahead.
        if (i + 8 < symbols.size()) {
            const char* ahead = reinterpret_cast<const char*>(symbols[i + 8]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(SymbolRecord) - 1);
        }
        const SymbolRecord& s = *symbols[i];
        if (s.mergedAway) continue;
        if (s.reservedOnly) {
            lists.reserved.push_back(&s);
            continue;
        }
        if (!s.references.empty()) lists.used.push_back(&s);
        if (s.definition != Definition::None)
            lists.functions.push_back(&s);
        else if (!(s.references.empty() && s.scope != nullptr && s.scope->isRoot))
            // The scope's record (elsewhere in memory) is read only for a symbol without uses.
            lists.symbols.push_back(&s);
    }
    lists.severalFiles = tables.fileList.size() > 1;
    const int32_t functions = tables.functionRecordCount();
    lists.placeStart.reserve(static_cast<size_t>(functions) + 1);
    for (int32_t f = 0; f < functions; ++f) {
        lists.placeStart.push_back(static_cast<uint32_t>(lists.placeText.size()));
        appendPlaceName(lists.placeText, &tables.functionRecord(f), true, lists.severalFiles);
    }
    lists.placeStart.push_back(static_cast<uint32_t>(lists.placeText.size()));
    return lists;
}

namespace {

// Each section's title and legend, by Xref.
struct SectionText {
    const char* title;
    std::array<const char*, 2> legend;   // nullptr: no second line
};
constexpr SectionText kSectionText[] = {
    {" USER DEFINED FUNCTIONS ",
     {" dec=declared(local scope)  cal=called  def=defined",
      " ref=referenced  set=set  decs=declares  uses=uses"}},
    {" USER DEFINED SYMBOLS ",
     {" dec=declared(local scope)  ref=referenced  set=set",
      " fcv=foreach control variable  *=dynamic free variable"}},
    {" RESERVED LISP SUBRS AND SYMBOLS ", {" cal=called   ref=referenced   set=set", nullptr}},
};

// Head, legend and the empty line after it. The head counts the entries listed below it.
int32_t writeHead(ReportWriter& out, Xref section,
                  const std::vector<const SymbolRecord*>& listed) {
    const auto count = static_cast<int32_t>(listed.size());
    const SectionText& text = kSectionText[static_cast<int>(section)];
    writeTitleBlock(out, " CROSS-REFERENCE OF " + plat::longToString(count) + text.title);
    for (const char* line : text.legend) {
        if (line == nullptr) continue;
        out.writeText(out.leftMarginText() + line);
        out.endLine();
    }
    out.endLine();
    return count;
}

// The place names of the groups' functions, from the lists (made once for all sections).
class Places {
public:
    explicit Places(const XrefLists& lists) : lists_(lists) {}
    // The place of a function shown with its file (a group's function, a declaring scope, a
    // defining function).
    std::string_view of(int32_t id) const {
        const auto f = static_cast<size_t>(id);
        return std::string_view(lists_.placeText)
            .substr(lists_.placeStart[f], lists_.placeStart[f + 1] - lists_.placeStart[f]);
    }
    std::string_view of(const ReferenceGroup& group) const { return of(group.functionId); }
    void prefetch(int32_t id) const {
        __builtin_prefetch(lists_.placeText.data() +
                           lists_.placeStart[static_cast<size_t>(id)]);
    }
    bool severalFiles() const { return lists_.severalFiles; }

private:
    const XrefLists& lists_;
};

// The symbols each function uses, in key order of the symbol table: one pass over all groups
// instead of a walk of the whole table for every function. The uses of function f are
// uses[first[f]] up to uses[first[f + 1]], each the place of a symbol in the list of used
// symbols, whose names are kept together in one text (read while the "uses" lines are
// written, where the records themselves would be far apart in memory).
struct UsesIndex {
    std::vector<int32_t> first;
    std::vector<int32_t> uses;
    std::string text;
    std::vector<uint32_t> textStart;   // by place in the used list, and one past the last
    std::string_view name(int32_t place) const {
        const auto p = static_cast<size_t>(place);
        return std::string_view(text).substr(textStart[p], textStart[p + 1] - textStart[p]);
    }
};

UsesIndex buildUsesIndex(const AnalysisTables& tables, const XrefLists& lists) {
    const size_t functions = static_cast<size_t>(tables.functionRecordCount());
    UsesIndex index;
    // Counted first, then filled: flat arrays instead of a vector per function. The
    // (function, symbol) pairs are kept from the count, so each group is visited once.
    const std::vector<const SymbolRecord*>& used = lists.used;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<int32_t> count(functions + 1, 0);
    index.textStart.reserve(used.size() + 1);
    for (size_t place = 0; place < used.size(); ++place) {
        const SymbolRecord* symbol = used[place];
        index.textStart.push_back(static_cast<uint32_t>(index.text.size()));
        index.text.append(symbol->rawName);
        for (const ReferenceGroup* group : symbol->references) {
            pairs.emplace_back(group->functionId, static_cast<int32_t>(place));
            ++count[static_cast<size_t>(group->functionId) + 1];
        }
    }
    index.textStart.push_back(static_cast<uint32_t>(index.text.size()));
    for (size_t f = 1; f <= functions; ++f) count[f] += count[f - 1];
    index.first = count;
    index.uses.resize(pairs.size());
    for (const auto& [function, place] : pairs)
        index.uses[static_cast<size_t>(count[static_cast<size_t>(function)]++)] = place;
    return index;
}

// The entries are written in key order, but their records, groups and line lists lie in the
// order they were made: in a large program every step of that chain misses the cache. Each
// step is asked for ahead of time, so the chain is already loaded when its entry is written:
// the records some entries ahead and, counted in groups (a symbol may have one group or
// thousands), a group 16 groups ahead, its line lists 8 ahead and their numbers 4 ahead. The
// groups of the section are gathered first, in the order they are written, so that looking
// ahead is one step in an array.
class Prefetcher {
    // A record spans two or more cache lines: all of them are asked for.
    template <typename T>
    static void fetch(const T* p) {
        const char* bytes = reinterpret_cast<const char*>(p);
        for (size_t offset = 0; offset < sizeof(T); offset += 64)
            __builtin_prefetch(bytes + offset);
        __builtin_prefetch(bytes + sizeof(T) - 1);
    }

public:
    Prefetcher(const std::vector<const SymbolRecord*>& listed, const Places& places)
        : listed_(listed), places_(places) {
        size_t count = 0;
        for (const SymbolRecord* s : listed) count += s->references.size();
        groups_.reserve(count);
        for (size_t i = 0; i < listed.size(); ++i) {
            if (i + 16 < listed.size()) __builtin_prefetch(listed[i + 16]);
            if (i + 8 < listed.size()) __builtin_prefetch(listed[i + 8]->references.data());
            const std::vector<ReferenceGroup*>& refs = listed[i]->references;
            groups_.insert(groups_.end(), refs.begin(), refs.end());
        }
        for (size_t k = 0; k < kGroupAhead && k < groups_.size(); ++k) fetch(groups_[k]);
    }

    // Before entry i.
    void entry(size_t i) const {
        if (i + 16 < listed_.size()) fetch(listed_[i + 16]);
        if (i + 8 < listed_.size()) {
            const SymbolRecord& s = *listed_[i + 8];
            __builtin_prefetch(s.rawName.data());
            if (s.scope != nullptr) {
                __builtin_prefetch(&s.scope->name);
                __builtin_prefetch(&s.scope->id);
                __builtin_prefetch(&s.scope->isRoot);
            }
            if (s.definedIn != nullptr) __builtin_prefetch(&s.definedIn->id);
        }
        if (i + 4 < listed_.size()) {
            // Asked for once more, closer: a prefetch made long before may have been dropped.
            fetch(listed_[i + 4]);
            const SymbolRecord& s = *listed_[i + 4];
            if (s.scope != nullptr) __builtin_prefetch(s.scope->name.data());
        }
    }
    // Before each group an entry writes, in the order the entries list them: asks for the
    // groups after it. Only the speed depends on this count; the entry reads its own groups.
    void beforeGroup() {
        const size_t k = next_++;
        if (k + kGroupAhead < groups_.size()) fetch(groups_[k + kGroupAhead]);
        if (k + kLinesAhead < groups_.size()) fetch(groups_[k + kLinesAhead]->lines);
        if (k + kNumbersAhead < groups_.size()) {
            const ReferenceGroup& g = *groups_[k + kNumbersAhead];
            __builtin_prefetch(g.lines->refLines.data());
            __builtin_prefetch(g.lines->setLines.data());
            __builtin_prefetch(g.lines->callLines.data());
            places_.prefetch(g.functionId);
        }
    }

private:
    static constexpr size_t kGroupAhead = 16, kLinesAhead = 8, kNumbersAhead = 4;
    const std::vector<const SymbolRecord*>& listed_;
    const Places& places_;
    std::vector<const ReferenceGroup*> groups_;
    size_t next_ = 0;
};

// One section's entries. Every report line is made in one buffer and written at once.
class XrefWriter {
public:
    XrefWriter(ReportWriter& out, const AnalysisTables& tables, Xref section,
               const XrefLists& lists)
        : out_(out), tables_(tables), section_(section), places_(lists),
          marginText_(out.leftMarginText()), margin_(out.leftMargin()) {
        if (section == Xref::Functions) uses_ = buildUsesIndex(tables, lists);
    }

    void writeAll(const std::vector<const SymbolRecord*>& listed) {
        Prefetcher prefetch(listed, places_);
        for (size_t i = 0; i < listed.size() && !out_.failed(); ++i) {
            prefetch.entry(i);
            writeEntry(*listed[i], prefetch);
            out_.checkEsc();
        }
    }

private:
    ReportWriter& out_;
    const AnalysisTables& tables_;
    Xref section_;
    Places places_;
    UsesIndex uses_;
    const std::string& marginText_;
    int margin_;
    std::string line_;

    void startLine(std::string_view text) {
        line_.assign(marginText_);
        line_.append(text);
    }
    void endLine() { out_.writeLine(line_); }
    void appendNumber(int32_t number) {
        char digits[16];
        line_.append(digits, formatDecimal(digits, number));
    }

    // "  set in FOO 14,20" and the like: label (with its marker) and place, then the numbers.
    void writeUses(std::string_view label, std::string_view place, const LineSeq& lines) {
        if (lines.empty()) return;
        startLine(label);
        line_.append(place);
        line_.push_back(' ');
        int column = margin_ + 11 + static_cast<int>(place.size());
        appendLineNumbers(out_, line_, lines, column, margin_ + 5);
        endLine();
    }

    // A "decs" or "uses" line: the label, then the names, "(none)" for none.
    template <typename NameAt>
    void writeNameList(const char* label, size_t count, NameAt nameAt) {
        startLine("   ");
        line_.append(label);
        int column = margin_ + 8;
        bool firstOnLine = true;
        if (count == 0) line_.append("(none)");
        for (size_t k = 0; k < count; ++k)
            appendListName(out_, line_, nameAt(k), column, margin_ + 5, firstOnLine);
        endLine();
    }

    void writeEntry(const SymbolRecord& s, Prefetcher& prefetch);
    void writeDeclaredAndDefined(const SymbolRecord& s);
    void writeGroups(const SymbolRecord& s, Prefetcher& prefetch);
    void writeDecsAndUses(const SymbolRecord& s);
};

void XrefWriter::writeEntry(const SymbolRecord& s, Prefetcher& prefetch) {
    startLine(" ");
    line_.append(s.rawName);
    endLine();
    if (section_ != Xref::Reserved) writeDeclaredAndDefined(s);
    writeGroups(s, prefetch);
    if (section_ == Xref::Functions) writeDecsAndUses(s);
    out_.endLine();
}

// "undeclared", "dec in" or "fcv in" with the scope, then "def in" with the place or why there
// is none.
void XrefWriter::writeDeclaredAndDefined(const SymbolRecord& s) {
    if (s.definition == Definition::Undefined || s.definition == Definition::External) {
        startLine("   def in ");
        line_.append(s.definition == Definition::Undefined ? "(undefined)" : "(external)");
        endLine();
        return;
    }
    // A LAMBDA pseudo-function has no scope of its own to show.
    if (!s.namesLambda) {
        const bool global = s.scope == nullptr || s.scope->isRoot;
        startLine(global                                    ? "   undeclared "
                  : s.scope->kind == FunctionKind::Foreach ? "   fcv in "
                                                            : "   dec in ");
        if (global)
            appendPlaceName(line_, s.scope, false, places_.severalFiles());
        else
            line_.append(places_.of(s.scope->id));
        if (s.declaredLine != 0) {
            line_.push_back(' ');
            appendNumber(s.declaredLine);
        }
        endLine();
    }
    if (s.definition == Definition::Defined) {
        startLine("   def in ");
        if (s.definedIn != nullptr)
            line_.append(places_.of(s.definedIn->id));
        else
            appendPlaceName(line_, nullptr, false, places_.severalFiles());
        line_.push_back(' ');
        appendNumber(s.definedLine);
        endLine();
    }
}

// The uses of each group: ref, cal, set for a reserved name; set, cal, ref (marked "*" where
// a symbol is used as a dynamic free variable) for the others.
void XrefWriter::writeGroups(const SymbolRecord& s, Prefetcher& prefetch) {
    for (const ReferenceGroup* group : s.references) {
        prefetch.beforeGroup();
        const std::string_view place = places_.of(*group);
        if (section_ == Xref::Reserved) {
            writeUses("   ref in ", place, group->refLines());
            writeUses("   cal in ", place, group->callLines());
            writeUses("   set in ", place, group->setLines());
            continue;
        }
        const bool dynamic = group->dynamic && section_ == Xref::Symbols;
        writeUses(dynamic ? "  *set in " : "   set in ", place, group->setLines());
        writeUses(dynamic ? "  *cal in " : "   cal in ", place, group->callLines());
        writeUses(dynamic ? "  *ref in " : "   ref in ", place, group->refLines());
    }
}

// A function's "decs" and "uses" lists, from its first record.
void XrefWriter::writeDecsAndUses(const SymbolRecord& s) {
    const std::vector<FunctionRecord*>& records = tables_.callerListByNameId(s.nameId);
    if (records.empty()) return;
    const FunctionRecord* record = records.front();
    const std::vector<std::string>& declared = record->declared;
    writeNameList("decs ", declared.size(),
                  [&](size_t k) { return std::string_view(declared[k]); });
    const auto id = static_cast<size_t>(record->id);
    const int32_t* uses = uses_.uses.data() + uses_.first[id];
    writeNameList("uses ", static_cast<size_t>(uses_.first[id + 1] - uses_.first[id]),
                  [&](size_t k) { return uses_.name(uses[k]); });
}

int32_t writeXref(ReportWriter& out, const AnalysisResult& result, Xref section,
                  const XrefLists* given) {
    XrefLists own;
    if (!given) own = gatherXrefLists(result);
    const XrefLists& lists = given ? *given : own;
    const std::vector<const SymbolRecord*>& listed = listOf(lists, section);
    const int32_t count = writeHead(out, section, listed);
    XrefWriter(out, result.tables(), section, lists).writeAll(listed);
    return count;
}

}  // namespace

int32_t writeFunctionXref(ReportWriter& out, const AnalysisResult& result,
                          const XrefLists* lists) {
    out.setProgressEvery(8);
    const int32_t count = writeXref(out, result, Xref::Functions, lists);
    out.setProgressEvery(64);
    return count;
}

int32_t writeSymbolXref(ReportWriter& out, const AnalysisResult& result,
                        const XrefLists* lists) {
    return writeXref(out, result, Xref::Symbols, lists);
}

int32_t writeReservedXref(ReportWriter& out, const AnalysisResult& result,
                          const XrefLists* lists) {
    return writeXref(out, result, Xref::Reserved, lists);
}

}  // namespace analyzer
