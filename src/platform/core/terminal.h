// The device that shows the cell grid and delivers key bytes: a real
// terminal, or the headless double that tests drive.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/cell_grid.h"
#include "platform/keys/key_event.h"

namespace vemo {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The bytes that have arrived since the last call, without waiting.
  virtual std::string ReadAvailable() = 0;
  // Sleeps until input arrives, a signal is pending, the watched
  // descriptor is readable or timeout_ms passes (-1: no timeout).
  virtual void WaitForInput(int timeout_ms) = 0;
  // One more descriptor whose readability ends the wait (the data file's
  // watch); -1 for none. The wait only wakes on it: reading it is the
  // owner's.
  virtual void WatchDescriptor(int /*fd*/) {}
  // Whether a wait saw the watched descriptor readable since the last
  // call. A terminal that does not sleep on it says true: its owner then
  // has to look every time.
  virtual bool TakeWatchedReadable() { return true; }
  // Shows the grid: only the cells that differ from what is on screen now.
  virtual void Present(const CellGrid& grid) = 0;
  // Between two steps of the growing-frame animation, after presenting.
  virtual void AnimationPause() {}
  // A stop signal (SIGTERM, SIGHUP, SIGINT) that arrived since the last
  // call, or 0.
  virtual int TakeStopSignal() { return 0; }
  // True while the terminal is too small for the screen and shows a notice
  // in its place.
  virtual bool ScreenHidden() { return false; }
  // The sentence that notice shows below the size: how to get out from
  // where the program is now; empty for none. Set around every wait at the
  // main screen, so the overrides copy it only when it changes.
  virtual void SetNoticeHint(std::string_view /*hint*/) {}
  // The terminal answered the kitty keyboard protocol query later than the
  // start-up wait allowed for: the answer came in with the keys.
  virtual void KeyboardProtocolAnswered() {}
  // The terminal answered the device attributes query, with these
  // parameters ("62;22" of ESC [ ? 62 ; 22 c); it came in with the keys.
  virtual void DeviceAnswered(std::string_view /*parameters*/) {}
  // Moves a mouse report's terminal cell to the screen cell shown there;
  // false when it lies outside the 80 x 25 screen. A terminal that cannot
  // tell drops every click.
  virtual bool MouseToScreen(MouseReport& /*report*/) const { return false; }
};

}  // namespace vemo
