// A hash of a file's bytes taken a piece at a time, however the pieces fall:
// how the store tells whether the list file is still the one it last read
// or wrote without holding a second copy of it. Four 64-bit lanes over
// 32-byte stripes, then the tail, then a final mix (in the manner of
// xxHash64); quick enough that hashing a large file costs less than reading
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vemo {

class ContentHash {
 public:
  void Add(std::string_view bytes);
  // The hash of every byte added so far; more may be added after.
  std::uint64_t Value() const;
  std::uint64_t size() const { return size_; }

 private:
  void Stripe(const unsigned char* stripe);

  std::uint64_t lanes_[4] = {0x60ea27eeadc0b5d6ull, 0xc2b2ae3d27d4eb4full, 0,
                             0x61c8864e7a143579ull};
  unsigned char held_[32] = {};  // the bytes of a stripe not yet whole
  std::size_t held_size_ = 0;
  std::uint64_t size_ = 0;
};

// A file's bytes as the store last saw them: their number and their hash.
struct FileStamp {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileStamp&) const = default;
};

inline FileStamp StampOf(const ContentHash& hash) { return {hash.size(), hash.Value()}; }

}  // namespace vemo
