// A hash of a file's bytes taken a piece at a time, however the pieces fall:
// how the store tells whether the list file is still the one it last read
// or wrote without holding a second copy of it. Four 64-bit lanes over
// 64-byte stripes, each sixteen bytes folded into its lane by one 128-bit
// multiplication (in the manner of wyhash), then the tail and the size;
// quick enough that hashing a large file costs far less than reading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vemo {

class ContentHash {
 public:
  ContentHash();
  void Add(std::string_view bytes);
  // The hash of every byte added so far; more may be added after.
  std::uint64_t Value() const;
  std::uint64_t size() const { return size_; }

 private:
  void Stripe(const unsigned char* stripe);

  std::uint64_t lanes_[4];
  unsigned char held_[64] = {};  // the bytes of a stripe not yet whole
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
