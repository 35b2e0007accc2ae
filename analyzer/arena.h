// Arena: the store of one kind of table record. Records are made one after the other and
// never move or go away before the arena does, so the tables may point at them.
//
// Records lie in blocks of kBlock records, each block starting on a cache line: a record
// whose size is a multiple of the line (a symbol record) takes exactly its own lines, and
// walks in any order touch no more lines than the record needs. One allocation serves a
// whole block.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace analyzer {

template <typename T>
class Arena {
public:
    static constexpr size_t kBlock = 512;
    static constexpr std::align_val_t kAlign{128};

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (size_t b = 0; b < blocks_.size(); ++b) {
            const size_t inBlock = b + 1 < blocks_.size() ? kBlock : size_ - b * kBlock;
            for (size_t i = 0; i < inBlock; ++i) blocks_[b][i].~T();
            ::operator delete(blocks_[b], kAlign);
        }
    }

    // A new record, value-initialized; its address stays valid as long as the arena.
    T& emplace_back() {
        if (size_ == blocks_.size() * kBlock) {
            blocks_.reserve(blocks_.size() + 1);   // a failure here leaves nothing behind
            blocks_.push_back(static_cast<T*>(::operator new(sizeof(T) * kBlock, kAlign)));
        }
        T* slot = blocks_.back() + size_ % kBlock;
        new (slot) T();
        ++size_;
        return *slot;
    }

    size_t size() const { return size_; }
    T& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const T& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

    // Every record in the order made.
    template <typename F>
    void forEach(F&& f) const {
        for (size_t i = 0; i < size_; ++i) f((*this)[i]);
    }

private:
    std::vector<T*> blocks_;
    size_t size_ = 0;
};

}  // namespace analyzer
