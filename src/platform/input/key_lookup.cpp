#include "platform/input/key_lookup.h"

#include <limits>
#include <utility>

#include "platform/input/sequence_table.h"

namespace vemo {

// The fixed rows are built into a tree once; each decoder copies it.
KeyLookup::KeyLookup() {
  static const KeyLookup fixed = [] {
    KeyLookup built{Empty{}};
    for (const KeyRow& row : KeyRows()) {
      if (row.family != KeyFamily::kEvery) continue;
      Node* node = built.Insert(row.bytes);
      node->fixed = node->whole = static_cast<std::int32_t>(built.keys_.size());
      built.keys_.push_back(row.key);
    }
    return built;
  }();
  nodes_ = fixed.nodes_;
  keys_ = fixed.keys_;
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
      nodes_[node].next[static_cast<unsigned char>(byte)] = child;
      nodes_[node].has_children = true;
      nodes_.emplace_back();
    }
    node = child;
  }
  return &nodes_[node];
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
