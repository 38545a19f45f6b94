// A digest of a file's bytes: 128 bits that tell a file the program made
// apart from any other by chance (a stale, cut, torn or foreign file), at
// memory speed. It is not made to resist someone who crafts a file to match
// it: the files it is asked about are the running user's own (switch_record.h),
// which that user could change in any way anyway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rt::files {

inline constexpr std::size_t DIGEST_BYTES = 16;

// Feeds bytes in any pieces; digest() gives the digest of everything fed.
class Digest {
  public:
    void add(const unsigned char* bytes, std::size_t length);
    // The digest, DIGEST_BYTES long. Ends the feeding: call once.
    std::string digest();

  private:
    static constexpr std::size_t BLOCK = 32;
    void block(const unsigned char* bytes);

    uint64_t lanes_[4] = {0x243f6a8885a308d3, 0x13198a2e03707344, 0xa4093822299f31d0,
                          0x082efa98ec4e6c89};
    unsigned char pending_[BLOCK] = {};
    std::size_t pending_length_ = 0;
    uint64_t total_ = 0;
};

}  // namespace rt::files
