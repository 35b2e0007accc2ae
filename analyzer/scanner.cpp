// The source reader and the scanner: files, lines, tokens, parentheses, dialog action strings.
#include "analyzer/scanner.h"

#include <algorithm>
#include <array>

#include "analyzer/externals.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/textlines.h"

namespace analyzer {

namespace {

constexpr size_t kMaxName = 20;
static_assert(kMaxName <= ShortName::kLongest, "a token fits a short name");
constexpr size_t kMaxPath = 56;

bool isDelimiter(uint8_t c) {
    return c < 32 || c == ' ' || c == '"' || c == '(' || c == ')' || c == '\'' || c == ';';
}

// isDelimiter by byte, for the scanner's inner loops.
const std::array<bool, 256> kDelimiter = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = isDelimiter(static_cast<uint8_t>(c));
    return t;
}();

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

SourceAnalysis::SourceAnalysis(const AnalyzerSettings& settings, AnalysisHost& host,
                               AnalysisTables& tables)
    : settings_(settings), host_(host), t_(tables) {}

char SourceAnalysis::cornerChar() const {
    return settings_.boxDrawingLines ? static_cast<char>(192) : '+';
}
char SourceAnalysis::horizontalChar() const {
    return settings_.boxDrawingLines ? static_cast<char>(196) : '-';
}

SourceFileEntry* SourceAnalysis::addFile(const std::string& name) {
    for (auto& f : t_.fileList)
        if (f.fullName == name) return nullptr;
    SourceFileEntry& f = t_.fileList.emplace_back();
    f.fullName = name;
    f.shortName = plat::justFileName(name);
    f.index = static_cast<int32_t>(t_.fileList.size() - 1);
    FunctionRecord* g = t_.createFunctionRecord("(GLOBAL)", "(global)", "(GLOBAL)", &f);
    g->isFileRecord = true;
    // The main file's line carries a character that is never printed where the others have
    // the corner, so that no connecting line is drawn up from it.
    const bool main = f.index == 0;
    std::string text(1, ' ');
    text.push_back(main ? '\x01' : cornerChar());
    text.append("File ").append(f.fullName);
    g->hierarchyText = plat::cut(text, 80);
    f.globalRecord = g;
    if (main && !t_.root->file) t_.root->file = &f;
    ++t_.fileCount;
    return &f;
}

void SourceAnalysis::warn(WarningKind kind, const std::string& name, int32_t line) {
    if (!t_.addWarning(file_, kind, name, line) && !failed_) {
        failed_ = true;
        failure_ = FailKind::Internal;
    }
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
        std::vector<std::string> dirs = settings_.searchPathList;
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
    inString_ = inActionString_ = tooManyClosing_ = false;
    openCount_ = closeCount_ = 0;
    depthPositive_ = afterOpen_ = inQuotedList_ = false;
    apostrophePending_ = openAfterApostrophe_ = false;
    dialogCallPending_ = isNewDialog_ = firstArgIsString_ = firstArgListWatched_ =
        secondArgPending_ = actionStringNext_ = false;
    lineNumber_ = 0;
    previousKeyword_ = Keyword::None;
    lastChar_ = prevChar_ = prevPrevChar_ = 0;
    t_.setFrames.clear();
    t_.condFrames.clear();
    // Frames left open by the previous file end here, at line 0.
    while (!t_.foreachFrames.empty()) closeFrame(t_.foreachFrames, 0);
    while (!t_.defunFrames.empty()) closeFrame(t_.defunFrames, 0);
    inArgList_ = defunNameNext_ = foreachVarNext_ = errorHandlerNext_ = false;
    t_.appendDefined(file.globalRecord);
    // The top-level code of a file seen for the first time has no groups in it yet; a file
    // analyzed again is left to the index of all groups.
    const auto index = static_cast<size_t>(file.index);
    if (fileStarted_.size() <= index) fileStarted_.resize(index + 1, 0);
    rootGroups_.reset(fileStarted_[index] ? nullptr : t_.root, &file);
    fileStarted_[index] = 1;
}

void SourceAnalysis::endFile() {
    if (!tooManyClosing_ && depthPositive_) {
        tooManyClosing_ = true;
        warn(WarningKind::ParenthesesNotClosed, ".", lineNumber_);
    }
}

FailKind SourceAnalysis::analyzeLines(SourceFileEntry& file,
                                      const std::function<bool(std::string&)>& next) {
    startFile(file);
    std::string line;
    while (next(line)) {
        FailKind k = processLine(line);
        if (k != FailKind::None) return k;
    }
    endFile();
    return failed_ ? failure_ : FailKind::None;
}

FailKind SourceAnalysis::analyzeFiles() {
    while (nextFile_ < t_.fileList.size()) {
        SourceFileEntry& file = t_.fileList[nextFile_++];
        plat::DosFile in;
        int res = in.open(file.fullName, plat::DosFile::Mode::Read);
        if (res != 0)
            return res == plat::dosError::FileNotFound || res == plat::dosError::PathNotFound
                       ? FailKind::FileNotFound
                       : FailKind::ReadError;
        host_.showFileStarted(file.shortName);
        plat::LineReader reader(in, kSourceReadBuffer);
        int64_t nextRefresh = 0;   // bytes of this file read when the counters move next
        FailKind readFailure = FailKind::None;
        const size_t limit = static_cast<size_t>(settings_.lineBufferSize);
        // The reader fills the scanner's own line buffer: no copy per line.
        startFile(file);
        for (bool more = true; more;) {
            switch (reader.next(line_, limit)) {
            case plat::LineReader::Status::Line:
                if (reader.charsRead() > nextRefresh) {
                    host_.refreshCounters();
                    nextRefresh = (reader.charsRead() / kProgressBytes + 1) * kProgressBytes;
                }
                if (FailKind k = processOwnLine(); k != FailKind::None) return k;
                continue;
            case plat::LineReader::Status::End: break;
            case plat::LineReader::Status::TooLong: readFailure = FailKind::LineTooLong; break;
            case plat::LineReader::Status::Error: readFailure = FailKind::ReadError; break;
            }
            more = false;
        }
        endFile();
        if (readFailure != FailKind::None) return readFailure;
        if (failed_) return failure_;
        if (in.close() != 0) return FailKind::CloseError;
        host_.refreshCounters();
    }
    return FailKind::None;
}

// ---- Lines ----------------------------------------------------------------------------------

FailKind SourceAnalysis::processLine(std::string_view line) {
    // Copied into the scanner's own buffer, whose storage serves every line.
    line_.assign(line);
    return processOwnLine();
}

FailKind SourceAnalysis::processOwnLine() {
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
        prevChar_ = prevPrevChar_ = 0;
        if (lastChar_ == ';') {
            if (plat::upCase(line_.substr(pos_, 6)) == ";MIRN(") {
                size_t i = pos_ + 6;
                std::string name;
                while (line_[i] != '\r' && line_[i] != ')' && name.size() < kMaxPath)
                    name.push_back(line_[i++]);
                if (line_[i] == ')') includeDirective(plat::upCase(name));
            }
        } else {
            std::string_view raw;
            while (line_[pos_] != '\r' && lastChar_ != ';') {
                if (host_.escAsked()) return FailKind::UserAbort;
                FailKind k = nextToken(raw);
                if (k != FailKind::None) return k;
                if (!raw.empty() && raw != "\\") {
                    // Upper-cased and hashed in one go; the name table takes the hash as is.
                    const size_t n = raw.size();   // at most kMaxName, below 24
                    ShortName text;
                    text.bytes[23] = static_cast<unsigned char>(n);
                    const auto& upper = upperCaseTable;
                    uint32_t hash = NameTable::hashSeed;
                    for (size_t i = 0; i < n; ++i) {
                        const uint8_t up = upper[static_cast<uint8_t>(raw[i])];
                        text.bytes[i] = up;
                        hash = NameTable::hashStep(hash, up);
                    }
                    const int32_t id = t_.names.intern(text, hash);
                    k = analyzeToken(id, raw);
                    if (k != FailKind::None) return k;
                    previousKeyword_ = tokenKeyword_;
                    apostrophePending_ = previousKeyword_ == Keyword::Apostrophe;
                }
                if (failed_) return failure_;
            }
        }
    }
    if (inString_) warn(WarningKind::QuoteNotClosed, ".", lineNumber_);
    return failed_ ? failure_ : FailKind::None;
}

bool SourceAnalysis::setFrameAtOwnLevel() const {
    if (t_.setFrames.empty()) return false;
    const ValueFrame& v = t_.setFrames.back();
    return relativeDepth(v.openMark, v.closeMark) <= 1;
}

// The last characters seen move on over line_[from, to): only the last three stay.
void SourceAnalysis::passOver(size_t from, size_t to) {
    for (size_t i = to - std::min<size_t>(to - from, 3); i < to; ++i) {
        prevPrevChar_ = prevChar_;
        prevChar_ = lastChar_;
        lastChar_ = static_cast<uint8_t>(line_[i]);
    }
}

FailKind SourceAnalysis::nextToken(std::string_view& raw) {
    raw = {};
    for (;;) {
        if (line_[pos_] == '\r' || lastChar_ == ';') return FailKind::None;
        // Skip to the next token.
        for (;;) {
            const uint8_t ch = static_cast<uint8_t>(line_[pos_]);
            // Runs that change nothing but the last characters seen are passed over whole:
            // the inside of a string up to its quote, and blanks outside strings.
            if (inString_) {
                size_t end = pos_;
                while (line_[end] != '"' && line_[end] != '\r') ++end;
                if (end != pos_) {
                    passOver(pos_, end);
                    pos_ = end;
                    continue;
                }
            } else if (ch == ' ' && lastChar_ != ';') {
                size_t end = pos_ + 1;
                while (line_[end] == ' ') ++end;
                passOver(pos_, end);
                pos_ = end;
                continue;
            }
            if (ch == '\r') break;
            if (lastChar_ == ';' && !inString_) break;
            if ((!kDelimiter[ch] || ch == '\'') && !inString_) break;
            if (!inString_ && !tooManyClosing_ && (ch == '(' || ch == ')')) trackParenthesis(ch);
            if (ch == '"' && (lastChar_ != '\\' || prevChar_ == '\\')) {
                const bool wasInString = inString_;
                inString_ = !inString_;
                unescapedQuote();
                // A string is one value of a SET, at its opening quote.
                if (!wasInString && inString_ && setFrameAtOwnLevel()) countValue();
            } else if (inActionString_ && ch == '"' && lastChar_ == '\\' && prevChar_ != '\\') {
                // An escaped quote inside an action string opens or closes a string of the
                // action code.
                inString_ = !inString_;
                if (inString_ && setFrameAtOwnLevel()) countValue();
            }
            prevPrevChar_ = prevChar_;
            prevChar_ = lastChar_;
            lastChar_ = ch;
            ++pos_;
        }
        if (lastChar_ == ';') return FailKind::None;
        if (line_[pos_] == '\'') {
            raw = std::string_view(line_).substr(pos_++, 1);
            return FailKind::None;
        }
        // The token runs to the next delimiter (the end marker is one); names are
        // significant to their first 20 characters.
        size_t end = pos_;
        while (!kDelimiter[static_cast<uint8_t>(line_[end])]) ++end;
        if (end == pos_) return FailKind::None;
        raw = std::string_view(line_).substr(pos_, std::min(end - pos_, kMaxName));
        // Inside a token the character before the last moves on, the one before that not.
        prevChar_ = end - pos_ >= 2 ? static_cast<uint8_t>(line_[end - 2]) : lastChar_;
        lastChar_ = static_cast<uint8_t>(line_[end - 1]);
        pos_ = end;
        // The dot of a dotted pair is syntax.
        if (raw.size() == 1 && raw[0] == '.') {
            raw = {};
            continue;
        }
        const char first = raw[0];
        if (((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.') &&
            isNumber(raw)) {
            if (setFrameAtOwnLevel()) countValue();
            raw = {};
            continue;
        }
        return FailKind::None;
    }
}

void SourceAnalysis::unescapedQuote() {
    if (inActionString_) {
        inActionString_ = false;
        inString_ = false;
    } else if (dialogCallPending_) {
        dialogCallPending_ = false;
        firstArgIsString_ = true;
    } else if (firstArgIsString_) {
        firstArgIsString_ = false;
        if (isNewDialog_)
            secondArgPending_ = true;
        else
            actionStringNext_ = true;
    } else if (actionStringNext_) {
        actionStringNext_ = false;
        isNewDialog_ = false;
        inActionString_ = true;
        inString_ = false;
    }
}

void SourceAnalysis::trackParenthesis(char ch) {
    if (ch == '(') {
        if (setFrameAtOwnLevel()) {
            ValueFrame& v = t_.setFrames.back();
            v.subOpenMark = openCount_;
            v.subCloseMark = closeCount_;
        }
        if (dialogCallPending_) {
            dialogCallPending_ = false;
            firstArgListWatched_ = true;
            watchOpen_ = openCount_;
            watchClose_ = closeCount_;
        }
        openAfterApostrophe_ = apostrophePending_;
        if (!inQuotedList_ && apostrophePending_) {
            inQuotedList_ = true;
            quotedOpen_ = openCount_;
            quotedClose_ = closeCount_;
        }
        ++openCount_;
        afterOpen_ = true;
        apostrophePending_ = false;
    } else {
        ++closeCount_;
        afterOpen_ = false;
        openAfterApostrophe_ = false;
        apostrophePending_ = false;
        if (isNewDialog_ && actionStringNext_ && !inActionString_) {
            actionStringNext_ = false;
            isNewDialog_ = false;
        }
    }
    if (closeCount_ < openCount_) {
        depthPositive_ = true;
    } else if (closeCount_ == openCount_) {
        depthPositive_ = false;
    } else {
        tooManyClosing_ = true;
        warn(WarningKind::TooManyClosing, ".", lineNumber_);
    }
    parenthesis(ch);
    if (inQuotedList_ && ch == ')' && relativeDepth(quotedOpen_, quotedClose_) <= 0)
        inQuotedList_ = false;
    if (firstArgListWatched_ && ch == ')' && relativeDepth(watchOpen_, watchClose_) == 0 &&
        !tooManyClosing_) {
        firstArgListWatched_ = false;
        if (isNewDialog_)
            secondArgPending_ = true;
        else
            actionStringNext_ = true;
    }
}

}  // namespace analyzer
