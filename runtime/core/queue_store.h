// The entries of a queue, each stored as a short byte string.
//
// Entries are numbered from 0 here (the queue numbers them from 1). They are
// kept in blocks of a few kilobytes, so that an insert, a rewrite or a delete
// anywhere moves only the bytes of its own block, never every later entry.
// A Fenwick tree over the blocks' entry counts finds the block of an entry in
// O(log blocks). Removing a run of k entries costs O(k) plus one pass over
// the blocks' counts, whatever the run's length.
//
// A view returned by get() stays valid until the next change of the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::detail {

class QueueStore {
  public:
    int size() const { return size_; }
    // REQUIRES: 0 <= index < size().
    std::string_view get(int index) const;
    // REQUIRES: 0 <= index <= size(). The new entry gets number index.
    void insert(int index, std::string_view bytes);
    // REQUIRES: 0 <= index < size().
    void replace(int index, std::string_view bytes);
    // REQUIRES: 0 <= first, count >= 0, first + count <= size().
    void erase(int first, int count);
    void clear();
    // Bytes held for the entries, with the blocks' spare room; for benchmarks.
    std::size_t capacity_bytes() const;
    // The first entry whose bytes pred holds for, size() when none. pred must
    // hold for every entry after one it holds for. A binary search over the
    // blocks' last entries, then inside one block: each entry it asks about
    // is read in place, without finding its block through the counts.
    template <class P>
    int first_where(P pred) const;

  private:
    struct Block {
        std::vector<char> bytes;
        std::vector<uint32_t> ends;  // end offset of each entry in bytes
        int count() const { return static_cast<int>(ends.size()); }
        uint32_t begin_of(int i) const {
            return i == 0 ? 0 : ends[static_cast<std::size_t>(i - 1)];
        }
        std::string_view entry(int i) const {
            const uint32_t from = begin_of(i);
            return {bytes.data() + from, ends[static_cast<std::size_t>(i)] - from};
        }
        void insert(int i, std::string_view bytes);
        void erase(int first, int count);
    };

    // Gives the memory of many blocks just removed back to the system.
    void release_memory();
    // The block holding entry index and the entry's number in it.
    // REQUIRES: 0 <= index < size().
    std::pair<std::size_t, int> locate(int index) const;
    // The number of entries in the blocks before `block`.
    int entries_before(std::size_t block) const;
    void add_count(std::size_t block, int delta);
    void rebuild_counts();
    // Splits a block that has grown past its size into two halves.
    void split(std::size_t block);

    std::vector<Block> blocks_;  // never an empty block
    std::vector<int> counts_;    // Fenwick tree over the blocks' counts, from 1
    int size_ = 0;
};

template <class P>
int QueueStore::first_where(P pred) const {
    std::size_t lo = 0;
    std::size_t hi = blocks_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const Block& block = blocks_[mid];
        if (pred(block.entry(block.count() - 1)))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == blocks_.size())
        return size_;
    // Block lo holds the answer: pred holds for its last entry.
    const Block& block = blocks_[lo];
    int first = 0;
    int last = block.count() - 1;
    while (first < last) {
        const int mid = first + (last - first) / 2;
        if (pred(block.entry(mid)))
            last = mid;
        else
            first = mid + 1;
    }
    return entries_before(lo) + first;
}

}  // namespace rt::detail
