// Program entry: takes over the terminal as the stand-in PC and runs Okapi on it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "platform/host/host_machine.h"
#include "platform/host/terminal_session.h"
#include "shell/okapi.h"

int main() {
  if (const auto reason = okapi::platform::host::CheckTerminals(
          STDIN_FILENO, STDOUT_FILENO, [](const char* name) { return std::getenv(name); })) {
    std::fprintf(stderr, "Illegal function call: %s\n", reason->c_str());
    return 1;
  }
  okapi::shell::Outcome outcome;
  try {
    okapi::platform::host::HostMachine machine;
    okapi::shell::Okapi program(machine);
    outcome = program.Run();
  } catch (const std::exception& error) {
    // The machine has put the terminal back by now.
    outcome = {1, error.what()};
  }
  if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
  return outcome.exit_code;
}
