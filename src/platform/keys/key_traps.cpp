#include "platform/keys/key_traps.h"

namespace vemo {

void KeyTraps::TurnOn(Trap trap) {
  Pump();
  Slot& t = traps_[Index(trap)];
  // While the trap's own handler runs, turning it on changes nothing: it
  // becomes on anyway when the handler returns.
  if (!t.running) t.state = TrapState::kOn;
}

void KeyTraps::Hold(Trap trap) {
  Pump();
  Slot& t = traps_[Index(trap)];
  t.state = TrapState::kHeld;
  t.running = false;
}

void KeyTraps::TurnOff(Trap trap) {
  Pump();
  Slot& t = traps_[Index(trap)];
  t.state = TrapState::kOff;
  t.pressed = false;
  t.running = false;
}

void KeyTraps::Bind(Trap trap, Handler handler) {
  traps_[Index(trap)].handler = std::move(handler);
}

bool KeyTraps::Press(Trap trap) {
  Slot& t = traps_[Index(trap)];
  if (t.state == TrapState::kOff && !t.running) return false;
  t.pressed = true;
  return true;
}

void KeyTraps::Service() {
  Pump();
  for (Slot& t : traps_) {
    if (t.state != TrapState::kOn || !t.pressed || !t.handler) continue;
    t.pressed = false;
    t.running = true;
    t.state = TrapState::kHeld;
    Handler handler = t.handler;  // the handler may rebind its own trap
    handler();
    if (t.running) {
      t.running = false;
      t.state = TrapState::kOn;
    }
  }
}

bool KeyTraps::AnyPressPending() const {
  for (const Slot& t : traps_)
    if (t.pressed && t.handler && t.state != TrapState::kOff) return true;
  return false;
}

}  // namespace vemo
