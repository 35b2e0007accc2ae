#include "analyzer/tables.h"

#include <algorithm>

#include "platform/paths.h"

namespace analyzer {

bool addLine(LineList& lines, int32_t line) {
    if (lines.empty() || lines.back() < line) {
        lines.push_back(line);
        return true;
    }
    auto it = std::lower_bound(lines.begin(), lines.end(), line);
    if (it != lines.end() && *it == line) return false;
    lines.insert(it, line);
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

std::string SymbolRecord::upperName() const {
    std::string n = key.substr(0, std::min<size_t>(20, key.size()));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

size_t AnalysisTables::GroupKeyHash::operator()(const GroupKey& k) const {
    size_t h = std::hash<const void*>()(k.symbol);
    h = h * 1000003u ^ std::hash<const void*>()(k.function);
    h = h * 1000003u ^ std::hash<const void*>()(k.file);
    return h;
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

SymbolRecord* AnalysisTables::createSymbol() { return &symbolStore_.emplace_back(); }

ReferenceGroup* AnalysisTables::createGroup(FunctionRecord* function,
                                            const SourceFileEntry* file,
                                            GroupLines* sharedLines) {
    ReferenceGroup& g = groupStore_.emplace_back();
    g.function = function;
    g.file = file;
    g.lines = sharedLines ? sharedLines : &lineStore_.emplace_back();
    return &g;
}

void AnalysisTables::addDeclared(FunctionRecord& function, const std::string& rawName) {
    const std::string up = plat::upCase(rawName);
    auto it = std::lower_bound(function.declared.begin(), function.declared.end(), up,
                               [](const std::string& have, const std::string& want) {
                                   return plat::upCase(have) < want;
                               });
    function.declared.insert(it, rawName);
}

bool AnalysisTables::declares(const FunctionRecord& function, const std::string& upperName) {
    auto it = std::lower_bound(function.declared.begin(), function.declared.end(), upperName,
                               [](const std::string& have, const std::string& want) {
                                   return plat::upCase(have) < want;
                               });
    return it != function.declared.end() && plat::upCase(*it) == upperName;
}

void AnalysisTables::addCaller(FunctionRecord& function, FunctionRecord* caller) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(function.id)) << 32) |
                         static_cast<uint32_t>(caller->id);
    if (callerPairs_.insert(key).second) function.callers.push_back(caller);
}

void AnalysisTables::addToCallerList(FunctionRecord* function) {
    if (inCallerList_[function->id]) return;
    inCallerList_[function->id] = 1;
    const bool first = callerList.empty();
    callerList.push_back(function);
    if (!first) callerByQualified_.emplace(function->qualifiedName, function);
    callerByName_[function->name].push_back(function);
}

bool AnalysisTables::inCallerList(const FunctionRecord* function) const {
    return inCallerList_[function->id] != 0;
}

SymbolRecord* AnalysisTables::lookupSymbol(const std::string& key) const {
    auto it = symbols.find(key);
    return it == symbols.end() ? nullptr : it->second;
}

void AnalysisTables::insertSymbol(SymbolRecord* record) { symbols.emplace(record->key, record); }

ReferenceGroup* AnalysisTables::findGroup(const SymbolRecord* symbol,
                                          const FunctionRecord* function,
                                          const SourceFileEntry* file) const {
    auto it = groupIndex_.find(GroupKey{symbol, function, file});
    return it == groupIndex_.end() ? nullptr : it->second;
}

void AnalysisTables::appendGroup(SymbolRecord* symbol, ReferenceGroup* group) {
    symbol->references.push_back(group);
    groupIndex_.emplace(GroupKey{symbol, group->function, group->file}, group);
    ++groupsByFunction_[GroupKey{symbol, group->function, nullptr}];
}

bool AnalysisTables::hasGroupForFunction(const SymbolRecord* symbol,
                                         const FunctionRecord* function) const {
    auto it = groupsByFunction_.find(GroupKey{symbol, function, nullptr});
    return it != groupsByFunction_.end() && it->second > 0;
}

void AnalysisTables::removeGroups(SymbolRecord* symbol,
                                  const std::unordered_set<ReferenceGroup*>& gone) {
    auto& refs = symbol->references;
    for (ReferenceGroup* g : refs) {
        if (!gone.count(g)) continue;
        auto it = groupIndex_.find(GroupKey{symbol, g->function, g->file});
        if (it != groupIndex_.end() && it->second == g) groupIndex_.erase(it);
        --groupsByFunction_[GroupKey{symbol, g->function, nullptr}];
    }
    refs.erase(std::remove_if(refs.begin(), refs.end(),
                              [&](ReferenceGroup* g) { return gone.count(g) != 0; }),
               refs.end());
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

FunctionRecord* AnalysisTables::callerListByQualifiedName(const std::string& q) const {
    auto it = callerByQualified_.find(q);
    return it == callerByQualified_.end() ? nullptr : it->second;
}

const std::vector<FunctionRecord*>& AnalysisTables::callerListByName(
    const std::string& name) const {
    static const std::vector<FunctionRecord*> none;
    auto it = callerByName_.find(name);
    return it == callerByName_.end() ? none : it->second;
}

FunctionRecord* AnalysisTables::definedByQualifiedName(const std::string& q) const {
    auto it = definedByQualified_.find(q);
    return it == definedByQualified_.end() ? nullptr : it->second;
}

FunctionRecord* AnalysisTables::undefinedByQualifiedName(const std::string& q) const {
    auto it = undefinedByQualified_.find(q);
    return it == undefinedByQualified_.end() ? nullptr : it->second;
}

void AnalysisTables::appendDefined(FunctionRecord* record) {
    definedList.push_back(record);
    definedByQualified_[record->qualifiedName] = record;   // the most recent one wins
}

void AnalysisTables::appendUndefined(FunctionRecord* record) {
    undefinedIndex_[record->qualifiedName] = static_cast<int32_t>(undefinedList.size());
    undefinedList.push_back(record);
    undefinedByQualified_.emplace(record->qualifiedName, record);
}

void AnalysisTables::removeUndefined(FunctionRecord* record) {
    auto it = undefinedIndex_.find(record->qualifiedName);
    if (it == undefinedIndex_.end()) return;
    undefinedList[it->second] = nullptr;
    undefinedIndex_.erase(it);
    undefinedByQualified_.erase(record->qualifiedName);
}

bool AnalysisTables::anyFunctionDeclares(const std::string& upperName) const {
    return declaredNames_.count(upperName) != 0;
}

}  // namespace analyzer
