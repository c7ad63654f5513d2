/*
 * Runs a program on a pseudo-terminal and plays the terminal for it. Output read from the master
 * side is appended to raw_ and fed to the screen_ emulator. AnswerQueries then replies to
 * device-attribute and kitty keyboard queries as the options ask, and keeps the kitty flags stack
 * that decides how SendKey, SendText and SendAlt encode input. Output is read only inside WaitFor,
 * Drain, WaitExit and Send, so a test sees new output only through them. ModesOf replays the raw
 * output afterwards to tell which private modes and kitty pushes a run left changed.
 */
#include "tests/e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace okapi::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A control sequence introducer sequence: ESC [ leader? params intermediates? final.
struct Csi {
  char leader = 0;  // one of < = > ? or 0
  std::string params;
  char final_byte = 0;
  // Lets a caller resume scanning right after the sequence; it stays 0 unless parsing completes.
  size_t end = 0;  // index just past the final byte
};

// kIncomplete means the text ended before a final byte, so the caller retries once more output
// arrives. kNotCsi means ESC without '[' or a byte that cannot end a sequence.
enum class CsiParse { kComplete, kIncomplete, kNotCsi };

// Parses the sequence starting at `pos`, which holds an ESC.
CsiParse ParseCsi(std::string_view s, size_t pos, Csi& out) {
  // A lone ESC as the last byte cannot be classified yet.
  if (pos + 1 >= s.size()) return CsiParse::kIncomplete;
  if (s[pos + 1] != '[') return CsiParse::kNotCsi;
  size_t i = pos + 2;
  out = Csi{};
  // strchr also matches the string's terminating NUL when searching for 0, hence the extra test.
  // Only a single leader byte is taken.
  if (i < s.size() && std::strchr("<=>?", s[i]) != nullptr && s[i] != 0) out.leader = s[i++];
  // Parameters are digits, ';' and ':'. Intermediate bytes after them are skipped and not stored.
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';' || s[i] == ':')) {
    out.params += s[i++];
  }
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i >= s.size()) return CsiParse::kIncomplete;
  // Example: "\x1b[?62c" at pos 0 gives leader '?', params "62", final 'c', end 6. A control byte
  // in place of the final byte gives kNotCsi.
  if (s[i] < 0x40 || s[i] > 0x7E) return CsiParse::kNotCsi;
  out.final_byte = s[i];
  out.end = i + 1;
  return CsiParse::kComplete;
}

// The numbers of a parameter string; an empty parameter reads as `missing`. Sub-parameters
// (after ':') are dropped.
std::vector<int> Params(const std::string& params, int missing) {
  std::vector<int> out;
  size_t start = 0;
  // Using <= yields a field for an empty string and after a trailing ';'. "" gives {missing}, "1;"
  // gives {1, missing}, and "57443;1:3" gives {57443, 1}.
  while (start <= params.size()) {
    size_t stop = params.find(';', start);
    if (stop == std::string::npos) stop = params.size();
    std::string field = params.substr(start, stop - start);
    field = field.substr(0, field.find(':'));
    out.push_back(field.empty() ? missing : std::atoi(field.c_str()));
    start = stop + 1;
  }
  return out;
}

// Encodes one code point as 1 to 4 bytes chosen by its range. For example, U+2502 is below 0x10000
// and becomes the three bytes E2 94 82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Modes whose start value in a terminal is "set"; every other private mode starts reset.
bool ModeStartsSet(int mode) {
  return mode == 7 || mode == 25;
}

// Modes whose start value differs between terminals; a program may leave them as it likes.
bool ModeUnchecked(int mode) {
  return mode == 12;
}

// Kitty modifier parameter: 1 plus 1 for Shift plus 2 for Alt. Alt alone gives 3, Alt+Shift gives
// 4, and no modifier gives 1, which KittyKey leaves out of the press.
int ModifierParam(bool shift, bool alt) {
  return 1 + (shift ? 1 : 0) + (alt ? 2 : 0);
}

// Private modes as the output left them, and the depth of the kitty keyboard flags stack.
struct TerminalModes {
  // The last value each private mode was set to. A mode absent from the map was never touched, or
  // was restored to untouched.
  std::map<int, bool> modes;
  std::map<int, std::optional<bool>> saved;  // XTSAVE: the mode as it was, unknown when unset
  // Pushes minus pops, never below zero.
  int kitty_depth = 0;
};

// Replays every complete CSI sequence in order, so later set, reset, save, restore, push and pop
// sequences override earlier ones.
TerminalModes ModesOf(std::string_view raw) {
  TerminalModes state;
  for (size_t pos = raw.find('\x1b'); pos != std::string_view::npos;
       pos = raw.find('\x1b', pos + 1)) {
    Csi csi;
    // An incomplete or non-CSI ESC is passed over, and the search continues from the next byte.
    if (ParseCsi(raw, pos, csi) != CsiParse::kComplete) continue;
    if (csi.leader == '?' && (csi.final_byte == 'h' || csi.final_byte == 'l')) {
      // One sequence may name several modes, for example "\x1b[?1049;25h" sets both.
      for (int mode : Params(csi.params, 0)) state.modes[mode] = csi.final_byte == 'h';
    } else if (csi.leader == '?' && csi.final_byte == 's') {  // XTSAVE
      for (int mode : Params(csi.params, 0)) {
        auto it = state.modes.find(mode);
        // Saving a mode that was never set records nullopt, so the matching restore erases the
        // mode and returns it to untouched rather than to reset.
        state.saved[mode] = it == state.modes.end() ? std::nullopt : std::optional(it->second);
      }
    } else if (csi.leader == '?' && csi.final_byte == 'r') {  // XTRESTORE
      for (int mode : Params(csi.params, 0)) {
        auto it = state.saved.find(mode);
        if (it == state.saved.end()) continue;
        if (it->second) {
          state.modes[mode] = *it->second;
        } else {
          state.modes.erase(mode);
        }
      }
    } else if (csi.leader == '>' && csi.final_byte == 'u') {
      ++state.kitty_depth;
    } else if (csi.leader == '<' && csi.final_byte == 'u') {
      // Pops the count given, default 1 and at least 1. Example: depth 1 with "\x1b[<5u" gives 0.
      state.kitty_depth = std::max(0, state.kitty_depth - std::max(1, Params(csi.params, 1)[0]));
    }
    // The loop's next find starts at csi.end, just past the parsed sequence.
    pos = csi.end - 1;
  }
  return state;
}

// The program's environment: this process's, with TERM and the options' variables set.
std::vector<std::string> Environment(const PtyOptions& options) {
  // The map lets later assignments replace earlier ones and sorts the entries by name. Entries
  // without '=' are dropped.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    variables[std::string(text.substr(0, equals))] = text.substr(equals + 1);
  }
  variables["TERM"] = options.term;
  // Applied after TERM, so the options' variables can override TERM as well.
  for (const auto& [name, value] : options.environment) variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

// Reports each mode whose final value differs from a terminal's start value, ignoring mode 12.
// Modes never touched, or restored to untouched, are not reported.
std::vector<std::string> UnrestoredTerminalState(std::string_view raw) {
  TerminalModes state = ModesOf(raw);
  std::vector<std::string> left;
  for (const auto& [mode, set] : state.modes) {
    if (!ModeUnchecked(mode) && set != ModeStartsSet(mode)) {
      left.push_back("private mode ?" + std::to_string(mode) + (set ? " set" : " reset"));
    }
  }
  if (state.kitty_depth > 0) {
    left.push_back(std::to_string(state.kitty_depth) + " kitty keyboard flags pushed, not popped");
  }
  return left;
}

// nullopt when the output never set or reset the mode, or when a restore returned it to untouched.
std::optional<bool> PrivateMode(std::string_view raw, int mode) {
  TerminalModes state = ModesOf(raw);
  auto it = state.modes.find(mode);
  if (it == state.modes.end()) return std::nullopt;
  return it->second;
}

// Opens a pseudo-terminal of rows by cols with 8 by 16 pixel cells, then forks the program onto
// its slave side. Everything the child needs is built before fork so the child only makes system
// calls.
PtyTerminal::PtyTerminal(PtyOptions options)
    : options_(std::move(options)), screen_(options_.rows, options_.cols, /*bold_is_bright=*/true) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.cols);
  size.ws_xpixel = static_cast<unsigned short>(options_.cols * 8);
  size.ws_ypixel = static_cast<unsigned short>(options_.rows * 16);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  // dup2 onto 0, 1 and 2 clears close-on-exec for those copies, so the program keeps only its
  // standard streams and neither original descriptor.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Non-blocking master: ReadAvailable reads until no data is left, and Send retries on EAGAIN
  // instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Taken before the program can change it; TerminalRestored compares against this.
  tcgetattr(slave_, &initial_termios_);

  int err_pipe[2] = {-1, -1};
  if (options_.stderr_to == Stream::kPipe && pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  int job_pipe[2] = {-1, -1};
  if (options_.job_control && pipe2(job_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }

  std::vector<char*> argv;
  // The pointers point into options_ strings, which live as long as this object and are not
  // modified afterwards.
  for (std::string& arg : options_.argv) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The test process may have threads: the forked copy calls only async-signal-safe functions,
  // so the environment, like the arguments, is made here.
  std::vector<std::string> environment = Environment(options_);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // A new session with the slave as its controlling terminal, so terminal signals and foreground
    // process groups apply to the program.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // Streams not routed to the terminal or the pipe read from and write to /dev/null.
    int null_fd = open("/dev/null", O_RDWR);
    dup2(options_.stdin_to == Stream::kTerminal ? slave_ : null_fd, STDIN_FILENO);
    dup2(options_.stdout_to == Stream::kTerminal ? slave_ : null_fd, STDOUT_FILENO);
    dup2(options_.stderr_to == Stream::kTerminal ? slave_
         : options_.stderr_to == Stream::kPipe   ? err_pipe[1]
                                                 : null_fd,
         STDERR_FILENO);
    // Signals that dump core end the program in some tests; no core files from them.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Ignored signals and the signal mask survive execve, so they are reset here to leave nothing
    // from the test process in the program.
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGWINCH, SIGCHLD, SIGTSTP, SIGTTIN,
                    SIGTTOU, SIGUSR1, SIGUSR2, SIGALRM}) {
      signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options_.job_control) {
      // The raw system call: the library's fork runs handlers that take locks, which another
      // thread of the test process may have held at the first fork.
      const pid_t job = static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
      if (job == 0) {
        // A job of its own in the foreground, as a shell starts it.
        setpgid(0, 0);
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        // tcsetpgrp from a process group outside the foreground raises SIGTTOU, so it is blocked
        // around the call.
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        tcsetpgrp(STDIN_FILENO, getpid());
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
      }
      setpgid(job, job);
      // Sends the job's pid to the parent so Signal and Stopped address the program and not the
      // shell.
      if (write(job_pipe[1], &job, sizeof job) != sizeof job) _exit(127);
      // The shell: ends as its job ends.
      int status = 0;
      while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
      }
      // Re-raises the job's signal with its default action, so the parent sees the shell end the
      // same way the job did.
      if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Without job control the program is the direct child. With it, the program is the job read from
  // the pipe, or stays the shell if the read fails.
  program_pid_ = pid_;
  if (options_.job_control) {
    close(job_pipe[1]);
    pid_t job = -1;
    if (read(job_pipe[0], &job, sizeof job) == sizeof job) program_pid_ = job;
    close(job_pipe[0]);
  }
  // The parent closes its copy of the write end, leaving the child as the only writer.
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  err_pipe_ = err_pipe[0];
  if (err_pipe_ >= 0) fcntl(err_pipe_, F_SETFL, fcntl(err_pipe_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // A program not yet reaped is killed together with the shell, then waited for with a blocking
  // reap.
  if (pid_ > 0 && !status_) {
    if (program_pid_ != pid_) kill(program_pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(0);
  }
  if (err_pipe_ >= 0) close(err_pipe_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// The status is stored once; later calls return at once. With WNOHANG a running child makes
// waitpid return 0, which fails the r != pid_ test like an error does.
void PtyTerminal::Reap(int options) {
  if (status_ || pid_ <= 0) return;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, options);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return;
  ExitStatus exit;
  exit.exited = WIFEXITED(status);
  exit.code = exit.exited ? WEXITSTATUS(status) : 0;
  exit.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  status_ = exit;
}

bool PtyTerminal::Running() {
  Reap(WNOHANG);
  return !status_;
}

// Waits up to `wait` on the master and the stderr pipe, then drains both until a read returns
// nothing or an error. Returns whether any byte came. A negative wait is clamped to 0 because poll
// would block without limit.
bool PtyTerminal::ReadAvailable(Millis wait) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {err_pipe_, POLLIN, 0}};
  int count = err_pipe_ >= 0 ? 2 : 1;
  int ready;
  do {
    ready = poll(fds, count, static_cast<int>(std::max<int64_t>(0, wait.count())));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  bool got = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    Feed(std::string_view(buffer, static_cast<size_t>(n)));
    got = true;
  }
  if (err_pipe_ >= 0) {
    for (;;) {
      ssize_t n = read(err_pipe_, buffer, sizeof buffer);
      if (n <= 0) break;
      err_.append(buffer, static_cast<size_t>(n));
      got = true;
    }
  }
  return got;
}

// Order matters: AnswerQueries scans raw_ from scanned_, so the bytes must be appended first.
void PtyTerminal::Feed(std::string_view bytes) {
  raw_.append(bytes);
  screen_.Feed(bytes);
  AnswerQueries();
}

// Looks at the control sequences that arrived since the last call: answers the queries the
// options ask for and follows the kitty keyboard flags. A sequence cut off at the end of the
// output is looked at again once the rest has come.
void PtyTerminal::AnswerQueries() {
  // scanned_ is the first byte not yet looked at. It is left on an incomplete ESC so the whole
  // sequence is parsed once its rest arrives.
  while (scanned_ < raw_.size()) {
    size_t pos = raw_.find('\x1b', scanned_);
    if (pos == std::string::npos) {
      scanned_ = raw_.size();
      break;
    }
    Csi csi;
    CsiParse result = ParseCsi(raw_, pos, csi);
    if (result == CsiParse::kIncomplete) {
      scanned_ = pos;
      break;
    }
    if (result == CsiParse::kNotCsi) {
      scanned_ = pos + 1;
      continue;
    }
    scanned_ = csi.end;
    bool kitty = options_.replies == TerminalReplies::kKittyKeyboard;
    bool da1 = kitty || options_.replies == TerminalReplies::kDeviceAttributes;
    // Only primary device attributes with no parameter or 0 are answered; "\x1b[>c" has a leader
    // and is ignored.
    if (csi.final_byte == 'c' && csi.leader == 0 && (csi.params.empty() || csi.params == "0")) {
      // The answer is written as ESC, then the rest 30 ms later, so the program first reads an ESC
      // on its own.
      if (options_.replies == TerminalReplies::kSplitDeviceAttributes) {
        Send("\x1b");
        usleep(30000);
        Send("[?62c");
      } else if (da1) {
        Send("\x1b[?62c");
      }
    } else if (csi.final_byte == 'u' && kitty) {
      // A flags query is answered with the top of the stack, or 0 when the stack is empty.
      if (csi.leader == '?' && csi.params.empty()) {
        Send("\x1b[?" + std::to_string(KittyFlags()) + "u");
      } else if (csi.leader == '>') {
        kitty_flags_.push_back(Params(csi.params, 0)[0]);
      } else if (csi.leader == '<') {
        // Pops at least one entry and never more than the stack holds.
        int n = std::max(1, Params(csi.params, 1)[0]);
        kitty_flags_.resize(kitty_flags_.size() - std::min<size_t>(n, kitty_flags_.size()));
      } else if (csi.leader == '=') {
        // Mode 1 replaces the top entry, mode 2 adds bits, and any other mode clears them.
        // Example: top 1 with "\x1b[=8;2u" gives 9. An empty stack first gets a 0 entry.
        std::vector<int> p = Params(csi.params, 1);
        int flags = p[0];
        int mode = p.size() > 1 ? p[1] : 1;
        if (kitty_flags_.empty()) kitty_flags_.push_back(0);
        int& top = kitty_flags_.back();
        top = mode == 1 ? flags : mode == 2 ? (top | flags) : (top & ~flags);
      }
    }
  }
}

// Asks the predicate before each read of at most 50 ms. When a read brings nothing and the program
// has ended, the remaining output is drained and the predicate gets a last answer.
bool PtyTerminal::WaitFor(const std::function<bool(const PtyTerminal&)>& predicate,
                          Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (predicate(*this)) return true;
    // Rounded up, so 0.4 ms left still gives one 1 ms poll rather than none.
    auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
    if (left <= Millis(0)) return false;
    if (!ReadAvailable(std::min(left, Millis(50))) && !Running()) {
      // The program has ended; read what it wrote last, then nothing more can change.
      while (ReadAvailable(Millis(0))) {
      }
      return predicate(*this);
    }
  }
}

bool PtyTerminal::WaitForText(int row, int col, std::string_view text, Millis timeout) {
  const std::string wanted(text);
  const int cells = static_cast<int>(
      std::count_if(wanted.begin(), wanted.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  return WaitFor([&](const PtyTerminal& t) { return t.CellText(row, col, cells) == wanted; },
                 timeout);
}

void PtyTerminal::Drain(Millis duration) {
  const auto deadline = Clock::now() + duration;
  for (;;) {
    auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
    if (left <= Millis(0)) return;
    // Reads whatever arrives until the duration has passed, whether or not the program is still
    // running.
    ReadAvailable(left);
  }
}

// Polls in 10 ms slices. Once the child is reaped, its last output is read before the status is
// returned; a timeout returns nullopt.
std::optional<ExitStatus> PtyTerminal::WaitExit(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (!Running()) {
      while (ReadAvailable(Millis(0))) {
      }
      return status_;
    }
    auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
    if (left <= Millis(0)) return std::nullopt;
    ReadAvailable(std::min(left, Millis(10)));
  }
}

Cell PtyTerminal::CellAt(int row, int col) const {
  // Public coordinates are 1-based, the emulator's are 0-based.
  test_support::ScreenCell shown = screen_.Cell(row - 1, col - 1);
  return Cell{.chars = std::move(shown.chars),
              .fg = shown.pc_fg,
              .bg = shown.pc_bg,
              .blink = shown.blink,
              .reverse = shown.reverse,
              .bold = shown.bold};
}

std::u32string PtyTerminal::CellChars(int row, int col, int len) const {
  std::u32string out;
  // Appends every code point each cell holds.
  for (int i = 0; i < len; ++i) out += CellAt(row, col + i).chars;
  return out;
}

std::string PtyTerminal::CellText(int row, int col, int len) const {
  std::string out;
  for (char32_t c : CellChars(row, col, len)) AppendUtf8(out, c);
  return out;
}

std::string PtyTerminal::RowText(int row) const {
  return CellText(row, 1, Cols());
}

// All len cells must match both colours; a len of 0 gives true.
bool PtyTerminal::SpanHasColours(int row, int col, int len, int fg, int bg) const {
  for (int i = 0; i < len; ++i) {
    Cell cell = CellAt(row, col + i);
    if (cell.fg != fg || cell.bg != bg) return false;
  }
  return true;
}

int PtyTerminal::CursorRow() const {
  return screen_.CursorRow() + 1;
}

int PtyTerminal::CursorCol() const {
  return screen_.CursorColumn() + 1;
}

std::string PtyTerminal::ScreenDump() const {
  std::string out;
  for (int row = 1; row <= Rows(); ++row) {
    char label[16];
    // Each row is labelled with its two-wide number and closed by '|' so trailing blanks show in
    // failure messages.
    std::snprintf(label, sizeof label, "%2d|", row);
    out += label + RowText(row) + "|\n";
  }
  return out;
}

void PtyTerminal::Send(std::string_view bytes, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  // Stops once all bytes are written or the deadline passes. A write error other than EAGAIN or
  // EINTR returns with the rest unsent.
  while (!bytes.empty() && Clock::now() < deadline) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      // The program is not reading; keep its output flowing so it can get back to input.
      ReadAvailable(Millis(5));
    }
  }
}

// A key in the kitty keyboard protocol: CSI code ; modifiers final, and with event types on
// (flag 2) the release after the press.
std::string PtyTerminal::KittyKey(int code, int modifiers, char final_byte) const {
  std::ostringstream keys;
  keys << "\x1b[";
  // Code 1 with no modifiers is omitted for non-'u' keys, so Up stays "\x1b[A". Escape becomes
  // "\x1b[27u".
  if (code != 1 || final_byte == 'u' || modifiers != 1) keys << code;
  if (modifiers != 1) keys << ';' << modifiers;
  keys << final_byte;
  // The release repeats code and modifiers with event type 3: Up with flag 2 gives
  // "\x1b[A\x1b[1;1:3A".
  if (KittyFlags() & 2) keys << "\x1b[" << code << ';' << modifiers << ":3" << final_byte;
  return keys.str();
}

void PtyTerminal::SendKey(Key key) {
  const int flags = KittyFlags();
  const bool all_keys = (flags & 8) != 0;
  struct Legacy {
    const char* bytes;
    int code;
    char final_byte;
  };
  Legacy legacy{};
  switch (key) {
    case Key::kEscape:
      legacy = {"\x1b", 27, 'u'};
      break;
    case Key::kEnter:
      legacy = {"\r", 13, 'u'};
      break;
    case Key::kTab:
      legacy = {"\t", 9, 'u'};
      break;
    case Key::kBackspace:
      legacy = {"\x7f", 127, 'u'};
      break;
    case Key::kUp:
      legacy = {"\x1b[A", 1, 'A'};
      break;
    case Key::kDown:
      legacy = {"\x1b[B", 1, 'B'};
      break;
    case Key::kRight:
      legacy = {"\x1b[C", 1, 'C'};
      break;
    case Key::kLeft:
      legacy = {"\x1b[D", 1, 'D'};
      break;
    case Key::kHome:
      legacy = {"\x1b[H", 1, 'H'};
      break;
    case Key::kEnd:
      legacy = {"\x1b[F", 1, 'F'};
      break;
    case Key::kInsert:
      legacy = {"\x1b[2~", 2, '~'};
      break;
    case Key::kDelete:
      legacy = {"\x1b[3~", 3, '~'};
      break;
    case Key::kPageUp:
      legacy = {"\x1b[5~", 5, '~'};
      break;
    case Key::kPageDown:
      legacy = {"\x1b[6~", 6, '~'};
      break;
    case Key::kF1:
      legacy = {"\x1bOP", 1, 'P'};
      break;
    case Key::kF10:
      legacy = {"\x1b[21~", 21, '~'};
      break;
  }
  // With no flags pushed, every key goes out in its legacy form.
  if (flags == 0) {
    Send(legacy.bytes);
    return;
  }
  // Escape is a sequence once disambiguation is on; Enter, Tab and Backspace only when every
  // key is reported as a sequence. The other keys are sequences anyway.
  bool text_like = legacy.final_byte == 'u' && key != Key::kEscape;
  if (text_like && !all_keys) {
    Send(legacy.bytes);
    return;
  }
  Send(KittyKey(legacy.code, 1, legacy.final_byte));
}

void PtyTerminal::SendText(std::string_view text) {
  // Without flag 8 the text goes out as typed. With it each byte is its own key event, and an
  // uppercase ASCII letter becomes its lowercase code with Shift: 'E' gives "\x1b[101;2u".
  if ((KittyFlags() & 8) == 0) {
    Send(text);
    return;
  }
  for (char c : text) {
    bool shift = c >= 'A' && c <= 'Z';
    int code = shift ? c - 'A' + 'a' : static_cast<unsigned char>(c);
    Send(KittyKey(code, ModifierParam(shift, false), 'u'));
  }
}

// Without kitty flags, Alt is sent as an ESC prefix. Otherwise the letter carries the Alt
// modifier, for example 'q' with flags 1 gives "\x1b[113;3u". With flag 8 it is wrapped in a Left
// Alt press, plus a release when flag 2 is also set.
void PtyTerminal::SendAlt(char letter) {
  const int flags = KittyFlags();
  if (flags == 0) {
    Send(std::string("\x1b") + letter);
    return;
  }
  constexpr int kLeftAlt = 57443;
  bool shift = letter >= 'A' && letter <= 'Z';
  int code = shift ? letter - 'A' + 'a' : static_cast<unsigned char>(letter);
  std::string bytes;
  if (flags & 8) bytes += "\x1b[" + std::to_string(kLeftAlt) + ";3u";
  bytes += KittyKey(code, ModifierParam(shift, true), 'u');
  if ((flags & 8) && (flags & 2)) bytes += "\x1b[" + std::to_string(kLeftAlt) + ";1:3u";
  Send(bytes);
}

// SGR mouse encoding: button; column; row, where 'M' is a press and 'm' a release.
void PtyTerminal::MousePress(int row, int col, MouseButton button) {
  Send("\x1b[<" + std::to_string(static_cast<int>(button)) + ";" + std::to_string(col) + ";" +
       std::to_string(row) + "M");
}

void PtyTerminal::MouseRelease(int row, int col, MouseButton button) {
  Send("\x1b[<" + std::to_string(static_cast<int>(button)) + ";" + std::to_string(col) + ";" +
       std::to_string(row) + "m");
}

void PtyTerminal::MouseDrag(int row, int col, MouseButton button) {
  // Adding 32 marks motion, so a drag is a motion report with the button held.
  Send("\x1b[<" + std::to_string(32 + static_cast<int>(button)) + ";" + std::to_string(col) + ";" +
       std::to_string(row) + "M");
}

void PtyTerminal::MouseMove(int row, int col) {
  // Motion with no button held: 32 for motion plus 3.
  Send("\x1b[<35;" + std::to_string(col) + ";" + std::to_string(row) + "M");
}

// The emulator is resized first, so output drawn for the new size lands on a screen of that size.
// TIOCSWINSZ then makes the kernel send SIGWINCH to the foreground process group.
void PtyTerminal::Resize(int rows, int cols) {
  screen_.Resize(rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_xpixel = static_cast<unsigned short>(cols * 8);
  size.ws_ypixel = static_cast<unsigned short>(rows * 16);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::Signal(int sig) {
  // Signals only while the direct child is unreaped, and always to program_pid_, the job under job
  // control.
  if (Running()) kill(program_pid_, sig);
}

bool PtyTerminal::Stopped() const {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(program_pid_));
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  char line[512] = {};
  const size_t n = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  // pid (command) state ...: the state follows the last ')'.
  const std::string_view stat(line, n);
  // rfind is used because the command name may itself contain ')'. The state letter follows ") ",
  // and 'T' means stopped.
  const size_t close = stat.rfind(')');
  return close != std::string_view::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

void PtyTerminal::PauseOutput() {
  // Suspends output on the terminal until ResumeOutput, so the program's writes stop reaching the
  // master.
  tcflow(slave_, TCOOFF);
}

void PtyTerminal::ResumeOutput() {
  tcflow(slave_, TCOON);
}

void PtyTerminal::ClearScreen() {
  // Clears only the emulator's copy; the program is not told.
  screen_.Feed("\x1b[H\x1b[2J");
}

termios PtyTerminal::SlaveTermios() const {
  termios t{};
  // The slave's current settings, shared with the program through the same terminal.
  tcgetattr(slave_, &t);
  return t;
}

}  // namespace okapi::e2e
