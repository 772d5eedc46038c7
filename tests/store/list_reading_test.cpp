// The list file read a piece at a time: the same lines, rest and stamp as
// from the whole bytes, wherever the pieces end; a large line held without
// room for a second copy of itself; the read-back's comparison with the
// pieces written.
#include "store/list_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/case_table.h"
#include "support/pieces_reader.h"

namespace vemo {
namespace {

// What LineReader makes of the whole bytes.
ListContents WholeReading(std::string_view bytes) {
  ListContents contents;
  LineReader reader(bytes);
  for (std::string& entry : contents.entries)
    if (auto line = reader.Next()) entry = std::move(*line);
  contents.rest = std::string(reader.Rest());
  return contents;
}

std::string Shown(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\x1a')
      out += "^Z";
    else
      out += c;
  }
  return out;
}

// Read beside known texts (the file's texts themselves, each a byte longer
// and a byte shorter, and one unrelated): the same reading, where a part
// (a line, the rest) named as a known text is not held as well.
void ExpectSameReadingBeside(const std::string& bytes, const ListContents& want,
                             std::size_t piece) {
  std::vector<std::string> texts = {"zzz"};
  const auto parts = [](const ListContents& contents) {
    std::vector<std::string> all(contents.entries.begin(), contents.entries.end());
    all.push_back(contents.rest);
    return all;
  };
  const std::vector<std::string> wanted = parts(want);
  for (const std::string& part : wanted) {
    if (part.empty()) continue;
    texts.push_back(part.substr(0, part.size() - 1));
    texts.push_back(part + "x");
    texts.push_back(part);
  }
  const std::vector<std::string_view> known(texts.begin(), texts.end());
  PiecesOf file(bytes, piece);
  FileStamp stamp;
  SharedReading got = ReadLinesBeside(file, known, stamp);
  std::vector<std::string> resolved = parts(got.contents);
  for (std::size_t n = 0; n < resolved.size(); ++n) {
    if (!got.same_as[n]) continue;
    ASSERT_TRUE(resolved[n].empty()) << Shown(bytes) << ": part " << n << " held as well";
    resolved[n] = texts.at(*got.same_as[n]);
  }
  ASSERT_EQ(resolved, wanted) << Shown(bytes) << " beside its texts, in pieces of " << piece;
}

void ExpectSameReading(const std::string& bytes) {
  const ListContents want = WholeReading(bytes);
  ContentHash whole;
  whole.Add(bytes);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                  std::size_t{64}, bytes.size() + 1}) {
    PiecesOf file(bytes, piece);
    FileStamp stamp;
    const ListContents got = ReadLines(file, stamp);
    ASSERT_EQ(got.entries, want.entries) << Shown(bytes) << " in pieces of " << piece;
    ASSERT_EQ(got.rest, want.rest) << Shown(bytes) << " in pieces of " << piece;
    ASSERT_EQ(stamp, StampOf(whole)) << Shown(bytes) << " in pieces of " << piece;
    PiecesOf again(bytes, piece);
    EntryArray moved_up = want.entries;
    MoveNonEmptyUp(moved_up);
    ASSERT_EQ(ReadEntries(again), moved_up) << Shown(bytes) << " in pieces of " << piece;
    ExpectSameReadingBeside(bytes, want, piece);
  }
}

TEST(ReadLines, AnyPiecesGiveTheLinesAndTheRestOfTheWholeBytes) {
  const std::string twelve = [] {
    std::string lines;
    for (int n = 1; n <= 12; ++n) lines += "line " + std::to_string(n) + "\r\n";
    return lines;
  }();
  const std::string cases[] = {"",
                               "A\r\n\r\nB\r\n",
                               "A\r\n\n\nB\r\n",
                               "A\rB\r",
                               "A\nB\r\nC\r\n",
                               "A\n\rB\r\n",
                               "\n\nA\r\n",
                               "\n\r\n",
                               "A\r\nB\032C\r\nD\r\n",
                               "A\nB\n\nC",
                               "A\nB\032C\n",
                               "A\r\nB\r\n\n\x1a",
                               twelve + "13\r\n14\r\n\x1a tail",
                               twelve + "13\r\n\n\n14",
                               twelve + "13\r\n\n\n",
                               twelve + "13",
                               twelve + "13\r",
                               twelve + "\x1a",
                               twelve + "13\x1a\n",
                               std::string(20, '\n') + "A",
                               std::string("a\0b\r\n", 5)};
  for (const std::string& bytes : cases) ExpectSameReading(bytes);
  // A Unix text file is split where its data lies, the largest part kept in
  // place: wherever that part is, the others come out of it whole.
  const std::string large(70000, 'u');
  const std::string unix_twelve = [] {
    std::string lines;
    for (int n = 1; n <= 12; ++n) lines += "u" + std::to_string(n) + "\n";
    return lines;
  }();
  const std::string unix_cases[] = {large + "\nsecond\n",
                                    "first\n\n" + large + "\nthird",
                                    "a\nb\n" + large,
                                    unix_twelve + "13\n" + large + "\n15\n",
                                    unix_twelve + "13\n\n\n" + large + "\x1a" + large,
                                    large + "\n" + large + "x\n" + "\x1a tail",
                                    "a\n" + large + "\x1a\nafter"};
  for (const std::string& bytes : unix_cases) ExpectSameReading(bytes);
  // Every short mix of the bytes the rules turn on, alone and after twelve
  // lines, where the thirteenth line and the rest meet.
  const char kBytes[] = {'a', '\r', '\n', '\x1a'};
  std::vector<std::string> mixes = {""};
  for (int length = 1; length <= 6; ++length) {
    std::vector<std::string> longer;
    for (const std::string& mix : mixes)
      if (static_cast<int>(mix.size()) == length - 1)
        for (const char c : kBytes) longer.push_back(mix + c);
    mixes.insert(mixes.end(), longer.begin(), longer.end());
  }
  for (const std::string& mix : mixes) {
    ExpectSameReading(mix);
    ExpectSameReading(twelve + mix);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Grown by doubling, a line would hold up to twice its size, and copy
// itself on the way; read in pieces it gets room for the rest of the file
// once, and a short line gives back room it did not use.
TEST(ReadLines, ALineLongerThanAPieceIsHeldInRoomNoLargerThanTheFileLeft) {
  const std::string large(std::size_t{1300} * 1000, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t line;  // the large one, or 13 for the rest
  };
  const Case cases[] = {
      {"first line", large + "\r\nsecond\r\n", 0},
      {"after a short line", "first\r\n" + large + "\r\n", 1},
      {"the rest",
       std::string("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n") + large,
       13},
      {"a Unix file's first line", large + "\nsecond\n", 0},
      {"a Unix file's later line", "first\n" + large + "\nthird\n", 1},
      {"a Unix file's rest", std::string("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n") + large,
       13},
  };
  for (const Case& c : cases) {
    PiecesOf file(c.bytes, 4096);
    FileStamp stamp;
    const ListContents got = ReadLines(file, stamp);
    const std::string& held = c.line == 13 ? got.rest : got.entries[c.line];
    EXPECT_EQ(held.substr(0, 3), "xxx") << c.name;
    EXPECT_LE(held.capacity(), c.bytes.size()) << c.name;
    for (const std::string& entry : got.entries)
      if (&entry != &held) {
        EXPECT_LE(entry.capacity(), 2 * entry.size() + 15) << c.name;
      }
  }
}

// Another program's write read beside the texts shown: a line the file
// still holds as it was, or the same lines after the thirteenth, is named,
// not read into a second copy; a line that differs anywhere is read whole.
TEST(ReadLinesBeside, ALineOrTheRestThatIsAKnownTextIsNamedNotHeld) {
  const std::string big(5000, 'b');
  const std::string twelve = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n";
  const std::string tail = "14\r\n" + big + "\x1a" + big;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> known;
    std::size_t part;                  // the line (0 to 12) or the rest (13) looked at
    std::optional<std::size_t> named;  // the known text it is named as
    std::string held;                  // else what it holds
  };
  const Case cases[] = {
      {"the same line", "new\r\n" + big + "\r\nother\r\n", {"other", big}, 1, 1, ""},
      {"the same line, last, without a CR", "new\r\n" + big, {big}, 1, 0, ""},
      {"a byte more at its end", big + "x\r\n", {big}, 0, std::nullopt, big + "x"},
      {"a byte less", big.substr(1) + "\r\n", {big}, 0, std::nullopt, big.substr(1)},
      {"a byte changed in the middle",
       big.substr(0, 2500) + "c" + big.substr(2501) + "\r\n",
       {big},
       0,
       std::nullopt,
       big.substr(0, 2500) + "c" + big.substr(2501)},
      {"the first of two that begin alike", big + "\r\n", {big + "x", big}, 0, 1, ""},
      {"the same lines after the thirteenth", twelve + "13\r\n" + tail, {big, tail}, 13, 1, ""},
      {"other lines after the thirteenth",
       twelve + "13\r\n" + tail + "!",
       {tail},
       13,
       std::nullopt,
       tail + "!"},
  };
  ForEachCase(cases, [&](const Case& c) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("in pieces of " + std::to_string(piece));
      PiecesOf file(c.bytes, piece);
      FileStamp stamp;
      const std::vector<std::string_view> known(c.known.begin(), c.known.end());
      const SharedReading got = ReadLinesBeside(file, known, stamp);
      const std::string& part = c.part < 13 ? got.contents.entries[c.part] : got.contents.rest;
      EXPECT_EQ(got.same_as[c.part], c.named);
      EXPECT_TRUE(part == c.held) << part.size() << " bytes held";
    }
  });
}

TEST(FileHolds, TheFileIsComparedWithThePiecesWrittenByteForByte) {
  const std::string large(100000, 'x');
  const BytePieces written = {"one", "\r\n", "", "two", "\r\n", large};
  const std::string same = "one\r\ntwo\r\n" + large;
  struct Case {
    const char* name;
    std::string file;
    bool holds;
  };
  std::string changed = same;
  changed[60000] = 'y';
  const Case cases[] = {
      {"the same bytes", same, true},
      {"a byte changed in the large piece", changed, false},
      {"a byte changed in a short one", "one\r\ntwO\r\n" + large, false},
      {"one byte more", same + "!", false},
      {"one byte fewer", same.substr(0, same.size() - 1), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{65536}}) {
      if (piece == 1 && c.file.size() > 1000) continue;
      PiecesOf file(c.file, piece);
      FileStamp stamp;
      EXPECT_EQ(FileHolds(file, written, stamp), c.holds) << c.name << ", pieces of " << piece;
      if (c.holds) {
        PiecesOf again(c.file, 7);
        EXPECT_EQ(stamp, StampOfFile(again)) << c.name;
      }
    }
  }
}

// The check sees every byte of each piece once, whatever the reads give,
// and a refusal counts as a byte that differs.
TEST(FileHolds, TheCheckSeesEachPieceWholeAndARefusalMeansNotHeld) {
  const std::string large = std::string(100000, 'x') + "!";
  const BytePieces written = {"one", "\r\n", "", "two", "\r\n", large};
  const std::string file = "one\r\ntwo\r\n" + large;
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{65536}}) {
    std::vector<std::string> seen(written.size());
    PiecesOf all(file, piece);
    FileStamp stamp;
    EXPECT_TRUE(FileHolds(all, written, stamp,
                          [&](std::size_t n, std::string_view bytes) {
                            seen.at(n) += bytes;
                            return true;
                          }))
        << "pieces of " << piece;
    for (std::size_t n = 0; n < written.size(); ++n)
      EXPECT_EQ(seen[n], written[n]) << "piece " << n << ", pieces of " << piece;
    for (const char refused : {'o', '!'}) {
      PiecesOf again(file, piece);
      EXPECT_FALSE(FileHolds(again, written, stamp,
                             [&](std::size_t, std::string_view bytes) {
                               return bytes.find(refused) == std::string_view::npos;
                             }))
          << refused << ", pieces of " << piece;
    }
  }
}

TEST(ContentHash, TheSameBytesHashAlikeHoweverTheyAreSplitAndOtherBytesDiffer) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7 + 3);
  ContentHash whole;
  whole.Add(bytes);
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    ContentHash split;
    split.Add(std::string_view(bytes).substr(0, cut));
    split.Add({});
    split.Add(std::string_view(bytes).substr(cut));
    ASSERT_EQ(split.Value(), whole.Value()) << "cut at " << cut;
  }
  // Every one-byte change, and every shorter run, hashes otherwise.
  std::vector<std::uint64_t> seen;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] = static_cast<char>(changed[i] ^ 1);
    ContentHash hash;
    hash.Add(changed);
    seen.push_back(hash.Value());
    ContentHash shorter;
    shorter.Add(std::string_view(bytes).substr(0, i));
    seen.push_back(shorter.Value());
  }
  seen.push_back(whole.Value());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

}  // namespace
}  // namespace vemo
