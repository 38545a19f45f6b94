/*
 * Mixes input in blocks of 32 bytes into four 64-bit lanes and folds these, with the total length,
 * into 16 bytes. add() holds back an incomplete block in pending_ until more bytes arrive, so the
 * way the input is cut into calls does not change the result.
 */
#include "runtime/files/digest.h"

#include <algorithm>
#include <cstring>

namespace rt::files {
namespace {

constexpr uint64_t MULTIPLIER = 0x9e3779b97f4a7c15;
constexpr uint64_t SPREAD = 0xc2b2ae3d27d4eb4f;

// bits must lie between 1 and 63, as a shift by 64 is undefined.
uint64_t rotate(uint64_t value, int bits) {
    return value << bits | value >> (64 - bits);
}

// Built byte by byte, so the value does not depend on the machine's byte order.
uint64_t little_endian(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Spreads every bit of value over all 64 (the finaliser of splitmix64).
uint64_t avalanche(uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9;
    value ^= value >> 27;
    value *= 0x94d049bb133111eb;
    return value ^ value >> 31;
}

}  // namespace

void Digest::block(const unsigned char* bytes) {
    for (std::size_t i = 0; i < 4; ++i)
        lanes_[i] = rotate(lanes_[i] + little_endian(bytes + 8 * i) * SPREAD, 31) * MULTIPLIER;
}

void Digest::add(const unsigned char* bytes, std::size_t length) {
    total_ += length;
    // With 20 bytes pending and 50 added, 12 complete the block, 32 are mixed directly and 6 are
    // kept.
    if (pending_length_ > 0) {
        const std::size_t take = std::min(length, BLOCK - pending_length_);
        std::memcpy(pending_ + pending_length_, bytes, take);
        pending_length_ += take;
        bytes += take;
        length -= take;
        if (pending_length_ < BLOCK)
            return;
        block(pending_);
        pending_length_ = 0;
    }
    for (; length >= BLOCK; bytes += BLOCK, length -= BLOCK) block(bytes);
    std::memcpy(pending_, bytes, length);
    // Always below BLOCK here, which the subtraction in the next add() and the padding in digest()
    // rely on.
    pending_length_ = length;
}

std::string Digest::digest() {
    // The last bytes, padded with zeros; the length tells the padding apart.
    std::memset(pending_ + pending_length_, 0, BLOCK - pending_length_);
    block(pending_);
    const uint64_t first =
        avalanche(lanes_[0] ^ rotate(lanes_[1], 17) ^ rotate(lanes_[2], 34) ^ total_);
    const uint64_t second =
        avalanche(lanes_[3] + rotate(lanes_[2], 23) + rotate(lanes_[1], 46) + first * SPREAD);
    std::string out(DIGEST_BYTES, '\0');
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<char>(first >> (8 * i));
        out[8 + i] = static_cast<char>(second >> (8 * i));
    }
    return out;
}

}  // namespace rt::files
