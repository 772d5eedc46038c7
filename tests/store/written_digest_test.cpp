// The save's digest of what it writes, worked out while the disk takes it: the
// same stamp as the bytes read back would give, an entry that a load would
// read otherwise told, and given only for the very pieces it was made of.
#include "store/written_digest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/list_codec.h"
#include "store/list_reading.h"
#include "support/case_table.h"
#include "support/pieces_reader.h"

namespace vemo {
namespace {

TEST(WrittenDigest, TheStampOfTheBytesWrittenAndWhetherTheEntriesLoadBack) {
  struct Case {
    const char* name;
    std::string first;
    std::string rest;
    bool loads_back;
  };
  const Case cases[] = {
      {"plain entries", std::string(100000, 'x'), "", true},
      {"an entry large enough for a thread of its own", std::string(3 << 20, 'x'), "", true},
      {"an LF in a large entry", std::string(3 << 20, 'x') + "\n", "", false},
      {"a Ctrl-Z and CRs in the lines kept after them", "one", "14\r\n\x1a\r\n", true},
      {"an LF in an entry", "one\ntwo", "", false},
      {"a CR at the end of an entry", "one\r", "", false},
      {"a Ctrl-Z in an entry", "one\x1a", "", false},
  };
  ForEachCase(cases, [](const Case& c) {
    EntryArray entries{};
    entries[0] = c.first;
    entries[12] = "thirteen";
    const BytePieces pieces = EncodedPieces(entries, c.rest);
    for (const bool started : {false, true}) {
      WrittenDigest digest(pieces, {});
      if (started) digest.Start();  // on its own thread, else when asked
      const PiecesDigest* made = digest.Of(pieces);
      ASSERT_NE(made, nullptr);
      PiecesOf file(EncodeEntries(entries, c.rest), 5);
      EXPECT_EQ(made->stamp, StampOfFile(file)) << started;
      EXPECT_EQ(made->loads_back, c.loads_back) << started;
    }
  });
}

TEST(WrittenDigest, OnlyTheVeryPiecesItWasMadeOfGetIt) {
  const auto text = std::make_shared<const std::string>("mine");
  const auto same_bytes = std::make_shared<const std::string>("mine");
  const BytePieces written = {*text, "\r\n"};
  WrittenDigest digest(written, {text});
  EXPECT_EQ(digest.Of(BytePieces{*same_bytes, "\r\n"}), nullptr) << "the same bytes elsewhere";
  EXPECT_EQ(digest.Of(BytePieces{*text}), nullptr) << "fewer pieces";
  EXPECT_NE(digest.Of(written), nullptr);
}

}  // namespace
}  // namespace vemo
