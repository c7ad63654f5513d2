/*
 * Tests DosGuard, which between DosGuardBegin and DosGuardEnd points the INT 24h vector at its own
 * handler, so a critical error during a DOS request is answered without a prompt. GuardedDosCall
 * runs a lambda that returns register values and hands them back, or returns an empty optional
 * when the guard judges the request failed. With the failure step (Begin(true)), a critical error
 * inside the call empties the result. Without it, the guard sets carry in a result that has a
 * carry field. The parameterised suite repeats each check with DOS's default handler and with
 * another program's handler installed first, and expects the vector saved at Begin back after End
 * or destruction, while DosGuardScope ties Begin and End to a C++ scope.
 */
#include "probes/dos_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/dos.h"
#include "platform/fake/fake_machine.h"

namespace okapi::probes {
namespace {

using platform::CriticalAction;
using platform::CriticalError;
using platform::FakeMachine;
using platform::FarPtr;

// A file request's answer: carry set and an error code in AX on failure.
struct FileRegs {
  // Without a failure step, the guard reports a critical error by setting this flag. The tests
  // always build it false, so a set carry can only come from the guard.
  bool carry = false;
  uint16_t ax = 0;
};

// A request whose failure shows only in its values (INT 21h 36h: AX = FFFFh).
struct DiskFreeRegs {
  // There is no carry field here, so the guard can show a failure only as an empty result.
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
};

// Every test raises this same error, and its field values play no part in any check.
constexpr CriticalError kDriveNotReady{0x00, 0x00, 0x0002};

TEST(DosVersionTest, MajorTimesHundredPlusMinor) {
  struct Case {
    uint8_t major;
    uint8_t minor;
    int16_t expected;
  };
  // The expected value is major * 100 + minor, with the minor taken as a whole number: 3.10 gives
  // 310 and 6.22 gives 622.
  const Case cases[] = {{4, 1, 401}, {3, 10, 310}, {3, 30, 330}, {5, 0, 500}, {6, 22, 622}};
  for (const Case& c : cases) {
    FakeMachine fake;
    fake.version = {c.major, c.minor};
    EXPECT_EQ(DosVersion(fake), c.expected) << int(c.major) << "." << int(c.minor);
  }
}

// The INT 24h handler that was in place before the guard: DOS's own, or one another program
// installed (which counts its calls).
enum class Previous { kDosDefault, kOtherProgram };

class DosGuardTest : public testing::TestWithParam<Previous> {
 protected:
  // A far address the guard does not use. SetUp gives it a routine that plays another program's
  // handler.
  static constexpr FarPtr kOtherHandler{0x2345, 0x0010};

  void SetUp() override {
    // This runs before each test, so `previous` is whatever vector 0x24 held before any guard: the
    // fake's default or kOtherHandler.
    if (GetParam() == Previous::kOtherProgram) {
      fake.InstallRoutine(kOtherHandler, [this](const CriticalError&) {
        ++other_handler_calls;
        // The answer is never checked; only the number of calls is.
        return platform::kFail;
      });
      fake.SetVector(0x24, kOtherHandler);
    }
    previous = fake.GetVector(0x24);
  }

  // Calls of whatever handled critical errors before the guard.
  int PreviousHandlerCalls() const {
    // With DOS's default handler, a call shows up as a user prompt on the fake, so the prompt
    // counter serves as the call count.
    return GetParam() == Previous::kOtherProgram ? other_handler_calls : fake.critical_prompts;
  }

  FakeMachine fake;
  FarPtr previous;
  int other_handler_calls = 0;
};

TEST_P(DosGuardTest, NormalPathReturnsRegistersAndRestoresVector) {
  DosGuard guard(fake);
  guard.DosGuardBegin(true);
  // While guarded, the vector points at the guard's own handler address.
  EXPECT_EQ(fake.GetVector(0x24), DosGuard::kHandlerAddress);
  // No critical error is raised, so all four registers come back as returned, even though this
  // same layout with AX = FFFFh would mean failure.
  const auto regs = guard.GuardedDosCall([] { return DiskFreeRegs{4, 100, 512, 200}; });
  ASSERT_TRUE(regs.has_value());
  EXPECT_EQ(regs->ax, 4);
  EXPECT_EQ(regs->bx, 100);
  EXPECT_EQ(regs->cx, 512);
  EXPECT_EQ(regs->dx, 200);
  guard.DosGuardEnd();
  EXPECT_EQ(fake.GetVector(0x24), previous);
}

TEST_P(DosGuardTest, CriticalErrorTakesFailureStepWithoutPrompt) {
  DosGuard guard(fake);
  guard.DosGuardBegin(true);
  std::optional<CriticalAction> answer;
  const auto regs = guard.GuardedDosCall([&] {
    // The fake raises the error while the request runs, as DOS would. The guard's handler answers
    // kIgnore, and the registers the lambda then returns are dropped in favour of an empty result.
    answer = fake.RaiseCriticalError(kDriveNotReady);
    return DiskFreeRegs{0xFFFF, 0, 0, 0};
  });
  EXPECT_FALSE(regs.has_value());
  EXPECT_EQ(answer, platform::kIgnore);
  // The flag is back at 0 once the call returns, so this error cannot mark a later request as
  // failed.
  EXPECT_EQ(guard.CriticalErrorFlag, 0);
  guard.DosGuardEnd();

  EXPECT_EQ(fake.critical_prompts, 0);
  EXPECT_EQ(other_handler_calls, 0);
  EXPECT_EQ(fake.GetVector(0x24), previous);
  // The restored handler is the one that answers the next critical error.
  fake.RaiseCriticalError(kDriveNotReady);
  EXPECT_EQ(PreviousHandlerCalls(), 1);
}

TEST_P(DosGuardTest, OutsideGuardPreviousHandlerAnswers) {
  DosGuard guard(fake);
  // Constructing a guard hooks nothing; only Begin does.
  fake.RaiseCriticalError(kDriveNotReady);
  EXPECT_EQ(PreviousHandlerCalls(), 1);
  EXPECT_EQ(guard.CriticalErrorFlag, 0);
}

TEST_P(DosGuardTest, EndingTwiceOrWithoutBeginLeavesVectorAlone) {
  DosGuard guard(fake);
  // An End with no Begin before it must not write the vector.
  guard.DosGuardEnd();
  EXPECT_EQ(fake.GetVector(0x24), previous);
  guard.DosGuardBegin(true);
  guard.DosGuardEnd();
  // After a completed Begin/End pair, another program changes the vector. A second End must leave
  // that change in place rather than write the saved vector back.
  const FarPtr later{0x3000, 0x0040};
  fake.SetVector(0x24, later);
  guard.DosGuardEnd();
  EXPECT_EQ(fake.GetVector(0x24), later);
}

TEST_P(DosGuardTest, SecondBeginKeepsTheVectorSavedFirst) {
  DosGuard guard(fake);
  guard.DosGuardBegin(true);
  // The second Begin must not save the guard's own handler as the previous one, or End would leave
  // the guard hooked.
  guard.DosGuardBegin(true);
  guard.DosGuardEnd();
  EXPECT_EQ(fake.GetVector(0x24), previous);
}

TEST_P(DosGuardTest, DestroyedGuardRestoresVectorAndRemovesHandler) {
  {
    DosGuard guard(fake);
    guard.DosGuardBegin(true);
  }
  // The guard went out of scope without DosGuardEnd, so its destructor did the restoring.
  EXPECT_EQ(fake.GetVector(0x24), previous);
  // Even a vector left pointing at the old handler address no longer reaches it.
  fake.SetVector(0x24, DosGuard::kHandlerAddress);
  fake.RaiseCriticalError(kDriveNotReady);
  // The fake's own prompt answered instead, once.
  EXPECT_EQ(fake.critical_prompts, 1);
}

INSTANTIATE_TEST_SUITE_P(PreviousHandlers, DosGuardTest,
                         testing::Values(Previous::kDosDefault, Previous::kOtherProgram),
                         [](const testing::TestParamInfo<Previous>& info) {
                           // Names the instances DosDefault and OtherProgram in test output
                           // instead of 0 and 1.
                           return info.param == Previous::kDosDefault ? "DosDefault"
                                                                      : "OtherProgram";
                         });

TEST(DosGuardFailureStepTest, FailureStepCanIssueFurtherRequests) {
  FakeMachine fake;
  DosGuard guard(fake);
  guard.DosGuardBegin(true);
  int closes = 0;
  const auto write = guard.GuardedDosCall([&] {
    fake.RaiseCriticalError(kDriveNotReady);
    return FileRegs{false, 0};
  });
  // The write took the failure step.
  ASSERT_FALSE(write.has_value());
  // A close issued right after the failure must still run and return its registers, as cleanup
  // after a failed write needs.
  const auto close = guard.GuardedDosCall([&] {
    ++closes;
    return FileRegs{false, 0};
  });
  ASSERT_TRUE(close.has_value());
  EXPECT_FALSE(close->carry);
  EXPECT_EQ(closes, 1);
  guard.DosGuardEnd();
  EXPECT_EQ(fake.critical_prompts, 0);
}

TEST(DosGuardFailureStepTest, ErrorBetweenRequestsDoesNotFailTheNextOperation) {
  FakeMachine fake;
  DosGuard guard(fake);
  guard.DosGuardBegin(true);
  fake.RaiseCriticalError(kDriveNotReady);  // answered by the guard, but in no request
  guard.DosGuardEnd();
  guard.DosGuardBegin(true);
  // Even though the guard answered an error earlier, this request returns its AX of 5 as a
  // success.
  const auto regs = guard.GuardedDosCall([] { return FileRegs{false, 5}; });
  ASSERT_TRUE(regs.has_value());
  EXPECT_EQ(regs->ax, 5);
  guard.DosGuardEnd();
  EXPECT_EQ(fake.critical_prompts, 0);
}

TEST(DosGuardNoFailureStepTest, CriticalErrorSetsCarry) {
  FakeMachine fake;
  DosGuard guard(fake);
  // false selects no failure step: results come back, with carry set when an error occurred.
  guard.DosGuardBegin(false);
  const auto failed = guard.GuardedDosCall([&] {
    fake.RaiseCriticalError(kDriveNotReady);
    return FileRegs{false, 3};
  });
  ASSERT_TRUE(failed.has_value());
  EXPECT_TRUE(failed->carry);
  // AX is left as the lambda set it; only carry changes.
  EXPECT_EQ(failed->ax, 3);

  const auto fine = guard.GuardedDosCall([] { return FileRegs{false, 7}; });
  ASSERT_TRUE(fine.has_value());
  // The flag was cleared after the failed call, so this result keeps carry clear.
  EXPECT_FALSE(fine->carry);
  guard.DosGuardEnd();
  EXPECT_EQ(fake.critical_prompts, 0);
}

TEST(DosGuardNoFailureStepTest, ResultWithoutCarryComesBackEmpty) {
  FakeMachine fake;
  DosGuard guard(fake);
  guard.DosGuardBegin(false);
  const auto regs = guard.GuardedDosCall([&] {
    fake.RaiseCriticalError(kDriveNotReady);
    return DiskFreeRegs{2, 3, 4, 5};
  });
  // The registers 2, 3, 4, 5 look like a valid answer. With no carry to set, the guard can report
  // the error only by returning nothing.
  EXPECT_FALSE(regs.has_value());
  guard.DosGuardEnd();
}

}  // namespace
}  // namespace okapi::probes

namespace okapi::probes {
namespace {

// A copy that stops at the first failure, the way the file tools use the scope.
bool CopyUnderScope(DosGuard& guard, platform::Dos& dos) {
  // The scope begins the guard with the failure step and ends it whenever the function leaves, on
  // each of its three exits.
  DosGuardScope scope(guard, true);
  const auto source = scope.GuardedDosCall([&] { return dos.Open("SOURCE.TXT", 0); });
  // An empty result means a critical error during the open. Carry means DOS refused the open, as
  // it does when the file is missing.
  if (!source || source->carry) return false;
  std::vector<uint8_t> buffer(64);
  // AX of a successful open holds the handle that the read and the close use.
  const auto read = scope.GuardedDosCall([&] { return dos.Read(source->ax, buffer); });
  // Close runs even after a failed read, and its result is ignored, so the handle does not stay
  // open.
  scope.GuardedDosCall([&] { return dos.Close(source->ax); });
  return read.has_value();
}

TEST(DosGuardScopeTest, EndsTheGuardOnEveryPath) {
  FakeMachine fake;
  platform::FakeDos& dos = fake.dos();
  DosGuard guard(fake);
  // Saved before any scope, so every check below compares against the vector that was in place
  // before the guard.
  const FarPtr previous = fake.GetVector(0x24);

  EXPECT_FALSE(CopyUnderScope(guard, dos));  // no source: the early return
  EXPECT_EQ(fake.GetVector(0x24), previous);

  // With the file present, the open succeeds and the one-byte read fits the 64-byte buffer.
  dos.files["C:\\SOURCE.TXT"] = {.contents = {'x'}};
  EXPECT_TRUE(CopyUnderScope(guard, dos));  // the normal path
  EXPECT_EQ(fake.GetVector(0x24), previous);

  dos.transfers_before_critical = 0;  // the read fails at the device: the failure step
  // The failed read gives false, yet the guard still ends, no prompt appears and the source gets
  // closed.
  EXPECT_FALSE(CopyUnderScope(guard, dos));
  EXPECT_EQ(fake.GetVector(0x24), previous);
  EXPECT_EQ(fake.critical_prompts, 0);
  EXPECT_EQ(dos.open_handles(), 0);  // the failure step still closed the source

  try {
    // Leaving by exception still runs the scope's destructor, which ends the guard.
    DosGuardScope scope(guard, true);
    throw std::runtime_error("leaves the scope");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(fake.GetVector(0x24), previous);
}

TEST(DosGuardScopeTest, AnEmptyDriveGivesTheFailureResultWithoutAPrompt) {
  FakeMachine fake;
  // Drive 1 is removable and not ready, so the free-space request meets a critical error. The
  // failure step turns it into an empty result with no prompt.
  fake.dos().drives[1] = {.kind = {.removable = true}, .not_ready = true};
  DosGuard guard(fake);
  DosGuardScope scope(guard, true);
  const auto space = scope.GuardedDosCall([&] { return fake.dos().GetFreeSpace(1); });
  EXPECT_FALSE(space.has_value());
  EXPECT_EQ(fake.critical_prompts, 0);
}

}  // namespace
}  // namespace okapi::probes
