// Program entry: with an option, prints the reports, help or version without a terminal;
// without one, takes over the terminal as the stand-in PC and runs Okapi on it. Drive C: is the
// working directory or the folder named on the command line, chosen here before anything else.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/drive_folder.h"
#include "platform/host/headless_host_machine.h"
#include "platform/host/host_machine.h"
#include "platform/host/terminal_traits.h"
#include "shell/command_line.h"
#include "shell/okapi.h"
#include "shell/report_export.h"

namespace {

const char* Environment(const char* name) {
  return std::getenv(name);
}

// Writes all of `text`; false when standard output failed (a full disk, a closed pipe).
bool Print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int Finish(bool written) {
  if (std::fflush(stdout) != 0 || !written) {
    std::perror("okapi: standard output");
    return 1;
  }
  return 0;
}

// The reports drawn on the host's facts with no terminal taken over.
int PrintReports(const okapi::shell::Command& command, const std::string& drive_folder) {
  // The adapter the screen would have in this environment, so the text matches the screen.
  const auto traits = okapi::platform::host::ReadTerminalTraits(Environment);
  okapi::platform::host::HeadlessHostMachine machine(okapi::platform::host::MakeLinuxFactSource(),
                                                     okapi::platform::host::AdapterFor(traits),
                                                     traits.mouse, drive_folder);
  okapi::shell::ReportSource source(machine);
  if (command.kind == okapi::shell::CommandKind::kJson) return Finish(Print(source.ReportJson()));
  const auto style =
      command.ascii ? okapi::shell::FrameStyle::kAscii : okapi::shell::FrameStyle::kBoxDrawing;
  bool written = true;
  for (const int16_t choice : command.reports)
    written = written && Print(source.ReportText(choice, style));
  return Finish(written);
}

int RunOnScreen(const std::string& drive_folder) {
  if (const auto reason =
          okapi::platform::host::CheckTerminals(STDIN_FILENO, STDOUT_FILENO, Environment)) {
    std::fprintf(stderr, "Illegal function call: %s\n%s\n", reason->c_str(),
                 okapi::shell::kNoTerminalHint);
    return 1;
  }
  okapi::shell::Outcome outcome;
  try {
    okapi::platform::host::HostMachine machine(drive_folder);
    okapi::shell::Okapi program(machine);
    outcome = program.Run();
  } catch (const std::exception& error) {
    // The machine has put the terminal back by now.
    outcome = {1, error.what()};
  }
  if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
  return outcome.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  using okapi::shell::CommandKind;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const okapi::shell::Command command = okapi::shell::ParseCommandLine(args);
  std::string drive_folder;
  if (command.kind == CommandKind::kScreen || command.kind == CommandKind::kReport ||
      command.kind == CommandKind::kJson) {
    const auto drive = okapi::platform::host::ChooseDriveFolder(command.drive_c);
    if (!drive.error.empty()) {
      std::fprintf(stderr, "okapi: drive C: folder '%s': %s\n", command.drive_c->c_str(),
                   drive.error.c_str());
      return 2;
    }
    drive_folder = drive.path;
  }
  try {
    switch (command.kind) {
      case CommandKind::kScreen:
        return RunOnScreen(drive_folder);
      case CommandKind::kHelp:
        return Finish(Print(okapi::shell::HelpText()));
      case CommandKind::kVersion:
        return Finish(Print(std::string(okapi::shell::Okapi::kTitle) + "\n"));
      case CommandKind::kReport:
      case CommandKind::kJson:
        return PrintReports(command, drive_folder);
      case CommandKind::kUsageError:
        std::fprintf(stderr, "okapi: %s\n%s", command.error.c_str(),
                     okapi::shell::UsageText().c_str());
        return 2;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "okapi: %s\n", error.what());
  }
  return 1;
}
