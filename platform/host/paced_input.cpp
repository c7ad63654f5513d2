#include "platform/host/paced_input.h"

#include "platform/bios_data_area.h"

namespace okapi::platform::host {

namespace {

constexpr uint32_t kKeyboardHead = Linear(bda::kSegment, bda::kKeyboardHead);
constexpr uint32_t kKeyboardFlags = Linear(bda::kSegment, bda::kKeyboardFlags);

}  // namespace

PacedInput::PacedInput(Machine& machine)
    : machine_(machine), pacer_(machine.keyboard, machine.mouse) {
  // A keyboard call is a poll the pacer counts before the service that answers it; a mouse call
  // is seen after the service, by the state it answered with.
  machine_.keyboard.SetServiceHook([this] {
    pacer_.OnKeyboardPoll();
    machine_.ServiceInterrupts();
  });
  machine_.mouse.SetServiceHook([this] {
    machine_.ServiceInterrupts();
    pacer_.OnMouseCall();
  });
}

bool PacedInput::ReadsTerminal(uint64_t now_ms) const {
  return !pacer_.Full() || decoder_.MsUntilResolved(now_ms) != UINT64_MAX;
}

const std::vector<InputEvent>& PacedInput::Take(std::string_view bytes, uint64_t now_ms) {
  events_.clear();
  if (bytes.empty()) {
    decoder_.Flush(now_ms, events_);
  } else {
    decoder_.Feed(bytes, now_ms, events_);
  }
  for (const InputEvent& event : events_) pacer_.Add(event);
  return events_;
}

void PacedInput::OnInputRead(uint32_t linear) {
  if (linear == kKeyboardHead) pacer_.OnKeyboardPoll();
  machine_.ServiceInterrupts();
  if (linear == kKeyboardFlags) pacer_.OnFlagsRead();
}

}  // namespace okapi::platform::host
