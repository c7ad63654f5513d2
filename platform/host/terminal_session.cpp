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
#include <ctime>
#include <stdexcept>

#include "platform/host/exit_removal.h"
#include "platform/host/host_clock.h"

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

// Every signal whose default action ends the process.
constexpr std::array kEndingSignals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT,  SIGABRT, SIGSEGV,
                                       SIGBUS,  SIGFPE,    SIGILL,  SIGPIPE,  SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,  SIGXFSZ, SIGTRAP,
                                       SIGSYS,  SIGIO,     SIGPWR,  SIGSTKFLT};

// What a signal handler needs to put the terminal back. A handler can reach nothing but static
// storage, so the state of the one running session lives here, prepared in advance: the handler
// only calls write, tcsetattr, sigaction and raise.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  std::array<char, 256> bytes{};
  size_t length = 0;
  std::array<struct sigaction, kEndingSignals.size()> previous{};
  std::array<bool, kEndingSignals.size()> caught{};
  struct sigaction previous_winch {};
  struct sigaction previous_stop {};
  struct sigaction previous_continue {};
  bool stop_caught = false;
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

void OnEndingSignal(int sig) {
  RestoreTerminalNow();
  RemoveExitFiles();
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

void OnContinue(int) {
  restore_state.continued = 1;
}

// A stop signal from outside: the terminal goes back to the shell, the process stops with the
// default action, and once continued (or when the stop was not carried out, as in an orphaned
// process group) the main loop takes the terminal over again.
void OnStopSignal(int sig) {
  const int saved_errno = errno;
  if (restore_state.active) PutTerminalBack();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(sig, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // the process stops here
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  sigaction(sig, &ours, nullptr);
  restore_state.continued = 1;
  errno = saved_errno;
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
  struct sigaction resume = winch;
  resume.sa_handler = OnContinue;
  sigaction(SIGCONT, &resume, &restore_state.previous_continue);
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigfillset(&stop.sa_mask);
  sigaction(SIGTSTP, nullptr, &restore_state.previous_stop);
  // A shell without job control has the process ignore stop signals; that stays so.
  restore_state.stop_caught = restore_state.previous_stop.sa_handler != SIG_IGN;
  if (restore_state.stop_caught) sigaction(SIGTSTP, &stop, nullptr);
}

void RemoveHandlers() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (restore_state.caught[i]) sigaction(kEndingSignals[i], &restore_state.previous[i], nullptr);
  }
  sigaction(SIGWINCH, &restore_state.previous_winch, nullptr);
  sigaction(SIGCONT, &restore_state.previous_continue, nullptr);
  if (restore_state.stop_caught) sigaction(SIGTSTP, &restore_state.previous_stop, nullptr);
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

bool EndsWith(const char* text, std::string_view suffix) {
  if (text == nullptr) return false;
  const std::string_view s(text);
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool IsDumb(const char* term) {
  return term != nullptr && std::string_view(term) == "dumb";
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

std::optional<std::string> CheckTerminals(int in_fd, int out_fd, const EnvironmentLookup& getenv) {
  if (!isatty(in_fd)) return "standard input is not a terminal";
  if (!isatty(out_fd)) return "standard output is not a terminal";
  if (IsDumb(getenv("TERM"))) return "the terminal (TERM=dumb) cannot place the cursor";
  return std::nullopt;
}

TerminalTraits ReadTerminalTraits(const EnvironmentLookup& getenv) {
  const char* term = getenv("TERM");
  const char* no_color = getenv("NO_COLOR");
  const bool dumb = IsDumb(term);
  const bool unknown = term == nullptr || *term == '\0';
  // Terminal names ending in -m or -mono are the monochrome variants; the DEC VT terminals
  // (vt100, vt220, ...) have no colours.
  const bool vt = StartsWith(term, "vt") && term[2] >= '0' && term[2] <= '9';
  const bool no_colours = dumb || vt || EndsWith(term, "-m") || EndsWith(term, "-mono");
  TerminalTraits traits;
  traits.colour = !no_colours && (no_color == nullptr || *no_color == '\0');
  traits.mouse = !dumb && !unknown;
  // GNU screen names its sessions in STY; its TERM starts with "screen".
  traits.erase_blanks = !(StartsWith(term, "screen") && getenv("STY") != nullptr);
  return traits;
}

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
  restore_state.resized = 0;
  SetRestoreBytes(false, keypad_.off);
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
  mouse_ = mouse;
  kitty_ = false;
  restore_state.continued = 0;
  Write(ModesOn(mouse, false, keypad_.on) + std::string(kKeyboardQuery));
}

void TerminalSession::EnableKittyKeyboard() {
  if (!started_) return;
  kitty_ = true;
  SetRestoreBytes(true, keypad_.off);
  Write(kKittyPush);
}

bool TerminalSession::TakeContinued() {
  if (!restore_state.continued) return false;
  restore_state.continued = 0;
  return true;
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

bool TerminalSession::WaitForInput(int timeout_ms) const {
  // The signals that bring news are let in only while ppoll() sleeps: one that comes after the
  // caller last looked ends the sleep instead of waiting for the next input or the time-out.
  sigset_t news;
  sigset_t old;
  sigemptyset(&news);
  sigaddset(&news, SIGWINCH);
  sigaddset(&news, SIGCONT);
  sigaddset(&news, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &news, &old);
  int ready = -1;
  if (!restore_state.resized && !restore_state.continued) {
    pollfd p{in_fd_, POLLIN, 0};
    const timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
    ready = ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ready == 0;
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
