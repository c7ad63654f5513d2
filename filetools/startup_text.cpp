#include "filetools/startup_text.h"

#include <algorithm>
#include <vector>

namespace okapi::filetools {

namespace dos = platform::dos;

StartupText LoadStartupText(platform::Dos& dos, std::string_view name) {
  StartupText text;
  std::vector<std::string> read;
  const platform::TextFileResult file = dos.TextOpenRead(name);
  if (file.error == dos::kTextFileNotFound) {
    text.missing = true;
  } else if (!file.error.empty()) {
    text.error = file.error;
  } else {
    while (!dos.TextAtEnd(file.handle)) {
      platform::TextLineResult line = dos.TextReadLine(file.handle);
      if (!line.error.empty()) {
        text.error = line.error;
        break;
      }
      read.push_back(std::move(line.line));
    }
    dos.TextClose(file.handle);
  }
  // Double-spaced where the array has room for it; a longer file has its lines side by side and
  // each empty line as two empty elements, which saves back to the same bytes. Either way the
  // text takes at most as many elements as the file it saves to has lines plus its empty lines,
  // so whatever the editor saves, the loader reads back.
  const size_t count = read.size();
  const auto empty_lines = static_cast<size_t>(std::count_if(
      read.begin(), read.end(), [](const std::string& line) { return line.empty(); }));
  const bool spaced = count <= static_cast<size_t>(kLargestArrayTop) / 2;
  const size_t needed = spaced ? 2 * count : count + empty_lines;
  if (needed > static_cast<size_t>(kLargestArrayTop)) {
    text.error = kOutOfMemory;
    read.clear();
  }
  // The file's empty lines at its end: m of them are 2m empty elements after the last line that
  // is not empty.
  const auto last = std::find_if(read.rbegin(), read.rend(),
                                 [](const std::string& line) { return !line.empty(); });
  text.trailing = static_cast<int16_t>(2 * (last - read.rbegin()));
  const int top = std::clamp(static_cast<int>(read.empty() ? 0 : needed) + kEditingRoom,
                             kStandardArrayTop, kLargestArrayTop);
  text.lines.assign(static_cast<size_t>(top) + 1, std::string());
  for (std::string& line : read) {
    const int step = spaced || line.empty() ? 2 : 1;
    text.lines[static_cast<size_t>(text.NextSlot)] = std::move(line);
    text.NextSlot = static_cast<int16_t>(text.NextSlot + step);
  }
  return text;
}

int SaveEnd(const StartupText& text, int last_line) {
  const int top = static_cast<int>(text.lines.size()) - 1;
  return std::min(top, last_line + text.trailing);
}

std::string SavedText(const editor::LineArray& lines, int last) {
  std::string out;
  size_t bytes = 0;
  for (int i = 1; i <= last && static_cast<size_t>(i) < lines.size(); ++i)
    bytes += lines[i].size() + 2;
  out.reserve(bytes);
  int empty_run = 0;
  const auto empty_lines = [&] {
    for (int k = 0; k < empty_run / 2; ++k) out += "\r\n";
    empty_run = 0;
  };
  for (int i = 1; i <= last && static_cast<size_t>(i) < lines.size(); ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (line.empty()) {
      ++empty_run;
      continue;
    }
    empty_lines();
    out += line;
    out += "\r\n";
  }
  empty_lines();
  return out;
}

}  // namespace okapi::filetools
