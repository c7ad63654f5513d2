// Runs DOS requests so that a critical error (drive not ready, unreadable sector) never reaches
// the user as DOS's "Abort, Retry, Fail?" prompt: the guard's handler answers Ignore, and the
// operation goes to its own failure step. Also the DOS version as one number.
//
// How an operation uses the guard (a disk probe, a file copy or delete):
//
//   guard.DosGuardBegin(true);  // this operation has a failure step
//   const auto regs = guard.GuardedDosCall([&] { return machine.SomeDosRequest(...); });
//   if (!regs) {                 // a critical error abandoned the request: failure step
//     guard.DosGuardEnd();
//     return failure result;     // zeros, an empty text, false
//   }
//   ... use *regs, more GuardedDosCall requests ...
//   guard.DosGuardEnd();         // on the normal path too
//
// Or as a scope, which ends the guard on every path out of the operation:
//
//   DosGuardScope scope(guard, true);
//   const auto regs = scope.GuardedDosCall([&] { return machine.dos().Open(name, 0); });
//   if (!regs) return failure result;
//
// The request is a callable that issues one DOS request through the machine and returns DOS's
// registers; it must not change the operation's own variables, so that on the failure step they
// are as they were before the request. Guards do not nest: every operation begins and ends its own
// guard and no guarded operation calls another. The failure step may still issue guarded requests
// (closing the files it opened); a critical error there again comes back as an empty result.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/machine.h"
#include "platform/memory.h"

namespace okapi::probes {

// DOS version as major x 100 + minor: 330 for DOS 3.30.
int16_t DosVersion(platform::Machine& machine);

// One per machine: the program's critical-error handler sits at one fixed far address, registered
// with the machine for the guard's lifetime.
class DosGuard {
 public:
  // Where the program's critical-error handler lives in the memory image.
  static constexpr platform::FarPtr kHandlerAddress{0x1000, 0x0100};
  static constexpr uint8_t kCriticalErrorVector = 0x24;

  explicit DosGuard(platform::Machine& machine);
  ~DosGuard();  // ends a guard still running, then removes the handler
  DosGuard(const DosGuard&) = delete;
  DosGuard& operator=(const DosGuard&) = delete;

  // Starts the guard for the running operation: saves the INT 24h vector and points it at
  // CriticalErrorHandler. `failure_step` tells whether the operation has a failure step
  // (FailurePath). A second begin without an end keeps the vector saved by the first.
  void DosGuardBegin(bool failure_step);

  // Runs one DOS request. Without a critical error: DOS's registers, unchanged. After a critical
  // error (answered Ignore, so DOS finished the request as best it could):
  //  - with a failure step: empty, and the operation must now take its failure step;
  //  - without one: DOS's registers with `carry` set where the result has a carry flag, else
  //    empty.
  template <typename Request>
  std::optional<std::invoke_result_t<Request&>> GuardedDosCall(Request&& request);

  // Ends the guard: the INT 24h vector saved by DosGuardBegin is installed again. Call it on the
  // normal path and on the failure step; without an active guard it does nothing.
  void DosGuardEnd();

  // The INT 24h handler: notes the error and tells DOS to ignore it.
  platform::CriticalAction CriticalErrorHandler(const platform::CriticalError& error);

  // 1 when the handler has been called since the last guarded request, else 0.
  uint8_t CriticalErrorFlag = 0;
  // The INT 24h vector that was installed before the guard began.
  platform::FarPtr saved_critical_vector{};
  // Whether the running operation has a failure step to go to after a critical error.
  bool FailurePath = false;

 private:
  platform::Machine& machine_;
  bool active_ = false;
};

// Begins the guard on construction and ends it on destruction, so that the saved INT 24h vector
// comes back on every path out of the operation, an early return or an exception included.
class DosGuardScope {
 public:
  DosGuardScope(DosGuard& guard, bool failure_step) : guard_(guard) {
    guard_.DosGuardBegin(failure_step);
  }
  ~DosGuardScope() { guard_.DosGuardEnd(); }
  DosGuardScope(const DosGuardScope&) = delete;
  DosGuardScope& operator=(const DosGuardScope&) = delete;

  template <typename Request>
  auto GuardedDosCall(Request&& request) {
    return guard_.GuardedDosCall(std::forward<Request>(request));
  }

 private:
  DosGuard& guard_;
};

template <typename Request>
std::optional<std::invoke_result_t<Request&>> DosGuard::GuardedDosCall(Request&& request) {
  using Regs = std::invoke_result_t<Request&>;
  static_assert(!std::is_void_v<Regs>, "a guarded DOS request returns DOS's registers");
  Regs regs = request();
  if (CriticalErrorFlag == 0) return regs;
  CriticalErrorFlag = 0;
  if (FailurePath) return std::nullopt;
  if constexpr (requires { regs.carry = true; }) {
    regs.carry = true;
    return regs;
  } else {
    return std::nullopt;
  }
}

}  // namespace okapi::probes
