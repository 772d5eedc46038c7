// The terminal's answer to the device attributes query: the key decoder takes
// it out from among the keys, however it arrives, and a bare VT220 answer
// (mosh's) leaves REP out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/key_decoder.h"
#include "platform/terminal/keyboard_protocol.h"

namespace vemo {
namespace {

TEST(DeviceAnswer, IsTakenFromAmongTheKeysAndABareVt220AnswerLeavesRepOut) {
  struct Case {
    const char* bytes;
    const char* parameters;
    bool repeat;
    std::size_t keys;  // typed keys around the answer, still typed
  };
  const Case cases[] = {
      {"\x1b[?62c", "62", false, 0},           // mosh
      {"\x1b[?1u\x1b[?62;c", "62;", true, 0},  // kitty
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "64;1;2;6;9;15;16;17;18;21;22;28", true, 0},
      {"\x1b[?1;2c", "1;2", true, 0},
      {"\x1b[?6c", "6", true, 0},
      {"x\x1b[?62;4;22cy", "62;4;22", true, 2},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.Feed(c.bytes, 0, keys);
    decoder.Expire(1000, keys);
    const std::optional<std::string> answer = decoder.TakeDeviceAnswer();
    ASSERT_TRUE(answer.has_value()) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(*answer, c.parameters) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(DrawsDescribedRepeat(*answer), c.repeat) << c.parameters;
    EXPECT_EQ(keys.size(), c.keys) << testing::PrintToString(std::string(c.bytes));
    EXPECT_FALSE(decoder.TakeDeviceAnswer().has_value()) << "taken once";
  }
}

}  // namespace
}  // namespace vemo
