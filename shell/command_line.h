// The program's command line: the options that print the reports without a screen, the help and
// the version, the folder that stands for drive C:, and what the program says when it is started
// wrongly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace okapi::shell {

enum class CommandKind { kScreen, kReport, kJson, kHelp, kVersion, kUsageError };

struct Command {
  CommandKind kind = CommandKind::kScreen;
  // For kReport: the Equipment items to print, in order (1 Memory, 2 CPU, 3 Printers).
  std::vector<int16_t> reports;
  // For kReport: the frames drawn with + - | = instead of box-drawing characters.
  bool ascii = false;
  // The folder named for drive C: (--drive-c DIR, -C DIR), as given; none: the working
  // directory.
  std::optional<std::string> drive_c;
  // For kUsageError: what was wrong, for the first line on standard error.
  std::string error;
};

// The arguments after the program name. --drive-c goes with any option and with none; --ascii
// only with --report; the others stand alone.
Command ParseCommandLine(const std::vector<std::string_view>& args);

// The one-line synopsis, then a pointer to --help.
std::string UsageText();
// Usage, options, keys and the files the program reads and writes.
std::string HelpText();
// Added to the refusal when the program is started without a terminal.
constexpr const char* kNoTerminalHint =
    "Okapi runs full-screen in a terminal; without one, use okapi --report or okapi --json.";

}  // namespace okapi::shell
