// The scope analysis: what each token is (call, declaration, definition, set, reference), in
// which scope it lives and in which function it is used; the frames at every parenthesis and
// the call tree while scanning.
#include "analyzer/scanner.h"

#include "analyzer/reserved.h"

namespace analyzer {

namespace {

std::string twoDigits(int32_t n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

}  // namespace

// ---- Scopes ---------------------------------------------------------------------------------

FunctionRecord* SourceAnalysis::scopeOf(int32_t name, bool forDefinition) const {
    // Most names are declared by no function at all: no frame needs asking.
    if (!t_.anyFunctionDeclares(name)) return t_.root;
    if (forDefinition) {
        for (auto it = defunFrames_.rbegin(); it != defunFrames_.rend(); ++it)
            if (AnalysisTables::declares(*it->function, name)) return it->function;
        return t_.root;
    }
    if (const int frame = foreachFrameDeclaring(name); frame >= 0)
        return foreachFrames_[static_cast<size_t>(frame)].function;
    if (!defunFrames_.empty() &&
        AnalysisTables::declares(*defunFrames_.back().function, name))
        return defunFrames_.back().function;
    return t_.root;
}

// The innermost open FOREACH whose control variable is the name, or -1. Every open FOREACH is
// asked, not only the innermost: the variable of an outer loop is bound inside an inner loop too.
int SourceAnalysis::foreachFrameDeclaring(int32_t name) const {
    if (foreachFrames_.empty() || !t_.anyFunctionDeclares(name)) return -1;
    for (size_t i = foreachFrames_.size(); i-- > 0;)
        if (AnalysisTables::declares(*foreachFrames_[i].function, name)) return static_cast<int>(i);
    return -1;
}

void SourceAnalysis::openGroups(std::vector<OpenGroups>& byDepth, size_t depth,
                                const FunctionRecord* f) {
    if (byDepth.size() <= depth) byDepth.resize(depth + 1);
    byDepth[depth].reset(f, file_);
}

FunctionRecord* SourceAnalysis::place() const {
    const size_t n = defunFrames_.size();
    if (n >= 2) return defunFrames_[n - 2].function;
    return file_ ? file_->globalRecord : t_.root;
}

int32_t SourceAnalysis::qualifiedId(int32_t name) const {
    // Mostly no open function declares the name: the qualified name is the name itself.
    if (!t_.anyFunctionDeclares(name)) return name;
    std::string q;
    int32_t c = name;
    for (auto it = defunFrames_.rbegin(); it != defunFrames_.rend(); ++it) {
        if (AnalysisTables::declares(*it->function, c)) {
            if (q.empty()) q = t_.names.name(name);
            q += "." + it->function->name;
            c = it->function->nameId;
        }
    }
    return q.empty() ? name : t_.names.intern(q);
}

// A name met for the first time: whether it is reserved or a type name, and which keyword.
const SourceAnalysis::NameInfo& SourceAnalysis::classifyName(int32_t id) const {
    if (static_cast<size_t>(id) >= nameInfo_.size()) nameInfo_.resize(t_.names.size());
    NameInfo& info = nameInfo_[static_cast<size_t>(id)];
    if (info.flags != 0) return info;
    static constexpr std::pair<std::string_view, Keyword> kKeywords[] = {
        {"DEFUN", Keyword::Defun},          {"LAMBDA", Keyword::Lambda},
        {"SETQ", Keyword::Setq},            {"SET", Keyword::Set},
        {"COND", Keyword::Cond},            {"FOREACH", Keyword::Foreach},
        {"QUOTE", Keyword::Quote},          {"'", Keyword::Apostrophe},
        {"T", Keyword::T},                  {"PI", Keyword::Pi},
        {"NIL", Keyword::Nil},              {"/", Keyword::Slash},
        {"*ERROR*", Keyword::ErrorHandler}, {"ACTION_TILE", Keyword::ActionTile},
        {"NEW_DIALOG", Keyword::NewDialog},
    };
    const std::string& text = t_.names.name(id);
    info.flags = NameInfo::Known | (isTypeName(text) ? NameInfo::TypeName : 0);
    if (!isReserved(text)) return info;
    info.flags |= NameInfo::Reserved;
    for (const auto& [word, keyword] : kKeywords)
        if (text == word) info.keyword = keyword;   // every keyword is reserved
    return info;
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

// A token is in call position right after "(", unless the list is quoted data or a COND
// clause.
inline bool SourceAnalysis::inCallPosition(Keyword word) {
    bool isCall = false;
    if (afterOpen_) {
        const bool condHead =
            !condFrames_.empty() &&
            relativeDepth(condFrames_.back().openMark, condFrames_.back().closeMark) == 2;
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
    const bool argPosition = inArgList_ && !defunFrames_.empty() &&
                             openCount_ == defunFrames_.back().openMark + 2 &&
                             closeCount_ == defunFrames_.back().closeMark;
    if (!foreachVarNext_ && !argPosition) {
        inArgList_ = false;
        return;
    }
    if (word != Keyword::Slash) {
        FunctionRecord* f = nullptr;
        if (foreachVarNext_) {
            if (!foreachFrames_.empty()) f = foreachFrames_.back().function;
            foreachVarNext_ = false;
        } else {
            f = defunFrames_.back().function;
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
    defineFunction(id, raw, false);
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
    pseudoRaw_ = std::string(raw) + "#" + digits;
    pseudoId_ = t_.names.intern(t_.names.name(id) + "#" + digits);
    defineFunction(pseudoId_, pseudoRaw_, true);
    inArgList_ = true;
    pastSlash_ = false;
}

// A token among the values of the SET/SETQ in work: every other one at its own level is the
// variable set; the value after *ERROR* is the handler, a call of that function.
inline void SourceAnalysis::takeSetValue(int32_t id, std::string_view raw, Keyword word,
                                         TokenRole& role) {
    ValueFrame& v = setFrames_.back();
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
            noteCall(id, raw);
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
        (word == Keyword::Cond ? condFrames_ : setFrames_).push_back(f);
    } else if (word == Keyword::Foreach) {
        ++foreachCounter_;
        pseudoRaw_ = defunFrames_.empty() ? t_.root->rawName
                                            : defunFrames_.back().function->rawName;
        const std::string name = "FOREACH#" + twoDigits(foreachCounter_);
        FunctionRecord* r = t_.createFunctionRecord(name, pseudoRaw_, name, file_);
        r->kind = FunctionKind::Foreach;
        t_.foreachList.push_back(r);
        foreachFrames_.push_back(ScopeFrame{openCount_ - 1, closeCount_, r});
        openGroups(foreachGroups_, foreachFrames_.size() - 1, r);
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
                          (!slashDecl && (role.isDecl || settings_.keepReservedUses));
    if (!recorded) return;
    recordUse(Use{.upperId = id,
                  .raw = raw,
                  .line = lineNumber_,
                  .scope = scopeOf(id, role.isDefun),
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
    const size_t n = defunFrames_.size();
    recordUse(Use{.upperId = pseudoId_,
                  .raw = pseudoRaw_,
                  .line = lineNumber_,
                  .scope = n >= 2 ? defunFrames_[n - 2].function : t_.root,
                  .place = place(),
                  .isUser = true,
                  .isSet = role.isSet,
                  .isDecl = role.isDecl,
                  .isDefun = true,
                  .isLambda = true});
}

// One token: what it is (call, declaration, definition, set, reference, data), the frames it
// opens, and the record of its use.
void SourceAnalysis::analyzeToken(int32_t id, std::string_view raw) {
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
    // Inside an action string a few more names are reserved.
    role.isReserved = (flags & NameInfo::Reserved) != 0 ||
                      (inActionString() && isReserved(t_.names.name(id), true));
    const bool isKeyword = role.isReserved && !role.isData;   // a reserved word acting as code
    if (!tooManyClosing_) {
        dialogEvent(DialogEvent::Token);
        takeDeclaration(id, raw, word, role);
        if (role.isCall && !role.isReserved) noteCall(id, raw);
        if (defunNameNext_) {
            defineNamedFunction(id, raw);
            role.isDefun = true;
        }
        if (isKeyword && (word == Keyword::Defun || word == Keyword::Lambda))
            openFunction(id, raw, word);
        if (!setFrames_.empty()) takeSetValue(id, raw, word, role);
        if (isKeyword) openKeywordFrame(word);
    }
    if (role.isReserved) reservedToken(raw, word, (flags & NameInfo::TypeName) != 0, role);
    recordToken(id, raw, word, role);
    if (word == Keyword::Lambda && isKeyword && !tooManyClosing_) defineLambdaHere(role);
}

// ---- Functions and the call tree ------------------------------------------------------------

void SourceAnalysis::defineFunction(int32_t id, std::string_view raw, bool isLambda) {
    const int32_t q = qualifiedId(id);
    FunctionRecord* r = t_.undefinedByQualifiedId(q);
    if (r)
        t_.removeUndefined(r);
    else
        r = t_.createFunctionRecord(t_.names.name(id), std::string(raw), t_.names.name(q), file_);
    r->file = file_;
    if (isLambda) r->kind = FunctionKind::Lambda;
    t_.appendDefined(r);
    FunctionRecord* caller = nullptr;
    if (isLambda)
        caller = defunFrames_.empty() ? t_.root : defunFrames_.back().function;
    else
        caller = scopeOf(id, true);
    updateCallTree(r, caller, true);
    defunFrames_.push_back(
        ScopeFrame{defunOpenMark_, defunCloseMark_, r, t_.fileHierarchy.size()});
    t_.fileHierarchy.push_back({.file = file_,
                                .function = r,
                                .rawName = std::string(raw),
                                .depth = static_cast<int32_t>(defunFrames_.size()),
                                .firstLine = lineNumber_});
    ++openDefunsNamed(r->nameId);
    openGroups(defunGroups_, defunFrames_.size() - 1, r);
    findUseTarget();
    ++t_.functionCount;
}

void SourceAnalysis::noteCall(int32_t id, std::string_view raw) {
    const int32_t q = qualifiedId(id);
    FunctionRecord* r = t_.definedByQualifiedId(q);
    if (!r) r = t_.undefinedByQualifiedId(q);
    if (!r) {
        r = t_.createFunctionRecord(t_.names.name(id), std::string(raw), t_.names.name(q), file_);
        t_.appendUndefined(r);
    }
    FunctionRecord* caller = defunFrames_.empty() ? t_.root : defunFrames_.back().function;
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
    if (!defunFrames_.empty()) {
        f = defunFrames_.back().function;
        const size_t depth = defunFrames_.size() - 1;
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
    if (!foreachFrames_.empty()) {
        if (const int frame = foreachFrameDeclaring(s.nameId); frame >= 0) {
            const auto i = static_cast<size_t>(frame);
            f = foreachFrames_[i].function;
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
    const ScopeFrame& frame = frames.back();
    if (&frames == &defunFrames_) {
        --openDefunsNamed(frame.function->nameId);
        HierarchyEntry& entry = t_.fileHierarchy[frame.hierarchyEntry];
        entry.lastLine = line;
        entry.closed = true;
    }
    frames.pop_back();
    findUseTarget();
}

void SourceAnalysis::parenthesis(char ch) {
    auto closed = [&](const auto& frame) {
        return !tooManyClosing_ && relativeDepth(frame.openMark, frame.closeMark) == 0;
    };
    // Both stacks are asked, so a LAMBDA inside a FOREACH closes with its own list.
    if (!foreachFrames_.empty() && closed(foreachFrames_.back()))
        closeFrame(foreachFrames_, lineNumber_);
    if (!defunFrames_.empty() && closed(defunFrames_.back())) closeFrame(defunFrames_, lineNumber_);
    if (!setFrames_.empty()) {
        auto subListEnded = [&](ValueFrame& v) {
            if (ch == ')' && !tooManyClosing_ &&
                openCount_ - v.subOpenMark == closeCount_ - v.subCloseMark) {
                ++v.valueCount;
                errorHandlerNext_ = false;   // the handler was a list, not a name
            }
        };
        subListEnded(setFrames_.back());
        if (closed(setFrames_.back())) {
            setFrames_.pop_back();
            errorHandlerNext_ = false;
            if (!setFrames_.empty()) subListEnded(setFrames_.back());
        }
    }
    if (!condFrames_.empty() && closed(condFrames_.back())) condFrames_.pop_back();
}

void SourceAnalysis::countValue() {
    if (!setFrames_.empty()) ++setFrames_.back().valueCount;
    // A string or a number took the place of the error handler: the next value is no handler.
    errorHandlerNext_ = false;
}

}  // namespace analyzer
