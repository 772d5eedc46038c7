/*
 * Drives the whole program from a script laid out in time before it runs. Type, Wait,
 * WriteFromOutside and Then each move next_key_ms_ forward and, Wait apart, schedule something at
 * that time; Run then lets the program meet those events.
 */
#include "support/headless_app.h"

#include "support/screen_dump.h"

namespace vemo {

// The platform is built on the public members and the app on the platform, so the declaration
// order in the class must stay: members are destroyed in reverse, users first.
HeadlessApp::HeadlessApp()
    : platform_(std::make_unique<Platform>(terminal, clock, files, printer, keys)),
      app_(std::make_unique<App>(*platform_)) {
  platform_->SetListWatch(&watch);
}

HeadlessApp::~HeadlessApp() = default;

HeadlessApp& HeadlessApp::Type(std::string_view bytes) {
  // With the clock at 0, the first call types at 10 and leaves 50, so the second types at 60.
  next_key_ms_ = std::max(next_key_ms_, clock.NowMs()) + 10;
  terminal.TypeAt(next_key_ms_, bytes);
  next_key_ms_ += 40;  // past the escape delay
  return *this;
}

HeadlessApp& HeadlessApp::Wait(std::int64_t ms) {
  next_key_ms_ = std::max(next_key_ms_, clock.NowMs()) + ms;
  return *this;
}

HeadlessApp& HeadlessApp::WriteFromOutside(std::optional<std::string> bytes) {
  next_key_ms_ = std::max(next_key_ms_, clock.NowMs()) + 10;
  terminal.At(next_key_ms_, [this, bytes = std::move(bytes)] {
    if (bytes)
      files.Put("VEMO.DAT", *bytes);
    else
      files.Remove("VEMO.DAT");
    // Touch comes after the file has changed, so a program woken by it finds the new state.
    watch.Touch();
  });
  // The key after it comes once the change has settled and shown.
  next_key_ms_ += Platform::kListSettleAtMostMs + 40;
  return *this;
}

HeadlessApp& HeadlessApp::Then(std::function<void()> action) {
  next_key_ms_ = std::max(next_key_ms_, clock.NowMs()) + 10;
  terminal.At(next_key_ms_, std::move(action));
  next_key_ms_ += 10;
  return *this;
}

std::optional<int> HeadlessApp::Run() {
  try {
    const int status = app_->Run();
    finished_ = true;
    return status;
  } catch (const ScriptExhausted&) {
    return std::nullopt;
  }
}

std::optional<FatalError> HeadlessApp::RunToFatalError() {
  if (!Run()) return std::nullopt;
  return app_->fatal_error();
}

std::string HeadlessApp::Row(int row, int col, int length) const {
  return RowText(platform_->grid(), row, col, length);
}

std::optional<std::string> HeadlessApp::DataFile() const {
  if (!files.Exists("VEMO.DAT")) return std::nullopt;
  return files.Get("VEMO.DAT");
}

std::string CrLfs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

std::string HeadlessApp::FileOf(std::initializer_list<std::string_view> entries) {
  std::string bytes;
  int n = 0;
  for (std::string_view e : entries) {
    bytes.append(e);
    bytes += "\r\n";
    ++n;
  }
  // Two entries get 11 empty lines after them; more than 13 entries are all kept, without padding.
  for (; n < 13; ++n) bytes += "\r\n";
  return bytes;
}

}  // namespace vemo
