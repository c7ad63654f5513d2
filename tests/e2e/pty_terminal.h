// Runs a program in a pseudo-terminal and shows what a user would see: the program's output is
// decoded by libvterm into a grid of cells (characters, PC colours, blink, reverse, cursor), and
// keys and mouse reports are sent as the byte sequences a real terminal sends. Every wait has a
// deadline, so a program that hangs or never draws fails a test instead of stopping it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/vterm_screen.h"

namespace okapi::e2e {

using Millis = std::chrono::milliseconds;

// Which of the program's terminal queries the harness answers.
enum class TerminalReplies {
  kNone,              // a terminal that answers nothing
  kDeviceAttributes,  // a plain terminal: answers DA1 (CSI c) with CSI ? 62 c
  kKittyKeyboard,     // also answers the kitty keyboard query CSI ? u with CSI ? 0 u, and encodes
                      // keys in the kitty protocol while the program has flags pushed
  kSplitDeviceAttributes,  // answers DA1 in two writes 30 ms apart, split right after its ESC,
                           // as a slow link may deliver it
};

// Where a standard stream of the program goes when it is not the terminal.
enum class Stream { kTerminal, kDevNull, kPipe };

struct PtyOptions {
  std::vector<std::string> argv;
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  std::vector<std::pair<std::string, std::string>> environment;  // more variables to set
  TerminalReplies replies = TerminalReplies::kNone;
  Stream stdin_to = Stream::kTerminal;   // kPipe is read as kDevNull
  Stream stdout_to = Stream::kTerminal;  // kPipe is read as kDevNull
  Stream stderr_to = Stream::kTerminal;  // kPipe: collected in ErrorOutput()
  // The program runs as a job of its own process group under a session leader that stands for
  // the shell, so that stop signals really stop it (a process group whose parent is outside the
  // session ignores them). Signal() goes to the program.
  bool job_control = false;
};

// One cell as shown: colours as PC colour indices 0-15 (1 blue, 4 red, 6 brown, 14 yellow).
struct Cell {
  std::u32string chars;  // " " for an empty cell
  int fg = 7;
  int bg = 0;
  bool blink = false;
  bool reverse = false;
  bool bold = false;
  bool operator==(const Cell&) const = default;
};

struct ExitStatus {
  bool exited = false;  // ended with exit(code); otherwise killed by `signal`
  int code = 0;
  int signal = 0;
};

enum class Key {
  kEscape,
  kEnter,
  kTab,
  kBackspace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF10
};

enum class MouseButton { kLeft = 0, kMiddle = 1, kRight = 2 };

class PtyTerminal {
 public:
  explicit PtyTerminal(PtyOptions options);
  // Kills the program if it still runs and reaps it.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t Pid() const { return program_pid_; }
  int Rows() const { return screen_.rows(); }
  int Cols() const { return screen_.columns(); }

  // Reads and decodes output until `predicate` holds or `timeout` passes. Returns early with
  // false when the program has ended and nothing more can arrive.
  bool WaitFor(const std::function<bool(const PtyTerminal&)>& predicate, Millis timeout);
  bool WaitForText(int row, int col, std::string_view text, Millis timeout);
  // Reads and decodes whatever arrives during `duration` (an idle period, for measurements).
  void Drain(Millis duration);

  // Screen contents, 1-based rows and columns.
  std::string CellText(int row, int col, int len) const;  // UTF-8
  std::u32string CellChars(int row, int col, int len) const;
  std::string RowText(int row) const;
  Cell CellAt(int row, int col) const;
  int Foreground(int row, int col) const { return CellAt(row, col).fg; }
  int Background(int row, int col) const { return CellAt(row, col).bg; }
  // True when every cell of the row span has these PC colours.
  bool SpanHasColours(int row, int col, int len, int fg, int bg) const;
  int CursorRow() const;
  int CursorCol() const;
  bool CursorVisible() const { return screen_.cursor_visible(); }
  // The whole screen as text lines, for failure messages.
  std::string ScreenDump() const;

  // Input as a terminal sends it; gives up after `timeout` when the program does not read.
  void Send(std::string_view bytes, Millis timeout = Millis(2000));
  void SendKey(Key key);
  void SendText(std::string_view text);  // printable ASCII, one key each
  void SendAlt(char letter);
  void MousePress(int row, int col, MouseButton button = MouseButton::kLeft);
  void MouseRelease(int row, int col, MouseButton button = MouseButton::kLeft);
  void MouseDrag(int row, int col, MouseButton button = MouseButton::kLeft);
  void MouseMove(int row, int col);

  // Changes the window size (the kernel signals SIGWINCH to the program) and the emulator's.
  void Resize(int rows, int cols);
  void Signal(int sig);
  // The program is stopped (job control).
  bool Stopped() const;
  // The terminal stops taking the program's output (as a paused pane or a frozen link does),
  // and takes it again.
  void PauseOutput();
  void ResumeOutput();
  // Forgets what the screen shows, as another program writing to the terminal would.
  void ClearScreen();
  // Waits for the program to end, reading its output meanwhile.
  std::optional<ExitStatus> WaitExit(Millis timeout);
  bool Running();

  const std::string& RawOutput() const { return raw_; }
  const std::string& ErrorOutput() const { return err_; }
  // The terminal settings of the pseudo-terminal now and before the program started; readable
  // after the program ended.
  termios SlaveTermios() const;
  const termios& InitialTermios() const { return initial_termios_; }
  // Kitty keyboard flags the program has pushed and not popped (0 when none).
  int KittyFlags() const { return kitty_flags_.empty() ? 0 : kitty_flags_.back(); }

 private:
  bool ReadAvailable(Millis wait);
  void Feed(std::string_view bytes);
  void AnswerQueries();
  void Reap(int options);
  std::string KittyKey(int code, int modifiers, char final_byte) const;

  PtyOptions options_;
  test_support::VtermScreen screen_;
  int master_ = -1;
  int slave_ = -1;
  int err_pipe_ = -1;
  pid_t pid_ = -1;
  pid_t program_pid_ = -1;
  std::optional<ExitStatus> status_;
  termios initial_termios_{};
  std::string raw_;
  std::string err_;
  size_t scanned_ = 0;
  std::vector<int> kitty_flags_;
};

using test_support::PcColourOfAnsi;

// What the program left changed in the terminal, judged from everything it wrote: private modes
// (alternate screen, mouse reporting, hidden cursor, ...) not back at a terminal's start values
// and kitty keyboard flags pushed and not popped. Empty when the terminal was restored.
std::vector<std::string> UnrestoredTerminalState(std::string_view raw);

// The state the output last gave a private mode (?1049 alternate screen, ?1006 SGR mouse, ...),
// or nothing when the output never touched it.
std::optional<bool> PrivateMode(std::string_view raw, int mode);

}  // namespace okapi::e2e
