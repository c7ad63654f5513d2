#include "shell/command_line.h"

#include <array>

namespace okapi::shell {

namespace {

struct ReportName {
  std::string_view name;
  int16_t item;
};
constexpr std::array<ReportName, 3> kReportNames{{{"memory", 1}, {"drives", 2}, {"ports", 3}}};

Command UsageError(std::string error) {
  return {CommandKind::kUsageError, {}, std::move(error)};
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string_view>& args) {
  if (args.empty()) return {};
  const std::string_view option = args[0];
  const size_t allowed = option == "--report" ? 2 : 1;
  if (args.size() > allowed)
    return UsageError("unexpected argument '" + std::string(args[allowed]) + "'");
  if (option == "--help" || option == "-h") return {CommandKind::kHelp, {}, {}};
  if (option == "--version") return {CommandKind::kVersion, {}, {}};
  if (option == "--json") return {CommandKind::kJson, {}, {}};
  if (option == "--report") {
    if (args.size() == 1) return {CommandKind::kReport, {1, 2, 3}, {}};
    for (const ReportName& report : kReportNames) {
      if (args[1] == report.name) return {CommandKind::kReport, {report.item}, {}};
    }
    return UsageError("unknown report '" + std::string(args[1]) + "' (memory, drives or ports)");
  }
  return UsageError("unknown option '" + std::string(option) + "'");
}

std::string UsageText() {
  return "Usage: okapi [--report [memory|drives|ports] | --json | --help | --version]\n"
         "Try 'okapi --help' for more.\n";
}

std::string HelpText() {
  return "Usage: okapi [--report [memory|drives|ports] | --json | --help | --version]\n"
         "\n"
         "Okapi shows the PC it runs on: memory, drives, processor, ports and printers, on a\n"
         "full-screen DOS-style menu in a terminal of at least 80 x 25.\n"
         "\n"
         "Options:\n"
         "  --report          print the Memory, CPU and Printers reports as plain text\n"
         "  --report memory   print only the memory report (also drives, ports)\n"
         "  --json            print the reports' facts as one JSON document\n"
         "  --help            show this help\n"
         "  --version         show the version\n"
         "The options need no terminal; their output may go to a file or a pipe.\n"
         "\n"
         "Keys on the screen:\n"
         "  Alt+E, Alt+F, Alt+Q   open the Equipment, Files or Quit menu\n"
         "  F10                   select a title on the menu bar; Left, Right, Enter\n"
         "  Up, Down, Home, End   move in a pull-down; a letter chooses; Enter; Escape closes\n"
         "  Escape                open the Quit menu (Quit > DOS ends Okapi)\n"
         "\n"
         "Files:\n"
         "  Drive C: is the working directory. Files > Edit AUTOEXEC.BAT and Edit CONFIG.SYS\n"
         "  read and write those files there; View COMSPEC reads the command processor.\n"
         "  Okapi reads the host's facts from /proc/meminfo, /proc/cpuinfo,\n"
         "  /proc/self/mountinfo, /proc/tty/driver/serial, /sys/class/tty, /sys/class/printer,\n"
         "  /sys/class/dmi/id/bios_date and /sys/block, and asks /dev/lp* and /dev/fd*.\n";
}

}  // namespace okapi::shell
