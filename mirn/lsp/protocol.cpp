/*
 * Reads protocol JSON without throwing and converts between editor positions and UTF-8 byte
 * offsets. Handlers reach nested members through member and text, whose null and empty fallbacks
 * let a chain like member(member(m, "params"), "id") pass through missing levels. offsetOf turns a
 * request's cursor into a byte index for the stored text. lineRange turns the analysis's lines,
 * counted from 1, into protocol ranges.
 */
#include "mirn/lsp/protocol.h"

#include <algorithm>

#include "platform/textcode.h"

namespace mirn::lsp {

const json* field(const json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

const json& member(const json& o, const char* key) {
    // A null held for the whole run, so a missing member can be returned by reference.
    static const json none;
    const json* f = field(o, key);
    return f != nullptr ? *f : none;
}

std::string text(const json& o, const char* key) {
    const json& f = member(o, key);
    return f.is_string() ? f.get<std::string>() : std::string();
}

int64_t number(const json& o, const char* key, int64_t otherwise) {
    const json& f = member(o, key);
    return f.is_number_integer() ? f.get<int64_t>() : otherwise;
}

// The line is found by counting '\n' bytes; within it, characters are UTF-16 units, so a code
// point at or above 0x10000 uses up two and any other one. A count that lands inside such a pair
// stops after the whole code point.
size_t offsetOf(const std::string& t, const json& position) {
    const int64_t line = number(position, "line");
    int64_t character = number(position, "character");
    size_t at = 0;
    for (int64_t l = 0; l < line; ++l) {
        const size_t nl = t.find('\n', at);
        if (nl == std::string::npos) return t.size();
        at = nl + 1;
    }
    while (at < t.size() && t[at] != '\n' && character > 0) {
        const char32_t c = plat::nextUtf8(t, at);
        character -= c >= 0x10000 ? 2 : 1;
    }
    return at;
}

json position(int32_t line, int32_t character) {
    return {{"line", line}, {"character", character}};
}

json lineRange(int32_t line) {
    const int32_t l = std::max(line, 1) - 1;
    return {{"start", position(l, 0)}, {"end", position(l + 1, 0)}};
}

}  // namespace mirn::lsp
