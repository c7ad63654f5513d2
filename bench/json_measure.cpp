// How long `okapi --json` takes from start to exit, next to `uname -a` as the floor that
// starting any program costs on this machine, both measured in the same run. Each is started
// with standard input /dev/null and its output into /dev/null; prints the median, minimum and
// maximum of the runs. Exits non-zero when a run fails.
//
//   json_measure [path/to/okapi] [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from spawning the command to its exit; negative when it failed.
double TimeRun(const std::vector<const char*>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const char* arg : command) argv.push_back(const_cast<char*>(arg));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Measure(const char* name, const std::vector<const char*>& command, int runs) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const double ms = TimeRun(command);
    if (ms < 0) {
      std::fprintf(stderr, "%s failed\n", name);
      return false;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("%-14s median %6.2f ms  min %6.2f ms  max %6.2f ms  (%d runs)\n", name,
              times[times.size() / 2], times.front(), times.back(), runs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* okapi = argc > 1 ? argv[1] : OKAPI_BINARY;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  // Interleaved warm-up so that neither is measured with a cold page cache.
  TimeRun({okapi, "--json"});
  TimeRun({"uname", "-a"});
  const bool floor = Measure("uname -a", {"uname", "-a"}, runs);
  const bool json = Measure("okapi --json", {okapi, "--json"}, runs);
  std::printf("goal: okapi --json under 20 ms\n");
  return floor && json ? 0 : 1;
}
