// The command-line options of the real program, run with pipes and no terminal at all: exit
// codes, the shape of the output, and the JSON's figures against what this test reads from the
// host itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/drive_folder.h"
#include "tests/e2e/host_facts.h"
#include "tests/support/case_table.h"
#include "tests/support/child_wait.h"

// Passed to posix_spawn so okapi runs with the test's own environment.
extern char** environ;

namespace okapi::e2e {
namespace {

using test_support::EachCase;

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs okapi with these arguments, standard input /dev/null and both outputs into pipes. A run
// that does not end within the deadline is killed and fails the test.
Finished RunOkapi(const std::vector<std::string>& args) {
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC closes the original pipe ends in the child at exec; only the dup2 copies on fds 1
  // and 2 survive, because dup2 does not carry the flag.
  EXPECT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so the program sees no terminal on any of its streams.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<char*> argv{const_cast<char*>(OKAPI_BINARY)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, OKAPI_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends; otherwise its own copies would keep the pipes open and read
  // would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  Finished run;
  EXPECT_EQ(spawned, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_pipes = 2;
  // Both pipes are drained together, so a child that fills one pipe while the test waits on the
  // other cannot block both.
  while (spawned == 0 && open_pipes > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The poll timeout is the time left to the deadline; a timeout or a poll error kills the
    // child.
    if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) {
      ADD_FAILURE() << "okapi did not end in time";
      kill(pid, SIGKILL);
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      // read returning 0 (end of file) or -1 retires that pipe. poll ignores a negative fd, so the
      // entry drops out.
      const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[k]->append(buffer, static_cast<size_t>(got));
      } else {
        fds[k].fd = -1;
        --open_pipes;
      }
    }
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  if (spawned != 0) return run;
  // Its outputs closed, the program still has to end: a process that lingers fails the test
  // (one killed above is reaped within the second).
  const auto left = std::max(std::chrono::milliseconds(1000),
                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now()));
  const std::optional<int> status = test_support::WaitForChild(pid, left);
  if (!status) {
    ADD_FAILURE() << "okapi closed its outputs but did not end in time";
  } else if (WIFEXITED(*status)) {
    run.exit_code = WEXITSTATUS(*status);
  }
  return run;
}

// Splits at each newline; for example, "a\nb\n" gives {"a", "b"}. Text not ending in a newline is
// a failure.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last newline";
  return lines;
}

constexpr const char* kTopLeft = "\u2554";
constexpr const char* kBottomLeft = "\u255a";
// One line per frame row, rows 2 to 24.
constexpr size_t kReportLines = 23;

// Plain text: report frames of 23 lines, no control sequences and no trailing blanks.
void ExpectReports(const Finished& run, size_t reports) {
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), reports * kReportLines) << run.out;
  for (size_t k = 0; k < lines.size(); ++k) {
    const char* corner = k % kReportLines == 0                  ? kTopLeft
                         : k % kReportLines == kReportLines - 1 ? kBottomLeft
                                                                : nullptr;
    if (corner != nullptr) {
      EXPECT_EQ(lines[k].rfind(corner, 0), 0u) << lines[k];
    }
    // FrameText trims trailing blanks, and every frame row has at least its border, so no line may
    // be empty or end in a blank.
    EXPECT_FALSE(lines[k].empty() || lines[k].back() == ' ') << "line " << k;
  }
}

// One report of 23 lines framed with + and =, no box-drawing character left.
void ExpectAsciiLines(const Finished& run) {
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), kReportLines) << run.out;
  EXPECT_EQ(lines.front().substr(0, 2), "+=");
  EXPECT_EQ(lines.back().substr(0, 2), "+=");
  // Every box-drawing character from U+2500 to U+257F starts with E2 94 or E2 95 in UTF-8.
  EXPECT_EQ(run.out.find("\xE2\x94"), std::string::npos) << "a box-drawing character left";
  EXPECT_EQ(run.out.find("\xE2\x95"), std::string::npos) << "a box-drawing character left";
}

TEST(CommandLineTest, ReportPrintsAllThreeInTheMenusOrder) {
  const Finished run = RunOkapi({"--report"});
  ExpectReports(run, 3);
  const size_t cpu = run.out.find("CPU Type");
  const size_t drive = run.out.find("Logged Drive          :  C:");
  const size_t printer = run.out.find("Parallel Port #1");
  ASSERT_NE(cpu, std::string::npos);
  ASSERT_NE(drive, std::string::npos);
  ASSERT_NE(printer, std::string::npos);
  // The reports follow the menu's order: memory (CPU Type), then drives, then ports.
  EXPECT_LT(cpu, drive);
  EXPECT_LT(drive, printer);
}

TEST(CommandLineTest, ReportByName) {
  const struct {
    const char* name;
    const char* shows;
  } cases[] = {{"memory", "CPU Type"}, {"drives", "Logged Drive"}, {"ports", "Serial Ports"}};
  for (const auto& c : EachCase(cases, [](const auto& c) { return std::string_view(c.name); })) {
    const Finished run = RunOkapi({"--report", c.name});
    ExpectReports(run, 1);
    EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
  }
}

TEST(CommandLineTest, JsonAgreesWithTheHost) {
  struct statvfs before {};
  // statvfs is read before and after, to bracket the program's own reading, since free space may
  // change in between.
  ASSERT_EQ(statvfs(".", &before), 0);
  const Finished run = RunOkapi({"--json"});
  struct statvfs after {};
  ASSERT_EQ(statvfs(".", &after), 0);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto json = nlohmann::json::parse(run.out, nullptr, /*allow_exceptions=*/false);
  ASSERT_TRUE(json.is_object()) << run.out;

  EXPECT_EQ(json["version"], "Okapi Version 5.0");
  EXPECT_EQ(json["dos_version"], "5.0");
  EXPECT_EQ(json["memory"]["conventional_k"], 640);
  const uint64_t total_k = MeminfoK("MemTotal");
  // Expected value: the host's MemTotal minus 1024 K, capped at 65535, or 0 at or below 1024. For
  // example, 8,000,000 K gives 65535.
  EXPECT_EQ(json["memory"]["extended_k"],
            total_k > 1024 ? std::min<uint64_t>(total_k - 1024, 65535) : 0);
  EXPECT_EQ(json["coprocessor"], HostHasFpu());
  EXPECT_EQ(json["ports"]["serial"], SerialPorts());
  EXPECT_EQ(json["ports"]["parallel"], ParallelPrinters());

  // The working directory's file system, to the byte for its size, as 64-bit numbers.
  const auto& drive = json["drives"]["current"];
  EXPECT_EQ(drive["drive"], "C:");
  ASSERT_TRUE(drive["total_bytes"].is_number_unsigned()) << drive;
  // f_blocks and f_bavail count f_frsize units; f_bsize is used when f_frsize is 0.
  const uint64_t unit = before.f_frsize != 0 ? before.f_frsize : before.f_bsize;
  const uint64_t total = uint64_t{before.f_blocks} * unit;
  const uint64_t shown_total = drive["total_bytes"];
  const uint64_t shown_free = drive["free_bytes"];
  EXPECT_LE(shown_total, total);
  // The shown total may fall short by at most a millionth; for example, a 10^12-byte disk may show
  // up to 10^6 bytes less.
  EXPECT_GE(shown_total, total - total / 1000000);
  // Free space may differ by 256 MiB either way from the bracketing readings.
  const uint64_t slack = 256ull << 20;
  EXPECT_GE(shown_free + slack, std::min(before.f_bavail, after.f_bavail) * unit);
  EXPECT_LE(shown_free, std::max(before.f_bavail, after.f_bavail) * unit + slack);
  EXPECT_EQ(drive["used_bytes"].get<uint64_t>(), shown_total - shown_free);
}

// The box-drawing characters of a report line replaced by their ASCII stand-ins, the rest kept.
std::string WithAsciiFrames(const std::string& utf8) {
  std::string out;
  for (size_t k = 0; k < utf8.size(); ++k) {
    const auto byte = static_cast<unsigned char>(utf8[k]);
    // U+2500 to U+257F, the box-drawing block, is E2 94 80 to E2 95 BF in UTF-8.
    if (byte == 0xE2 && k + 2 < utf8.size() && (utf8[k + 1] == '\x94' || utf8[k + 1] == '\x95')) {
      const std::string glyph = utf8.substr(k, 3);
      // The same mapping as AsciiFrameCharacter's: single horizontal to -, double to =, either
      // vertical to |, and everything else to +.
      out += glyph == "\u2500"                        ? '-'
             : glyph == "\u2550"                      ? '='
             : glyph == "\u2502" || glyph == "\u2551" ? '|'
                                                      : '+';
      k += 2;
    } else {
      out += utf8[k];
    }
  }
  return out;
}

TEST(CommandLineTest, AsciiReportHasTheSameTextWithPlainFrames) {
  const Finished boxes = RunOkapi({"--report", "ports"});
  const Finished ascii = RunOkapi({"--report", "ports", "--ascii"});
  ASSERT_EQ(ascii.exit_code, 0) << ascii.err;
  EXPECT_EQ(ascii.err, "");
  // Apart from the frames, the ASCII output must match the box-drawing output byte for byte.
  EXPECT_EQ(ascii.out, WithAsciiFrames(boxes.out));
  const std::vector<std::string> lines = Lines(ascii.out);
  ASSERT_EQ(lines.size(), kReportLines);
  EXPECT_EQ(lines.front().substr(0, 3), "+==") << lines.front();
  // The bottom border spans all 80 columns, so trimming leaves the last line whole.
  EXPECT_EQ(lines.back().size(), 80u) << lines.back();
  // The ports report must keep no byte at or above 0x80 once its frames are ASCII.
  for (const char c : ascii.out) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << ascii.out;
}

TEST(CommandLineTest, DriveCIsTheNamedFolderForTheReports) {
  DriveFolder folder("size=64m");  // a tmpfs of a known size where mounting is allowed
  struct statvfs st {};
  ASSERT_EQ(statvfs(folder.path().c_str(), &st), 0);
  const uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
  // The long and the short option must both give the same drive.
  for (const char* option : {"--drive-c", "-C"}) {
    const Finished run = RunOkapi({option, folder.path().string(), "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(json.is_object()) << run.out;
    const auto& drive = json["drives"]["current"];
    // The named folder is the root of drive C:.
    EXPECT_EQ(drive["directory"], "\\");
    // The total must equal the folder's own file system exactly, with no slack.
    EXPECT_EQ(drive["total_bytes"], uint64_t{st.f_blocks} * unit) << drive;
    // Only a mounted 64 MiB tmpfs gives known figures: 67108864 bytes in all, all of them free.
    if (folder.mounted()) {
      EXPECT_EQ(drive["total_bytes"], 67108864u) << drive;
      EXPECT_EQ(drive["free_bytes"], 67108864u) << drive;
      EXPECT_EQ(drive["kind"], "Fixed Drive");
    }
  }
  // The --drive-c=path form, with the drive report drawn in ASCII.
  const Finished text =
      RunOkapi({"--drive-c=" + folder.path().string(), "--report", "drives", "--ascii"});
  ExpectAsciiLines(text);
  if (folder.mounted()) {
    // The text report prints the size with thousands separators.
    EXPECT_NE(text.out.find("| Total Disk Storage    :        67,108,864 Bytes"), std::string::npos)
        << text.out;
  }
}

TEST(CommandLineTest, AFolderThatCannotBeDriveCIsRefusedWithExit2) {
  DriveFolder folder;
  folder.Put("file", "not a folder");
  std::filesystem::create_directory(folder.path() / "locked");
  std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::none);
  struct Case {
    std::string path;
    const char* reason;
  };
  // Missing paths, a file, a path through a file, and the empty path; each case names the error
  // text expected after the path.
  std::vector<Case> cases = {{(folder.path() / "missing").string(), "No such file or directory"},
                             {(folder.path() / "file").string(), "Not a directory"},
                             {(folder.path() / "file" / "x").string(), "Not a directory"},
                             {"", "No such file or directory"}};
  // Root may read any folder.
  if (geteuid() != 0) cases.push_back({(folder.path() / "locked").string(), "Permission denied"});
  for (const Case& c : EachCase(cases, &Case::path)) {
    // Each path is tried with three argument shapes. Each must exit 2 with empty standard output
    // and one message line on standard error.
    const std::vector<std::string> calls[] = {
        {"--drive-c", c.path, "--json"}, {"--report", "-C", c.path}, {"-C", c.path}};
    for (const std::vector<std::string>& args : EachCase(calls, std::identity{})) {
      const Finished run = RunOkapi(args);
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "okapi: drive C: folder '" + c.path + "': " + c.reason + "\n");
    }
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  const Finished help = RunOkapi({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: okapi", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--json"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Finished version = RunOkapi({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // --version prints the same title the JSON carries under "version".
  EXPECT_EQ(version.out, "Okapi Version 5.0\n");
}

TEST(CommandLineTest, WrongUseGivesTheUsageOnStandardErrorAndExit2) {
  // An unknown option, an unknown report name, an extra argument, --json with --ascii, --drive-c
  // without a folder, and -C given twice.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bogus"},
                                             {"--report", "cpu"},
                                             {"--json", "extra"},
                                             {"--json", "--ascii"},
                                             {"--drive-c"},
                                             {"-C", "/", "-C", "/"}}) {
    const Finished run = RunOkapi(args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: okapi"), std::string::npos) << run.err;
  }
}

TEST(CommandLineTest, WithoutOptionsOrTerminalItRefusesAndPointsToReport) {
  const Finished run = RunOkapi({});
  // Exit 1 with the same "Illegal function call" text that Okapi::Run returns when SelectRows25
  // fails; the message must also point to --report.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("Illegal function call", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("--report"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace okapi::e2e
