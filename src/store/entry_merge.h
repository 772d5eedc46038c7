// The merge of another program's change to the list with the changes made
// here and not saved yet: a three-way merge over the sequence of entries.
//
//   base    the entries as last loaded, row for row
//   ours    the entries in memory: base with the rows F1 and F4 changed
//   theirs  the entries of the file now, as a load reads them
//
// Ours keeps its rows, so base and ours are compared row by row. Theirs may
// have moved everything (its empty lines move up, a sync tool or an editor
// may reorder), so base and theirs are aligned as sequences: the longest
// run of texts both hold in the same order stands still, and what lies
// between is a text theirs changed (paired in order), removed or added; a
// text removed in one place and added in another has only moved.
//
//   only theirs changed a row   the row takes theirs' text (or empties)
//   only ours changed a row     the row keeps ours
//   both, alike                 the row keeps it
//   both, differently           ours stays in its row; theirs' text goes
//                               to the first empty entry
//   theirs added a text         it goes to the first empty entry
//
// An empty entry is one empty on both sides, else one ours emptied. A text
// of theirs ours already holds in a row it changed is not put in twice.
// Where no entry is empty, theirs' text is handed back as unplaced, for the
// caller to keep elsewhere: nothing typed on either side is dropped.
//
// The merge works on views of the texts where the caller holds them, so
// that a large text is never copied to be merged: every text it gives is
// one of the views it was given, whole.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/list_codec.h"

namespace vemo {

struct EntryMerge {
  EntryArray entries{};
  // Theirs as the merged rows hold it: what to merge the next change of the
  // file against.
  EntryArray base{};
  std::vector<std::string> unplaced;
  // Rows (1 to 13) that hold a text of theirs put there because its own
  // row held ours.
  std::vector<int> placed;
  // Rows whose text theirs changed or put there.
  std::vector<int> touched;
};

EntryMerge MergeEntries(const EntryArray& base, const EntryArray& ours, const EntryArray& theirs);

// The same merge, as views of the texts given.
struct TextMerge {
  TextRows entries{};
  TextRows base{};
  std::vector<std::string_view> unplaced;
  std::vector<int> placed;
  std::vector<int> touched;
};

TextMerge MergeTexts(const TextRows& base, const TextRows& ours, const TextRows& theirs);

// Whether two views show the same text. Views of one held text are equal
// without reading through it: a large text is compared with itself often.
inline bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.data() == b.data() || a == b);
}

}  // namespace vemo
