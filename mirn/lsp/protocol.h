// The protocol's JSON as the server reads and writes it: members read without throwing
// (a missing or mistyped one reads as empty), and positions (lines from 0, characters in
// UTF-16 code units) against UTF-8 text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace mirn::lsp {

using nlohmann::json;

// A member of an object; nullptr when o is no object or has none.
const json* field(const json& o, const char* key);
// The same as a value: null when there is none.
const json& member(const json& o, const char* key);
// A string member, "" otherwise.
std::string text(const json& o, const char* key);
// An integer member, otherwise when it is missing or no integer.
int64_t number(const json& o, const char* key, int64_t otherwise = 0);

// The byte offset of a position in UTF-8 text; a position past the end of its line (or of the
// text) stands at that end.
size_t offsetOf(const std::string& text, const json& position);
json position(int32_t line, int32_t character);
// A whole line of the analysis (which counts lines from 1).
json lineRange(int32_t line);

}  // namespace mirn::lsp
