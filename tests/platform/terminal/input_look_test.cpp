#include "platform/terminal/input_look.h"

#include <gtest/gtest.h>

namespace vemo {
namespace {

using std::chrono::microseconds;

// Input found empty stands for a look only for a moment: a key typed
// after it must be seen by the next look once that moment is over.
TEST(InputLook, EmptyStandsOnlyForAMoment) {
  const InputLook::Clock::time_point at{};
  struct Case {
    microseconds later;
    bool fresh;
  };
  const Case cases[] = {{microseconds(0), true},
                        {microseconds(999), true},
                        {microseconds(1000), false},
                        {microseconds(50000), false}};
  for (const Case& c : cases) {
    InputLook look;
    look.SawEmpty(at);
    EXPECT_EQ(look.FreshlyEmpty(at + c.later), c.fresh) << c.later.count() << " us";
    EXPECT_FALSE(look.Ready());
  }
}

TEST(InputLook, ReadyAndForgottenNeverCountAsEmpty) {
  const InputLook::Clock::time_point at{};
  InputLook look;
  EXPECT_FALSE(look.FreshlyEmpty(at));  // nothing looked at yet
  look.SawEmpty(at);
  look.SawReady();
  EXPECT_TRUE(look.Ready());
  EXPECT_FALSE(look.FreshlyEmpty(at));
  look.Forget();
  EXPECT_FALSE(look.Ready());
  EXPECT_FALSE(look.FreshlyEmpty(at));
}

}  // namespace
}  // namespace vemo
