// The key traps: per trap number a state (off, on, held), a one-bit pressed
// flag, a running mark and a bound handler.
//
// A press of a key whose trap is on or held, or whose handler is running, is
// intercepted: it sets the pressed flag and never reaches the keyboard queue.
// Handlers run only at service points, which the program calls explicitly
// between the statements where behaviour depends on them.
//
// Every state change and every service point first pumps pending terminal
// input, so a key goes to its trap or to the queue by the trap's state at the
// moment it is looked at, as if it had been intercepted when it went down.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/keys/key_event.h"

namespace vemo {

// The keys that have a trap, by trap number: the numbers order the service
// (ascending) and are the ones the program's key table is written in.
enum class Trap : std::uint8_t {
  kF1 = 1,
  kF2 = 2,
  kF3 = 3,
  kF4 = 4,
  kF5 = 5,
  kUp = 11,
  kDown = 14
};

enum class TrapState : std::uint8_t { kOff, kOn, kHeld };

// The key of each trap, by its scan code: the one place a trap meets its key.
struct TrapKey {
  std::uint8_t scan_code;
  Trap trap;
};
inline constexpr TrapKey kTrapKeys[] = {
    {scan::kF1, Trap::kF1},     {scan::kF2, Trap::kF2}, {scan::kF3, Trap::kF3},
    {scan::kF4, Trap::kF4},     {scan::kF5, Trap::kF5}, {scan::kUp, Trap::kUp},
    {scan::kDown, Trap::kDown},
};

// The trap of a key, or nothing when it has none: only extended keys have
// traps, whatever their modifiers were.
constexpr std::optional<Trap> TrapForKey(const KeyEvent& key) {
  if (!key.extended()) return std::nullopt;
  for (const TrapKey& trap_key : kTrapKeys)
    if (trap_key.scan_code == key.code) return trap_key.trap;
  return std::nullopt;
}

class KeyTraps {
 public:
  static constexpr int kMaxTrap = 14;
  using Handler = std::function<void()>;

  // The trap of an extended key's scan code, or nothing when it has none.
  static constexpr std::optional<Trap> TrapForScan(std::uint8_t scan_code) {
    return TrapForKey(KeyEvent::Extended(scan_code));
  }

  // Called before every state change and service point to take in pending
  // terminal input.
  void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }

  void TurnOn(Trap trap);
  void Hold(Trap trap);
  void TurnOff(Trap trap);
  void Bind(Trap trap, Handler handler);

  // A press of the trap's key. Returns true when the trap intercepts it.
  bool Press(Trap trap);

  // A service point: runs the handler of every trap that is on, pressed and
  // bound, in ascending trap number, nested right here.
  void Service();

  // True when a remembered press will run a handler once its trap is on:
  // the program must not go to sleep while one is waiting.
  bool AnyPressPending() const;

  TrapState state(Trap trap) const { return traps_[Index(trap)].state; }
  bool pressed(Trap trap) const { return traps_[Index(trap)].pressed; }
  bool running(Trap trap) const { return traps_[Index(trap)].running; }

 private:
  struct Slot {
    TrapState state = TrapState::kOff;
    bool pressed = false;
    bool running = false;
    Handler handler;
  };
  static std::size_t Index(Trap trap) { return static_cast<std::size_t>(trap); }
  void Pump() {
    if (pump_) pump_();
  }

  std::array<Slot, kMaxTrap + 1> traps_{};  // by trap number; unused numbers stay off
  std::function<void()> pump_;
};

}  // namespace vemo
