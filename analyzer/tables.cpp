#include "analyzer/tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/paths.h"

namespace analyzer {

bool addLine(LineList& lines, int32_t line) {
    if (lines.empty() || lines.back() < line) {
        // The smallest block the allocator hands out holds six numbers: take them at once
        // instead of growing through one, two and four.
        if (lines.capacity() == 0) lines.reserve(6);
        lines.push_back(line);
        return true;
    }
    if (lines.back() == line) return false;   // the same line again, the usual repeat
    auto it = std::lower_bound(lines.begin(), lines.end(), line);
    if (it != lines.end() && *it == line) return false;
    lines.insert(it, line);
    return true;
}

size_t LinePool::classOf(uint32_t capacity) {
    size_t k = 0;
    while ((kFirstBlock << k) < capacity) ++k;
    return k;
}

int32_t* LinePool::take(uint32_t capacity) {
    const size_t k = classOf(capacity);
    const size_t numbers = static_cast<size_t>(kFirstBlock) << k;
    if (int32_t* block = free_[k]) {
        std::memcpy(&free_[k], block, sizeof(int32_t*));
        return block;
    }
    if (numbers > kChunkNumbers) {   // a list of thousands: a chunk of its own
        chunks_.push_back(std::make_unique_for_overwrite<int32_t[]>(numbers));
        return chunks_.back().get();
    }
    if (left_ < numbers) {
        chunks_.push_back(std::make_unique_for_overwrite<int32_t[]>(kChunkNumbers));
        next_ = chunks_.back().get();
        left_ = kChunkNumbers;
    }
    int32_t* block = next_;
    next_ += numbers;
    left_ -= numbers;
    return block;
}

void LinePool::give(int32_t* block, uint32_t capacity) {
    // Every block starts on a multiple of six numbers (24 bytes): room and alignment for the
    // link to the next free block.
    const size_t k = classOf(capacity);
    std::memcpy(block, &free_[k], sizeof(int32_t*));
    free_[k] = block;
}

void LineSeq::grow(LinePool& pool) {
    const uint32_t capacity = onHeap() ? capacity_ * 2 : LinePool::kFirstBlock;
    int32_t* bigger = pool.take(capacity);
    std::copy(begin(), end(), bigger);
    if (onHeap()) pool.give(heap_, capacity_);
    heap_ = bigger;
    capacity_ = capacity;
}

bool LineSeq::addSlow(int32_t line, LinePool& pool) {
    if (size_ == 0 || back() < line) {
        if (size_ == capacity_) grow(pool);
        storage()[size_++] = line;
        return true;
    }
    if (back() == line) return false;   // the same line again, the usual repeat
    const int32_t* at = std::lower_bound(begin(), end(), line);
    if (*at == line) return false;
    const auto place = static_cast<size_t>(at - begin());
    if (size_ == capacity_) grow(pool);
    int32_t* d = storage();
    std::copy_backward(d + place, d + size_, d + size_ + 1);
    d[place] = line;
    ++size_;
    return true;
}

const char* warningHeading(WarningKind kind) {
    switch (kind) {
    case WarningKind::QuoteNotClosed: return "  QUOTE NOT CLOSED ON LINE ";
    case WarningKind::ParenthesesNotClosed: return "  PARENTHESES NOT CLOSED ON LINE ";
    case WarningKind::TooManyClosing: return "  TOO MANY CLOSING PARENTHESES ON OR BEFORE LINE ";
    case WarningKind::FunctionRedefined: return "  FUNCTIONS REDEFINED:";
    case WarningKind::UndefinedFunction: return "  UNDEFINED FUNCTIONS:";
    case WarningKind::UnsetInScope: return "  SYMBOLS REFERENCED BUT UNSET IN SCOPE:";
    case WarningKind::ReservedReset: return "  RESERVED SYMBOLS RESET OR REDEFINED:";
    case WarningKind::DeclaredNeverUsed: return "  SYMBOLS DECLARED BUT NEVER USED:";
    }
    return "";
}

bool SourceFileEntry::hasWarnings() const {
    for (const auto& list : warnings)
        if (!list.empty()) return true;
    return false;
}

// ---- Symbol tree ------------------------------------------------------------------------------

namespace {

constexpr size_t kKeyNameWidth = 20;

// The key's text: the name padded to 20, then the qualified name of the scope.
std::string keyText(const std::string& name, const std::string& scope) {
    std::string key;
    key.reserve(std::max(name.size(), kKeyNameWidth) + scope.size());
    key = name;
    if (key.size() < kKeyNameWidth) key.append(kKeyNameWidth - key.size(), ' ');
    key += scope;
    return key;
}

// Byte order of two names padded to 20 (as the keys hold them); both at most 20 long.
bool paddedLess(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < kKeyNameWidth; ++i) {
        const auto x = static_cast<uint8_t>(i < a.size() ? a[i] : ' ');
        const auto y = static_cast<uint8_t>(i < b.size() ? b[i] : ' ');
        if (x != y) return x < y;
    }
    return false;
}

}  // namespace

void SymbolTree::arrange() const {
    if (sorted_) return;
    // Records ordered by numbers before and not given key texts yet are ordered again with
    // the new ones.
    pending_.insert(pending_.end(), byIds_.begin(), byIds_.end());
    std::vector<Pending>().swap(byIds_);
    order_.clear();
    if (entries_.empty() && sortByIds()) {
        order_.reserve(byIds_.size());
        for (const Pending& p : byIds_) order_.push_back(p.record);
    } else {
        for (const Pending& p : pending_)
            entries_.emplace_back(keyText(names_->name(p.nameId), names_->name(p.scopeId)),
                                  p.record);
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.first < b.first; });
        order_.reserve(entries_.size());
        for (const Entry& e : entries_) order_.push_back(e.second);
    }
    std::vector<Pending>().swap(pending_);
    sorted_ = true;
}

const std::vector<SymbolRecord*>& SymbolTree::inKeyOrder() const {
    arrange();
    return order_;
}

std::vector<SymbolTree::Entry>& SymbolTree::withKeys() const {
    arrange();
    if (!byIds_.empty()) {
        entries_.reserve(byIds_.size());
        for (const Pending& p : byIds_)
            entries_.emplace_back(keyText(names_->name(p.nameId), names_->name(p.scopeId)),
                                  p.record);
        std::vector<Pending>().swap(byIds_);
    }
    return entries_;
}

// Every name is at most 20 long, so the padded name takes the first 20 bytes of every key:
// keys compare as (padded name, qualified name). Each distinct name and qualified name is
// ranked once; the entries are sorted by the two ranks and get their key texts after.
bool SymbolTree::sortByIds() const {
    std::vector<int32_t> nameIds, scopeIds;
    nameIds.reserve(pending_.size());
    scopeIds.reserve(pending_.size());
    for (const Pending& p : pending_) {
        nameIds.push_back(p.nameId);
        scopeIds.push_back(p.scopeId);
    }
    const NameTable& names = *names_;
    // The rank of each distinct name by number. Each distinct name's text is read once (the
    // texts lie far apart).
    std::vector<char> seen(static_cast<size_t>(names.size()), 0);
    bool tooLong = false;   // a name past the key's name width: only key texts order it
    auto ranks = [&](std::vector<int32_t>& ids, bool isKeyName) {
        // The distinct numbers, by marks rather than by sorting them.
        std::fill(seen.begin(), seen.end(), 0);
        size_t distinct = 0;
        for (int32_t id : ids)
            if (!seen[static_cast<size_t>(id)]) {
                seen[static_cast<size_t>(id)] = 1;
                ids[distinct++] = id;
            }
        ids.resize(distinct);
        struct Named {
            uint64_t head, head2;   // bytes 0 to 7 and 8 to 15, as numbers
            const std::string* text;
            int32_t id;
        };
        std::vector<Named> list;
        list.reserve(ids.size());
        // Key names without blanks or control characters (every token) compare padded as
        // they compare plain: the blank of the padding is below all their bytes. Only when
        // one has such a byte are the names compared padded.
        bool padded = false;
        auto headOf = [&](const std::string& text, size_t from) {
            uint64_t head = 0;
            for (size_t i = from; i < from + 8; ++i)
                head = head << 8 | (i < text.size() ? static_cast<uint8_t>(text[i])
                                    : padded        ? ' '
                                                    : 0);
            return head;
        };
        for (int32_t id : ids) {
            const std::string& text = names.name(id);
            if (isKeyName && text.size() > kKeyNameWidth) tooLong = true;
            if (isKeyName && !padded)
                for (char c : text)
                    if (static_cast<uint8_t>(c) <= ' ') padded = true;
            list.push_back({headOf(text, 0), headOf(text, 8), &text, id});
        }
        if (padded)
            for (Named& n : list) n.head = headOf(*n.text, 0), n.head2 = headOf(*n.text, 8);
        // Qualified names share long beginnings ("FOREACH#"): sixteen bytes decide nearly
        // every comparison without a visit to the texts.
        std::sort(list.begin(), list.end(), [&](const Named& x, const Named& y) {
            if (x.head != y.head) return x.head < y.head;
            if (x.head2 != y.head2) return x.head2 < y.head2;
            return padded ? paddedLess(*x.text, *y.text) : *x.text < *y.text;
        });
        std::vector<int32_t> rank(static_cast<size_t>(names.size()), 0);
        for (size_t i = 0; i < list.size(); ++i)
            rank[static_cast<size_t>(list[i].id)] = static_cast<int32_t>(i);
        return rank;
    };
    const std::vector<int32_t> nameRank = ranks(nameIds, true);
    if (tooLong) return false;
    const std::vector<int32_t> scopeRank = ranks(scopeIds, false);
    // Ordered by (name rank, scope rank) with two counting passes, the scope first, then,
    // keeping that order, the name: ranks are small numbers, so no comparisons are needed.
    auto countingPass = [&](const std::vector<uint32_t>& from, size_t buckets, auto rankOf) {
        std::vector<uint32_t> start(buckets + 1, 0);
        for (uint32_t i : from) ++start[rankOf(pending_[i]) + 1];
        for (size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
        std::vector<uint32_t> to(from.size());
        for (uint32_t i : from) to[start[rankOf(pending_[i])]++] = i;
        return to;
    };
    std::vector<uint32_t> order(pending_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    order = countingPass(order, scopeIds.size(), [&](const Pending& p) {
        return static_cast<size_t>(scopeRank[static_cast<size_t>(p.scopeId)]);
    });
    order = countingPass(order, nameIds.size(), [&](const Pending& p) {
        return static_cast<size_t>(nameRank[static_cast<size_t>(p.nameId)]);
    });
    byIds_.reserve(order.size());
    for (uint32_t i : order) byIds_.push_back(pending_[i]);
    return true;
}

SymbolTree::iterator SymbolTree::find(const std::string& key) {
    auto& v = withKeys();
    auto it = std::lower_bound(v.begin(), v.end(), key,
                               [](const Entry& e, const std::string& k) { return e.first < k; });
    return it != v.end() && it->first == key ? it : v.end();
}

SymbolTree::const_iterator SymbolTree::find(const std::string& key) const {
    return const_cast<SymbolTree*>(this)->find(key);
}

void SymbolTree::add(std::string key, SymbolRecord* record) {
    // Records ordered by numbers and still without key texts wait again: the next order
    // gives them their texts together with this one, rather than a new order per addition.
    if (!byIds_.empty()) {
        pending_.insert(pending_.end(), byIds_.begin(), byIds_.end());
        std::vector<Pending>().swap(byIds_);
        sorted_ = false;
    }
    if (!entries_.empty() && !(entries_.back().first < key)) sorted_ = false;
    entries_.emplace_back(std::move(key), record);
    if (sorted_) order_.push_back(record);
    ++count_;
}

void SymbolTree::add(const NameTable& names, int32_t nameId, int32_t scopeId,
                     SymbolRecord* record) {
    names_ = &names;
    pending_.push_back(Pending{record, nameId, scopeId});
    sorted_ = false;
    ++count_;
}

// ---- Tables -----------------------------------------------------------------------------------

namespace {

// Ascending order of upper-cased names without making upper-cased copies.
int compareUpper(std::string_view a, std::string_view b) {
    const auto& caseMap = upperCaseTable;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = caseMap[static_cast<uint8_t>(a[i])];
        const uint8_t y = caseMap[static_cast<uint8_t>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

FlatIndex<ReferenceGroup>::Key AnalysisTables::groupKey(const SymbolRecord* symbol,
                                                        const FunctionRecord* function,
                                                        const SourceFileEntry* file) {
    const uint64_t high = (static_cast<uint64_t>(static_cast<uint32_t>(symbol->id)) << 32) |
                          static_cast<uint32_t>(function->id);
    return {high, file ? static_cast<uint32_t>(file->index) : 0xFFFFFFFFu};
}

AnalysisTables::AnalysisTables() {
    root = createFunctionRecord("(GLOBAL)", "(global)", "(GLOBAL)", nullptr);
    root->isRoot = true;
    root->hierarchyText = "global";
    callTreeRoot = createCallNode(root, true);
    root->definitionNodes.push_back(callTreeRoot);
    addToCallerList(root);
}

FunctionRecord* AnalysisTables::createFunctionRecord(const std::string& name,
                                                     const std::string& rawName,
                                                     const std::string& qualifiedName,
                                                     const SourceFileEntry* file) {
    FunctionRecord& r = functions_.emplace_back();
    r.name = name;
    r.rawName = rawName;
    r.qualifiedName = qualifiedName;
    r.file = file;
    r.id = static_cast<int32_t>(functions_.size() - 1);
    r.nameId = names.intern(name);
    r.qualifiedId = qualifiedName == name ? r.nameId : names.intern(qualifiedName);
    inCallerList_.push_back(0);
    return &r;
}

CallNode* AnalysisTables::createCallNode(FunctionRecord* function, bool isDefinition) {
    CallNode& n = nodes_.emplace_back();
    n.function = function;
    n.isDefinition = isDefinition;
    n.id = static_cast<int32_t>(nodes_.size() - 1);
    return &n;
}

SymbolRecord* AnalysisTables::createSymbol(int32_t nameId, const FunctionRecord& scope) {
    SymbolRecord& s = symbolStore_.emplace_back();
    s.id = static_cast<int32_t>(symbolStore_.size() - 1);
    s.nameId = nameId;
    s.upper = &names.name(nameId);
    s.scope = const_cast<FunctionRecord*>(&scope);
    return &s;
}

ReferenceGroup* AnalysisTables::createGroup(FunctionRecord* function,
                                            const SourceFileEntry* file,
                                            GroupLines* sharedLines) {
    ReferenceGroup* g;
    if (sharedLines) {
        g = &sharingGroups_.emplace_back();
        g->lines = sharedLines;
    } else {
        OwnedGroup& owned = ownedGroups_.emplace_back();
        g = &owned.group;
        g->lines = &owned.lines;
    }
    g->function = function;
    g->functionId = function->id;
    g->file = file;
    return g;
}

void AnalysisTables::addDeclared(FunctionRecord& function, std::string_view rawName,
                                 int32_t upperId) {
    auto it = std::lower_bound(function.declared.begin(), function.declared.end(), rawName,
                               [](const std::string& have, std::string_view want) {
                                   return compareUpper(have, want) < 0;
                               });
    function.declared.emplace(it, rawName);
    auto& ids = function.declaredIds;
    ids.insert(std::upper_bound(ids.begin(), ids.end(), upperId), upperId);
    noteDeclared(upperId);
}


void AnalysisTables::addCaller(FunctionRecord& function, FunctionRecord* caller) {
    auto& callers = function.callers;
    // A function is mostly called again by the caller that called it last.
    if (!callers.empty() && callers.back() == caller) return;
    auto pairKey = [&](const FunctionRecord* c) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(function.id)) << 32) |
               static_cast<uint32_t>(c->id);
    };
    // Most functions have a few callers: their own list answers, and only a longer list
    // is kept in the index of all pairs (filled when the list reaches that length).
    constexpr size_t kFew = 8;
    if (callers.size() < kFew) {
        for (const FunctionRecord* c : callers)
            if (c == caller) return;
        callers.push_back(caller);
        if (callers.size() == kFew)
            for (FunctionRecord* c : callers) callerPairs_.insert(pairKey(c), c);
        return;
    }
    if (callerPairs_.insert(pairKey(caller), caller)) callers.push_back(caller);
}

void AnalysisTables::addToCallerList(FunctionRecord* function) {
    if (inCallerList_[function->id]) return;
    inCallerList_[function->id] = 1;
    const bool first = callerList.empty();
    callerList.push_back(function);
    if (!first) {
        FunctionRecord*& byQualified = at(callerByQualified_, function->qualifiedId);
        if (!byQualified) byQualified = function;
    }
    at(callerByName_, function->nameId).push_back(function);
}

SymbolRecord* AnalysisTables::lookupSymbol(const std::string& key) const {
    auto it = symbols.find(key);
    return it == symbols.end() ? nullptr : it->second;
}

namespace {
uint64_t symbolKey(int32_t nameId, int32_t qualifiedId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(nameId)) << 32) |
           static_cast<uint32_t>(qualifiedId);
}
}  // namespace

SymbolRecord* AnalysisTables::lookupSymbol(int32_t nameId, int32_t qualifiedId) const {
    if (nameId < 0) return nullptr;
    return symbolIndex_.find(symbolKey(nameId, qualifiedId));
}

// The record's scope at this moment gives its key: insert right after creating it.
void AnalysisTables::insertSymbol(SymbolRecord* record) {
    const FunctionRecord& scope = *record->scope;
    if (!symbolIndex_.insert(symbolKey(record->nameId, scope.qualifiedId), record)) return;
    if (scope.qualifiedId >= 0 && names.name(scope.qualifiedId) == scope.qualifiedName)
        symbols.add(names, record->nameId, scope.qualifiedId, record);
    else   // a record not made by createFunctionRecord
        symbols.add(keyText(*record->upper, scope.qualifiedName), record);
}

ReferenceGroup* AnalysisTables::findGroup(const SymbolRecord* symbol,
                                          const FunctionRecord* function,
                                          const SourceFileEntry* file) const {
    if (!groupIndexMade_) makeGroupIndex();
    return groupIndex_.find(groupKey(symbol, function, file));
}

// All groups at once: the same entries appendGroup would have added one by one (a key is
// never there twice, as groups are made only where none was found).
void AnalysisTables::makeGroupIndex() const {
    size_t count = 0;
    symbolStore_.forEach([&](const SymbolRecord& s) { count += s.references.size(); });
    groupIndex_.reserve(count);
    symbolStore_.forEach([&](const SymbolRecord& s) {
        for (ReferenceGroup* g : s.references) groupIndex_.insert(groupKey(&s, g->function, g->file), g);
    });
    groupIndexMade_ = true;
}

void AnalysisTables::appendGroup(SymbolRecord* symbol, ReferenceGroup* group) {
    // As for line lists: the smallest block holds three pointers.
    if (symbol->references.capacity() == 0) symbol->references.reserve(3);
    symbol->references.push_back(group);
    if (groupIndexMade_) groupIndex_.insert(groupKey(symbol, group->function, group->file), group);
    FunctionRecord& f = *group->function;
    if (!f.hasGroups) {
        f.hasGroups = true;
        f.groupFile = group->file;
    } else if (f.groupFile != group->file) {
        f.groupsInSeveralFiles = true;
    }
}

void AnalysisTables::removeGroups(SymbolRecord* symbol, std::span<const char> gone) {
    auto& refs = symbol->references;
    size_t kept = 0;
    for (size_t k = 0; k < refs.size(); ++k) {
        ReferenceGroup* g = refs[k];
        if (k < gone.size() && gone[k]) {
            if (groupIndexMade_) groupIndex_.erase(groupKey(symbol, g->function, g->file), g);
        } else {
            refs[kept++] = g;
        }
    }
    refs.resize(kept);
    symbol->recentGroups[0] = symbol->recentGroups[1] = nullptr;
}

void AnalysisTables::addDataLine(const GroupLines* lines, int32_t line) {
    addLine(dataLines_[lines], line);
}

void AnalysisTables::dropDataLine(const GroupLines* lines, int32_t line) {
    auto it = dataLines_.find(lines);
    if (it == dataLines_.end()) return;
    LineList& data = it->second;
    auto at = std::lower_bound(data.begin(), data.end(), line);
    if (at != data.end() && *at == line) data.erase(at);
}

std::span<const int32_t> AnalysisTables::dataLines(const GroupLines* lines) const {
    if (dataLines_.empty()) return {};
    auto it = dataLines_.find(lines);
    if (it == dataLines_.end()) return {};
    return it->second;
}

std::vector<int32_t> AnalysisTables::readLines(const ReferenceGroup& group) const {
    const LineSeq& refs = group.refLines();
    const std::span<const int32_t> data = dataLines(group.lines);
    if (data.empty()) return {refs.begin(), refs.end()};
    std::vector<int32_t> read;
    std::set_difference(refs.begin(), refs.end(), data.begin(), data.end(),
                        std::back_inserter(read));
    return read;
}

bool AnalysisTables::addWarning(const SourceFileEntry* file, WarningKind kind,
                                const std::string& name, int32_t line) {
    const int k = static_cast<int>(kind);
    if (k < 1 || k > WarningKindCount) return false;
    if (!file) return true;
    // The store belongs to the tables; the entry pointer is only a handle to it.
    auto& list = const_cast<SourceFileEntry*>(file)->warnings[k - 1];
    auto [it, created] = list.try_emplace(plat::upCase(name));
    if (created) {
        it->second.name = name;
        ++warningCount;
    }
    addLine(it->second.lines, line);
    return true;
}

namespace {
template <class V>
V byName(const std::vector<V>& list, int32_t id) {
    return id >= 0 && static_cast<size_t>(id) < list.size() ? list[static_cast<size_t>(id)]
                                                            : V{};
}
}  // namespace

FunctionRecord* AnalysisTables::callerListByQualifiedId(int32_t qualifiedId) const {
    return byName(callerByQualified_, qualifiedId);
}

const std::vector<FunctionRecord*>& AnalysisTables::callerListByName(
    const std::string& name) const {
    return callerListByNameId(names.find(name));
}

const std::vector<FunctionRecord*>& AnalysisTables::callerListByNameId(int32_t nameId) const {
    static const std::vector<FunctionRecord*> none;
    if (nameId < 0 || static_cast<size_t>(nameId) >= callerByName_.size()) return none;
    return callerByName_[static_cast<size_t>(nameId)];
}

FunctionRecord* AnalysisTables::definedByQualifiedId(int32_t qualifiedId) const {
    return byName(definedByQualified_, qualifiedId);
}

FunctionRecord* AnalysisTables::undefinedByQualifiedId(int32_t qualifiedId) const {
    return byName(undefinedByQualified_, qualifiedId);
}

void AnalysisTables::appendDefined(FunctionRecord* record) {
    definedList.push_back(record);
    at(definedByQualified_, record->qualifiedId) = record;   // the most recent one wins
}

void AnalysisTables::appendUndefined(FunctionRecord* record) {
    at(undefinedIndex_, record->qualifiedId) = static_cast<int32_t>(undefinedList.size()) + 1;
    undefinedList.push_back(record);
    FunctionRecord*& byQualified = at(undefinedByQualified_, record->qualifiedId);
    if (!byQualified) byQualified = record;
}

void AnalysisTables::removeUndefined(FunctionRecord* record) {
    const int32_t place = byName(undefinedIndex_, record->qualifiedId);
    if (place == 0) return;
    undefinedList[static_cast<size_t>(place - 1)] = nullptr;
    undefinedIndex_[static_cast<size_t>(record->qualifiedId)] = 0;
    undefinedByQualified_[static_cast<size_t>(record->qualifiedId)] = nullptr;
}


}  // namespace analyzer
