// When decoded keys go on to the traps and the keyboard: one at a time when
// they came bunched, at once when they came typed apart.
#include "platform/keys/key_arrivals.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vemo {
namespace {

const KeyEvent kDown = KeyEvent::Extended(scan::kDown);
const KeyEvent kF4 = KeyEvent::Extended(scan::kF4);
const KeyEvent kF1 = KeyEvent::Extended(scan::kF1);

TEST(KeyArrivals, ABurstGoesOnOneKeyPerWait) {
  KeyArrivals arrivals;
  arrivals.Add({kDown, kF4, kF1}, 1000);
  EXPECT_EQ(arrivals.TakeIfReady(1000), kDown);
  EXPECT_EQ(arrivals.TakeIfReady(1000), std::nullopt) << "the rest waits for the program";
  EXPECT_EQ(arrivals.TakeAtWait(1001), kF4);
  EXPECT_EQ(arrivals.TakeIfReady(1001), std::nullopt);
  EXPECT_EQ(arrivals.TakeAtWait(1002), kF1);
  EXPECT_EQ(arrivals.TakeAtWait(1003), std::nullopt);
  EXPECT_TRUE(arrivals.empty());
}

// A key read on its own while the program still works on the one before:
// bunched on the link when it follows closely, typed during the work (a page
// being printed) when it comes well after.
TEST(KeyArrivals, ALoneKeyWaitsOnlyWhenItFollowsTheOneBeforeClosely) {
  struct Case {
    std::int64_t after_ms;
    bool at_once;
  };
  const Case cases[] = {
      {0, false},
      {1, false},
      {KeyArrivals::kTypedApartMs - 1, false},
      {KeyArrivals::kTypedApartMs, true},
      {2000, true},
  };
  for (const Case& c : cases) {
    KeyArrivals arrivals;
    arrivals.Add({kDown}, 1000);
    ASSERT_EQ(arrivals.TakeIfReady(1000), kDown);
    arrivals.Add({kF4}, 1000 + c.after_ms);
    const std::optional<KeyEvent> taken = arrivals.TakeIfReady(1000 + c.after_ms);
    EXPECT_EQ(taken.has_value(), c.at_once) << c.after_ms << " ms after";
    if (!c.at_once) {
      EXPECT_EQ(arrivals.TakeAtWait(1000 + c.after_ms), kF4);
    }
  }
}

TEST(KeyArrivals, AKeyTypedApartStillQueuesBehindKeysWaiting) {
  KeyArrivals arrivals;
  arrivals.Add({kDown, kDown}, 1000);
  ASSERT_EQ(arrivals.TakeIfReady(1000), kDown);
  arrivals.Add({kF4}, 3000);
  EXPECT_EQ(arrivals.TakeIfReady(3000), std::nullopt) << "the second Down comes first";
  EXPECT_EQ(arrivals.TakeAtWait(3000), kDown);
  EXPECT_EQ(arrivals.TakeAtWait(3001), kF4);
}

// Keys that keep coming faster than they are taken never let the queue run
// empty; the taken ones are let go on the way, and every key still comes
// out once, in its order.
TEST(KeyArrivals, AQueueThatNeverRunsEmptyKeepsEveryKeyInOrder) {
  const KeyEvent keys[] = {kDown, kF4, kF1};
  KeyArrivals arrivals;
  std::size_t added = 0, taken = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<KeyEvent> batch(3);
    for (KeyEvent& key : batch) key = keys[added++ % 3];
    arrivals.Add(batch, 1000);
    for (int k = 0; k < 2; ++k) {
      const std::optional<KeyEvent> key = arrivals.TakeAtWait(1000);
      ASSERT_EQ(key, keys[taken++ % 3]) << "key " << taken;
    }
  }
  while (const std::optional<KeyEvent> key = arrivals.TakeAtWait(1000))
    ASSERT_EQ(key, keys[taken++ % 3]) << "key " << taken;
  EXPECT_EQ(taken, added);
  EXPECT_TRUE(arrivals.empty());
}

}  // namespace
}  // namespace vemo
