// A save writes the entries and the kept lines from where they are, tells
// another program's change by the file's hash and reads the file back in
// pieces, comparing it with what it wrote. These pin that what the entries
// become is always what a load of the saved file gives, that a read-back
// that fails loses nothing, and that a change is told by the bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/keys/key_traps.h"
#include "support/headless_app.h"
#include "support/headless_store.h"

namespace vemo {
namespace {

class PiecewiseSaveTest : public testing::Test, protected HeadlessStore {
 protected:
  std::vector<std::string> Entries() const { return EntriesOf(store_); }
  static std::vector<std::string> EntriesOf(const TaskStore& store) {
    std::vector<std::string> out;
    for (int n = 1; n <= 13; ++n) out.push_back(store.Entry(n));
    return out;
  }
  // What a start of the program would show from the file as it is now.
  std::vector<std::string> LoadedFresh() {
    HeadlessStore fresh;
    fresh.files_.Put("VEMO.DAT", files_.Get("VEMO.DAT"));
    fresh.store_.LoadList();
    return EntriesOf(fresh.store_);
  }
};

std::string Thirteen() {
  std::string lines;
  for (int n = 1; n <= 13; ++n) lines += "e" + std::to_string(n) + "\r\n";
  return lines;
}

TEST_F(PiecewiseSaveTest, TheKeptLinesAreWrittenByteForByteAndTheEntriesBecomeWhatALoadGives) {
  const std::string tail = "14\r\n\n\n15\x1a\r\n after the end \x01\xff";
  struct Case {
    const char* name;
    std::string file;
    int edit;  // the entry changed before the save, 0 for none
    const char* text;
    std::string saved;
  };
  const Case cases[] = {
      {"thirteen entries and the lines after them", Thirteen() + tail, 0, "", Thirteen() + tail},
      {"an edit before the tail", Thirteen() + tail, 2, "edited",
       "e1\r\nedited\r\n" + Thirteen().substr(8) + tail},
      {"an emptied entry", "a\r\nb\r\nc\r\n", 2, "", "a\r\n\r\nc\r\n" + CrLfs(10)},
      {"a Unix text file", "a\nb\n\nc\n", 0, "", "a\r\nb\r\nc\r\n" + CrLfs(10)},
      {"a Ctrl-Z inside the data", "a\r\nb\x1a tail", 0, "",
       "a\r\nb\r\n" + CrLfs(11) + "\x1a tail"},
      // Entries with an LF or a CR of their own are loaded back.
      {"an entry with a kept LF", "a\nb\r\nc\r\n", 0, "", "a\nb\r\nc\r\n" + CrLfs(11)},
      {"an entry with a CR after a kept LF", "a\n\rb\r\n", 0, "", "a\n\rb\r\n" + CrLfs(12)},
      // Texts that a load reads otherwise.
      {"an edit that ends an entry with an LF", "a\r\nb\r\n", 1, "x\n", "x\n\r\nb\r\n" + CrLfs(11)},
      {"an edit that puts a Ctrl-Z in an entry", "a\r\nb\r\n", 1, "x\x1ay",
       "x\x1ay\r\nb\r\n" + CrLfs(11)},
  };
  // The save at Escape reads back with the digest it made while writing;
  // the one that is tried until it goes through, without.
  for (const bool once : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(once ? "saved once" : "saved until done");
      files_.Put("VEMO.DAT", c.file);
      store_.LoadList();
      if (c.edit != 0) store_.SetEntry(c.edit, c.text);
      if (once)
        EXPECT_EQ(store_.SaveListOnce(), std::nullopt);
      else
        store_.SaveList();
      EXPECT_EQ(files_.Get("VEMO.DAT"), c.saved) << c.name;
      EXPECT_EQ(Entries(), LoadedFresh()) << c.name;
      EXPECT_FALSE(store_.unsaved()) << c.name;
      EXPECT_FALSE(store_.TakeOutsideChange().taken) << c.name << ": the file is as last seen";
      // The next save writes what it would write after a start of the
      // program on this file.
      HeadlessStore fresh;
      fresh.files_.Put("VEMO.DAT", files_.Get("VEMO.DAT"));
      fresh.store_.LoadList();
      fresh.store_.SaveList();
      store_.SaveList();
      EXPECT_EQ(files_.Get("VEMO.DAT"), fresh.files_.Get("VEMO.DAT")) << c.name << ", saved again";
    }
}

// The file holds the new entries whatever the read-back meets, and the
// entries in memory stay whole: a failure on the way is tried again, and
// one that trying again cannot cure ends the save with the entries as they
// were, which the next save writes again with no text doubled by a merge
// with their own save.
TEST_F(PiecewiseSaveTest, AReadBackThatFailsPartWayLosesNoEntry) {
  const std::string large(50000, 'L');
  const std::string file = "first\r\n" + large + "\r\n" + CrLfs(11) + "the tail\r\n";
  const std::string saved = "first\r\n" + large + "!\r\n" + CrLfs(11) + "the tail\r\n";
  struct Case {
    int err;
    std::size_t after;  // bytes read before the failure
    bool lasting;
  };
  const Case cases[] = {{EIO, 0, false},
                        {EIO, 30000, false},
                        {EIO, saved.size() - 1, false},
                        {EACCES, 7, true},
                        {EACCES, saved.size() - 1, true}};
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.err) + " after " + std::to_string(c.after);
    files_.Put("VEMO.DAT", file);
    store_.LoadList();
    store_.SetEntry(2, large + "!");
    // Armed by the save's look for a change, for the read-back after it.
    files_.AfterNextRead("VEMO.DAT",
                         [c](MemoryFileSystem& f) { f.FailReadPartWay(c.err, c.after); });
    const int reads = files_.reads();
    if (c.lasting) {
      EXPECT_THROW(store_.SaveListOnce(), FatalError) << label;
      EXPECT_TRUE(store_.unsaved()) << label;
    } else {
      EXPECT_EQ(store_.SaveListOnce(), std::nullopt) << label;
      EXPECT_EQ(files_.reads() - reads, 3) << label << ": the read-back, tried twice";
      EXPECT_FALSE(store_.unsaved()) << label;
    }
    EXPECT_EQ(files_.Get("VEMO.DAT"), saved) << label;
    EXPECT_EQ(store_.Entry(1), "first") << label;
    EXPECT_EQ(store_.Entry(2), large + "!") << label;
    EXPECT_EQ(store_.SaveListOnce(), std::nullopt) << label;
    EXPECT_EQ(files_.Get("VEMO.DAT"), saved) << label;
    EXPECT_EQ(store_.Entry(3), "") << label << ": no text doubled";
    EXPECT_FALSE(store_.unsaved()) << label;
  }
}

// Another program's write is told by the bytes it leaves: the same bytes
// written again are no change, one byte of the same length is one.
TEST_F(PiecewiseSaveTest, AChangeIsToldByTheFilesBytes) {
  const std::string file = "mine\r\ntheirs\r\n" + CrLfs(11);
  struct Case {
    const char* name;
    std::string written;
    bool taken;
    std::string saved;  // after an edit of entry 1 here
  };
  const Case cases[] = {
      {"the same bytes again", file, false, "mine!\r\ntheirs\r\n" + CrLfs(11)},
      {"one byte changed, the same length", "mine\r\ntheirS\r\n" + CrLfs(11), true,
       "mine!\r\ntheirS\r\n" + CrLfs(11)},
      {"a line added", file + "more\r\n", true, "mine!\r\ntheirs\r\n" + CrLfs(11) + "more\r\n"},
  };
  for (const Case& c : cases) {
    files_.Put("VEMO.DAT", file);
    store_.LoadList();
    files_.Put("VEMO.DAT", c.written);
    EXPECT_EQ(store_.TakeOutsideChange().taken, c.taken) << c.name;
    // The same again, told at the save itself, merged with an edit here.
    files_.Put("VEMO.DAT", file);
    store_.LoadList();
    store_.SetEntry(1, "mine!");
    files_.Put("VEMO.DAT", c.written);
    store_.SaveList();
    EXPECT_EQ(store_.TakeSaveMerge().taken, c.taken) << c.name;
    EXPECT_EQ(files_.Get("VEMO.DAT"), c.saved) << c.name;
  }
}

// A writer that takes no guard and writes between the save and its
// read-back: what the read-back shows is the file as it now is.
TEST_F(PiecewiseSaveTest, AFileWrittenBetweenTheSaveAndItsReadBackIsLoaded) {
  files_.Put("VEMO.DAT", "mine\r\n");
  store_.LoadList();
  store_.SetEntry(1, "mine!");
  files_.AfterNextReplace("VEMO.DAT", [](MemoryFileSystem& f) { f.Put("VEMO.DAT", "theirs\r\n"); });
  store_.SaveList();
  EXPECT_EQ(Entries(), LoadedFresh());
  EXPECT_EQ(store_.Entry(1), "theirs");
  EXPECT_FALSE(store_.TakeOutsideChange().taken) << "the file is as last seen";
}

// The file is read in pieces before the lines go into the rows, and the
// key traps are served between the rows as before: a command served during
// a load sees the rows loaded so far and the old ones after them.
TEST_F(PiecewiseSaveTest, ACommandServedDuringALoadSeesTheRowsLoadedSoFar) {
  auto lines = [](const char* prefix) {
    std::string file;
    for (int n = 1; n <= 13; ++n) file += prefix + std::to_string(n) + "\r\n";
    return file;
  };
  files_.Put("VEMO.DAT", lines("old "));
  store_.LoadList();
  files_.Put("VEMO.DAT", lines("new ") + std::string(100000, 'x'));
  std::vector<std::string> seen;
  platform_.traps().Bind(Trap::kF4, [&] {
    std::string rows;
    for (int n = 1; n <= 13; ++n) rows += store_.Entry(n).substr(0, 3);
    seen.push_back(rows);
    platform_.traps().Press(Trap::kF4);  // again at the next service point
  });
  platform_.traps().TurnOn(Trap::kF4);
  platform_.traps().Press(Trap::kF4);
  store_.LoadList();
  platform_.traps().TurnOff(Trap::kF4);
  ASSERT_EQ(seen.size(), 13u);
  for (std::size_t k = 0; k < seen.size(); ++k) {
    std::string want;
    for (std::size_t n = 0; n < 13; ++n) want += n <= k ? "new" : "old";
    EXPECT_EQ(seen[k], want) << "at the service point after row " << k + 1;
  }
}

}  // namespace
}  // namespace vemo
