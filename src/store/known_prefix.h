// A line of the list file as it comes in pieces, compared with the texts
// already held (the entries shown, the lines kept after them): while its
// bytes so far begin one of those texts they are only compared, never
// copied, so a line the file still holds as it was is not held twice.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vemo {

class KnownPrefix {
 public:
  // The texts stay where they are, unchanged, while this is used.
  explicit KnownPrefix(std::vector<std::string_view> known) : known_(std::move(known)) {}

  // A new line begins: every known text that is not empty may be it.
  void Start();
  // Whether the line is still being compared.
  bool active() const { return active_; }
  // The line's next bytes: true when its bytes so far still begin a known
  // text; when they do not, the comparing stops.
  bool Take(std::string_view bytes);
  // The line's bytes so far, as a known text holds them.
  std::string_view Prefix() const;
  // At the line's end: the index of the known text it is, if any. The
  // comparing stops; without a text, Prefix() holds the line.
  std::optional<std::size_t> End();
  void Stop() { active_ = false; }

  const std::vector<std::string_view>& known() const { return known_; }

 private:
  std::vector<std::string_view> known_;
  std::vector<std::size_t> candidates_;  // the texts the bytes so far begin
  std::size_t matched_ = 0;              // how many bytes so far
  std::size_t last_ = 0;                 // a text they began before the last Take
  bool active_ = false;
};

}  // namespace vemo
