// A file's bytes given to a reader in pieces of one size, so that a test
// can put the pieces' ends anywhere in a line or a glyph.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "platform/core/file_system.h"

namespace vemo {

class PiecesOf final : public FileReader {
 public:
  PiecesOf(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t size() const override { return bytes_.size(); }
  std::size_t Read(char* into, std::size_t room) override {
    const std::size_t n = std::min({room, piece_, bytes_.size() - at_});
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

}  // namespace vemo
