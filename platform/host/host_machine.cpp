#include "platform/host/host_machine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"

namespace okapi::platform::host {

namespace {

constexpr uint32_t kBda = Linear(bda::kSegment, 0);
// How often the wait for a larger window looks at the size again when no SIGWINCH comes.
constexpr int kSizePollMs = 100;

std::string WorkingDirectory() {
  std::string folder(PATH_MAX, '\0');
  if (getcwd(folder.data(), folder.size()) == nullptr) return ".";
  folder.resize(folder.find('\0'));
  return folder;
}

AdapterConfig AdapterFor(const TerminalTraits& traits) {
  AdapterConfig config;  // a VGA with a colour monitor and 256 KB
  if (!traits.colour) {  // the same VGA driving a monochrome monitor
    config.crtc_low = hw::kMonoCrtcLow;
    config.dcc_active = 0x07;
    config.ega_mono = 1;
  }
  return config;
}

}  // namespace

HostMachine::HostMachine(int in_fd, int out_fd, const EnvironmentLookup& getenv,
                         std::shared_ptr<FactSource> facts)
    : traits_(ReadTerminalTraits(getenv)),
      session_(in_fd, out_fd),
      renderer_({.monochrome = !traits_.colour, .erase_blanks = traits_.erase_blanks}),
      dos_(*this, {.folder = WorkingDirectory()}) {
  video.config = AdapterFor(traits_);
  Boot(traits_.mouse);
  BootHardware(GatherHostFacts(facts));
  printer.read_status = [facts](int port) { return ReadPrinterStatus(facts, port); };
  keyboard.SetServiceHook([this] {
    pacer_.OnKeyboardPoll();
    ServiceInterrupts();
  });
  mouse.SetServiceHook([this] {
    ServiceInterrupts();
    pacer_.OnMouseCall();
  });
  UpdateClock();

  session_.Start(traits_.mouse);
  // Keys typed meanwhile are kept; a late kitty answer is still taken while DA1 is unanswered.
  const uint64_t deadline = HostClock::MonotonicMs() + kQueryWaitMs;
  for (uint64_t now = HostClock::MonotonicMs(); kitty_query_open_ && now < deadline;
       now = HostClock::MonotonicMs()) {
    session_.WaitForInput(static_cast<int>(deadline - now));
    ReadInput();
  }
}

HostMachine::HostMachine()
    : HostMachine(STDIN_FILENO, STDOUT_FILENO, [](const char* name) { return std::getenv(name); }) {
}

uint8_t HostMachine::In(uint16_t port) {
  if (port == hw::kCgaStatusPort) return retrace_ ^= hw::kRetraceBit;
  if (port == hw::kMonoStatusPort) return 0x00;  // bit 7 never moves: no Hercules card
  if (port == hw::kCmosData) return cmos.Read();
  return 0xFF;
}

void HostMachine::Out(uint16_t port, uint8_t value) {
  if (port == hw::kCmosSelect) cmos.Select(value);
  if (port == hw::kCmosData) cmos.Write(value);
}

void HostMachine::OnInputRead(uint32_t linear) {
  if (linear == kBda + bda::kKeyboardHead) pacer_.OnKeyboardPoll();
  ServiceInterrupts();
  if (linear == kBda + bda::kKeyboardFlags) pacer_.OnFlagsRead();
}

void HostMachine::ServiceInterrupts() {
  if (session_.TakeResized() || !size_checked_) {
    size_checked_ = true;
    WaitUntilLargeEnough();
  }
  const bool arrived = ReadInput();
  const bool applied = pacer_.Apply();
  UpdateClock();
  Present();
  if (arrived || applied) {
    idle_services_ = 0;
  } else if (++idle_services_ >= kIdleServicesBeforeWait) {
    WaitIdle();
  }
}

void HostMachine::Present() {
  const Frame frame = ComposeFrame(*this);
  if (frame_shown_ && frame == shown_) return;
  output_.clear();
  renderer_.Render(frame, output_);
  session_.Write(output_);
  shown_ = frame;
  frame_shown_ = true;
}

bool HostMachine::ReadInput() {
  input_.clear();
  if (!session_.ReadAvailable(input_)) throw std::runtime_error("the terminal has gone");
  events_.clear();
  if (input_.empty()) {
    decoder_.Flush(HostClock::MonotonicMs(), events_);
  } else {
    decoder_.Feed(input_, HostClock::MonotonicMs(), events_);
  }
  HandleEvents();
  return !input_.empty() || !events_.empty();
}

void HostMachine::HandleEvents() {
  for (const InputEvent& event : events_) {
    switch (event.kind) {
      case InputEvent::Kind::kKittySupported:
        // Only an answer ahead of the DA1 answer means the terminal speaks the protocol.
        if (kitty_query_open_ && !kitty_keyboard_) {
          session_.EnableKittyKeyboard();
          decoder_.SetKittyProtocol(true);
          kitty_keyboard_ = true;
        }
        break;
      case InputEvent::Kind::kDeviceAttributes:
        kitty_query_open_ = false;
        break;
      default:
        pacer_.Add(event);
        break;
    }
  }
}

void HostMachine::UpdateClock() {
  const LocalTime now = clock_.Now();
  memory.SetDword(kBda + bda::kTicks, TicksAtMicros(now.micros_since_midnight));
  if (day_ >= 0 && now.day != day_) memory.Byte(kBda + bda::kMidnight) = 1;
  day_ = now.day;
  micros_to_tick_ = MicrosToNextTick(now.micros_since_midnight);
}

void HostMachine::WaitUntilLargeEnough() {
  TerminalSize shown_size{-1, -1};
  for (TerminalSize size = session_.Size(); !TerminalSession::LargeEnough(size);
       size = session_.Size()) {
    if (size.rows != shown_size.rows || size.columns != shown_size.columns) {
      session_.ShowEnlargeRequest(size);
      shown_size = size;
    }
    session_.WaitForInput(kSizePollMs);
    ReadInput();  // typed keys wait in the queue for the program
    session_.TakeResized();
  }
  renderer_.Invalidate();
  frame_shown_ = false;
}

void HostMachine::WaitIdle() {
  const uint64_t to_tick_ms = static_cast<uint64_t>((micros_to_tick_ + 999) / 1000);
  const uint64_t timeout_ms =
      std::min(to_tick_ms, decoder_.MsUntilResolved(HostClock::MonotonicMs()));
  session_.WaitForInput(static_cast<int>(std::max<uint64_t>(timeout_ms, 1)));
  idle_services_ = kIdleServicesBeforeWait - kServicesPerIdleTick;
}

}  // namespace okapi::platform::host
