// The services everything above the platform uses, composed in one object:
// the cell grid and console, the keyboard and key traps fed from the
// terminal, the clock, the files and the printer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/cell_grid.h"
#include "platform/core/clock.h"
#include "platform/core/console.h"
#include "platform/core/errors.h"
#include "platform/core/file_system.h"
#include "platform/core/list_watch.h"
#include "platform/core/printer_port.h"
#include "platform/core/terminal.h"
#include "platform/keys/key_arrivals.h"
#include "platform/keys/key_reader.h"
#include "platform/keys/key_traps.h"
#include "platform/keys/keyboard.h"

namespace vemo {

class Platform {
 public:
  // keys turns the terminal's bytes into keys: a KeyDecoder
  // (input/key_decoder.h), set up for the terminal before it is given here.
  Platform(Terminal& terminal, Clock& clock, FileSystem& files, PrinterPort& printer,
           KeyReader& keys);
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  CellGrid& grid() { return grid_; }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }
  KeyTraps& traps() { return traps_; }
  Clock& clock() { return clock_; }
  FileSystem& files() { return files_; }
  PrinterPort& printer() { return printer_; }

  // Takes pending terminal input. The decoded keys wait in arrival order;
  // when the program is ready for a key, the next one goes to its trap when
  // the trap intercepts it, else into the keyboard queue.
  void PumpInput();

  // Shows the grid and sleeps until input arrives or timeout_ms passes
  // (-1: until input). Returns at once when a key is already waiting to be
  // read or a remembered press is due, so nothing is ever slept through,
  // and when it can hand on the next of the keys that arrived together.
  void WaitForInput(int timeout_ms = -1);

  // Shows the grid now, as it is (the cleared screen at the end).
  void Present() { terminal_.Present(grid_); }
  // Shows the grid now: one step of an animation.
  void PresentFrame();

  // Waits the given time while serving the key traps. Only time spent
  // waiting here counts: a handler run from inside the pause does not use
  // up the pause.
  void Pause(std::int64_t milliseconds);

  // While the terminal is too small to show the screen, keys are dropped
  // unhandled: nobody can see what they would do. The key given here still
  // goes through (the main loop lets Escape save and quit), and the notice
  // shows hint, which says so.
  void SetKeyPassingNotice(std::optional<KeyEvent> key, std::string_view hint = {}) {
    key_passing_notice_ = key;
    passed_notice_ = false;
    terminal_.SetNoticeHint(hint);
  }
  // True when the key let through went through while the notice showed.
  bool KeyPassedNotice() const { return passed_notice_; }

  // What a mouse report at a screen cell means: the key or click it acts
  // as, or nothing.
  // Without a route mouse reports are dropped.
  using MouseRoute = std::function<std::optional<KeyEvent>(const MouseReport&)>;
  void SetMouseRoute(MouseRoute route) { mouse_route_ = std::move(route); }

  // The watch of the data file; its descriptor wakes the waits.
  void SetListWatch(ListWatch* watch);
  // The run is about to end (its last save begins): the watch stops, so
  // that letting it go costs the way out nothing. Resumed when the run goes
  // on after all; what the file went through meanwhile counts as a change.
  void SuspendListWatch();
  void ResumeListWatch();
  // Whether another program's write to the data file has come and settled
  // since the last call: a writer that writes in pieces is done once the
  // file has been quiet a moment. Reported once per change.
  bool TakeListChange();
  static constexpr int kListSettleMs = 40;
  // A writer that never stops is taken this long after it began.
  static constexpr int kListSettleAtMostMs = 120;

  // Stops honouring stop signals by throwing (during the final save).
  void SetStopSignalsDeferred(bool deferred) { stops_deferred_ = deferred; }

 private:
  // At a point where the program would wait: hands on the next waiting key.
  bool HandOnWaitingKey();
  void HandOn(KeyEvent key);

  Terminal& terminal_;
  Clock& clock_;
  FileSystem& files_;
  PrinterPort& printer_;
  CellGrid grid_;
  Console console_{grid_};
  Keyboard keyboard_;
  KeyTraps traps_;
  KeyReader& keys_;
  bool RouteMouse(KeyEvent& key) const;
  void CheckListWatch();
  // The wait's timeout, cut to when a change of the list settles.
  int UntilListSettles(int timeout_ms) const;

  std::vector<KeyEvent> decoded_;
  KeyArrivals arrivals_;
  std::optional<KeyEvent> key_passing_notice_;
  bool passed_notice_ = false;
  MouseRoute mouse_route_;
  ListWatch* list_watch_ = nullptr;
  std::optional<std::int64_t> list_first_activity_;
  std::int64_t list_last_activity_ = 0;
  bool list_change_ready_ = false;
  int pending_stop_ = 0;
  bool stops_deferred_ = false;
};

}  // namespace vemo
