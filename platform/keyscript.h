// The headless key script (MIRN_KEYS / MIRN_KEYFILE): tokens separated by blanks.
//   x            a single printable character
//   "text"       several characters, one key each
//   Enter Esc Tab BkSp Space F1..F10 C-F1..C-F10 A-X (Alt + letter) C-X (Ctrl + letter)
//   Home End PgUp PgDn Up Down Left Right Ins Del C-Left C-Right C-Home C-End S-Tab
//   click:COL,ROW rclick:COL,ROW both:COL,ROW    mouse buttons at a text position (from 1)
//   wait:MS      time passes (the virtual clock moves on)
//   ahead:TOKEN  a key typed ahead: seen by key tests, removed by a discard
// Internal to platform/.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace plat {

struct ScriptToken {
    enum class Kind { Keys, Mouse, Wait };
    Kind kind = Kind::Keys;
    std::vector<KeyWord> keys;   // Keys: one or more (a "text" token gives several)
    bool text = false;           // written as "text"
    uint8_t button = 0;          // Mouse: scan::MouseLeft / MouseRight / MouseBoth
    int col = 0, row = 0;        // Mouse position, from 1
    long long ms = 0;            // Wait
    bool ahead = false;
    size_t begin = 0, end = 0;   // where the token stands in the script
};

// Reads the next token from pos (blanks skipped). Nothing at the end of the script; on a
// bad token, nothing and error says what is wrong.
std::optional<ScriptToken> nextScriptToken(std::string_view script, size_t& pos,
                                           std::string& error);
// Checks a whole script; "" when every token is good, else the message for the first bad one.
std::string checkScript(std::string_view script);

// The script as a consumable queue. Backed by a file, every change is written back at once,
// so a child program started later goes on where this one stopped.
class KeyScript {
public:
    // An in-memory script.
    explicit KeyScript(std::string script) : script_(std::move(script)) {}
    // A script file; load() reads it.
    static KeyScript fromFile(std::string path);

    // Re-reads the file (a child may have consumed tokens). False with error when unreadable.
    bool load(std::string& error);
    // The same, but the file is read only when it is not the one last read or written here
    // (another file renamed over it, or its size or change times moved): a busy program
    // polls the keyboard thousands of times.
    bool refresh(std::string& error);
    // The first token, or nothing when the script is used up.
    std::optional<ScriptToken> peek();
    // Removes the first key of the first token (one character of a "text" token).
    void consumeKey();
    // Removes the first token whole.
    void consumeToken();
    // A wait token shortened by ms (removed when nothing is left of it).
    void shortenWait(long long ms);
    // The first token if it is typed ahead.
    bool aheadWaiting();
    // Removes the typed-ahead tokens at the head of the script.
    void discardAhead();

    const std::string& text() const { return script_; }
    const std::string& lastError() const { return error_; }
    // Set when a change could not be written back to the file.
    const std::string& saveError() const { return saveError_; }

private:
    std::string script_;
    std::string path_;   // empty: in memory
    std::string error_;
    std::string saveError_;
    // The file as this object last read or wrote it; known false: read it again.
    struct FileStamp {
        bool known = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, modSec = 0, modNsec = 0, changeSec = 0, changeNsec = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp stamp_;
    static FileStamp stampOf(int fd, const std::string& path);
    void replaceHead(const ScriptToken& token, const std::string& replacement);
    void save();
};

}  // namespace plat
