#include "platform/input/key_lookup.h"

#include <utility>

#include "platform/input/key_table.h"

namespace vemo {
// The fixed rows are built into a tree once; each decoder copies it.
KeyLookup::KeyLookup() {
  static const std::vector<Node> fixed = [] {
    KeyLookup built{Empty{}};
    for (const KeyRow& row : KeyRows())
      if (row.family == KeyFamily::kEvery) built.Insert(row.bytes).fixed = row.key;
    return std::move(built.nodes_);
  }();
  nodes_ = fixed;
}

void KeyLookup::AddTerminalRow(std::string_view bytes, KeyEvent key) {
  if (!bytes.empty()) Insert(bytes).terminal = key;
}

std::uint32_t KeyLookup::Child(std::uint32_t node, char byte) const {
  for (const auto& [b, child] : nodes_[node].next)
    if (b == byte) return child;
  return kNone;
}

KeyLookup::Node& KeyLookup::Insert(std::string_view bytes) {
  std::uint32_t node = 0;
  for (const char byte : bytes) {
    std::uint32_t child = Child(node, byte);
    if (child == kNone) {
      child = static_cast<std::uint32_t>(nodes_.size());
      nodes_[node].next.emplace_back(byte, child);
      nodes_.emplace_back();
    }
    node = child;
  }
  return nodes_[node];
}

KeyLookup::Match KeyLookup::Longest(std::string_view p) const {
  Match best;
  std::uint32_t node = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    node = Child(node, p[i]);
    if (node == kNone) break;
    const Node& n = nodes_[node];
    if (n.terminal)
      best = {i + 1, *n.terminal};
    else if (n.fixed)
      best = {i + 1, *n.fixed};
  }
  return best;
}

std::optional<KeyEvent> KeyLookup::Fixed(std::string_view bytes) const {
  std::uint32_t node = 0;
  for (const char byte : bytes) {
    node = Child(node, byte);
    if (node == kNone) return std::nullopt;
  }
  return nodes_[node].fixed;
}

}  // namespace vemo
