/*
 * Implements the case helpers and the name table. intern first checks a direct-mapped cache of
 * recent short names, then the open-addressed slot table through probe; add appends a new name to
 * the deque and puts its number in the first free slot after its hash, growing the table first so
 * that it stays at most half full.
 */
#include "analyzer/names.h"

#include <cstring>

#include "platform/paths.h"

namespace analyzer {

const std::array<uint8_t, 256> upperCaseTable = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = plat::upCase(static_cast<uint8_t>(c));
    return t;
}();

bool startsWithUpper(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upperCaseTable[static_cast<uint8_t>(text[i])] != static_cast<uint8_t>(prefix[i]))
            return false;
    return true;
}

int32_t NameTable::probe(std::string_view name, uint32_t hash) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    // The loop always ends: add keeps at least half the slots free, so a free slot (id < 0) is
    // reached.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.id < 0) return -1;
        if (s.hash == hash && names_[static_cast<size_t>(s.id)] == name) return s.id;
    }
}

int32_t NameTable::find(std::string_view name) const { return probe(name, hashOf(name)); }

int32_t NameTable::intern(std::string_view name) { return intern(name, hashOf(name)); }

int32_t NameTable::intern(std::string_view name, uint32_t hash) {
    if (name.size() > ShortName::kLongest) return add(name, hash);
    ShortName key;
    std::memcpy(key.bytes, name.data(), name.size());
    // The bytes after the name stay zero from ShortName's initializer, so the three-word equality
    // compares only the name and its length.
    key.bytes[23] = static_cast<unsigned char>(name.size());
    return intern(key, hash);
}

int32_t NameTable::intern(const ShortName& name, uint32_t hash) {
    Recent& r = recent_[hash & (kRecent - 1)];
    if (r.id >= 0 && r.hash == hash && r.name == name) return r.id;
    const int32_t id = add(name.view(), hash);
    r.hash = hash;
    r.id = id;
    r.name = name;
    return id;
}

int32_t NameTable::add(std::string_view name, uint32_t hash) {
    if (const int32_t id = probe(name, hash); id >= 0) return id;
    // Growing before the insert keeps the table at most half full: with 1024 slots the 512th name
    // still fits, and the 513th doubles the table to 2048. An empty table grows to 1024 on the
    // first name.
    if ((names_.size() + 1) * 2 > slots_.size()) grow();
    const int32_t id = static_cast<int32_t>(names_.size());
    names_.emplace_back(name);
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].id >= 0) i = (i + 1) & mask;
    slots_[i] = Slot{id, hash};
    return id;
}

void NameTable::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{});
    const size_t mask = size - 1;
    for (const Slot& s : old) {
        if (s.id < 0) continue;
        size_t i = s.hash & mask;
        while (slots_[i].id >= 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace analyzer
