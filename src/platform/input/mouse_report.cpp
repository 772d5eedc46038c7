/*
 * Decodes both mouse report forms along one path: the older three-byte form is rewritten as SGR
 * parameters and handed to the SGR parser, so the button bits are interpreted in one place. The
 * parser reads three numbers strictly, then sorts the button number into an action. Neither
 * function keeps state between calls.
 */
#include "platform/input/mouse_report.h"

#include <array>
#include <charconv>
#include <string>

namespace vemo {

namespace {
constexpr int kButtonBits = 0x03;
constexpr int kShift = 0x04, kAlt = 0x08, kCtrl = 0x10;
constexpr int kMotion = 0x20, kWheel = 0x40, kExtraButtons = 0x80;
}  // namespace

std::optional<MouseReport> ParseSgrMouse(std::string_view params, char final_byte) {
  if (final_byte != 'M' && final_byte != 'm') return std::nullopt;
  if (params.empty() || params[0] != '<') return std::nullopt;
  params.remove_prefix(1);
  std::array<int, 3> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const char* end = params.data() + params.size();
    // from_chars fails on an empty field or a number too big for int, but it accepts a minus sign,
    // hence the test for negatives.
    const auto [next, ec] = std::from_chars(params.data(), end, numbers[i]);
    if (ec != std::errc() || numbers[i] < 0) return std::nullopt;
    params.remove_prefix(static_cast<std::size_t>(next - params.data()));
    if (i + 1 < numbers.size()) {
      if (params.empty() || params[0] != ';') return std::nullopt;
      params.remove_prefix(1);
    }
  }
  if (!params.empty()) return std::nullopt;

  const int b = numbers[0];
  MouseReport report;
  report.shift = (b & kShift) != 0;
  report.alt = (b & kAlt) != 0;
  report.ctrl = (b & kCtrl) != 0;
  report.col = numbers[1];
  report.row = numbers[2];
  const int low = b & kButtonBits;
  // NOLINTNEXTLINE(bugprone-branch-clone): each kOther branch has its own reason
  if (b & kExtraButtons) {
    report.action = MouseReport::Action::kOther;  // buttons 8 to 11
  } else if (b & kWheel) {
    // Wheel left and right (66, 67) and wheel motion are not used.
    if (b & kMotion || low > 1)
      report.action = MouseReport::Action::kOther;
    else
      report.action = low == 0 ? MouseReport::Action::kWheelUp : MouseReport::Action::kWheelDown;
  } else if (b & kMotion) {
    report.action = MouseReport::Action::kMotion;
    // Low bits of 3 mean motion with no button held: 35 leaves button at its default, while 32
    // gives button 1.
    if (low < 3) report.button = low + 1;
  } else if (low == 3) {
    report.action = MouseReport::Action::kOther;  // no button: only legacy reports say this
  } else {
    report.action = final_byte == 'M' ? MouseReport::Action::kPress : MouseReport::Action::kRelease;
    report.button = low + 1;
  }
  return report;
}

MouseReport ParseLegacyMouse(std::string_view bytes) {
  // The caller must pass at least three bytes. Going through unsigned char keeps cells past 95
  // positive: byte 200 is column 168.
  const auto number = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]) - 32; };
  const int b = number(0);
  std::string params = "<";
  params += std::to_string(b < 0 ? 0 : b);
  params += ';';
  params += std::to_string(number(1));
  params += ';';
  params += std::to_string(number(2));
  const bool release = b >= 0 && (b & (kButtonBits | kMotion | kWheel)) == kButtonBits;
  std::optional<MouseReport> report = ParseSgrMouse(params, release ? 'm' : 'M');
  if (!report) return MouseReport{};
  // The parser answers kOther for low bits of 3, so the release is put back here: byte 35 gives b
  // = 3 and takes this way, with no button named.
  if (release) report->action = MouseReport::Action::kRelease;
  return *report;
}

}  // namespace vemo
