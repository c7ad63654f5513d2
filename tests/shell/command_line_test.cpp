/*
 * Tests the command-line parser and its help texts. ParseCommandLine takes the arguments as string
 * views and returns a Command. The tables check its kind, report numbers, ascii flag, drive_c
 * folder and error text. Valid rows must leave error empty; wrong rows must give kUsageError with
 * the offending argument quoted in error. HelpText and UsageText are checked only for the words
 * they contain.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/case_table.h"

namespace okapi::shell {
namespace {

using test_support::EachCase;

// One row of arguments and the Command fields they must yield; ascii and drive_c have defaults, so
// most rows give only three fields.
struct ParseCase {
  std::vector<std::string_view> args;
  CommandKind kind;
  // By the table, a bare --report expects {1, 2, 3}, and memory, drives and ports expect 1, 2 and
  // 3.
  std::vector<int16_t> reports;
  bool ascii = false;
  // nullopt means no drive C was named, which differs from the empty string that "--drive-c="
  // gives.
  std::optional<std::string> drive_c{};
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
      // --ascii with --report, before or after the report's name.
      {{"--report", "--ascii"}, CommandKind::kReport, {1, 2, 3}, true},
      {{"--ascii", "--report", "ports"}, CommandKind::kReport, {3}, true},
      {{"--report", "drives", "--ascii"}, CommandKind::kReport, {2}, true},
      // Drive C: named in three spellings, with any option or none, in any place.
      {{"--drive-c", "/mnt/dos"}, CommandKind::kScreen, {}, false, "/mnt/dos"},
      {{"-C", "dos"}, CommandKind::kScreen, {}, false, "dos"},
      {{"--drive-c=/mnt/dos"}, CommandKind::kScreen, {}, false, "/mnt/dos"},
      {{"-C", "d", "--json"}, CommandKind::kJson, {}, false, "d"},
      {{"--json", "-C", "d"}, CommandKind::kJson, {}, false, "d"},
      {{"--report", "memory", "-C", "d", "--ascii"}, CommandKind::kReport, {1}, true, "d"},
      {{"-C", "--report"}, CommandKind::kScreen, {}, false, "--report"},  // a folder so named
      {{"--drive-c="}, CommandKind::kScreen, {}, false, ""},  // refused when the folder is chosen
      {{"-C", "d", "--version"}, CommandKind::kVersion, {}, false, "d"},
  };
  // The second argument tells EachCase to name each row by its args when it fails.
  for (const ParseCase& c : EachCase(cases, &ParseCase::args)) {
    const Command command = ParseCommandLine(c.args);
    // Streaming error shows the parser's own message when the kind is wrong.
    EXPECT_EQ(command.kind, c.kind) << command.error;
    EXPECT_EQ(command.reports, c.reports);
    EXPECT_EQ(command.ascii, c.ascii);
    EXPECT_EQ(command.drive_c, c.drive_c);
    EXPECT_TRUE(command.error.empty());
  }
}

TEST(CommandLineTest, WrongUseNamesWhatWasWrong) {
  struct ErrorCase {
    std::vector<std::string_view> args;
    // The quotes belong to the expected text, so "''" checks that an empty argument is shown
    // quoted.
    const char* named;
  };
  const ErrorCase cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"report"}, "'report'"},
      {{"--report", "cpu"}, "'cpu'"},
      {{"--report", "Memory"}, "'Memory'"},
      {{"--report", "memory", "ports"}, "'ports'"},
      {{"--json", "--report"}, "'--report'"},
      {{"--report", "--report"}, "'--report'"},
      {{""}, "''"},
      {{"--ascii"}, "'--ascii'"},
      {{"--json", "--ascii"}, "'--ascii'"},
      {{"--report", "--ascii", "--ascii"}, "'--ascii'"},
      {{"--drive-c"}, "'--drive-c'"},
      {{"--report", "-C"}, "'-C'"},
      {{"-C", "a", "--drive-c", "b"}, "'--drive-c'"},
      {{"-Cdos"}, "'-Cdos'"},
      {{"-C", "a", "extra"}, "'extra'"},
  };
  for (const ErrorCase& c : cases) {
    const Command command = ParseCommandLine(c.args);
    EXPECT_EQ(command.kind, CommandKind::kUsageError) << c.named;
    // A substring search fixes only the quoted name and leaves the rest of the message free to
    // change.
    EXPECT_NE(command.error.find(c.named), std::string::npos) << command.error;
  }
}

TEST(CommandLineTest, HelpNamesEveryOptionAndTheFilesTouched) {
  const std::string help = HelpText();
  for (const char* word : {"--report", "memory", "drives", "ports", "--ascii", "--json",
                           "--drive-c", "-C", "--help", "--version", "Alt+E", "F10", "Escape",
                           "AUTOEXEC.BAT", "CONFIG.SYS", "/proc/meminfo", "working directory"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(UsageText().rfind("Usage: okapi", 0), 0u);
  EXPECT_NE(UsageText().find("-C DIR"), std::string::npos);
}

}  // namespace
}  // namespace okapi::shell
