// Whole-program measurements of okapi in a pseudo-terminal: time to the first complete frame,
// CPU, wake-ups and terminal traffic while each screen sits idle (htop alongside as the
// reference, where it is installed), the delay from a key to the pull-down
// it opens, how long a 100 KB paste takes to be read, how long SIGTERM takes to end the
// program while the terminal takes no output, and from the Enter that chooses a report to the
// report drawn. Prints a table: the figure, what was measured, and the goal.
//
//   okapi_measure [path/to/okapi] [idle seconds]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[160];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// One row of the table.
void Row(const std::string& figure, const std::string& value, const char* goal) {
  std::printf("%-50s %-36s %s\n", figure.c_str(), value.c_str(), goal);
  std::fflush(stdout);
}

std::string MedianMax(const Spread& s, int runs) {
  return Format("median %.1f ms, max %.1f ms (%d)", s.median, s.max, runs);
}

// A "Name:   123" line of /proc/<pid>/status.
std::optional<long long> StatusField(pid_t pid, const std::string& name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
  }
  return std::nullopt;
}

// Local seconds since midnight, with the fraction.
double LocalSecondOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60 + local.tm_sec + now.tv_nsec / 1e9;
}

// The time of day the clock on row 25 shows ("mm-dd-yyyy   hh:mm:ss"), in seconds.
std::optional<int> ShownSecondOfDay(const PtyTerminal& t) {
  const std::string text = t.CellText(25, 24, 21);
  if (text.size() != 21 || text[15] != ':' || text[18] != ':') return std::nullopt;
  return std::atoi(text.substr(13, 2).c_str()) * 3600 + std::atoi(text.substr(16, 2).c_str()) * 60 +
         std::atoi(text.substr(19, 2).c_str());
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
    Row(Format("start to first complete frame, %s terminal", terminal.name),
        MedianMax(SpreadOf(times), kStartRuns), "< 5 ms");
  }
  return true;
}

// What a process has used so far, summed over all its threads: run time (each thread's
// /proc/.../schedstat, in nanoseconds; utime and stime count whole clock ticks of 10 ms, too
// coarse for an idle program), sleeps (voluntary context switches: each one a sleep that a
// wake-up ended) and preemptions (involuntary switches: a running thread had to let another run,
// which depends on the machine's load, not on the program).
struct Usage {
  double cpu_seconds = 0;
  long long wakeups = 0;
  long long preemptions = 0;
};

std::optional<Usage> UsageOf(pid_t pid) {
  std::error_code error;
  Usage usage;
  bool any = false;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long nanoseconds = 0;
    if (!(schedstat >> nanoseconds)) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) usage.wakeups += std::atoll(&line[24]);
      if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        usage.preemptions += std::atoll(&line[27]);
      }
    }
    usage.cpu_seconds += static_cast<double>(nanoseconds) / 1e9;
    any = true;
  }
  if (!any) return std::nullopt;
  return usage;
}

// One idle period of a program: processor time as a share of one core, wake-ups and preemptions
// per second, terminal bytes per second.
struct Idle {
  double seconds = 0;
  double cpu_percent = 0;
  double wakeups = 0;
  double preemptions = 0;
  double bytes = 0;
};

// Measures the program in `t` for `seconds` while `watch` reads its terminal until the end (by
// default it only reads); nothing when the program ended or /proc could not be read.
std::optional<Idle> IdleOver(PtyTerminal& t, int seconds,
                             const std::function<void(Clock::time_point)>& watch = {}) {
  const std::optional<Usage> before = UsageOf(t.Pid());
  const size_t bytes_before = t.RawOutput().size();
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  if (watch) {
    watch(end);
  } else {
    t.Drain(std::chrono::ceil<Millis>(end - Clock::now()));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const std::optional<Usage> after = UsageOf(t.Pid());
  if (!before || !after || !t.Running()) return std::nullopt;
  return Idle{elapsed, 100.0 * (after->cpu_seconds - before->cpu_seconds) / elapsed,
              static_cast<double>(after->wakeups - before->wakeups) / elapsed,
              static_cast<double>(after->preemptions - before->preemptions) / elapsed,
              static_cast<double>(t.RawOutput().size() - bytes_before) / elapsed};
}

void IdleRow(const std::string& what, const Idle& idle, const char* goal) {
  Row(Format("idle %s (%.0f s)", what.c_str(), idle.seconds),
      Format("%.3f %% CPU, %.2f wake-ups/s (+%.2f preempted), %.1f B/s", idle.cpu_percent,
             idle.wakeups, idle.preemptions, idle.bytes),
      goal);
}

// Drives the program in `t` from one screen to the next; false, with the screen shown, when a
// screen did not come.
bool Reach(PtyTerminal& t, const char* screen, const std::function<void()>& send,
           const std::function<bool(const PtyTerminal&)>& shown) {
  send();
  if (t.WaitFor(shown, kTimeout)) return true;
  std::printf("idle: %s did not show; screen:\n%s", screen, t.ScreenDump().c_str());
  return false;
}

// Opens `menu` with Alt and its letter and highlights `entry` with Up.
bool OpenAt(PtyTerminal& t, const Menu& menu, char letter, int entry) {
  if (!Reach(
          t, menu.title, [&] { t.SendAlt(letter); },
          [&](const PtyTerminal& p) { return PullDownShown(p, menu); })) {
    return false;
  }
  for (int presses = 0; presses < menu.Count() && !EntryHighlighted(t, menu, entry); ++presses) {
    t.SendKey(Key::kUp);
    t.Drain(30ms);
  }
  return t.WaitFor([&](const PtyTerminal& p) { return EntryHighlighted(p, menu, entry); },
                   kTimeout);
}

bool RowHas(const PtyTerminal& t, int row, std::string_view text) {
  return t.RowText(row).find(text) != std::string::npos;
}

bool BackAtTheStartScreen(const PtyTerminal& t) {
  return StartScreenShown(t) && t.RowText(2).find_first_not_of(' ') == std::string::npos;
}

// The main menu: idle figures, how far the clock lags the host's time, peak memory.
std::optional<Idle> MeasureMainMenuIdle(PtyTerminal& t, int seconds) {
  // Each time the clock moves on: how long after the host's time reached the second it shows
  // (rounded from the hundredths, so at the half second before it).
  double worst_lag = 0;
  int ticks = 0;
  const std::optional<Idle> idle = IdleOver(t, seconds, [&](Clock::time_point end) {
    for (std::optional<int> shown = ShownSecondOfDay(t); Clock::now() < end;) {
      const bool moved =
          t.WaitFor([&](const PtyTerminal& p) { return ShownSecondOfDay(p) != shown; },
                    std::chrono::ceil<Millis>(end - Clock::now()));
      if (!moved) break;
      const double now = LocalSecondOfDay();
      shown = ShownSecondOfDay(t);
      if (!shown) continue;
      double lag = now - (*shown - 0.5);
      if (lag < -43200) lag += 86400;
      if (lag > 43200) lag -= 86400;
      if (ticks++ > 0) worst_lag = std::max(worst_lag, lag);  // the first may predate the wait
    }
  });
  const std::optional<long long> peak_kb = StatusField(t.Pid(), "VmHWM");
  if (!idle || !peak_kb) {
    std::printf("idle: the program ended or /proc could not be read\n");
    return std::nullopt;
  }
  IdleRow("at the main menu", *idle, "<= 0.03 %, <= 1.5/s");
  Row("clock on screen behind the host's time, worst",
      Format("%.3f s (%d changes)", worst_lag, ticks - 1), "<= 0.05 s");
  Row("terminal bytes per idle second at the main menu", Format("%.1f", idle->bytes), "< 8");
  Row("peak RSS at the main menu", Format("%lld KB", *peak_kb), "< 8 MB");
  return idle;
}

// Idle on every screen of one run, in a folder of its own with a short AUTOEXEC.BAT and a
// CONFIG.SYS too long for the editor (which brings up a message box): the main menu, a pull-down,
// a report, the editor, its help, the viewer and the message box. Then htop, where it is
// installed, in the same pseudo-terminal set-up as the reference.
bool MeasureIdle(const std::string& binary, int seconds) {
  std::string folder = "/tmp/okapi-measure-XXXXXX";
  if (!mkdtemp(folder.data())) return false;
  {
    std::ofstream autoexec(folder + "/AUTOEXEC.BAT", std::ios::binary);
    autoexec << "@ECHO OFF\r\nPATH C:\\DOS\r\n";
    std::ofstream config(folder + "/CONFIG.SYS", std::ios::binary);
    for (int line = 0; line < 17000; ++line) config << "REM\r\n";
  }
  PtyOptions options = Options("/usr/bin/env", TerminalReplies::kDeviceAttributes);
  options.argv = {"/usr/bin/env", "-C", folder, binary};
  bool ok = true;
  std::optional<Idle> main_menu;
  {
    PtyTerminal t(options);
    if (!t.WaitFor(FirstFrameComplete, kTimeout)) {
      std::printf("idle: no start-up screen\n");
      ok = false;
    }
    // Let start-up work settle before the idle periods start.
    if (ok) t.Drain(1s);
    if (ok) main_menu = MeasureMainMenuIdle(t, seconds);
    ok = ok && main_menu.has_value();
    const auto measure = [&](const char* screen) {
      t.Drain(300ms);
      const std::optional<Idle> idle = IdleOver(t, seconds);
      if (!idle) {
        std::printf("idle: the program ended at %s\n", screen);
        return false;
      }
      IdleRow(screen, *idle, "<= 1.5/s");
      return true;
    };
    ok = ok && OpenAt(t, kEquipmentMenu, 'e', 1) && measure("at a pull-down");
    ok = ok &&
         Reach(
             t, "the Memory report", [&] { t.SendKey(Key::kEnter); },
             [](const PtyTerminal& p) { return ReportShown(p, kMemoryReport); }) &&
         measure("at a report");
    ok = ok && OpenAt(t, kFilesMenu, 'f', 1) &&
         Reach(
             t, "the editor", [&] { t.SendKey(Key::kEnter); },
             [](const PtyTerminal& p) { return p.CellText(2, 2, 9) == "@ECHO OFF"; }) &&
         measure("in the editor");
    ok = ok &&
         Reach(
             t, "the editor's help", [&] { t.SendKey(Key::kF1); },
             [](const PtyTerminal& p) { return RowHas(p, 2, "Help"); }) &&
         measure("in the editor's help");
    ok = ok && Reach(
                   t, "the editor without its help", [&] { t.SendKey(Key::kEscape); },
                   [](const PtyTerminal& p) { return !RowHas(p, 2, "Help"); });
    ok =
        ok && Reach(
                  t, "the start-up screen", [&] { t.SendKey(Key::kEscape); }, BackAtTheStartScreen);
    ok = ok && OpenAt(t, kFilesMenu, 'f', 3) &&
         Reach(
             t, "the viewer", [&] { t.SendKey(Key::kEnter); },
             [](const PtyTerminal& p) { return RowHas(p, 25, "Press Escape to quit"); }) &&
         measure("in the viewer");
    ok =
        ok && Reach(
                  t, "the start-up screen", [&] { t.SendKey(Key::kEscape); }, BackAtTheStartScreen);
    ok = ok && OpenAt(t, kFilesMenu, 'f', 2) &&
         Reach(
             t, "a message box", [&] { t.SendKey(Key::kEnter); },
             [](const PtyTerminal& p) { return RowHas(p, 13, "Hit any key"); }) &&
         measure("at a message box");
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!ok) return false;
  if (access("/usr/bin/htop", X_OK) != 0) {
    Row("idle htop (the reference)", "htop is not installed", "");
    return true;
  }
  PtyOptions htop = Options("/usr/bin/htop", TerminalReplies::kDeviceAttributes);
  PtyTerminal t(htop);
  t.Drain(2s);
  const std::optional<Idle> idle = IdleOver(t, seconds);
  if (!idle) {
    std::printf("idle: htop ended\n");
    return false;
  }
  IdleRow("htop, the reference", *idle, "");
  Row("idle CPU at the main menu against htop's",
      Format("%.2f", main_menu->cpu_percent / idle->cpu_percent), "<= 0.33");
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
    Row(Format("Escape to Quit pull-down, %s terminal", terminal.name),
        MedianMax(SpreadOf(escape), kKeyRuns), "");
    Row(Format("Down to highlight moved, %s terminal", terminal.name),
        MedianMax(SpreadOf(down), kKeyRuns), "");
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
  Row(Format("100 KB paste read through (%zu keys)", text.size()),
      MedianMax(SpreadOf(times), kRuns), "");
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
  Row("SIGTERM to end, the terminal taking no output", MedianMax(SpreadOf(times), kRuns),
      "well under 1 s");
  return true;
}

// From the Enter that chooses a report to the report fully drawn on the terminal, for each of
// the three reports; the goal is below 10 ms. The reports take turns, so the screen before each
// Enter shows another report and only the chosen one's own label ends the wait.
bool MeasureReports(const std::string& binary) {
  PtyTerminal t(Options(binary, TerminalReplies::kDeviceAttributes));
  if (!t.WaitFor(FirstFrameComplete, kTimeout)) {
    std::printf("reports: no start-up screen\n");
    return false;
  }
  t.Drain(300ms);
  const Report* const reports[] = {&kMemoryReport, &kDriveReport, &kPortsReport};
  std::vector<double> drawn[3];
  for (int run = 0; run < 3 * kKeyRuns; ++run) {
    const Report& report = *reports[run % 3];
    t.SendAlt('e');
    bool ready =
        t.WaitFor([](const PtyTerminal& p) { return PullDownShown(p, kEquipmentMenu); }, kTimeout);
    for (int presses = 0; ready && presses < kEquipmentMenu.Count(); ++presses) {
      if (EntryHighlighted(t, kEquipmentMenu, report.entry)) break;
      t.SendKey(Key::kDown);
      t.Drain(30ms);
    }
    ready = ready && t.WaitFor(
                         [&](const PtyTerminal& p) {
                           return EntryHighlighted(p, kEquipmentMenu, report.entry);
                         },
                         kTimeout);
    std::optional<double> shown;
    if (ready) {
      shown = TimeTo(
          t, [&] { t.SendKey(Key::kEnter); },
          [&](const PtyTerminal& p) { return ReportShown(p, report); });
    }
    if (!shown) {
      std::printf("reports: the %s report did not appear; screen:\n%s", report.name,
                  t.ScreenDump().c_str());
      return false;
    }
    drawn[run % 3].push_back(*shown);
    t.Drain(60ms);
  }
  for (int k = 0; k < 3; ++k) {
    Row(Format("Enter to %s report drawn", reports[k]->name),
        MedianMax(SpreadOf(drawn[k]), kKeyRuns), "< 10 ms");
  }
  return true;
}

// The editor on a start-up file of 1024 lines (2048 elements, shown double-spaced) in a folder of
// its own: terminal bytes per character typed at the end of a line and per one-line scroll (Down
// on the window's last row), each key waited for on the screen.
bool MeasureEditor(const std::string& binary) {
  std::string folder = "/tmp/okapi-measure-XXXXXX";
  if (!mkdtemp(folder.data())) return false;
  {
    std::ofstream file(folder + "/AUTOEXEC.BAT", std::ios::binary);
    for (int line = 1; line <= 1024; ++line) file << "REM line " << line << "\r\n";
  }
  PtyOptions options = Options("/usr/bin/env", TerminalReplies::kDeviceAttributes);
  options.argv = {"/usr/bin/env", "-C", folder, binary};
  PtyTerminal t(options);
  bool ok = t.WaitFor(FirstFrameComplete, kTimeout);
  if (ok) {
    t.SendAlt('f');
    ok = t.WaitFor([](const PtyTerminal& p) { return EntryHighlighted(p, kFilesMenu, 1); },
                   kTimeout);
  }
  if (ok) {
    t.SendKey(Key::kEnter);
    ok = t.WaitForText(2, 2, "REM line 1", kTimeout);
  }
  // Typing goes on at the end of the first line, as text is usually written.
  if (ok) {
    t.SendKey(Key::kEnd);
    t.Drain(100ms);
  }
  constexpr int kKeys = 40;
  size_t typed_bytes = 0;
  std::vector<double> echo;
  for (int k = 0; ok && k < kKeys; ++k) {
    const size_t before = t.RawOutput().size();
    const std::string line = "REM line 1" + std::string(static_cast<size_t>(k + 1), 'x');
    const std::optional<double> shown = TimeTo(
        t, [&] { t.SendText("x"); },
        [&](const PtyTerminal& p) {
          return p.CellText(2, 2, static_cast<int>(line.size())) == line;
        });
    ok = shown.has_value();
    if (ok) echo.push_back(*shown);
    t.Drain(5ms);
    typed_bytes += t.RawOutput().size() - before;
  }
  // To the window's last row, then each Down scrolls the text by one row.
  for (int k = 0; ok && k < 22; ++k) t.SendKey(Key::kDown);
  if (ok) t.Drain(300ms);
  size_t scroll_bytes = 0;
  for (int k = 0; ok && k < kKeys; ++k) {
    const std::string bottom = t.RowText(23);
    const size_t before = t.RawOutput().size();
    t.SendKey(Key::kDown);
    ok = t.WaitFor([&](const PtyTerminal& p) { return p.RowText(23) != bottom; }, kTimeout);
    t.Drain(5ms);
    scroll_bytes += t.RawOutput().size() - before;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!ok) {
    std::printf("editor: it did not answer; screen:\n%s", t.ScreenDump().c_str());
    return false;
  }
  Row("typed character in the editor to its echo", MedianMax(SpreadOf(echo), kKeys), "< 1 ms");
  Row("terminal bytes per typed character in the editor",
      Format("%.1f (%d keys)", static_cast<double>(typed_bytes) / kKeys, kKeys), "< 32");
  Row("terminal bytes per one-line scroll in the editor",
      Format("%.1f (%d keys)", static_cast<double>(scroll_bytes) / kKeys, kKeys), "< 200");
  return true;
}

}  // namespace
}  // namespace okapi::e2e

int main(int argc, char** argv) {
  // Absolute, as the editor figures run the program inside a drive folder.
  const std::string binary = std::filesystem::absolute(argc > 1 ? argv[1] : OKAPI_BINARY);
  const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  std::printf("okapi_measure: %s\n\n", binary.c_str());
  okapi::e2e::Row("figure", "measured", "goal");
  bool ok = okapi::e2e::MeasureStart(binary);
  ok = ok && okapi::e2e::MeasureIdle(binary, idle_seconds);
  ok = ok && okapi::e2e::MeasureKeys(binary);
  ok = ok && okapi::e2e::MeasurePaste(binary);
  ok = ok && okapi::e2e::MeasureStuckSigterm(binary);
  ok = ok && okapi::e2e::MeasureReports(binary);
  ok = ok && okapi::e2e::MeasureEditor(binary);
  return ok ? 0 : 1;
}
