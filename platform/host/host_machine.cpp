#include "platform/host/host_machine.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"

namespace okapi::platform::host {

namespace {

// How often the wait for a larger window looks at the size again when no SIGWINCH comes.
constexpr int kSizePollMs = 100;
constexpr KeyPair kCtrlC{3, 46};

}  // namespace

HostMachine::HostMachine(int in_fd, int out_fd, const EnvironmentLookup& getenv,
                         std::shared_ptr<FactSource> facts, std::string drive_folder)
    : HostMachine(ReadTerminalTraits(getenv), ReadTerminalDescription(getenv("TERM")), in_fd,
                  out_fd, std::move(facts), std::move(drive_folder)) {}

HostMachine::HostMachine(const TerminalTraits& traits,
                         const std::optional<TerminalDescription>& description, int in_fd,
                         int out_fd, std::shared_ptr<FactSource> facts, std::string drive_folder)
    : HeadlessHostMachine(std::move(facts), AdapterFor(traits), traits.mouse,
                          std::move(drive_folder)),
      traits_(traits),
      session_(in_fd, out_fd),
      renderer_({.monochrome = !traits_.colour, .erase_blanks = traits_.erase_blanks}) {
  // NumLock is on, as most PC BIOSes leave it at start: the keypad types digits, and Shift with
  // a keypad key gives its cursor key.
  keyboard.SetFlags(static_cast<uint8_t>(keyboard.Flags() | bda::kNumLock));
  // The keys the terminal's own description names, sent once its keypad-transmit mode is on.
  KeypadTransmit keypad;
  if (description) {
    input_.decoder().SetKeys(description->keys);
    keypad = {description->keypad_on, description->keypad_off};
  }
  session_.Start(traits_.mouse, keypad);
  input_.decoder().SetKeypadKeys(session_.keypad_transmit());
  // The answers to the start-up queries are not waited for: the first frame goes out at once,
  // and an answer is taken whenever it comes within the answer window, between keys read as
  // usual.
  answers_until_ms_ = HostClock::MonotonicMs() + kAnswerWaitMs;
}

HostMachine::HostMachine(std::string drive_folder)
    : HostMachine(
          STDIN_FILENO, STDOUT_FILENO, [](const char* name) { return std::getenv(name); },
          MakeLinuxFactSource(), std::move(drive_folder)) {}

void HostMachine::Out(uint16_t port, uint8_t value) {
  // The terminal's bell stands in for the speaker: it rings once each time the speaker is
  // switched on.
  const bool was_on = (speaker_gate_ & hw::kSpeakerOn) == hw::kSpeakerOn;
  HeadlessHostMachine::Out(port, value);
  if (port == hw::kSpeakerGatePort && !was_on && (value & hw::kSpeakerOn) == hw::kSpeakerOn) {
    session_.Write("\a");
  }
}

void HostMachine::OnInputRead(uint32_t linear) {
  input_.OnInputRead(linear);
}

void HostMachine::ServiceInterrupts() {
  const bool arrived = TakeTerminal();
  const bool applied = input_.Apply();
  UpdateClock();
  Present();
  if (arrived || applied) {
    idle_services_ = 0;
  } else if (++idle_services_ >= kIdleServicesBeforeWait) {
    WaitIdle();
  }
}

bool HostMachine::ServiceForWait() {
  // Input is only taken from the terminal here: it reaches the program at its next poll, at the
  // point of its loop where it would have reached a program polling all the while.
  if (TakeTerminal()) idle_services_ = 0;
  UpdateClock();
  Present();
  return input_.ForProgram();
}

void HostMachine::SleepForInput(uint64_t micros) {
  const uint64_t timeout_ms = std::min(static_cast<uint64_t>(SleepMs(micros)),
                                       input_.MsUntilResolved(HostClock::MonotonicMs()));
  ++idle_waits_;
  Wait(static_cast<int>(std::max<uint64_t>(timeout_ms, 1)));
  // The program waits of its own accord: the count towards sleeping without being asked starts
  // afresh.
  idle_services_ = 0;
}

bool HostMachine::TakeTerminal() {
  if (session_.TakeContinued()) {
    // Back from a stop: the terminal is ours again, as it was at the start, and shows whatever
    // was done in it meanwhile.
    session_.Resume();
    size_checked_ = false;
  }
  if (session_.TakeResized() || !size_checked_) {
    size_checked_ = true;
    WaitUntilLargeEnough();
  }
  return ReadInput();
}

void HostMachine::Present() {
  // Most looks for input find video memory as it was last shown: that is told by comparing it in
  // place, without composing a frame.
  const FrameSource source = ReadFrameSource(*this);
  if (frame_shown_ && source == shown_source_ &&
      memory.Matches(source.page_linear, shown_page_.data(), shown_page_.size())) {
    return;
  }
  shown_source_ = source;
  memory.CopyOut(source.page_linear, shown_page_.data(), shown_page_.size());
  const Frame frame = ComposeFrame(*this);
  if (frame_shown_ && frame == shown_) return;
  output_.clear();
  renderer_.Render(frame, output_);
  session_.Write(output_);
  shown_ = frame;
  frame_shown_ = true;
}

bool HostMachine::ReadInput(bool even_when_full) {
  const uint64_t now = HostClock::MonotonicMs();
  UpdateAwaitingAnswers(now);
  if (!even_when_full && !input_.ReadsTerminal(now)) return false;
  read_.clear();
  if (!input_quiet_ && !session_.ReadAvailable(read_)) {
    throw std::runtime_error("the terminal has gone");
  }
  const std::vector<InputEvent>& events = input_.Take(read_, now);
  HandleEvents(events);
  return !read_.empty() || !events.empty();
}

void HostMachine::UpdateAwaitingAnswers(uint64_t now_ms) {
  if (answers_awaited_ && now_ms >= answers_until_ms_) answers_awaited_ = false;
  input_.decoder().SetAwaitingAnswers(answers_awaited_);
}

void HostMachine::HandleEvents(const std::vector<InputEvent>& events) {
  // The program's input is queued already; the terminal's answers, and Ctrl+C in a window too
  // small, are for the machine.
  for (const InputEvent& event : events) {
    switch (event.kind) {
      case InputEvent::Kind::kKittySupported:
        // Only an answer ahead of the DA1 answer means the terminal speaks the protocol.
        if (answers_awaited_ && !kitty_keyboard_) {
          session_.EnableKittyKeyboard();
          input_.decoder().SetKittyProtocol(true);
          kitty_keyboard_ = true;
        }
        break;
      case InputEvent::Kind::kDeviceAttributes:
        answers_awaited_ = false;
        input_.decoder().SetAwaitingAnswers(false);
        break;
      case InputEvent::Kind::kKey:
        if (too_small_ && event.key == kCtrlC) EndByCtrlC();
        break;
      default:
        break;
    }
  }
}

void HostMachine::WaitUntilLargeEnough() {
  TerminalSize shown_size{-1, -1};
  for (TerminalSize size = session_.Size(); !TerminalSession::LargeEnough(size);
       size = session_.Size()) {
    too_small_ = true;
    if (size.rows != shown_size.rows || size.columns != shown_size.columns) {
      session_.ShowEnlargeRequest(size);
      shown_size = size;
    }
    input_quiet_ = session_.WaitForInput(kSizePollMs);
    // Typed keys wait in the queue for the program; only Ctrl+C is taken here.
    ReadInput(/*even_when_full=*/true);
    if (session_.TakeContinued()) {
      session_.Resume();
      shown_size = {-1, -1};
    }
    session_.TakeResized();
  }
  too_small_ = false;
  renderer_.Invalidate();
  frame_shown_ = false;
}

void HostMachine::EndByCtrlC() {
  session_.Restore();
  std::signal(SIGINT, SIG_DFL);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
  raise(SIGINT);
  std::exit(128 + SIGINT);  // only where SIGINT cannot end the process
}

void HostMachine::WaitIdle() {
  // Only a program that counts ticks needs waking at each tick; one that reads the date and time
  // shows them soon enough when woken at each tenth of a second.
  const int64_t to_wake = ticks_read() ? micros_to_tick_ : micros_to_tenth_;
  const uint64_t to_wake_ms = static_cast<uint64_t>((to_wake + 999) / 1000);
  const uint64_t timeout_ms =
      std::min(to_wake_ms, input_.MsUntilResolved(HostClock::MonotonicMs()));
  ForgetTicksRead();
  ++idle_waits_;
  Wait(static_cast<int>(std::max<uint64_t>(timeout_ms, 1)));
  idle_services_ = kIdleServicesBeforeWait - kServicesPerIdleTick;
}

void HostMachine::Wait(int timeout_ms) {
  // With the queue full, input waiting in the terminal is no reason to wake.
  if (input_.Full()) {
    poll(nullptr, 0, timeout_ms);
    input_quiet_ = false;
  } else {
    input_quiet_ = session_.WaitForInput(timeout_ms);
  }
}

}  // namespace okapi::platform::host
