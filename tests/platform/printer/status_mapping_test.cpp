// Register, errno and queue state to the BIOS status byte.
#include "platform/printer/status_mapping.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/case_table.h"

namespace vemo {
namespace {

// One row of a table. Both fields are int because the same type carries port bytes and errno
// values, and an int shows as a number when a comparison fails.
struct Mapping {
  int in;
  int out;
};

TEST(StatusMapping, ParallelPortRegister) {
  // All rows follow one rule: invert bits 0x40 and 0x08, keep the other high bits and drop the low
  // three. 0xDF ^ 0x48 is 0x97, which masked with 0xF8 gives 0x90, the same answer as for 0xD8.
  const Mapping cases[] = {
      {0xDF, 0x90}, {0xD8, 0x90},  // idle: not busy, selected, no error
      {0x58, 0x10},                // busy
      {0x78, 0x30},                // busy, out of paper
      {0xF8, 0xB0},                // out of paper, not busy
      {0xC8, 0x80},                // off line without /ERROR
      {0xD0, 0x98},                // /ERROR low
      {0x40, 0x08}, {0x98, 0xD0},  // acknowledge pulse
  };
  for (const Mapping& c : cases)
    EXPECT_EQ(ParallelStatusToBios(c.in), c.out) << std::hex << "register 0x" << c.in;
}

TEST(StatusMapping, UsbPortStatusIsNeverBusyOrAcknowledging) {
  // Bits 0x20 and 0x10 pass through and 0x08 is inverted; 0x80 is set in each answer and 0x40 in
  // none. 0xFF keeps 0x38, turns into 0x30 and with 0x80 added gives 0xB0.
  const Mapping cases[] = {
      {0x18, 0x90},                // selected, no error
      {0x38, 0xB0},                // paper empty
      {0x10, 0x98},                // error
      {0x08, 0x80},                // not selected
      {0x00, 0x88}, {0xFF, 0xB0},  // the reserved bits are dropped
  };
  for (const Mapping& c : cases)
    EXPECT_EQ(UsbStatusToBios(c.in), c.out) << std::hex << "port status 0x" << c.in;
}

TEST(StatusMapping, ErrnoOfAFailedOpenOrWrite) {
  // A device that does not exist gives 0x01, one that exists but cannot be opened gives 0x08.
  const Mapping opens[] = {{ENOENT, 0x01}, {ENXIO, 0x01}, {ENODEV, 0x01},
                           {EACCES, 0x08}, {EROFS, 0x08}, {EISDIR, 0x08}};
  for (const Mapping& c : opens) EXPECT_EQ(OpenErrnoToStatus(c.in), c.out) << "open errno " << c.in;
  // A full disk, the file size limit and the quota all read as 0x30, the byte a busy port out of
  // paper gives above.
  const Mapping writes[] = {{ENOSPC, 0x30},    {EFBIG, 0x30}, {EDQUOT, 0x30}, {EAGAIN, 0x01},
                            {ETIMEDOUT, 0x01}, {EIO, 0x08},   {EBADF, 0x08},  {EPIPE, 0x08}};
  for (const Mapping& c : writes)
    EXPECT_EQ(WriteErrnoToStatus(c.in), c.out) << "write errno " << c.in;
}

// The byte F3 sees, and the words --check-printer gives beside it.
TEST(StatusMapping, CupsQueueStateFirstMatchingRuleWins) {
  struct Case {
    const char* name;
    CupsQueueState queue;
    int out;
    const char* words;  // for queue "office"; nullptr when there was no answer
  };
  // The rows follow this order: no answer 0x01; media empty or needed 0x30; paused, holding,
  // offline or not accepting 0x08; another reason ending in "-error" 0x18; else 0x90. Rows that
  // match two rules pin the order: state 5 with "media-needed" gives 0x30, not 0x08.
  const Case cases[] = {
      {"no answer", {false, 3, true, {}}, 0x01, nullptr},
      {"idle", {true, 3, true, {"none"}}, 0x90, "queue office is idle"},
      {"processing", {true, 4, true, {}}, 0x90, "queue office is printing"},
      {"a warning only",
       {true, 3, true, {"toner-low-warning"}},
       0x90,
       "queue office is idle (toner-low-warning)"},
      {"media empty",
       {true, 3, true, {"media-empty-error"}},
       0x30,
       "queue office is idle (media-empty-error)"},
      {"media needed beats paused",
       {true, 5, true, {"paused", "media-needed"}},
       0x30,
       "queue office is paused (media-needed)"},
      {"stopped", {true, 5, true, {}}, 0x08, "queue office is paused"},
      {"paused", {true, 3, true, {"paused"}}, 0x08, "queue office is paused"},
      {"holding new jobs", {true, 3, true, {"hold-new-jobs"}}, 0x08, "queue office holds new jobs"},
      {"offline report",
       {true, 3, true, {"offline-report"}},
       0x08,
       "queue office is idle (offline-report)"},
      {"not accepting", {true, 3, false, {}}, 0x08, "queue office rejects jobs"},
      {"stopped and not accepting",
       {true, 5, false, {"paused"}},
       0x08,
       "queue office is paused and rejects jobs"},
      {"not accepting beats an error reason",
       {true, 3, false, {"cover-open-error"}},
       0x08,
       "queue office rejects jobs (cover-open-error)"},
      {"other error",
       {true, 3, true, {"cover-open-error"}},
       0x18,
       "queue office is idle (cover-open-error)"},
      {"a reason merely named like an error",
       {true, 3, true, {"error"}},
       0x90,
       "queue office is idle (error)"},
  };
  ForEachCase(cases, [&](const Case& c) {
    EXPECT_EQ(CupsStateToBios(c.queue), c.out);
    // A queue that gave no answer is checked for its byte alone.
    if (c.words != nullptr) {
      EXPECT_EQ(DescribeCupsState("office", c.queue), c.words);
    }
  });
}

}  // namespace
}  // namespace vemo
