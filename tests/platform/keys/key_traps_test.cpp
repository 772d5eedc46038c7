/*
 * Takes traps through their cycle: a handler is bound, the trap is turned on or held, a press is
 * recorded, and Service runs what is due. Press itself runs no handler, so the tests read counters
 * and logs that the handlers write through captured references. The later tests call back into the
 * same KeyTraps from inside a handler, where the running trap counts as held until its handler
 * returns. The last one checks the static mapping from scan codes to traps.
 */
#include "platform/keys/key_traps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_table.h"

namespace vemo {
namespace {

TEST(KeyTraps, InterceptsOnlyWhenOnHeldOrRunning) {
  struct Case {
    const char* name;
    void (*setup)(KeyTraps&);
    bool intercepted;
  };
  const Case cases[] = {
      {"off", [](KeyTraps&) {}, false},
      {"on", [](KeyTraps& t) { t.TurnOn(Trap::kF1); }, true},
      {"held", [](KeyTraps& t) { t.Hold(Trap::kF1); }, true},
      {"turned off again",
       [](KeyTraps& t) {
         t.TurnOn(Trap::kF1);
         t.TurnOff(Trap::kF1);
       },
       false},
  };
  for (const Case& c : cases) {
    KeyTraps traps;
    c.setup(traps);
    // The running case is checked from inside a handler, in the test of a key pressed during its
    // own handler.
    EXPECT_EQ(traps.Press(Trap::kF1), c.intercepted) << c.name;
  }
}

TEST(KeyTraps, PressedOnceHoweverOftenAndServedOnce) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(Trap::kF3, [&] { ++runs; });
  traps.TurnOn(Trap::kF3);
  traps.Press(Trap::kF3);
  traps.Press(Trap::kF3);
  traps.Press(Trap::kF3);
  // Three presses leave one mark. The first Service uses it up, so the second finds nothing and
  // runs stays 1.
  traps.Service();
  traps.Service();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(traps.state(Trap::kF3), TrapState::kOn);
}

TEST(KeyTraps, HeldRemembersWithoutServingUntilTurnedOn) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(Trap::kUp, [&] { ++runs; });
  traps.Hold(Trap::kUp);
  traps.Press(Trap::kUp);
  traps.Service();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(traps.pressed(Trap::kUp));
  traps.TurnOn(Trap::kUp);
  traps.Service();
  EXPECT_EQ(runs, 1);
}

TEST(KeyTraps, TurnOffForgetsThePress) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(Trap::kF2, [&] { ++runs; });
  traps.TurnOn(Trap::kF2);
  traps.Press(Trap::kF2);
  // Turning off drops the mark, so the trap turned on again starts with nothing to serve.
  traps.TurnOff(Trap::kF2);
  traps.TurnOn(Trap::kF2);
  traps.Service();
  EXPECT_EQ(runs, 0);
}

TEST(KeyTraps, ServesInAscendingOrderSkippingTrapsAnEarlierHandlerTurnedOffOrHeld) {
  KeyTraps traps;
  std::vector<int> order;
  traps.Bind(Trap::kF1, [&] {
    order.push_back(1);
    // All five are pressed by now, so Service must look at each trap's state when it reaches it: 3
    // has lost its press and 4 is held, which leaves 1, 2, 5.
    traps.TurnOff(Trap::kF3);
    traps.Hold(Trap::kF4);
  });
  for (Trap n : {Trap::kF2, Trap::kF3, Trap::kF4, Trap::kF5})
    traps.Bind(n, [&order, n] { order.push_back(static_cast<int>(n)); });
  // Pressed in descending order, so the ascending result can't come from the order of the presses.
  for (Trap n : {Trap::kF5, Trap::kF4, Trap::kF3, Trap::kF2, Trap::kF1}) {
    traps.TurnOn(n);
    traps.Press(n);
  }
  traps.Service();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 5}));
}

TEST(KeyTraps, AKeyPressedDuringItsOwnHandlerRunsOnceMoreAfterIt) {
  KeyTraps traps;
  int runs = 0;
  traps.Bind(Trap::kF3, [&] {
    ++runs;
    EXPECT_TRUE(traps.running(Trap::kF3));
    EXPECT_EQ(traps.state(Trap::kF3), TrapState::kHeld);
    EXPECT_TRUE(traps.Press(Trap::kF3));  // intercepted while running
    traps.Service();                      // nested service: not re-entered
  });
  traps.TurnOn(Trap::kF3);
  traps.Press(Trap::kF3);
  traps.Service();
  // The press made inside the handler stays pending: neither the nested Service nor the rest of
  // the outer one runs it, only the next call does.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(traps.state(Trap::kF3), TrapState::kOn);
  traps.Service();
  EXPECT_EQ(runs, 2);
}

TEST(KeyTraps, NestedServiceRunsOtherTrapsInsideAHandler) {
  KeyTraps traps;
  std::string log;
  traps.Bind(Trap::kF3, [&] {
    log += "3(";
    // The closing bracket is logged after the nested Service, so "3(2)" shows that 2 ran inside
    // 3's handler, not after it.
    traps.Press(Trap::kF2);
    traps.Service();
    log += ")";
  });
  traps.Bind(Trap::kF2, [&] { log += "2"; });
  traps.TurnOn(Trap::kF2);
  traps.TurnOn(Trap::kF3);
  traps.Press(Trap::kF3);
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
      {"turn on", [](KeyTraps& t) { t.TurnOn(Trap::kF1); }, TrapState::kOn},
      {"turn off", [](KeyTraps& t) { t.TurnOff(Trap::kF1); }, TrapState::kOff},
      {"hold", [](KeyTraps& t) { t.Hold(Trap::kF1); }, TrapState::kHeld},
  };
  ForEachCase(cases, [&](const Case& c) {
    KeyTraps traps;
    TrapState during = TrapState::kOff;
    traps.Bind(Trap::kF1, [&] {
      c.inside(traps);
      during = traps.state(Trap::kF1);
    });
    traps.TurnOn(Trap::kF1);
    traps.Press(Trap::kF1);
    traps.Service();
    // A TurnOn inside the handler still reads as held there and shows only after the return. Off
    // or hold must outlast that return, which otherwise turns the trap on again.
    if (c.after == TrapState::kOn) {
      EXPECT_EQ(during, TrapState::kHeld);
    }
    EXPECT_EQ(traps.state(Trap::kF1), c.after);
  });
}

TEST(KeyTraps, PumpRunsBeforeEveryStateChangeAndService) {
  KeyTraps traps;
  int pumps = 0;
  traps.SetPump([&] { ++pumps; });
  traps.TurnOn(Trap::kF1);
  traps.Hold(Trap::kF1);
  traps.TurnOff(Trap::kF1);
  traps.Service();
  // Three state changes and one Service make 4, though no trap is bound or pressed.
  EXPECT_EQ(pumps, 4);
}

TEST(KeyTraps, TrapNumbersByScanCode) {
  const std::pair<std::uint8_t, int> cases[] = {
      {0x3B, 1},  {0x3C, 2}, {0x3D, 3}, {0x3E, 4}, {0x3F, 5}, {0x48, 11},
      {0x50, 14}, {0x40, 0}, {0x4B, 0}, {0x4D, 0}, {0x47, 0},
  };
  for (auto [scan_code, number] : cases) {
    const std::optional<Trap> trap = KeyTraps::TrapForScan(scan_code);
    // 0 stands for no trap. The cast prints the code as a number, since a std::uint8_t streams as
    // a character.
    EXPECT_EQ(trap ? static_cast<int>(*trap) : 0, number) << int(scan_code);
  }
}

}  // namespace
}  // namespace vemo
