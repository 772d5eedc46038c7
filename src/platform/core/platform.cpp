#include "platform/core/platform.h"

#include <algorithm>
#include <utility>

namespace vemo {

Platform::Platform(Terminal& terminal, Clock& clock, FileSystem& files, PrinterPort& printer,
                   KeyReader& keys)
    : terminal_(terminal), clock_(clock), files_(files), printer_(printer), keys_(keys) {
  traps_.SetPump([this] { PumpInput(); });
  keyboard_.SetPump([this] { PumpInput(); });
  grid_.Fill(Cell{32, 7});
}

void Platform::PumpInput() {
  if (const int sig = terminal_.TakeStopSignal()) pending_stop_ = sig;
  if (pending_stop_ && !stops_deferred_) {
    const int sig = pending_stop_;
    pending_stop_ = 0;
    throw StopRequested{sig};
  }
  const std::string bytes = terminal_.ReadAvailable();
  const std::int64_t now = clock_.NowMs();
  decoded_.clear();
  keys_.Feed(bytes, now, decoded_);
  keys_.Expire(now, decoded_);
  if (keys_.TakeKittyReply()) terminal_.KeyboardProtocolAnswered();
  if (const auto answer = keys_.TakeDeviceAnswer()) terminal_.DeviceAnswered(*answer);
  arrivals_.Add(decoded_, now);
  if (const auto key = arrivals_.TakeIfReady(now)) HandOn(*key);
}

bool Platform::HandOnWaitingKey() {
  const auto key = arrivals_.TakeAtWait(clock_.NowMs());
  if (key) HandOn(*key);
  return key.has_value();
}

// The key goes down now: to its trap, or into the keyboard queue. A mouse
// report is what it means where it landed, by what the screen shows now: a
// key, a click, or nothing.
void Platform::HandOn(KeyEvent key) {
  if (key.is_mouse() && !RouteMouse(key)) return;
  if (terminal_.ScreenHidden()) {
    if (key != key_passing_notice_) return;
    passed_notice_ = true;
  }
  if (const std::optional<Trap> trap = TrapForKey(key); trap && traps_.Press(*trap)) return;
  keyboard_.Enqueue(key);
}

// A mouse report becomes the key or click it means where it landed, and goes
// on as that would.
bool Platform::RouteMouse(KeyEvent& key) const {
  MouseReport report = key.mouse;
  if (!mouse_route_ || !terminal_.MouseToScreen(report)) return false;
  const std::optional<KeyEvent> meaning = mouse_route_(report);
  if (meaning) key = *meaning;
  return meaning.has_value();
}

void Platform::WaitForInput(int timeout_ms) {
  PumpInput();
  if (!keyboard_.empty() || traps_.AnyPressPending()) return;
  if (HandOnWaitingKey()) return;
  if (keys_.has_deadline()) {
    const auto until_expiry = std::max<std::int64_t>(0, keys_.deadline() - clock_.NowMs());
    if (timeout_ms < 0 || until_expiry < timeout_ms) timeout_ms = static_cast<int>(until_expiry);
  }
  terminal_.Present(grid_);
  terminal_.WaitForInput(UntilListSettles(timeout_ms));
  PumpInput();
  CheckListWatch();
}

void Platform::SetListWatch(ListWatch* watch) {
  list_watch_ = watch;
  terminal_.WatchDescriptor(watch ? watch->descriptor() : -1);
}

void Platform::SuspendListWatch() {
  if (list_watch_) list_watch_->Suspend();
}

void Platform::ResumeListWatch() {
  if (list_watch_ == nullptr) return;
  list_watch_->Resume();
  const std::int64_t now = clock_.NowMs();
  if (!list_first_activity_) list_first_activity_ = now;
  list_last_activity_ = now;
}

// A watch with a descriptor is read only once a wait saw it readable: keys
// and the settling's timed wake cost it nothing. One without is asked each
// time, as nothing else tells when to.
void Platform::CheckListWatch() {
  if (list_watch_ == nullptr) return;
  const std::int64_t now = clock_.NowMs();
  const bool look = list_watch_->descriptor() < 0 || terminal_.TakeWatchedReadable();
  if (look && list_watch_->TakeActivity()) {
    if (!list_first_activity_) list_first_activity_ = now;
    list_last_activity_ = now;
  }
  if (list_first_activity_ && (now - list_last_activity_ >= kListSettleMs ||
                               now - *list_first_activity_ >= kListSettleAtMostMs)) {
    list_first_activity_.reset();
    list_change_ready_ = true;
  }
}

int Platform::UntilListSettles(int timeout_ms) const {
  if (!list_first_activity_) return timeout_ms;
  const std::int64_t settles =
      std::min(list_last_activity_ + kListSettleMs, *list_first_activity_ + kListSettleAtMostMs);
  const auto left = static_cast<int>(std::max<std::int64_t>(0, settles - clock_.NowMs()));
  return timeout_ms < 0 ? left : std::min(timeout_ms, left);
}

bool Platform::TakeListChange() {
  CheckListWatch();
  return std::exchange(list_change_ready_, false);
}

void Platform::PresentFrame() {
  terminal_.Present(grid_);
  terminal_.AnimationPause();
}

void Platform::Pause(std::int64_t milliseconds) {
  std::int64_t waited = 0;
  for (;;) {
    traps_.Service();
    if (waited >= milliseconds) break;
    // A key that arrived with others acts now, as if typed during the pause.
    if (HandOnWaitingKey()) continue;
    const std::int64_t start = clock_.NowMs();
    const auto left = static_cast<int>(milliseconds - waited);
    terminal_.Present(grid_);
    terminal_.WaitForInput(UntilListSettles(left));
    CheckListWatch();
    waited += clock_.NowMs() - start;
  }
}

}  // namespace vemo
