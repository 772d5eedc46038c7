#include "platform/render/frame_encoder.h"

#include <utility>

#include "platform/core/attribute.h"
#include "platform/core/cp437.h"
#include "platform/core/utf8.h"
#include "platform/render/narrow_glyphs.h"

namespace vemo {
namespace {

constexpr char kCsi[] = "\x1b[";
// Unchanged cells between two changed ones are written again rather than
// skipped when that is shorter; past this many it never is.
constexpr int kMaxRewrite = 8;

bool Printable(char c) { return c >= 0x20 && c < 0x7F; }

constexpr FrameEncoder::Glyph Utf8Glyph(char32_t cp) {
  FrameEncoder::Glyph g;
  g.size = static_cast<decltype(g.size)>(EncodeUtf8(cp, g.bytes.data()));
  return g;
}

// Every code's glyph in UTF-8, made by the compiler.
constexpr std::array<FrameEncoder::Glyph, 256> kUtf8Glyphs = [] {
  std::array<FrameEncoder::Glyph, 256> glyphs{};
  for (std::size_t code = 0; code < glyphs.size(); ++code)
    glyphs[code] = Utf8Glyph(kCp437Glyphs[code]);
  return glyphs;
}();

FrameEncoder::Glyph AsciiGlyph(char c, bool line_drawing) {
  FrameEncoder::Glyph g;
  g.bytes[0] = Printable(c) ? c : '?';
  g.size = 1;
  g.line_drawing = line_drawing;
  return g;
}

// The byte the terminal's line-drawing set wants for a VT100 letter, or 0
// when it has none (or names a byte that is not printable).
char MappedLetter(std::string_view acsc, char letter) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return Printable(acsc[i + 1]) ? acsc[i + 1] : '\0';
  return '\0';
}

}  // namespace

FrameEncoder::FrameEncoder(const EncoderSetup& setup) : mode_(setup.mode), repeat_(setup.repeat) {
  BuildGlyphs(setup);
}

void FrameEncoder::ChangeCharset(const EncoderSetup& setup) {
  BuildGlyphs(setup);
  acs_known_ = false;
}

void FrameEncoder::BuildGlyphs(const EncoderSetup& setup) {
  const LineDrawingSet& set = setup.line_drawing;
  const bool has_set = !setup.utf8 && !set.enter.empty() && !set.leave.empty();
  acs_enter_ = has_set ? set.enter : std::string();
  acs_leave_ = has_set ? set.leave : std::string();
  if (setup.utf8) {
    narrow_glyphs_.reset();
    glyphs_ = kUtf8Glyphs.data();
    return;
  }
  auto glyphs = std::make_shared<GlyphTable>();
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const NarrowGlyph narrow = NarrowGlyphOf(byte);
    const char mapped =
        has_set && narrow.line_drawing ? MappedLetter(set.map, narrow.line_drawing) : '\0';
    (*glyphs)[byte] = mapped ? AsciiGlyph(mapped, true) : AsciiGlyph(narrow.ascii, false);
  }
  glyphs_ = glyphs->data();
  narrow_glyphs_ = std::move(glyphs);
}

void FrameEncoder::Forget() {
  cursor_known_ = false;
  style_known_ = false;
  acs_known_ = false;
}

FrameEncoder::Style FrameEncoder::StyleOf(std::uint8_t attr) const {
  Style s;
  s.blink = Blinks(attr);
  const int fg = Foreground(attr);
  switch (mode_) {
    case ColourMode::kMonochrome: {
      const MonoLook look = MonoLookOf(attr);
      s.reverse = look.reverse;
      s.bold = look.bold;
      break;
    }
    case ColourMode::kEight:
      s.fg = static_cast<std::int8_t>(fg & 7);
      s.bold = fg >= 8;
      s.bg = static_cast<std::int8_t>(Background(attr));
      break;
    case ColourMode::kSixteen:
    case ColourMode::kTrueColour:
      s.fg = static_cast<std::int8_t>(fg);
      s.bg = static_cast<std::int8_t>(Background(attr));
      break;
  }
  return s;
}

void FrameEncoder::Clear(std::string& out) {
  SetStyle(Style{}, out);
  out += "\x1b[H\x1b[2J";
  line_ = column_ = 0;
  cursor_known_ = true;
}

void FrameEncoder::Cells(const CellGrid* shown, const CellGrid& next, const ScreenLayout& layout,
                         int columns, std::string& out) {
  for (int row = 1; row <= layout.rows; ++row) {
    // Most rows of most frames are as shown: one comparison of the row.
    if (shown != nullptr && next.SameRow(*shown, row)) continue;
    const int line = layout.top + row - 1;
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      const Cell cell = next.At(row, col);
      // Nothing shown (the first frame, a cleared screen): every cell, with
      // no call per cell to say so.
      const auto changed = [&](int c) { return shown->At(row, c) != next.At(row, c); };
      if (shown != nullptr && !changed(col)) continue;
      const int column = layout.left + col - 1;
      if (cursor_known_ && line_ == line && column_ < column) {
        const int from = column_ - layout.left + 1;
        if (RewriteIsCheaper(next, row, from, col, line, column))
          for (int c = from; c < col; ++c) Put(line, column_, next.At(row, c), columns, out);
      }
      Put(line, column, cell, columns, out);
      int same = 0;
      if (shown == nullptr) {
        const Cell* const after = &next.At(row, col) + 1;
        while (col + same < CellGrid::kCols && after[same] == cell) ++same;
      } else {
        while (col + same < CellGrid::kCols && next.At(row, col + same + 1) == cell &&
               changed(col + same + 1))
          ++same;
      }
      Repeat(cell, same, columns, out);
      col += same;
    }
  }
}

// Whether writing the unchanged cells from_col .. to_col - 1 again, in the
// state the terminal is in now, is shorter than moving over them.
bool FrameEncoder::RewriteIsCheaper(const CellGrid& next, int row, int from_col, int to_col,
                                    int line, int column) const {
  if (from_col < 1 || to_col - from_col > kMaxRewrite) return false;
  std::size_t bytes = 0;
  for (int c = from_col; c < to_col; ++c) {
    const Cell cell = next.At(row, c);
    const Glyph& g = glyphs_[cell.ch];
    if (!style_known_ || StyleOf(cell.attr) != style_) return false;
    if (!acs_known_ || g.line_drawing != acs_on_) return false;
    bytes += g.size;
  }
  return bytes <= MoveString(line, column).size();
}

void FrameEncoder::Text(int line, int column, std::string_view text, int columns,
                        std::string& out) {
  MoveTo(line, column, out);
  SetStyle(Style{}, out);
  SetLineDrawing(false, out);
  for (const char c : text) {
    out += Printable(c) ? c : '?';
    Advance(columns);
  }
}

void FrameEncoder::Release(std::string& out) {
  if (!style_known_ || style_ != Style{}) out += "\x1b[0m";
  if (!acs_known_ || acs_on_) out += acs_leave_;
  Forget();
}

void FrameEncoder::Put(int line, int column, Cell cell, int columns, std::string& out) {
  const Glyph& g = glyphs_[cell.ch];
  MoveTo(line, column, out);
  SetStyle(StyleOf(cell.attr), out);
  SetLineDrawing(g.line_drawing, out);
  out += g.view();
  Advance(columns);
}

// The same cell `times` more times right after it was written: by REP
// where the terminal has it and that is shorter. Only a one-byte glyph is
// repeated: terminals that take REP after an ASCII character (tmux among
// them) repeat something else after a UTF-8 one.
void FrameEncoder::Repeat(Cell cell, int times, int columns, std::string& out) {
  if (times <= 0) return;
  const Glyph& g = glyphs_[cell.ch];
  const std::string rep = kCsi + std::to_string(times) + 'b';
  if (repeat_ && g.size == 1 && rep.size() < static_cast<std::size_t>(times)) {
    out += rep;
  } else if (g.size == 1) {
    out.append(static_cast<std::size_t>(times), g.bytes[0]);
  } else {
    for (int i = 0; i < times; ++i) out += g.view();
  }
  Advance(columns, times);
}

// After a glyph in the terminal's last column the cursor waits to wrap, and
// terminals differ on where it then is: the next cell is addressed afresh.
void FrameEncoder::Advance(int columns, int cells) {
  column_ += cells;
  if (column_ >= columns) cursor_known_ = false;
}

std::string FrameEncoder::MoveString(int line, int column) const {
  std::string s = kCsi;
  if (cursor_known_ && line_ == line && column_ < column) {
    const int gap = column - column_;
    if (gap > 1) s += std::to_string(gap);
    s += 'C';
    return s;
  }
  if (line > 0 || column > 0) s += std::to_string(line + 1);
  if (column > 0) s += ';' + std::to_string(column + 1);
  s += 'H';
  return s;
}

void FrameEncoder::MoveTo(int line, int column, std::string& out) {
  if (cursor_known_ && line_ == line && column_ == column) return;
  out += MoveString(line, column);
  line_ = line;
  column_ = column;
  cursor_known_ = true;
}

// One SGR sequence per change. Turning an attribute off, or a colour back
// to the default, goes through a reset (0), which every terminal has;
// otherwise only what differs is sent.
void FrameEncoder::SetStyle(const Style& want, std::string& out) {
  if (style_known_ && style_ == want) return;
  const bool reset = !style_known_ || (style_.bold && !want.bold) ||
                     (style_.blink && !want.blink) || (style_.reverse && !want.reverse) ||
                     (style_.fg >= 0 && want.fg < 0) || (style_.bg >= 0 && want.bg < 0);
  const Style from = reset ? Style{} : style_;
  std::string params = reset ? "0" : "";
  const auto add = [&params](std::string_view p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  if (want.bold && !from.bold) add("1");
  if (want.blink && !from.blink) add("5");
  if (want.reverse && !from.reverse) add("7");
  if (want.fg != from.fg) {
    if (!params.empty()) params += ';';
    AppendColour(want.fg, false, params);
  }
  if (want.bg != from.bg) {
    if (!params.empty()) params += ';';
    AppendColour(want.bg, true, params);
  }
  out += kCsi;
  out += params;
  out += 'm';
  style_ = want;
  style_known_ = true;
}

void FrameEncoder::AppendColour(int pc_colour, bool background, std::string& out) const {
  if (mode_ == ColourMode::kTrueColour) {
    const Rgb c = VgaRgb(pc_colour);
    out += background ? "48;2;" : "38;2;";
    out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
    return;
  }
  const int ansi = AnsiIndex(pc_colour);
  const int base = background ? 40 : 30;
  out += std::to_string(ansi < 8 ? base + ansi : base + 60 + ansi - 8);
}

void FrameEncoder::SetLineDrawing(bool on, std::string& out) {
  if (acs_known_ && acs_on_ == on) return;
  out += on ? acs_enter_ : acs_leave_;
  acs_on_ = on;
  acs_known_ = true;
}

}  // namespace vemo
