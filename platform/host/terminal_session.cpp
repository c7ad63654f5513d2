#include "platform/host/terminal_session.h"

#include <fcntl.h>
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

#include "platform/host/host_clock.h"
#include "platform/host/signal_handlers.h"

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
// xterm sends Alt+letter as an 8-bit character by default; modes 1036 (Meta) and 1039 (Alt)
// make it send ESC and the letter instead. The terminal's own settings are saved (XTSAVE) and put
// back (XTRESTORE) on the way out.
constexpr std::string_view kAltAsEscape = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr std::string_view kBracketedPaste = "\x1b[?2004h";
// CAN first: it ends a control sequence the program may have left half-written when a signal
// came.
constexpr std::string_view kCancel = "\x18";
// The screen is cleared and the cursor homed before leaving the alternate screen, so a terminal
// that ignores the alternate screen (GNU screen by default) keeps nothing of the program's
// picture. The cursor's shape and visibility and the colours are reset after leaving it: some
// terminals keep a single saved cursor for DECSC and the alternate screen, and leaving it would
// bring back those of the screen's last saved cursor.
constexpr std::string_view kLeave =
    "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1036;1039r"
    "\x1b[0m\x1b[2J\x1b[H\x1b[?1049l\x1b[0 q\x1b[0m\x1b[?25h";

// What the signal handlers need to put the terminal back. A handler can reach nothing but static
// storage, so the state of the one running session lives here, prepared in advance: putting the
// terminal back only calls tcsetattr, fcntl, write, tcflush, poll and clock_gettime.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  std::array<char, 256> bytes{};
  size_t length = 0;
  bool exit_hook = false;
};
RestoreState restore_state;
static_assert(kCancel.size() + kKittyPop.size() + TerminalSession::kMaxKeypadString +
                  kLeave.size() <=
              std::tuple_size_v<decltype(RestoreState::bytes)>);

// Async-signal-safe. Writes without ever blocking for longer than `limit_ms` in all: a terminal
// that has stopped reading (a frozen link, a paused pane) must not hold the process. When the
// output does not move, what the program wrote before and the terminal has not taken yet is
// dropped to make room.
void WriteWithin(int fd, const char* data, size_t length, int limit_ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const uint64_t deadline = HostClock::MonotonicMs() + static_cast<uint64_t>(limit_ms);
  bool flushed = false;
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) break;
    if (!flushed) {
      tcflush(fd, TCOFLUSH);
      flushed = true;
      continue;
    }
    const uint64_t now = HostClock::MonotonicMs();
    if (now >= deadline) break;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(deadline - now));
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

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

// Async-signal-safe. The terminal settings go back first: they never wait for the terminal.
void PutTerminalBack() {
  tcsetattr(restore_state.in_fd, TCSANOW, &restore_state.saved);
  WriteWithin(restore_state.out_fd, restore_state.bytes.data(), restore_state.length,
              TerminalSession::kRestoreWriteLimitMs);
}

// Async-signal-safe.
void RestoreTerminalNow() {
  if (!restore_state.active) return;
  restore_state.active = 0;
  const int saved_errno = errno;
  PutTerminalBack();
  errno = saved_errno;
}

// Async-signal-safe. A stop signal hands the terminal back until the process continues.
void ReleaseTerminalNow() {
  if (restore_state.active) PutTerminalBack();
}

void RestoreAtExit() {
  RestoreTerminalNow();
}

void SetRestoreBytes(bool kitty, std::string_view keypad_off) {
  std::string bytes(kCancel);
  if (kitty) bytes += kKittyPop;
  bytes += keypad_off;
  bytes += kLeave;
  // The handler must never see a half-written string.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::memcpy(restore_state.bytes.data(), bytes.data(), bytes.size());
  restore_state.length = bytes.size();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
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

// The modes of a running session: the alternate screen, mouse reporting, keypad-transmit mode,
// Alt as an Escape prefix, bracketed paste and, once agreed, the kitty keyboard flags.
std::string ModesOn(bool mouse, bool kitty, std::string_view keypad_on) {
  std::string modes(kEnterScreen);
  if (mouse) modes += kMouseOn;
  modes += keypad_on;
  modes += kAltAsEscape;
  modes += kBracketedPaste;
  if (kitty) modes += kKittyPush;
  return modes;
}

}  // namespace

void TerminalSession::Start(bool mouse, const KeypadTransmit& keypad) {
  if (started_) return;
  const bool keypad_fits =
      keypad.on.size() <= kMaxKeypadString && keypad.off.size() <= kMaxKeypadString;
  keypad_ = keypad_fits ? keypad : KeypadTransmit{};
  if (restore_state.active) throw std::logic_error("another terminal session is running");
  termios saved{};
  if (tcgetattr(in_fd_, &saved) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal settings: ") +
                             std::strerror(errno));
  }
  restore_state.in_fd = in_fd_;
  restore_state.out_fd = out_fd_;
  restore_state.saved = saved;
  TakeWindowChangeSignal();  // a change before the session is no news to it
  SetRestoreBytes(false, keypad_.off);
  if (!restore_state.exit_hook) {
    std::atexit(RestoreAtExit);
    restore_state.exit_hook = true;
  }
  InstallSignalHandlers({RestoreTerminalNow, ReleaseTerminalNow});
  const termios raw = RawMode(saved);
  restore_state.active = 1;
  started_ = true;
  if (tcsetattr(in_fd_, TCSANOW, &raw) != 0) {
    const int error = errno;
    Restore();
    throw std::runtime_error(std::string("cannot set the terminal to raw mode: ") +
                             std::strerror(error));
  }
  mouse_ = mouse;
  kitty_ = false;
  TakeContinueSignal();  // nor is a continue before the terminal was taken over
  Write(ModesOn(mouse, false, keypad_.on) + std::string(kKeyboardQuery));
}

void TerminalSession::EnableKittyKeyboard() {
  if (!started_) return;
  kitty_ = true;
  SetRestoreBytes(true, keypad_.off);
  Write(kKittyPush);
}

bool TerminalSession::TakeContinued() {
  return TakeContinueSignal();
}

void TerminalSession::Resume() {
  if (!started_) return;
  const termios raw = RawMode(restore_state.saved);
  tcsetattr(in_fd_, TCSANOW, &raw);
  output_broken_ = false;
  Write(ModesOn(mouse_, kitty_, keypad_.on));
}

void TerminalSession::Restore() {
  if (!started_) return;
  started_ = false;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  RestoreTerminalNow();
  RemoveSignalHandlers();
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

bool TerminalSession::WaitForInput(int timeout_ms) const {
  return WaitForInputOrNews(in_fd_, timeout_ms) == 0;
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
  return TakeWindowChangeSignal();
}

void TerminalSession::ShowEnlargeRequest(TerminalSize size) {
  std::string screen = "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
  const size_t width =
      size.columns > 0 ? static_cast<size_t>(size.columns) : kEnlargeRequest.size();
  // Wrapped at blanks to the window's width, as many lines as the window has.
  std::string_view rest = kEnlargeRequest;
  for (int row = 1; !rest.empty() && (size.rows <= 0 || row <= size.rows); ++row) {
    size_t cut = rest.size();
    if (cut > width) {
      cut = rest.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0) cut = width;
    }
    if (row > 1) screen += "\r\n";
    screen += rest.substr(0, cut);
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  Write(screen);
}

}  // namespace okapi::platform::host
