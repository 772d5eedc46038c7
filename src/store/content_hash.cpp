#include "store/content_hash.h"

#include <algorithm>
#include <cstring>

namespace vemo {
namespace {

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ull;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4full;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9ull;
constexpr std::uint64_t kPrime4 = 0x85ebca77c2b2ae63ull;
constexpr std::uint64_t kPrime5 = 0x27d4eb2f165667c5ull;

constexpr std::uint64_t RotateLeft(std::uint64_t x, int by) { return (x << by) | (x >> (64 - by)); }

std::uint64_t Word(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;  // little-endian machines only hash alike; the hash never leaves the process
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
  lane += word * kPrime2;
  return RotateLeft(lane, 31) * kPrime1;
}

std::uint64_t MergeLane(std::uint64_t hash, std::uint64_t lane) {
  hash ^= Round(0, lane);
  return hash * kPrime1 + kPrime4;
}

}  // namespace

void ContentHash::Stripe(const unsigned char* stripe) {
  for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Word(stripe + 8 * i));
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
    lane0 = Round(lane0, Word(at));
    lane1 = Round(lane1, Word(at + 8));
    lane2 = Round(lane2, Word(at + 16));
    lane3 = Round(lane3, Word(at + 24));
  }
  lanes_[0] = lane0;
  lanes_[1] = lane1;
  lanes_[2] = lane2;
  lanes_[3] = lane3;
  if (left > 0) std::memcpy(held_, at, left);
  held_size_ = left;
}

std::uint64_t ContentHash::Value() const {
  std::uint64_t hash;
  if (size_ >= sizeof held_) {
    hash = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) + RotateLeft(lanes_[2], 12) +
           RotateLeft(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_) hash = MergeLane(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += size_;
  const unsigned char* at = held_;
  std::size_t left = held_size_;
  for (; left >= 8; at += 8, left -= 8) {
    hash ^= Round(0, Word(at));
    hash = RotateLeft(hash, 27) * kPrime1 + kPrime4;
  }
  if (left >= 4) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    hash ^= std::uint64_t{word} * kPrime1;
    hash = RotateLeft(hash, 23) * kPrime2 + kPrime3;
    at += 4;
    left -= 4;
  }
  for (; left > 0; ++at, --left) {
    hash ^= *at * kPrime5;
    hash = RotateLeft(hash, 11) * kPrime1;
  }
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace vemo
