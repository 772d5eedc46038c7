// The tables the terminal backend shows cells with: the code page glyphs,
// their stand-ins where the charset is not UTF-8, the colours, and where the
// screen goes on a terminal of a given size.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

#include "platform/core/attribute.h"
#include "platform/core/cp437.h"
#include "platform/render/colour_table.h"
#include "platform/render/narrow_glyphs.h"
#include "platform/render/screen_layout.h"
#include "support/utf8.h"

namespace vemo {
namespace {

// AppendUtf8 adds to a buffer the caller owns; starting from an empty one gives the bytes of this
// single character, ready to compare with a literal.
std::string Utf8(char32_t cp) {
  std::string out;
  AppendUtf8(cp, out);
  return out;
}

// Codes 0, 32 and 255 all show as a plain space, so a cell holding any of them looks blank.
TEST(Glyphs, ChosenCodesShowAsTheirUtf8Bytes) {
  struct Case {
    int code;
    const char* bytes;
  };
  const Case cases[] = {
      {0, " "},         {1, "\u263A"},    {13, "\u266A"},   {17, "\u25C4"},   {27, "\u2190"},
      {7, "\u2022"},    {32, " "},        {65, "A"},        {127, "\u2302"},  {0x80, "\u00C7"},
      {0x82, "\u00E9"}, {0x9B, "\u00A2"}, {0xB3, "\u2502"}, {0xBA, "\u2551"}, {0xC9, "\u2554"},
      {0xCD, "\u2550"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {255, " "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8(Cp437ToUnicode(static_cast<std::uint8_t>(c.code))), c.bytes) << c.code;
}

TEST(Glyphs, EveryCodeIsOnePrintableColumnAndNoControl) {
  // wcwidth answers according to LC_CTYPE, and in the "C" locale it would not give 1 for the
  // glyphs beyond ASCII. Without this locale the test stops here instead of reporting nearly every
  // code.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t g = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << code;  // C0, DEL, C1 (CSI 0x9B)
    // A glyph of two columns or of none would shift the rest of its row on the terminal.
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(g)), 1) << code;
    // 0 and 255 share their glyph with code 32, which does go into the set; the other codes must
    // differ from each other.
    if (code != 0 && code != 255) {
      EXPECT_TRUE(seen.insert(g).second) << "duplicate at " << code;
    }
  }
  // The locale belongs to the whole process, so it goes back to "C", the one a C++ program starts
  // in, before other tests run.
  std::setlocale(LC_CTYPE, "C");
}

// Covers 32 to 126 and 128 to 254. 0 and 255 are left out because they show as a space, and a
// typed space can lead back to one code only, 32.
TEST(Glyphs, TypedCharactersFindTheirCodeBack) {
  for (int code = 1; code < 255; ++code) {
    if (code < 32 || code == 127) continue;  // pictographs are not typed
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
  }
}

TEST(NarrowGlyphs, FramesUseTheLineDrawingSetAndTheRestPrintableAscii) {
  // Single and double frames share their letters, since the line-drawing set has one kind of line:
  // 0xDA and 0xC9 are both 'l', the upper left corner.
  const std::pair<int, char> frames[] = {
      {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'}, {0xCD, 'q'}, {0xBA, 'x'},
      {0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC4, 'q'}, {0xB3, 'x'},
      {0xCC, 't'}, {0xB9, 'u'}, {0xCB, 'w'}, {0xCA, 'v'}, {0xCE, 'n'}, {0xDB, '0'},
  };
  for (const auto& [code, letter] : frames)
    EXPECT_EQ(NarrowGlyphOf(static_cast<std::uint8_t>(code)).line_drawing, letter) << code;
  for (int code = 0; code < 256; ++code) {
    const NarrowGlyph g = NarrowGlyphOf(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(g.ascii >= 0x20 && g.ascii < 0x7F) << code;
    // 0xB3 to 0xDA are the box-drawing codes of the code page. A line_drawing of 0 means that the
    // code has no letter in the set, which none of these may have.
    if (code >= 0xB3 && code <= 0xDA) {
      EXPECT_NE(g.line_drawing, 0) << "box code " << code << " has no line drawing";
      EXPECT_NE(g.ascii, ' ') << "box code " << code << " would vanish";
    }
  }
  // Without a line-drawing set: vertical lines, horizontal lines, corners.
  for (const auto& [code, ascii] : {std::pair<int, char>{0xB3, '|'},
                                    {0xBA, '|'},
                                    {0xC4, '-'},
                                    {0xCD, '='},
                                    {0xC9, '+'},
                                    {0xB9, '+'},
                                    {0xCC, '+'}})
    EXPECT_EQ(NarrowGlyphOf(static_cast<std::uint8_t>(code)).ascii, ascii) << code;
  // An accented letter falls back to its base letter, and plain ASCII stands for itself.
  EXPECT_EQ(NarrowGlyphOf(0x82).ascii, 'e');
  EXPECT_EQ(NarrowGlyphOf('A').ascii, 'A');
  EXPECT_EQ(NarrowGlyphOf(0x1B).ascii, '<');  // ESC shows as its arrow, never acts
}

TEST(Colours, PcOrderMapsToAnsiAndVgaValues) {
  // PC order keeps blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap
  // while green and brightness stay: 3 (011) becomes 6 (110), and 12 (1100) becomes 9 (1001).
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiIndex(pc), ansi[pc]) << pc;
  // VgaRgb takes the PC index, not the ANSI one: 1 is blue and 4 is red. The parentheses keep the
  // macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(VgaRgb(0), (Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(VgaRgb(1), (Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(VgaRgb(4), (Rgb{0xAA, 0x00, 0x00}));
  // Brown breaks the pattern of the dark colours: its green is 0x55, where 0xAA would make a dark
  // yellow.
  EXPECT_EQ(VgaRgb(6), (Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(VgaRgb(7), (Rgb{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(VgaRgb(8), (Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(VgaRgb(14), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(VgaRgb(15), (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(Colours, ModeFollowsWhatTheTerminalSays) {
  struct Case {
    const char* no_color;
    const char* colorterm;
    int colours;
    ColourMode mode;
  };
  // A no_color of "1" wins over everything, then a count of 0 colours, which gives monochrome even
  // beside "truecolor". Next comes colorterm, which lifts even 8 colours to truecolour; a word it
  // does not know, such as "yes", leaves the choice to the count. 256 colours still mean the
  // sixteen-colour mode.
  const Case cases[] = {
      {nullptr, "truecolor", 256, ColourMode::kTrueColour},
      {nullptr, "24bit", 8, ColourMode::kTrueColour},
      {nullptr, nullptr, 256, ColourMode::kSixteen},
      {nullptr, "yes", 16, ColourMode::kSixteen},
      {nullptr, nullptr, 8, ColourMode::kEight},
      {nullptr, nullptr, 0, ColourMode::kMonochrome},
      {nullptr, "truecolor", 0, ColourMode::kMonochrome},
      {"1", "truecolor", 256, ColourMode::kMonochrome},
      {"", nullptr, 256, ColourMode::kSixteen},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseColourMode(c.no_color, c.colorterm, c.colours), c.mode)
        << (c.no_color ? c.no_color : "-") << " " << (c.colorterm ? c.colorterm : "-") << " "
        << c.colours;
}

TEST(Colours, MonochromeReversesDarkOnLightAndBoldsBrightInk) {
  // AttributeByte takes the ink first and then the background; MonoLook is given here as reverse,
  // then bold.
  EXPECT_EQ(MonoLookOf(AttributeByte(0, 7)), (MonoLook{true, false}));   // the list
  EXPECT_EQ(MonoLookOf(AttributeByte(7, 1)), (MonoLook{false, false}));  // the edit field
  // Bright ink on a dark background turns bold and is not reversed; the blue itself is lost, so 7
  // on 1 looks the same as 7 on 0.
  EXPECT_EQ(MonoLookOf(AttributeByte(15, 1)), (MonoLook{false, true}));
  EXPECT_EQ(MonoLookOf(AttributeByte(7, 0)), (MonoLook{false, false}));
  EXPECT_EQ(MonoLookOf(AttributeByte(1, 7)), (MonoLook{true, false}));
}

TEST(Layout, CentredWhenLargerRowsOneTo24On24LinesNoticeWhenSmaller) {
  struct Case {
    int lines, cols;
    bool fits;
    int top, left, rows;
  };
  // The margin is halved and rounded down: 40 lines leave 15 over, so top is 7, and 100 columns
  // leave 20, so left is 10. At 26 x 81 the one spare line and column fall below and to the right.
  const Case cases[] = {
      {25, 80, true, 0, 0, 25},   {40, 100, true, 7, 10, 25}, {24, 80, true, 0, 0, 24},
      {24, 120, true, 0, 20, 24}, {26, 81, true, 0, 0, 25},   {23, 80, false, 0, 0, 0},
      {25, 79, false, 0, 0, 0},   {20, 60, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << "x" << c.cols);
    const ScreenLayout l = LayoutFor(c.lines, c.cols);
    EXPECT_EQ(l.fits, c.fits);
    // Where the screen does not fit, only the flag is checked; top, left and rows are not
    // compared.
    if (!c.fits) continue;
    EXPECT_EQ(l.top, c.top);
    EXPECT_EQ(l.left, c.left);
    EXPECT_EQ(l.rows, c.rows);
  }
}

// Undoes the wrapping: lines joined by single spaces give the sentence back wherever it was
// broken.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : " ") + line;
  return all;
}

TEST(ScreenLayout, TheNoticeIsReadableWholeAtEveryWidth) {
  for (const int lines : {20, 8, 3, 2, 1}) {
    // Every width here is below 80, so the notice is due whatever the height.
    for (int cols = 79; cols >= 1; --cols) {
      const std::string size = std::to_string(cols) + " x " + std::to_string(lines);
      const std::string full = "Vemo needs a terminal of 80 x 24; this one is " + size + ".";
      const std::string shorter = "Vemo needs 80 x 24; this is " + size + ".";
      const ScreenLayout layout = LayoutFor(lines, cols);
      const std::string where = std::to_string(cols) + " x " + std::to_string(lines);
      SCOPED_TRACE(where);
      ASSERT_FALSE(layout.fits);
      ASSERT_FALSE(layout.notice.empty());
      // The loop below checks each line's place, but only this check keeps the notice from having
      // more lines than the terminal.
      ASSERT_LE(layout.notice.size(), static_cast<std::size_t>(lines));
      std::vector<std::string> text;
      for (const ScreenLayout::NoticeLine& line : layout.notice) {
        EXPECT_GE(line.column, 0);
        EXPECT_LE(line.column + static_cast<int>(line.text.size()), cols);
        // Centred, with an odd column left over on the right: the 54 characters of the full
        // sentence on 60 columns start at column 3.
        EXPECT_EQ(line.column, (cols - static_cast<int>(line.text.size())) / 2);
        EXPECT_GE(line.line, 0);
        EXPECT_LT(line.line, lines);
        text.push_back(line.text);
      }
      const std::string shown = Joined(text);
      for (const std::string& line : text)  // a size is never broken
        EXPECT_FALSE(line.ends_with(" x") || line.starts_with("x ")) << line;
      // From 20 columns and 3 lines on, the full sentence must appear: its longest piece,
      // "terminal of 80 x 24;", is exactly 20 wide. Smaller terminals may get the shorter
      // sentence, and the smallest just the size.
      if (cols >= 20 && lines >= 3)
        EXPECT_EQ(shown, full);
      else if (cols >= 10 && lines >= 8)
        EXPECT_TRUE(shown == full || shown == shorter) << shown;
      else {
        // Joined without spaces, unlike shown, so that a size cut across lines reads as one again.
        // A prefix is enough, as one line of 3 columns holds only "80x".
        std::string pieces;  // the size wanted, cut into pieces, on the smallest
        for (const std::string& line : text) pieces += line;
        EXPECT_TRUE(shown == full || shown == shorter || shown == "80 x 24" ||
                    std::string_view("80x24").starts_with(pieces))
            << shown;
      }
    }
  }
  // NoticeText takes lines before columns, while the sentence names columns first.
  EXPECT_EQ(NoticeText(20, 60),
            std::vector<std::string>{"Vemo needs a terminal of 80 x 24; this one is 60 x 20."});
  // The text before the size is 45 long and fits in 47 columns; "47 x 20." does not fit after it
  // and moves down in one piece.
  EXPECT_EQ(NoticeText(20, 47), (std::vector<std::string>{
                                    "Vemo needs a terminal of 80 x 24; this one is", "47 x 20."}));
  EXPECT_EQ(NoticeText(10, 30), (std::vector<std::string>{"Vemo needs a terminal of",
                                                          "80 x 24; this one is 30 x 10."}));
  // The full sentence would take five lines at this width, one more than there are, so the shorter
  // one is used.
  EXPECT_EQ(NoticeText(4, 12),
            (std::vector<std::string>{"Vemo needs", "80 x 24;", "this is", "12 x 4."}));
  // "80 x 24" with its spaces is 7 wide, so 6 columns get the form without them.
  EXPECT_EQ(NoticeText(2, 6), std::vector<std::string>{"80x24"});
  EXPECT_EQ(NoticeText(20, 20), (std::vector<std::string>{"Vemo needs a", "terminal of 80 x 24;",
                                                          "this one is 20 x 20."}));
  EXPECT_EQ(NoticeText(1, 3), std::vector<std::string>{"80x"});
}

// The hint goes below the size, a blank line apart where there is room, and
// the size stays where it stands without it; a hint that does not fit whole
// is left out.
TEST(ScreenLayout, TheNoticesHintGoesBelowTheSizeOrNowhere) {
  struct Case {
    int lines, cols;
    int top;                         // the notice's first line
    std::vector<std::string> shown;  // its lines from there, "" for a blank one
  };
  // The size alone is centred by height, and the hint does not move it. At 20 x 10, given as lines
  // and columns, seven lines start at (20 - 7) / 2 = 6, and the hint follows after a blank one. At
  // 8 x 10 a single line is left under the size and the hint needs three, so it is dropped; at 5
  // columns "Escape" is too wide for any line.
  const Case cases[] = {
      {25,
       79,
       12,
       {"Vemo needs a terminal of 80 x 24; this one is 79 x 25.", "", "Press Escape to quit."}},
      {2,
       60,
       0,
       {"Vemo needs a terminal of 80 x 24; this one is 60 x 2.", "Press Escape to quit."}},
      {20,
       10,
       6,
       {"Vemo needs", "a terminal", "of", "80 x 24;", "this one", "is", "10 x 20.", "", "Press",
        "Escape to", "quit."}},
      {8, 10, 1, {"Vemo needs", "a terminal", "of", "80 x 24;", "this one", "is 10 x 8."}},
      {1, 79, 0, {"Vemo needs a terminal of 80 x 24; this one is 79 x 1."}},
      {3, 20, 0, {"Vemo needs a", "terminal of 80 x 24;", "this one is 20 x 3."}},
      {20, 5, 9, {"80x24"}},
  };
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.cols) + " x " + std::to_string(c.lines);
    SCOPED_TRACE(where);
    const ScreenLayout layout = LayoutFor(c.lines, c.cols, "Press Escape to quit.");
    std::vector<std::string> shown;
    for (const ScreenLayout::NoticeLine& line : layout.notice) {
      EXPECT_EQ(line.column, (c.cols - static_cast<int>(line.text.size())) / 2);
      shown.resize(static_cast<std::size_t>(line.line - c.top));
      shown.push_back(line.text);
    }
    EXPECT_EQ(layout.notice.front().line, c.top);
    EXPECT_EQ(shown, c.shown);
    // The same terminal without a hint: its lines must be the first ones of the notice with the
    // hint, unchanged.
    const std::vector<ScreenLayout::NoticeLine> size_only = LayoutFor(c.lines, c.cols).notice;
    // std::equal below reads as many elements from layout.notice as size_only has, so the test
    // must stop here if there are fewer.
    ASSERT_LE(size_only.size(), layout.notice.size());
    EXPECT_TRUE(std::equal(size_only.begin(), size_only.end(), layout.notice.begin()));
  }
}

}  // namespace
}  // namespace vemo
