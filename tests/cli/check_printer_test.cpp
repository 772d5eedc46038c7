// --check-printer's words for a status byte: the fault bits in the order F3's
// error window weighs them, and the ready test before all of them.
#include "cli/check_printer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vemo {
namespace {

TEST(CheckPrinter, EachStatusByteIsNamedByTheBitThatStopsThePrint) {
  struct Case {
    std::uint8_t status;
    const char* meaning;
  };
  const Case cases[] = {
      {0x90, "ready"},
      {0x80, "ready"},  // not busy alone passes the ready test
      {0x92, "ready"},  // the last byte the ready test lets through
      {0x10, "busy"},   // selected, busy: a FIFO nobody reads
      {0x00, "busy"},
      {0xD0, "not ready"},  // not busy and acknowledging, yet past the ready test
      {0x94, "not ready"},  // the first byte past it with no fault bit
      {0x11, "no answer"},  // the time-out before every other bit
      {0xB0, "paper out"},
      {0x18, "printer error"},  // an I/O error while selected
      {0x08, "not selected"},   // an I/O error while not selected
      {0x38, "paper out"},      // paper out before the I/O error
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatusByteMeaning(c.status), c.meaning)
        << "status 0x" << std::hex << static_cast<unsigned>(c.status);
}

}  // namespace
}  // namespace vemo
