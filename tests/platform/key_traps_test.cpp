/*
 * Exercises numbered key traps that are off, on or held, each with a handler bound to it. Press
 * only records the key and says whether the trap took it; the handler runs later, when Service is
 * called. While a handler runs its trap counts as held, which keeps it from being entered again,
 * and it goes back to on afterwards unless the handler chose otherwise. Handlers may call back
 * into the same KeyTraps object, and several tests depend on that.
 */
#include "platform/core/key_traps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemo {
namespace {

TEST(KeyTraps, InterceptsOnlyWhenOnHeldOrRunning) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything and get the
    // traps as an argument.
    void (*setup)(KeyTraps&);
    bool intercepted;
  };
  const Case cases[] = {
      {"off", [](KeyTraps&) {}, false},
      {"on", [](KeyTraps& t) { t.TurnOn(1); }, true},
      {"held", [](KeyTraps& t) { t.Hold(1); }, true},
      {"turned off again", [](KeyTraps& t) { t.TurnOn(1); t.TurnOff(1); }, false},
  };
  for (const Case& c : cases) {
    KeyTraps traps;
    c.setup(traps);
    EXPECT_EQ(traps.Press(1), c.intercepted) << c.name;
  }
}

TEST(KeyTraps, PressedOnceHoweverOftenAndServedOnce) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(3, [&] { ++runs; });
  traps.TurnOn(3);
  // A press is a flag and not a count, so three presses before Service give a single run.
  traps.Press(3);
  traps.Press(3);
  traps.Press(3);
  traps.Service();
  traps.Service();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(traps.state(3), TrapState::kOn);
}

TEST(KeyTraps, HeldRemembersWithoutServingUntilTurnedOn) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(11, [&] { ++runs; });
  traps.Hold(11);
  // The press is kept while the trap is held, and turning the trap on later lets it be served.
  traps.Press(11);
  traps.Service();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(traps.pressed(11));
  traps.TurnOn(11);
  traps.Service();
  EXPECT_EQ(runs, 1);
}

TEST(KeyTraps, TurnOffForgetsThePress) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(2, [&] { ++runs; });
  traps.TurnOn(2);
  traps.Press(2);
  traps.TurnOff(2);
  // Turned on again to show that the press is really gone and wasn't just waiting for the trap to
  // come back.
  traps.TurnOn(2);
  traps.Service();
  EXPECT_EQ(runs, 0);
}

TEST(KeyTraps, ServesInAscendingOrderSkippingTrapsAnEarlierHandlerTurnedOffOrHeld) {
  KeyTraps traps;
  std::vector<int> order;
  traps.Bind(1, [&] {
    // Traps 3 and 4 are both pressed already when this handler changes them, so Service has to
    // look at each trap's state just before running it. That leaves 1, 2 and 5.
    order.push_back(1);
    traps.TurnOff(3);
    traps.Hold(4);
  });
  // The number is captured by value because each handler outlives its turn of the loop.
  for (int n : {2, 3, 4, 5}) traps.Bind(n, [&order, n] { order.push_back(n); });
  // Pressed from 5 down to 1, so the ascending result can't come from the order of the presses.
  for (int n : {5, 4, 3, 2, 1}) {
    traps.TurnOn(n);
    traps.Press(n);
  }
  traps.Service();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 5}));
}

TEST(KeyTraps, AKeyPressedDuringItsOwnHandlerRunsOnceMoreAfterIt) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(3, [&] {
    ++runs;
    EXPECT_TRUE(traps.running(3));
    EXPECT_EQ(traps.state(3), TrapState::kHeld);
    EXPECT_TRUE(traps.Press(3));  // intercepted while running
    traps.Service();              // nested service: not re-entered
  });
  traps.TurnOn(3);
  traps.Press(3);
  traps.Service();
  // The press made inside the handler is still pending here; it waits for the next Service and
  // doesn't run within this one.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(traps.state(3), TrapState::kOn);
  traps.Service();
  EXPECT_EQ(runs, 2);
}

TEST(KeyTraps, NestedServiceRunsOtherTrapsInsideAHandler) {
  KeyTraps traps;
  std::string log;
  traps.Bind(3, [&] {
    log += "3(";
    // Only trap 3 is blocked while its handler runs, so trap 2 is served between the two brackets.
    traps.Press(2);
    traps.Service();
    log += ")";
  });
  traps.Bind(2, [&] { log += "2"; });
  traps.TurnOn(2);
  traps.TurnOn(3);
  traps.Press(3);
  traps.Service();
  EXPECT_EQ(log, "3(2)");
}

TEST(KeyTraps, TurnOnDuringOwnHandlerIsDeferredAndOffOrHoldInsideItStays) {
  struct Case {
    const char* name;
    void (*inside)(KeyTraps&);
    TrapState after;
  };
  const Case cases[] = {
      {"turn on", [](KeyTraps& t) { t.TurnOn(1); }, TrapState::kOn},
      {"turn off", [](KeyTraps& t) { t.TurnOff(1); }, TrapState::kOff},
      {"hold", [](KeyTraps& t) { t.Hold(1); }, TrapState::kHeld},
  };
  for (const Case& c : cases) {
    KeyTraps traps;
    TrapState during = TrapState::kOff;
    traps.Bind(1, [&] {
      c.inside(traps);
      during = traps.state(1);
    });
    traps.TurnOn(1);
    traps.Press(1);
    traps.Service();
    // Turning the trap on inside its own handler takes effect only when the handler returns; until
    // then the state still reads as held.
    if (c.after == TrapState::kOn) {
      EXPECT_EQ(during, TrapState::kHeld) << c.name;
    }
    EXPECT_EQ(traps.state(1), c.after) << c.name;
  }
}

TEST(KeyTraps, PumpRunsBeforeEveryStateChangeAndService) {
  KeyTraps traps;
  int pumps = 0;
  traps.SetPump([&] { ++pumps; });
  traps.TurnOn(1);
  traps.Hold(1);
  traps.TurnOff(1);
  traps.Service();
  // One pump for each of the three state changes and one for Service.
  EXPECT_EQ(pumps, 4);
}

TEST(KeyTraps, TrapNumbersByScanCode) {
  // The result 0 means that the scan code has no trap. The first run ends at 0x3F, so 0x40 already
  // gives 0.
  const std::pair<std::uint8_t, int> cases[] = {
      {0x3B, 1}, {0x3C, 2}, {0x3D, 3}, {0x3E, 4}, {0x3F, 5}, {0x48, 11}, {0x50, 14},
      {0x40, 0}, {0x4B, 0}, {0x4D, 0}, {0x47, 0},
  };
  for (auto [scan_code, trap] : cases) EXPECT_EQ(KeyTraps::TrapForScan(scan_code), trap) << int(scan_code);
}

}  // namespace
}  // namespace vemo
