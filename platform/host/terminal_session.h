// The user's terminal for the length of a run: raw input (every key, Ctrl+C, Ctrl+S and Ctrl+Z
// included, arrives as bytes), the alternate screen, mouse reporting, Alt keys sent as an Escape
// prefix, bracketed paste and the keyboard protocol queries; and the way back. The terminal is put
// back on every way out: Restore or the destructor, exit(), and every signal whose default action
// ends the process, whose handler (signal_handlers.h) resets the terminal settings and writes a
// restore string prepared in advance before the files marked for removal at exit go and the
// process ends with the same signal. The restore never waits long for a terminal that has stopped
// reading. A stop signal from outside (SIGTSTP) puts the terminal back before the process stops;
// once it continues, Resume takes the terminal over again. What the environment tells about the
// terminal before it is touched is in terminal_traits.h.
#pragma once

#include <string>
#include <string_view>

namespace okapi::platform::host {

// The strings that switch the terminal's keypad-transmit mode on and off (terminfo smkx and
// rmkx): with it on, the terminal sends the key sequences its description names.
struct KeypadTransmit {
  std::string on;
  std::string off;
};

struct TerminalSize {
  int rows = 0;  // 0 x 0: not known
  int columns = 0;
};

class TerminalSession {
 public:
  static constexpr int kMinRows = 25;
  static constexpr int kMinColumns = 80;
  static constexpr std::string_view kEnlargeRequest =
      "Okapi needs a terminal of at least 80 x 25 - please enlarge this window, or press Ctrl+C "
      "to end Okapi";
  // How long putting the terminal back waits for a terminal that does not take output.
  static constexpr int kRestoreWriteLimitMs = 250;

  TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
  ~TerminalSession() { Restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Longest keypad-transmit string taken; a longer one is not switched at all.
  static constexpr size_t kMaxKeypadString = 32;

  // Raw mode, the alternate screen, mouse reporting (press, release and motion, SGR
  // coordinates) when `mouse`, keypad-transmit mode when the terminal has one, Escape before Alt
  // and Meta keys (the terminal's own settings saved first), bracketed paste, then the kitty
  // keyboard query followed by the primary device attributes request. One session at a time.
  // Throws std::runtime_error when the terminal settings cannot be read or changed.
  void Start(bool mouse, const KeypadTransmit& keypad = {});
  // The terminal answered the kitty keyboard query: keys are to come as unambiguous escape
  // sequences with press and release events. The flags are popped again on restore.
  void EnableKittyKeyboard();
  // Keypad-transmit mode was switched on.
  bool keypad_transmit() const { return !keypad_.on.empty(); }
  // Puts the terminal back as it was before Start; does nothing the second time.
  void Restore();
  // True once after the process was continued (SIGCONT) or a stop signal was handled: the
  // terminal may have been used by others meanwhile, so Resume takes it over again.
  bool TakeContinued();
  // Raw mode and the modes of Start again (no queries); the caller repaints the whole screen.
  void Resume();

  // Appends the bytes that have arrived, without waiting. False when the terminal has hung up.
  bool ReadAvailable(std::string& out);
  // Returns when input arrives, a signal comes or `timeout_ms` has passed; true only in the
  // last case, when nothing has come. A window change or a continue not yet taken (TakeResized,
  // TakeContinued) returns at once, however shortly before the call it came.
  bool WaitForInput(int timeout_ms) const;
  void Write(std::string_view bytes);

  TerminalSize Size() const;
  static bool LargeEnough(TerminalSize size);
  // True once after each change of the window size.
  bool TakeResized();
  // A blank screen with the one-line request to enlarge the window, cut to its width.
  void ShowEnlargeRequest(TerminalSize size);

 private:
  int in_fd_;
  int out_fd_;
  bool started_ = false;
  bool mouse_ = false;
  bool kitty_ = false;
  KeypadTransmit keypad_;
  bool output_broken_ = false;
};

}  // namespace okapi::platform::host
