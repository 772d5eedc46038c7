/*
 * Runs the store's load and save against an in-memory file system and compares the bytes of
 * VEMO.DAT and the thirteen entries with what is expected. A load moves non-empty entries up over
 * empty ones; a save writes thirteen lines and the kept bytes after them, then loads the result,
 * so entries read after a save may have moved.
 */
#include "store/task_store.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/core/error_recovery.h"
#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/headless_store.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

class TaskStoreTest : public testing::Test, protected HeadlessStore {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int n = 1; n <= 13; ++n) out.push_back(store_.Entry(n));
    return out;
  }
  // Pads the list with empty strings to thirteen, to be compared whole with Entries().
  static std::vector<std::string> Expect(std::initializer_list<std::string> first) {
    std::vector<std::string> out(first);
    out.resize(13);
    return out;
  }
};

TEST_F(TaskStoreTest, LoadMovesNonEmptyEntriesUp) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> entries;
  };
  // A line of blanks is not empty: it is kept and moves up to row 1 past the empty line. Of
  // fourteen lines the last gets no entry.
  const Case cases[] = {
      {"A, empty, B", "A\r\n\r\nB\r\n" + CrLfs(10), Expect({"A", "B"})},
      {"thirteen empty lines", CrLfs(13), Expect({})},
      {"three blanks stay", "\r\n   \r\n", Expect({"   "})},
      {"more than thirteen lines",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n",
       Expect({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"})},
      {"short file", "only\r\n", Expect({"only"})},
      {"empty file", "", Expect({})},
      {"unix text file", "a\nb\n", Expect({"a", "b"})},
  };
  for (const Case& c : cases) {
    files_.Put("VEMO.DAT", c.file);
    store_.LoadList();
    EXPECT_EQ(Entries(), c.entries) << c.name;
  }
}

// The first text fills 17 cells; the second overwrites only five of them, "a ver", so "y long
// entry" stays behind it.
TEST_F(TaskStoreTest, LoadPrintsEntriesAtTheirRowsWithoutBlankingFirst) {
  files_.Put("VEMO.DAT", "a very long entry\r\n");
  store_.LoadList();
  files_.Put("VEMO.DAT", "short\r\n");
  store_.LoadList();
  EXPECT_EQ(RowText(platform_.grid(), 8, 14, 17), "shorty long entry");
}

// Nothing is loaded first, so the old line and the bytes after its Ctrl-Z are not carried over.
TEST_F(TaskStoreTest, SaveWritesExactlyTheEntriesEachWithCrLf) {
  files_.Put("VEMO.DAT", "old\x1a junk after ctrl-z\r\n");
  store_.SetEntry(1, "  lead and trail  ");
  store_.SetEntry(3, "\x82t\xe9");
  store_.SaveList();
  EXPECT_EQ(files_.Get("VEMO.DAT"), "  lead and trail  \r\n\r\n\x82t\xe9\r\n" + CrLfs(10));
  // The save loads the file again, moving the third entry up.
  EXPECT_EQ(store_.Entry(2), "\x82t\xe9");
}

TEST_F(TaskStoreTest, LinesAfterTheThirteenthAreSavedBackAfterTheEntriesByteForByte) {
  const std::string first13 =
      "1\r\n\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n";
  // The load moves 3 to 13 up over the empty second line, so the save puts the empty line
  // thirteenth, just before the kept bytes.
  const std::string moved_up =
      "1\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n\r\n";
  struct Case {
    const char* name;
    std::string file;
    std::string saved;
  };
  // A Ctrl-Z ends the entries but not the kept bytes: "one" and "tw" are filled up with eleven
  // empty lines, and the rest follows from the Ctrl-Z on. LFs alone after the thirteenth line are
  // dropped, while LFs with text after them stay.
  const Case cases[] = {
      {"fifteen lines", first13 + "fourteen\r\nfifteen\r\n", moved_up + "fourteen\r\nfifteen\r\n"},
      {"odd line ends and no last one", first13 + "\n\nx\ny\rz", moved_up + "\n\nx\ny\rz"},
      {"empty lines after the thirteenth", first13 + "\r\n\r\n", moved_up + "\r\n\r\n"},
      {"Ctrl-Z after the fourteenth", first13 + "14\r\n\x1a junk", moved_up + "14\r\n\x1a junk"},
      {"thirteen lines and a Ctrl-Z", first13 + "\x1a junk\r\n", moved_up + "\x1a junk\r\n"},
      {"a Ctrl-Z inside the second line", "one\r\ntw\x1ao\r\nthree\r\n",
       "one\r\ntw\r\n" + CrLfs(11) + "\x1ao\r\nthree\r\n"},
      {"thirteen lines and LFs", first13 + "\n\n", moved_up},
      {"Unix text file", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\n\no\n",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\nn\n\no\n"},
  };
  ForEachCase(cases, [&](const Case& c) {
    files_.Put("VEMO.DAT", c.file);
    store_.LoadList();
    store_.SaveList();
    EXPECT_EQ(files_.Get("VEMO.DAT"), c.saved);
    store_.SaveList();  // and again, from the file just saved
    EXPECT_EQ(files_.Get("VEMO.DAT"), c.saved) << "saved twice";
  });
}

TEST_F(TaskStoreTest, OutOfMemoryInASaveIsAFailedSave) {
  files_.Put("VEMO.DAT", "old\r\n");
  store_.LoadList();
  store_.SetEntry(1, "new");
  // Memory runs out for one replace only, so the second try below can write the same entry.
  files_.RunOutOfMemoryInReplaces();
  const std::optional<PlatformError> failure = store_.SaveListOnce();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number(), kOutOfMemory);
  EXPECT_EQ(failure->detail(), "VEMO.DAT: Cannot allocate memory");
  EXPECT_EQ(files_.Get("VEMO.DAT"), "old\r\n");
  EXPECT_EQ(store_.Entry(1), "new");
  EXPECT_FALSE(store_.SaveListOnce().has_value());  // the next try goes through
  EXPECT_EQ(files_.Get("VEMO.DAT"), "new\r\n" + CrLfs(12));
}

TEST_F(TaskStoreTest, FreshFileOfEmptyEntriesIs26Bytes) {
  store_.SaveList();
  EXPECT_EQ(files_.Get("VEMO.DAT"), CrLfs(13));
}

TEST_F(TaskStoreTest, FailedWriteIsRetriedUntilItGoesThrough) {
  store_.SetEntry(1, "keep me");
  // Three replaces fail and the fourth goes through; replaces() counts the failed ones too.
  files_.FailReplaces(ENOSPC, 3);
  store_.SaveList();
  EXPECT_EQ(files_.replaces(), 4);
  EXPECT_EQ(files_.Get("VEMO.DAT").substr(0, 9), "keep me\r\n");
}

TEST_F(TaskStoreTest, ServicePointsBetweenLinesLetACommandChangeLinesNotYetWritten) {
  for (int n = 1; n <= 13; ++n) store_.SetEntry(n, "e" + std::to_string(n));
  platform_.traps().Bind(Trap::kF4, [&] { store_.SetEntry(13, ""); });
  platform_.traps().TurnOn(Trap::kF4);
  // Pressed before the save, F4 is served at a service point within it. Its handler empties entry
  // 13 before that line is written, so the file ends with "e12" and an empty line: 3 + 2 + 2 = 7
  // bytes.
  platform_.traps().Press(Trap::kF4);
  store_.SaveList();
  EXPECT_EQ(files_.Get("VEMO.DAT").substr(files_.Get("VEMO.DAT").size() - 7), "e12\r\n\r\n");
}

}  // namespace
}  // namespace vemo
