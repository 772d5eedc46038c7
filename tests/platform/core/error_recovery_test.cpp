#include "platform/core/error_recovery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "support/case_table.h"

namespace vemo {
namespace {

// What one attempt of the statement does.
enum class Attempt { kPasses, kFailsForNow, kFailsForGood, kFileMissing, kOutOfMemory };

struct RecoveryRig {
  // The pause between attempts, each as long as it was asked to be.
  std::vector<std::int64_t> pauses;
  ErrorRecovery recovery{[this](std::int64_t ms) { pauses.push_back(ms); }};

  // A statement that acts out `script` one attempt at a time and passes
  // once the script is used up.
  std::vector<Attempt> script;
  int attempts = 0;
  void Statement() {
    const Attempt attempt = attempts < static_cast<int>(script.size())
                                ? script[static_cast<std::size_t>(attempts)]
                                : Attempt::kPasses;
    ++attempts;
    switch (attempt) {
      case Attempt::kPasses: return;
      case Attempt::kFailsForNow: throw PlatformError(kDeviceIoError, "the disk");
      case Attempt::kFailsForGood: throw PlatformError(kPermissionDenied, "the disk", true);
      case Attempt::kFileMissing: throw PlatformError(kFileNotFound, "VEMO.DAT");
      case Attempt::kOutOfMemory: throw std::bad_alloc();
    }
  }
};

// How a run of the statement came out, in words a table can hold.
std::string Outcome(RecoveryRig& rig, const std::function<std::string()>& run) {
  std::string what;
  try {
    what = run();
  } catch (const FatalError& fatal) {
    what = "ends with " + std::to_string(fatal.error.number()) +
           (fatal.during_save() ? " during a save" : "");
  } catch (const PlatformError& error) {
    what = "goes up with " + std::to_string(error.number());
  }
  return what + " after " + std::to_string(rig.attempts);
}

using enum Attempt;

TEST(ErrorRecovery, UntilDoneRetriesWhatTryingAgainCanCureAndEndsOnTheRest) {
  struct Case {
    const char* name;
    std::vector<Attempt> script;
    bool spent;
    During during;
    std::string outcome;
  };
  const Case cases[] = {
      {"passes at once", {}, false, During::kOther, "done after 1"},
      {"fails three times, then passes",
       {kFailsForNow, kFailsForNow, kFailsForNow},
       false,
       During::kOther,
       "done after 4"},
      {"a lasting error", {kFailsForGood}, false, During::kOther, "ends with 70 after 1"},
      {"a lasting error in a save",
       {kFailsForGood},
       false,
       During::kSave,
       "ends with 70 during a save after 1"},
      {"53 goes up to the start-up loop",
       {kFileMissing},
       false,
       During::kOther,
       "goes up with 53 after 1"},
      {"53 once the recovery is spent",
       {kFileMissing},
       true,
       During::kOther,
       "ends with 53 after 1"},
      {"any error once the recovery is spent",
       {kFailsForNow},
       true,
       During::kSave,
       "ends with 57 during a save after 1"},
  };
  ForEachCase(cases, [&](const Case& c) {
    RecoveryRig rig;
    rig.script = c.script;
    if (c.spent) rig.recovery.Spend();
    const std::string outcome = Outcome(rig, [&] {
      rig.recovery.UntilDone([&] { rig.Statement(); }, c.during);
      return std::string("done");
    });
    EXPECT_EQ(outcome, c.outcome);
    // A pause before every attempt after the first, never after the last.
    EXPECT_EQ(rig.pauses, std::vector<std::int64_t>(static_cast<std::size_t>(rig.attempts - 1),
                                                    ErrorRecovery::kRetryPauseMs));
  });
}

// The way out is asked for only after a failed attempt and its pause, so a
// key typed during the pause counts; an error that ends the program or goes
// up to the start-up loop still does so before it is asked.
TEST(ErrorRecovery, UntilDoneOrGivenUpAsksAfterEachFailedAttemptsPause) {
  struct Case {
    const char* name;
    std::vector<Attempt> script;
    int give_up_at;  // the asking that says yes, 0 for never
    bool spent;
    std::string outcome;
    std::string order;  // s: an attempt, p: a pause, a: the way out asked
  };
  const Case cases[] = {
      {"passes at once", {}, 1, false, "done after 1", "s"},
      {"fails twice, passes", {kFailsForNow, kFailsForNow}, 0, false, "done after 3", "spaspas"},
      {"given up at the second asking",
       {kFailsForNow, kFailsForNow, kFailsForNow},
       2,
       false,
       "given up after 2",
       "spaspa"},
      {"a lasting error", {kFailsForGood}, 1, false, "ends with 70 after 1", "s"},
      {"spent", {kFailsForNow}, 1, true, "ends with 57 after 1", "s"},
      {"53 goes up", {kFileMissing}, 1, false, "goes up with 53 after 1", "s"},
  };
  ForEachCase(cases, [&](const Case& c) {
    std::string order;
    int asked = 0;
    RecoveryRig rig;
    ErrorRecovery recovery{[&](std::int64_t) { order += 'p'; }};
    rig.script = c.script;
    if (c.spent) recovery.Spend();
    const std::string outcome = Outcome(rig, [&] {
      const bool done = recovery.UntilDoneOrGivenUp(
          [&] {
            order += 's';
            rig.Statement();
          },
          [&] {
            order += 'a';
            return ++asked == c.give_up_at;
          });
      return std::string(done ? "done" : "given up");
    });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(order, c.order);
  });
}

TEST(ErrorRecovery, OnceTriesOnceAndHandsTheFailureBack) {
  struct Case {
    const char* name;
    std::vector<Attempt> script;
    std::string outcome;
  };
  const Case cases[] = {
      {"passes", {}, "done after 1"},
      {"an error trying again could cure", {kFailsForNow, kFailsForNow}, "failed with 57 after 1"},
      {"a lasting error", {kFailsForGood}, "failed with 70 after 1"},
      {"a missing file", {kFileMissing}, "failed with 53 after 1"},
      {"out of memory", {kOutOfMemory}, "failed with 7 after 1"},
  };
  ForEachCase(cases, [&](const Case& c) {
    RecoveryRig rig;
    rig.script = c.script;
    const std::string outcome = Outcome(rig, [&] {
      const std::optional<PlatformError> failure =
          rig.recovery.Once([&] { rig.Statement(); }, "VEMO.DAT");
      return failure ? "failed with " + std::to_string(failure->number()) : std::string("done");
    });
    EXPECT_EQ(outcome, c.outcome);
  });
}

TEST(ErrorRecovery, OnceNamesWhatRanOutOfMemory) {
  RecoveryRig rig;
  const std::optional<PlatformError> failure =
      rig.recovery.Once([] { throw std::bad_alloc(); }, "VEMO.DAT");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->detail().rfind("VEMO.DAT: ", 0), 0u) << failure->detail();
  EXPECT_FALSE(failure->lasting());
}

// Once reports its own statement's failure; what an UntilDone inside it
// decided goes on as if Once were not there.
TEST(ErrorRecovery, OnceLetsThroughWhatAnInnerUntilDoneSendsUp) {
  struct Case {
    const char* name;
    Attempt inner;
    bool spent;
    std::string outcome;
  };
  const Case cases[] = {
      {"the missing file goes up to the start-up loop", kFileMissing, false,
       "goes up with 53 after 1"},
      {"a lasting error ends the program", kFailsForGood, false, "ends with 70 after 1"},
      {"any error ends the program once spent", kFailsForNow, true, "ends with 57 after 1"},
  };
  ForEachCase(cases, [&](const Case& c) {
    RecoveryRig rig;
    rig.script = {c.inner};
    if (c.spent) rig.recovery.Spend();
    const std::string outcome = Outcome(rig, [&] {
      const std::optional<PlatformError> failure =
          rig.recovery.Once([&] { rig.recovery.UntilDone([&] { rig.Statement(); }); }, "VEMO.DAT");
      return failure ? "failed with " + std::to_string(failure->number()) : std::string("done");
    });
    EXPECT_EQ(outcome, c.outcome);
  });
}

TEST(ErrorRecovery, TheVocabularyMapsToHowTheProgramEnds) {
  const auto ending_of = [](const std::function<void()>& thrower) {
    try {
      thrower();
    } catch (...) {
      return CurrentEnding();
    }
    return Ending{StopRequested{0}};
  };
  const Ending stop = ending_of([] { throw StopRequested(1); });
  ASSERT_TRUE(std::holds_alternative<StopRequested>(stop));
  EXPECT_EQ(std::get<StopRequested>(stop).signal_number, 1);

  const Ending fatal = ending_of([] { throw FatalError(PlatformError(kDiskFull), During::kSave); });
  ASSERT_TRUE(std::holds_alternative<FatalError>(fatal));
  EXPECT_EQ(std::get<FatalError>(fatal).error.number(), kDiskFull);
  EXPECT_TRUE(std::get<FatalError>(fatal).during_save());

  // A platform error that reaches the top has nothing left to recover it.
  const Ending error = ending_of([] { throw PlatformError(kFileNotFound); });
  ASSERT_TRUE(std::holds_alternative<FatalError>(error));
  EXPECT_EQ(std::get<FatalError>(error).error.number(), kFileNotFound);
  EXPECT_FALSE(std::get<FatalError>(error).during_save());

  EXPECT_THROW(ending_of([] { throw std::bad_alloc(); }), std::bad_alloc);
}

// Errors the program's own state or the file's nature makes lasting end a
// retry; what another process or the user can cure is tried again.
TEST(FileErrors, WhatTryingAgainCannotCureIsLasting) {
  struct Case {
    int err;
    bool lasting;
  };
  const Case cases[] = {{EACCES, true},  {EISDIR, true},  {EROFS, true},   {ELOOP, true},
                        {EMFILE, true},  {ENFILE, false}, {ENOSPC, false}, {EIO, false},
                        {EAGAIN, false}, {ENOMEM, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsLastingFileError(c.err), c.lasting) << std::strerror(c.err);
}

}  // namespace
}  // namespace vemo
