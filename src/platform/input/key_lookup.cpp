#include "platform/input/key_lookup.h"

#include <limits>
#include <utility>

#include "platform/input/sequence_table.h"

namespace vemo {

// Each lookup builds its own tree of the fixed rows, in microseconds: a
// built copy kept to start each from would stay resident beside the one in
// use for the whole run.
KeyLookup::KeyLookup() : nodes_(1) {
  for (const SequenceRow& row : SequenceRows()) {
    if (row.family != KeyFamily::kEvery) continue;
    Node* node = Insert(row.bytes());
    node->fixed = node->whole = static_cast<std::int32_t>(keys_.size());
    keys_.push_back(row.key);
  }
}

void KeyLookup::AddTerminalRow(std::string_view bytes, KeyEvent key) {
  Node* node = bytes.empty() ? nullptr : Insert(bytes);
  if (node == nullptr) return;
  node->whole = static_cast<std::int32_t>(keys_.size());
  keys_.push_back(key);
}

// The node of these bytes, made as needed; none once the tree is full,
// which takes far more rows than any terminal has keys.
KeyLookup::Node* KeyLookup::Insert(std::string_view bytes) {
  std::uint16_t node = 0;
  for (const char byte : bytes) {
    std::uint16_t child = Child(node, byte);
    if (child == kNone) {
      if (nodes_.size() > std::numeric_limits<std::uint16_t>::max()) return nullptr;
      child = static_cast<std::uint16_t>(nodes_.size());
      const auto b = static_cast<unsigned char>(byte);
      if (b < kTableBytes)
        nodes_[node].next[b] = child;
      else
        high_edges_.push_back({node, b, child});
      nodes_[node].has_children = true;
      nodes_.emplace_back();
    }
    node = child;
  }
  return &nodes_[node];
}

std::uint16_t KeyLookup::HighChild(std::uint16_t node, unsigned char byte) const {
  for (const HighEdge& edge : high_edges_)
    if (edge.from == node && edge.byte == byte) return edge.to;
  return kNone;
}

std::optional<KeyEvent> KeyLookup::Fixed(std::string_view bytes) const {
  std::uint16_t node = 0;
  for (const char byte : bytes) {
    node = Child(node, byte);
    if (node == kNone) return std::nullopt;
  }
  const std::int32_t row = nodes_[node].fixed;
  if (row == kNoRow) return std::nullopt;
  return keys_[static_cast<std::size_t>(row)];
}

}  // namespace vemo
