// The stand-in PC on the real host: the screen is the user's terminal, keyboard and mouse come
// from the terminal, and the clock is the host's. Video memory of the active page is shown in the
// terminal whenever the program looks for input.
//
// Idle costs next to nothing. A loop with nothing to do says so with the BIOS wait (BiosWait):
// the machine sleeps in poll() until input for the program arrives, the loop's deadline passes,
// or, when the program counts ticks, the next tick begins. A loop that polls without saying so is
// caught too: when it has looked many times in a row with nothing new, the machine sleeps until
// input arrives or until the time the program looks at can have moved on: the next timer tick
// when it has read the tick count since the last sleep, otherwise (it reads only the date and
// time, or nothing) the next tenth of a second, so a clock on the screen never lags the host's by
// more than that.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/frame.h"
#include "platform/host/headless_host_machine.h"
#include "platform/host/paced_input.h"
#include "platform/host/screen_renderer.h"
#include "platform/host/terminal_description.h"
#include "platform/host/terminal_session.h"
#include "platform/host/terminal_traits.h"

namespace okapi::platform::host {

class HostMachine : public HeadlessHostMachine {
 public:
  // Services with nothing new before the machine waits for input, and services it allows per
  // timer tick while idle after that.
  static constexpr int kIdleServicesBeforeWait = 64;
  static constexpr int kServicesPerIdleTick = 8;
  // How long after the start an answer to the keyboard queries is still taken as one (and not
  // as keys).
  static constexpr uint64_t kAnswerWaitMs = 500;

  // Takes over the terminal on these descriptors and boots with the facts read from `facts` and
  // drive C: the host folder `drive_folder`. Throws std::runtime_error when it cannot (the
  // terminal is then as it was).
  HostMachine(int in_fd, int out_fd, const EnvironmentLookup& getenv,
              std::shared_ptr<FactSource> facts = MakeLinuxFactSource(),
              std::string drive_folder = WorkingDirectory());
  // Standard input and output, and the process environment.
  explicit HostMachine(std::string drive_folder = WorkingDirectory());
  // Puts the terminal back.
  ~HostMachine() override = default;

  void Out(uint16_t port, uint8_t value) override;
  void ServiceInterrupts() override;
  void OnInputRead(uint32_t linear) override;

  // Shows the frame of video memory now, if it changed.
  void Present();
  bool kitty_keyboard() const { return kitty_keyboard_; }
  // How many times the machine has slept for want of anything new.
  uint64_t idle_waits() const { return idle_waits_; }

 protected:
  bool ServiceForWait() override;
  void SleepForInput(uint64_t micros) override;

 private:
  HostMachine(const TerminalTraits& traits, const std::optional<TerminalDescription>& description,
              int in_fd, int out_fd, std::shared_ptr<FactSource> facts, std::string drive_folder);
  // Reads what the terminal sent and queues it for the program. True when anything came. While
  // the queue is full the terminal is not read, so the kernel holds what comes meanwhile;
  // `even_when_full` reads all the same.
  bool ReadInput(bool even_when_full = false);
  // Takes what the terminal has for the machine: a continue, a new size, input. True when any
  // input came.
  bool TakeTerminal();
  void HandleEvents(const std::vector<InputEvent>& events);
  // Whether the answers to the start-up queries may still come; tells the decoder.
  void UpdateAwaitingAnswers(uint64_t now_ms);
  // Ctrl+C while the window is too small: puts the terminal back and ends the program as
  // Ctrl+C ends a program in a shell.
  [[noreturn]] void EndByCtrlC();
  // Sleeps until input arrives (unless the queue is full) or `timeout_ms` has passed.
  void Wait(int timeout_ms);
  void WaitUntilLargeEnough();
  void WaitIdle();

  TerminalTraits traits_;
  TerminalSession session_;
  PacedInput input_{*this};
  ScreenRenderer renderer_;

  bool size_checked_ = false;
  bool too_small_ = false;
  bool answers_awaited_ = true;  // no answer to the device attributes request yet
  uint64_t answers_until_ms_ = 0;
  bool kitty_keyboard_ = false;
  int idle_services_ = 0;
  // The last wait timed out with nothing from the terminal: the services until the next wait
  // do not look again, as what comes meanwhile ends that wait at once.
  bool input_quiet_ = false;
  uint64_t idle_waits_ = 0;

  Frame shown_;
  bool frame_shown_ = false;
  // What the frame shown was made from, to tell without composing one that nothing changed.
  FrameSource shown_source_{};
  std::array<uint8_t, sizeof(Frame::cells)> shown_page_{};
  std::string read_;
  std::string output_;
};

}  // namespace okapi::platform::host
