// The data file's watch for tests: a test (or a scripted action on the
// terminal's clock) says when another program touched the file.
#pragma once

#include "platform/core/list_watch.h"
#include "platform/headless/headless_terminal.h"

namespace vemo {

class ScriptedListWatch final : public ListWatch {
 public:
  // A watch without a descriptor: nothing tells when to look at it.
  ScriptedListWatch() = default;
  // A watch whose descriptor the terminal's wait sleeps on: a touch makes
  // it readable there, as the kernel's watch would.
  explicit ScriptedListWatch(HeadlessTerminal& terminal) : terminal_(&terminal) {}

  int descriptor() const override { return terminal_ ? kDescriptor : -1; }
  bool TakeActivity() override;
  void Suspend() override { suspended_ = true; }
  void Resume() override { suspended_ = false; }

  // Another program wrote, replaced or removed the file just now.
  void Touch();
  // How many touches were taken, and how often the watch was looked at.
  int taken() const { return taken_; }
  int looks() const { return looks_; }
  // Whether the program stopped the watch for its way out.
  bool suspended() const { return suspended_; }

  // Stands for the kernel's descriptor; the headless terminal never reads it.
  static constexpr int kDescriptor = 1000;

 private:
  HeadlessTerminal* terminal_ = nullptr;
  int pending_ = 0;
  int taken_ = 0;
  int looks_ = 0;
  bool suspended_ = false;
};

}  // namespace vemo
