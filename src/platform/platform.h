// The services everything above the platform uses, composed in one object:
// the cell grid and console, the keyboard and key traps fed from the
// terminal, the clock, the files and the printer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/key_decoder.h"
#include "platform/key_traps.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/terminal.h"

namespace vemo {

// Thrown from a service point when a stop signal has arrived; the shell
// saves the entries and ends with 128 + signal.
struct StopRequested {
  int signal_number;
};

class Platform {
 public:
  Platform(Terminal& terminal, Clock& clock, FileSystem& files, PrinterPort& printer,
           int escape_delay_ms = KeyDecoder::kDefaultEscapeDelayMs);
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  CellGrid& grid() { return grid_; }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }
  KeyTraps& traps() { return traps_; }
  KeyDecoder& decoder() { return decoder_; }
  Clock& clock() { return clock_; }
  FileSystem& files() { return files_; }
  PrinterPort& printer() { return printer_; }
  Terminal& terminal() { return terminal_; }

  // Takes pending terminal input: each key goes to its trap when the trap
  // intercepts it, else into the keyboard queue.
  void PumpInput();

  // Shows the grid and sleeps until input arrives or timeout_ms passes
  // (-1: until input). Returns at once when a key is already waiting to be
  // read or a remembered press is due, so nothing is ever slept through.
  void WaitForInput(int timeout_ms = -1);

  // Shows the grid now: one step of an animation.
  void PresentFrame();

  // Waits the given time while serving the key traps. Only time spent
  // waiting here counts: a handler run from inside the pause does not use
  // up the pause.
  void Pause(std::int64_t milliseconds);

  // What a click at a screen cell means: the key it acts as, or nothing.
  // Without a route mouse reports are dropped.
  using MouseRoute = std::function<std::optional<KeyEvent>(const MouseReport&)>;
  void SetMouseRoute(MouseRoute route) { mouse_route_ = std::move(route); }

  // Stops honouring stop signals by throwing (during the final save).
  void SetStopSignalsDeferred(bool deferred) { stops_deferred_ = deferred; }

 private:
  Terminal& terminal_;
  Clock& clock_;
  FileSystem& files_;
  PrinterPort& printer_;
  CellGrid grid_;
  Console console_{grid_};
  Keyboard keyboard_;
  KeyTraps traps_;
  KeyDecoder decoder_;
  bool RouteMouse(KeyEvent& key) const;

  std::vector<KeyEvent> decoded_;
  MouseRoute mouse_route_;
  int pending_stop_ = 0;
  bool stops_deferred_ = false;
};

}  // namespace vemo
