// One decoded keystroke: an ordinary key (a CP437 byte), an extended key
// (its PC scan code) or a mouse report, which travels among the keys in the
// order it came. Modifiers of keys are not kept: a key is known by its
// position, so Shift+F1 is F1. A mouse report that means something where it
// landed becomes a click: its own kind of event, which goes to the keyboard
// queue like a key but has no trap and no keystroke text.
#pragma once

#include <cstdint>
#include <string>

namespace vemo {

// Where and how the mouse acted, in terminal cells until the terminal moves
// it to a screen cell (input/mouse_report.h reads the terminal's reports).
struct MouseReport {
  enum class Action : std::uint8_t { kPress, kRelease, kMotion, kWheelUp, kWheelDown, kOther };
  Action action = Action::kOther;
  int button = 0;  // 1 to 3 for a press, release or drag; 0 otherwise
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  int row = 0;
  int col = 0;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

namespace scan {
inline constexpr std::uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
inline constexpr std::uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr std::uint8_t kF11 = 0x85, kF12 = 0x86;
inline constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52, kDelete = 0x53, kBackTab = 0x0F;
inline constexpr std::uint8_t kAltBackspace = 0x0E;
}  // namespace scan

struct KeyEvent {
  enum class Kind : std::uint8_t { kChar, kExtended, kMouse, kClick };
  Kind kind = Kind::kChar;
  // The CP437 byte, the scan code, or for a click the entry whose row it
  // landed on (0: a click that counts as any key).
  std::uint8_t code = 0;
  MouseReport mouse{};  // for kMouse

  static constexpr KeyEvent Char(std::uint8_t byte) { return {Kind::kChar, byte}; }
  static constexpr KeyEvent Extended(std::uint8_t scan_code) {
    return {Kind::kExtended, scan_code};
  }
  static constexpr KeyEvent Mouse(const MouseReport& report) { return {Kind::kMouse, 0, report}; }
  static constexpr KeyEvent Click(std::uint8_t entry) { return {Kind::kClick, entry}; }
  constexpr bool is_char() const { return kind == Kind::kChar; }
  constexpr bool extended() const { return kind == Kind::kExtended; }
  constexpr bool is_mouse() const { return kind == Kind::kMouse; }
  constexpr bool is_click() const { return kind == Kind::kClick; }

  // The keystroke as text: one character, or code 0 and the scan code. A
  // click or a mouse report is no keystroke and has none.
  std::string Text() const {
    switch (kind) {
      case Kind::kChar: return std::string(1, static_cast<char>(code));
      case Kind::kExtended: return std::string{'\0', static_cast<char>(code)};
      case Kind::kMouse:
      case Kind::kClick: break;
    }
    return {};
  }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The keys the program gives a meaning to, by name.
namespace key {
inline constexpr KeyEvent kBackspace = KeyEvent::Char(8);
// Keypad Enter in some terminals (tmux, alacritty), and Ctrl+J.
inline constexpr KeyEvent kLineFeed = KeyEvent::Char(10);
inline constexpr KeyEvent kEnter = KeyEvent::Char(13);
inline constexpr KeyEvent kCtrlY = KeyEvent::Char(0x19);
inline constexpr KeyEvent kCtrlZ = KeyEvent::Char(0x1A);
inline constexpr KeyEvent kEscape = KeyEvent::Char(27);
inline constexpr KeyEvent kF1 = KeyEvent::Extended(scan::kF1);
inline constexpr KeyEvent kF2 = KeyEvent::Extended(scan::kF2);
inline constexpr KeyEvent kF3 = KeyEvent::Extended(scan::kF3);
inline constexpr KeyEvent kF4 = KeyEvent::Extended(scan::kF4);
inline constexpr KeyEvent kF5 = KeyEvent::Extended(scan::kF5);
inline constexpr KeyEvent kUp = KeyEvent::Extended(scan::kUp);
inline constexpr KeyEvent kDown = KeyEvent::Extended(scan::kDown);
inline constexpr KeyEvent kAltBackspace = KeyEvent::Extended(scan::kAltBackspace);
// A click that counts as any key (at the title screen and in the help window).
inline constexpr KeyEvent kClickAnyKey = KeyEvent::Click(0);
}  // namespace key

}  // namespace vemo
