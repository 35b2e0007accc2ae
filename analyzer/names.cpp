#include "analyzer/names.h"

namespace analyzer {

namespace {

uint32_t hashName(std::string_view name) {
    uint32_t h = 2166136261u;   // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace

int32_t NameTable::probe(std::string_view name, uint32_t hash) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int32_t id = slots_[i];
        if (id < 0) return -1;
        if (hashes_[static_cast<size_t>(id)] == hash && names_[static_cast<size_t>(id)] == name)
            return id;
    }
}

int32_t NameTable::find(std::string_view name) const { return probe(name, hashName(name)); }

int32_t NameTable::intern(std::string_view name) {
    const uint32_t hash = hashName(name);
    if (const int32_t id = probe(name, hash); id >= 0) return id;
    if ((names_.size() + 1) * 2 > slots_.size()) grow();
    const int32_t id = static_cast<int32_t>(names_.size());
    names_.emplace_back(name);
    hashes_.push_back(hash);
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] >= 0) i = (i + 1) & mask;
    slots_[i] = id;
    return id;
}

void NameTable::grow() {
    const size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    slots_.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t id = 0; id < names_.size(); ++id) {
        size_t i = hashes_[id] & mask;
        while (slots_[i] >= 0) i = (i + 1) & mask;
        slots_[i] = static_cast<int32_t>(id);
    }
}

}  // namespace analyzer
