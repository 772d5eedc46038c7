// The bytes a frame costs: what the encoder sends for a change, in each
// colour mode and character set, and what it leaves out because the
// terminal is already in that state.
#include "platform/frame_encoder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/headless_app.h"

namespace vemo {
namespace {

constexpr std::uint8_t kBlue = 0x17;    // light grey on blue
constexpr std::uint8_t kWindow = 0x70;  // black on light grey

// tmux's line-drawing set: shift out / shift in, every letter as itself.
const LineDrawingSet kTmuxSet{"\x0e", "\x0f",
                              "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};

ScreenLayout Whole(int top = 0, int left = 0, int rows = 25) {
  ScreenLayout layout;
  layout.fits = true;
  layout.top = top;
  layout.left = left;
  layout.rows = rows;
  return layout;
}

std::string Frame(FrameEncoder& e, const CellGrid* shown, const CellGrid& next,
                  const ScreenLayout& layout = Whole(), int columns = 80) {
  std::string out;
  e.Cells(shown, next, layout, columns, out);
  return out;
}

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

TEST(FrameEncoder, AnUnchangedFrameIsNothing) {
  FrameEncoder e;
  const CellGrid g = ListWithPointerAt(8);
  EXPECT_FALSE(Frame(e, nullptr, g).empty());
  EXPECT_EQ(Frame(e, &g, g), "");
}

TEST(FrameEncoder, OneChangedCellIsAMoveAndItsGlyph) {
  FrameEncoder e;
  const CellGrid before = Filled(kBlue);
  Frame(e, nullptr, before);
  CellGrid after = before;
  after.At(5, 10) = Cell{'A', 0x1F};
  // Only the foreground differs from what the full paint left set.
  EXPECT_EQ(Frame(e, &before, after), "\x1b[5;10H\x1b[97mA");
}

TEST(FrameEncoder, PointerMovesSendColoursOnceThenOnlyMovesAndGlyphs) {
  FrameEncoder e;
  const CellGrid at8 = ListWithPointerAt(8), at9 = ListWithPointerAt(9),
                 at10 = ListWithPointerAt(10);
  Frame(e, nullptr, at8);
  // The full paint ended in the blue; both colours change in one sequence.
  EXPECT_EQ(Frame(e, &at8, at9), "\x1b[8;8H\x1b[30;47m  \x1b[9;8H->");
  const std::string second = Frame(e, &at9, at10);
  EXPECT_EQ(second, "\x1b[9;8H  \x1b[10;8H->");
  EXPECT_LE(second.size(), 30u);
}

TEST(FrameEncoder, SgrForEachColourModeFromAnUnknownState) {
  struct Case {
    ColourMode mode;
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {ColourMode::kSixteen, 0x1F, "\x1b[0;97;44m"},
      {ColourMode::kSixteen, kWindow, "\x1b[0;30;47m"},
      {ColourMode::kSixteen, 0x4E, "\x1b[0;93;41m"},  // yellow on red: PC 14 on 4
      {ColourMode::kSixteen, 0x9F, "\x1b[0;5;97;44m"},
      {ColourMode::kEight, 0x1F, "\x1b[0;1;37;44m"},
      {ColourMode::kEight, kWindow, "\x1b[0;30;47m"},
      {ColourMode::kEight, 0xF0, "\x1b[0;5;30;47m"},
      {ColourMode::kTrueColour, kWindow, "\x1b[0;38;2;0;0;0;48;2;170;170;170m"},
      {ColourMode::kTrueColour, 0x1E, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
      {ColourMode::kTrueColour, 0x86, "\x1b[0;5;38;2;170;85;0;48;2;0;0;0m"},
      {ColourMode::kMonochrome, kWindow, "\x1b[0;7m"},
      {ColourMode::kMonochrome, 0x1F, "\x1b[0;1m"},
      {ColourMode::kMonochrome, kBlue, "\x1b[0m"},
      {ColourMode::kMonochrome, 0xF0, "\x1b[0;5;7m"},
  };
  for (const Case& c : cases) {
    FrameEncoder e(EncoderSetup{c.mode, true, {}});
    CellGrid shown = Filled(kBlue), next = shown;
    next.At(1, 1) = Cell{'A', c.attr};
    EXPECT_EQ(Frame(e, &shown, next), std::string("\x1b[H") + c.sgr + "A")
        << static_cast<int>(c.mode) << " " << static_cast<int>(c.attr);
  }
}

TEST(FrameEncoder, SgrSendsOnlyWhatChangesAndResetsToTurnThingsOff) {
  struct Case {
    ColourMode mode;
    std::uint8_t from, to;
    const char* sgr;
  };
  const Case cases[] = {
      {ColourMode::kSixteen, 0x1F, kBlue, "\x1b[37m"},
      {ColourMode::kSixteen, kBlue, 0x47, "\x1b[41m"},
      {ColourMode::kSixteen, kBlue, 0x97, "\x1b[5m"},
      {ColourMode::kSixteen, 0x97, kBlue, "\x1b[0;37;44m"},  // blink off
      {ColourMode::kEight, 0x1F, kBlue, "\x1b[0;37;44m"},    // bold off
      {ColourMode::kEight, kBlue, 0x1F, "\x1b[1m"},
      {ColourMode::kTrueColour, kBlue, 0x1F, "\x1b[38;2;255;255;255m"},
      {ColourMode::kMonochrome, kBlue, kWindow, "\x1b[7m"},
      {ColourMode::kMonochrome, kWindow, 0x1F, "\x1b[0;1m"},
      {ColourMode::kMonochrome, 0x1F, 0x1E, ""},  // same look, nothing to send
  };
  for (const Case& c : cases) {
    FrameEncoder e(EncoderSetup{c.mode, true, {}});
    const CellGrid shown = Filled(c.from);
    Frame(e, nullptr, shown);
    CellGrid next = shown;
    next.At(1, 1) = Cell{'A', c.to};
    EXPECT_EQ(Frame(e, &shown, next), std::string("\x1b[H") + c.sgr + "A")
        << static_cast<int>(c.mode) << " " << int{c.from} << " -> " << int{c.to};
  }
}

TEST(FrameEncoder, MovesSkipOrRewriteUnchangedCellsWhicheverIsShorter) {
  struct Case {
    int first, second;  // changed columns of row 1
    std::uint8_t between;
    const char* bytes;
  };
  const Case cases[] = {
      {1, 3, kBlue, "\x1b[HA B"},        // one blank is shorter than a move
      {1, 6, kBlue, "\x1b[HA    B"},     // four are no longer than a move
      {1, 7, kBlue, "\x1b[HA\x1b[5CB"},  // five are
      {1, 12, kBlue, "\x1b[HA\x1b[10CB"},
      {1, 3, kWindow, "\x1b[HA\x1b[CB"},  // another colour would need two changes
      {79, 80, kBlue, "\x1b[1;79HAB"},
  };
  for (const Case& c : cases) {
    FrameEncoder e;
    CellGrid shown = Filled(kBlue);
    for (int col = c.first + 1; col < c.second; ++col) shown.At(1, col).attr = c.between;
    Frame(e, nullptr, shown);
    CellGrid next = shown;
    next.At(1, c.first).ch = 'A';
    next.At(1, c.second).ch = 'B';
    // The full paint ended in the blue, so A and B need no colours.
    EXPECT_EQ(Frame(e, &shown, next), c.bytes) << c.first << " " << c.second;
  }
}

TEST(FrameEncoder, CentredScreenAndTheLastColumnAreAddressedAfresh) {
  FrameEncoder e;
  const CellGrid shown = Filled(kBlue);
  Frame(e, nullptr, shown, Whole(7, 10), 100);
  CellGrid next = shown;
  next.At(1, 1).ch = 'A';
  next.At(1, 80).ch = 'B';
  next.At(2, 1).ch = 'C';
  EXPECT_EQ(Frame(e, &shown, next, Whole(7, 10), 100), "\x1b[8;11HA\x1b[78CB\x1b[9;11HC");
  // In an 80-column terminal the cursor waits to wrap after column 80.
  FrameEncoder narrow;
  Frame(narrow, nullptr, shown);
  EXPECT_EQ(Frame(narrow, &shown, next), "\x1b[HA\x1b[78CB\x1b[2HC");
}

TEST(FrameEncoder, WithoutUtf8FramesGoThroughTheLineDrawingSet) {
  CellGrid g = Filled(7);
  const std::uint8_t row[] = {0xC9, 0xCD, 0xBB, ' ', 'A', 0xB3, 0x82};
  for (int i = 0; i < 7; ++i) g.At(1, i + 1).ch = row[i];
  const std::string blanks(73, ' ');
  FrameEncoder tmux(EncoderSetup{ColourMode::kSixteen, false, kTmuxSet});
  EXPECT_EQ(Frame(tmux, nullptr, g, Whole(0, 0, 1)),
            "\x1b[H\x1b[0;37;40m\x0elqk\x0f A\x0ex\x0f"
            "e" +
                blanks);
  std::string out;
  tmux.Release(out);
  EXPECT_EQ(out, "\x1b[0m");
  // A terminal whose set puts its corner elsewhere, and one with no set.
  FrameEncoder other(EncoderSetup{ColourMode::kSixteen, false, {"\x1b(0", "\x1b(B", "lLqQ"}});
  EXPECT_EQ(Frame(other, nullptr, g, Whole(0, 0, 1)),
            "\x1b[H\x1b[0;37;40m\x1b(0LQ\x1b(B+ A|e" + blanks);
  FrameEncoder none(EncoderSetup{ColourMode::kSixteen, false, {}});
  EXPECT_EQ(Frame(none, nullptr, g, Whole(0, 0, 1)), "\x1b[H\x1b[0;37;40m+=+ A|e" + blanks);
}

TEST(FrameEncoder, UnchangedLineDrawingNeedsNoSwitchAndReleaseLeavesTheSet) {
  FrameEncoder e(EncoderSetup{ColourMode::kSixteen, false, kTmuxSet});
  CellGrid shown = Filled(7);
  Frame(e, nullptr, shown);
  CellGrid next = shown;
  next.At(3, 3).ch = 0xC4;
  next.At(4, 3).ch = 0xC4;
  EXPECT_EQ(Frame(e, &shown, next), "\x1b[3;3H\x0eq\x1b[4;3Hq");
  std::string out;
  e.Release(out);
  EXPECT_EQ(out, "\x1b[0m\x0f");
}

TEST(FrameEncoder, NoCellEverGoesOutAsAControlCode) {
  CellGrid g;
  for (int i = 0; i < 256; ++i)
    g[i] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  // What a frame may hold besides glyphs: CSI sequences and the set switches.
  const std::regex controls("\x1b\\[[0-9;]*[A-Za-z]|\x1b\\([0B]|\x0e|\x0f");
  struct Case {
    bool utf8;
    LineDrawingSet set;
  };
  const Case cases[] = {
      {true, {}}, {false, kTmuxSet}, {false, {"\x1b(0", "\x1b(B", "lLqQ"}}, {false, {}}};
  for (const Case& c : cases) {
    for (const ColourMode mode : {ColourMode::kMonochrome, ColourMode::kEight, ColourMode::kSixteen,
                                  ColourMode::kTrueColour}) {
      FrameEncoder e(EncoderSetup{mode, c.utf8, c.set});
      const std::string glyphs = std::regex_replace(Frame(e, nullptr, g), controls, "");
      for (const char ch : glyphs) {
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "byte " << int{byte};
        if (!c.utf8) {
          EXPECT_LT(byte, 0x80) << "byte " << int{byte};
        }
      }
      for (int code = 0; code < 256; ++code) {
        const auto lead =
            static_cast<unsigned char>(e.GlyphOf(static_cast<std::uint8_t>(code)).bytes[0]);
        EXPECT_TRUE((lead >= 0x20 && lead < 0x7F) || (c.utf8 && lead >= 0xC2)) << code;
      }
    }
  }
}

TEST(FrameEncoder, ClearAndNoticeUseTheTerminalsOwnColours) {
  FrameEncoder e;
  const CellGrid g = Filled(kBlue);
  Frame(e, nullptr, g);
  std::string out;
  e.Clear(out);
  e.Text(0, 0, "Vemo needs\x1b", 60, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2JVemo needs?");
  out.clear();
  FrameEncoder fresh;
  fresh.Clear(out);
  EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2J");
}

// The frame with every REP replaced by the glyph it repeats.
std::string Expanded(const std::string& frame) {
  std::string out;
  std::string last;  // the bytes of the last glyph written
  for (std::size_t i = 0; i < frame.size();) {
    if (frame[i] == '\x1b') {
      std::size_t end = frame.find_first_of("ABCDHJKbm", i + 2);
      if (frame[end] == 'b') {
        for (int n = std::stoi(frame.substr(i + 2, end - i - 2)); n > 0; --n) out += last;
      } else {
        out += frame.substr(i, end + 1 - i);
      }
      i = end + 1;
      continue;
    }
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(frame[i]);
    if (lead >= 0xE0)
      len = 3;
    else if (lead >= 0xC0)
      len = 2;
    last = frame.substr(i, len);
    out += last;
    i += len;
  }
  return out;
}

TEST(FrameEncoder, FullPaintOfTheMainScreenStaysSmall) {
  HeadlessApp app;
  std::string entries;
  for (int n = 1; n <= 13; ++n)
    entries += "Task number " + std::to_string(n) + " with some words in it\r\n";
  app.SetDataFile(entries);
  app.Type(keys::kEnter);
  ASSERT_EQ(app.Run(), std::nullopt);
  ASSERT_EQ(app.Row(8, 8, 5), "-> 1:");
  // Terminals with REP send the runs of blanks and lines in a few bytes.
  FrameEncoder e(EncoderSetup{ColourMode::kSixteen, true, {}, true});
  std::string out;
  e.Clear(out);
  e.Cells(nullptr, app.grid(), Whole(), 80, out);
  EXPECT_LT(out.size(), 2600u);
  // Written out, and drawn on the screen it paints, it must be the same.
  FrameEncoder plain;
  std::string written;
  plain.Clear(written);
  plain.Cells(nullptr, app.grid(), Whole(), 80, written);
  EXPECT_LT(written.size(), 3100u);
  EXPECT_EQ(Expanded(out), written);
}

}  // namespace
}  // namespace vemo
