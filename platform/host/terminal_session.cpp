#include "platform/host/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace okapi::platform::host {

namespace {

constexpr std::string_view kEnterScreen = "\x1b[?1049h";
// Press and release, motion with a button down, any motion (where the terminal has it, so the
// pointer follows the mouse as on a PC), in SGR coordinates.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// The kitty keyboard query, then DA1: a terminal that knows the protocol answers the first
// before the second.
constexpr std::string_view kKeyboardQuery = "\x1b[?u\x1b[c";
// Disambiguate escape codes (1), report event types (2), report all keys as escape codes (8).
constexpr std::string_view kKittyPush = "\x1b[>11u";
// Kitty keeps one flag stack per screen, so the flags are popped before leaving the alternate
// screen.
constexpr std::string_view kKittyPop = "\x1b[<u";
constexpr std::string_view kLeave =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0 q\x1b[0m\x1b[?25h\x1b[?1049l";

constexpr std::array<int, 9> kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT,
                                               SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// What a signal handler needs to put the terminal back. A handler can reach nothing but static
// storage, so the state of the one running session lives here, prepared in advance: the handler
// only calls write, tcsetattr, sigaction and raise.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  std::array<char, 128> bytes{};
  size_t length = 0;
  std::array<struct sigaction, kEndingSignals.size()> previous{};
  std::array<bool, kEndingSignals.size()> caught{};
  struct sigaction previous_winch {};
  bool exit_hook = false;
};
RestoreState restore_state;

// Async-signal-safe. False when the terminal cannot take output any more.
bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

// Async-signal-safe.
void RestoreTerminalNow() {
  if (!restore_state.active) return;
  restore_state.active = 0;
  const int saved_errno = errno;
  WriteAll(restore_state.out_fd, restore_state.bytes.data(), restore_state.length);
  tcsetattr(restore_state.in_fd, TCSANOW, &restore_state.saved);
  errno = saved_errno;
}

void OnEndingSignal(int sig) {
  RestoreTerminalNow();
  // Whatever handled the signal before (the default action, ending the process, or a
  // sanitizer's report) takes it once this handler returns: a raised signal is blocked until
  // then, a fault happens again.
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == sig) sigaction(sig, &restore_state.previous[i], nullptr);
  }
  raise(sig);
}

void OnWindowChange(int) {
  restore_state.resized = 1;
}

void RestoreAtExit() {
  RestoreTerminalNow();
}

void SetRestoreBytes(bool kitty) {
  std::string bytes;
  if (kitty) bytes += kKittyPop;
  bytes += kLeave;
  // The handler must never see a half-written string.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::memcpy(restore_state.bytes.data(), bytes.data(), bytes.size());
  restore_state.length = bytes.size();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void InstallHandlers() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);
    sigaction(kEndingSignals[i], nullptr, &restore_state.previous[i]);
    // A signal the process was told to ignore (nohup) stays ignored.
    restore_state.caught[i] = restore_state.previous[i].sa_handler != SIG_IGN;
    if (restore_state.caught[i]) sigaction(kEndingSignals[i], &action, nullptr);
  }
  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &restore_state.previous_winch);
}

void RemoveHandlers() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (restore_state.caught[i]) sigaction(kEndingSignals[i], &restore_state.previous[i], nullptr);
  }
  sigaction(SIGWINCH, &restore_state.previous_winch, nullptr);
}

termios RawMode(termios mode) {
  // No signals from keys (Ctrl+C, Ctrl+Z, Ctrl+\ are keys), no flow control (Ctrl+S and Ctrl+Q
  // are keys), no CR translation, no echo; reads return at once with what has arrived.
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  return mode;
}

bool StartsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<std::string> CheckTerminals(int in_fd, int out_fd) {
  if (!isatty(in_fd)) return "standard input is not a terminal";
  if (!isatty(out_fd)) return "standard output is not a terminal";
  return std::nullopt;
}

TerminalTraits ReadTerminalTraits(const EnvironmentLookup& getenv) {
  const char* term = getenv("TERM");
  const char* no_color = getenv("NO_COLOR");
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  const bool unknown = term == nullptr || *term == '\0';
  TerminalTraits traits;
  traits.colour = !dumb && (no_color == nullptr || *no_color == '\0');
  traits.mouse = !dumb && !unknown;
  // GNU screen names its sessions in STY; its TERM starts with "screen".
  traits.erase_blanks = !(StartsWith(term, "screen") && getenv("STY") != nullptr);
  return traits;
}

void TerminalSession::Start(bool mouse) {
  if (started_) return;
  if (restore_state.active) throw std::logic_error("another terminal session is running");
  termios saved{};
  if (tcgetattr(in_fd_, &saved) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal settings: ") +
                             std::strerror(errno));
  }
  restore_state.in_fd = in_fd_;
  restore_state.out_fd = out_fd_;
  restore_state.saved = saved;
  restore_state.resized = 0;
  SetRestoreBytes(false);
  if (!restore_state.exit_hook) {
    std::atexit(RestoreAtExit);
    restore_state.exit_hook = true;
  }
  InstallHandlers();
  const termios raw = RawMode(saved);
  restore_state.active = 1;
  started_ = true;
  if (tcsetattr(in_fd_, TCSANOW, &raw) != 0) {
    const int error = errno;
    Restore();
    throw std::runtime_error(std::string("cannot set the terminal to raw mode: ") +
                             std::strerror(error));
  }
  std::string start(kEnterScreen);
  if (mouse) start += kMouseOn;
  start += kKeyboardQuery;
  Write(start);
}

void TerminalSession::EnableKittyKeyboard() {
  if (!started_) return;
  SetRestoreBytes(true);
  Write(kKittyPush);
}

void TerminalSession::Restore() {
  if (!started_) return;
  started_ = false;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  RestoreTerminalNow();
  RemoveHandlers();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool TerminalSession::ReadAvailable(std::string& out) {
  pollfd p{in_fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return true;
  if (p.revents & POLLIN) {
    char buffer[4096];
    const ssize_t n = read(in_fd_, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    return false;
  }
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void TerminalSession::WaitForInput(int timeout_ms) const {
  pollfd p{in_fd_, POLLIN, 0};
  poll(&p, 1, timeout_ms);
}

void TerminalSession::Write(std::string_view bytes) {
  // Once the terminal is gone nothing more can be shown.
  if (!output_broken_) output_broken_ = !WriteAll(out_fd_, bytes.data(), bytes.size());
}

TerminalSize TerminalSession::Size() const {
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0 && ioctl(in_fd_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

bool TerminalSession::LargeEnough(TerminalSize size) {
  if (size.rows == 0 || size.columns == 0) return true;  // a terminal that does not say
  return size.rows >= kMinRows && size.columns >= kMinColumns;
}

bool TerminalSession::TakeResized() {
  if (!restore_state.resized) return false;
  restore_state.resized = 0;
  return true;
}

void TerminalSession::ShowEnlargeRequest(TerminalSize size) {
  std::string screen = "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
  const size_t width =
      size.columns > 0 ? static_cast<size_t>(size.columns) : kEnlargeRequest.size();
  screen += kEnlargeRequest.substr(0, width);
  Write(screen);
}

}  // namespace okapi::platform::host
