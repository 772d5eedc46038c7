#include "platform/input/key_sequences.h"

#include <iterator>

#include "platform/core/cp437.h"

namespace vemo::key_sequences {

namespace {
std::optional<KeyEvent> Ext(std::uint8_t scan_code) { return KeyEvent::Extended(scan_code); }
}  // namespace

std::uint8_t AltScan(char c) {
  static constexpr char kRowQ[] = "qwertyuiop";
  static constexpr char kRowA[] = "asdfghjkl";
  static constexpr char kRowZ[] = "zxcvbnm";
  static constexpr char kDigits[] = "1234567890";
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (int i = 0; kRowQ[i]; ++i)
    if (lower == kRowQ[i]) return static_cast<std::uint8_t>(0x10 + i);
  for (int i = 0; kRowA[i]; ++i)
    if (lower == kRowA[i]) return static_cast<std::uint8_t>(0x1E + i);
  for (int i = 0; kRowZ[i]; ++i)
    if (lower == kRowZ[i]) return static_cast<std::uint8_t>(0x2C + i);
  for (int i = 0; kDigits[i]; ++i)
    if (lower == kDigits[i]) return static_cast<std::uint8_t>(0x78 + i);
  return 0;
}

CsiParams ParseParams(std::string_view params) {
  CsiParams p;
  int index = 0;
  int value = -1;
  for (char c : params) {
    if (c == '?' || c == '<' || c == '>' || c == '=') {
      p.private_marker = true;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 1000000) value = 1000000;
    } else if (c == ';' || c == ':') {
      if (index == 0)
        p.first = value;
      else if (index == 1 && p.second < 0)
        p.second = value;
      if (c == ';') ++index;
      value = -1;
    }
  }
  if (index == 0 && p.first < 0)
    p.first = value;
  else if (index == 1 && p.second < 0)
    p.second = value;
  return p;
}

namespace {

// The kitty protocol's codes for keys that are not text lie in the private
// use area, from 57344 up to ISO_LEVEL5_SHIFT.
constexpr int kFunctionalFirst = 57344;
constexpr int kFunctionalLast = 57454;
constexpr int kKeypadZero = 57399;  // KP_0 to KP_9: the keypad with NumLock on
constexpr int kKeypadDecimal = 57409;

// KP_DECIMAL (57409) to KP_BEGIN (57427): the main-block character the key
// types, or the main-block key it acts as with NumLock off.
struct KittyKeypadKey {
  char text;
  std::uint8_t scan;
};
// clang-format off
constexpr KittyKeypadKey kKeypad[] = {
    {'.', 0},  {'/', 0}, {'*', 0}, {'-', 0}, {'+', 0}, {'\r', 0}, {'=', 0}, {',', 0},
    {0, scan::kLeft},   {0, scan::kRight},  {0, scan::kUp},     {0, scan::kDown},
    {0, scan::kPageUp}, {0, scan::kPageDown}, {0, scan::kHome}, {0, scan::kEnd},
    {0, scan::kInsert}, {0, scan::kDelete},
    {0, 0},  // KP_BEGIN, the keypad's 5 with NumLock off: no key of the main block
};
// clang-format on

}  // namespace

// The kitty keyboard protocol's CSI code;mods u for a key that is not plain
// text: Escape, Enter, Tab, Backspace, control and Alt combinations, and
// every keypad key, which acts as the main-block key of the same meaning,
// modifiers and all. The other functional keys (F13 to F35, media, lock and
// modifier keys) stand for nothing here.
std::optional<KeyEvent> KittyKey(int code, int mods) {
  if (code >= kKeypadZero && code < kKeypadDecimal) {
    code = '0' + (code - kKeypadZero);
  } else if (code >= kKeypadDecimal &&
             code < kKeypadDecimal + static_cast<int>(std::size(kKeypad))) {
    const KittyKeypadKey& key = kKeypad[code - kKeypadDecimal];
    if (key.scan != 0) return Ext(key.scan);
    if (key.text == 0) return std::nullopt;
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): the keypad's texts are ASCII
    code = key.text;
  } else if (code >= kFunctionalFirst && code <= kFunctionalLast) {
    return std::nullopt;
  }
  const int bits = mods > 0 ? mods - 1 : 0;
  const bool ctrl = (bits & 4) != 0;
  const bool alt = (bits & 2) != 0;
  switch (code) {
    case 27: return KeyEvent::Char(27);
    case 13: return KeyEvent::Char(13);
    case 9: return bits & 1 ? Ext(scan::kBackTab) : KeyEvent::Char(9);
    case 127:
    case 8: return alt ? Ext(scan::kAltBackspace) : KeyEvent::Char(8);
    default: break;
  }
  if (code < 32 || code > 0x10FFFF) return std::nullopt;
  if (alt) {
    const std::uint8_t s = code < 128 ? AltScan(static_cast<char>(code)) : 0;
    return s ? Ext(s) : std::optional<KeyEvent>{};
  }
  if (ctrl) {
    if (code >= 'a' && code <= 'z')
      return KeyEvent::Char(static_cast<std::uint8_t>(code - 'a' + 1));
    return std::nullopt;
  }
  if (auto byte = UnicodeToCp437(static_cast<char32_t>(code))) return KeyEvent::Char(*byte);
  return std::nullopt;
}

}  // namespace vemo::key_sequences
