// A pseudo-terminal for the host machine's tests: the test holds the slave side as the
// program's terminal, and a thread on the master side plays the terminal: it collects all the
// program writes and answers the keyboard queries as the chosen kind of terminal would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace okapi::platform::host::testing {

enum class Replies {
  kNone,              // answers nothing
  kDeviceAttributes,  // a plain terminal: answers DA1 only
  kKitty,             // answers the kitty keyboard query, then DA1
};

class PtyPair {
 public:
  explicit PtyPair(Replies replies = Replies::kDeviceAttributes, int rows = 25, int columns = 80)
      : replies_(replies) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    reader_ = std::thread([this] { Read(); });
  }
  ~PtyPair() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int slave() const { return slave_; }

  std::string Output() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  // Waits until the output from `from` on contains `needle`; returns where it starts, or npos.
  size_t WaitForOutput(std::string_view needle, size_t from = 0, int timeout_ms = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      {
        std::lock_guard lock(mutex_);
        if (from <= output_.size()) {
          const size_t at = output_.find(needle, from);
          if (at != std::string::npos) return at;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::string::npos;
  }

  void Send(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to the pseudo-terminal failed");
    }
  }
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

 private:
  void Read() {
    char buffer[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<size_t>(n));
      if (!answered_ && output_.find("\x1b[?u\x1b[c") != std::string::npos) {
        answered_ = true;
        if (replies_ == Replies::kKitty) Send("\x1b[?0u");
        if (replies_ != Replies::kNone) Send("\x1b[?62;22c");
      }
    }
  }

  Replies replies_;
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::string output_;
  bool answered_ = false;
  std::thread reader_;
};

}  // namespace okapi::platform::host::testing
