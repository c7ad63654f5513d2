// Loads any bytes as a start-up file through DOS on the fake machine and saves the unedited text
// again. A file of CR LF lines comes back byte for byte; any other file comes back in that form
// the first time and then unchanged, and no line that is not empty is ever lost.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filetools/startup_text.h"
#include "platform/fake/fake_machine.h"

using okapi::filetools::LoadStartupText;
using okapi::filetools::SavedText;
using okapi::filetools::SaveEnd;
using okapi::filetools::StartupText;

namespace {

constexpr const char* kName = "C:\\AUTOEXEC.BAT";

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "start-up file round trip: %s\n", what);
  std::abort();
}

// What saving the unedited text writes; nothing when the file could not be read whole.
bool SaveUnedited(const std::string& bytes, std::string& saved) {
  okapi::platform::FakeMachine fake;
  fake.dos().files[kName] = {.contents = {bytes.begin(), bytes.end()}};
  const StartupText text = LoadStartupText(fake.dos(), kName);
  if (!text.error.empty()) return false;
  int last = static_cast<int>(text.lines.size()) - 1;
  while (last > 0 && text.lines[static_cast<size_t>(last)].empty()) --last;
  saved = SavedText(text.lines, SaveEnd(text, last));
  return true;
}

// The lines that are not empty, in order.
std::string Words(const std::string& bytes) {
  std::string words;
  std::string line;
  for (const char c : bytes) {
    if (c == '\r' || c == '\n' || c == '\x1a') {
      if (!line.empty()) words += line + '\n';
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) words += line + '\n';
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The same bytes as CR LF lines: every CR, LF and end-of-file mark ends a line.
  std::string lines;
  for (const char c : bytes) {
    if (c == '\n') {
      lines += "\r\n";
    } else if (c != '\r' && c != '\x1a') {
      lines += c;
    }
  }
  if (!lines.empty() && lines.back() != '\n') lines += "\r\n";
  std::string saved;
  if (SaveUnedited(lines, saved)) Require(saved == lines, "a file of CR LF lines changed");

  if (!SaveUnedited(bytes, saved)) return 0;
  std::string again;
  Require(SaveUnedited(saved, again), "the saved file cannot be read");
  Require(again == saved, "saving the saved file changed it");
  Require(Words(saved) == Words(bytes), "a line that is not empty was lost or changed");
  return 0;
}
