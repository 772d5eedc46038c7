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
  EXPECT_EQ(history.Undo()->before, "a");
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(history.Redo()->after, "b");
  history.Record(3, "", "new");
  EXPECT_FALSE(history.Redo());
  EXPECT_EQ(history.Undo()->entry, 3);
  EXPECT_EQ(history.Undo()->entry, 1);
  EXPECT_FALSE(history.Undo());
}

}  // namespace
}  // namespace vemo
