// The source reader, the scanner and the scope analysis of one run: the file loop over a
// growing FileList, include directives, tokens, parenthesis tracking, dialog action strings,
// and the per-token decisions that fill the tables (declarations, definitions, calls, sets,
// references, frames, the call tree).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <map>
#include <functional>

#include "analyzer/analysis.h"
#include "analyzer/host.h"
#include "analyzer/tables.h"

namespace plat {
class LineReader;
}

namespace analyzer {

// Where the scanner stands in an ACTION_TILE or NEW_DIALOG call: the action string (the
// second argument of ACTION_TILE, the third of NEW_DIALOG) is AutoLISP code of its own.
// The parts are independent: a dialog call inside another's first-argument list, or one that
// lacks arguments, leaves several set at once, and each goes on by its own rule.
struct DialogAction {
    bool callSeen = false;           // the function name was read; the first argument comes next
    bool firstArgString = false;     // inside a string as the first argument
    bool firstArgList = false;       // a list as the first argument is open (its depth watched)
    bool secondArgNext = false;      // NEW_DIALOG: the argument before the action string
    bool actionStringNext = false;   // a string coming next is the action string
    bool inActionString = false;
    bool newDialog = false;          // the call read last is NEW_DIALOG, not ACTION_TILE
};
enum class DialogEvent : uint8_t {
    ActionTileCall, NewDialogCall,   // the function name, as code
    Token,                           // any other token outside strings
    Open,                            // "(" outside strings
    Close,                           // ")" outside strings, not ending the first-argument list
    FirstListEnd,                    // ")" ending the watched first-argument list
    Quote,                           // a double quote that is not escaped
};
DialogAction dialogStep(DialogAction d, DialogEvent e);

// An open DEFUN/LAMBDA or FOREACH: the parenthesis counts before its list opened.
struct ScopeFrame {
    int32_t openMark = 0, closeMark = 0;
    FunctionRecord* function = nullptr;
    size_t hierarchyEntry = 0;   // of a DEFUN/LAMBDA: its entry in the FILE HIERARCHY
};

// An open SET/SETQ or COND list, and the value list inside it that opened last.
struct ValueFrame {
    int32_t openMark = 0, closeMark = 0;
    int32_t subOpenMark = 0, subCloseMark = 0;
    int32_t valueCount = 0;
};

class SourceAnalysis {
public:
    SourceAnalysis(const AnalysisSettings& settings, AnalysisHost& host, AnalysisTables& tables);

    // Appends a file to FileList unless one with exactly this fullName is there; creates its
    // globalRecord and counts it.
    SourceFileEntry* addFile(const std::string& name);
    // Analyzes every file of FileList not yet analyzed, in order (includes add more).
    FailKind analyzeFiles();
    // Analyzes the lines of one file (used by analyzeFiles; tests feed lines directly).
    FailKind analyzeLines(SourceFileEntry& file, const std::function<bool(std::string&)>& next);

    // The include candidate search: the name that would be added for a directive, or "".
    std::string findInclude(const std::string& upperName) const;

    // The single entry by which a use is stored, under the name and the qualified name of
    // its scope.
    struct Use {
        int32_t upperId = -1;
        std::string_view raw;
        int32_t line = 0;
        FunctionRecord* scope = nullptr;
        FunctionRecord* place = nullptr;   // read for a definition only
        bool isUser = false, isSet = false, isDecl = false, isDefun = false, isCall = false;
        bool isData = false;   // a reference as quoted data, no variable read
        bool isLambda = false; // the definition of a LAMBDA's pseudo-function
    };
    void recordUse(const Use& use);

private:
    // One file of FileList, from the disk or from the text the settings hold for it.
    FailKind analyzeFile(SourceFileEntry& file);
    FailKind readLines(SourceFileEntry& file, plat::LineReader& reader);
    void startFile(SourceFileEntry& file);
    void endFile();
    // One token, by the number of its upper-cased text in AnalysisTables::names.
    void analyzeToken(int32_t textId, std::string_view tokenRaw);
    void parenthesis(char ch);
    void countValue();
    bool inActionString() const { return dialog_.inActionString; }
    // The qualified name of a name from the open DEFUN/LAMBDA frames (FOO.BAR.BAZ), by number.
    int32_t qualifiedId(int32_t upperId) const;

    const AnalysisSettings& settings_;
    AnalysisHost& host_;
    AnalysisTables& t_;
    size_t nextFile_ = 0;

    // Line and scanner state.
    SourceFileEntry* file_ = nullptr;
    std::string line_;
    size_t pos_ = 0;
    uint8_t lastChar_ = 0, prevChar_ = 0;   // the last two characters seen
    bool inString_ = false;
    int32_t lineNumber_ = 0;
    int32_t openCount_ = 0, closeCount_ = 0;
    bool tooManyClosing_ = false, afterOpen_ = false;
    // The tokens the scanner decides by, known by number instead of compared as text.
    enum class Keyword : uint8_t {
        None, Defun, Lambda, Setq, Set, Cond, Foreach, Quote, Apostrophe, T, Pi, Nil, Slash,
        ErrorHandler, ActionTile, NewDialog
    };
    Keyword previousKeyword_ = Keyword::None;   // of the previous token
    Keyword tokenKeyword_ = Keyword::None;      // of the token analyzeToken took last
    FailKind failure_ = FailKind::None;   // set by a warning the tables refused

    DialogAction dialog_;
    int32_t watchOpen_ = 0, watchClose_ = 0;   // where a first-argument list opened
    void dialogEvent(DialogEvent e) { dialog_ = dialogStep(dialog_, e); }
    // A list quoted by the apostrophe: nothing in it is in call position.
    bool inQuotedList_ = false;
    int32_t quotedOpen_ = 0, quotedClose_ = 0;
    // The apostrophe quotes only what directly follows it: numbers are no tokens, so after
    // '(1 2) the previous token is still the apostrophe, and a later list must not be taken
    // for quoted data.
    bool apostrophePending_ = false;   // the last token was the apostrophe, no parenthesis since
    // The next token is a quoted symbol: the last token was the apostrophe or a QUOTE call,
    // and no parenthesis, number or string came since.
    bool quotedSymbolNext_ = false;
    bool openAfterApostrophe_ = false; // the last "(" directly followed the apostrophe

    // Scope analysis state: the open frames, innermost last.
    std::vector<ScopeFrame> defunFrames_, foreachFrames_;
    std::vector<ValueFrame> setFrames_, condFrames_;
    bool inArgList_ = false, defunNameNext_ = false, foreachVarNext_ = false,
         errorHandlerNext_ = false;
    bool pastSlash_ = false;   // the argument list being read has had its "/"
    // Open DEFUN/LAMBDA frames by the name number of their function.
    std::vector<int32_t> openDefunsNamed_;
    int32_t& openDefunsNamed(int32_t nameId) {
        const auto i = static_cast<size_t>(nameId);
        if (i >= openDefunsNamed_.size()) openDefunsNamed_.resize(i + 1, 0);
        return openDefunsNamed_[i];
    }
    int32_t defunOpenMark_ = 0, defunCloseMark_ = 0;
    int32_t lambdaCounter_ = 0, foreachCounter_ = 0;
    std::string pseudoRaw_;   // of the LAMBDA#nn or FOREACH#nn made last
    int32_t pseudoId_ = -1;   // the name number of the LAMBDA#nn made last
    // Per name number, made when the name is first met: its flags (none: not asked yet) and
    // the keyword it is.
    struct NameInfo {
        enum Flag : uint8_t { Known = 1, Reserved = 2, TypeName = 4 };
        uint8_t flags = 0;
        Keyword keyword = Keyword::None;
        // The symbol record this name found last, with the qualified name of the scope it
        // was found for: most uses of a name find the same record again.
        int32_t lastScope = -1;
        SymbolRecord* lastSymbol = nullptr;
    };
    mutable std::vector<NameInfo> nameInfo_;
    const NameInfo& nameInfo(int32_t upperId) const {
        const auto i = static_cast<size_t>(upperId);
        if (i < nameInfo_.size() && nameInfo_[i].flags != 0) return nameInfo_[i];
        return classifyName(upperId);
    }
    const NameInfo& classifyName(int32_t upperId) const;   // a name met for the first time
    NameInfo& nameInfoSlot(int32_t upperId) {
        if (static_cast<size_t>(upperId) >= nameInfo_.size()) nameInfo_.resize(t_.names.size());
        return nameInfo_[static_cast<size_t>(upperId)];
    }
    std::unordered_map<const FunctionRecord*, FunctionRecord*> recursionMarkers_;
    // The reference groups of the functions that can still get uses, by symbol number: one
    // per open DEFUN/LAMBDA and FOREACH frame (by depth) and one for the top-level code of
    // the current file. A function gets groups only while its frame is open, so a symbol
    // missing here has no group yet; these small tables stay in the cache where the index
    // of all groups would not.
    struct OpenGroups {
        const FunctionRecord* function = nullptr;
        const SourceFileEntry* file = nullptr;
        IdIndex<ReferenceGroup> groups;
        void reset(const FunctionRecord* f, const SourceFileEntry* in) {
            function = f;
            file = in;
            groups.clear();
        }
    };
    std::vector<OpenGroups> defunGroups_, foreachGroups_;
    OpenGroups rootGroups_;
    // Where a use of a name that no open FOREACH declares goes: the innermost open function
    // (or the root) and its table of groups when that table belongs to it and to this file.
    // Made again by findUseTarget() whenever the DEFUN/LAMBDA frames or the file change.
    FunctionRecord* useFunction_ = nullptr;
    OpenGroups* useGroups_ = nullptr;
    void findUseTarget();
    ReferenceGroup& groupOfUse(SymbolRecord& s, bool created);
    void addUseLine(ReferenceGroup& g, int32_t line, bool isSet, bool isCall, bool isData);
    [[gnu::noinline]] void dataLineChange(const ReferenceGroup& g, int32_t line, bool isData);
    std::vector<char> fileStarted_;   // by file index: its top-level code may have groups
    void openGroups(std::vector<OpenGroups>& byDepth, size_t depth, const FunctionRecord* f);
    // The call tree's children while scanning: a child by (parent node, name number), the
    // number of children by node, and for the few nodes with many children their names in
    // descending order (a short sibling list is walked instead).
    FlatIndex<CallNode, uint64_t> childByName_;
    std::vector<int32_t> childCount_;
    std::unordered_map<int32_t, std::map<std::string_view, CallNode*, std::greater<>>>
        manyChildren_;
    static constexpr int32_t kWalkedChildren = 16;

    FailKind processLine();   // the line in line_, without its end
    void commentLine();
    int32_t internToken(std::string_view raw);
    struct Cursor;
    std::string_view nextToken();   // empty at the end of the line
    bool skipToToken(Cursor& c);
    std::string_view cutToken(Cursor& c);
    void quote(uint8_t last, uint8_t prev);
    void trackParenthesis(char ch);
    void openWatched();
    void closeWatched();
    void includeDirective(const std::string& upperName);
    bool setFrameAtOwnLevel() const;
    int32_t relativeDepth(int32_t openMark, int32_t closeMark) const {
        return (openCount_ - openMark) - (closeCount_ - closeMark);
    }
    void warn(WarningKind kind, const std::string& name, int32_t line);
    void closeFrame(std::vector<ScopeFrame>& frames, int32_t line);

    // What the token being analyzed turned out to be, decided step by step.
    struct TokenRole {
        bool isCall = false, isData = false, isReserved = false;
        bool isSet = false, isDecl = false, isDefun = false;
    };
    bool inCallPosition(Keyword word);
    void takeDeclaration(int32_t id, std::string_view raw, Keyword word, TokenRole& role);
    void defineNamedFunction(int32_t id, std::string_view raw);
    void openFunction(int32_t id, std::string_view raw, Keyword word);
    void takeSetValue(int32_t id, std::string_view raw, Keyword word, TokenRole& role);
    void openKeywordFrame(Keyword word);
    void reservedToken(std::string_view raw, Keyword word, bool isType, const TokenRole& role);
    void recordToken(int32_t id, std::string_view raw, Keyword word, const TokenRole& role);
    void defineLambdaHere(const TokenRole& role);

    // Scope analysis helpers.
    FunctionRecord* scopeOf(int32_t upperId, bool forDefinition) const;
    int foreachFrameDeclaring(int32_t upperId) const;
    FunctionRecord* place() const;
    void defineFunction(int32_t nameId, std::string_view raw, bool isLambda);
    void noteCall(int32_t nameId, std::string_view raw);
    void updateCallTree(FunctionRecord* record, FunctionRecord* caller, bool isDefinition);
    void insertChild(CallNode* parent, FunctionRecord* record, bool isDefinition);
};

// Steps that call tree completion may spend following every path, the way its rules read.
// Past them it enters each node at most once per search (the searches: once for each set of
// the source's namesakes on the path), which keeps it polynomial on every input and gives the
// same tree wherever the nodes of one function share their children. Tests set them to 0.
struct CompletionLimits {
    int64_t outerSteps = int64_t{1} << 18;     // nodes entered by the walk over the sources
    int64_t searchSteps = int64_t{1} << 21;    // nodes met by all target searches
    int64_t oneSearchSteps = int64_t{1} << 14; // ... by one target search, plus 16 a node
};

// Runs the final analysis on filled tables: call tree completion, passes A, B and C.
FailKind finalAnalysis(AnalysisHost& host, AnalysisTables& tables,
                       const CompletionLimits& limits = {});

}  // namespace analyzer
