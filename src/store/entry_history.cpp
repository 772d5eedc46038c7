/*
 * Keeps the steps in one vector split by done_, those before it open to undo and those from it on
 * to redo, so Undo and Redo only move that mark and return a copy.
 */
#include "store/entry_history.h"

namespace vemo {

void EntryHistory::Record(int entry, SharedText before, SharedText after) {
  if (*before == *after) return;
  steps_.resize(done_);
  steps_.push_back({entry, std::move(before), std::move(after)});
  done_ = steps_.size();
}

void EntryHistory::Record(int entry, std::string before, std::string after) {
  Record(entry, std::make_shared<const std::string>(std::move(before)),
         std::make_shared<const std::string>(std::move(after)));
}

std::optional<EntryHistory::Change> EntryHistory::Undo() {
  if (done_ == 0) return std::nullopt;
  return steps_[--done_];
}

std::optional<EntryHistory::Change> EntryHistory::Redo() {
  if (done_ == steps_.size()) return std::nullopt;
  return steps_[done_++];
}

// Compacts in place, keeping the order, and recounts done_ from the kept steps that were in
// effect: with steps of entries 2, 5, 2 and done_ 2, Forget(2) leaves the step of 5 and done_ 1.
void EntryHistory::Forget(int entry) {
  std::size_t kept = 0, kept_done = 0;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].entry == entry) continue;
    if (i < done_) ++kept_done;
    if (kept != i) steps_[kept] = std::move(steps_[i]);
    ++kept;
  }
  steps_.resize(kept);
  done_ = kept_done;
}

void EntryHistory::Clear() {
  steps_.clear();
  done_ = 0;
}

}  // namespace vemo
