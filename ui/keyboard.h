// Non-blocking keyboard and timer services over the BIOS (INT 16h and the BIOS data area).
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace okapi::ui {

// Key strings: empty (no key), one byte (an ASCII key) or two bytes (0 and the scan code).
using KeyString = std::string;

// 0 = none waiting, the ASCII code, or minus the scan code when the ASCII code is 0.
int16_t KeyPeek(platform::Machine& machine);
int16_t AltDown(platform::Machine& machine);    // -1 / 0
int16_t ShiftDown(platform::Machine& machine);  // -1 / 0
int16_t NumLockOn(platform::Machine& machine);  // -1 / 0
int16_t KeysWaiting(platform::Machine& machine);
void DelayTicks(platform::Machine& machine, int16_t n);
int32_t TickCount(platform::Machine& machine);
// Reads a key without waiting: the key string of the next key, or empty.
KeyString InKey(platform::Machine& machine);
// For a loop with nothing to do until a key or the mouse: the BIOS wait, which input ends at once,
// for at most `micros` microseconds. A loop that counts ticks is woken at the next tick as well.
void WaitForInput(platform::Machine& machine, uint32_t micros = platform::Machine::kWaitForInput);

}  // namespace okapi::ui
