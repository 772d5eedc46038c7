// The printed page byte for byte, and the printer's line width rule.
#include "commands/printed_page.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vemo {
namespace {

// Each line followed by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// The functions Source() returns capture this Fixture and read its members when called, so it must
// outlive them, and an entry changed after Source() still shows.
struct Fixture {
  std::array<std::string, 13> entries{};
  std::string date = "07-04-2026";
  std::string time = "23:59:58";
  PageSource Source() {
    // Entry numbers run from 1 to 13; at() throws for any other instead of reading past the array.
    return {[this](int n) { return entries.at(static_cast<std::size_t>(n - 1)); },
            [this] { return date; }, [this] { return time; }};
  }
};

// The first five lines and the form feed never change with the entries.
std::vector<std::string> Heading(const std::string& date, const std::string& time) {
  return {Blanks(35) + "Vemo  List", "", Blanks(33) + "Date: " + date, Blanks(33) + "Time: " + time,
          ""};
}

// The form feed is a line of its own, and Lines() puts CR LF after it too: 5 heading lines, 13
// entries and this one make the 19.
std::vector<std::string> PageOf(const std::vector<std::string>& entry_lines) {
  std::vector<std::string> lines = Heading("07-04-2026", "23:59:58");
  lines.insert(lines.end(), entry_lines.begin(), entry_lines.end());
  lines.push_back("\f");
  return lines;
}

TEST(PrintedPage, ThirteenEmptyEntriesGiveNineteenLinesEndingInAFormFeed) {
  Fixture f;
  const std::string expected = Lines(PageOf({" 1. ", " 2. ", " 3. ", " 4. ", " 5. ", " 6. ", " 7. ",
                                             " 8. ", " 9. ", "10. ", "11. ", "12. ", "13. "}));
  EXPECT_EQ(PageBytes(f.Source()), expected);
}

TEST(PrintedPage, FilledEntriesKeepTheirTextAndBreakOnlyPastTheLineWidth) {
  struct Case {
    const char* name;
    std::string entry;                 // entry 1; the rest stay empty
    std::vector<std::string> printed;  // what entry 1 becomes, line by line
  };
  // The prefix " 1. " takes 4 of the 80 columns, so 76 characters fill the line. The printer then
  // ends it by itself, and the entry's own CR LF leaves the empty line. The 170 characters split
  // as 76 + 80 + 14, since continuation lines carry no prefix.
  const Case cases[] = {
      {"leading and trailing blanks kept", "  buy milk  ", {" 1.   buy milk  "}},
      {"58 characters make a 62-character line",
       std::string(58, 'x'),
       {" 1. " + std::string(58, 'x')}},
      {"76 characters make exactly 80, then an empty line",
       std::string(76, 'y'),
       {" 1. " + std::string(76, 'y'), ""}},
      {"77 characters are broken after the 80th",
       std::string(70, 'a') + "bcdefgh",
       {" 1. " + std::string(70, 'a') + "bcdefg", "h"}},
      {"a 170-character entry is broken twice",
       std::string(170, 'z'),
       {" 1. " + std::string(76, 'z'), std::string(80, 'z'), std::string(14, 'z')}},
      {"8-bit bytes and control codes go as they are",
       "\x80\xff\t\x1b\x7f",
       {" 1. \x80\xff\t\x1b\x7f"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.entries[0] = c.entry;
    std::vector<std::string> entry_lines = c.printed;
    // Numbers below 10 get a leading blank so that the text of all entries starts in the same
    // column.
    for (int n = 2; n <= 13; ++n)
      entry_lines.push_back((n < 10 ? " " : "") + std::to_string(n) + ". ");
    EXPECT_EQ(PageBytes(f.Source()), Lines(PageOf(entry_lines))) << c.name;
  }
}

TEST(PrintedPage, DateAndTimeComeFromTheSourceWhenTheirLineIsBuilt) {
  Fixture f;
  int time_reads = 0;
  PageSource source = f.Source();
  source.time = [&time_reads] { return ++time_reads == 1 ? "10:00:00" : "10:00:01"; };
  EXPECT_EQ(PageLinePieces(4, source),
            (std::vector<std::string>{Blanks(33) + "Time: ", "10:00:00"}));
  // Building the line again must ask the source again; a time kept from the first build would
  // still read 10:00:00.
  EXPECT_EQ(PageLinePieces(4, source)[1], "10:00:01");
  EXPECT_EQ(PageLinePieces(3, source),
            (std::vector<std::string>{Blanks(33) + "Date: ", "07-04-2026"}));
}

// Sends pieces into a string, and makes the send at one index throw.
struct Recorder {
  std::string bytes;
  int sends = 0;
  // Sends count from 0, so -1 matches none and nothing fails.
  int fail_at = -1;
  // The callback holds this Recorder's address, so a Recorder must stay where it was made.
  PrinterLine line{[this](std::uint8_t b) {
    // The count goes up even when the send throws, so only one send fails and a retry gets
    // through. The failed byte is not recorded.
    if (sends++ == fail_at) throw 1;
    bytes.push_back(static_cast<char>(b));
  }};
};

TEST(PrinterLine, APieceThatWouldNotFitStartsOnANewLine) {
  struct Case {
    const char* name;
    int already;  // characters on the line before the pieces
    std::vector<std::string> pieces;
    std::string expected;  // after the `already` characters
  };
  // A piece moves when column plus length passes 80 and the piece itself is no longer than 80: 75
  // + 10 moves, 70 + 10 just fits. The time label is 33 + 6 = 39 long: from 40 it reaches 79 and
  // only the time moves, from 45 it would reach 84 and moves itself, leaving room for the time.
  const Case cases[] = {
      {"the date piece moves", 75, {"1234567890"}, "\r\n1234567890"},
      {"a piece that fits exactly stays, then the line ends", 70, {"1234567890"}, "1234567890\r\n"},
      {"a piece longer than 80 is not moved",
       10,
       {std::string(81, 'p')},
       std::string(70, 'p') + "\r\n" + std::string(11, 'p')},
      {"at column 0 nothing moves", 0, {"ab", "cd"}, "abcd"},
      {"the label fits, the time moves",
       40,
       {Blanks(33) + "Time: ", "23:59:58"},
       Blanks(33) + "Time: \r\n23:59:58"},
      {"both move",
       45,
       {Blanks(33) + "Time: ", "23:59:58"},
       "\r\n" + Blanks(33) + "Time: 23:59:58"},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.line.Piece(std::string(static_cast<std::size_t>(c.already), '.'));
    // Only the record is emptied; the line keeps its column, which is what each case depends on.
    r.bytes.clear();
    for (const std::string& piece : c.pieces) r.line.Piece(piece);
    EXPECT_EQ(r.bytes, c.expected) << c.name;
  }
}

TEST(PrinterLine, AFailedByteLeavesThePositionAtTheBytesThatWentThrough) {
  Recorder r;
  // Sends 0 to 29 go through and the 31st byte throws, so 30 characters stand on the paper.
  r.fail_at = 30;
  EXPECT_ANY_THROW(r.line.Piece(std::string(62, 'e')));
  EXPECT_EQ(r.line.position(), 30);
  // Sent again from its first character: 62 more would pass column 80.
  r.line.Piece(std::string(62, 'e'));
  // The retried 62 characters stay on the second line, because End() has yet to close it.
  r.line.End();
  EXPECT_EQ(r.bytes, std::string(30, 'e') + "\r\n" + std::string(62, 'e') + "\r\n");
}

}  // namespace
}  // namespace vemo
