// One lookup of key sequences: the fixed rows of sequence_table.h merged with
// the rows one terminal adds (its family's rows, its terminfo entry's key
// strings), as a tree on the bytes. A terminal's row counts over a fixed row
// of the same bytes; of two terminal rows for the same bytes the later one
// counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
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
    // p is all the start of a longer row: more bytes may make that one the
    // match, so the match is sure only once they come or time runs out.
    bool longer_possible = false;
  };
  // The longest row that p starts with. Inline: the decoder asks for every
  // sequence that arrives.
  Match Longest(std::string_view p) const {
    std::size_t length = 0;
    std::int32_t row = kNoRow;
    std::uint16_t node = 0;
    bool longer_possible = false;
    for (std::size_t i = 0;; ++i) {
      if (i == p.size()) {
        longer_possible = nodes_[node].has_children;
        break;
      }
      node = Child(node, p[i]);
      if (node == kNone) break;
      if (nodes_[node].whole != kNoRow) {
        length = i + 1;
        row = nodes_[node].whole;
      }
    }
    if (row == kNoRow) return {0, KeyEvent{}, longer_possible};
    return {length, keys_[static_cast<std::size_t>(row)], longer_possible};
  }
  // The fixed row of exactly these bytes: the meaning of a parsed sequence
  // in its plain form. Terminal rows are exact strings and do not count here.
  std::optional<KeyEvent> Fixed(std::string_view bytes) const;

 private:
  // A child for every ASCII byte: the decoder looks up every sequence that
  // arrives, and a step costs one load. Bytes from 0x80 on, which a
  // terminal's key string rarely holds, are edges in a short list instead,
  // which keeps a node a quarter of a kilobyte.
  static constexpr unsigned kTableBytes = 0x80;
  struct Node {
    std::array<std::uint16_t, kTableBytes> next{};
    // Rows as indexes into keys_, kNoRow for none.
    std::int32_t fixed = kNoRow;
    std::int32_t whole = kNoRow;  // what Longest finds: the terminal's row, else the fixed one
    bool has_children = false;
  };
  struct HighEdge {
    std::uint16_t from;
    unsigned char byte;
    std::uint16_t to;
  };
  std::uint16_t Child(std::uint16_t node, char byte) const {
    const auto b = static_cast<unsigned char>(byte);
    return b < kTableBytes ? nodes_[node].next[b] : HighChild(node, b);
  }
  std::uint16_t HighChild(std::uint16_t node, unsigned char byte) const;
  Node* Insert(std::string_view bytes);

  static constexpr std::uint16_t kNone = 0;  // the root is never a child
  static constexpr std::int32_t kNoRow = -1;
  std::vector<Node> nodes_;
  std::vector<HighEdge> high_edges_;
  std::vector<KeyEvent> keys_;
};

}  // namespace vemo
