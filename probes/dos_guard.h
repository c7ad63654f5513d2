// Runs DOS requests so that a critical error (drive not ready, unreadable sector) never reaches
// the user as DOS's "Abort, Retry, Fail?" prompt: the guard's handler answers Ignore, and the
// operation goes to its own failure step. Also the DOS version as one number.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace okapi::probes {

// DOS version as major x 100 + minor: 330 for DOS 3.30.
int16_t DosVersion(platform::Machine& machine);

class DosGuard {
 public:
  explicit DosGuard(platform::Machine& machine);
  ~DosGuard();
  DosGuard(const DosGuard&) = delete;
  DosGuard& operator=(const DosGuard&) = delete;

  // (The helper that builds this module defines DosGuardBegin, GuardedDosCall, DosGuardEnd and
  // CriticalErrorHandler here.)

 private:
  platform::Machine& machine_;
};

}  // namespace okapi::probes
