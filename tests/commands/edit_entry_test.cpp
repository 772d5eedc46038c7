// Edit mode, driven through the whole program.
#include <gtest/gtest.h>

#include <vector>

#include "support/case_table.h"
#include "support/golden_screen.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

// In a text-mode attribute byte the high digit is the background and the low digit the foreground:
// 0x17 is light grey on blue, 0x70 black on light grey.
constexpr std::uint8_t kEditing = 0x17;
constexpr std::uint8_t kList = 0x70;

// Starts the program on a file, passes the title screen and presses F1.
void StartEditing(HeadlessApp& app, const std::string& file) {
  // This only sets the file and queues keys. Nothing is served until the caller calls Run, so a
  // test can add more keys first.
  app.SetDataFile(file);
  app.Type("x").Type(keys::kF1);
}

// The second entry being edited: its field in light grey on blue with the
// mark after the text, the rest of the main screen as it was.
TEST(EditEntry, MatchesItsGoldenScreen) {
  HeadlessApp app;
  app.SetDataFile("first task\r\nsecond\r\n");
  app.Type("x").Type(keys::kDown).Type(keys::kF1).Type(" one");
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_SCREEN_EQ(app.grid(), "edit");
}

// The first program stops with the field still open, to look at the cells. The second leaves
// through Enter and Escape and must write back the same thirteen empty lines, so the mark never
// reaches the stored text.
TEST(EditEntry, EmptyEntryShowsTheMarkInABlueFieldAndEnterRestoresTheList) {
  HeadlessApp app;
  StartEditing(app, CrLfs(13));
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.At(8, 14), (Cell{'_', kEditing}));
  for (int col = 15; col <= 72; ++col) EXPECT_EQ(app.At(8, col), (Cell{32, kEditing})) << col;
  EXPECT_EQ(app.At(8, 73).attr, kList);
  EXPECT_EQ(app.Row(8, 8, 5), "-> 1:");

  HeadlessApp done;
  StartEditing(done, CrLfs(13));
  done.Type(keys::kEnter).Type(keys::kEscape);
  EXPECT_EQ(done.Run(), 0);
  EXPECT_EQ(done.DataFile(), CrLfs(13));
}

// Backspace takes the "w" and "W" replaces it, which leaves 11 characters in columns 14 to 24. The
// row is read one column further to show that Enter also wiped the mark from column 25.
TEST(EditEntry, TypingBackspaceAndEnterStoreExactlyWhatWasShown) {
  HeadlessApp app;
  StartEditing(app, "old\r\n");
  app.Type(" and new").Type(keys::kBackspace).Type("W").Type(keys::kEnter);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.app().session().store.Entry(1), "old and neW");
  EXPECT_EQ(app.Row(8, 14, 12), "old and neW ");
  for (int col = 14; col <= 72; ++col) EXPECT_EQ(app.At(8, col).attr, kList) << col;
  // The data file is written only when the program ends.
  EXPECT_EQ(app.DataFile(), "old\r\n");
}

// With nothing left to delete, the mark must stay in column 14 and the other 58 columns of the
// field must stay blank.
TEST(EditEntry, BackspaceOnEmptyTextRedrawsTheMarkAndBlanks) {
  HeadlessApp app;
  StartEditing(app, CrLfs(13));
  app.Type(keys::kBackspace).Type(keys::kBackspace);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 59), "_" + std::string(58, ' '));
}

// The field is 59 columns wide, 14 to 72: 58 characters fill columns 14 to 71 and leave column 72
// for the mark. Column 73 is a blank in list colours and column 74 holds the frame, so one
// character more would have nowhere to go.
TEST(EditEntry, FiftyEighthCharacterPutsTheMarkInColumn72AndFurtherKeysAreRefused) {
  HeadlessApp app;
  StartEditing(app, CrLfs(13));
  const std::string text(58, 'a');
  app.Type(text).Type("b").Type(keys::kEscape).Type(keys::kTab).Type("c");
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 59), text + "_");
  EXPECT_EQ(app.At(8, 73), (Cell{32, kList}));
  EXPECT_EQ(app.At(8, 74).ch, 186);  // the frame is untouched

  HeadlessApp more;
  StartEditing(more, CrLfs(13));
  // Backspace must take the last "a", not the refused "b". If the "b" had been kept unseen,
  // deleting it would leave 58 characters and the "z" would be refused.
  more.Type(text).Type("b").Type(keys::kBackspace).Type("z").Type(keys::kEnter);
  ASSERT_EQ(more.Run(), std::nullopt);
  EXPECT_EQ(more.app().session().store.Entry(1), std::string(57, 'a') + "z");
}

// An entry that is already full when the edit opens shows a blank in column 72, unlike one typed
// up to 58 characters, which shows the mark there. After one Backspace 57 characters end in column
// 70, so the mark stands in column 71 and column 72 is blank.
TEST(EditEntry, FullEntryShowsNoMarkUntilBackspace) {
  const std::string text(58, 'x');
  HeadlessApp app;
  StartEditing(app, text + "\r\n");
  app.Type("y");
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 59), text + " ");
  EXPECT_EQ(app.At(8, 72), (Cell{32, kEditing}));

  HeadlessApp back;
  StartEditing(back, text + "\r\n");
  back.Type(keys::kBackspace);
  ASSERT_EQ(back.Run(), std::nullopt);
  EXPECT_EQ(back.Row(8, 14, 59), std::string(57, 'x') + "_ ");
}

// Looked at while the edit is still open: a key that ended the edit, or one
// that the main screen then undid, would show here.
TEST(EditEntry, KeysThatNeitherTypeNorEndAreIgnored) {
  HeadlessApp app;
  StartEditing(app, "keep\r\n");
  for (auto key :
       {keys::kEscape, keys::kTab, keys::kUp, keys::kDown, keys::kLeft, keys::kF1, keys::kF2,
        keys::kF3, keys::kF4, keys::kF5, std::string_view("\x01\x07\x1a\x1c\x1d\x1e\x1f")})
    app.Type(key);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 6), "keep_ ");
  EXPECT_EQ(app.At(8, 14).attr, kEditing);
  // A second Run carries on with the same program, so these keys reach the edit left open above.
  // Escape quits only because Enter has closed the edit first.
  app.Type(keys::kEnter).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  // The save writes thirteen lines, so a file of one entry comes back with twelve empty ones after
  // it.
  EXPECT_EQ(app.DataFile(), "keep\r\n" + CrLfs(12));
  EXPECT_EQ(app.printer.status_queries(), 0);  // F3 printed nothing
}

// Up from entry 1 wraps to entry 13 on row 20, since entry n stands on row n + 7. Both programs
// get the same file and pointer, so any cell that differs outside the field was changed by the
// edit.
TEST(EditEntry, EditingEntry13TouchesOnlyRow20) {
  HeadlessApp before;
  before.SetDataFile("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\n");
  before.Type("x").Type(keys::kUp);
  ASSERT_EQ(before.Run(), std::nullopt);

  HeadlessApp after;
  after.SetDataFile("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\n");
  after.Type("x").Type(keys::kUp).Type(keys::kF1).Type("!");
  ASSERT_EQ(after.Run(), std::nullopt);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (row == 20 && col >= 14 && col <= 72) continue;
      ASSERT_EQ(after.At(row, col), before.At(row, col)) << row << "," << col;
    }
  EXPECT_EQ(after.Row(20, 14, 3), "m!_");
}

// A hundred characters, numbered so that any cut shows where it fell.
std::string HundredCharacters() {
  // The character at index i is the digit i % 10, so a piece cut at 42 starts with "2" and one cut
  // at 41 with "1".
  std::string text;
  for (int i = 0; text.size() < 100; ++i) text += std::to_string(i % 10);
  return text;
}

// In the list a long entry shows its first 58 characters and the 0x10 mark in column 72. Columns
// 73 to 80 are compared with those of an empty list, which would show any character that spilled
// over the frame.
TEST(EditEntry, LongEntryShowsCutAtColumn71WithTheMarkAndNeverOverTheFrame) {
  const std::string text = HundredCharacters();
  HeadlessApp empty;
  empty.SetDataFile(CrLfs(13));
  empty.Type("x");
  ASSERT_EQ(empty.Run(), std::nullopt);
  HeadlessApp app;
  app.SetDataFile(text + "\r\n");
  app.Type("x");
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 58), text.substr(0, 58));
  EXPECT_EQ(app.At(8, 72), (Cell{0x10, kList}));  // more follows
  for (int col = 73; col <= 80; ++col) EXPECT_EQ(app.At(8, col), empty.At(8, col)) << col;
}

// In the edit a long entry shows its last 58 characters instead: from index 42 of 100, and from
// index 41 once Backspace has left 99. Only the view is cut, since the stored text keeps its full
// length.
TEST(EditEntry, LongEntryIsEditedWholeAsAFullLine) {
  const std::string text = HundredCharacters();
  struct Case {
    const char* name;
    std::vector<std::string_view> keys;  // after F1, before Enter
    std::string field;                   // columns 14 to 72 just before Enter
    std::string stored;
  };
  const Case cases[] = {
      {"nothing typed", {}, text.substr(42) + " ", text},
      {"printable keys, Escape and Tab refused",
       {"a", "b", keys::kEscape, keys::kTab},
       text.substr(42) + " ",
       text},
      {"Backspace takes the last character",
       {keys::kBackspace},
       text.substr(41, 58) + "_",
       text.substr(0, 99)},
  };
  ForEachCase(cases, [&](const Case& c) {
    HeadlessApp editing;
    StartEditing(editing, text + "\r\n");
    for (std::string_view key : c.keys) editing.Type(key);
    ASSERT_EQ(editing.Run(), std::nullopt);
    EXPECT_EQ(editing.Row(8, 14, 59), c.field);
    for (int col = 14; col <= 72; ++col)
      EXPECT_EQ(editing.At(8, col).attr, kEditing) << "col " << col;

    // The same keys go to a fresh program that is ended properly, because the first one was
    // stopped with its field open and had saved nothing.
    HeadlessApp done;
    StartEditing(done, text + "\r\n");
    for (std::string_view key : c.keys) done.Type(key);
    done.Type(keys::kEnter).Type(keys::kEscape);
    EXPECT_EQ(done.Run(), 0);
    EXPECT_EQ(done.DataFile(), c.stored + "\r\n" + CrLfs(12));
  });

  // Backspace down to 57 characters, and typing works again.
  HeadlessApp shorter;
  // Three Backspaces bring 60 characters down to 57. The "!" makes 58 and fits, and the "?" is
  // refused.
  StartEditing(shorter, text.substr(0, 60) + "\r\n");
  for (int i = 0; i < 3; ++i) shorter.Type(keys::kBackspace);
  shorter.Type("!").Type("?").Type(keys::kEnter);
  ASSERT_EQ(shorter.Run(), std::nullopt);
  EXPECT_EQ(shorter.app().session().store.Entry(1), text.substr(0, 57) + "!");
  EXPECT_EQ(shorter.Row(8, 14, 59), text.substr(0, 57) + "! ");  // whole again: no mark
}

// Enter turns the view from the end of the text back to its start, so the row must be redrawn from
// index 0 with 0x10 in column 72 for the 99 characters stored.
TEST(EditEntry, EnterOnALongEntryShowsItCutWithTheMarkInTheListColours) {
  const std::string text = HundredCharacters();
  HeadlessApp app;
  StartEditing(app, text + "\r\n");
  app.Type(keys::kBackspace).Type(keys::kEnter);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.app().session().store.Entry(1), text.substr(0, 99));
  EXPECT_EQ(app.Row(8, 14, 59), text.substr(0, 58) + "\x10");
  for (int col = 14; col <= 72; ++col) EXPECT_EQ(app.At(8, col).attr, kList) << col;
  EXPECT_EQ(app.At(8, 74).ch, 186);
}

// Edit mode turns the cursor and F1 to F4 traps off. Down reaching row 9 and F4 emptying entry 2
// show that both kinds are on again after Enter.
TEST(EditEntry, CommandsWorkAgainAfterOnePassOfTheMainLoop) {
  HeadlessApp app;
  StartEditing(app, "a\r\nb\r\n");
  app.Type(keys::kEnter).Type(keys::kDown).Type(keys::kF4);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.app().session().selected_row, 9);
  EXPECT_EQ(app.app().session().store.Entry(2), "");
}

TEST(EditEntry, Cp437BytesFromTypedUtf8AreStored) {
  HeadlessApp app;
  StartEditing(app, CrLfs(13));
  // The two-byte e acute becomes 0x82 and the one-half sign 0xAB. The euro sign has no place in
  // code page 437 and is dropped, leaving the blank before it as the last character.
  app.Type("caf\xc3\xa9 \xc2\xbd \xe2\x82\xac").Type(keys::kEnter).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "caf\x82 \xab \r\n" + CrLfs(12));
}

TEST(EditEntry, EveryFormOfEnterAndLineFeedEndsTheEditOutOfTheText) {
  const std::string_view enders[] = {
      "\r",           // Enter
      "\n",           // keypad Enter in tmux and alacritty, Ctrl+J
      "\x1bOM",       // keypad Enter, application mode
      "\x1b[13u",     // kitty protocol: Enter
      "\x1b[57414u",  // kitty protocol: keypad Enter
      "\x1b[106;5u",  // kitty protocol: Ctrl+J
  };
  for (std::string_view ender : enders) {
    HeadlessApp app;
    StartEditing(app, "a\r\n");
    // Escape does nothing inside an edit, so Run returns 0 only if the ender closed it. Any byte
    // of a longer sequence taken as text would show after "ab" in the file.
    app.Type("b\x0b").Type(ender).Type(keys::kEscape);  // Ctrl+K: dropped
    EXPECT_EQ(app.Run(), 0) << testing::PrintToString(ender);
    EXPECT_EQ(app.DataFile(), "ab\r\n" + CrLfs(12)) << testing::PrintToString(ender);
  }
}

}  // namespace
}  // namespace vemo
