#include "platform/host/signal_handlers.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/host/exit_removal.h"

namespace okapi::platform::host {

namespace {

// Every signal whose default action ends the process.
constexpr std::array kEndingSignals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT,  SIGABRT, SIGSEGV,
                                       SIGBUS,  SIGFPE,    SIGILL,  SIGPIPE,  SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,  SIGXFSZ, SIGTRAP,
                                       SIGSYS,  SIGIO,     SIGPWR,  SIGSTKFLT};

// A handler can reach nothing but static storage, so what the handlers need lives here: the
// actions registered, the news they leave, and the handlers they replaced.
struct SignalHandlers {
  // What an ending signal does before the process ends, in this order: the terminal as it was,
  // then no file left behind.
  std::array<void (*)(), 2> way_out{};
  void (*release_terminal)() = nullptr;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  std::array<struct sigaction, kEndingSignals.size()> previous{};
  std::array<bool, kEndingSignals.size()> caught{};
  struct sigaction previous_winch {};
  struct sigaction previous_stop {};
  struct sigaction previous_continue {};
  bool stop_caught = false;
};
SignalHandlers handlers;

void OnEndingSignal(int sig) {
  for (void (*action)() : handlers.way_out) action();
  // Whatever handled the signal before (the default action, ending the process, or a
  // sanitizer's report) takes it once this handler returns: a raised signal is blocked until
  // then, a fault happens again.
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == sig) sigaction(sig, &handlers.previous[i], nullptr);
  }
  raise(sig);
}

void OnWindowChange(int) {
  handlers.resized = 1;
}

void OnContinue(int) {
  handlers.continued = 1;
}

// A stop signal from outside: the terminal goes back to the shell, the process stops with the
// default action, and once continued (or when the stop was not carried out, as in an orphaned
// process group) the main loop takes the terminal over again.
void OnStopSignal(int sig) {
  const int saved_errno = errno;
  handlers.release_terminal();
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
  handlers.continued = 1;
  errno = saved_errno;
}

}  // namespace

void InstallSignalHandlers(const SignalActions& actions) {
  handlers.way_out = {actions.restore_terminal, RemoveExitFiles};
  handlers.release_terminal = actions.release_terminal;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);
    sigaction(kEndingSignals[i], nullptr, &handlers.previous[i]);
    // A signal the process was told to ignore (nohup) stays ignored.
    handlers.caught[i] = handlers.previous[i].sa_handler != SIG_IGN;
    if (handlers.caught[i]) sigaction(kEndingSignals[i], &action, nullptr);
  }
  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &handlers.previous_winch);
  struct sigaction resume = winch;
  resume.sa_handler = OnContinue;
  sigaction(SIGCONT, &resume, &handlers.previous_continue);
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigfillset(&stop.sa_mask);
  sigaction(SIGTSTP, nullptr, &handlers.previous_stop);
  // A shell without job control has the process ignore stop signals; that stays so.
  handlers.stop_caught = handlers.previous_stop.sa_handler != SIG_IGN;
  if (handlers.stop_caught) sigaction(SIGTSTP, &stop, nullptr);
}

void RemoveSignalHandlers() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (handlers.caught[i]) sigaction(kEndingSignals[i], &handlers.previous[i], nullptr);
  }
  sigaction(SIGWINCH, &handlers.previous_winch, nullptr);
  sigaction(SIGCONT, &handlers.previous_continue, nullptr);
  if (handlers.stop_caught) sigaction(SIGTSTP, &handlers.previous_stop, nullptr);
}

bool TakeWindowChangeSignal() {
  if (!handlers.resized) return false;
  handlers.resized = 0;
  return true;
}

bool TakeContinueSignal() {
  if (!handlers.continued) return false;
  handlers.continued = 0;
  return true;
}

int WaitForInputOrNews(int fd, int timeout_ms) {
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
  if (!handlers.resized && !handlers.continued) {
    pollfd p{fd, POLLIN, 0};
    const timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
    ready = ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ready;
}

}  // namespace okapi::platform::host
