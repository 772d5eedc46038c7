/*
 * Plays a terminal: it takes the bytes a program writes and keeps the screen they would produce.
 * Apply splits the stream into glyphs, character set switches and control sequences; Control
 * carries out the sequences and hands colours to Sgr, and Glyph writes a cell with the current
 * pen. Input that the model does not accept is recorded through Error, with the cursor's position,
 * and reading goes on. Input cut off in the middle of a sequence or glyph waits in pending_ for
 * the next Apply, so callers may split their output anywhere.
 */
#include "support/terminal_model.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "support/utf8.h"

namespace vemo {
namespace {

// The VGA palette in ANSI order: red is 1, blue 4, brown (not dark yellow) 3.
constexpr std::array<std::uint32_t, 16> kAnsiRgb = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// xterm's 256 colours: the sixteen, a 6 x 6 x 6 cube, then 24 greys.
std::uint32_t Indexed256(int n) {
  if (n < 16) return kAnsiRgb[static_cast<std::size_t>(n)];
  if (n < 232) {
    constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return Rgb(kLevels[n / 36], kLevels[n / 6 % 6], kLevels[n % 6]);
  }
  const int grey = 8 + 10 * (n - 232);
  return Rgb(grey, grey, grey);
}

// What a letter of the VT100 line-drawing set draws, with the arrows and
// the block that terminfo's acsc adds; other letters draw themselves.
char32_t LineDrawingPiece(char32_t letter) {
  static constexpr std::u32string_view kVt100 =
      U" \u25C6\u2592\u2409\u240C\u240D\u240A\u00B0\u00B1\u2424\u240B\u2518\u2510\u250C\u2514"
      U"\u253C\u23BA\u23BB\u2500\u23BC\u23BD\u251C\u2524\u2534\u252C\u2502\u2264\u2265\u03C0"
      U"\u2260\u00A3\u00B7";  // '_' to '~'
  // The table starts at '_', so 'q' is entry 18, the horizontal line U+2500.
  if (letter >= U'_' && letter <= U'~') return kVt100[letter - U'_'];
  switch (letter) {
    case U'+': return U'\u2192';
    case U',': return U'\u2190';
    case U'-': return U'\u2191';
    case U'.': return U'\u2193';
    case U'0': return U'\u2588';
    default: return letter;
  }
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B)
      out += "ESC";
    else if (b < 0x20 || b >= 0x7F)
      out += "\\x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
    else
      out += c;
  }
  return out;
}

}  // namespace

TerminalModel::TerminalModel(const TerminalModelSetup& setup)
    : setup_(setup), cells_(static_cast<std::size_t>(setup.lines * setup.columns)) {}

// Line and column count from 0 and must lie on the screen; nothing checks them here.
const ShownCell& TerminalModel::At(int line, int column) const {
  return cells_[static_cast<std::size_t>(line) * static_cast<std::size_t>(setup_.columns) +
                static_cast<std::size_t>(column)];
}

std::string TerminalModel::Text(int line) const {
  std::string text;
  for (int column = 0; column < setup_.columns; ++column) {
    const ShownCell& cell = At(line, column);
    // The cell keeps the letter as it was sent, and only here does it become the piece it draws.
    AppendUtf8(cell.line_drawing ? LineDrawingPiece(cell.glyph) : cell.glyph, text);
  }
  return text;
}

void TerminalModel::Error(std::string what) {
  errors_.push_back("line " + std::to_string(line_ + 1) + ", column " +
                    std::to_string(column_ + 1) + ": " + std::move(what));
}

void TerminalModel::Apply(std::string_view bytes) {
  const std::string input = std::exchange(pending_, "") + std::string(bytes);
  const auto keep_rest = [&](std::size_t from) { pending_ = input.substr(from); };
  for (std::size_t i = 0; i < input.size();) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (byte == 0x1B) {
      // A lone ESC at the end may be the start of any sequence, so it is kept, not reported.
      if (i + 1 >= input.size()) return keep_rest(i);
      const char kind = input[i + 1];
      if (kind == '[') {
        // Bytes 0x20 to 0x3F are parameters and intermediates, and the first byte outside that
        // range ends the sequence. If "ESC[1;3" comes first and "1m" next, the whole is read again
        // from its ESC.
        std::size_t end = i + 2;
        while (end < input.size() && input[end] >= 0x20 && input[end] < 0x40) ++end;
        if (end >= input.size()) return keep_rest(i);
        Control(std::string_view(input).substr(i, end + 1 - i));
        i = end + 1;
      } else if (kind == '(' || kind == ')') {
        if (i + 2 >= input.size()) return keep_rest(i);
        const char set = input[i + 2];
        if (set != '0' && set != 'B')
          Error("unknown character set " + Printable(input.substr(i, 3)));
        (kind == '(' ? g0_line_drawing_ : g1_line_drawing_) = set == '0';
        ++counts_.set_switches;
        // REP may only follow its glyph directly, so a set switch in between forgets the glyph.
        last_glyph_.reset();
        i += 3;
      } else {
        Error("unknown escape sequence " + Printable(input.substr(i, 2)));
        i += 2;
      }
      continue;
    }
    if (byte == 0x0E || byte == 0x0F) {
      shifted_ = byte == 0x0E;
      ++counts_.set_switches;
      last_glyph_.reset();
      ++i;
      continue;
    }
    // Carriage return, line feed, backspace and tab end up here too: they are reported and do not
    // move the cursor.
    if (byte < 0x20 || byte == 0x7F) {
      Error("control byte " + Printable(input.substr(i, 1)));
      ++i;
      continue;
    }
    if (byte < 0x80) {
      Glyph(byte, true);
      ++i;
      continue;
    }
    if (!setup_.utf8) {
      Error("byte " + Printable(input.substr(i, 1)) + " on a terminal that is not UTF-8");
      Glyph(U'?', true);
      ++i;
      continue;
    }
    // Leads 0xC0 and 0xC1 could only begin overlong forms, so two-byte glyphs start at 0xC2. Leads
    // from 0xF0 on get 0 as well: glyphs of four bytes are reported byte by byte.
    const std::size_t length = byte >= 0xE0 && byte < 0xF0   ? 3
                               : byte >= 0xC2 && byte < 0xE0 ? 2
                                                             : 0;
    if (length == 0) {
      Error("not UTF-8: " + Printable(input.substr(i, 1)));
      ++i;
      continue;
    }
    if (i + length > input.size()) return keep_rest(i);
    char32_t cp = byte & (length == 2 ? 0x1F : 0x0F);
    bool well_formed = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(input[i + k]);
      well_formed = well_formed && (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Below U+00A0 lie the C1 controls, such as C2 85, and overlong three-byte forms. The glyph
    // still takes its cell after the error, so the cells that follow keep their columns.
    if (!well_formed || cp < 0xA0) Error("not UTF-8: " + Printable(input.substr(i, length)));
    Glyph(cp, false);
    i += length;
  }
}

void TerminalModel::Control(std::string_view sequence) {
  const char final = sequence.back();
  // The sequence has at least three bytes, "ESC[" and the final one; the body is what lies
  // between.
  const std::string_view body = sequence.substr(2, sequence.size() - 3);
  std::vector<int> params;
  bool well_formed = true;
  // An empty parameter counts as 0, at the end too: "1;;5" gives 1, 0, 5 and "5;" gives 5, 0. An
  // empty body gives no parameters. Any character but digits and semicolons, such as the '?' of a
  // private mode, makes the sequence malformed.
  for (std::size_t start = 0; !body.empty() && start <= body.size();) {
    const std::size_t end = std::min(body.find(';', start), body.size());
    const std::string_view digits = body.substr(start, end - start);
    well_formed = well_formed && std::all_of(digits.begin(), digits.end(),
                                             [](char c) { return c >= '0' && c <= '9'; });
    params.push_back(digits.empty() ? 0 : std::atoi(std::string(digits).c_str()));
    start = end + 1;
  }
  if (!well_formed) return Error("malformed " + Printable(sequence));
  const int first = params.empty() ? 0 : params[0];
  // A count left out or given as 0 means 1.
  const int count = std::max(first, 1);
  if (final == 'b') {  // REP: the glyph just written, again
    if (!last_glyph_) return Error("REP with no glyph right before it");
    if (!last_glyph_one_byte_) return Error("REP after a UTF-8 glyph");
    for (int i = 0; i < count; ++i) Glyph(*last_glyph_, true);
    return;
  }
  // The reset comes after the REP branch, which still needs the glyph. As it also covers SGR, the
  // pen cannot change between a glyph and its repeats.
  last_glyph_.reset();
  switch (final) {
    case 'H':  // CUP
      // The sequence counts from 1 and the model from 0: "ESC[3;10H" sets line_ 2 and column_ 9.
      // Positions past the edge stop at the last line or column.
      line_ = std::clamp((params.empty() ? 1 : std::max(first, 1)) - 1, 0, setup_.lines - 1);
      column_ =
          std::clamp((params.size() < 2 ? 1 : std::max(params[1], 1)) - 1, 0, setup_.columns - 1);
      // A move cancels a wrap still due, or the next glyph would land at the start of the
      // following line.
      wrap_pending_ = false;
      break;
    case 'C':  // CUF
      column_ = std::min(column_ + count, setup_.columns - 1);
      wrap_pending_ = false;
      break;
    case 'J':  // ED
      if (first != 2) return Error("erase other than all: " + Printable(sequence));
      // Erased cells take the pen as it is, so a pen left set shows.
      std::fill(cells_.begin(), cells_.end(), ShownCell{U' ', false, pen_});
      break;
    case 'm': Sgr(params); break;
    default: Error("unknown sequence " + Printable(sequence));
  }
}

void TerminalModel::Sgr(const std::vector<int>& params) {
  ++counts_.sgr;
  // A sequence without parameters means the same as a single 0 and is counted as one.
  counts_.sgr_parameters += static_cast<int>(std::max<std::size_t>(params.size(), 1));
  if (params.empty()) pen_ = Pen{};
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 38 || p == 48) {  // 38;5;n or 38;2;r;g;b
      ShownColour& colour = p == 38 ? pen_.fg : pen_.bg;
      if (i + 2 < params.size() && params[i + 1] == 5 && params[i + 2] < 256) {
        colour = Indexed256(params[i + 2]);
        // Skips the 5 and the index, and the loop's own step then passes the 38 or 48.
        i += 2;
      } else if (i + 4 < params.size() && params[i + 1] == 2) {
        colour = Rgb(params[i + 2] & 255, params[i + 3] & 255, params[i + 4] & 255);
        i += 4;
      } else {
        // The rest cannot be told apart from the colour's missing parts, so it is dropped; what
        // came before it has already changed the pen.
        return Error("incomplete extended colour in SGR");
      }
      continue;
    }
    // Normal colours are entries 0 to 7 and bright ones 8 to 15: 31 picks entry 1, 94 picks 94 -
    // 90 + 8 = 12. Bold stays a flag of its own and does not brighten the colour.
    if (p == 0)
      pen_ = Pen{};
    else if (p == 1)
      pen_.bold = true;
    else if (p == 5)
      pen_.blink = true;
    else if (p == 7)
      pen_.reverse = true;
    else if (p == 22)
      pen_.bold = false;
    else if (p == 25)
      pen_.blink = false;
    else if (p == 27)
      pen_.reverse = false;
    else if (p >= 30 && p <= 37)
      pen_.fg = kAnsiRgb[static_cast<std::size_t>(p - 30)];
    else if (p == 39)
      pen_.fg.reset();
    else if (p >= 40 && p <= 47)
      pen_.bg = kAnsiRgb[static_cast<std::size_t>(p) - 40];
    else if (p == 49)
      pen_.bg.reset();
    else if (p >= 90 && p <= 97)
      pen_.fg = kAnsiRgb[static_cast<std::size_t>(p) - 90 + 8];
    else if (p >= 100 && p <= 107)
      pen_.bg = kAnsiRgb[static_cast<std::size_t>(p) - 100 + 8];
    else
      Error("unknown SGR parameter " + std::to_string(p));
  }
}

void TerminalModel::Glyph(char32_t glyph, bool one_byte) {
  // On the last line the cursor goes back to column 0 of that same line, so after the error
  // further glyphs overwrite it; the cells are not scrolled.
  const auto next_line = [this] {
    column_ = 0;
    if (line_ + 1 >= setup_.lines)
      Error("a glyph past the last line scrolls the screen");
    else
      ++line_;
  };
  // The wrap that the last column left due happens now, before the glyph is stored.
  if (wrap_pending_) {
    wrap_pending_ = false;
    next_line();
  }
  cells_[static_cast<std::size_t>(line_) * static_cast<std::size_t>(setup_.columns) +
         static_cast<std::size_t>(column_)] = ShownCell{glyph, line_drawing_selected(), pen_};
  last_glyph_ = glyph;
  last_glyph_one_byte_ = one_byte;
  // With pending_wrap, a glyph in the last column leaves the cursor there until another one comes,
  // so the bottom right cell can be filled without an error. Without it the wrap is immediate, and
  // filling that cell is reported as a scroll.
  if (column_ + 1 < setup_.columns)
    ++column_;
  else if (setup_.pending_wrap)
    wrap_pending_ = true;
  else
    next_line();
}

}  // namespace vemo
