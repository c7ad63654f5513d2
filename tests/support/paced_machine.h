// A fake machine whose keyboard and mouse are fed from terminal bytes through the host's paced
// input, the decoder and pacer wiring the host machine itself reads the terminal with. A test hands
// it the bytes a terminal would send, in the reads they would come in, and runs real program
// loops on it: what the loops make of the input must not depend on how the bytes were split.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/host/paced_input.h"

namespace okapi::testing_support {

class PacedMachine : public platform::FakeMachine {
 public:
  PacedMachine() { idle_service_limit = 100000000; }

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
    input_.Apply();
    FakeMachine::ServiceInterrupts();
  }

  void OnInputRead(uint32_t linear) override { input_.OnInputRead(linear); }

 protected:
  // As on the host, a wait only takes in what the terminal sent: the program's next poll passes
  // it on, at the point of its loop where a program polling all the while would have seen it.
  bool ServiceForWait() override {
    TakeTerminal();
    FakeMachine::ServiceInterrupts();
    return input_.ForProgram();
  }

 private:
  // One millisecond passes; the read due now goes through the decoder into the pacer's queue.
  // While enough input waits for the program the terminal is not read, as on the host.
  void TakeTerminal() {
    ++now_ms_;
    if (!input_.ReadsTerminal(now_ms_)) return;
    if (!reads_.empty() && wait_-- <= 0) {
      input_.Take(reads_.front(), now_ms_);
      reads_.pop_front();
      wait_ = gap_ - 1;
    } else {
      input_.Take({}, now_ms_);
    }
  }

  platform::host::PacedInput input_{*this};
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
