// A digest of a file's bytes (SHA-256), which tells a file the program made
// apart from any other with overwhelming likelihood, also from one made to
// look like it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rt::files {

inline constexpr std::size_t DIGEST_BYTES = 32;

// Feeds bytes in any pieces; digest() gives the digest of everything fed.
class Digest {
  public:
    Digest();
    void add(const unsigned char* bytes, std::size_t length);
    // The digest, DIGEST_BYTES long. Ends the feeding: call once.
    std::string digest();

  private:
    void block(const unsigned char* bytes);

    uint32_t state_[8];
    unsigned char pending_[64];
    std::size_t pending_length_ = 0;
    uint64_t total_ = 0;
};

}  // namespace rt::files
