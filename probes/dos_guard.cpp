/*
 * Holds the guard's state changes, which the GuardedDosCall template reads. The handler is
 * registered with the machine for the guard's lifetime. Begin and End swap the INT 24h vector,
 * tracked by active_, so repeated begins keep the first saved vector and an End without a Begin
 * does nothing.
 */
#include "probes/dos_guard.h"

namespace okapi::probes {

int16_t DosVersion(platform::Machine& machine) {
  const platform::DosVersionRegs regs = machine.GetVersion();
  // DOS 3.30 gives 3 x 100 + 30 = 330.
  return static_cast<int16_t>(regs.al_major * 100 + regs.ah_minor);
}

DosGuard::DosGuard(platform::Machine& machine) : machine_(machine) {
  machine_.InstallRoutine(kHandlerAddress, [this](const platform::CriticalError& error) {
    return CriticalErrorHandler(error);
  });
}

DosGuard::~DosGuard() {
  // The vector is restored before the handler it points at is removed.
  DosGuardEnd();
  machine_.RemoveRoutine(kHandlerAddress);
}

void DosGuard::DosGuardBegin(bool failure_step) {
  FailurePath = failure_step;
  if (!active_) {
    saved_critical_vector = machine_.GetVector(kCriticalErrorVector);
    machine_.SetVector(kCriticalErrorVector, kHandlerAddress);
    active_ = true;
  }
  // Cleared at each begin, so an error left from an earlier operation does not fail the next
  // request.
  CriticalErrorFlag = 0;
}

void DosGuard::DosGuardEnd() {
  if (!active_) return;
  machine_.SetVector(kCriticalErrorVector, saved_critical_vector);
  active_ = false;
}

platform::CriticalAction DosGuard::CriticalErrorHandler(const platform::CriticalError&) {
  machine_.EnableInterrupts();
  CriticalErrorFlag = 1;
  // Ignore lets DOS finish the request; GuardedDosCall then sees the flag.
  return platform::kIgnore;
}

}  // namespace okapi::probes
