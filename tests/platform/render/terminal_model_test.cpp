// The model terminal the encoder's tests draw on: what it shows for the
// sequences it knows, and that it refuses what no frame may hold, so that
// a fault in the bytes cannot pass unseen.
#include "support/terminal_model.h"

#include <gtest/gtest.h>

namespace vemo {
namespace {

TEST(TerminalModel, PlacesGlyphsInTheirColoursAndSets) {
  TerminalModel t({3, 10, true, true});
  t.Apply("\x1b[2;3H\x1b[0;1;97;44mA\x1b[2C\xe2\x95\x94\x1b[0;38;2;170;85;0;48;5;196mb\x0eq\x0f");
  EXPECT_TRUE(t.errors().empty()) << t.errors().front();
  EXPECT_EQ(t.At(1, 2), (ShownCell{U'A', false, Pen{0xFFFFFF, 0x0000AA, true, false, false}}));
  EXPECT_EQ(t.At(1, 5).glyph, U'\u2554');
  EXPECT_EQ(t.At(1, 6).pen, (Pen{0xAA5500, 0xFF0000, false, false, false}));
  EXPECT_EQ(t.Text(1), "  A  ╔b─  ");
  EXPECT_TRUE(t.At(1, 7).line_drawing);
  EXPECT_FALSE(t.line_drawing_selected());
}

TEST(TerminalModel, RepeatsTheLastGlyphAndWrapsEitherWay) {
  TerminalModel pending({2, 4, true, true});
  pending.Apply("\x1b[1;3Hx\x1b[1b");  // the cursor waits after column 4
  pending.Apply("y");
  EXPECT_EQ(pending.Text(0), "  xx");
  EXPECT_EQ(pending.Text(1), "y   ");
  TerminalModel at_once({2, 4, true, false});
  at_once.Apply("\x1b[1;4Hx\x1b[2Cy");  // already on the next line
  EXPECT_EQ(at_once.Text(1), "  y ");
  EXPECT_TRUE(pending.errors().empty() && at_once.errors().empty());
}

TEST(TerminalModel, RefusesWhatNoFrameMayHold) {
  const std::pair<const char*, bool> cases[] = {
      // bytes, on a UTF-8 terminal
      {"a\nb", true},
      {"\x07", true},
      {"\x7f", true},
      {"\x82", false},      // a CP437 byte as it is
      {"\xc3", true},       // cut UTF-8, then a letter
      {"\x1b[?25l", true},  // not one of the encoder's
      {"\x1b[1K", true},
      {"\x1b[38;5m", true},
      {"\x1b[3b", true},          // REP of nothing
      {"\xc3\xa9\x1b[3b", true},  // REP after a UTF-8 glyph
      {"a\x1b[m\x1b[3b", true},   // REP after something else
      {"\x1b[3;1Habcde", true},   // past the last line
      {"\x1b(A", true},
  };
  for (const auto& [bytes, utf8] : cases) {
    TerminalModel t({3, 4, utf8, true});
    t.Apply(bytes);
    t.Apply("z");
    EXPECT_FALSE(t.errors().empty()) << testing::PrintToString(std::string(bytes));
  }
}

TEST(TerminalModel, EraseTakesThePenAndCountsAddUp) {
  TerminalModel t({2, 3, true, true});
  t.Apply("\x1b[41m\x1b[H\x1b[2J");
  EXPECT_EQ(t.At(1, 2).pen.bg, 0xAA0000u);
  t.ResetCounts();
  t.Apply("\x1b[0;30;47m\x0e\x1b(0\x1b[38;2;1;2;3m");
  EXPECT_EQ(t.counts().sgr, 2);
  EXPECT_EQ(t.counts().sgr_parameters, 8);
  EXPECT_EQ(t.counts().set_switches, 2);
}

}  // namespace
}  // namespace vemo
