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

}  // namespace
}  // namespace vemo
