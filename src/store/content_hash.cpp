#include "store/content_hash.h"

#include <algorithm>
#include <cstring>

namespace vemo {
namespace {

constexpr std::uint64_t kSecret[4] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull,
                                      0x8ebc6af09c88c6e3ull, 0x589965cc75374cc3ull};

std::uint64_t Word(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;  // little-endian machines only hash alike; the hash never leaves the process
}

// The 128-bit product folded to 64 bits: sixteen bytes a multiplication.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  __extension__ using Product = unsigned __int128;
  const Product product = static_cast<Product>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

ContentHash::ContentHash() {
  for (int i = 0; i < 4; ++i) lanes_[i] = kSecret[i] ^ kSecret[(i + 1) % 4];
}

void ContentHash::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  size_ += left;
  if (held_size_ > 0) {
    const std::size_t n = std::min(left, sizeof held_ - held_size_);
    std::memcpy(held_ + held_size_, at, n);
    held_size_ += n;
    at += n;
    left -= n;
    if (held_size_ < sizeof held_) return;
    Stripe(held_);
    held_size_ = 0;
  }
  // The lanes in locals: stores through them could alias the bytes read,
  // and would keep the compiler from holding them in registers.
  std::uint64_t lane0 = lanes_[0], lane1 = lanes_[1], lane2 = lanes_[2], lane3 = lanes_[3];
  for (; left >= sizeof held_; at += sizeof held_, left -= sizeof held_) {
    lane0 = Mix(Word(at) ^ kSecret[0], Word(at + 8) ^ lane0);
    lane1 = Mix(Word(at + 16) ^ kSecret[1], Word(at + 24) ^ lane1);
    lane2 = Mix(Word(at + 32) ^ kSecret[2], Word(at + 40) ^ lane2);
    lane3 = Mix(Word(at + 48) ^ kSecret[3], Word(at + 56) ^ lane3);
  }
  lanes_[0] = lane0;
  lanes_[1] = lane1;
  lanes_[2] = lane2;
  lanes_[3] = lane3;
  if (left > 0) std::memcpy(held_, at, left);
  held_size_ = left;
}

void ContentHash::Stripe(const unsigned char* stripe) {
  for (int i = 0; i < 4; ++i)
    lanes_[i] = Mix(Word(stripe + 16 * i) ^ kSecret[i], Word(stripe + 16 * i + 8) ^ lanes_[i]);
}

std::uint64_t ContentHash::Value() const {
  std::uint64_t hash = size_ ^ kSecret[0];
  for (const std::uint64_t lane : lanes_) hash = Mix(hash ^ lane, kSecret[1]);
  // The bytes of a stripe not yet whole, sixteen at a time, the last ones
  // padded with zeros (the size tells them from real zeros).
  unsigned char tail[sizeof held_] = {};
  std::memcpy(tail, held_, held_size_);
  for (std::size_t at = 0; at < held_size_; at += 16)
    hash = Mix(Word(tail + at) ^ kSecret[2], Word(tail + at + 8) ^ hash);
  return Mix(hash ^ kSecret[3], size_ ^ kSecret[1]);
}

}  // namespace vemo
