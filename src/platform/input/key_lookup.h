// One lookup of key sequences: the fixed rows of key_table.h merged with
// the rows one terminal adds (its family's rows, its terminfo entry's key
// strings), as a tree on the bytes. A terminal's row counts over a fixed row
// of the same bytes; of two terminal rows for the same bytes the later one
// counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys/key_event.h"

namespace vemo {

class KeyLookup {
 public:
  // The rows every terminal shares.
  KeyLookup();

  void AddTerminalRow(std::string_view bytes, KeyEvent key);

  struct Match {
    std::size_t length = 0;  // 0: no row starts p
    KeyEvent key{};
  };
  // The longest row that p starts with.
  Match Longest(std::string_view p) const;
  // The fixed row of exactly these bytes: the meaning of a parsed sequence
  // in its plain form. Terminal rows are exact strings and do not count here.
  std::optional<KeyEvent> Fixed(std::string_view bytes) const;

 private:
  struct Empty {};
  explicit KeyLookup(Empty) : nodes_(1) {}

  struct Node {
    std::vector<std::pair<char, std::uint32_t>> next;
    std::optional<KeyEvent> fixed;
    std::optional<KeyEvent> terminal;
  };
  std::uint32_t Child(std::uint32_t node, char byte) const;
  Node& Insert(std::string_view bytes);

  static constexpr std::uint32_t kNone = 0;  // the root is never a child
  std::vector<Node> nodes_;
};

}  // namespace vemo
