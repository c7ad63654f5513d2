// The file tools on the host's own disk: loading and saving a 2048-line start-up file, and the
// browser's End on large files compared with `wc -l` on the same file in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filetools/file_browser.h"
#include "filetools/file_tools.h"
#include "platform/host/host_dos.h"
#include "platform/pc_keys.h"
#include "probes/dos_guard.h"

namespace okapi::filetools {
namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;

// A machine whose DOS is the host's, over a folder of its own; nothing else of it is used.
class DiskMachine : public platform::Machine {
 public:
  explicit DiskMachine(const std::string& folder) : dos_(*this, {.folder = folder}) {}
  // Port reads return all ones and port writes are dropped, so nothing here touches real hardware.
  uint8_t In(uint16_t) override { return 0xFF; }
  void Out(uint16_t, uint8_t) override {}
  // Date, time and DOS version are fixed values, so every run sees the same clock and version.
  platform::DosDate GetDate() override { return {1991, 4, 15, 1}; }
  platform::DosTime GetTime() override { return {10, 30, 0, 0}; }
  platform::DosVersionRegs GetVersion() override { return {5, 0}; }
  platform::host::HostDos& dos() override { return dos_; }
  void ServiceInterrupts() override {}

 protected:
  // Every critical error is answered with kFail at once, without a prompt.
  platform::CriticalAction DosCriticalPrompt(const platform::CriticalError&) override {
    return platform::kFail;
  }
  // Nothing is timed on this machine: a wait ends at once.
  uint64_t WaitClockMicros() override { return 0; }
  bool ServiceForWait() override { return true; }
  uint64_t MicrosUntilTick() override { return UINT64_MAX; }
  void SleepForInput(uint64_t) override {}

 private:
  platform::host::HostDos dos_;
};

struct Folder {
  Folder() {
    // mkdtemp fills in the six X's inside the buffer it is given, which is why the pattern is a
    // mutable string.
    std::string pattern = (fs::temp_directory_path() / "okapi-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  // Removes the folder and every file the benchmark wrote into it.
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

// Lines end in CR LF, and every ninth line is followed by one blank line; 18 lines give 20 line
// ends, and 2048 give 2048 + 227.
std::string StartupFileText(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += "SET VARIABLE" + std::to_string(i) + "=C:\\SOME\\PATH\\" + std::to_string(i * 7) +
            (i % 9 == 0 ? "\r\n\r\n" : "\r\n");
  }
  return text;
}

void BM_LoadStartupFile2048(benchmark::State& state) {
  Folder folder;
  // The temporary stream is flushed and closed at the end of this statement, before the machine
  // opens the folder.
  std::ofstream(folder.path / "AUTOEXEC.BAT", std::ios::binary) << StartupFileText(2048);
  DiskMachine machine(folder.path.string());
  for (auto _ : state) {
    // Each iteration reads and splits the whole file from disk again.
    StartupText text = LoadStartupText(machine.dos(), "C:\\AUTOEXEC.BAT");
    benchmark::DoNotOptimize(text.lines.data());
  }
}
BENCHMARK(BM_LoadStartupFile2048)->Unit(benchmark::kMillisecond);

// Backup, temporary file written and committed to the disk, and the replacement.
void BM_SaveStartupFile2048(benchmark::State& state) {
  Folder folder;
  const std::string original = StartupFileText(2048);
  std::ofstream(folder.path / "AUTOEXEC.BAT", std::ios::binary) << original;
  DiskMachine machine(folder.path.string());
  probes::DosGuard guard(machine);
  FileRoutines files(machine, guard);
  const StartupText text = LoadStartupText(machine.dos(), "C:\\AUTOEXEC.BAT");
  // Steps back over trailing empty elements until it reaches a non-empty line or index 0.
  int last = static_cast<int>(text.lines.size()) - 1;
  while (last > 0 && text.lines[static_cast<size_t>(last)].empty()) --last;
  for (auto _ : state) {
    // Each iteration saves the same text over the file; a non-empty string is the failure message.
    const std::string failure = SaveStartupFile(machine, files, kStartupFiles[0], text, last);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  // After the loop, the file on disk must match the text it started from byte for byte.
  std::ifstream in(folder.path / "AUTOEXEC.BAT", std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(in), {}) != original) {
    state.SkipWithError("the saved file differs from the original");
  }
}
BENCHMARK(BM_SaveStartupFile2048)->Unit(benchmark::kMillisecond);

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux; it never falls, so a
// difference shows growth only.
long MaxResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// End in the browser and `wc -l` on the same file, both read from the page cache: the counters
// give each one's seconds and their ratio, and how much the peak memory grew while browsing.
void BrowserEndAgainstWc(benchmark::State& state, const std::string& text_chunk, int64_t bytes) {
  Folder folder;
  const fs::path path = folder.path / "BIG.TXT";
  {
    std::ofstream out(path, std::ios::binary);
    // Whole chunks are written until at least `bytes` is reached, so the file may run over by part
    // of a chunk; 100 MiB of 65536-byte chunks is exactly 1600.
    for (int64_t written = 0; written < bytes; written += static_cast<int64_t>(text_chunk.size())) {
      out << text_chunk;
    }
  }
  DiskMachine machine(folder.path.string());
  platform::Dos& dos = machine.dos();
  // On success ax holds the handle; it is used as is.
  const uint16_t handle = dos.Open("C:\\BIG.TXT", dos::kOpenRead).ax;
  std::vector<uint8_t> buffer(kBrowseBufferBytes);
  // Each call seeks to `offset` and reads into `into`; a set carry flag counts as zero bytes read.
  const auto reader = [&](uint64_t offset, std::span<uint8_t> into) -> size_t {
    dos.Seek(handle, dos::kSeekStart, static_cast<int32_t>(offset));
    const platform::DosRegs read = dos.Read(handle, into);
    return read.carry ? 0 : read.ax;
  };
  const std::string wc = "wc -l '" + path.string() + "' > /dev/null";
  // This first run reads the file into the page cache before anything is timed.
  if (std::system(wc.c_str()) != 0) state.SkipWithError("wc -l failed");  // warms the cache
  double browser = 0;
  double counted = 0;
  int32_t last_line = 0;
  const long memory_before = MaxResidentKb();
  for (auto _ : state) {
    browser += Seconds([&] {
      // A new view on each run, so End always starts from Home at the file's beginning.
      BrowseView view(buffer, reader, 23, 80, 8);
      view.Home();
      view.Format();
      view.Command(platform::keys::kEnd.scan);
      benchmark::DoNotOptimize(view.Format());
      // Only the last iteration's value survives; it is reported negated as top_line.
      last_line = view.view_line();
    });
    counted += Seconds([&] {
      if (std::system(wc.c_str()) != 0) state.SkipWithError("wc -l failed");
    });
  }
  dos.Close(handle);
  const double runs = static_cast<double>(state.iterations());
  state.counters["browser_s"] = browser / runs;
  state.counters["wc_s"] = counted / runs;
  // Built from the totals, so it equals the ratio of the two averages.
  state.counters["ratio"] = browser / counted;
  state.counters["top_line"] = -last_line;
  state.counters["memory_growth_kb"] = static_cast<double>(MaxResidentKb() - memory_before);
}

void BM_BrowserEndShortLines(benchmark::State& state) {
  std::string chunk;
  for (int i = 0; i < 1000; ++i) chunk += "PATH=C:\\DOS;C:\\WINDOWS " + std::to_string(i) + "\r\n";
  // The argument is in MiB: 256 << 20 is 268435456 bytes.
  BrowserEndAgainstWc(state, chunk, state.range(0) << 20);
}
// Each iteration covers the whole file, so the count is fixed at three.
BENCHMARK(BM_BrowserEndShortLines)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_BrowserEndNoLineFeeds(benchmark::State& state) {
  // One 64 KiB chunk of 'x' repeated, with no line ends at all.
  BrowserEndAgainstWc(state, std::string(1 << 16, 'x'), state.range(0) << 20);
}
BENCHMARK(BM_BrowserEndNoLineFeeds)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace okapi::filetools

BENCHMARK_MAIN();
