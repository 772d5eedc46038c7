// A line that is most of the file is read a piece at a time straight into
// its own room and written from there; these pin that no byte of it, nor of
// the lines around it, is lost, moved or doubled on the way through a load,
// a save, the read-back and the entries kept beside the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/error_recovery.h"
#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "store/task_store.h"
#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/headless_store.h"

namespace vemo {
namespace {

// Bytes that differ from place to place, so a shift by any offset shows.
std::string Large(char first) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char>(first + i % 23);
  return text;
}

class LargeEntryTest : public testing::Test, protected HeadlessStore {};

TEST_F(LargeEntryTest, ALoadAndASaveKeepEveryByteOfALargeLineAndOfTheLinesAfterTheThirteenth) {
  const std::string big = Large('A');
  const std::string first13 =
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n";
  struct Case {
    const char* name;
    std::string file;
    std::string saved;
    int row;  // the entry that holds the large line, 0 for none
  };
  const Case cases[] = {
      {"first line", big + "\r\nsecond\r\n", big + "\r\nsecond\r\n" + CrLfs(11), 1},
      {"after an empty line", "\r\n" + big + "\r\nthird\r\n", big + "\r\nthird\r\n" + CrLfs(11), 1},
      {"middle line", "a\r\nb\r\n" + big + "\r\nd\r\n", "a\r\nb\r\n" + big + "\r\nd\r\n" + CrLfs(9),
       3},
      {"last line, no CR, LFs after", "a\r\n" + big + "\n\n", "a\r\n" + big + "\r\n" + CrLfs(11),
       2},
      // An entry with an LF does not read back as written: the save loads
      // the file again, beside the entries it still holds.
      {"an LF in it", big + "\n" + big + "\r\nsecond\r\n",
       big + "\n" + big + "\r\nsecond\r\n" + CrLfs(11), 0},
      {"the lines after the thirteenth", first13 + big + "\r\n" + big + "\x1a" + big,
       first13 + big + "\r\n" + big + "\x1a" + big, 0},
      {"thirteenth line and a tail",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n" + big + "\r\n\x1a" +
           Large('a'),
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n" + big + "\r\n\x1a" +
           Large('a'),
       13},
  };
  ForEachCase(cases, [&](const Case& c) {
    files_.Put("VEMO.DAT", c.file);
    store_.LoadList();
    if (c.row != 0) {
      EXPECT_EQ(store_.Entry(c.row), big);
    }
    store_.SaveList();
    EXPECT_EQ(files_.Get("VEMO.DAT"), c.saved);
    store_.SaveList();  // and again, from the entries loaded back
    EXPECT_EQ(files_.Get("VEMO.DAT"), c.saved) << "saved twice";
    // Kept beside the file, as at a stop signal whose save fails: the same
    // bytes, from the same pieces.
    std::string where;
    EXPECT_FALSE(store_.KeepElsewhereOnce(where));
    EXPECT_EQ(files_.Get(where), c.saved) << "kept in " << where;
  });
}

// The base of the merge is held only where it differs from the entry: a
// change of the large entry here and one of another row in the file both
// come through, and the large text is neither lost nor doubled.
TEST_F(LargeEntryTest, AnOutsideChangeMergesWithAnUnsavedChangeOfALargeEntry) {
  const std::string big = Large('A');
  files_.Put("VEMO.DAT", big + "\r\nsecond\r\n");
  store_.LoadList();
  store_.SetEntry(1, big + "!");
  EXPECT_TRUE(store_.unsaved());
  files_.Put("VEMO.DAT", big + "\r\nsecond, theirs\r\n");
  const TaskStore::OutsideChange change = store_.TakeOutsideChange();
  EXPECT_TRUE(change.merged);
  EXPECT_EQ(store_.Entry(1), big + "!");
  EXPECT_EQ(store_.Entry(2), "second, theirs");
  EXPECT_EQ(store_.Entry(3), "");
  store_.SaveList();
  EXPECT_EQ(files_.Get("VEMO.DAT"), big + "!\r\nsecond, theirs\r\n" + CrLfs(11));
  // Undone back to the file's text, the entry is saved again.
  store_.SetEntry(1, big);
  EXPECT_TRUE(store_.unsaved());
  store_.SetEntry(1, big + "!");
  EXPECT_FALSE(store_.unsaved());
}

// The text a change replaces is kept once, by the entry, the undo steps
// and the merge's base: undo and redo bring back each text whole, the very
// text kept rather than a copy, and a change undone is no unsaved change.
TEST_F(LargeEntryTest, ALargeTextClearedOrReplacedComesBackWholeByUndo) {
  const std::string big = Large('A');
  files_.Put("VEMO.DAT", big + "\r\nsecond\r\n");
  store_.LoadList();
  const char* const loaded = store_.Entry(1).data();
  store_.SetEntry(1, "");
  store_.SetEntry(1, big + "?");
  const char* const typed = store_.Entry(1).data();
  EXPECT_TRUE(store_.unsaved());
  EXPECT_EQ(store_.UndoChange(), 1);
  EXPECT_EQ(store_.Entry(1), "");
  EXPECT_EQ(store_.UndoChange(), 1);
  EXPECT_TRUE(store_.Entry(1) == big);
  EXPECT_EQ(store_.Entry(1).data(), loaded) << "brought back as a copy";
  EXPECT_FALSE(store_.unsaved());
  EXPECT_EQ(store_.RedoChange(), 1);
  EXPECT_EQ(store_.RedoChange(), 1);
  EXPECT_TRUE(store_.Entry(1) == big + "?");
  EXPECT_EQ(store_.Entry(1).data(), typed) << "made again as a copy";
  EXPECT_TRUE(store_.unsaved());
  store_.SaveList();
  EXPECT_TRUE(files_.Get("VEMO.DAT") == big + "?\r\nsecond\r\n" + CrLfs(11));
}

// Another program's write that still holds the large text (or the same
// lines after the thirteenth) is read beside it, not into a second copy:
// what it gives is still what a load or the merge gives, row for row,
// and what the next merge and the save take from there.
TEST_F(LargeEntryTest, AnOutsideChangeThatKeepsALargeTextIsLoadedOrMergedAsAnyOther) {
  const std::string big = Large('A');
  const std::string other = Large('a');
  const std::string first12 = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n";
  struct Edit {
    int row;
    std::string text;
  };
  struct Case {
    const char* name;
    std::string file;
    std::vector<Edit> edits;          // made here before the writes
    std::vector<std::string> writes;  // the other program's, each taken in
    std::vector<std::string> rows;    // the first entries; the others empty
    std::string saved;
  };
  const Case cases[] = {
      {"a line added",
       big + "\r\nsecond\r\n",
       {},
       {big + "\r\nsecond\r\nthird\r\n"},
       {big, "second", "third"},
       big + "\r\nsecond\r\nthird\r\n" + CrLfs(10)},
      {"moved down a row",
       big + "\r\nsecond\r\n",
       {},
       {"first\r\n" + big + "\r\n"},
       {"first", big},
       "first\r\n" + big + "\r\n" + CrLfs(11)},
      {"held twice",
       big + "\r\n",
       {},
       {big + "\r\n" + big + "\r\n\r\n" + big + "\r\n"},
       {big, big, big},
       big + "\r\n" + big + "\r\n" + big + "\r\n" + CrLfs(10)},
      {"changed by them",
       big + "\r\n",
       {},
       {big + "?\r\n"},
       {big + "?"},
       big + "?\r\n" + CrLfs(12)},
      {"the same lines after the thirteenth",
       first12 + "13\r\n" + big + "\x1a" + other,
       {},
       {first12 + "thirteen\r\n" + big + "\x1a" + other},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "thirteen"},
       first12 + "thirteen\r\n" + big + "\x1a" + other},
      {"merged with a row cleared here",
       big + "\r\nsecond\r\n",
       {{2, ""}},
       {big + "\r\nsecond\r\nthird\r\n"},
       {big, "", "third"},
       big + "\r\n\r\nthird\r\n" + CrLfs(10)},
      {"merged twice, against the first merge's rows",
       big + "\r\nsecond\r\n",
       {{2, ""}},
       {big + "\r\nsecond\r\nthird\r\n", big + "\r\nsecond\r\nthird\r\nfourth\r\n"},
       {big, "", "third", "fourth"},
       big + "\r\n\r\nthird\r\nfourth\r\n" + CrLfs(9)},
      {"merged with the large text changed here",
       big + "\r\nsecond\r\n",
       {{1, big + "!"}},
       {big + "\r\nsecond, theirs\r\n"},
       {big + "!", "second, theirs"},
       big + "!\r\nsecond, theirs\r\n" + CrLfs(11)},
      {"merged with the large text cleared here",
       big + "\r\nsecond\r\n",
       {{1, ""}},
       {big + "\r\nsecond\r\nthird\r\n"},
       {"", "second", "third"},
       "\r\nsecond\r\nthird\r\n" + CrLfs(10)},
      {"merged with the large text changed by them",
       big + "\r\nsecond\r\n",
       {{2, "mine"}},
       {big + "?\r\nsecond\r\n"},
       {big + "?", "mine"},
       big + "?\r\nmine\r\n" + CrLfs(11)},
      {"merged, a large text of theirs in a row of its own",
       "first\r\n" + big + "\r\n",
       {{1, "mine"}},
       {"theirs\r\n" + big + "\r\n"},
       {"mine", big, "theirs"},
       "mine\r\n" + big + "\r\ntheirs\r\n" + CrLfs(10)},
  };
  ForEachCase(cases, [&](const Case& c) {
    files_.Put("VEMO.DAT", c.file);
    store_.LoadList();
    for (const Edit& edit : c.edits) store_.SetEntry(edit.row, edit.text);
    const char* const held = [&]() -> const char* {
      for (int n = 1; n <= TaskStore::kEntries; ++n)
        if (store_.Entry(n) == big) return store_.Entry(n).data();
      return nullptr;
    }();
    for (const std::string& write : c.writes) {
      files_.Put("VEMO.DAT", write);
      EXPECT_TRUE(store_.TakeOutsideChange().taken);
    }
    // Where the large text is still an entry, it is the text held before,
    // not one read again.
    for (int n = 1; n <= TaskStore::kEntries; ++n)
      if (held != nullptr && store_.Entry(n) == big) {
        EXPECT_EQ(store_.Entry(n).data(), held) << "entry " << n << " read again";
      }
    for (int n = 1; n <= TaskStore::kEntries; ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      EXPECT_TRUE(store_.Entry(n) == (i < c.rows.size() ? c.rows[i] : ""))
          << "entry " << n << " holds " << store_.Entry(n).size() << " bytes";
    }
    EXPECT_EQ(store_.unsaved(), !c.edits.empty());
    store_.SaveList();
    EXPECT_TRUE(files_.Get("VEMO.DAT") == c.saved);
    EXPECT_FALSE(store_.unsaved());
  });
}

}  // namespace
}  // namespace vemo
