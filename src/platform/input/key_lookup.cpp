#include "platform/input/key_lookup.h"

#include <limits>
#include <utility>

#include "platform/input/key_table.h"

namespace vemo {

// The fixed rows are built into a tree once; each decoder copies it.
KeyLookup::KeyLookup() {
  static const std::vector<Node> fixed = [] {
    KeyLookup built{Empty{}};
    for (const KeyRow& row : KeyRows())
      if (row.family == KeyFamily::kEvery) {
        Node* node = built.Insert(row.bytes);
        node->fixed = node->whole = row.key;
      }
    return std::move(built.nodes_);
  }();
  nodes_ = fixed;
}

void KeyLookup::AddTerminalRow(std::string_view bytes, KeyEvent key) {
  if (Node* node = bytes.empty() ? nullptr : Insert(bytes)) node->whole = key;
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
  return nodes_[node].fixed;
}

}  // namespace vemo
