// The non-empty entries in their order become entries 1, 2, 3...; the rest
// are empty. One rule for every way the store holds its rows: strings as
// read, views of texts held elsewhere, and shared texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "store/entry_history.h"
#include "store/text_moves.h"

namespace vemo {

namespace move_non_empty_up {

inline bool IsEmpty(const std::string& text) { return text.empty(); }
inline bool IsEmpty(std::string_view text) { return text.empty(); }
inline bool IsEmpty(const SharedText& text) { return !text || text->empty(); }

inline void MakeEmpty(std::string& text) { text.clear(); }
inline void MakeEmpty(std::string_view& text) { text = {}; }
inline void MakeEmpty(SharedText& text) { text = NoText(); }

}  // namespace move_non_empty_up

template <class Rows>
void MoveNonEmptyUp(Rows& rows) {
  std::size_t to = 0;
  for (std::size_t from = 0; from < rows.size(); ++from) {
    if (move_non_empty_up::IsEmpty(rows[from])) continue;
    if (to != from) rows[to] = std::move(rows[from]);
    ++to;
  }
  for (; to < rows.size(); ++to) move_non_empty_up::MakeEmpty(rows[to]);
}

}  // namespace vemo
