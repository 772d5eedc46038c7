#include "platform/input/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/core/cp437.h"
#include "platform/input/key_sequences.h"
#include "platform/input/mouse_report.h"

namespace vemo {
namespace {

using namespace key_sequences;

constexpr char kEsc = '\x1b';
// Longer than any key or answer a terminal sends; beyond it bytes are dropped.
constexpr std::size_t kMaxSequence = 256;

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

void KeyDecoder::AddSequence(std::string_view bytes, KeyEvent key) {
  if (bytes.size() >= 2 && bytes[0] == kEsc) lookup_.AddTerminalRow(bytes, key);
}

void KeyDecoder::AddSequences(const KeySequences& sequences) {
  for (const auto& [bytes, key] : sequences) AddSequence(bytes, key);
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

std::int64_t KeyDecoder::deadline() const {
  const std::int64_t escape_end = last_byte_ms_ + escape_delay_ms_;
  const std::int64_t paste_end = last_byte_ms_ + kPasteIdleMs;
  if (!in_paste_) return escape_end;
  return pending() ? std::min(escape_end, paste_end) : paste_end;
}

void KeyDecoder::Expire(std::int64_t now_ms, std::vector<KeyEvent>& out) {
  // Only here, never in Feed: bytes that waited while the program was busy
  // still belong to the paste. An unfinished sequence left in it is no key.
  if (in_paste_ && now_ms - last_byte_ms_ >= kPasteIdleMs) {
    in_paste_ = false;
    pending_.clear();
    return;
  }
  if (pending_.empty() || now_ms < last_byte_ms_ + escape_delay_ms_) return;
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
    const std::size_t used = TakeText(p, out);
    return used == 0 && timed_out ? 1 : used;
  }
  if (in_paste_ && byte < 0x20) return 1;  // pasted line ends and controls are not typed
  if (byte == 0x7F || byte == 0x08)
    out.push_back(KeyEvent::Char(8));
  else if (byte != 0)
    out.push_back(KeyEvent::Char(byte));
  return 1;
}

std::size_t KeyDecoder::TakeText(std::string_view p, std::vector<KeyEvent>& out) {
  if (charset_.utf8()) return TakeUtf8(p, out);
  std::optional<char32_t> character;
  const std::size_t used = charset_.Take(p, character);
  if (character)
    if (auto byte = UnicodeToCp437(*character)) out.push_back(KeyEvent::Char(*byte));
  return used;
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
  // A row of the lookup, whole: the common unmodified forms and the
  // terminal's own strings. The rest is framed and parsed below. No fixed
  // row starts another, so only a terminal's string that starts a longer
  // row makes the wait for more bytes here.
  const KeyLookup::Match row = lookup_.Longest(p);
  if (row.longer_possible && !timed_out) return 0;
  if (row.length != 0) {
    if (!in_paste_) out.push_back(row.key);
    return row.length;
  }
  if (p.size() < 2) {
    if (!timed_out) return 0;
    if (!in_paste_) out.push_back(KeyEvent::Char(27));
    return 1;
  }
  switch (p[1]) {
    case kEsc: return TakeDoubleEscape(p, timed_out, out);
    case 'O': return TakeSs3(p, timed_out, out);
    case '[': return TakeCsi(p, timed_out, out);
    default: return TakeAlt(p[1], out);
  }
}

std::size_t KeyDecoder::TakeDoubleEscape(std::string_view p, bool timed_out,
                                         std::vector<KeyEvent>& out) {
  // ESC ESC [ ... is an Alt-modified sequence; ESC ESC alone is Escape.
  if (p.size() == 2 && !timed_out) return 0;
  if (p.size() >= 3 && (p[2] == '[' || p[2] == 'O')) {
    const std::size_t used = TakeEscape(p.substr(1), timed_out, out);
    return used == 0 ? 0 : used + 1;
  }
  if (!in_paste_) out.push_back(KeyEvent::Char(27));
  return p.size() == 2 ? 2 : 1;
}

// SS3, with optional modifier digits before the final byte.
std::size_t KeyDecoder::TakeSs3(std::string_view p, bool timed_out, std::vector<KeyEvent>& out) {
  std::size_t i = 2;
  while (i < p.size() && i < kMaxSequence && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
  if (i >= p.size()) return timed_out ? p.size() : 0;
  // The modifier digits say nothing the key needs: its plain form's row.
  const char plain[] = {kEsc, 'O', p[i]};
  if (auto key = lookup_.Fixed({plain, sizeof plain}); key && !in_paste_) out.push_back(*key);
  return i + 1;
}

std::size_t KeyDecoder::TakeCsi(std::string_view p, bool timed_out, std::vector<KeyEvent>& out) {
  if (p.size() >= 3 && p[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A..E
    if (p.size() < 4) return timed_out ? p.size() : 0;
    if (auto key = lookup_.Fixed(p.substr(0, 4)); key && !in_paste_) out.push_back(*key);
    return 4;
  }
  if (p.size() >= 3 && p[2] == 'M') {  // a terminal without SGR reports: CSI M and 3 bytes
    if (p.size() < 6) return timed_out ? p.size() : 0;
    if (!in_paste_) out.push_back(KeyEvent::Mouse(ParseLegacyMouse(p.substr(3, 3))));
    return 6;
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
  const std::optional<KeyEvent> key = CsiKey(p.substr(2, i - 2), p[i]);
  if (key && !in_paste_) out.push_back(*key);
  return i + 1;
}

// What a complete CSI sequence means, by its parameters and final byte; the
// paste markers and the kitty protocol's answer change state instead.
std::optional<KeyEvent> KeyDecoder::CsiKey(std::string_view params_text, char final_byte) {
  const CsiParams params = ParseParams(params_text);
  if (params.private_marker) {
    if (final_byte == 'u') kitty_replied_ = true;  // the answer to our kitty protocol query
    if (final_byte == 'c' && params_text.starts_with('?'))  // the device attributes answer
      device_answer_ = std::string(params_text.substr(1));
    if (auto mouse = ParseSgrMouse(params_text, final_byte)) return KeyEvent::Mouse(*mouse);
    return std::nullopt;
  }
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    if (params.first == 200 && params.second < 0) {
      in_paste_ = true;
      return std::nullopt;
    }
    if (params.first == 201 && params.second < 0) {
      in_paste_ = false;
      return std::nullopt;
    }
    if (params.first == 27 && params.second >= 0) return KittyKey(params.second, 1);
    // n;m ~ and rxvt's n ^, n $, n @: the key of the plain CSI n ~ row.
    if (params.first < 0) return std::nullopt;
    char plain[16] = {kEsc, '['};
    char* end = std::to_chars(plain + 2, plain + sizeof plain - 1, params.first).ptr;
    *end = '~';
    return lookup_.Fixed({plain, static_cast<std::size_t>(end + 1 - plain)});
  }
  if (final_byte == 'u') return KittyKey(params.first, params.second);
  // Keys send no first parameter or 1 (rxvt's Shift+Up and Shift+Down,
  // CSI a and b, any); anything else (a cursor position report, CSI 12;40 R)
  // is an answer, not Shift+F3. A key's modifiers make no other key.
  if (params.first <= 1 || final_byte == 'a' || final_byte == 'b') {
    const char plain[] = {kEsc, '[', final_byte};
    return lookup_.Fixed({plain, sizeof plain});
  }
  return std::nullopt;
}

std::size_t KeyDecoder::TakeAlt(char second, std::vector<KeyEvent>& out) {
  const auto c = static_cast<unsigned char>(second);
  if (c >= 0x20 && c < 0x7F) {  // Alt plus a key
    if (const std::uint8_t s = AltScan(second); s && !in_paste_)
      out.push_back(KeyEvent::Extended(s));
    return 2;
  }
  if (c == 0x7F || c == 0x08) {  // Alt+Backspace, a key of its own (undo)
    if (!in_paste_) out.push_back(KeyEvent::Extended(scan::kAltBackspace));
    return 2;
  }
  // Alt with Enter, a control key or a non-ASCII character: the key itself,
  // for a key is known by its position. Taking the ESC as the Escape key
  // here would save and quit.
  return 1;
}

}  // namespace vemo
