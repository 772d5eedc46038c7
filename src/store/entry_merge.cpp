#include "store/entry_merge.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vemo {
namespace {

constexpr std::size_t kRows = std::tuple_size_v<TextRows>;

std::vector<std::size_t> NonEmptyRows(const TextRows& entries) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < kRows; ++i)
    if (!entries[i].empty()) rows.push_back(i);
  return rows;
}

// Pairs of (base row, theirs row) holding the same text, the longest such
// sequence in order.
std::vector<std::pair<std::size_t, std::size_t>> CommonRun(const TextRows& base,
                                                           const std::vector<std::size_t>& b,
                                                           const TextRows& theirs,
                                                           const std::vector<std::size_t>& t) {
  // run[i][j]: the longest common run of b[i..] and t[j..].
  std::vector<std::vector<int>> run(b.size() + 1, std::vector<int>(t.size() + 1, 0));
  for (std::size_t i = b.size(); i-- > 0;)
    for (std::size_t j = t.size(); j-- > 0;)
      run[i][j] = SameText(base[b[i]], theirs[t[j]]) ? run[i + 1][j + 1] + 1
                                                     : std::max(run[i + 1][j], run[i][j + 1]);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0, j = 0; i < b.size() && j < t.size();) {
    if (SameText(base[b[i]], theirs[t[j]])) {
      pairs.emplace_back(b[i++], t[j++]);
    } else if (run[i + 1][j] >= run[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return pairs;
}

struct TheirSide {
  TextRows at_base_row{};  // theirs' text in each base row's place
  // Texts theirs added, with their place in theirs, in order.
  std::vector<std::pair<std::size_t, std::string_view>> added;
};

// Between two texts that stand still, the base texts theirs lacks and the
// texts only theirs holds: paired in order they are changes, the rest are
// removals and additions.
TheirSide AlignTheirs(const TextRows& base, const TextRows& theirs) {
  const std::vector<std::size_t> b = NonEmptyRows(base);
  const std::vector<std::size_t> t = NonEmptyRows(theirs);
  std::vector<std::pair<std::size_t, std::size_t>> pairs = CommonRun(base, b, theirs, t);
  pairs.emplace_back(kRows, kRows);  // the end closes the last gap
  TheirSide side;
  std::vector<std::size_t> removed;
  std::size_t bi = 0, ti = 0;
  for (const auto& [base_row, their_row] : pairs) {
    std::vector<std::size_t> gone, come;
    for (; bi < b.size() && b[bi] < base_row; ++bi) gone.push_back(b[bi]);
    for (; ti < t.size() && t[ti] < their_row; ++ti) come.push_back(t[ti]);
    std::size_t k = 0;
    for (; k < gone.size() && k < come.size(); ++k) side.at_base_row[gone[k]] = theirs[come[k]];
    for (std::size_t r = k; r < gone.size(); ++r) removed.push_back(gone[r]);
    for (; k < come.size(); ++k) side.added.emplace_back(come[k], theirs[come[k]]);
    if (base_row < kRows) side.at_base_row[base_row] = base[base_row];
    ++bi;
    ++ti;
  }
  // A text removed in one place and added in another has moved: it stays
  // where the merged list has it.
  for (std::size_t row : removed) {
    const auto moved = std::find_if(side.added.begin(), side.added.end(), [&](const auto& added) {
      return SameText(added.second, base[row]);
    });
    if (moved == side.added.end()) continue;
    side.at_base_row[row] = base[row];
    side.added.erase(moved);
  }
  return side;
}

}  // namespace

TextMerge MergeTexts(const TextRows& base, const TextRows& ours, const TextRows& theirs) {
  const TheirSide side = AlignTheirs(base, theirs);
  TextMerge merge;
  merge.entries = ours;
  // Theirs' texts that need a row of their own, in theirs' order.
  struct ToPlace {
    std::size_t their_order;
    std::string_view text;
    std::size_t own_row;  // the row ours holds, for a change made on both sides; kRows: none
  };
  std::vector<ToPlace> to_place;
  for (const auto& [order, text] : side.added) to_place.push_back({order, text, kRows});
  for (std::size_t i = 0; i < kRows; ++i) {
    const std::string_view t = side.at_base_row[i];
    merge.base[i] = t;
    if (SameText(t, base[i])) continue;  // theirs left the row alone
    merge.touched.push_back(static_cast<int>(i + 1));
    if (SameText(ours[i], base[i])) {
      merge.entries[i] = t;
    } else if (!SameText(ours[i], t)) {
      merge.base[i] = {};  // theirs' text lives where it is put
      // Placed among theirs' additions by where its row stood in theirs.
      if (!t.empty()) to_place.push_back({i, t, i});
    }
  }
  std::stable_sort(to_place.begin(), to_place.end(), [](const ToPlace& a, const ToPlace& b) {
    return a.their_order < b.their_order;
  });
  for (auto& [order, text, own_row] : to_place) {
    std::size_t row = kRows;
    // A text ours already put in a row of its own is there once.
    for (std::size_t i = 0; i < kRows && row == kRows; ++i)
      if (SameText(merge.entries[i], text) && !SameText(merge.base[i], text) &&
          !SameText(ours[i], base[i]))
        row = i;
    if (row < kRows) {
      merge.base[row] = text;
      continue;
    }
    for (std::size_t i = 0; i < kRows && row == kRows; ++i)
      if (merge.entries[i].empty() && merge.base[i].empty()) row = i;
    for (std::size_t i = 0; i < kRows && row == kRows; ++i)
      if (merge.entries[i].empty()) row = i;
    if (row == kRows) {
      merge.unplaced.push_back(text);
      continue;
    }
    merge.entries[row] = text;
    merge.base[row] = text;
    if (own_row < kRows && row != own_row) merge.placed.push_back(static_cast<int>(row + 1));
    merge.touched.push_back(static_cast<int>(row + 1));
  }
  std::sort(merge.touched.begin(), merge.touched.end());
  merge.touched.erase(std::unique(merge.touched.begin(), merge.touched.end()), merge.touched.end());
  return merge;
}

EntryMerge MergeEntries(const EntryArray& base, const EntryArray& ours, const EntryArray& theirs) {
  const TextMerge texts = MergeTexts(ViewsOf(base), ViewsOf(ours), ViewsOf(theirs));
  EntryMerge merge;
  for (std::size_t i = 0; i < kRows; ++i) {
    merge.entries[i] = texts.entries[i];
    merge.base[i] = texts.base[i];
  }
  merge.unplaced.assign(texts.unplaced.begin(), texts.unplaced.end());
  merge.placed = texts.placed;
  merge.touched = texts.touched;
  return merge;
}

}  // namespace vemo
