// Interned names and a flat hash index for the analysis tables. A token's upper-cased text
// becomes a number once; symbols, reference groups, declared lists and the function lists are
// then found by numbers, without building key strings or walking node-based maps per token.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace analyzer {

// The platform's case map by byte, for loops over the bytes of a name (made before main).
extern const std::array<uint8_t, 256> upperCaseTable;
// Whether text starts with prefix (given upper-cased) in any case: "lambda#03" with "LAMBDA#".
bool startsWithUpper(std::string_view text, std::string_view prefix);

// Upper-cased names by number, from 0, in order of first appearance. Names keep their
// addresses (a std::deque), so records may point at them.
// A name of at most kLongest bytes as the scanner hands it over: the bytes, zeros up to byte
// 23, and the length in byte 23. Two such names are equal when their three words are.
struct ShortName {
    static constexpr size_t kLongest = 23;
    alignas(8) unsigned char bytes[24] = {};
    size_t size() const { return bytes[23]; }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes), size()};
    }
    bool operator==(const ShortName& other) const {
        uint64_t a[3], b[3];
        std::memcpy(a, bytes, sizeof a);
        std::memcpy(b, other.bytes, sizeof b);
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
};

class NameTable {
public:
    // The number of the name, added when new.
    int32_t intern(std::string_view name);
    // The same for a short name with its hash already made (the scanner hashes and pads each
    // token while it upper-cases it).
    int32_t intern(const ShortName& name, uint32_t hash);
    // The same with the name's hash already made (the scanner hashes while it reads a token).
    int32_t intern(std::string_view name, uint32_t hash);
    // The hash of a name, one byte at a time: start from hashSeed, step with every byte.
    static constexpr uint32_t hashSeed = 2166136261u;   // FNV-1a
    static uint32_t hashStep(uint32_t h, uint8_t c) { return (h ^ c) * 16777619u; }
    static uint32_t hashOf(std::string_view name) {
        uint32_t h = hashSeed;
        for (unsigned char c : name) h = hashStep(h, c);
        return h;
    }
    // The number of the name, or -1.
    int32_t find(std::string_view name) const;
    const std::string& name(int32_t id) const { return names_[static_cast<size_t>(id)]; }
    int32_t size() const { return static_cast<int32_t>(names_.size()); }

private:
    // The names met lately, by hash, each with its own copy of a short text: most tokens
    // are found here without a visit to the text of the name far away in memory.
    struct Recent {
        uint32_t hash = 0;
        int32_t id = -1;
        ShortName name;
    };
    static constexpr size_t kRecent = 4096;
    std::vector<Recent> recent_ = std::vector<Recent>(kRecent);
    std::deque<std::string> names_;
    // Open addressing, linear probing; id -1 free. The hash beside the number spares a visit
    // to the name's text on most misses.
    struct Slot {
        int32_t id = -1;
        uint32_t hash = 0;
    };
    std::vector<Slot> slots_;
    int32_t probe(std::string_view name, uint32_t hash) const;
    int32_t add(std::string_view name, uint32_t hash);   // intern without the recent names
    void grow();
};

// A key of two numbers for FlatIndex.
struct WideKey {
    uint64_t high = 0;
    uint32_t low = 0;
    bool operator==(const WideKey&) const = default;
};

inline uint64_t keyHash(WideKey key) {
    return key.high * 0x9E3779B97F4A7C15ull ^ (key.low + 0x632BE59BD9B4E019ull);
}
inline uint64_t keyHash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

// A map from a key (one number of 64 bits, or WideKey) to a pointer, in one array (open
// addressing, linear probing, deletion by backward shift). Nothing is allocated per entry; a
// key of one number makes a slot of 16 bytes.
template <class T, class K = WideKey>
class FlatIndex {
public:
    using Key = K;

    T* find(Key key) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.value) return nullptr;
            if (s.key == key) return s.value;
        }
    }
    // Adds the entry unless the key is there; false then (the old value stays).
    bool insert(Key key, T* value) {
        if ((count_ + 1) * 4 > slots_.size() * 3) grow();
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.value) {
                s.key = key;
                s.value = value;
                ++count_;
                return true;
            }
            if (s.key == key) return false;
        }
    }
    // Removes the key when it maps to value.
    void erase(Key key, const T* value) {
        if (slots_.empty()) return;
        size_t i = home(key);
        for (;; i = (i + 1) & mask_) {
            if (!slots_[i].value) return;
            if (slots_[i].key == key) break;
        }
        if (slots_[i].value != value) return;
        // Backward shift: later entries of the run move into the hole when their home allows.
        size_t hole = i;
        for (size_t j = (i + 1) & mask_; slots_[j].value; j = (j + 1) & mask_) {
            const size_t h = home(slots_[j].key);
            const bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
            if (movable) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --count_;
    }
    size_t size() const { return count_; }
    // Makes room for n entries without growing on the way.
    void reserve(size_t n) {
        size_t size = 64;
        while (size * 3 < n * 4 + 4) size *= 2;
        if (size > slots_.size()) rehash(size);
    }

private:
    struct Slot {
        Key key;
        T* value = nullptr;
    };
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;

    size_t home(Key key) const {
        uint64_t h = keyHash(key);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<size_t>(h) & mask_;
    }
    void grow() { rehash(slots_.empty() ? 64 : slots_.size() * 2); }
    void rehash(size_t size) {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.value) insert(s.key, s.value);
    }
};

// A map from a number (0 or more) to a pointer, for small sets that are filled and emptied
// again and again: open addressing, linear probing, no deletion of single entries.
template <class T>
class IdIndex {
public:
    T* find(int32_t id) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = home(id);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.id == id) return s.value;
            if (s.id < 0) return nullptr;
        }
    }
    // Adds the entry; the key must not be there yet.
    void insert(int32_t id, T* value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = home(id);
        while (slots_[i].id >= 0) i = (i + 1) & mask_;
        slots_[i] = Slot{id, value};
        ++count_;
    }
    // Empties the map; storage that grew large is given back, so emptying costs little.
    void clear() {
        if (count_ == 0) return;
        if (slots_.size() > kKeep) {
            std::vector<Slot>().swap(slots_);
            mask_ = 0;
        } else {
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }
        count_ = 0;
    }
    size_t size() const { return count_; }

private:
    struct Slot {
        int32_t id = -1;
        T* value = nullptr;
    };
    static constexpr size_t kKeep = 256;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;

    size_t home(int32_t id) const {
        return static_cast<size_t>((static_cast<uint32_t>(id) * 0x9E3779B1u) >> 7) & mask_;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const size_t size = old.empty() ? 16 : old.size() * 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.id >= 0) insert(s.id, s.value);
    }
};

}  // namespace analyzer
