#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace okapi::shell {
namespace {

struct ParseCase {
  std::vector<std::string_view> args;
  CommandKind kind;
  std::vector<int16_t> reports;
};

TEST(CommandLineTest, OptionsAndReportNames) {
  const ParseCase cases[] = {
      {{}, CommandKind::kScreen, {}},
      {{"--report"}, CommandKind::kReport, {1, 2, 3}},
      {{"--report", "memory"}, CommandKind::kReport, {1}},
      {{"--report", "drives"}, CommandKind::kReport, {2}},
      {{"--report", "ports"}, CommandKind::kReport, {3}},
      {{"--json"}, CommandKind::kJson, {}},
      {{"--help"}, CommandKind::kHelp, {}},
      {{"-h"}, CommandKind::kHelp, {}},
      {{"--version"}, CommandKind::kVersion, {}},
  };
  for (const ParseCase& c : cases) {
    const Command command = ParseCommandLine(c.args);
    EXPECT_EQ(command.kind, c.kind) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(command.reports, c.reports);
    EXPECT_TRUE(command.error.empty());
  }
}

TEST(CommandLineTest, WrongUseNamesWhatWasWrong) {
  struct ErrorCase {
    std::vector<std::string_view> args;
    const char* named;
  };
  const ErrorCase cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"report"}, "'report'"},
      {{"--report", "cpu"}, "'cpu'"},
      {{"--report", "Memory"}, "'Memory'"},
      {{"--report", "memory", "ports"}, "'ports'"},
      {{"--json", "--report"}, "'--report'"},
      {{""}, "''"},
  };
  for (const ErrorCase& c : cases) {
    const Command command = ParseCommandLine(c.args);
    EXPECT_EQ(command.kind, CommandKind::kUsageError) << c.named;
    EXPECT_NE(command.error.find(c.named), std::string::npos) << command.error;
  }
}

TEST(CommandLineTest, HelpNamesEveryOptionAndTheFilesTouched) {
  const std::string help = HelpText();
  for (const char* word :
       {"--report", "memory", "drives", "ports", "--json", "--help", "--version", "Alt+E", "F10",
        "Escape", "AUTOEXEC.BAT", "CONFIG.SYS", "/proc/meminfo", "working directory"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(UsageText().rfind("Usage: okapi", 0), 0u);
}

}  // namespace
}  // namespace okapi::shell
