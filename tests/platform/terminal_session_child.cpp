// The program the terminal session tests start on their pseudo-terminal. It runs a session on
// the terminal it is given and ends the way its arguments say, so that the test can read what
// was restored. It runs as a program of its own: the test process has threads, and a forked copy
// of it may only exec.
//
//   terminal_session_child FD signal N       kitty keyboard on, then raise signal N
//   (the session starts with an xterm's keypad-transmit strings in every case)
//   terminal_session_child FD exit N         kitty keyboard on, then std::exit(N)
//   terminal_session_child FD stalled N      output stopped (XOFF), then raise signal N
#include "terminal_session_child.h"

#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/host/terminal_session.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int fd = std::atoi(argv[1]);
  const std::string_view how = argv[2];
  const int number = std::atoi(argv[3]);
  // Some of the signals dump core; no core files from them.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  okapi::platform::host::TerminalSession session(fd, fd);
  session.Start(true, okapi::platform::host::testing::kXtermKeypad);
  if (how == "stalled") {
    tcflow(fd, TCOOFF);
  } else {
    session.EnableKittyKeyboard();
  }
  if (how == "exit") std::exit(number);
  kill(getpid(), number);
  return 99;
}
