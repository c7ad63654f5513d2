// Whole-program measurements of okapi in a pseudo-terminal: time to the first complete frame,
// CPU and terminal traffic while the main menu sits idle, the delay from a key to the pull-down
// it opens, how long a 100 KB paste takes to be read, and how long SIGTERM takes to end the
// program while the terminal takes no output. Prints one line per figure.
//
//   okapi_measure [path/to/okapi] [idle seconds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/okapi_screen.h"
#include "tests/e2e/pty_terminal.h"

namespace okapi::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr Millis kTimeout = 10s;
constexpr int kStartRuns = 5;
constexpr int kKeyRuns = 20;

struct Terminal {
  const char* name;
  TerminalReplies replies;
};

constexpr Terminal kTerminals[] = {{"silent", TerminalReplies::kNone},
                                   {"plain", TerminalReplies::kDeviceAttributes},
                                   {"kitty", TerminalReplies::kKittyKeyboard}};

PtyOptions Options(const std::string& binary, TerminalReplies replies) {
  PtyOptions options;
  options.argv = {binary};
  options.replies = replies;
  return options;
}

// Row 25 with its title and row 1 with the bar in its colours: the first frame is complete.
bool FirstFrameComplete(const PtyTerminal& t) {
  return StartScreenShown(t) && t.SpanHasColours(25, 1, 80, kWhite, kRed) &&
         t.SpanHasColours(1, 2, 79, kYellow, kBlue) && t.CellText(1, 62, 4) == "Quit";
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Spread {
  double median = 0;
  double max = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return {};
  return {values[values.size() / 2], values.back()};
}

// CPU time used so far by a process, in seconds, from utime and stime of /proc/<pid>/stat.
std::optional<double> CpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int index = 3; rest >> field; ++index) {
    if (index == 14) utime = std::atoll(field.c_str());
    if (index == 15) {
      stime = std::atoll(field.c_str());
      return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  return std::nullopt;
}

bool MeasureStart(const std::string& binary) {
  for (const Terminal& terminal : kTerminals) {
    std::vector<double> times;
    for (int run = 0; run < kStartRuns; ++run) {
      const auto start = Clock::now();
      PtyTerminal t(Options(binary, terminal.replies));
      if (!t.WaitFor(FirstFrameComplete, kTimeout)) {
        std::printf("start to first frame: no complete frame within %lld ms; screen:\n%s",
                    static_cast<long long>(kTimeout.count()), t.ScreenDump().c_str());
        return false;
      }
      times.push_back(Ms(Clock::now() - start));
    }
    Spread spread = SpreadOf(times);
    std::printf(
        "start to first complete frame, %s terminal: median %.1f ms, max %.1f ms (%d runs)\n",
        terminal.name, spread.median, spread.max, kStartRuns);
  }
  return true;
}

bool MeasureIdle(const std::string& binary, int seconds) {
  PtyTerminal t(Options(binary, TerminalReplies::kDeviceAttributes));
  if (!t.WaitFor(FirstFrameComplete, kTimeout)) {
    std::printf("idle: no start-up screen\n");
    return false;
  }
  // Let start-up work settle before the idle period starts.
  t.Drain(1s);
  const std::optional<double> cpu_before = CpuSeconds(t.Pid());
  const size_t bytes_before = t.RawOutput().size();
  const auto start = Clock::now();
  t.Drain(std::chrono::seconds(seconds));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const std::optional<double> cpu_after = CpuSeconds(t.Pid());
  const size_t bytes = t.RawOutput().size() - bytes_before;
  if (!cpu_before || !cpu_after || !t.Running()) {
    std::printf("idle: the program ended or /proc could not be read\n");
    return false;
  }
  std::printf("idle CPU over %.1f s: %.2f %% of one core\n", elapsed,
              100.0 * (*cpu_after - *cpu_before) / elapsed);
  std::printf("bytes to the terminal per idle second: %.1f (%zu bytes in %.1f s)\n",
              static_cast<double>(bytes) / elapsed, bytes, elapsed);
  return true;
}

// Times `send` until `shown` holds; nothing when it never does.
std::optional<double> TimeTo(PtyTerminal& t, const std::function<void()>& send,
                             const std::function<bool(const PtyTerminal&)>& shown) {
  const auto start = Clock::now();
  send();
  if (!t.WaitFor(shown, kTimeout)) return std::nullopt;
  return Ms(Clock::now() - start);
}

bool MeasureKeys(const std::string& binary) {
  for (const Terminal& terminal : kTerminals) {
    PtyTerminal t(Options(binary, terminal.replies));
    if (!t.WaitFor(FirstFrameComplete, kTimeout)) {
      std::printf("keys: no start-up screen\n");
      return false;
    }
    t.Drain(300ms);
    std::vector<double> escape;
    std::vector<double> down;
    for (int run = 0; run < kKeyRuns; ++run) {
      // Escape opens Quit; the entry chosen last ("No" after the first run) is highlighted.
      const int entry = run == 0 ? 1 : 2;
      std::optional<double> opened = TimeTo(
          t, [&] { t.SendKey(Key::kEscape); },
          [&](const PtyTerminal& p) {
            return PullDownShown(p, kQuitMenu) && EntryHighlighted(p, kQuitMenu, entry);
          });
      // Down moves the highlight between "DOS" and "No"; end on "No" so Enter only closes.
      std::optional<double> moved = TimeTo(
          t, [&] { t.SendKey(Key::kDown); },
          [&](const PtyTerminal& p) { return EntryHighlighted(p, kQuitMenu, 3 - entry); });
      if (entry == 2) {
        t.SendKey(Key::kDown);
        t.WaitFor([](const PtyTerminal& p) { return EntryHighlighted(p, kQuitMenu, 2); }, kTimeout);
      }
      t.SendKey(Key::kEnter);
      bool closed = t.WaitFor(
          [](const PtyTerminal& p) {
            return !PullDownShown(p, kQuitMenu) && StartScreenShown(p) &&
                   p.RowText(2).find_first_not_of(' ') == std::string::npos;
          },
          kTimeout);
      if (!opened || !moved || !closed) {
        std::printf("keys, %s terminal: the Quit menu did not answer; screen:\n%s", terminal.name,
                    t.ScreenDump().c_str());
        return false;
      }
      escape.push_back(*opened);
      down.push_back(*moved);
      // A gap, so that the next Escape is not taken for the start of a sequence.
      t.Drain(60ms);
    }
    Spread e = SpreadOf(escape);
    Spread d = SpreadOf(down);
    std::printf("Escape to Quit pull-down, %s terminal: median %.1f ms, max %.1f ms (%d runs)\n",
                terminal.name, e.median, e.max, kKeyRuns);
    std::printf("Down to highlight moved, %s terminal: median %.1f ms, max %.1f ms (%d runs)\n",
                terminal.name, d.median, d.max, kKeyRuns);
  }
  return true;
}

// A bracketed paste of 100 KB of text, then Alt+Q: the Quit pull-down opens once the program
// has read every pasted key.
bool MeasurePaste(const std::string& binary) {
  constexpr int kRuns = 3;
  std::string text;
  while (text.size() < 100 * 1024) text += "the quick brown fox jumps over the lazy dog\r\n";
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    PtyTerminal t(Options(binary, TerminalReplies::kDeviceAttributes));
    if (!t.WaitFor(FirstFrameComplete, kTimeout)) {
      std::printf("paste: no start-up screen\n");
      return false;
    }
    t.Drain(100ms);
    std::optional<double> took = TimeTo(
        t, [&] { t.Send("\x1b[200~" + text + "\x1b[201~\x1bq", 30s); },
        [](const PtyTerminal& p) { return PullDownShown(p, kQuitMenu); });
    if (!took) {
      std::printf("paste: the keys after the paste did not arrive\n");
      return false;
    }
    times.push_back(*took);
  }
  const Spread s = SpreadOf(times);
  std::printf("100 KB paste read through (%zu keys): median %.1f ms, max %.1f ms (%d runs)\n",
              text.size(), s.median, s.max, kRuns);
  return true;
}

// The terminal stops taking output (a paused pane), the program blocks writing a frame, then
// SIGTERM: time until the program has ended.
bool MeasureStuckSigterm(const std::string& binary) {
  constexpr int kRuns = 5;
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    PtyTerminal t(Options(binary, TerminalReplies::kDeviceAttributes));
    if (!t.WaitFor(FirstFrameComplete, kTimeout)) {
      std::printf("stuck terminal: no start-up screen\n");
      return false;
    }
    t.PauseOutput();
    for (int i = 0; i < 4; ++i) t.SendKey(Key::kEscape);
    t.Drain(200ms);
    const auto start = Clock::now();
    t.Signal(SIGTERM);
    const bool ended = t.WaitExit(kTimeout).has_value();
    const double took = Ms(Clock::now() - start);
    t.ResumeOutput();
    if (!ended) {
      std::printf("stuck terminal: SIGTERM did not end the program\n");
      return false;
    }
    times.push_back(took);
  }
  const Spread s = SpreadOf(times);
  std::printf(
      "SIGTERM to end with the terminal taking no output: median %.1f ms, max %.1f ms "
      "(%d runs)\n",
      s.median, s.max, kRuns);
  return true;
}

}  // namespace
}  // namespace okapi::e2e

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : OKAPI_BINARY;
  const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  std::printf("okapi_measure: %s\n", binary.c_str());
  bool ok = okapi::e2e::MeasureStart(binary);
  ok = ok && okapi::e2e::MeasureIdle(binary, idle_seconds);
  ok = ok && okapi::e2e::MeasureKeys(binary);
  ok = ok && okapi::e2e::MeasurePaste(binary);
  ok = ok && okapi::e2e::MeasureStuckSigterm(binary);
  return ok ? 0 : 1;
}
