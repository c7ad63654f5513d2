// The process's signal handlers while a terminal session runs. Every signal whose default action
// ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, ... and the crash
// signals) runs a fixed table of actions, each async-signal-safe and reaching only storage
// prepared in advance: the terminal put back (the action the session registers), then the files
// marked for removal at exit removed (exit_removal.h); the process then ends with the same signal
// through whatever handled it before. A stop signal from outside (SIGTSTP) hands the terminal
// back (the session's second action), stops the process with the default action and, once it
// continues, leaves news of it; so do SIGCONT and a window change (SIGWINCH). A signal the process
// was told to ignore (nohup, a shell without job control) stays ignored.
#pragma once

namespace okapi::platform::host {

// Async-signal-safe routines the handlers call; both are set.
struct SignalActions {
  // The process is about to end by a signal: puts the terminal back for good.
  void (*restore_terminal)() = nullptr;
  // The process is about to stop: puts the terminal back until the process continues.
  void (*release_terminal)() = nullptr;
};

// Installs the handlers, saving those they replace. One set at a time.
void InstallSignalHandlers(const SignalActions& actions);
// Puts back the handlers saved by InstallSignalHandlers.
void RemoveSignalHandlers();

// True once after each change of the window size.
bool TakeWindowChangeSignal();
// True once after the process was continued (SIGCONT) or a stop signal was handled.
bool TakeContinueSignal();

// Returns when `fd` has input (1), a signal comes (-1) or `timeout_ms` has passed (0; negative:
// no limit). A window change or a continue not yet taken returns -1 at once, however shortly
// before the call it came.
int WaitForInputOrNews(int fd, int timeout_ms);

}  // namespace okapi::platform::host
