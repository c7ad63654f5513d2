#include "platform/host/blocking_read.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace okapi::platform::host {

namespace {

// The largest answer a child gives; its buffer lives on the child's stack.
constexpr size_t kMaxAnswer = 256;

// In the child: closes every descriptor but the two kept (async-signal-safe).
void CloseAllBut(int first, int second) {
  const int low = std::min(first, second);
  const int high = std::max(first, second);
  if (low > 0) close_range(0, static_cast<unsigned>(low - 1), 0);
  if (high > low + 1)
    close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
  close_range(static_cast<unsigned>(high + 1), ~0u, 0);
}

}  // namespace

BlockingReader::~BlockingReader() {
  if (pipe_ >= 0) close(pipe_);
}

bool BlockingReader::Read(std::chrono::milliseconds limit, ChildWork work, const void* input,
                          int keep, void* output, size_t size) {
  if (size > kMaxAnswer) return false;
  if (pid_ > 0) {
    // The last read has not ended (a drive that hangs): no second child waits beside it.
    if (waitpid(pid_, nullptr, WNOHANG) == 0) return false;
    close(pipe_);
    pid_ = -1;
    pipe_ = -1;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  // Everything the child does is prepared here: after the fork it calls only async-signal-safe
  // functions. Signals stay blocked across the fork, so none reaches the program's handlers in
  // the child before they are reset.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const int writer = ends[1];
  const int kept = keep >= 0 ? keep : writer;
  const pid_t pid = fork();
  if (pid == 0) {
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    setsid();  // no controlling terminal, and out of the terminal's process group
    CloseAllBut(writer, kept);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    std::array<unsigned char, kMaxAnswer> answer;
    if (work(input, answer.data())) {
      const ssize_t written = write(writer, answer.data(), size);
      _exit(written == static_cast<ssize_t>(size) ? 0 : 1);
    }
    _exit(1);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(writer);
  if (pid < 0) {
    close(ends[0]);
    return false;
  }

  const auto deadline = std::chrono::steady_clock::now() + limit;
  size_t got = 0;
  bool ended = false;  // the child has answered or gone
  while (!ended) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{ends[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t n = read(ends[0], static_cast<char*>(output) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) got += static_cast<size_t>(n);
    // A whole answer is the child's last act before _exit; an end of file is its end.
    ended = n <= 0 || got == size;
  }
  if (!ended) {
    // Abandoned: killed (it goes once the kernel lets it) and reaped at a later read, if ever.
    kill(pid, SIGKILL);
    pid_ = pid;
    pipe_ = ends[0];
    return false;
  }
  close(ends[0]);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return got == size;
}

}  // namespace okapi::platform::host
