// A DOS start-up file as the editor shows it and as it goes back to disk. The file's k-th line is
// element 2k - 1 of the text, so the editor shows it double-spaced; saving writes every line of
// the text with each run of k empty lines as k div 2 empty lines, so an unedited file comes back
// byte for byte and no line the user sees is ever dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/text_model.h"
#include "platform/dos.h"

namespace okapi::filetools {

// The text's elements: 0 to 2048, more for a file of more than 1024 lines (its lines and room to
// edit), and never more than a 16-bit line number reaches. A file of more than 16383 lines is
// loaded with its lines side by side instead of double-spaced.
constexpr int kStandardArrayTop = 2048;
constexpr int kEditingRoom = 1024;
constexpr int kLargestArrayTop = 32767;
constexpr std::string_view kOutOfMemory = "Out of memory";

struct StartupText {
  editor::LineArray lines;
  int16_t NextSlot = 1;  // the element after the last separator
  // Empty elements after the last line that is not empty which stand for empty lines at the end
  // of the file; saving writes them too.
  int16_t trailing = 0;
  bool missing = false;  // there was no such file: an empty text
  // The run-time's message when the file could not be read whole; such a text is never saved.
  std::string error;
};

StartupText LoadStartupText(platform::Dos& dos, std::string_view name);

// The last element a save writes: the editor's last line plus the file's own empty lines at the
// end, inside the array.
int SaveEnd(const StartupText& text, int last_line);

// Elements 1 to `last` as the file's bytes: lines ending in CR LF, each run of k empty elements
// written as k div 2 empty lines.
std::string SavedText(const editor::LineArray& lines, int last);

}  // namespace okapi::filetools
