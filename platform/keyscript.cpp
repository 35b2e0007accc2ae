/*
 * Parses the key script into tokens and keeps it as a queue consumed from the front, optionally
 * mirrored in a file. nextScriptToken skips blanks, strips an "ahead:" prefix, then hands the word
 * to the text, wait, mouse or key-name parser. KeyScript::peek re-parses from offset 0 each time,
 * and every consume rewrites script_ by replacing the head token's span [begin, end) and then
 * calls save. With a file, load and refresh pull in what another process changed, and save records
 * a FileStamp so refresh can skip rereading an unchanged file.
 */
#include "platform/keyscript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace plat {

namespace {

struct NamedKey {
    const char* name;
    KeyWord key;
};

// Looked up case-insensitively; entries with character 0 are extended keys, and Space carries ' '
// with its scan code.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {13, scan::Enter}}, {"Esc", {27, scan::Esc}},     {"Tab", {9, scan::Tab}},
    {"BkSp", {8, scan::BkSp}},    {"Space", {' ', scan::Space}}, {"S-Tab", {0, scan::ShiftTab}},
    {"Home", {0, scan::Home}},    {"End", {0, scan::End}},       {"PgUp", {0, scan::PgUp}},
    {"PgDn", {0, scan::PgDn}},    {"Up", {0, scan::Up}},         {"Down", {0, scan::Down}},
    {"Left", {0, scan::Left}},    {"Right", {0, scan::Right}},   {"Ins", {0, scan::Ins}},
    {"Del", {0, scan::Del}},      {"C-Left", {0, scan::CtrlLeft}},
    {"C-Right", {0, scan::CtrlRight}}, {"C-Home", {0, scan::CtrlHome}},
    {"C-End", {0, scan::CtrlEnd}},
};

// The characters that separate tokens.
bool scriptBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII-only folding to upper case, so "pgup" matches "PgUp"; lengths must agree first.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// A number of decimal digits only, in range.
bool parseNumber(std::string_view s, long long max, long long& out) {
    // Twelve digits at most keeps v at or below 999,999,999,999, so the accumulation cannot
    // overflow long long before the max check.
    if (s.empty() || s.size() > 12) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    out = v;
    return true;
}

// Function key number after "F" (1..10); 0 when not one.
int functionKeyNumber(std::string_view s) {
    // "F10" gives 10; "F0" fails the n < 1 test, "F11" exceeds the max of 10, and "F" alone is too
    // short.
    if (s.size() < 2 || (s[0] != 'F' && s[0] != 'f')) return 0;
    long long n = 0;
    if (!parseNumber(s.substr(1), 10, n) || n < 1) return 0;
    return static_cast<int>(n);
}

// One key name or character; false when the word names no key.
bool namedKey(std::string_view word, KeyWord& key) {
    // A single character must be printable and not a space, since a space is a blank and never
    // reaches here.
    if (word.size() == 1) {
        unsigned char c = static_cast<unsigned char>(word[0]);
        if (c < 33 || c > 126) return false;
        key = keyForChar(c);
        return true;
    }
    for (const auto& k : kNamedKeys)
        if (equalNoCase(word, k.name)) {
            key = k.key;
            return true;
        }
    if (int f = functionKeyNumber(word)) {
        // F5 gives scan F1 + 4 = 63.
        key = keyExt(static_cast<uint8_t>(scan::F1 + f - 1));
        return true;
    }
    // A modifier form "X-rest": C-F3 gives CtrlF1 + 2 = 96.
    if (word.size() >= 3 && word[1] == '-') {
        char m = word[0];
        std::string_view rest = word.substr(2);
        if (m == 'C' || m == 'c') {
            if (int f = functionKeyNumber(rest)) {
                key = keyExt(static_cast<uint8_t>(scan::CtrlF1 + f - 1));
                return true;
            }
        }
        if (rest.size() == 1) {
            char l = rest[0];
            // The letter is folded, so a-x and A-X both mean Alt + X.
            if (l >= 'a' && l <= 'z') l = static_cast<char>(l - 32);
            if (l >= 'A' && l <= 'Z') {
                if (m == 'A' || m == 'a') {
                    key = keyExt(altLetterScan(l));
                    return true;
                }
                if (m == 'C' || m == 'c') {
                    // C-A becomes character 1, which keyForChar pairs with the scan code of the A
                    // key.
                    key = keyForChar(static_cast<uint8_t>(l - 'A' + 1));
                    return true;
                }
            }
        }
    }
    return false;
}

// Reached only for words starting with click:, rclick: or both:, so the colon is always found;
// anything but click or rclick is both. "click:12,3" gives column 12, row 3, each limited to
// 1..1000.
bool mouseToken(std::string_view word, ScriptToken& t, std::string& error) {
    size_t colon = word.find(':');
    std::string_view kind = word.substr(0, colon), pos = word.substr(colon + 1);
    if (kind == "click") t.button = scan::MouseLeft;
    else if (kind == "rclick") t.button = scan::MouseRight;
    else t.button = scan::MouseBoth;
    size_t comma = pos.find(',');
    long long col = 0, row = 0;
    if (comma == std::string_view::npos || !parseNumber(pos.substr(0, comma), 1000, col) ||
        !parseNumber(pos.substr(comma + 1), 1000, row) || col < 1 || row < 1) {
        error = "malformed mouse token '" + std::string(word) + "' (expected " +
                std::string(kind) + ":COL,ROW with COL and ROW from 1)";
        return false;
    }
    t.kind = ScriptToken::Kind::Mouse;
    t.col = static_cast<int>(col);
    t.row = static_cast<int>(row);
    return true;
}

// "text" at pos: its characters up to the closing quote, blanks included. It must end where
// the script does or before a blank.
bool textToken(std::string_view script, size_t& pos, ScriptToken& t, std::string& error) {
    const std::string_view rest = script.substr(pos);
    // rest[0] is the opening quote, so the search starts after it; close == 1 means the empty text
    // "".
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
        error = "unterminated text token " + std::string(rest.substr(0, 20));
        return false;
    }
    if (close == 1) {
        error = "empty text token \"\"";
        return false;
    }
    // Every character between the quotes, blanks included, becomes one key word.
    for (unsigned char c : rest.substr(1, close - 1)) t.keys.push_back(keyForChar(c));
    t.text = true;
    pos += close + 1;
    // "ab"c fails here, because the closing quote must stand before a blank or at the script's
    // end.
    if (pos < script.size() && !scriptBlank(script[pos])) {
        error = "text token not followed by a blank: " + std::string(rest.substr(0, close + 2));
        return false;
    }
    t.end = pos;
    return true;
}

}  // namespace

std::optional<ScriptToken> nextScriptToken(std::string_view script, size_t& pos,
                                           std::string& error) {
    error.clear();
    const auto blank = scriptBlank;
    while (pos < script.size() && blank(script[pos])) ++pos;
    if (pos >= script.size()) return std::nullopt;
    ScriptToken t;
    // begin is taken before the ahead: prefix, so the span [begin, end) includes it.
    t.begin = pos;
    std::string_view word;
    std::string_view rest = script.substr(pos);
    if (rest.substr(0, 6) == "ahead:") {
        t.ahead = true;
        pos += 6;
        rest = script.substr(pos);
    }
    // A quote followed by a blank, or alone at the end, is the quote character itself and falls
    // through to the single-character path.
    if (rest.size() >= 2 && rest[0] == '"' && !blank(rest[1])) {
        if (!textToken(script, pos, t, error)) return std::nullopt;
        return t;
    }
    size_t n = 0;
    while (n < rest.size() && !blank(rest[n])) ++n;
    word = rest.substr(0, n);
    pos += n;
    t.end = pos;
    // After leading blanks are skipped, an empty word is possible only right after "ahead:".
    if (word.empty()) {
        error = "ahead: without a key";
        return std::nullopt;
    }
    if (word.substr(0, 5) == "wait:") {
        if (t.ahead) {
            error = "ahead: cannot be given a wait: token";
            return std::nullopt;
        }
        // A wait may be up to 100,000,000,000 ms.
        if (!parseNumber(word.substr(5), 100000000000LL, t.ms)) {
            error = "malformed wait token '" + std::string(word) + "' (expected wait:MS)";
            return std::nullopt;
        }
        t.kind = ScriptToken::Kind::Wait;
        return t;
    }
    if (word.substr(0, 6) == "click:" || word.substr(0, 7) == "rclick:" ||
        word.substr(0, 5) == "both:") {
        if (!mouseToken(word, t, error)) return std::nullopt;
        return t;
    }
    KeyWord key;
    if (!namedKey(word, key)) {
        error = "unknown key token '" + std::string(word) + "'";
        return std::nullopt;
    }
    t.keys.push_back(key);
    return t;
}

// Stops at the end, where error stays cleared, or at the first bad token, whose message
// nextScriptToken leaves in error.
std::string checkScript(std::string_view script) {
    size_t pos = 0;
    std::string error;
    while (nextScriptToken(script, pos, error)) {}
    return error;
}

// The script stays empty until load reads the file.
KeyScript KeyScript::fromFile(std::string path) {
    KeyScript s{std::string()};
    s.path_ = std::move(path);
    return s;
}

// With an open fd the stat describes the file actually read, even if another file is renamed over
// the path meanwhile; on failure known stays false, which makes refresh reread.
KeyScript::FileStamp KeyScript::stampOf(int fd, const std::string& path) {
    struct stat st {};
    FileStamp stamp;
    if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(path.c_str(), &st)) != 0) return stamp;
    stamp.known = true;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modSec = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.modNsec = static_cast<long long>(st.st_mtim.tv_nsec);
    stamp.changeSec = static_cast<long long>(st.st_ctim.tv_sec);
    stamp.changeNsec = static_cast<long long>(st.st_ctim.tv_nsec);
    return stamp;
}

bool KeyScript::refresh(std::string& error) {
    if (path_.empty()) return true;
    // A new device or inode (a rename over the path), a new size, or a moved modification or
    // change time makes the stamps differ and forces load.
    if (stamp_.known && stampOf(-1, path_) == stamp_) return true;
    return load(error);
}

bool KeyScript::load(std::string& error) {
    if (path_.empty()) return true;
    // Cleared first, so a failed read leaves the next refresh rereading.
    stamp_ = FileStamp{};
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the key file " + path_ + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried, not reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read the key file " + path_ + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    const FileStamp read = stampOf(fd, path_);
    ::close(fd);
    script_ = std::move(text);
    // Only a stamp that still matches the bytes read counts: a size differing from them means
    // the file was changing while being read.
    if (read.size == static_cast<long long>(script_.size())) stamp_ = read;
    return true;
}

// Nothing both at the end and on a bad token; error_ tells them apart.
std::optional<ScriptToken> KeyScript::peek() {
    size_t pos = 0;
    auto t = nextScriptToken(script_, pos, error_);
    return t;
}

// With no replacement, the blanks after the token are dropped so the script starts at the next
// token; a replacement is placed before the rest, which keeps its leading blank.
void KeyScript::replaceHead(const ScriptToken& token, const std::string& replacement) {
    std::string rest = script_.substr(token.end);
    if (replacement.empty()) {
        size_t first = rest.find_first_not_of(" \t\r\n");
        script_ = first == std::string::npos ? std::string() : rest.substr(first);
    } else {
        script_ = replacement + rest;
    }
    save();
}

// Example: for "a b" x, left is " b", so the script becomes Space "b" x; for "a " only Space
// remains, its trailing blank removed by pop_back. A one-character text has a single key and is
// removed whole.
void KeyScript::consumeKey() {
    auto t = peek();
    if (!t) return;
    if (t->kind == ScriptToken::Kind::Keys && t->text && t->keys.size() > 1) {
        // The rest of the text stays one token. A quote followed by a blank is the quote
        // character itself, so the blanks that lead the rest become tokens of their own:
        // Space, and a tab, line feed or carriage return by its Ctrl name (C-I, C-J, C-M give
        // the same key words as the text did).
        std::string prefix = t->ahead ? "ahead:" : "";
        std::string left = script_.substr(t->begin, t->end - t->begin);
        // Skips the opening quote and the first character; pop_back then drops the closing quote.
        left = left.substr(left.find('"') + 2);
        left.pop_back();
        std::string replacement;
        size_t i = 0;
        for (; i < left.size() && scriptBlank(left[i]); ++i) {
            replacement += prefix;
            replacement += left[i] == ' ' ? std::string("Space")
                                          : std::string("C-") + static_cast<char>(left[i] + 64);
            replacement += ' ';
        }
        if (i < left.size()) replacement += prefix + "\"" + left.substr(i) + "\"";
        else replacement.pop_back();
        replaceHead(*t, replacement);
        return;
    }
    replaceHead(*t, "");
}

void KeyScript::consumeToken() {
    if (auto t = peek()) replaceHead(*t, "");
}

// wait:100 shortened by 30 becomes wait:70; by 100 or more it is removed. Only a wait at the head
// is touched.
void KeyScript::shortenWait(long long ms) {
    auto t = peek();
    if (!t || t->kind != ScriptToken::Kind::Wait) return;
    if (ms >= t->ms) replaceHead(*t, "");
    else replaceHead(*t, "wait:" + std::to_string(t->ms - ms));
}

bool KeyScript::aheadWaiting() {
    auto t = peek();
    return t && t->ahead;
}

// Stops at the first token not typed ahead, at the end, or at a bad token.
void KeyScript::discardAhead() {
    while (aheadWaiting()) consumeToken();
}

void KeyScript::save() {
    if (path_.empty()) return;
    // Reset first, so only a successful rename with a matching size leaves refresh free to skip
    // the next read.
    stamp_ = FileStamp{};
    // Written beside the file and renamed over it, so the script is never seen half written.
    std::string tmp = path_ + ".new." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool renamed = false;
    if (fd >= 0) {
        // A short write counts as a failure, and the temporary file is then removed.
        bool ok = ::write(fd, script_.data(), script_.size()) == static_cast<ssize_t>(script_.size());
        ok = ::close(fd) == 0 && ok;
        if (ok && ::rename(tmp.c_str(), path_.c_str()) == 0) renamed = true;
        else ::unlink(tmp.c_str());
    }
    if (renamed) {
        // The rename set the change time: the stamp is taken after it.
        const FileStamp written = stampOf(-1, path_);
        if (written.size == static_cast<long long>(script_.size())) stamp_ = written;
        return;
    }
    // A folder we cannot create files in: rewrite the file in place.
    fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
        if (::write(fd, script_.data(), script_.size()) != static_cast<ssize_t>(script_.size()))
            saveError_ = "cannot update the key file " + path_;
        ::close(fd);
    } else {
        saveError_ = "cannot update the key file " + path_ + ": " + std::strerror(errno);
    }
}

}  // namespace plat
