/*
 * Takes an EntryHistory through records, undos, redos and forgets, and checks which steps it hands
 * back. Each call builds on the ones before it, so their order matters.
 */
#include "store/entry_history.h"

#include <gtest/gtest.h>

namespace vemo {
namespace {

TEST(EntryHistory, StepsGoBackAndForthAndANewChangeEndsTheRedo) {
  EntryHistory history;
  EXPECT_FALSE(history.Undo());
  history.Record(1, "a", "a");  // no change, no step
  EXPECT_FALSE(history.Undo());
  history.Record(1, "a", "b");
  history.Record(2, "x", "");
  EXPECT_EQ(history.Undo()->entry, 2);
  EXPECT_EQ(*history.Undo()->before, "a");
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(*history.Redo()->after, "b");
  // Entry 2's undone step still waits to be redone here, and this record drops it.
  history.Record(3, "", "new");
  EXPECT_FALSE(history.Redo());
  EXPECT_EQ(history.Undo()->entry, 3);
  EXPECT_EQ(history.Undo()->entry, 1);
  EXPECT_FALSE(history.Undo());
}

TEST(EntryHistory, ForgettingAnEntryDropsItsStepsAndKeepsTheOthersInOrder) {
  EntryHistory history;
  history.Record(1, "a", "a1");
  history.Record(2, "b", "b1");
  history.Record(1, "a1", "a2");
  history.Record(3, "c", "c1");
  EXPECT_EQ(history.Undo()->entry, 3);  // undone: redo can make it again
  // Takes out the first and third steps, on either side of entry 2's.
  history.Forget(1);
  EXPECT_EQ(*history.Redo()->after, "c1");
  EXPECT_EQ(history.Undo()->entry, 3);
  const auto step = history.Undo();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->entry, 2);
  EXPECT_EQ(*step->before, "b");
  EXPECT_EQ(*step->after, "b1");
  EXPECT_FALSE(history.Undo());
  // Both remaining steps are undone by now, so this one is dropped from the redo side.
  history.Forget(3);
  EXPECT_EQ(history.Redo()->entry, 2);
  EXPECT_FALSE(history.Redo());
}

}  // namespace
}  // namespace vemo
