// SGR mouse reports: decoded among the keys, and moved from terminal cells
// to the cells of the screen a layout shows.
#include "platform/input/mouse_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input/key_decoder.h"
#include "platform/render/screen_layout.h"

namespace vemo {
namespace {

using Action = MouseReport::Action;

// Row comes before column here, although the bytes carry the column first: ESC [ < 0 ; 10 ; 5 M is
// Report(kPress, 1, 5, 10).
MouseReport Report(Action action, int button, int row, int col, bool shift = false,
                   bool alt = false, bool ctrl = false) {
  // Aggregate initialisation relies on the order in which MouseReport declares its fields, so
  // reordering them there would silently swap values here.
  return {action, button, shift, alt, ctrl, row, col};
}

TEST(MouseReport, SgrReportsDecodeWithButtonModifiersAndCell) {
  struct Case {
    std::string_view bytes;
    MouseReport report;
  };
  // The first number packs the button and modifiers. Its low two bits plus one give the button, 4
  // is Shift, 8 Alt, 16 Ctrl, 32 motion and 64 the wheel. So 28 = 16 + 8 + 4 is button 1 with all
  // three, 81 = 64 + 16 + 1 is wheel down with Ctrl, and 35 = 32 + 3 is motion with no button. The
  // final M means press and m release.
  const Case cases[] = {
      {"\x1b[<0;10;5M", Report(Action::kPress, 1, 5, 10)},
      {"\x1b[<0;10;5m", Report(Action::kRelease, 1, 5, 10)},
      {"\x1b[<1;1;1M", Report(Action::kPress, 2, 1, 1)},
      {"\x1b[<2;80;25M", Report(Action::kPress, 3, 25, 80)},
      {"\x1b[<4;3;2M", Report(Action::kPress, 1, 2, 3, true)},
      {"\x1b[<8;3;2M", Report(Action::kPress, 1, 2, 3, false, true)},
      {"\x1b[<16;3;2M", Report(Action::kPress, 1, 2, 3, false, false, true)},
      {"\x1b[<28;3;2m", Report(Action::kRelease, 1, 2, 3, true, true, true)},
      {"\x1b[<64;40;12M", Report(Action::kWheelUp, 0, 12, 40)},
      {"\x1b[<65;40;12M", Report(Action::kWheelDown, 0, 12, 40)},
      {"\x1b[<81;40;12M", Report(Action::kWheelDown, 0, 12, 40, false, false, true)},
      {"\x1b[<66;40;12M", Report(Action::kOther, 0, 12, 40)},  // wheel left
      {"\x1b[<32;7;8M", Report(Action::kMotion, 1, 8, 7)},     // a drag
      {"\x1b[<35;7;8M", Report(Action::kMotion, 0, 8, 7)},     // motion, no button
      {"\x1b[<128;7;8M", Report(Action::kOther, 0, 8, 7)},     // button 8
      {"\x1b[<0;300;200M", Report(Action::kPress, 1, 200, 300)},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    // The x that follows must arrive as a character of its own, which shows that the report ended
    // exactly at its final byte.
    decoder.Feed(std::string(c.bytes) + "x", 0, keys);
    ASSERT_EQ(keys.size(), 2u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0], KeyEvent::Mouse(c.report)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[1], KeyEvent::Char('x'));
  }
}

TEST(MouseReport, LegacyReportsAreTakenWholeSoTheirBytesNeverType) {
  struct Case {
    std::string_view bytes;
    MouseReport report;
  };
  // Three raw bytes follow ESC [ M, each 32 above its value: button code, column, row. A space is
  // 0, so button 1; * is 42 - 32 = column 10; % is 37 - 32 = row 5. The code 3 sent as # is a
  // release that doesn't say which button, hence button 0.
  const Case cases[] = {
      {"\x1b[M *%", Report(Action::kPress, 1, 5, 10)},
      {"\x1b[M#*%", Report(Action::kRelease, 0, 5, 10)},
      {"\x1b[M`*%", Report(Action::kWheelUp, 0, 5, 10)},
      {"\x1b[M$!!", Report(Action::kPress, 1, 1, 1, true)},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.Feed(std::string(c.bytes) + "x", 0, keys);
    ASSERT_EQ(keys.size(), 2u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0], KeyEvent::Mouse(c.report)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[1], KeyEvent::Char('x'));
  }
  // Cut short: what came is swallowed once the escape delay is over.
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  // Only the button byte has come, so the decoder is still waiting for the column and row.
  decoder.Feed("\x1b[M ", 0, keys);
  decoder.Expire(1000, keys);
  EXPECT_TRUE(keys.empty());
}

TEST(MouseReport, MalformedReportsAreNoMouseEvent) {
  // In turn: a field missing, one too many, the first empty, the last empty, no leading <, a
  // letter among the digits, and a minus sign.
  const std::string_view bad[] = {"<0;10M",  "<0;10;5;1M", "<;10;5M",  "<0;10;M",
                                  "0;10;5M", "<0;1a;5M",   "<-1;10;5M"};
  for (std::string_view params : bad) EXPECT_EQ(ParseSgrMouse(params, 'M'), std::nullopt) << params;
  // Here the fields are well formed and only the final byte is wrong.
  EXPECT_EQ(ParseSgrMouse("<0;10;5", 'u'), std::nullopt);
}

TEST(MouseReport, ReportsTakeTheirPlaceAmongTheKeys) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.Feed("a\x1b[<0;2;3M\x1bOP\x1b[<0;2;3mb", 0, keys);
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], KeyEvent::Char('a'));
  EXPECT_TRUE(keys[1].is_mouse());
  EXPECT_EQ(keys[2], KeyEvent::Extended(scan::kF1));
  EXPECT_EQ(keys[3].mouse.action, Action::kRelease);
  EXPECT_EQ(keys[4], KeyEvent::Char('b'));
  // Split across reads, and inside a paste, where it is dropped.
  keys.clear();
  // The first read breaks off after the column, so the rest must join it to give column 2, row 3.
  // The same report between the paste markers adds nothing, which leaves one key in all.
  decoder.Feed("\x1b[<0;2", 0, keys);
  decoder.Feed(";3M\x1b[200~\x1b[<0;2;3M\x1b[201~", 5, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].mouse, Report(Action::kPress, 1, 3, 2));
}

TEST(MouseReport, TerminalCellsBecomeScreenCellsOfTheLayout) {
  struct Case {
    int lines, cols;
    int row, col;                // terminal cell, 1-based
    int screen_row, screen_col;  // 0: outside the screen
  };
  // The 25 by 80 screen is centred. In 35 by 100 that leaves (35 - 25) / 2 = 5 lines above and
  // (100 - 80) / 2 = 10 columns to the left, so terminal cell 6,11 is screen cell 1,1 and 30,90 is
  // 25,80. With 24 lines the screen loses its last row.
  const Case cases[] = {
      {25, 80, 1, 1, 1, 1},   {25, 80, 25, 80, 25, 80},  {25, 80, 26, 1, 0, 0},
      {25, 80, 1, 81, 0, 0},  {24, 80, 24, 80, 24, 80},  {24, 80, 25, 1, 0, 0},
      {35, 100, 6, 11, 1, 1}, {35, 100, 30, 90, 25, 80}, {35, 100, 5, 11, 0, 0},
      {35, 100, 6, 10, 0, 0}, {35, 100, 31, 11, 0, 0},   {35, 100, 6, 91, 0, 0},
      {20, 70, 1, 1, 0, 0},  // too small: no screen shown
  };
  for (const Case& c : cases) {
    MouseReport report = Report(Action::kPress, 1, c.row, c.col);
    // The report is rewritten in place, so its row and column are compared only when the cell lies
    // inside the screen.
    const bool inside = ToScreenCell(LayoutFor(c.lines, c.cols), report);
    SCOPED_TRACE(testing::Message() << c.lines << "x" << c.cols << " at " << c.row << "," << c.col);
    EXPECT_EQ(inside, c.screen_row != 0);
    if (inside) {
      EXPECT_EQ(report.row, c.screen_row);
      EXPECT_EQ(report.col, c.screen_col);
    }
  }
}

}  // namespace
}  // namespace vemo
