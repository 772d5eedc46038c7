/*
 * Checks MergeEntries, which merges our rows and theirs against a common base. Lists are written
 * as strings with '|' between rows: Rows makes an EntryArray of one, and Text turns a merged list
 * back. One table serves two tests, the first for each merge's result, the second for merging that
 * result with the same theirs again; a last test covers the touched rows.
 */
#include "store/entry_merge.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/case_table.h"

namespace vemo {
namespace {

// "A|B||C": rows 1 to 4, the others empty.
EntryArray Rows(const std::string& text) {
  EntryArray rows{};
  std::size_t i = 0;
  std::stringstream in(text);
  for (std::string row; std::getline(in, row, '|') && i < rows.size();) rows[i++] = row;
  return rows;
}

// Empty rows at the end are left out, while those before a text stay as bare separators: with row
// 1 cleared, a list reads "|B|Z".
std::string Text(const EntryArray& rows) {
  std::size_t last = rows.size();
  while (last > 0 && rows[last - 1].empty()) --last;
  std::string text;
  for (std::size_t i = 0; i < last; ++i) text += (i ? "|" : "") + rows[i];
  return text;
}

// Thirteen filled rows, so nothing can be added. Cut at its last '|' it has twelve, which leaves
// room for one addition.
std::string Full(const std::string& first) {
  std::string text = first;
  for (int n = 2; n <= 13; ++n) text += "|t" + std::to_string(n);
  return text;
}

struct Case {
  const char* what;
  std::string base, ours, theirs;
  std::string merged;
  std::vector<std::string> unplaced;
  // Rows, counted from 1, that took their text of a clash: X and Y for the same B give A|X|Y and
  // row 3.
  std::vector<int> placed;
};

const Case kCases[] = {
    {"nothing changed", "A|B", "A|B", "A|B", "A|B", {}, {}},
    {"theirs added", "A|B", "A|B", "A|B|C", "A|B|C", {}, {}},
    {"theirs added, ours edited", "A|B", "X|B", "A|B|C", "X|B|C", {}, {}},
    {"each edited another row", "A|B|C", "A|X|C", "A|B|Y", "A|X|Y", {}, {}},
    {"both edited a row alike", "A|B", "A|X", "A|X", "A|X", {}, {}},
    {"both edited a row differently", "A|B", "A|X", "A|Y", "A|X|Y", {}, {3}},
    {"the other side cleared row 1, lines moved up", "A|B|C", "A|B|Z", "B|C", "|B|Z", {}, {}},
    {"theirs removed a row ours edited", "A|B", "X|B", "B", "X|B", {}, {}},
    {"theirs removed a row, ours edited another", "A|B|C", "A|X|C", "A|C", "A|X|C", {}, {}},
    {"ours cleared a row theirs kept, theirs added", "A|B", "|B", "A|B|C", "|B|C", {}, {}},
    {"ours cleared a row theirs edited", "A|B", "|B", "Y|B", "Y|B", {}, {}},
    {"both added the same text", "A", "A|X", "A|X", "A|X", {}, {}},
    {"both added different texts", "A", "A|X", "A|Y", "A|X|Y", {}, {}},
    {"theirs reordered", "A|B|C", "A|B|C", "C|A|B", "A|B|C", {}, {}},
    {"blanks count as text", "A", "A", "A|  ", "A|  ", {}, {}},
    {"a full list: theirs' change has no room",
     Full("A"),
     Full("X"),
     Full("Y"),
     Full("X"),
     {"Y"},
     {}},
    {"the last row: ours and theirs both added",
     Full("A").substr(0, Full("A").rfind('|')),
     Full("A").substr(0, Full("A").rfind('|')) + "|O",
     Full("A").substr(0, Full("A").rfind('|')) + "|T",
     Full("A").substr(0, Full("A").rfind('|')) + "|O",
     {"T"},
     {}},
    {"duplicates line up", "A|A|B", "A|X|B", "A|A|B|A", "A|X|B|A", {}, {}},
};

TEST(MergeEntries, TakesOneSidedChangesAndKeepsBothOfAClash) {
  ForEachCase(kCases, [](const Case& c) {
    const EntryMerge merge = MergeEntries(Rows(c.base), Rows(c.ours), Rows(c.theirs));
    EXPECT_EQ(Text(merge.entries), c.merged);
    EXPECT_EQ(merge.unplaced, c.unplaced);
    EXPECT_EQ(merge.placed, c.placed);
  });
}

// The merged list against the same file again: the second merge finds
// nothing new, so a change is never taken twice.
TEST(MergeEntries, TheSameFileMergedAgainChangesNothing) {
  ForEachCase(kCases, [](const Case& c) {
    const EntryMerge first = MergeEntries(Rows(c.base), Rows(c.ours), Rows(c.theirs));
    // Takes the base the first merge returned: against the case's own, X and Y would still both
    // differ from B, a clash again.
    const EntryMerge again = MergeEntries(first.base, first.entries, Rows(c.theirs));
    EXPECT_EQ(Text(again.entries), Text(first.entries));
    EXPECT_TRUE(again.placed.empty());
    EXPECT_TRUE(again.touched.empty());
  });
}

TEST(MergeEntries, NamesTheRowsTheirsChanged) {
  const EntryMerge merge = MergeEntries(Rows("A|B|C"), Rows("A|X|C"), Rows("A|Y|D|E"));
  // Their Y clashes with our X, so row 2 keeps X and Y goes to row 4; D replaces the C we left
  // alone. Row 2 counts as touched though its text is ours.
  EXPECT_EQ(Text(merge.entries), "A|X|D|Y|E");
  EXPECT_EQ(merge.touched, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(merge.placed, (std::vector<int>{4}));
}

}  // namespace
}  // namespace vemo
