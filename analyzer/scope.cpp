// The scope analysis: what each token is (call, declaration, definition, set, reference), in
// which scope it lives and in which function it is used; the frames at every parenthesis and
// the call tree while scanning.
#include "analyzer/scanner.h"

#include <charconv>
#include <cstdio>
#include <unordered_map>

#include "analyzer/reserved.h"

namespace analyzer {

namespace {

constexpr size_t kHierarchyWidth = 80;   // a FILE HIERARCHY line is cut there

void appendNumber(std::string& text, int32_t n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    text.append(digits, end);
}

std::string twoDigits(int32_t n) {
    if (n >= 0) return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(n));
    return buf;
}

}  // namespace

// ---- Scopes ---------------------------------------------------------------------------------

FunctionRecord* SourceAnalysis::scopeOf(int32_t name, bool forDefinition) const {
    // Most names are declared by no function at all: no frame needs asking.
    if (!t_.anyFunctionDeclares(name)) return t_.root;
    if (forDefinition) {
        for (auto it = t_.defunFrames.rbegin(); it != t_.defunFrames.rend(); ++it)
            if (AnalysisTables::declares(*it->function, name)) return it->function;
        return t_.root;
    }
    if (FunctionRecord* f = foreachDeclaring(name)) return f;
    if (!t_.defunFrames.empty() &&
        AnalysisTables::declares(*t_.defunFrames.back().function, name))
        return t_.defunFrames.back().function;
    return t_.root;
}

// The innermost open FOREACH whose control variable is the name. Every open FOREACH is asked,
// not only the innermost: the variable of an outer loop is bound inside an inner loop too.
FunctionRecord* SourceAnalysis::foreachDeclaring(int32_t name) const {
    const int frame = foreachFrameDeclaring(name);
    return frame < 0 ? nullptr : t_.foreachFrames[static_cast<size_t>(frame)].function;
}

int SourceAnalysis::foreachFrameDeclaring(int32_t name) const {
    if (t_.foreachFrames.empty() || !t_.anyFunctionDeclares(name)) return -1;
    for (size_t i = t_.foreachFrames.size(); i-- > 0;)
        if (AnalysisTables::declares(*t_.foreachFrames[i].function, name)) return static_cast<int>(i);
    return -1;
}

void SourceAnalysis::openGroups(std::vector<OpenGroups>& byDepth, size_t depth,
                                const FunctionRecord* f) {
    if (byDepth.size() <= depth) byDepth.resize(depth + 1);
    byDepth[depth].reset(f, file_);
}

FunctionRecord* SourceAnalysis::place() const {
    const size_t n = t_.defunFrames.size();
    if (n >= 2) return t_.defunFrames[n - 2].function;
    return file_ ? file_->globalRecord : t_.root;
}

int32_t SourceAnalysis::qualifiedId(int32_t name) const {
    // Mostly no open function declares the name: the qualified name is the name itself.
    if (!t_.anyFunctionDeclares(name)) return name;
    std::string q;
    int32_t c = name;
    for (auto it = t_.defunFrames.rbegin(); it != t_.defunFrames.rend(); ++it) {
        if (AnalysisTables::declares(*it->function, c)) {
            if (q.empty()) q = t_.names.name(name);
            q += "." + it->function->name;
            c = it->function->nameId;
        }
    }
    return q.empty() ? name : t_.names.intern(q);
}

namespace {

// What the scanner asks of a reserved name, found once per name by one look-up.
struct ReservedKind {
    bool typeName = false;
};

const std::unordered_map<std::string_view, ReservedKind>& reservedKinds() {
    static const auto table = [] {
        std::unordered_map<std::string_view, ReservedKind> t;
        for (const std::string& name : reservedTable())
            t.emplace(name, ReservedKind{isTypeName(name)});
        return t;
    }();
    return table;
}

}  // namespace

const SourceAnalysis::NameInfo& SourceAnalysis::classifyName(int32_t id) const {
    if (static_cast<size_t>(id) >= nameInfo_.size()) nameInfo_.resize(t_.names.size());
    NameInfo& info = nameInfo_[static_cast<size_t>(id)];
    if (info.flags == 0) {
        const std::string& text = t_.names.name(id);
        info.flags = NameInfo::Known;
        const auto& kinds = reservedKinds();
        if (auto it = kinds.find(text); it != kinds.end()) {
            info.flags |= NameInfo::Reserved | (it->second.typeName ? NameInfo::TypeName : 0);
            static constexpr std::pair<std::string_view, Keyword> kKeywords[] = {
                {"DEFUN", Keyword::Defun},     {"LAMBDA", Keyword::Lambda},
                {"SETQ", Keyword::Setq},       {"SET", Keyword::Set},
                {"COND", Keyword::Cond},       {"FOREACH", Keyword::Foreach},
                {"QUOTE", Keyword::Quote},     {"'", Keyword::Apostrophe},
                {"T", Keyword::T},             {"PI", Keyword::Pi},
                {"NIL", Keyword::Nil},         {"/", Keyword::Slash},
                {"*ERROR*", Keyword::ErrorHandler}, {"ACTION_TILE", Keyword::ActionTile},
                {"NEW_DIALOG", Keyword::NewDialog},
            };
            for (const auto& [word, keyword] : kKeywords)
                if (text == word) info.keyword = keyword;   // every keyword is reserved
        } else if (isTypeName(text)) {
            info.flags |= NameInfo::TypeName;
        }
    }
    return info;
}

// Inside an action string a few more names are reserved.
bool SourceAnalysis::reservedInActionString(int32_t id) const {
    return isReserved(t_.names.name(id), true);
}

// ---- Tokens ---------------------------------------------------------------------------------

// A use's line in its group. A quoted reference is remembered as data while no unquoted read
// shares its line: it reads no variable.
[[gnu::always_inline]] inline void SourceAnalysis::addUseLine(ReferenceGroup& g, int32_t line,
                                                              bool isSet, bool isCall,
                                                              bool isData) {
    const bool added = addLine(
        isSet ? g.lines->setLines : isCall ? g.lines->callLines : g.lines->refLines, line,
        t_.linePool);
    // A new data line, or a read on a line already there (maybe a data line): rare.
    if ((isData ? added : !added) && !isSet && !isCall) [[unlikely]]
        dataLineChange(g, line, isData);
}

void SourceAnalysis::dataLineChange(const ReferenceGroup& g, int32_t line, bool isData) {
    if (isData)
        t_.addDataLine(g.lines, line);
    else
        t_.readOnDataLine(g.lines, line);
}

// The usual use: a reference, set or call of a name whose symbol and group took its last use
// too (no declaration or definition). Everything else goes to recordUse.
inline bool SourceAnalysis::addToRecentGroup(int32_t id, const FunctionRecord* scope,
                                             int32_t line, bool isSet, bool isCall,
                                             bool isData) {
    const auto i = static_cast<size_t>(id);
    if (!useFunction_ || i >= nameInfo_.size()) return false;
    const NameInfo& info = nameInfo_[i];
    SymbolRecord* s = info.lastSymbol;
    if (!s || info.lastScope != scope->qualifiedId) return false;
    // A FOREACH declaring the name takes its uses.
    if (!t_.foreachFrames.empty() && t_.anyFunctionDeclares(id)) return false;
    ReferenceGroup* g = s->recentGroups[0];
    if (!g || g->function != useFunction_ || g->file != file_) return false;
    addUseLine(*g, line, isSet, isCall, isData);
    if (isSet) s->reservedOnly = false;
    return true;
}

// A token is in call position right after "(", unless the list is quoted data or a COND
// clause.
inline bool SourceAnalysis::inCallPosition(Keyword word) {
    bool isCall = false;
    if (afterOpen_) {
        const bool condHead =
            !t_.condFrames.empty() &&
            relativeDepth(t_.condFrames.back().openMark, t_.condFrames.back().closeMark) == 2;
        // A quoted LAMBDA expression is code: its list is no quoted data.
        if (inQuotedList_ && word == Keyword::Lambda &&
            relativeDepth(quotedOpen_, quotedClose_) == 1)
            inQuotedList_ = false;
        if (!openAfterApostrophe_ && !condHead && !inQuotedList_) isCall = true;
        afterOpen_ = false;
    }
    if (word == Keyword::Apostrophe) return true;
    if (word == Keyword::T || word == Keyword::Pi || word == Keyword::Nil) return false;
    return isCall;
}

// An argument of the DEFUN/LAMBDA being opened or the control variable of a FOREACH: the
// name is declared by that function ("/" only marks where the locals start).
inline void SourceAnalysis::takeDeclaration(int32_t id, std::string_view raw, Keyword word,
                                            TokenRole& role) {
    const bool argPosition = inArgList_ && !t_.defunFrames.empty() &&
                             openCount_ == t_.defunFrames.back().openMark + 2 &&
                             closeCount_ == t_.defunFrames.back().closeMark;
    if (!foreachVarNext_ && !argPosition) {
        inArgList_ = false;
        return;
    }
    if (word != Keyword::Slash) {
        FunctionRecord* f = nullptr;
        if (foreachVarNext_) {
            if (!t_.foreachFrames.empty()) f = t_.foreachFrames.back().function;
            foreachVarNext_ = false;
        } else {
            f = t_.defunFrames.back().function;
        }
        if (f) t_.addDeclared(*f, raw, id);
    } else if (argPosition) {
        pastSlash_ = true;
    }
    role.isDecl = true;
    role.isCall = false;
}

// The name after DEFUN.
void SourceAnalysis::defineNamedFunction(int32_t id, std::string_view raw) {
    defineFunction(t_.names.name(id), id, raw, false);
    defunNameNext_ = false;
    inArgList_ = true;
    pastSlash_ = false;
}

// DEFUN waits for its name; LAMBDA defines its pseudo-function LAMBDA#nn at once.
void SourceAnalysis::openFunction(int32_t id, std::string_view raw, Keyword word) {
    defunOpenMark_ = openCount_ - 1;
    defunCloseMark_ = closeCount_;
    if (word == Keyword::Defun) {
        defunNameNext_ = true;
        return;
    }
    ++lambdaCounter_;
    const std::string digits = twoDigits(lambdaCounter_);
    pseudoName_ = t_.names.name(id) + "#" + digits;
    pseudoRaw_ = std::string(raw) + "#" + digits;
    pseudoId_ = t_.names.intern(pseudoName_);
    defineFunction(pseudoName_, pseudoId_, pseudoRaw_, true);
    inArgList_ = true;
    pastSlash_ = false;
}

// A token among the values of the SET/SETQ in work: every other one at its own level is the
// variable set; the value after *ERROR* is the handler, a call of that function.
inline void SourceAnalysis::takeSetValue(int32_t id, std::string_view raw, Keyword word,
                                         TokenRole& role) {
    ValueFrame& v = t_.setFrames.back();
    const int32_t depth = relativeDepth(v.openMark, v.closeMark);
    const bool quotedTarget = depth > 1 && openCount_ == v.subOpenMark + 1 &&
                              closeCount_ == v.subCloseMark && previousKeyword_ == Keyword::Quote;
    if (depth > 1 && !quotedTarget) return;
    if (v.valueCount % 2 == 0) {
        if (word != Keyword::Apostrophe) {   // it only quotes the variable
            role.isSet = true;
            if (word == Keyword::ErrorHandler) errorHandlerNext_ = true;
        }
    } else if (errorHandlerNext_) {
        // A reserved handler value (NIL) is no call of a user function.
        if (!role.isReserved) {
            role.isCall = true;
            noteCall(t_.names.name(id), id, raw);
        }
        errorHandlerNext_ = false;
    }
    if (word != Keyword::Apostrophe && !quotedTarget) ++v.valueCount;
}

// SET, SETQ and COND open a value frame, FOREACH its pseudo-function FOREACH#nn, and the dialog
// calls move the dialog action state.
void SourceAnalysis::openKeywordFrame(Keyword word) {
    if (word == Keyword::Set || word == Keyword::Setq || word == Keyword::Cond) {
        ValueFrame f;
        f.openMark = f.subOpenMark = openCount_ - 1;
        f.closeMark = f.subCloseMark = closeCount_;
        (word == Keyword::Cond ? t_.condFrames : t_.setFrames).push_back(f);
        rewatch();
    } else if (word == Keyword::Foreach) {
        ++foreachCounter_;
        pseudoRaw_ = t_.defunFrames.empty() ? t_.root->rawName
                                            : t_.defunFrames.back().function->rawName;
        pseudoName_ = "FOREACH#" + twoDigits(foreachCounter_);
        FunctionRecord* r = t_.createFunctionRecord(pseudoName_, pseudoRaw_, pseudoName_, file_);
        r->kind = FunctionKind::Foreach;
        t_.foreachList.push_back(r);
        t_.foreachFrames.push_back(ScopeFrame{openCount_ - 1, closeCount_, r});
        rewatch();
        openGroups(foreachGroups_, t_.foreachFrames.size() - 1, r);
        foreachVarNext_ = true;
    } else if (word == Keyword::ActionTile) {
        dialogEvent(DialogEvent::ActionTileCall);
    } else if (word == Keyword::NewDialog) {
        dialogEvent(DialogEvent::NewDialogCall);
    }
}

// A reserved name: the apostrophe and QUOTE make the symbol right after them data; setting,
// declaring or defining a reserved name (not a type name) is warned about.
void SourceAnalysis::reservedToken(std::string_view raw, Keyword word, bool isType,
                                   const TokenRole& role) {
    if (word == Keyword::Apostrophe || (word == Keyword::Quote && role.isCall && !role.isData))
        quotedSymbolNext_ = true;
    if (isType || word == Keyword::ErrorHandler) return;
    // A token both set and defined is warned about twice. Declaring *ERROR* local is how a
    // command installs a handler of its own safely.
    const int resets = int{role.isSet} + int{role.isDecl && word != Keyword::Slash} +
                       int{role.isDefun};
    for (int i = 0; i < resets; ++i)
        warn(WarningKind::ReservedReset, std::string(raw), lineNumber_);
}

// The use of the token in its scope: every user name, and the reserved names that are set,
// defined, declared (but "/"), or all of them when reserved names are cross-referenced.
inline void SourceAnalysis::recordToken(int32_t id, std::string_view raw, Keyword word,
                                        const TokenRole& role) {
    const bool slashDecl = word == Keyword::Slash && role.isDecl;
    const bool recorded = !role.isReserved || role.isSet || role.isDefun ||
                          (!slashDecl && (role.isDecl || settings_.xrefReserved));
    if (!recorded) return;
    // Most names are declared by no function: their scope is the root.
    FunctionRecord* scope = t_.anyFunctionDeclares(id) ? scopeOf(id, role.isDefun) : t_.root;
    if (!role.isDecl && !role.isDefun &&
        addToRecentGroup(id, scope, lineNumber_, role.isSet, role.isCall, role.isData))
        return;
    recordUse(Use{.upperId = id,
                  .raw = raw,
                  .line = lineNumber_,
                  .scope = scope,
                  .place = role.isDefun ? place() : nullptr,
                  .isUser = !role.isReserved,
                  .isSet = role.isSet,
                  .isDecl = role.isDecl,
                  .isDefun = role.isDefun,
                  .isCall = role.isCall,
                  .isData = role.isData});
}

// The LAMBDA's pseudo-function is defined where the LAMBDA stands.
void SourceAnalysis::defineLambdaHere(const TokenRole& role) {
    const size_t n = t_.defunFrames.size();
    recordUse(Use{.upperId = pseudoId_,
                  .raw = pseudoRaw_,
                  .line = lineNumber_,
                  .scope = n >= 2 ? t_.defunFrames[n - 2].function : t_.root,
                  .place = place(),
                  .isUser = true,
                  .isSet = role.isSet,
                  .isDecl = role.isDecl,
                  .isDefun = true,
                  .isLambda = true});
}

// One token: what it is (call, declaration, definition, set, reference, data), the frames it
// opens, and the record of its use.
FailKind SourceAnalysis::analyzeToken(int32_t id, std::string_view raw) {
    // Copied: the name table and nameInfo_ may grow below.
    const Keyword word = nameInfo(id).keyword;
    const uint8_t flags = nameInfo(id).flags;
    tokenKeyword_ = word;
    TokenRole role;
    role.isCall = inCallPosition(word);
    // Quoted data: the symbol after the apostrophe or in (QUOTE X), and every name inside a
    // quoted list (a quoted LAMBDA expression excepted). It reads no variable, and a keyword
    // there is a plain symbol: 'DEFUN defines nothing, '(SETQ A 1) sets nothing.
    role.isData = quotedSymbolNext_ | inQuotedList_;
    quotedSymbolNext_ = false;
    role.isReserved = (flags & NameInfo::Reserved) != 0 ||
                      (inActionString() && reservedInActionString(id));
    const bool isKeyword = role.isReserved && !role.isData;   // a reserved word acting as code
    if (!tooManyClosing_) {
        dialogEvent(DialogEvent::Token);
        takeDeclaration(id, raw, word, role);
        if (role.isCall && !role.isReserved) noteCall(t_.names.name(id), id, raw);
        if (defunNameNext_) {
            defineNamedFunction(id, raw);
            role.isDefun = true;
        }
        if (isKeyword && (word == Keyword::Defun || word == Keyword::Lambda))
            openFunction(id, raw, word);
        if (!t_.setFrames.empty()) takeSetValue(id, raw, word, role);
        if (isKeyword) openKeywordFrame(word);
    }
    if (role.isReserved) reservedToken(raw, word, (flags & NameInfo::TypeName) != 0, role);
    recordToken(id, raw, word, role);
    if (word == Keyword::Lambda && isKeyword && !tooManyClosing_) defineLambdaHere(role);
    return failed_ ? failure_ : FailKind::None;
}

// ---- Functions and the call tree ------------------------------------------------------------

void SourceAnalysis::defineFunction(const std::string& name, int32_t id,
                                    std::string_view raw, bool isLambda) {
    const int32_t q = qualifiedId(id);
    FunctionRecord* r = t_.undefinedByQualifiedId(q);
    if (r)
        t_.removeUndefined(r);
    else
        r = t_.createFunctionRecord(name, std::string(raw), t_.names.name(q), file_);
    r->file = file_;
    if (isLambda) r->kind = FunctionKind::Lambda;
    t_.appendDefined(r);
    FunctionRecord* caller = nullptr;
    if (isLambda)
        caller = t_.defunFrames.empty() ? t_.root : t_.defunFrames.back().function;
    else
        caller = scopeOf(id, true);
    updateCallTree(r, caller, true);
    t_.defunFrames.push_back(ScopeFrame{defunOpenMark_, defunCloseMark_, r});
    ++openDefunsNamed(r->nameId);
    rewatch();
    openGroups(defunGroups_, t_.defunFrames.size() - 1, r);
    findUseTarget();
    const size_t d = t_.defunFrames.size();
    std::string text((d - 1) * 3, ' ');
    text += ' ';
    text += cornerChar();
    text += horizontalChar();
    text += horizontalChar();
    text += raw;
    text += " (";
    appendNumber(text, lineNumber_);
    if (text.size() > kHierarchyWidth) text.resize(kHierarchyWidth);
    r->hierarchyText = std::move(text);
    ++t_.functionCount;
}

void SourceAnalysis::noteCall(const std::string& name, int32_t id, std::string_view raw) {
    const int32_t q = qualifiedId(id);
    FunctionRecord* r = t_.definedByQualifiedId(q);
    if (!r) r = t_.undefinedByQualifiedId(q);
    if (!r) {
        r = t_.createFunctionRecord(name, std::string(raw), t_.names.name(q), file_);
        t_.appendUndefined(r);
    }
    FunctionRecord* caller = t_.defunFrames.empty() ? t_.root : t_.defunFrames.back().function;
    updateCallTree(r, caller, false);
}

void SourceAnalysis::updateCallTree(FunctionRecord* r, FunctionRecord* k, bool isDefinition) {
    if (!isDefinition && k == r) {
        FunctionRecord*& marker = recursionMarkers_[r];
        if (!marker) {
            marker = t_.createFunctionRecord(r->name + "...", r->rawName + "...",
                                             r->qualifiedName + "...", file_);
            marker->isRecursionMarker = true;
        }
        r = marker;
    }
    t_.addCaller(*r, k);
    if (!r->isRecursionMarker) t_.addToCallerList(r);
    // Inserting r under a node of k takes a node from the function that had r's name there;
    // only when k has that name can k's own list change, and then a copy is walked.
    if (k->nameId != r->nameId) {
        for (size_t i = 0; i < k->definitionNodes.size(); ++i)
            insertChild(k->definitionNodes[i], r, isDefinition);
        return;
    }
    const std::vector<CallNode*> parents = k->definitionNodes;
    for (CallNode* parent : parents) insertChild(parent, r, isDefinition);
}

void SourceAnalysis::insertChild(CallNode* parent, FunctionRecord* r, bool isDefinition) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(parent->id)) << 32) |
                         static_cast<uint32_t>(r->nameId);
    if (CallNode* child = childByName_.find(key)) {
        if (child->function == r) return;
        if (child->isDefinition) {
            auto& old = child->function->definitionNodes;
            for (size_t i = 0; i < old.size(); ++i)
                if (old[i] == child) {
                    old.erase(old.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            r->definitionNodes.push_back(child);
        }
        child->function = r;
        return;
    }
    CallNode* node = t_.createCallNode(r, isDefinition);
    if (isDefinition) r->definitionNodes.push_back(node);
    childByName_.insert(key, node);
    const auto parentIndex = static_cast<size_t>(parent->id);
    if (childCount_.size() < static_cast<size_t>(t_.callNodeCount()))
        childCount_.resize(static_cast<size_t>(t_.callNodeCount()), 0);
    const int32_t count = childCount_[parentIndex]++;
    // Siblings stand in descending order of their names: the new node goes after the last
    // sibling whose name is greater.
    CallNode* pred = nullptr;
    if (count < kWalkedChildren) {
        for (CallNode* c = parent->firstChild; c && c->function->name > r->name; c = c->nextSibling)
            pred = c;
    } else {
        auto& names = manyChildren_[parent->id];
        if (names.empty())
            for (CallNode* c = parent->firstChild; c; c = c->nextSibling)
                names.emplace(t_.names.name(c->function->nameId), c);
        auto pos = names.emplace(t_.names.name(r->nameId), node).first;
        if (pos != names.begin()) pred = std::prev(pos)->second;
    }
    if (!pred) {
        node->nextSibling = parent->firstChild;
        parent->firstChild = node;
    } else {
        node->nextSibling = pred->nextSibling;
        pred->nextSibling = node;
    }
}

// ---- Uses -----------------------------------------------------------------------------------

void SourceAnalysis::findUseTarget() {
    FunctionRecord* f = t_.root;
    OpenGroups* open = &rootGroups_;
    if (!t_.defunFrames.empty()) {
        f = t_.defunFrames.back().function;
        const size_t depth = t_.defunFrames.size() - 1;
        open = depth < defunGroups_.size() ? &defunGroups_[depth] : nullptr;
    }
    // A table made for another function or file (frames not opened here) is not asked.
    if (open && (open->function != f || open->file != file_ || !file_)) open = nullptr;
    useFunction_ = f;
    useGroups_ = open;
}

void SourceAnalysis::recordUse(const Use& use) {
    FunctionRecord* const scope = use.scope;
    NameInfo& info = nameInfoSlot(use.upperId);
    SymbolRecord* s = info.lastScope == scope->qualifiedId ? info.lastSymbol : nullptr;
    if (!s) s = t_.lookupSymbol(use.upperId, *scope);
    const bool created = s == nullptr;
    if (created) {
        s = t_.createSymbol(use.upperId, *scope);
        s->rawName = use.raw.substr(0, 20);
        s->reservedOnly = !use.isUser;
    }
    info.lastScope = scope->qualifiedId;
    info.lastSymbol = s;
    if (use.isDecl) {
        s->declaredLine = use.line;
        s->scope = scope;
        s->reservedOnly = false;
        // An error handler is called with its message whether it reads it or not: its
        // arguments are never unused.
        if (!pastSlash_ && nameInfo(scope->nameId).keyword == Keyword::ErrorHandler)
            s->handlerArgument = true;
    } else if (use.isDefun) {
        // A function that replaces itself when first run (it memoises its result) defines its
        // own name inside its body: that is no redefinition. (The new frame is open already.)
        if (s->definition == Definition::Defined && openDefunsNamed(use.upperId) <= 1)
            warn(WarningKind::FunctionRedefined, std::string(use.raw), use.line);
        s->definition = Definition::Defined;
        s->definedLine = use.line;
        s->definedIn = use.place;
        s->reservedOnly = false;
        if (use.isLambda) s->namesLambda = true;
    } else {
        addUseLine(groupOfUse(*s, created), use.line, use.isSet, use.isCall, use.isData);
        if (use.isSet) s->reservedOnly = false;
    }
    if (created) {
        t_.insertSymbol(s);
        ++t_.symbolCount;
        if (!use.isUser && !use.isDecl && !use.isDefun && !use.isSet) ++t_.reservedCount;
    }
}

// The group of a symbol's uses in the function in whose code the use occurs (the innermost
// open function, or the FOREACH declaring the name) and this file; made when missing.
ReferenceGroup& SourceAnalysis::groupOfUse(SymbolRecord& s, bool created) {
    if (!useFunction_) findUseTarget();   // no file started (tests feeding uses)
    FunctionRecord* f = useFunction_;
    OpenGroups* open = useGroups_;
    if (!t_.foreachFrames.empty()) {
        if (const int frame = foreachFrameDeclaring(s.nameId); frame >= 0) {
            const auto i = static_cast<size_t>(frame);
            f = t_.foreachFrames[i].function;
            open = i < foreachGroups_.size() ? &foreachGroups_[i] : nullptr;
            if (open && (open->function != f || open->file != file_ || !file_)) open = nullptr;
        }
    }
    ReferenceGroup** recent = s.recentGroups;
    if (recent[0] && recent[0]->function == f && recent[0]->file == file_) return *recent[0];
    ReferenceGroup* g = nullptr;
    if (recent[1] && recent[1]->function == f && recent[1]->file == file_)
        g = recent[1];
    else if (created)
        g = nullptr;   // a new symbol has no groups
    else if (open)
        g = open->groups.find(s.id);
    else
        g = t_.findGroup(&s, f, file_);
    if (!g) {
        g = t_.createGroup(f, file_);
        t_.appendGroup(&s, g);
        if (open) open->groups.insert(s.id, g);
    }
    recent[1] = recent[0];
    recent[0] = g;
    return *g;
}

// ---- Parentheses ----------------------------------------------------------------------------

void SourceAnalysis::closeFrame(std::vector<ScopeFrame>& frames, int32_t line) {
    FunctionRecord* f = frames.back().function;
    // The line ends with the closing line, made in place (tens of thousands of frames close).
    std::string& text = f->hierarchyText;
    text += '-';
    appendNumber(text, line);
    text += ')';
    if (text.size() > kHierarchyWidth) text.resize(kHierarchyWidth);
    if (&frames == &t_.defunFrames) --openDefunsNamed(f->nameId);
    frames.pop_back();
    findUseTarget();
}

void SourceAnalysis::parenthesis(char ch) {
    auto closed = [&](const auto& frame) {
        return !tooManyClosing_ && relativeDepth(frame.openMark, frame.closeMark) == 0;
    };
    bool popped = false;
    // Both stacks are asked, so a LAMBDA inside a FOREACH closes with its own list.
    if (!t_.foreachFrames.empty() && closed(t_.foreachFrames.back())) {
        closeFrame(t_.foreachFrames, lineNumber_);
        popped = true;
    }
    if (!t_.defunFrames.empty() && closed(t_.defunFrames.back())) {
        closeFrame(t_.defunFrames, lineNumber_);
        popped = true;
    }
    if (!t_.setFrames.empty()) {
        auto subListEnded = [&](ValueFrame& v) {
            if (ch == ')' && !tooManyClosing_ &&
                openCount_ - v.subOpenMark == closeCount_ - v.subCloseMark) {
                ++v.valueCount;
                errorHandlerNext_ = false;   // the handler was a list, not a name
            }
        };
        subListEnded(t_.setFrames.back());
        if (closed(t_.setFrames.back())) {
            t_.setFrames.pop_back();
            popped = true;
            errorHandlerNext_ = false;
            if (!t_.setFrames.empty()) subListEnded(t_.setFrames.back());
        }
    }
    if (!t_.condFrames.empty() && closed(t_.condFrames.back())) {
        t_.condFrames.pop_back();
        popped = true;
    }
    if (popped) rewatch();
}

void SourceAnalysis::rewatch() {
    int32_t depth = INT32_MIN;
    auto watch = [&](int32_t openMark, int32_t closeMark) {
        depth = std::max(depth, openMark - closeMark);
    };
    for (const auto* frames : {&t_.foreachFrames, &t_.defunFrames})
        if (!frames->empty()) watch(frames->back().openMark, frames->back().closeMark);
    if (!t_.condFrames.empty()) watch(t_.condFrames.back().openMark, t_.condFrames.back().closeMark);
    if (!t_.setFrames.empty()) {
        const ValueFrame& v = t_.setFrames.back();
        watch(v.openMark, v.closeMark);
        watch(v.subOpenMark, v.subCloseMark);
    }
    watchDepth_ = depth;
}

void SourceAnalysis::countValue() {
    if (!t_.setFrames.empty()) ++t_.setFrames.back().valueCount;
    // A string or a number took the place of the error handler: the next value is no handler.
    errorHandlerNext_ = false;
}

}  // namespace analyzer
