/*
 * Keeps a state and one remembered press for each key trap. Press only records; Service runs the
 * handlers, in ascending trap order, for traps that are on and pressed.
 */
#include "platform/core/key_traps.h"

#include "platform/core/key_event.h"

namespace vemo {

int KeyTraps::TrapForScan(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::kF1: return 1;
    case scan::kF2: return 2;
    case scan::kF3: return 3;
    case scan::kF4: return 4;
    case scan::kF5: return 5;
    case scan::kUp: return 11;
    case scan::kDown: return 14;
    default: return 0;
  }
}

std::size_t KeyTraps::Index(int trap) {
  // Numbers out of range share slot 0, which Press refuses and Service skips, so binding or
  // switching them has no effect.
  return (trap >= 1 && trap <= kMaxTrap) ? static_cast<std::size_t>(trap) : 0;
}

void KeyTraps::TurnOn(int trap) {
  Pump();
  Trap& t = traps_[Index(trap)];
  // While the trap's own handler runs, turning it on changes nothing: it
  // becomes on anyway when the handler returns.
  if (!t.running) t.state = TrapState::kOn;
}

void KeyTraps::Hold(int trap) {
  Pump();
  Trap& t = traps_[Index(trap)];
  t.state = TrapState::kHeld;
  // Tells a Service call that is running this handler not to turn the trap on again afterwards.
  t.running = false;
}

void KeyTraps::TurnOff(int trap) {
  Pump();
  Trap& t = traps_[Index(trap)];
  t.state = TrapState::kOff;
  t.pressed = false;
  t.running = false;
}

void KeyTraps::Bind(int trap, Handler handler) { traps_[Index(trap)].handler = std::move(handler); }

bool KeyTraps::Press(int trap) {
  if (trap < 1 || trap > kMaxTrap) return false;
  Trap& t = traps_[Index(trap)];
  if (t.state == TrapState::kOff && !t.running) return false;
  // A flag, not a count: three presses before the next Service run the handler once.
  t.pressed = true;
  return true;
}

void KeyTraps::Service() {
  Pump();
  for (int n = 1; n <= kMaxTrap; ++n) {
    Trap& t = traps_[Index(n)];
    if (t.state != TrapState::kOn || !t.pressed || !t.handler) continue;
    t.pressed = false;
    t.running = true;
    // Held during its own handler, so a nested Service cannot start it again; a press meanwhile is
    // kept for a later Service.
    t.state = TrapState::kHeld;
    Handler handler = t.handler;  // the handler may rebind its own trap
    handler();
    // Still set unless the handler held or turned off its own trap, in which case that choice
    // stands.
    if (t.running) {
      t.running = false;
      t.state = TrapState::kOn;
    }
  }
}

bool KeyTraps::AnyPressPending() const {
  for (const Trap& t : traps_)
    if (t.pressed && t.handler && t.state != TrapState::kOff) return true;
  return false;
}

}  // namespace vemo
