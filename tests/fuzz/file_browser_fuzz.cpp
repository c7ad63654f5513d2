// Pages through any file with any browser keys. The file is the input's pattern repeated to a
// length the input chooses (up to 96 KB), so lines cross the buffer's 16 KB halves and its 32 KB
// end anywhere. After every key the top line starts the file or follows a line feed, its number
// counts the line feeds before it, and every row of the window is formatted to its width.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filetools/file_browser.h"

using okapi::filetools::BrowseView;
using okapi::filetools::kBrowseBufferBytes;

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "file browser: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int rows = in.ConsumeIntegralInRange(1, 25);
  const int cols = in.ConsumeIntegralInRange(1, 80);
  const uint8_t tab_width = in.ConsumeIntegralInRange<uint8_t>(0, 16);
  const size_t length = in.ConsumeIntegralInRange<size_t>(0, 3 * kBrowseBufferBytes);
  const std::string pattern = in.ConsumeRandomLengthString(200);
  std::string file;
  if (!pattern.empty()) {
    while (file.size() < length) file += pattern;
    file.resize(length);
  }
  std::vector<uint8_t> buffer(kBrowseBufferBytes);
  BrowseView view(
      buffer,
      [&file](uint64_t offset, std::span<uint8_t> into) -> size_t {
        if (offset >= file.size()) return 0;
        const size_t n = std::min<size_t>(into.size(), file.size() - offset);
        std::memcpy(into.data(), file.data() + offset, n);
        return n;
      },
      rows, cols, tab_width);
  view.Home();
  while (true) {
    const std::vector<std::string> shown = view.Format();
    Require(shown.size() == static_cast<size_t>(rows), "a row is missing");
    for (const std::string& row : shown) {
      Require(row.size() == static_cast<size_t>(cols), "a row is not the window's width");
    }
    const uint64_t top = view.top();
    Require(top <= file.size(), "the top line is past the end of the file");
    Require(top == 0 || file[top - 1] == '\n', "the top line does not start a line");
    const auto feeds = std::count(file.begin(), file.begin() + static_cast<ptrdiff_t>(top), '\n');
    Require(std::abs(view.view_line()) == feeds + 1, "the top line's number is wrong");
    if (in.remaining_bytes() == 0) break;
    view.Command(in.ConsumeIntegralInRange<uint8_t>(71, 81));
  }
  return 0;
}
