#include "runtime/core/queue_store.h"

#include <malloc.h>

#include <algorithm>
#include <cassert>
#include <iterator>

namespace rt::detail {

namespace {

// A block splits once its bytes pass this; small enough that moving a
// block's tail is cheap, large enough that the blocks stay few.
constexpr std::size_t MAX_BLOCK_BYTES = 4096;

// Removing this many blocks or more at once gives their memory back to the
// system: the blocks are small allocations that the allocator would keep
// for later ones, so a branch of a million rows opened and closed again would
// leave the process tens of megabytes larger.
constexpr std::size_t RELEASE_BLOCKS = 256;

// The lowest set bit, 12 giving 4: tree node i sums the low_bit(i) blocks that end with the i-th.
int low_bit(int i) {
    return i & -i;
}

}  // namespace

void QueueStore::Block::insert(int i, std::string_view text) {
    const uint32_t at = begin_of(i);
    bytes.insert(bytes.begin() + at, text.begin(), text.end());
    const auto grow = static_cast<uint32_t>(text.size());
    // Later ends move before the new one goes in, so it is not shifted itself: ends {3, 5} with
    // two bytes put in at 1 become {3, 7}, then {3, 5, 7}.
    for (auto e = ends.begin() + i; e != ends.end(); ++e) *e += grow;
    ends.insert(ends.begin() + i, at + grow);
}

// Needs n >= 1, as the last erased entry's end is read. Ends {3, 5, 9} less entry 1 become {3, 7}.
void QueueStore::Block::erase(int first, int n) {
    const uint32_t from = begin_of(first);
    const uint32_t to = ends[static_cast<std::size_t>(first + n - 1)];
    bytes.erase(bytes.begin() + from, bytes.begin() + to);
    ends.erase(ends.begin() + first, ends.begin() + first + n);
    for (auto e = ends.begin() + first; e != ends.end(); ++e) *e -= to - from;
}

std::string_view QueueStore::get(int index) const {
    auto [b, i] = locate(index);
    return blocks_[b].entry(i);
}

// For block 6 this adds node 6 (the fifth and sixth blocks) and node 4 (the first four).
int QueueStore::entries_before(std::size_t block) const {
    int sum = 0;
    for (auto i = static_cast<int>(block); i > 0; i -= low_bit(i))
        sum += counts_[static_cast<std::size_t>(i)];
    return sum;
}

std::pair<std::size_t, int> QueueStore::locate(int index) const {
    assert(index >= 0 && index < size_);
    const int n = static_cast<int>(blocks_.size());
    int pos = 0;
    int rest = index;
    int step = 1;
    while (step * 2 <= n) step *= 2;
    // Blocks of 3, 2 and 4 entries give nodes 3, 5, 4. Index 6 passes node 2 (rest 1), not node 3,
    // so it is entry 1 of block 2. The <= sends an index equal to a sum on to the next block.
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next <= n && counts_[static_cast<std::size_t>(next)] <= rest) {
            pos = next;
            rest -= counts_[static_cast<std::size_t>(pos)];
        }
    }
    return {static_cast<std::size_t>(pos), rest};
}

void QueueStore::add_count(std::size_t block, int delta) {
    for (auto i = static_cast<int>(block) + 1; i < static_cast<int>(counts_.size());
         i += low_bit(i))
        counts_[static_cast<std::size_t>(i)] += delta;
}

void QueueStore::rebuild_counts() {
    const int n = static_cast<int>(blocks_.size());
    counts_.assign(static_cast<std::size_t>(n) + 1, 0);
    // Nodes below i have already passed their sums up, so node i is complete when it is added to
    // its parent.
    for (int i = 1; i <= n; ++i) {
        counts_[static_cast<std::size_t>(i)] += blocks_[static_cast<std::size_t>(i - 1)].count();
        const int up = i + low_bit(i);
        if (up <= n)
            counts_[static_cast<std::size_t>(up)] += counts_[static_cast<std::size_t>(i)];
    }
}

void QueueStore::insert(int index, std::string_view bytes) {
    assert(index >= 0 && index <= size_);
    if (blocks_.empty()) {
        blocks_.emplace_back();
        rebuild_counts();
    }
    // Past the last entry: the end of the last block.
    auto [b, i] =
        index < size_ ? locate(index) : std::pair{blocks_.size() - 1, blocks_.back().count()};
    blocks_[b].insert(i, bytes);
    ++size_;
    add_count(b, 1);
    // A single entry over the limit stays whole, since halving it would leave an empty block.
    if (blocks_[b].bytes.size() > MAX_BLOCK_BYTES && blocks_[b].count() > 1)
        split(b);
}

void QueueStore::split(std::size_t b) {
    Block& old = blocks_[b];
    const int keep = old.count() / 2;
    const uint32_t cut = old.begin_of(keep);
    Block tail;
    tail.bytes.assign(old.bytes.begin() + cut, old.bytes.end());
    tail.ends.reserve(old.ends.size() - static_cast<std::size_t>(keep));
    for (auto e = old.ends.begin() + keep; e != old.ends.end(); ++e) tail.ends.push_back(*e - cut);
    old.bytes.resize(cut);
    old.ends.resize(static_cast<std::size_t>(keep));
    // The first half is filled again only by inserts inside it; give back its spare room.
    old.bytes.shrink_to_fit();
    old.ends.shrink_to_fit();
    const bool last = b + 1 == blocks_.size();
    // This may move the blocks in memory, so `old` must not be used afterwards.
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
    if (!last) {
        rebuild_counts();
        return;
    }
    // A new last block, as a load that appends makes them: extend the tree
    // rather than build it again.
    add_count(b, -blocks_[b + 1].count());
    // The new node sums its own block and its child nodes: node 4 adds nodes 3 and 2. Block b's
    // count has to be lowered first, as those children may include it.
    const int node = static_cast<int>(blocks_.size());
    int sum = blocks_.back().count();
    for (int child = node - 1; child > node - low_bit(node); child -= low_bit(child))
        sum += counts_[static_cast<std::size_t>(child)];
    counts_.push_back(sum);
}

void QueueStore::replace(int index, std::string_view bytes) {
    auto [b, i] = locate(index);
    Block& block = blocks_[b];
    // The entry count stays the same, so the tree needs no update. `bytes` must not be a view from
    // get(), because this erase moves what it points to.
    block.erase(i, 1);
    block.insert(i, bytes);
    if (block.bytes.size() > MAX_BLOCK_BYTES && block.count() > 1)
        split(b);
}

void QueueStore::erase(int first, int count) {
    assert(first >= 0 && count >= 0 && first + count <= size_);
    if (count == 0)
        return;
    auto [b, i] = locate(first);
    size_ -= count;
    // The run starts inside block b and goes on through whole blocks.
    std::size_t emptied_from = blocks_.size();
    std::size_t emptied_to = 0;
    for (; count > 0; ++b, i = 0) {
        Block& block = blocks_[b];
        const int n = std::min(count, block.count() - i);
        count -= n;
        if (n == block.count()) {
            emptied_from = std::min(emptied_from, b);
            emptied_to = b + 1;
            continue;
        }
        block.erase(i, n);
        add_count(b, -n);
    }
    if (emptied_to > 0) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(emptied_from),
                      blocks_.begin() + static_cast<std::ptrdiff_t>(emptied_to));
        rebuild_counts();
        if (emptied_to - emptied_from >= RELEASE_BLOCKS)
            release_memory();
    }
}

void QueueStore::clear() {
    const bool many = blocks_.size() >= RELEASE_BLOCKS;
    blocks_.clear();
    counts_.clear();
    size_ = 0;
    if (many)
        release_memory();
}

void QueueStore::release_memory() {
    blocks_.shrink_to_fit();
    counts_.shrink_to_fit();
    malloc_trim(0);
}

std::size_t QueueStore::capacity_bytes() const {
    std::size_t total = blocks_.capacity() * sizeof(Block) + counts_.capacity() * sizeof(int);
    for (const Block& b : blocks_)
        total += b.bytes.capacity() + b.ends.capacity() * sizeof(uint32_t);
    return total;
}

}  // namespace rt::detail
