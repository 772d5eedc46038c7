#include "platform/key_decoder.h"

#include <cstdlib>
#include <optional>

#include "platform/cp437.h"

namespace vemo {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any key or answer a terminal sends; beyond it bytes are dropped.
constexpr std::size_t kMaxSequence = 256;

std::optional<KeyEvent> Ext(std::uint8_t scan_code) { return KeyEvent::Extended(scan_code); }

// The key of a cursor or function key final byte, as in CSI 1;m A or SS3 P.
std::optional<KeyEvent> FinalKey(char final_byte) {
  switch (final_byte) {
    case 'A': return Ext(scan::kUp);
    case 'B': return Ext(scan::kDown);
    case 'C': return Ext(scan::kRight);
    case 'D': return Ext(scan::kLeft);
    case 'H': return Ext(scan::kHome);
    case 'F': return Ext(scan::kEnd);
    case 'P': return Ext(scan::kF1);
    case 'Q': return Ext(scan::kF2);
    case 'R': return Ext(scan::kF3);
    case 'S': return Ext(scan::kF4);
    case 'Z': return Ext(scan::kBackTab);
    default: return std::nullopt;
  }
}

// The key of a CSI n ~ sequence (and rxvt's n ^, n $, n @ with modifiers).
std::optional<KeyEvent> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return Ext(scan::kHome);
    case 2: return Ext(scan::kInsert);
    case 3: return Ext(scan::kDelete);
    case 4:
    case 8: return Ext(scan::kEnd);
    case 5: return Ext(scan::kPageUp);
    case 6: return Ext(scan::kPageDown);
    case 11: return Ext(scan::kF1);
    case 12: return Ext(scan::kF2);
    case 13: return Ext(scan::kF3);
    case 14: return Ext(scan::kF4);
    case 15: return Ext(scan::kF5);
    case 17: return Ext(scan::kF6);
    case 18: return Ext(scan::kF7);
    case 19: return Ext(scan::kF8);
    case 20: return Ext(scan::kF9);
    case 21: return Ext(scan::kF10);
    case 23: return Ext(scan::kF11);
    case 24: return Ext(scan::kF12);
    // Shift+F3 to Shift+F10 where Shift+F1 is F11 (the Linux console and
    // rxvt); no terminal sends these for a key of their own.
    case 25: return Ext(scan::kF3);
    case 26: return Ext(scan::kF4);
    case 28: return Ext(scan::kF5);
    case 29: return Ext(scan::kF6);
    case 31: return Ext(scan::kF7);
    case 32: return Ext(scan::kF8);
    case 33: return Ext(scan::kF9);
    case 34: return Ext(scan::kF10);
    default: return std::nullopt;
  }
}

// The PC scan code of Alt plus a letter or digit, or 0.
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

struct CsiParams {
  int first = -1;               // first parameter, -1 when absent
  int second = -1;              // modifier parameter, -1 when absent
  bool private_marker = false;  // '?', '<', '>' or '=' introduced it
};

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

// The kitty keyboard protocol's CSI code;mods u for a key that is not plain
// text: Escape, Enter, Tab, Backspace, keypad Enter, control combinations.
std::optional<KeyEvent> KittyKey(int code, int mods) {
  const int bits = mods > 0 ? mods - 1 : 0;
  const bool ctrl = (bits & 4) != 0;
  const bool alt = (bits & 2) != 0;
  switch (code) {
    case 27: return KeyEvent::Char(27);
    case 13:
    case 57414: return KeyEvent::Char(13);
    case 9: return bits & 1 ? Ext(scan::kBackTab) : KeyEvent::Char(9);
    case 127:
    case 8: return KeyEvent::Char(8);
    default: break;
  }
  if (code >= 57399 && code <= 57408)
    return KeyEvent::Char(static_cast<std::uint8_t>('0' + code - 57399));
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

// SS3 final bytes of the application keypad.
std::optional<KeyEvent> KeypadKey(char c) {
  if (c >= 'p' && c <= 'y') return KeyEvent::Char(static_cast<std::uint8_t>('0' + (c - 'p')));
  switch (c) {
    case 'M': return KeyEvent::Char(13);
    case 'j': return KeyEvent::Char('*');
    case 'k': return KeyEvent::Char('+');
    case 'l': return KeyEvent::Char(',');
    case 'm': return KeyEvent::Char('-');
    case 'n': return KeyEvent::Char('.');
    case 'o': return KeyEvent::Char('/');
    case 'X': return KeyEvent::Char('=');
    case 'a': return Ext(scan::kUp);  // rxvt Ctrl+Up
    case 'b': return Ext(scan::kDown);
    case 'c': return Ext(scan::kRight);
    case 'd': return Ext(scan::kLeft);
    default: return FinalKey(c);
  }
}

}  // namespace

int EscapeDelayFromEnvironment() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return KeyDecoder::kDefaultEscapeDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || ms < 0) return KeyDecoder::kDefaultEscapeDelayMs;
  return ms > 10000 ? 10000 : static_cast<int>(ms);
}

KeyDecoder::KeyDecoder(int escape_delay_ms) : escape_delay_ms_(escape_delay_ms) {}

void KeyDecoder::AddSequence(std::string bytes, KeyEvent key) {
  if (bytes.size() >= 2 && bytes[0] == kEsc) extra_[std::move(bytes)] = key;
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
  // Keys are taken by position and the consumed bytes dropped once, so a
  // large paste costs time in proportion to its size.
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const std::size_t used = TakeOne(std::string_view(pending_).substr(pos), false, out);
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::Expire(std::int64_t now_ms, std::vector<KeyEvent>& out) {
  if (pending_.empty() || now_ms < deadline()) return;
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(pos);
    std::size_t used = TakeOne(rest, true, out);
    if (used == 0) used = rest.size();  // an unfinished sequence is swallowed
    pos += used;
  }
  pending_.clear();
}

std::size_t KeyDecoder::TakeOne(std::string_view p, bool timed_out, std::vector<KeyEvent>& out) {
  const auto byte = static_cast<unsigned char>(p[0]);
  if (byte == 0x1b) return TakeEscape(p, timed_out, out);
  if (byte >= 0x80) {
    const std::size_t used = TakeUtf8(p, out);
    return used == 0 && timed_out ? 1 : used;
  }
  if (in_paste_ && byte < 0x20) return 1;  // pasted line ends and controls are not typed
  if (byte == 0x7F || byte == 0x08)
    out.push_back(KeyEvent::Char(8));
  else if (byte != 0)
    out.push_back(KeyEvent::Char(byte));
  return 1;
}

std::size_t KeyDecoder::TakeUtf8(std::string_view p, std::vector<KeyEvent>& out) {
  const auto lead = static_cast<unsigned char>(p[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else
    return 1;  // a stray continuation byte or an invalid lead: dropped
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= p.size()) return 0;
    const auto next = static_cast<unsigned char>(p[i]);
    if ((next & 0xC0) != 0x80) return i;  // broken sequence: drop what we have
    cp = (cp << 6) | (next & 0x3F);
  }
  if (auto byte = UnicodeToCp437(cp)) out.push_back(KeyEvent::Char(*byte));
  return length;
}

std::size_t KeyDecoder::TakeEscape(std::string_view p, bool timed_out, std::vector<KeyEvent>& out) {
  for (const auto& [sequence, key] : extra_) {
    if (p.substr(0, sequence.size()) == sequence) {
      if (!in_paste_) out.push_back(key);
      return sequence.size();
    }
  }
  if (p.size() < 2) {
    if (!timed_out) return 0;
    if (!in_paste_) out.push_back(KeyEvent::Char(27));
    return 1;
  }
  const char second = p[1];
  if (second == kEsc) {
    // ESC ESC [ ... is an Alt-modified sequence; ESC ESC alone is Escape.
    if (p.size() == 2 && !timed_out) return 0;
    if (p.size() >= 3 && (p[2] == '[' || p[2] == 'O')) {
      const std::size_t used = TakeEscape(p.substr(1), timed_out, out);
      return used == 0 ? 0 : used + 1;
    }
    if (!in_paste_) out.push_back(KeyEvent::Char(27));
    return p.size() == 2 ? 2 : 1;
  }
  if (second == 'O') {
    // SS3, with optional modifier digits before the final byte.
    std::size_t i = 2;
    while (i < p.size() && i < kMaxSequence && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
    if (i >= p.size()) return timed_out ? p.size() : 0;
    if (auto key = KeypadKey(p[i]); key && !in_paste_) out.push_back(*key);
    return i + 1;
  }
  if (second == '[') {
    if (p.size() >= 3 && p[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A..E
      if (p.size() < 4) return timed_out ? p.size() : 0;
      if (p[3] >= 'A' && p[3] <= 'E' && !in_paste_)
        out.push_back(KeyEvent::Extended(static_cast<std::uint8_t>(scan::kF1 + (p[3] - 'A'))));
      return 4;
    }
    std::size_t i = 2;
    while (i < p.size() && i < kMaxSequence) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c == '$' && i > 2) break;        // rxvt's Shift form, n $
      if (c >= 0x40 && c <= 0x7E) break;   // the final byte
      if (c < 0x20 || c > 0x7E) return i;  // not a sequence after all: swallow it
      ++i;
    }
    if (i >= kMaxSequence) return i;
    if (i >= p.size()) return timed_out ? p.size() : 0;
    const char final_byte = p[i];
    const CsiParams params = ParseParams(p.substr(2, i - 2));
    std::optional<KeyEvent> key;
    if (params.private_marker) {
      if (final_byte == 'u') kitty_replied_ = true;  // the answer to our kitty protocol query
    } else if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
      if (params.first == 200 && params.second < 0)
        in_paste_ = true;
      else if (params.first == 201 && params.second < 0)
        in_paste_ = false;
      else if (params.first == 27 && params.second >= 0)
        key = KittyKey(params.second, 1);
      else
        key = TildeKey(params.first);
    } else if (final_byte == 'u') {
      key = KittyKey(params.first, params.second);
    } else if (final_byte == 'a' || final_byte == 'b') {  // rxvt Shift+Up, Shift+Down
      key = Ext(final_byte == 'a' ? scan::kUp : scan::kDown);
    } else if (params.first <= 1) {
      // Keys send no first parameter or 1; anything else (a cursor position
      // report, CSI 12;40 R) is an answer, not Shift+F3.
      key = FinalKey(final_byte);
    }
    if (key && !in_paste_) out.push_back(*key);
    return i + 1;
  }
  const auto c = static_cast<unsigned char>(second);
  if (c >= 0x20 && c < 0x7F) {  // Alt plus a key
    if (const std::uint8_t s = AltScan(second); s && !in_paste_)
      out.push_back(KeyEvent::Extended(s));
    return 2;
  }
  // Alt with Backspace, Enter, a control key or a non-ASCII character: the
  // key itself, for a key is known by its position. Taking the ESC as the
  // Escape key here would save and quit on Alt+Backspace.
  return 1;
}

}  // namespace vemo
