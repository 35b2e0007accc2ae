// The source reader and the scanner: files, lines, tokens, parentheses, dialog action strings.
#include "analyzer/scanner.h"

#include <algorithm>
#include <array>

#include "analyzer/externals.h"
#include "analyzer/lexical.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/textlines.h"

namespace analyzer {

namespace {

constexpr size_t kMaxName = 20;
static_assert(kMaxName <= ShortName::kLongest, "a token fits a short name");
constexpr size_t kMaxPath = 56;

// The whole text is a real number: optional sign, digits with an optional fraction, an
// optional exponent.
bool isNumber(std::string_view s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

bool candidateExists(const std::string& name) {
    uint8_t a = 0;
    if (plat::getFileAttr(name, a) != 0) return false;
    return (a & (plat::attr::Directory | plat::attr::VolumeId)) == 0;
}

}  // namespace

SourceAnalysis::SourceAnalysis(const AnalysisSettings& settings, AnalysisHost& host,
                               AnalysisTables& tables)
    : settings_(settings), host_(host), t_(tables) {}

SourceFileEntry* SourceAnalysis::addFile(const std::string& name) {
    for (auto& f : t_.fileList)
        if (f.fullName == name) return nullptr;
    SourceFileEntry& f = t_.fileList.emplace_back();
    f.fullName = name;
    f.shortName = plat::justFileName(name);
    f.index = static_cast<int32_t>(t_.fileList.size() - 1);
    FunctionRecord* g = t_.createFunctionRecord("(GLOBAL)", "(global)", "(GLOBAL)", &f);
    g->isFileRecord = true;
    f.globalRecord = g;
    if (f.index == 0 && !t_.root->file) t_.root->file = &f;
    ++t_.fileCount;
    return &f;
}

void SourceAnalysis::warn(WarningKind kind, const std::string& name, int32_t line) {
    // A warning of no known kind is a fault of the analyzer: the run ends after this token.
    if (!t_.addWarning(file_, kind, name, line)) failure_ = FailKind::Internal;
}

std::string SourceAnalysis::findInclude(const std::string& n) const {
    auto tryName = [](const std::string& cand) -> std::string {
        if (candidateExists(cand)) return cand;
        if (plat::justExtension(cand).empty() &&
            plat::justFileName(cand).find('.') == std::string::npos) {
            std::string lsp = cand + ".LSP";
            if (candidateExists(lsp)) return lsp;
        }
        return "";
    };
    if (plat::justPathName(n).empty()) {
        std::vector<std::string> dirs = settings_.includePath;
        if (settings_.includeBesideFile && file_ != nullptr)
            dirs.insert(dirs.begin(), plat::justPathName(file_->fullName));
        if (dirs.empty()) dirs.push_back("");
        for (const auto& d : dirs) {
            std::string found = tryName(plat::addBackSlash(d) + n);
            if (!found.empty()) return found;
        }
        return "";
    }
    return tryName(n);
}

void SourceAnalysis::includeDirective(const std::string& upperName) {
    std::string found = findInclude(upperName);
    if (!found.empty()) addFile(found);
}

// ---- Files ----------------------------------------------------------------------------------

void SourceAnalysis::startFile(SourceFileEntry& file) {
    file_ = &file;
    inString_ = tooManyClosing_ = false;
    openCount_ = closeCount_ = 0;
    afterOpen_ = inQuotedList_ = false;
    apostrophePending_ = openAfterApostrophe_ = quotedSymbolNext_ = false;
    pastSlash_ = false;
    dialog_ = DialogAction{};
    lineNumber_ = 0;
    previousKeyword_ = Keyword::None;
    lastChar_ = prevChar_ = 0;
    setFrames_.clear();
    condFrames_.clear();
    // Frames left open by the previous file end here, at line 0.
    while (!foreachFrames_.empty()) closeFrame(foreachFrames_, 0);
    while (!defunFrames_.empty()) closeFrame(defunFrames_, 0);
    inArgList_ = defunNameNext_ = foreachVarNext_ = errorHandlerNext_ = false;
    t_.appendDefined(file.globalRecord);
    t_.fileHierarchy.emplace_back().file = &file;
    // The top-level code of a file seen for the first time has no groups in it yet; a file
    // analyzed again is left to the index of all groups.
    const auto index = static_cast<size_t>(file.index);
    if (fileStarted_.size() <= index) fileStarted_.resize(index + 1, 0);
    rootGroups_.reset(fileStarted_[index] ? nullptr : t_.root, &file);
    fileStarted_[index] = 1;
    findUseTarget();
}

void SourceAnalysis::endFile() {
    if (!tooManyClosing_ && openCount_ > closeCount_) {
        tooManyClosing_ = true;
        warn(WarningKind::ParenthesesNotClosed, ".", lineNumber_);
    }
}

FailKind SourceAnalysis::analyzeLines(SourceFileEntry& file,
                                      const std::function<bool(std::string&)>& next) {
    startFile(file);
    while (next(line_))
        if (FailKind k = processLine(); k != FailKind::None) return k;
    endFile();
    return failure_;
}

// A file's lines, read by the reader, through the scanner; the counters move every
// kProgressBytes of source.
FailKind SourceAnalysis::readLines(SourceFileEntry& file, plat::LineReader& reader) {
    int64_t nextRefresh = 0;   // bytes of this file read when the counters move next
    FailKind readFailure = FailKind::None;
    const size_t limit = static_cast<size_t>(settings_.longestLine);
    // The reader fills the scanner's own line buffer: no copy per line.
    startFile(file);
    for (bool more = true; more;) {
        switch (reader.next(line_, limit)) {
        case plat::LineReader::Status::Line:
            plat::sourceToCp437(line_, file.encoding);
            if (reader.charsRead() > nextRefresh) {
                host_.refreshCounters();
                nextRefresh = (reader.charsRead() / kProgressBytes + 1) * kProgressBytes;
            }
            if (FailKind k = processLine(); k != FailKind::None) return k;
            continue;
        case plat::LineReader::Status::End: break;
        case plat::LineReader::Status::TooLong: readFailure = FailKind::LineTooLong; break;
        case plat::LineReader::Status::Error: readFailure = FailKind::ReadError; break;
        }
        more = false;
    }
    endFile();
    if (readFailure != FailKind::None) return readFailure;
    return failure_;
}

// A file the host holds as text (an editor's unsaved buffer) is read from that text by the
// same rules as from the disk.
FailKind SourceAnalysis::analyzeFile(SourceFileEntry& file) {
    if (const std::string* text = settings_.bufferFor ? settings_.bufferFor(file.fullName) : nullptr) {
        host_.showFileStarted(file.shortName);
        file.encoding = plat::chooseEncoding(*text, settings_.sourceText);
        plat::LineReader reader(*text);
        return readLines(file, reader);
    }
    plat::DosFile in;
    const int res = in.open(file.fullName, plat::DosFile::Mode::Read);
    if (res != 0)
        return res == plat::dosError::FileNotFound || res == plat::dosError::PathNotFound
                   ? FailKind::FileNotFound
                   : FailKind::ReadError;
    host_.showFileStarted(file.shortName);
    int encodingError = 0;
    file.encoding = plat::chooseEncoding(in, settings_.sourceText, encodingError);
    if (encodingError != 0) return FailKind::ReadError;
    plat::LineReader reader(in, kSourceReadBuffer);
    if (FailKind k = readLines(file, reader); k != FailKind::None) return k;
    return in.close() != 0 ? FailKind::CloseError : FailKind::None;
}

FailKind SourceAnalysis::analyzeFiles() {
    while (nextFile_ < t_.fileList.size()) {
        if (FailKind k = analyzeFile(t_.fileList[nextFile_++]); k != FailKind::None) return k;
        host_.refreshCounters();
    }
    return FailKind::None;
}

// ---- Lines ----------------------------------------------------------------------------------

FailKind SourceAnalysis::processLine() {
    ++lineNumber_;
    ++t_.totalLines;
    t_.charsRead += static_cast<int64_t>(line_.size()) + 1;
    size_t end = line_.size();
    while (end > 0 && line_[end - 1] == ' ') --end;
    line_.resize(end);
    line_.push_back('\r');   // the end marker
    pos_ = 0;
    while (line_[pos_] == ' ') ++pos_;
    if (line_[pos_] != '\r') {
        lastChar_ = static_cast<uint8_t>(line_[pos_]);
        prevChar_ = 0;
        if (lastChar_ == ';') {
            commentLine();
        } else {
            while (line_[pos_] != '\r' && lastChar_ != ';') {
                if (host_.escAsked()) return FailKind::UserAbort;
                const std::string_view raw = nextToken();
                if (!raw.empty() && raw != "\\") {
                    analyzeToken(internToken(raw), raw);
                    previousKeyword_ = tokenKeyword_;
                    apostrophePending_ = previousKeyword_ == Keyword::Apostrophe;
                }
                if (failure_ != FailKind::None) return failure_;
            }
        }
    }
    if (inString_) warn(WarningKind::QuoteNotClosed, ".", lineNumber_);
    return failure_;
}

// A line that starts with a comment: ";MIRN(name)" includes a file.
void SourceAnalysis::commentLine() {
    if (plat::upCase(line_.substr(pos_, 6)) != ";MIRN(") return;
    size_t i = pos_ + 6;
    std::string name;
    while (line_[i] != '\r' && line_[i] != ')' && name.size() < kMaxPath) name.push_back(line_[i++]);
    if (line_[i] == ')') includeDirective(plat::upCase(name));
}

// The number of a token's upper-cased text, upper-cased and hashed in one go; the name table
// takes the hash as is.
inline int32_t SourceAnalysis::internToken(std::string_view raw) {
    const size_t n = raw.size();   // at most kMaxName, below 24
    ShortName text;
    text.bytes[23] = static_cast<unsigned char>(n);
    uint32_t hash = NameTable::hashSeed;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t up = upperCaseTable[static_cast<uint8_t>(raw[i])];
        text.bytes[i] = up;
        hash = NameTable::hashStep(hash, up);
    }
    return t_.names.intern(text, hash);
}

bool SourceAnalysis::setFrameAtOwnLevel() const {
    if (setFrames_.empty()) return false;
    const ValueFrame& v = setFrames_.back();
    return relativeDepth(v.openMark, v.closeMark) <= 1;
}

// A parenthesis outside strings: the counts, and whatever watches them (the dialog and quote
// states, a SET frame at its own level, a frame that may close).
inline void SourceAnalysis::trackParenthesis(char ch) {
    if (ch == '(') {
        openWatched();
        ++openCount_;
        afterOpen_ = true;
    } else {
        ++closeCount_;
        afterOpen_ = openAfterApostrophe_ = apostrophePending_ = false;
        closeWatched();
    }
    // After too many closing parentheses no frame closes any more.
    if (!tooManyClosing_) parenthesis(ch);
}

// An opening parenthesis, before it is counted.
void SourceAnalysis::openWatched() {
    if (setFrameAtOwnLevel()) {
        ValueFrame& v = setFrames_.back();
        v.subOpenMark = openCount_;
        v.subCloseMark = closeCount_;
    }
    if (dialog_.callSeen) {
        dialogEvent(DialogEvent::Open);
        watchOpen_ = openCount_;
        watchClose_ = closeCount_;
    }
    openAfterApostrophe_ = apostrophePending_;
    if (!inQuotedList_ && apostrophePending_) {
        inQuotedList_ = true;
        quotedOpen_ = openCount_;
        quotedClose_ = closeCount_;
    }
    apostrophePending_ = false;
}

// A closing parenthesis, counted.
void SourceAnalysis::closeWatched() {
    if (closeCount_ > openCount_) {
        tooManyClosing_ = true;
        warn(WarningKind::TooManyClosing, ".", lineNumber_);
    }
    if (inQuotedList_ && relativeDepth(quotedOpen_, quotedClose_) <= 0) inQuotedList_ = false;
    const bool firstListEnds = dialog_.firstArgList &&
                               relativeDepth(watchOpen_, watchClose_) == 0 && !tooManyClosing_;
    dialogEvent(firstListEnds ? DialogEvent::FirstListEnd : DialogEvent::Close);
}

// The scanning position and the two characters seen last. The scanner keeps them in locals
// while it looks for a token (members would be stored and loaded again at every character);
// no call made meanwhile looks at them.
struct SourceAnalysis::Cursor {
    const char* text;
    size_t pos;
    uint8_t last, prev;
    void shift(uint8_t ch) {
        prev = last;
        last = ch;
        ++pos;
    }
    // Over a run text[pos, to) of at least one character.
    void passOver(size_t to) {
        prev = to - pos >= 2 ? static_cast<uint8_t>(text[to - 2]) : last;
        last = static_cast<uint8_t>(text[to - 1]);
        pos = to;
    }
};

// Always inlined into processLine, like the steps it calls: the call per token, with its
// saving and restoring of registers, cost more than scanning most tokens.
[[gnu::always_inline]] inline std::string_view SourceAnalysis::nextToken() {
    Cursor c{line_.data(), pos_, lastChar_, prevChar_};
    std::string_view raw;
    while (raw.empty() && c.text[c.pos] != '\r' && c.last != ';' && skipToToken(c))
        raw = cutToken(c);
    pos_ = c.pos;
    lastChar_ = c.last;
    prevChar_ = c.prev;
    return raw;
}

// Moves past strings, blanks, parentheses and control characters to the start of the next
// token; false at the end of the line or a comment.
[[gnu::always_inline]] inline bool SourceAnalysis::skipToToken(Cursor& c) {
    for (;;) {
        uint8_t ch = static_cast<uint8_t>(c.text[c.pos]);
        if (inString_) {
            // The inside of a string up to its quote changes nothing but the last characters.
            size_t end = c.pos;
            while (c.text[end] != '"' && c.text[end] != '\r') ++end;
            if (end != c.pos) {
                c.passOver(end);
                ch = static_cast<uint8_t>(c.text[c.pos]);
            }
            if (ch == '\r') return false;
            quote(c.last, c.prev);
            c.shift(ch);
            continue;
        }
        switch (lexical::kCharClass[ch]) {
        case lexical::CharClass::Token: return true;
        case lexical::CharClass::Blank: {
            size_t end = c.pos + 1;
            while (c.text[end] == ' ') ++end;
            c.passOver(end);
            continue;
        }
        case lexical::CharClass::Parenthesis:
            quotedSymbolNext_ = false;   // the apostrophe quotes a list or one symbol
            if (!tooManyClosing_) trackParenthesis(static_cast<char>(ch));
            c.shift(ch);
            continue;
        case lexical::CharClass::End: return false;
        case lexical::CharClass::Quote:
            quote(c.last, c.prev);
            c.shift(ch);
            continue;
        case lexical::CharClass::Comment:   // the rest of the line
            c.shift(ch);
            return false;
        case lexical::CharClass::Control: c.shift(ch); continue;
        }
    }
}

// The token at the cursor, up to the next delimiter (the end marker is one), significant to
// its first 20 characters; empty for a number or the dot of a dotted pair, which are no
// tokens. The apostrophe is a token of its own and leaves the last characters as they are.
[[gnu::always_inline]] inline std::string_view SourceAnalysis::cutToken(Cursor& c) {
    const char* const start = c.text + c.pos;
    if (*start == '\'') {
        ++c.pos;
        return std::string_view(start, 1);
    }
    size_t end = c.pos + 1;
    while (!lexical::kDelimiter[static_cast<uint8_t>(c.text[end])]) ++end;
    const size_t length = end - c.pos;
    const std::string_view raw(start, std::min(length, kMaxName));
    c.passOver(end);
    const char first = raw[0];
    if (!((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.'))
        return raw;
    if (length == 1 && first == '.') return {};
    if (!isNumber(raw)) return raw;
    quotedSymbolNext_ = false;   // it quoted the number
    if (setFrameAtOwnLevel()) countValue();
    return {};
}

// A quote character, with the two characters before it.
void SourceAnalysis::quote(uint8_t last, uint8_t prev) {
    if (!lexical::quoteEscaped(last, prev)) {
        const bool wasInString = inString_;
        inString_ = !inString_;
        quotedSymbolNext_ = false;   // it quoted the string
        const bool wasInAction = inActionString();
        dialogEvent(DialogEvent::Quote);
        // The quotes around an action string delimit code, not a string.
        if (wasInAction || inActionString()) inString_ = false;
        // A string is one value of a SET, at its opening quote.
        if (!wasInString && inString_ && setFrameAtOwnLevel()) countValue();
    } else if (inActionString()) {
        // An escaped quote inside an action string opens or closes a string of the action
        // code.
        inString_ = !inString_;
        if (inString_ && setFrameAtOwnLevel()) countValue();
    }
}

DialogAction dialogStep(DialogAction d, DialogEvent e) {
    // The first argument read: the action string comes next, after NEW_DIALOG one more.
    auto firstArgDone = [&d] { (d.newDialog ? d.secondArgNext : d.actionStringNext) = true; };
    auto noActionString = [&d] { d.actionStringNext = d.newDialog = false; };
    switch (e) {
    case DialogEvent::ActionTileCall:
    case DialogEvent::NewDialogCall:
        d.newDialog = e == DialogEvent::NewDialogCall;
        // A dialog call inside action code starts nothing: the action string goes on.
        if (!d.inActionString) d.callSeen = true;
        break;
    case DialogEvent::Token:
        if (d.callSeen) {
            d.callSeen = false;
            firstArgDone();
        } else if (d.secondArgNext) {
            d.secondArgNext = false;
            d.actionStringNext = true;
        } else if (d.actionStringNext && !d.inActionString) {
            noActionString();
        }
        break;
    case DialogEvent::Open:
        if (d.callSeen) {
            d.callSeen = false;
            d.firstArgList = true;
        }
        break;
    case DialogEvent::Close:
    case DialogEvent::FirstListEnd:
        // NEW_DIALOG's list ends before an action string came.
        if (d.newDialog && d.actionStringNext && !d.inActionString) noActionString();
        if (e == DialogEvent::FirstListEnd && d.firstArgList) {
            d.firstArgList = false;
            firstArgDone();
        }
        break;
    case DialogEvent::Quote:
        if (d.inActionString) {
            d.inActionString = false;
        } else if (d.callSeen) {
            d.callSeen = false;
            d.firstArgString = true;
        } else if (d.firstArgString) {
            d.firstArgString = false;
            firstArgDone();
        } else if (d.actionStringNext) {
            noActionString();
            d.inActionString = true;
        }
        break;
    }
    return d;
}

}  // namespace analyzer
