// The analyzer's tables: the files to analyze with their warnings, the function records and
// their lists, the call tree and the symbol table. The scanner and the scope analysis fill
// them, the final analysis reworks them, the report sections only read them.
//
// Everything lives in arenas owned by AnalysisTables (an Arena keeps addresses stable), so
// the raw pointers between records stay valid for the whole run and nothing is freed early.
// Line numbers and counters are 32-bit.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analyzer/arena.h"
#include "analyzer/externals.h"
#include "analyzer/host.h"
#include "analyzer/names.h"
#include "analyzer/settings.h"

namespace analyzer {

struct FunctionRecord;
struct SymbolRecord;

// Ascending list of distinct line numbers. Appends compare with the last element only; an
// out-of-order line (rare) is inserted at its place.
using LineList = std::vector<int32_t>;
// Adds a line keeping the list ascending and distinct; false when it was already there.
bool addLine(LineList& lines, int32_t line);

// ---- Files and warnings ---------------------------------------------------------------------

enum class WarningKind : int {
    QuoteNotClosed = 1,
    ParenthesesNotClosed = 2,
    TooManyClosing = 3,
    FunctionRedefined = 4,
    UndefinedFunction = 5,
    UnsetInScope = 6,
    ReservedReset = 7,
    DeclaredNeverUsed = 8,
};
inline constexpr int WarningKindCount = 8;
// The heading under which the warnings report prints the kind ("  QUOTE NOT CLOSED ON LINE ").
const char* warningHeading(WarningKind kind);

struct WarningEntry {
    std::string name;       // as written where the entry was created; "." for kinds 1 to 3
    LineList lines;         // ascending, distinct
};

// One file's list of one kind, in ascending order of the upper-cased names (the map key).
using WarningList = std::map<std::string, WarningEntry>;

struct SourceFileEntry {
    std::string fullName;                 // the name under which the file is opened
    std::string shortName;                // file name part of fullName
    FunctionRecord* globalRecord = nullptr;   // the file's top-level code
    std::array<WarningList, WarningKindCount> warnings;   // index: kind - 1
    int32_t index = 0;                    // position in FileList, from 0
    // Decided once from the whole file when it is analyzed; the listing reads it the same way.
    plat::TextEncoding encoding = plat::TextEncoding::Utf8;

    const WarningList& warningList(WarningKind kind) const {
        return warnings[static_cast<int>(kind) - 1];
    }
    bool hasWarnings() const;
};

// ---- Function records -----------------------------------------------------------------------

struct CallNode;

// A function record made by DEFUN (or the root, a file's top level, a recursion marker), or
// the pseudo-function of a LAMBDA (LAMBDA#nn) or of a FOREACH (FOREACH#nn).
enum class FunctionKind : uint8_t { Named, Lambda, Foreach };

struct FunctionRecord {
    // The fields most walks read come first, so that they share the record's first cache
    // line (the records are read in name or key order, far apart in memory).
    int32_t id = 0;              // creation number, from 0 (the root record)
    int32_t nameId = -1;         // numbers of name and qualifiedName in AnalysisTables::names
    int32_t qualifiedId = -1;
    bool isRoot = false;
    bool isFileRecord = false;
    bool isRecursionMarker = false;          // "FOO..." made for a function calling itself
    FunctionKind kind = FunctionKind::Named;
    // Whether a reference group was made for this function, and whether a group of another
    // file followed (only the root's code spans files); groupFile is the first group's file.
    bool hasGroups = false, groupsInSeveralFiles = false;
    const SourceFileEntry* file = nullptr;   // the file in which the record was created
    std::string name;            // upper-cased: "FOO", "LAMBDA#03", "FOREACH#01", "(GLOBAL)"
    std::string rawName;         // as first written: "foo", "lambda#03", "(global)"; for a
                                 // FOREACH record the raw name of the function around it
    std::string qualifiedName;   // name + "." + each enclosing function declaring it
    const SourceFileEntry* groupFile = nullptr;
    // Declared names as written, sorted by upper-cased name (a new name goes before the first
    // one that is not smaller; duplicates stay).
    std::vector<std::string> declared;
    // The numbers of the upper-cased declared names, ascending (for the scope questions).
    std::vector<int32_t> declaredIds;
    // Functions (or the root) that call this one or in which it is defined: order of first
    // addition, no duplicates.
    std::vector<FunctionRecord*> callers;
    // Definition nodes of the call tree standing for this function (index of the call tree).
    std::vector<CallNode*> definitionNodes;
};

// ---- File hierarchy -----------------------------------------------------------------------

// One entry of the FILE HIERARCHY, in the order of the source: a file where it starts, or a
// DEFUN/LAMBDA at its depth among the functions open in that file (the entries after it with a
// greater depth, up to the next one with its depth or less, are defined inside it).
struct HierarchyEntry {
    const SourceFileEntry* file = nullptr;
    const FunctionRecord* function = nullptr;   // null: the file's own entry
    std::string rawName;     // the function's name as written where it is defined
    int32_t depth = 0;       // 1 for a function at top level, 0 for the file
    int32_t firstLine = 0;
    int32_t lastLine = 0;    // where its list closed; 0 when the next file began first
    bool closed = false;     // false: still open at the end of the last file
};

// ---- Call tree ------------------------------------------------------------------------------

struct CallNode {
    FunctionRecord* function = nullptr;
    bool isDefinition = false;
    CallNode* firstChild = nullptr;   // children in descending order of function->name
    CallNode* nextSibling = nullptr;
    int32_t id = 0;
};

// ---- Symbols --------------------------------------------------------------------------------

// Storage of the line lists that outgrow their place: blocks of 6, 12, 24, ... numbers cut
// from large chunks, and a block given back taken again for the next list of its size. One
// pool serves all lists of one set of tables and frees their storage with them (hundreds of
// thousands of small blocks, which the general allocator would hand out and take back one by
// one).
class LinePool {
public:
    LinePool() = default;
    LinePool(const LinePool&) = delete;
    LinePool& operator=(const LinePool&) = delete;

    static constexpr uint32_t kFirstBlock = 6;
    // A block of at least kFirstBlock numbers, capacity = kFirstBlock << k.
    int32_t* take(uint32_t capacity);
    void give(int32_t* block, uint32_t capacity);

private:
    static constexpr size_t kChunkNumbers = 16384;   // 64 KB
    static size_t classOf(uint32_t capacity);
    std::vector<std::unique_ptr<int32_t[]>> chunks_;
    int32_t* next_ = nullptr;
    size_t left_ = 0;                  // numbers left in the current chunk
    std::array<int32_t*, 32> free_{};  // given-back blocks by class, linked through their start
};

// The line numbers of one kind in a reference group: ascending and distinct as a LineList,
// but the first two are kept in place (most lists hold one or two), so a list takes storage
// of its own (from a LinePool, which owns it) only when it grows past them. Reads like a
// constant vector.
class LineSeq {
public:
    LineSeq() : inline_{0, 0} {}
    LineSeq(const LineSeq&) = delete;   // the storage belongs to the pool
    LineSeq& operator=(const LineSeq&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int32_t* data() const { return onHeap() ? heap_ : inline_; }
    const int32_t* begin() const { return data(); }
    const int32_t* end() const { return data() + size_; }
    int32_t operator[](size_t i) const { return data()[i]; }
    int32_t front() const { return data()[0]; }
    int32_t back() const { return data()[size_ - 1]; }
    operator std::span<const int32_t>() const { return {data(), size_}; }

    // Adds a line keeping the list ascending and distinct; false when it was already there.
    // A line after the last one with room for it, by far the most usual, is added in place.
    bool add(int32_t line, LinePool& pool) {
        if (size_ < capacity_ && (size_ == 0 || storage()[size_ - 1] < line)) {
            storage()[size_++] = line;
            return true;
        }
        return addSlow(line, pool);
    }

private:
    static constexpr uint32_t kInline = 2;
    uint32_t size_ = 0, capacity_ = kInline;
    union {
        int32_t inline_[kInline];
        int32_t* heap_;
    };
    bool onHeap() const { return capacity_ > kInline; }
    int32_t* storage() { return onHeap() ? heap_ : inline_; }
    void grow(LinePool& pool);
    bool addSlow(int32_t line, LinePool& pool);
};
inline bool addLine(LineSeq& lines, int32_t line, LinePool& pool) { return lines.add(line, pool); }

// The three line lists of a reference group; a group made by dynamic attribution shares the
// lists of the group it was copied from.
struct GroupLines {
    LineSeq refLines, setLines, callLines;
};

struct ReferenceGroup {
    FunctionRecord* function = nullptr;       // the function in whose code the uses occur
    const SourceFileEntry* file = nullptr;    // the file in which they occur
    bool dynamic = false;                     // attributed by dynamic scope (printed with "*")
    int32_t functionId = 0;                   // function->id, read without visiting the record
    GroupLines* lines = nullptr;              // never null

    const LineSeq& refLines() const { return lines->refLines; }
    const LineSeq& setLines() const { return lines->setLines; }
    const LineSeq& callLines() const { return lines->callLines; }
};

// What a symbol is as a function.
enum class Definition : uint8_t {
    None,        // not a function the program defines or calls
    Defined,     // by a DEFUN, or a LAMBDA's pseudo-function, at definedLine
    Undefined,   // called but never defined
    External,    // named in an external list
};

struct SymbolRecord {
    int32_t id = 0;                        // creation number, from 0
    int32_t nameId = -1;                   // the upper-cased name in AnalysisTables::names
    const std::string* upper = nullptr;    // that name
    std::string rawName;      // as first written
    FunctionRecord* scope = nullptr;          // declaring function, or the root record
    int32_t declaredLine = 0;
    FunctionRecord* definedIn = nullptr;      // for a defined function: where its DEFUN stands
    int32_t definedLine = 0;                  // for Definition::Defined
    std::vector<ReferenceGroup*> references;  // in order of first occurrence
    // The two groups used last while scanning (a function's uses are interrupted by the
    // LAMBDAs and FOREACHes inside it and then go on): most uses find their group here.
    ReferenceGroup* recentGroups[2] = {nullptr, nullptr};
    bool reservedOnly = false;
    bool handlerArgument = false;   // an argument of an *ERROR* handler: never unused
    bool namesLambda = false;       // defined as a LAMBDA's pseudo-function LAMBDA#nn
    bool mergedAway = false;        // merged into its global by the final analysis: not listed
    Definition definition = Definition::None;

    // The upper-cased name (the key without the padding and the scope).
    std::string upperName() const { return upper ? *upper : std::string(); }
};

// SymbolTree: the symbol records by key (the upper-cased name padded to 20, then the
// qualified name of the scope at creation), iterated in ascending key order. Records are
// added while scanning and found by numbers (AnalysisTables::lookupSymbol); the key order is
// made once, when the tree is first walked or searched by key after additions. A record
// added by numbers gets no key text for its order: the order comes from the names' own order,
// without comparing key texts; the texts are made only for a walk or search by key
// (inKeyOrder, which the passes and the report use, needs none).
class SymbolTree {
public:
    using Entry = std::pair<std::string, SymbolRecord*>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator begin() { return withKeys().begin(); }
    iterator end() { return withKeys().end(); }
    const_iterator begin() const { return withKeys().begin(); }
    const_iterator end() const { return withKeys().end(); }
    iterator find(const std::string& key);
    const_iterator find(const std::string& key) const;
    // The records in ascending key order.
    const std::vector<SymbolRecord*>& inKeyOrder() const;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void add(std::string key, SymbolRecord* record);
    // The same, the key given by the numbers of the upper-cased name and of the scope's
    // qualified name in names.
    void add(const NameTable& names, int32_t nameId, int32_t scopeId, SymbolRecord* record);

private:
    struct Pending {
        SymbolRecord* record;
        int32_t nameId, scopeId;
    };
    mutable std::vector<Entry> entries_;       // with their key texts
    mutable std::vector<Pending> pending_;     // added by numbers, until the order is made
    mutable std::vector<Pending> byIds_;       // ordered by numbers, key texts not made yet
    mutable std::vector<SymbolRecord*> order_; // the records in key order
    mutable bool sorted_ = true;
    size_t count_ = 0;
    const NameTable* names_ = nullptr;
    void arrange() const;
    std::vector<Entry>& withKeys() const;
    // The order by numbers into byIds_; false (nothing done) when a name is too long for it.
    bool sortByIds() const;
};

// ---- All of it --------------------------------------------------------------------------------

struct AnalysisTables {
    AnalysisTables();
    AnalysisTables(const AnalysisTables&) = delete;
    AnalysisTables& operator=(const AnalysisTables&) = delete;

    // FileList, in order of addition (main file first).
    std::deque<SourceFileEntry> fileList;

    FunctionRecord* root = nullptr;           // "(GLOBAL)"; its call node is callTreeRoot
    std::vector<FunctionRecord*> definedList;     // file records, DEFUNs and LAMBDAs, in order
    std::vector<FunctionRecord*> undefinedList;   // called before (or without) a definition;
                                                  // taken out entries are null
    std::vector<FunctionRecord*> foreachList;
    std::vector<HierarchyEntry> fileHierarchy;
    std::vector<FunctionRecord*> callerList;      // root first; no duplicates
    CallNode* callTreeRoot = nullptr;

    // Upper-cased names (tokens, qualified names) by number.
    NameTable names;

    // Storage of the groups' longer line lists.
    LinePool linePool;

    // SymbolTree: the records by key; iterate for the ascending key order.
    SymbolTree symbols;

    // The names of the external-symbol lists.
    ExternalSymbols externals;

    // Counters (progress screen and report headings).
    int32_t functionCount = 0;
    int32_t symbolCount = 0;
    int32_t reservedCount = 0;
    int32_t warningCount = 0;
    int32_t fileCount = 0;
    int32_t totalLines = 0;
    int64_t charsRead = 0;

    // ---- Operations of the tables ----
    FunctionRecord* createFunctionRecord(const std::string& name, const std::string& rawName,
                                         const std::string& qualifiedName,
                                         const SourceFileEntry* file);
    CallNode* createCallNode(FunctionRecord* function, bool isDefinition);
    // A new record for the upper-cased name in the scope (not yet in the tree).
    SymbolRecord* createSymbol(int32_t nameId, const FunctionRecord& scope);
    ReferenceGroup* createGroup(FunctionRecord* function, const SourceFileEntry* file,
                                GroupLines* sharedLines = nullptr);

    // Adds a declared name, the upper-cased name given by its number in names.
    void addDeclared(FunctionRecord& function, std::string_view rawName, int32_t upperId);
    static bool declares(const FunctionRecord& function, int32_t upperId) {
        const auto& ids = function.declaredIds;
        if (ids.size() <= 8) {
            for (int32_t id : ids)
                if (id == upperId) return true;
            return false;
        }
        return std::binary_search(ids.begin(), ids.end(), upperId);
    }
    void addCaller(FunctionRecord& function, FunctionRecord* caller);
    void addToCallerList(FunctionRecord* function);

    SymbolRecord* lookupSymbol(const std::string& key) const;
    // The record of an upper-cased name (by number) in a scope, by its qualified name.
    SymbolRecord* lookupSymbol(int32_t nameId, const FunctionRecord& scope) const {
        return lookupSymbol(nameId, scope.qualifiedId);
    }
    // The same, the scope given by the number of its qualified name.
    SymbolRecord* lookupSymbol(int32_t nameId, int32_t qualifiedId) const;
    void insertSymbol(SymbolRecord* record);

    // The group of a symbol for (function, file), or null. The index behind it is made at the
    // first question (the scanner keeps its own tables of the open functions' groups).
    ReferenceGroup* findGroup(const SymbolRecord* symbol, const FunctionRecord* function,
                              const SourceFileEntry* file) const;
    // Appends a group to a symbol's references and indexes it.
    void appendGroup(SymbolRecord* symbol, ReferenceGroup* group);
    // Removes the groups marked in gone (by position in the symbol's references, one mark per
    // group) from them, keeping the order of the others.
    void removeGroups(SymbolRecord* symbol, std::span<const char> gone);

    // Quoted data ('X, (QUOTE X), a name inside '(...)) is a reference that reads no
    // variable: it is listed in the cross-reference like any reference, but it never makes a
    // symbol referenced but unset. Such lines are kept here, by the line lists of their group
    // (a dynamic copy shares them), and only while no unquoted read stands on the same line.
    // A quoted reference whose line was new in the group's reference lines:
    void addDataLine(const GroupLines* lines, int32_t line);
    // An unquoted read on a line that was already among the reference lines:
    void readOnDataLine(const GroupLines* lines, int32_t line) {
        if (!dataLines_.empty()) dropDataLine(lines, line);
    }
    // The data-only lines of a group's line lists, ascending.
    std::span<const int32_t> dataLines(const GroupLines* lines) const;
    // The reference lines of a group that read the variable (its data-only lines left out).
    std::vector<int32_t> readLines(const ReferenceGroup& group) const;

    // Adds a warning to a file, by entry (so two files with one short name stay apart).
    // Returns false for a kind outside 1..8 (the run must stop: Internal).
    bool addWarning(const SourceFileEntry* file, WarningKind kind, const std::string& name,
                    int32_t line);

    // Records of CallerList (after its first entry) by qualified name (first one) and by name
    // (all, in CallerList order).
    const std::vector<FunctionRecord*>& callerListByName(const std::string& name) const;
    FunctionRecord* callerListByQualifiedId(int32_t qualifiedId) const;
    const std::vector<FunctionRecord*>& callerListByNameId(int32_t nameId) const;

    // The most recent DefinedList record with a qualified name; the UndefinedList record.
    FunctionRecord* definedByQualifiedId(int32_t qualifiedId) const;
    FunctionRecord* undefinedByQualifiedId(int32_t qualifiedId) const;
    void appendDefined(FunctionRecord* record);
    void appendUndefined(FunctionRecord* record);
    void removeUndefined(FunctionRecord* record);

    // Functions whose declared list holds an upper-cased name (passes A and B).
    bool anyFunctionDeclares(int32_t upperId) const {
        return upperId >= 0 && static_cast<size_t>(upperId) < declaredNames_.size() &&
               declaredNames_[static_cast<size_t>(upperId)] != 0;
    }

    int32_t functionRecordCount() const { return static_cast<int32_t>(functions_.size()); }
    // A function record by its creation number (0 up to functionRecordCount()).
    const FunctionRecord& functionRecord(int32_t id) const {
        return functions_[static_cast<size_t>(id)];
    }
    int32_t callNodeCount() const { return static_cast<int32_t>(nodes_.size()); }

private:
    Arena<FunctionRecord> functions_;
    Arena<CallNode> nodes_;
    Arena<SymbolRecord> symbolStore_;
    // A group with line lists of its own keeps them right behind it (one place in memory
    // for the scanner and the report); a group sharing another's lists is stored alone.
    struct OwnedGroup {
        ReferenceGroup group;
        GroupLines lines;
    };
    Arena<OwnedGroup> ownedGroups_;
    Arena<ReferenceGroup> sharingGroups_;
    FlatIndex<FunctionRecord, uint64_t> callerPairs_;   // (function id, caller id) -> caller
    std::vector<char> inCallerList_;               // by function id
    // The lists by name number (NameTable), grown on demand.
    std::vector<FunctionRecord*> callerByQualified_;
    std::vector<std::vector<FunctionRecord*>> callerByName_;
    std::vector<FunctionRecord*> definedByQualified_;
    std::vector<FunctionRecord*> undefinedByQualified_;
    std::vector<int32_t> undefinedIndex_;          // place in undefinedList + 1; 0: none
    FlatIndex<SymbolRecord, uint64_t> symbolIndex_;     // (name, qualified name of the scope)
    mutable FlatIndex<ReferenceGroup> groupIndex_; // (symbol, function, file)
    mutable bool groupIndexMade_ = false;          // else appendGroup leaves it to findGroup
    void makeGroupIndex() const;
    std::vector<char> declaredNames_;              // by name number: declared somewhere
    std::unordered_map<const GroupLines*, LineList> dataLines_;   // data-only reference lines
    void dropDataLine(const GroupLines* lines, int32_t line);

    template <class V>
    static V& at(std::vector<V>& byName, int32_t id) {
        if (byName.size() <= static_cast<size_t>(id)) byName.resize(static_cast<size_t>(id) + 1);
        return byName[static_cast<size_t>(id)];
    }
    static FlatIndex<ReferenceGroup>::Key groupKey(const SymbolRecord* symbol,
                                                  const FunctionRecord* function,
                                                  const SourceFileEntry* file);

public:
    void noteDeclared(int32_t upperId) { at(declaredNames_, upperId) = 1; }
};

}  // namespace analyzer
