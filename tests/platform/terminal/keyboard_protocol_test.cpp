/*
 * Gives SplitAnswers the bytes a terminal may send back and checks how it sorts them into the
 * keyboard protocol's answer, the device attributes and the typed input left over. The device
 * parameters it keeps then go to DrawsDescribedRepeat, which says whether REP may be used.
 */
#include "platform/terminal/keyboard_protocol.h"

#include <gtest/gtest.h>

namespace vemo {
namespace {

TEST(KeyboardProtocol, AnswersAreTakenOutAndTypedKeysKept) {
  struct Case {
    const char* bytes;
    bool kitty, complete;
    const char* other;
  };
  // It is the device attributes answer that makes a reply complete: "\x1b[?1u" alone sets kitty
  // but not complete. An answer cut short, such as "\x1b[?62;2", stays whole in other_input.
  const Case cases[] = {
      {"\x1b[?1u\x1b[?62;22c", true, true, ""},
      {"\x1b[?0u\x1b[?64;1;9c", true, true, ""},
      {"\x1b[?62;22c", false, true, ""},
      {"a\x1b[?62;22cb", false, true, "ab"},
      {"\x1b[?1u", true, false, ""},
      {"\x1b[?62;2", false, false, "\x1b[?62;2"},
      {"\x1bOP", false, false, "\x1bOP"},
  };
  for (const Case& c : cases) {
    const KeyboardProtocolAnswer a = SplitAnswers(c.bytes);
    EXPECT_EQ(a.kitty, c.kitty) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(a.complete, c.complete) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(a.other_input, c.other) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyboardProtocol, TheDeviceAnswerIsKeptAndABareVt220AnswerLeavesRepOut) {
  struct Case {
    const char* bytes;
    const char* device_attributes;
    bool repeat;
  };
  // The parameters are kept to the byte, since the semicolon alone tells "62;" from the bare "62".
  const Case cases[] = {
      {"\x1b[?62c", "62", false},           // mosh
      {"\x1b[?1u\x1b[?62;c", "62;", true},  // kitty
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "64;1;2;6;9;15;16;17;18;21;22;28", true},
      {"\x1b[?1;2c", "1;2", true},
      {"\x1b[?6c", "6", true},
      {"x\x1b[?62;4;22cy", "62;4;22", true},
  };
  for (const Case& c : cases) {
    const KeyboardProtocolAnswer a = SplitAnswers(c.bytes);
    EXPECT_EQ(a.device_attributes, c.device_attributes)
        << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(DrawsDescribedRepeat(a.device_attributes), c.repeat)
        << testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace vemo
