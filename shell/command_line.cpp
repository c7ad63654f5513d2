/*
 * Turns the argument list into one Command and builds the usage and help texts. ParseCommandLine
 * walks the arguments once: the drive folder option and --ascii may appear anywhere, at most one
 * mode option is allowed, and --report may take a report name as the next argument. The first
 * problem found ends parsing with a kUsageError carrying its message, and no later argument is
 * examined. With no arguments, the default kind kScreen comes back.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <array>

namespace okapi::shell {

namespace {

struct ReportName {
  std::string_view name;
  int16_t item;
};
// These are the names accepted after --report, each with the item number used to choose the
// report: 1 memory, 2 drives, 3 ports.
constexpr std::array<ReportName, 3> kReportNames{{{"memory", 1}, {"drives", 2}, {"ports", 3}}};

Command UsageError(std::string error) {
  Command command;
  command.kind = CommandKind::kUsageError;
  command.error = std::move(error);
  return command;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The option that chooses what the program does, if `arg` is one.
std::optional<CommandKind> ModeOption(std::string_view arg) {
  if (arg == "--help" || arg == "-h") return CommandKind::kHelp;
  if (arg == "--version") return CommandKind::kVersion;
  if (arg == "--json") return CommandKind::kJson;
  if (arg == "--report") return CommandKind::kReport;
  return std::nullopt;
}

constexpr std::string_view kDriveC = "--drive-c";
constexpr std::string_view kDriveCIs = "--drive-c=";

}  // namespace

Command ParseCommandLine(const std::vector<std::string_view>& args) {
  Command command;
  std::optional<std::string_view> mode;  // the option that chose the kind
  std::optional<std::string_view> ascii;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    // --drive-c=DIR carries its folder in the same argument. --drive-c and -C take the next
    // argument whatever it looks like, so "-C --json" names a folder called --json.
    const bool joined = arg.starts_with(kDriveCIs);  // --drive-c=DIR
    if (joined || arg == kDriveC || arg == "-C") {
      std::string_view folder;
      if (joined) {
        folder = arg.substr(kDriveCIs.size());
      } else if (k + 1 < args.size()) {
        folder = args[++k];
      } else {
        return UsageError("option " + Quoted(arg) + " needs a folder");
      }
      // A second folder option is refused in any spelling, even when it names the same folder.
      if (command.drive_c) return UsageError("drive C: named twice (" + Quoted(arg) + ")");
      command.drive_c = std::string(folder);
      continue;
    }
    if (arg == "--ascii") {
      if (ascii) return UsageError("option " + Quoted(arg) + " given twice");
      ascii = arg;
      continue;
    }
    const std::optional<CommandKind> kind = ModeOption(arg);
    if (!kind) {
      // Anything that is neither an option nor a name right after --report is refused; a leading
      // dash decides which of the two messages is given.
      if (arg.starts_with("-")) return UsageError("unknown option " + Quoted(arg));
      return UsageError("unexpected argument " + Quoted(arg));
    }
    // mode keeps the text of the first mode option so the message can name both. For "--report
    // --json" it reads: '--json' cannot go with '--report'.
    if (mode) return UsageError(Quoted(arg) + " cannot go with " + Quoted(*mode));
    mode = arg;
    command.kind = *kind;
    if (*kind != CommandKind::kReport) continue;
    // Without a name, all three reports print in the order 1, 2, 3; a valid name right after
    // replaces the list with its one item.
    command.reports = {1, 2, 3};
    // The next argument counts as a name only when it exists and does not start with a dash. So
    // "--report --ascii" keeps all three reports and then reads --ascii as usual.
    if (k + 1 == args.size() || args[k + 1].starts_with("-")) continue;
    const std::string_view name = args[++k];
    const auto report = std::find_if(kReportNames.begin(), kReportNames.end(),
                                     [name](const ReportName& r) { return r.name == name; });
    if (report == kReportNames.end()) {
      return UsageError("unknown report " + Quoted(name) + " (memory, drives or ports)");
    }
    command.reports = {report->item};
  }
  // --ascii is checked after the loop because it may come before --report: "--ascii --report" is
  // accepted.
  if (ascii && command.kind != CommandKind::kReport) {
    return UsageError("option " + Quoted(*ascii) + " goes with '--report' only");
  }
  command.ascii = ascii.has_value();
  return command;
}

namespace {

// Both UsageText and HelpText start with these two lines, so the short and long texts always agree
// on the synopsis.
constexpr const char* kSynopsis =
    "Usage: okapi [-C DIR] [--report [memory|drives|ports] [--ascii] | --json]\n"
    "       okapi --help | --version\n";

}  // namespace

std::string UsageText() {
  return std::string(kSynopsis) + "Try 'okapi --help' for more.\n";
}

std::string HelpText() {
  return std::string(kSynopsis) +
         "\n"
         "Okapi shows the PC it runs on: memory, drives, processor, ports and printers, on a\n"
         "full-screen DOS-style menu in a terminal of at least 80 x 25.\n"
         "\n"
         "Options:\n"
         "  --report          print the Memory, CPU and Printers reports as plain text\n"
         "  --report memory   print only the memory report (also drives, ports)\n"
         "  --ascii           with --report: frames drawn with + - | = for logs and mail\n"
         "  --json            print the reports' facts as one JSON document\n"
         "  -C, --drive-c DIR drive C: is the folder DIR, not the working directory, on the\n"
         "                    screen and for --report and --json\n"
         "  --help            show this help\n"
         "  --version         show the version\n"
         "--report and --json need no terminal; their output may go to a file or a pipe.\n"
         "\n"
         "Keys on the screen:\n"
         "  Alt+E, Alt+F, Alt+Q   open the Equipment, Files or Quit menu\n"
         "  F10                   select a title on the menu bar; Left, Right, Enter\n"
         "  Up, Down, Home, End   move in a pull-down; a letter chooses; Enter; Escape closes\n"
         "  Escape                open the Quit menu (Quit > DOS ends Okapi)\n"
         "\n"
         "Files:\n"
         "  Drive C: is the working directory, or the folder named with --drive-c. Files >\n"
         "  Edit AUTOEXEC.BAT and Edit CONFIG.SYS read and write those files there; View\n"
         "  COMSPEC reads the command processor.\n"
         "  Okapi reads the host's facts from /proc/meminfo, /proc/cpuinfo,\n"
         "  /proc/self/mountinfo, /proc/tty/driver/serial, /sys/class/tty, /sys/class/printer,\n"
         "  /sys/class/dmi/id/bios_date and /sys/block, and asks /dev/lp* and /dev/fd*.\n";
}

}  // namespace okapi::shell
