/*
 * Checks how the bytes of a list file become lines, entries and a rest, and how these turn back
 * into bytes or into a listing. LineReader comes first, with Next for the lines and Rest for what
 * follows them. DecodeList and EncodeList are then run one after the other, with EntriesOfFile
 * held to the same entries, and the pieces from WriteEntryListing are joined and compared with the
 * listing expected.
 */
#include "store/list_codec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "support/case_table.h"

namespace vemo {
namespace {

// Next gives nothing once the lines are used up, which ends the loop; an empty line is still a
// line, so it is collected and does not end it.
std::vector<std::string> LinesOf(std::string_view bytes) {
  LineReader reader(bytes);
  std::vector<std::string> lines;
  while (auto line = reader.Next()) lines.push_back(*line);
  return lines;
}

TEST(LineReader, LineRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Literals are split after \x1a where a hex digit such as C follows, or the escape would take it
  // in. The text with a NUL gives its length, 9 with the CR LF and 7 without, since it would
  // otherwise end at the NUL.
  const Case cases[] = {
      {"CR LF lines", "A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"blanks are text", "   \r\n", {"   "}},
      {"CR LF LF LF counts once", "A\r\n\n\nB\r\n", {"A", "B"}},
      {"bare CR ends a line", "A\rB\r", {"A", "B"}},
      {"lone LF is a character", "A\nB\r\nC\r\n", {"A\nB", "C"}},
      {"CR right after a kept LF is a character", "A\n\rB\r\n", {"A\n\rB"}},
      {"Ctrl-Z ends the data",
       "A\r\nB\x1a"
       "C\r\nD\r\n",
       {"A", "B"}},
      {"last line without CR counts", "A\r\nB", {"A", "B"}},
      {"empty file", "", {}},
      {"only Ctrl-Z", "\x1a", {}},
      {"no CR at all: LF ends lines", "A\nB\n\nC", {"A", "B", "", "C"}},
      {"NUL and control bytes are text",
       std::string("a\0\x1b[2J\x07\r\n", 9),
       {std::string("a\0\x1b[2J\x07", 7)}},
      {"8-bit CP437 kept", "\x82t\xe9\x81\r\n", {"\x82t\xe9\x81"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.name;
}

TEST(LineReader, RestIsWhatFollowsTheLinesReadAndTheirOwnLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    // LFs after the second line's end stay only if something follows them: "\n\nC\r\n" is kept
    // whole, but "\n\n" alone leaves an empty rest.
    std::string rest;  // after two lines
  };
  const Case cases[] = {
      {"CR LF lines", "A\r\nB\r\nC\r\nD", "C\r\nD"},
      {"LFs after the CR LF stay in the rest", "A\r\nB\r\n\n\nC\r\n", "\n\nC\r\n"},
      {"only LFs: no further line", "A\r\nB\r\n\n\n", ""},
      {"bare CR", "A\rB\rC", "C"},
      {"empty lines are lines", "A\r\nB\r\n\r\n\r\n", "\r\n\r\n"},
      {"the Ctrl-Z and all after it",
       "A\r\nB\r\nC\r\n\x1a"
       "D\r\n",
       "C\r\n\x1a"
       "D\r\n"},
      {"a Ctrl-Z inside the second line", "A\r\nB\032C\r\nD\r\n", "\032C\r\nD\r\n"},
      {"a Ctrl-Z before the second line", "A\r\n\032B\r\n", "\032B\r\n"},
      {"only LFs, then a Ctrl-Z", "A\r\nB\r\n\n\x1a", "\n\x1a"},
      {"a Ctrl-Z in a Unix text file", "A\nB\032C\n", "\032C\n"},
      {"Unix text file", "A\nB\n\nC\n", "\nC\n"},
      {"Unix text file ending in empty lines", "A\nB\n\n\n", ""},
      {"the data ends with the second line", "A\r\nB", ""},
      {"fewer lines than read", "A\r\n", ""},
  };
  for (const Case& c : cases) {
    LineReader reader(c.bytes);
    reader.Next();
    // With a single line in the data this call finds none, and the rest must then be empty.
    reader.Next();
    EXPECT_EQ(reader.Rest(), c.rest) << c.name;
  }
}

TEST(LineReader, LongLineComesBackWhole) {
  const std::string line(std::size_t{100} * 1024, 'x');
  EXPECT_EQ(LinesOf(line + "\r\nnext\r\n"), (std::vector<std::string>{line, "next"}));
}

// The form --add and --clear change the file in: the entries moved up,
// the rest kept, and written back as thirteen CR LF lines and the rest.
TEST(ListCodec, DecodeMovesEntriesUpKeepsTheRestAndEncodeWritesThemBack) {
  const std::string fourteen =
      "1\r\n\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> first;  // the first entries; the others empty
    std::string rest;
  };
  const Case cases[] = {
      {"empty file", "", {}, ""},
      {"empty lines move up", "\r\n\r\nb\r\n\r\nd", {"b", "d"}, ""},
      {"a fourteenth line is the rest",
       fourteen,
       {"1", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"},
       "14\r\n"},
      {"Ctrl-Z and the bytes after it", "a\r\n\x1a\r\nafter", {"a"}, "\x1a\r\nafter"},
      {"a Unix text file", "a\nb\n", {"a", "b"}, ""},
  };
  ForEachCase(cases, [&](const Case& c) {
    const ListContents contents = DecodeList(c.bytes);
    EntryArray want{};
    for (std::size_t i = 0; i < c.first.size(); ++i) want[i] = c.first[i];
    EXPECT_EQ(contents.entries, want);
    EXPECT_EQ(contents.rest, c.rest);
    EXPECT_EQ(EntriesOfFile(c.bytes), want);
    // Built from the moved-up entries, not from the input: empty rows get a CR LF too, so an empty
    // file comes back as thirteen of them.
    std::string written;
    for (const std::string& entry : want) written += entry + "\r\n";
    EXPECT_EQ(EncodeList(contents), written + c.rest);
  });
}

// vemo --list writes the listing as it makes it: in pieces no larger than
// kListingPiece, which join into the listing byte for byte, also where a
// glyph of several bytes meets a piece's end.
TEST(ListCodec, TheListingComesInBoundedPiecesThatJoinIntoTheWholeListing) {
  // setlocale returns null where this locale is not available; the test stops there, as the
  // listings expected below are in UTF-8.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::string large, large_shown;
  for (std::size_t i = 0; i < 3 * kListingPiece / 2; ++i) {
    large += i % 3 == 0 ? "\x82" : i % 3 == 1 ? "a" : "\x01";  // e-acute, a, smiley
    large_shown += i % 3 == 0 ? "\xc3\xa9" : i % 3 == 1 ? "a" : "\xe2\x98\xba";
  }
  EntryArray entries{};
  entries[0] = "first";
  entries[2] = large;
  entries[9] = "\x7f";  // DEL: the house glyph
  struct Case {
    const char* name;
    bool all;
    std::string listing;
  };
  // Numbers are padded to two places, and an empty row ends at its colon, with no blank after it.
  std::string all = " 1: first\n 2:\n 3: " + large_shown + "\n";
  for (int n = 4; n <= 9; ++n) all += " " + std::to_string(n) + ":\n";
  all += "10: \xe2\x8c\x82\n11:\n12:\n13:\n";
  const Case cases[] = {
      {"the entries with text", false, " 1: first\n 3: " + large_shown + "\n10: \xe2\x8c\x82\n"},
      {"every entry", true, all},
  };
  ForEachCase(cases, [&](const Case& c) {
    std::string joined;
    std::size_t pieces = 0;
    WriteEntryListing(entries, c.all, [&](std::string_view piece) {
      EXPECT_LE(piece.size(), kListingPiece);
      EXPECT_FALSE(piece.empty());
      joined += piece;
      ++pieces;
    });
    EXPECT_EQ(joined, c.listing);
    // Every three bytes of the large text show as 2 + 1 + 3 = 6, so its 3 * kListingPiece / 2
    // bytes come to about 3 * kListingPiece, more than two pieces can hold.
    EXPECT_GE(pieces, 3U);
    EXPECT_EQ(EntryListing(entries, c.all), c.listing);
  });
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace vemo
