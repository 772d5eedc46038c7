// The frame encoder, checked by what its bytes draw: every frame, applied
// to a model terminal set up like the encoder, must leave that terminal
// showing the grid, in every colour mode and character set, and a few
// budgets keep the bytes few.
#include "platform/render/frame_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/render/colour_table.h"
#include "platform/render/narrow_glyphs.h"
#include "support/headless_app.h"
#include "support/terminal_model.h"

namespace vemo {
namespace {

constexpr std::uint8_t kBlue = 0x17;    // light grey on blue
constexpr std::uint8_t kWindow = 0x70;  // black on light grey

// tmux's line-drawing set: shift out / shift in, every letter as itself.
const LineDrawingSet kTmuxSet{"\x0e", "\x0f",
                              "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};
// A set selected by designating G0, whose corner and line are elsewhere.
const LineDrawingSet kOtherSet{"\x1b(0", "\x1b(B", "lLqQ"};

// The VGA palette in PC order, written out here apart from the product's
// tables, so that a colour reaching the terminal as the wrong one shows.
constexpr std::uint32_t kVgaOfPc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct TerminalKind {
  std::string name;
  EncoderSetup setup;
};

std::vector<TerminalKind> EveryKind() {
  const std::pair<const char*, ColourMode> modes[] = {{"monochrome", ColourMode::kMonochrome},
                                                      {"8 colours", ColourMode::kEight},
                                                      {"16 colours", ColourMode::kSixteen},
                                                      {"truecolour", ColourMode::kTrueColour}};
  const std::pair<const char*, LineDrawingSet> sets[] = {
      {"SO/SI set", kTmuxSet}, {"G0 set", kOtherSet}, {"no set", {}}};
  std::vector<TerminalKind> kinds;
  for (const auto& [mode_name, mode] : modes)
    for (const bool repeat : {false, true}) {
      const std::string rep = repeat ? ", REP" : "";
      kinds.push_back({std::string(mode_name) + ", UTF-8" + rep, {mode, true, {}, repeat}});
      for (const auto& [set_name, set] : sets)
        kinds.push_back(
            {std::string(mode_name) + ", " + set_name + rep, {mode, false, set, repeat}});
    }
  return kinds;
}

Pen ExpectedPen(ColourMode mode, std::uint8_t attr) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  const bool blink = attr & 0x80;
  switch (mode) {
    case ColourMode::kMonochrome: {
      const MonoLook look = MonoLookOf(attr);
      return Pen{{}, {}, look.bold, blink, look.reverse};
    }
    case ColourMode::kEight: return Pen{kVgaOfPc[fg & 7], kVgaOfPc[bg], fg >= 8, blink, false};
    case ColourMode::kSixteen:
    case ColourMode::kTrueColour: break;
  }
  return Pen{kVgaOfPc[fg], kVgaOfPc[bg], false, blink, false};
}

// The glyph a cell's code shows as: its CP437 picture on a UTF-8 terminal;
// elsewhere the letter the terminal's set wants for a line-drawing piece,
// else the ASCII stand-in.
ShownCell ExpectedGlyph(const EncoderSetup& setup, std::uint8_t code) {
  if (setup.utf8) return ShownCell{Cp437ToUnicode(code), false, {}};
  const NarrowGlyph narrow = NarrowGlyphOf(code);
  const LineDrawingSet& set = setup.line_drawing;
  if (narrow.line_drawing && !set.enter.empty() && !set.leave.empty())
    for (std::size_t i = 0; i + 1 < set.map.size(); i += 2)
      if (set.map[i] == narrow.line_drawing && set.map[i + 1] >= 0x20 && set.map[i + 1] < 0x7F)
        return ShownCell{static_cast<char32_t>(set.map[i + 1]), true, {}};
  return ShownCell{static_cast<char32_t>(narrow.ascii), false, {}};
}

std::string Describe(const ShownCell& cell) {
  std::string text = "glyph U+" + std::to_string(cell.glyph) + (cell.line_drawing ? " (set)" : "");
  const auto colour = [](const ShownColour& c) {
    if (!c) return std::string("default");
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06X", *c);
    return std::string(buffer);
  };
  text += " fg " + colour(cell.pen.fg) + " bg " + colour(cell.pen.bg);
  if (cell.pen.bold) text += " bold";
  if (cell.pen.blink) text += " blink";
  if (cell.pen.reverse) text += " reverse";
  return text;
}

// Whether the model shows `grid` where the layout puts it and blanks in the
// terminal's own colours around it, with nothing refused on the way.
testing::AssertionResult Shows(const TerminalModel& terminal, const EncoderSetup& setup,
                               const CellGrid& grid, const ScreenLayout& layout) {
  if (!terminal.errors().empty())
    return testing::AssertionFailure() << "the terminal refused: " << terminal.errors().front();
  std::array<ShownCell, 256> expected;  // by the cell word's halves, worked out once
  std::array<Pen, 256> pens;
  for (int i = 0; i < 256; ++i) {
    expected[static_cast<std::size_t>(i)] = ExpectedGlyph(setup, static_cast<std::uint8_t>(i));
    pens[static_cast<std::size_t>(i)] = ExpectedPen(setup.mode, static_cast<std::uint8_t>(i));
  }
  int wrong = 0;
  testing::AssertionResult result = testing::AssertionFailure();
  for (int line = 0; line < terminal.lines(); ++line)
    for (int column = 0; column < terminal.columns(); ++column) {
      const int row = line - layout.top + 1, col = column - layout.left + 1;
      ShownCell want;
      if (row >= 1 && row <= layout.rows && col >= 1 && col <= CellGrid::kCols) {
        const Cell cell = grid.At(row, col);
        want = expected[cell.ch];
        want.pen = pens[cell.attr];
      }
      const ShownCell& got = terminal.At(line, column);
      if (got == want) continue;
      if (++wrong <= 5)
        result << "\n  row " << row << ", column " << col << ": expected " << Describe(want)
               << ", shown " << Describe(got);
    }
  if (wrong == 0) return testing::AssertionSuccess();
  return result << "\n  " << wrong << " cells wrong";
}

// An encoder and the terminal it writes to, the way the terminal backend
// uses them: a cleared screen first, then each frame as the change from
// the one before.
class Screen {
 public:
  Screen(const EncoderSetup& setup, int lines = 25, int columns = 80, bool pending_wrap = true)
      : setup_(setup),
        encoder_(setup),
        terminal_({lines, columns, setup.utf8, pending_wrap}),
        layout_(LayoutFor(lines, columns)) {}

  // The bytes it took.
  std::string Show(const CellGrid& grid) {
    std::string out;
    if (!shown_) encoder_.Clear(out);
    encoder_.Cells(shown_ ? &*shown_ : nullptr, grid, layout_, terminal_.columns(), out);
    shown_ = grid;
    terminal_.ResetCounts();
    terminal_.Apply(out);
    return out;
  }
  testing::AssertionResult ShowsLast() const { return Shows(terminal_, setup_, *shown_, layout_); }
  FrameEncoder& encoder() { return encoder_; }
  TerminalModel& terminal() { return terminal_; }

 private:
  EncoderSetup setup_;
  FrameEncoder encoder_;
  TerminalModel terminal_;
  ScreenLayout layout_;
  std::optional<CellGrid> shown_;
};

CellGrid Filled(std::uint8_t attr) {
  CellGrid g;
  g.Fill(Cell{' ', attr});
  return g;
}

// A list window on the blue screen with the pointer at `row`.
CellGrid ListWithPointerAt(int row) {
  CellGrid g = Filled(kBlue);
  for (int r = 8; r <= 20; ++r)
    for (int c = 8; c <= 40; ++c) g.At(r, c) = Cell{' ', kWindow};
  g.At(row, 8).ch = '-';
  g.At(row, 9).ch = '>';
  return g;
}

// Every frame the program presents over a session: the title, the main
// screen, the pointer moving, an edit, help, the printer error window.
const std::vector<CellGrid>& SessionFrames() {
  static const std::vector<CellGrid> frames = [] {
    HeadlessApp app;
    app.SetDataFile(HeadlessApp::FileOf({"first task", "second", "caf\x82 \xab \xb0\xb1\xb2"}));
    app.printer.SetStatus(0x10);  // busy: the error window
    app.Type("x").Type(keys::kDown).Type(keys::kDown).Type(keys::kF1).Type(" more");
    app.Type(keys::kBackspace).Type(keys::kEnter).Type(keys::kF2).Type("q").Type(keys::kUp);
    app.Type(keys::kF3).Wait(3000).Type(keys::kF4);
    EXPECT_EQ(app.Run(), std::nullopt);
    return app.terminal.frames();
  }();
  return frames;
}

// Every code in every attribute, then changes of all kinds: scattered
// cells, runs of one cell (which REP may send) and whole rows.
std::vector<CellGrid> HardFrames() {
  std::vector<CellGrid> frames;
  CellGrid g;
  for (int i = 0; i < CellGrid::kCells; ++i)
    g[i] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  frames.push_back(g);
  for (int i = 0; i < CellGrid::kCells; ++i)
    g[i] = Cell{static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7 + 3)};
  frames.push_back(g);
  std::mt19937 random(17);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const std::uint8_t codes[] = {' ',  'a',  'Z',  0xC9, 0xCD, 0xBA, 0xB3,
                                0xC4, 0xDB, 0xB0, 0x82, 0x01, 0xFF};
  for (int frame = 0; frame < 60; ++frame) {
    for (int n = pick(40); n >= 0; --n) {
      const int row = pick(25) + 1, col = pick(80) + 1, length = pick(3) == 0 ? pick(30) : 1;
      const Cell cell{codes[pick(std::size(codes))], static_cast<std::uint8_t>(pick(256))};
      for (int c = col; c < col + length && c <= CellGrid::kCols; ++c) g.At(row, c) = cell;
    }
    frames.push_back(g);
  }
  return frames;
}

// The last frame of the session with its last cell a blinking line piece,
// so that a terminal is left in the set and in colours and attributes.
CellGrid EndingOnALinePiece() {
  CellGrid grid = SessionFrames().back();
  grid.At(25, 80) = Cell{0xCD, 0x9E};
  return grid;
}

TEST(FrameEncoderDraws, EveryFrameOfASessionInEveryColourModeAndCharacterSet) {
  ASSERT_GT(SessionFrames().size(), 10u);
  const std::vector<CellGrid> hard = HardFrames();
  for (const TerminalKind& kind : EveryKind()) {
    Screen screen(kind.setup);
    int frame = 0;
    for (const auto* frames : {&SessionFrames(), &hard})
      for (const CellGrid& grid : *frames) {
        screen.Show(grid);
        ASSERT_TRUE(screen.ShowsLast()) << kind.name << ", frame " << frame;
        ++frame;
      }
  }
}

// The screen centred on a larger terminal, rows 1 to 24 on a 24-line one,
// and terminals that differ on where the cursor is after the last column.
TEST(FrameEncoderDraws, EveryLayoutAndEitherWayOfWrapping) {
  struct Size {
    int lines, columns;
    bool pending_wrap;
  };
  const Size sizes[] = {
      {30, 100, true}, {24, 80, true}, {25, 81, true}, {26, 80, false}, {30, 100, false}};
  const std::vector<CellGrid> hard = HardFrames();
  const TerminalKind kinds[] = {{"UTF-8, REP", {ColourMode::kSixteen, true, {}, true}},
                                {"SO/SI set", {ColourMode::kSixteen, false, kTmuxSet}}};
  for (const TerminalKind& kind : kinds) {
    for (const Size& size : sizes) {
      Screen screen(kind.setup, size.lines, size.columns, size.pending_wrap);
      for (const auto* frames : {&SessionFrames(), &hard})
        for (const CellGrid& grid : *frames) {
          screen.Show(grid);
          ASSERT_TRUE(screen.ShowsLast())
              << kind.name << ", " << size.columns << " x " << size.lines
              << (size.pending_wrap ? "" : ", wraps at once");
        }
    }
  }
}

TEST(FrameEncoderDraws, FramesReadAsFramesOnEveryCharacterSet) {
  CellGrid g = Filled(7);
  const std::uint8_t row[] = {0xC9, 0xCD, 0xBB, ' ', 'A', 0xB3, 0x82, 0xDB};
  for (int i = 0; i < 8; ++i) g.At(1, i + 1).ch = row[i];
  const std::pair<EncoderSetup, std::string> cases[] = {
      {{ColourMode::kSixteen, true, {}}, "╔═╗ A│é█"},
      {{ColourMode::kSixteen, false, kTmuxSet}, "┌─┐ A│e█"},
      {{ColourMode::kSixteen, false, kOtherSet}, "LQ+ A|e#"},
      {{ColourMode::kSixteen, false, {}}, "+=+ A|e#"},
  };
  for (const auto& [setup, shown] : cases) {
    Screen screen(setup);
    screen.Show(g);
    EXPECT_EQ(screen.terminal().Text(0), shown + std::string(72, ' '));
    EXPECT_TRUE(screen.ShowsLast());
  }
}

// After anyone else wrote to the terminal (ncurses at start, a shell while
// stopped) nothing it left set may show: neither colours nor attributes,
// the line-drawing set or where the cursor stands.
TEST(FrameEncoderDraws, AfterForgetNothingSomeoneElseLeftSetShows) {
  for (const TerminalKind& kind : EveryKind()) {
    Screen screen(kind.setup);
    screen.Show(ListWithPointerAt(8));
    // The set as this terminal selects it: a terminal without one, or a
    // UTF-8 one, gives the encoder no way to leave a set.
    screen.terminal().Apply("\x1b[3;70H\x1b[1;5;7;31;42m" + kind.setup.line_drawing.enter);
    screen.encoder().Forget();
    screen.Show(ListWithPointerAt(9));
    EXPECT_TRUE(screen.ShowsLast()) << kind.name;
    // And handed back at once, it is handed back as found all the same.
    screen.terminal().Apply("\x1b[1;5;7;31;42m" + kind.setup.line_drawing.enter);
    screen.encoder().Forget();
    std::string out;
    screen.encoder().Release(out);
    screen.terminal().Apply(out);
    EXPECT_EQ(screen.terminal().pen(), Pen{}) << kind.name;
    EXPECT_FALSE(screen.terminal().line_drawing_selected()) << kind.name;
  }
}

// The terminal draws its blank first frame before the locale is loaded,
// as UTF-8 when the locale's name says so; a locale that then is not UTF-8
// changes the glyphs from the next frame on, and a line-drawing set left
// selected by someone before does not show.
TEST(FrameEncoderDraws, AfterAChangeOfCharacterSetTheFramesShowInTheNewOne) {
  for (const TerminalKind& kind : EveryKind()) {
    if (kind.setup.utf8) continue;
    Screen screen(kind.setup);
    EncoderSetup named = kind.setup;
    named.utf8 = true;
    screen.encoder() = FrameEncoder(named);
    screen.terminal().Apply(kind.setup.line_drawing.enter);
    screen.Show(CellGrid{});
    screen.encoder().ChangeCharset(kind.setup);
    for (const CellGrid& grid : SessionFrames()) {
      screen.Show(grid);
      ASSERT_TRUE(screen.ShowsLast()) << kind.name;
    }
  }
}

TEST(FrameEncoderDraws, ReleaseHandsTheTerminalBackInItsOwnColoursAndCharacters) {
  for (const TerminalKind& kind : EveryKind()) {
    Screen screen(kind.setup);
    for (const CellGrid& grid : SessionFrames()) screen.Show(grid);
    screen.Show(EndingOnALinePiece());
    std::string out;
    screen.encoder().Release(out);
    screen.terminal().Apply(out);
    EXPECT_EQ(screen.terminal().pen(), Pen{}) << kind.name;
    EXPECT_FALSE(screen.terminal().line_drawing_selected()) << kind.name;
    EXPECT_TRUE(screen.terminal().errors().empty()) << kind.name;
  }
}

TEST(FrameEncoderDraws, ClearAndTheNoticeUseTheTerminalsOwnColours) {
  for (const TerminalKind& kind : EveryKind()) {
    Screen screen(kind.setup);
    screen.Show(EndingOnALinePiece());
    std::string out;
    screen.encoder().Clear(out);
    screen.encoder().Text(0, 0, "Vemo needs\x1b", 80, out);
    screen.terminal().Apply(out);
    EXPECT_TRUE(screen.terminal().errors().empty()) << kind.name;
    EXPECT_EQ(screen.terminal().Text(0), "Vemo needs?" + std::string(69, ' ')) << kind.name;
    for (int line = 0; line < 25; ++line)
      for (int column = 0; column < 80; ++column)
        ASSERT_EQ(screen.terminal().At(line, column).pen, Pen{})
            << kind.name << " " << line << "," << column;
  }
}

// What a frame costs, counted on the terminal: SGR sequences and their
// parameters, and switches of the line-drawing set.
TEST(FrameEncoderBytes, AnUnchangedFrameIsFreeAndAChangeSendsOnlyWhatDiffers) {
  Screen list({});
  list.Show(ListWithPointerAt(8));
  EXPECT_EQ(list.Show(ListWithPointerAt(8)), "");
  // The full paint ended in the blue: both colours change, in one sequence.
  list.Show(ListWithPointerAt(9));
  EXPECT_EQ(list.terminal().counts().sgr, 1);
  // Then the cells share the colours set: moves and glyphs only.
  const std::string second = list.Show(ListWithPointerAt(10));
  EXPECT_EQ(list.terminal().counts().sgr, 0);
  EXPECT_LE(second.size(), 20u);

  struct Case {
    ColourMode mode;
    std::uint8_t from, to;
    int sgr_parameters;  // -1: no SGR at all
  };
  const Case cases[] = {
      {ColourMode::kSixteen, 0x1F, kBlue, 1},     // the foreground only
      {ColourMode::kSixteen, kBlue, 0x47, 1},     // the background only
      {ColourMode::kSixteen, kBlue, 0x97, 1},     // blink on
      {ColourMode::kSixteen, 0x97, kBlue, 3},     // blink off: reset and both colours
      {ColourMode::kEight, 0x1F, kBlue, 3},       // bold off likewise
      {ColourMode::kEight, kBlue, 0x1F, 1},       // bold on
      {ColourMode::kTrueColour, kBlue, 0x1F, 5},  // 38;2;r;g;b
      {ColourMode::kMonochrome, kBlue, kWindow, 1},
      {ColourMode::kMonochrome, 0x1F, 0x1E, -1},  // the same look
  };
  for (const Case& c : cases) {
    Screen screen({c.mode, true, {}});
    const CellGrid shown = Filled(c.from);
    screen.Show(shown);
    CellGrid next = shown;
    next.At(1, 1) = Cell{'A', c.to};
    screen.Show(next);
    const auto& counts = screen.terminal().counts();
    EXPECT_EQ(counts.sgr, c.sgr_parameters < 0 ? 0 : 1) << int{c.from} << " -> " << int{c.to};
    if (c.sgr_parameters >= 0) {
      EXPECT_EQ(counts.sgr_parameters, c.sgr_parameters) << int{c.from} << " -> " << int{c.to};
    }
    EXPECT_TRUE(screen.ShowsLast());
  }

  // Two line pieces in one set switch, though a move lies between them.
  Screen set({ColourMode::kSixteen, false, kTmuxSet});
  const CellGrid blank = Filled(7);
  set.Show(blank);
  CellGrid lines = blank;
  lines.At(3, 3).ch = 0xC4;
  lines.At(4, 3).ch = 0xC4;
  set.Show(lines);
  EXPECT_EQ(set.terminal().counts().set_switches, 1);
  EXPECT_EQ(set.terminal().counts().sgr, 0);
}

// Rows are compared as a whole before their cells are: a lone change at
// either end of a row, in the character or in the colours alone, is drawn.
TEST(FrameEncoderBytes, ALoneChangeAtEitherEndOfAnyRowIsDrawn) {
  const std::pair<int, int> places[] = {{1, 1}, {1, 80}, {2, 1}, {13, 80}, {25, 1}, {25, 80}};
  for (const auto& [row, col] : places)
    for (const bool colours_only : {false, true}) {
      Screen screen({});
      const CellGrid shown = Filled(kBlue);
      screen.Show(shown);
      CellGrid next = shown;
      if (colours_only)
        next.At(row, col).attr = kWindow;
      else
        next.At(row, col).ch = 'X';
      EXPECT_NE(screen.Show(next), "") << row << ", " << col;
      EXPECT_TRUE(screen.ShowsLast()) << row << ", " << col;
      EXPECT_EQ(screen.Show(next), "") << row << ", " << col;
    }
}

TEST(FrameEncoderBytes, UnchangedCellsAreSkippedOrWrittenAgainWhicheverIsShorter) {
  struct Case {
    int first, second;  // changed columns of row 1
    std::uint8_t between;
    std::size_t most;  // bytes
  };
  const Case cases[] = {
      {1, 3, kBlue, 6},    // the blank again is shorter than a move
      {1, 6, kBlue, 9},    // four are no longer than a move
      {1, 7, kBlue, 9},    // five are: a move
      {1, 12, kBlue, 10},  // far apart: a move
      {1, 3, kWindow, 8},  // another colour would need two changes: a move
      {79, 80, kBlue, 9},  // adjacent: no move at all
  };
  for (const Case& c : cases) {
    Screen screen({});
    CellGrid shown = Filled(kBlue);
    for (int col = c.first + 1; col < c.second; ++col) shown.At(1, col).attr = c.between;
    screen.Show(shown);
    CellGrid next = shown;
    next.At(1, c.first).ch = 'A';
    next.At(1, c.second).ch = 'B';
    EXPECT_LE(screen.Show(next).size(), c.most) << c.first << " " << c.second;
    EXPECT_TRUE(screen.ShowsLast()) << c.first << " " << c.second;
  }
}

// Writing an unchanged cell again is only a saving in the state the
// terminal is in: a line piece between two changed letters would need the
// line-drawing set selected and left again, which costs more than moving
// over it where the set is selected by a three-byte designation.
TEST(FrameEncoderBytes, AnUnchangedLinePieceBetweenChangesIsRewrittenOnlyWhereTheSetIsCheap) {
  for (const LineDrawingSet& set : {kTmuxSet, kOtherSet}) {
    Screen screen({ColourMode::kSixteen, false, set});
    CellGrid shown = Filled(kBlue);
    shown.At(1, 2).ch = 0xCD;  // ═
    screen.Show(shown);
    CellGrid next = shown;
    next.At(1, 1).ch = 'A';
    next.At(1, 3).ch = 'B';
    EXPECT_LE(screen.Show(next).size(), 8u) << set.leave;
    EXPECT_TRUE(screen.ShowsLast()) << set.leave;
    const std::string row = set.enter == "\x0e" ? "A─B" : "AQB";
    EXPECT_EQ(screen.terminal().Text(0).substr(0, row.size()), row);
  }
}

TEST(FrameEncoderBytes, FullPaintOfTheMainScreenStaysSmall) {
  HeadlessApp app;
  std::string entries;
  for (int n = 1; n <= 13; ++n)
    entries += "Task number " + std::to_string(n) + " with some words in it\r\n";
  app.SetDataFile(entries);
  app.Type(keys::kEnter);
  ASSERT_EQ(app.Run(), std::nullopt);
  ASSERT_EQ(app.Row(8, 8, 5), "-> 1:");
  // Terminals with REP send the runs of blanks and lines in a few bytes.
  Screen with_rep({ColourMode::kSixteen, true, {}, true});
  EXPECT_LT(with_rep.Show(app.grid()).size(), 2600u);
  EXPECT_TRUE(with_rep.ShowsLast());
  Screen plain({});
  EXPECT_LT(plain.Show(app.grid()).size(), 3100u);
  EXPECT_TRUE(plain.ShowsLast());
}

}  // namespace
}  // namespace vemo
