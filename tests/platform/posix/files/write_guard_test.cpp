// The short write guard around every save, on real files: one writer at a
// time, nothing left beside the list, and every call it makes through the
// fault hook, so a failure ends as an error or an unguarded save, never as
// a writer that waits or spins for ever.
#include "platform/posix/files/write_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/errors.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

constexpr int kShortWaitMs = 60;

TEST(WriteGuard, OneWriterAtATimeAndNothingLeftBesideTheList) {
  TempDir dir("vemo-guard");
  const std::string list = dir.path() + "/VEMO.DAT";
  WriteBytes(list, "one\r\n");
  {
    const auto first = TakeWriteGuard(list, kShortWaitMs);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(::access(WriteGuardPath(list).c_str(), F_OK), 0);
    EXPECT_THROW(TakeWriteGuard(list, kShortWaitMs), PlatformError);
  }
  EXPECT_NE(::access(WriteGuardPath(list).c_str(), F_OK), 0) << "the guard file is gone";
  EXPECT_NE(TakeWriteGuard(list, kShortWaitMs), nullptr);
}

TEST(WriteGuard, AFailedCallIsAnErrorOrAnUnguardedSaveNeverAnEndlessWait) {
  struct Case {
    const char* call;
    int error;
    bool throws;  // else: no guard at all, and the save goes on alone
  };
  const Case cases[] = {
      {"flock", EWOULDBLOCK, true},  // held by another writer for the whole wait
      {"flock", ENOLCK, false},      // a file system without locks
      {"open", EACCES, false},       // nothing that can be locked
      {"fstat", EIO, true},          // the held file can never be told to be the named one
      {"lstat", EIO, true},
  };
  for (const Case& c : cases) {
    TempDir dir("vemo-guard");
    const std::string list = dir.path() + "/VEMO.DAT";
    WriteBytes(list, "one\r\n");
    const FaultHook fault = [&c](std::string_view call) { return call == c.call ? c.error : 0; };
    if (c.throws) {
      EXPECT_THROW(TakeWriteGuard(list, kShortWaitMs, fault), PlatformError) << c.call;
      continue;  // the guard file is the holder's to remove
    }
    EXPECT_EQ(TakeWriteGuard(list, kShortWaitMs, fault), nullptr) << c.call;
    EXPECT_NE(::access(WriteGuardPath(list).c_str(), F_OK), 0) << c.call << ": a guard file left";
  }
}

}  // namespace
}  // namespace vemo
