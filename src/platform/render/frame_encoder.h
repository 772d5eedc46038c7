// Turns frames of the cell grid into the bytes a terminal needs to show
// them, and nothing more.
//
// The encoder remembers where the terminal's cursor is, which attributes
// and colours are set and whether the line-drawing set is selected, across
// frames: an unchanged frame costs nothing, and a frame whose cells share
// the colours already set sends no attribute change at all. Nothing resets
// the attributes at the end of a frame; Release() does once, before the
// terminal is handed back.
//
// The control sequences are the ECMA-48 ones (CUP, CUF, ED, SGR, and REP
// where the terminal description lists it), which
// every terminal we run on understands; only the line-drawing set differs
// between terminals, so its strings come from the terminal description.
// No byte of a cell ever goes out as a control code: every glyph is
// printable UTF-8, printable ASCII or a printable line-drawing letter.
//
// Pure: no terminal is touched, so the tests apply the bytes to a model
// terminal and look at what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/cell_grid.h"
#include "platform/render/colour_table.h"
#include "platform/render/screen_layout.h"

namespace vemo {

// The terminal's alternate character set, as terminfo describes it.
struct LineDrawingSet {
  std::string enter;  // smacs
  std::string leave;  // rmacs
  std::string map;    // acsc: pairs of (VT100 letter, the byte this terminal wants)
};

struct EncoderSetup {
  ColourMode mode = ColourMode::kSixteen;
  bool utf8 = true;
  LineDrawingSet line_drawing;  // used only when utf8 is false
  bool repeat = false;          // the terminal has REP (terminfo's rep), for runs of one cell
};

class FrameEncoder {
 public:
  explicit FrameEncoder(const EncoderSetup& setup = {});

  // From now on nothing is assumed about the terminal's cursor, attributes
  // or character set: after start, a resume, or anyone else writing to it.
  void Forget();

  // The glyphs of another character set (setup.utf8 and setup.line_drawing)
  // from the next cell on. What is known of the cursor and the attributes
  // stays; whether the line-drawing set is selected is asked afresh.
  void ChangeCharset(const EncoderSetup& setup);

  // The whole terminal blank in its own default colours (the margins).
  void Clear(std::string& out);

  // The cells of `next` that differ from `shown`; every cell when `shown`
  // is null. `columns` is the terminal's width.
  void Cells(const CellGrid* shown, const CellGrid& next, const ScreenLayout& layout, int columns,
             std::string& out);

  // Plain text in the default colours at (line, column), both 0-based.
  // Anything but printable ASCII shows as '?'.
  void Text(int line, int column, std::string_view text, int columns, std::string& out);

  // The cursor to the top-left cell, where it waits between frames: a
  // terminal resized while this screen shows keeps the cursor's row in the
  // window, and with the cursor low down xterm and st push the lines of the
  // screen beneath it off the top.
  void Park(std::string& out) { MoveTo(0, 0, out); }

  // Normal attributes and character set, so the terminal is handed back
  // as it was found; the state is forgotten afterwards.
  void Release(std::string& out);

  // How one cell's code is sent: its bytes, and whether they are letters
  // of the line-drawing set.
  struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    bool line_drawing = false;
    std::string_view view() const { return {bytes.data(), size}; }
  };

  // What SGR sets for one cell in this colour mode; -1 is the terminal's
  // default colour.
  struct Style {
    std::int8_t fg = -1;
    std::int8_t bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Style&, const Style&) = default;
  };
  Style StyleOf(std::uint8_t attr) const;

 private:
  void BuildGlyphs(const EncoderSetup& setup);
  void Put(int line, int column, Cell cell, int columns, std::string& out);
  void Repeat(Cell cell, int times, int columns, std::string& out);
  bool RewriteIsCheaper(const CellGrid& next, int row, int from_col, int to_col, int line,
                        int column) const;
  std::string MoveString(int line, int column) const;
  void MoveTo(int line, int column, std::string& out);
  void SetStyle(const Style& want, std::string& out);
  void AppendColour(int pc_colour, bool background, std::string& out) const;
  void SetLineDrawing(bool on, std::string& out);
  void Advance(int columns, int cells = 1);

  ColourMode mode_;
  bool repeat_;
  std::string acs_enter_, acs_leave_;
  // The UTF-8 glyphs are the program's own constant table, used where it
  // is; only another character set has a table of its own, made for it.
  // Copies of an encoder share that table: it is not changed once made.
  using GlyphTable = std::array<Glyph, 256>;
  std::shared_ptr<const GlyphTable> narrow_glyphs_;
  const Glyph* glyphs_ = nullptr;

  // What the terminal is known to be in; the flags say whether it is known.
  int line_ = 0, column_ = 0;
  bool cursor_known_ = false;
  Style style_;
  bool style_known_ = false;
  bool acs_on_ = false;
  bool acs_known_ = false;
};

}  // namespace vemo
