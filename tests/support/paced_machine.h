// A fake machine whose keyboard and mouse are fed from terminal bytes through the host's input
// decoder and pacer, wired to the program's calls as the host machine wires them. A test hands
// it the bytes a terminal would send, in the reads they would come in, and runs real program
// loops on it: what the loops make of the input must not depend on how the bytes were split.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "platform/host/input_decoder.h"
#include "platform/host/input_pacer.h"

namespace okapi::testing_support {

class PacedMachine : public platform::FakeMachine {
 public:
  PacedMachine() {
    idle_service_limit = 100000000;
    keyboard.SetServiceHook([this] {
      pacer_.OnKeyboardPoll();
      ServiceInterrupts();
    });
    mouse.SetServiceHook([this] {
      ServiceInterrupts();
      pacer_.OnMouseCall();
    });
  }

  // The reads the terminal delivers: the first at the next service, each further one `gap`
  // services (milliseconds) after the one before.
  void Deliver(std::vector<std::string> reads, int gap) {
    reads_.assign(reads.begin(), reads.end());
    gap_ = gap;
    wait_ = 0;
  }
  bool Delivered() const { return reads_.empty(); }

  void ServiceInterrupts() override {
    TakeTerminal();
    pacer_.Apply();
    FakeMachine::ServiceInterrupts();
  }

  void OnInputRead(uint32_t linear) override {
    namespace bda = platform::bda;
    if (linear == platform::Linear(bda::kSegment, bda::kKeyboardHead)) pacer_.OnKeyboardPoll();
    ServiceInterrupts();
    if (linear == platform::Linear(bda::kSegment, bda::kKeyboardFlags)) pacer_.OnFlagsRead();
  }

 protected:
  // As on the host, a wait only takes in what the terminal sent: the program's next poll passes
  // it on, at the point of its loop where a program polling all the while would have seen it.
  bool ServiceForWait() override {
    TakeTerminal();
    FakeMachine::ServiceInterrupts();
    return pacer_.Pending() || keyboard.Count() > 0;
  }

 private:
  // One millisecond passes; the read due now goes through the decoder into the pacer's queue.
  void TakeTerminal() {
    ++now_ms_;
    std::vector<platform::host::InputEvent> events;
    if (!reads_.empty() && wait_-- <= 0) {
      decoder_.Feed(reads_.front(), now_ms_, events);
      reads_.pop_front();
      wait_ = gap_ - 1;
    } else {
      decoder_.Flush(now_ms_, events);
    }
    for (const auto& event : events) pacer_.Add(event);
  }

  platform::host::InputDecoder decoder_;
  platform::host::InputPacer pacer_{keyboard, mouse};
  std::deque<std::string> reads_;
  int gap_ = 1;
  int wait_ = 0;
  uint64_t now_ms_ = 1000;
};

// The ways one script of terminal input may arrive: its events one by one with time between
// them, all in one read, byte by byte, and split in two at every point.
inline std::vector<std::pair<std::string, std::vector<std::string>>> Deliveries(
    const std::vector<std::string>& events) {
  std::string whole;
  for (const auto& e : events) whole += e;
  std::vector<std::pair<std::string, std::vector<std::string>>> ways;
  ways.push_back({"whole", {whole}});
  std::vector<std::string> bytes;
  for (char c : whole) bytes.emplace_back(1, c);
  ways.push_back({"byte by byte", bytes});
  for (size_t split = 1; split < whole.size(); ++split) {
    ways.push_back(
        {"split at " + std::to_string(split), {whole.substr(0, split), whole.substr(split)}});
  }
  return ways;
}

}  // namespace okapi::testing_support
