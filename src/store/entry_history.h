// The changes made to the entries during this run, for undo and redo.
//
// Each step is one entry's text before and after a change. Only a change
// that changed something is a step; a new change after some undos drops the
// steps that could have been redone. The history lives in memory and ends
// with the program: undo goes back as far as the entries as they were
// loaded. The texts are shared, not copied: a large text replaced is held
// once, by its step and by whatever else keeps it (the base of a merge).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemo {

// A text that several holders keep as one, never changed once made.
using SharedText = std::shared_ptr<const std::string>;

class EntryHistory {
 public:
  struct Change {
    int entry;  // 1 to 13
    SharedText before;
    SharedText after;
  };

  // Records a change; nothing when the text stays the same.
  void Record(int entry, SharedText before, SharedText after);
  void Record(int entry, std::string before, std::string after);
  // The change to take back, now counted as undone; nothing at the start.
  std::optional<Change> Undo();
  // The undone change to make again; nothing when none was undone.
  std::optional<Change> Redo();
  void Clear();
  // Drops every step of this entry: its row now holds a text that came
  // from elsewhere, which no undo may replace with one from before.
  void Forget(int entry);

 private:
  std::vector<Change> steps_;
  std::size_t done_ = 0;  // steps_[0, done_) are in effect
};

}  // namespace vemo
