// A small terminal for checking what the frame encoder's bytes draw.
//
// It keeps a screen of cells and applies to it the sequences the encoder
// writes: cursor position and forward (CUP, CUF), erase all (ED 2), SGR
// (bold, blink, reverse, the 16 colours, 256-colour indexes, truecolour,
// and their resets), REP, the line-drawing set (SO / SI and ESC ( 0 /
// ESC ( B), printable ASCII and, on a UTF-8 terminal, UTF-8. Anything else
// is a fault of the bytes and is recorded in errors(): another control
// code, a sequence the model does not know, a byte above 0x7F on a terminal
// that is not UTF-8, a REP that does not follow a one-byte glyph (tmux
// repeats the wrong thing after a UTF-8 one), a glyph that would scroll.
//
// Colours are kept as the red, green and blue shown, with the VGA palette
// for the sixteen indexed colours, so a colour sent as an ANSI index and
// the same colour sent as truecolour look alike, and red and blue swapped
// on the way show as wrong colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

// 0xRRGGBB, or nothing for the terminal's own default colour.
using ShownColour = std::optional<std::uint32_t>;

struct Pen {
  ShownColour fg, bg;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct ShownCell {
  char32_t glyph = U' ';
  bool line_drawing = false;  // written while the line-drawing set was selected
  Pen pen;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

struct TerminalModelSetup {
  int lines = 25;
  int columns = 80;
  bool utf8 = true;
  // After a glyph in the last column the cursor either waits there for
  // the next glyph (xterm and most others) or goes to the next line at once.
  bool pending_wrap = true;
};

class TerminalModel {
 public:
  explicit TerminalModel(const TerminalModelSetup& setup = {});

  void Apply(std::string_view bytes);

  const ShownCell& At(int line, int column) const;  // both 0-based
  // The line as UTF-8, line-drawing letters as the pieces they draw.
  std::string Text(int line) const;
  int lines() const { return setup_.lines; }
  int columns() const { return setup_.columns; }

  const Pen& pen() const { return pen_; }
  bool line_drawing_selected() const { return shifted_ ? g1_line_drawing_ : g0_line_drawing_; }
  const std::vector<std::string>& errors() const { return errors_; }

  // What the bytes applied since the last ResetCounts() cost.
  struct Counts {
    int sgr = 0;             // SGR sequences
    int sgr_parameters = 0;  // their parameters, a colour counting as its parts
    int set_switches = 0;    // SO, SI and designations of G0 or G1
  };
  const Counts& counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }

 private:
  void Control(std::string_view sequence);
  void Sgr(const std::vector<int>& params);
  void Glyph(char32_t glyph, bool one_byte);
  void Error(std::string what);

  TerminalModelSetup setup_;
  std::vector<ShownCell> cells_;
  std::string pending_;  // an escape sequence or UTF-8 glyph cut by the end of Apply()
  int line_ = 0, column_ = 0;
  bool wrap_pending_ = false;
  Pen pen_;
  bool shifted_ = false;  // SO selected G1
  bool g0_line_drawing_ = false;
  bool g1_line_drawing_ = true;         // as terminals set G1 up for SO
  std::optional<char32_t> last_glyph_;  // what REP may repeat
  bool last_glyph_one_byte_ = false;
  Counts counts_;
  std::vector<std::string> errors_;
};

}  // namespace vemo
