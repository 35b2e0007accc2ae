// The headless key script: a fuzzed script is checked and taken apart into tokens, then
// consumed key by key the way a program reads it (in memory, and for short scripts through a
// key file that every step rewrites).
// Oracles: tokens lie inside the script in order; checkScript agrees with the token walk; and
// consuming the script one key at a time yields exactly the keys, clicks and waits that the
// first parse of the whole script gave, in order, with nothing left over (a text token that
// is consumed a character at a time must go on giving its remaining characters, blanks too);
// a wait shortened by part of its time keeps the rest.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/keyscript.h"

namespace mirnfuzz {

namespace {

// One thing the script gives a program: a key, a mouse event or a wait.
struct Event {
    plat::ScriptToken::Kind kind;
    plat::KeyWord key;
    uint8_t button = 0;
    int col = 0, row = 0;
    long long ms = 0;
    bool ahead = false;
    bool operator==(const Event&) const = default;
};

std::string g_keyFile;

void prepare() { g_keyFile = freshFolder("KEYS") + "/KEYS.TXT"; }

Event firstEvent(const plat::ScriptToken& t) {
    Event e{t.kind, {}, t.button, t.col, t.row, t.ms, t.ahead};
    if (t.kind == plat::ScriptToken::Kind::Keys) e.key = t.keys.front();
    return e;
}

// The events of a whole script, or false when a token is bad.
bool parseAll(const std::string& script, std::vector<Event>& events, std::string& error) {
    size_t pos = 0, lastEnd = 0;
    while (auto t = plat::nextScriptToken(script, pos, error)) {
        require(t->begin >= lastEnd && t->begin < t->end && t->end <= script.size() &&
                    pos == t->end,
                "a token does not lie in the script after the one before it");
        lastEnd = t->end;
        if (t->kind == plat::ScriptToken::Kind::Keys) {
            require(!t->keys.empty(), "a key token without keys");
            for (const plat::KeyWord& k : t->keys) {
                Event e = firstEvent(*t);
                e.key = k;
                events.push_back(e);
            }
        } else {
            events.push_back(firstEvent(*t));
        }
    }
    return error.empty();
}

// Consumes the script a key at a time; every wait is first shortened by a third of its time.
void consumeAll(plat::KeyScript& ks, const std::vector<Event>& expected, bool fromFile) {
    std::string error;
    for (size_t i = 0; i <= expected.size(); ++i) {
        if (fromFile) require(ks.load(error), "the key file cannot be read back", error);
        const std::optional<plat::ScriptToken> t = ks.peek();
        if (i == expected.size()) {
            require(!t && ks.lastError().empty(), "the script goes on after its last key",
                    ks.text());
            return;
        }
        require(t.has_value(), "the script ended early", ks.lastError() + " | " + ks.text());
        const Event got = firstEvent(*t);
        require(got == expected[i], "consuming gave another key than the script holds",
                ks.text());
        if (got.kind == plat::ScriptToken::Kind::Wait && got.ms >= 3) {
            ks.shortenWait(got.ms / 3);
            if (fromFile) require(ks.load(error), "the key file cannot be read back", error);
            const std::optional<plat::ScriptToken> w = ks.peek();
            require(w && w->kind == plat::ScriptToken::Kind::Wait &&
                        w->ms == got.ms - got.ms / 3,
                    "a shortened wait lost its rest", ks.text());
        }
        ks.consumeKey();
        require(ks.saveError().empty(), "the key file cannot be written", ks.saveError());
    }
}

void check(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<Event> events;
    std::string error;
    const bool good = parseAll(script, events, error);
    require(plat::checkScript(script) == error, "checkScript disagrees with the token walk");
    if (!good) return;

    plat::KeyScript inMemory(script);
    consumeAll(inMemory, events, false);
    if (size > 512) return;   // every step of a file script rewrites the file
    writeHostFile(g_keyFile, script);
    plat::KeyScript inFile = plat::KeyScript::fromFile(g_keyFile);
    consumeAll(inFile, events, true);
}

}  // namespace

const Harness kKeyScriptHarness = {"keyscript", prepare, check};

}  // namespace mirnfuzz
