/*
 * Runs the browser over rows 2 to 24 with a 32 KB buffer it owns, printing the prompt before each
 * call and calling again until the key variable holds Escape; a DOS error ends the view with that
 * error's run-time message in a box.
 */
#include "filetools/file_view.h"

#include <vector>

#include "filetools/message_box.h"
#include "platform/pc_keys.h"

namespace okapi::filetools {

void FileView::ShowComspecFile(const std::string& name) {
  std::vector<uint8_t> buffer(kBrowseBufferBytes);
  BrowseParams params;
  params.ViewAttr = kViewAttr;
  params.ViewTop = 2;
  params.ViewLeft = 1;
  params.ViewBottom = 24;
  params.ViewRight = 80;
  params.ViewTabWidth = kViewTabWidth;
  int16_t key = 0;
  int16_t action = 0;
  do {
    screen_.PrintAt(kEscapePrompt, kPromptRow, kPromptColumn, kPromptAttr);
    const uint16_t failure = browser_.BrowseFile(name, key, action, params, buffer);
    if (failure != 0) {
      // The file could not be shown; returning skips the loop's Escape check.
      ShowMessageBox(machine_, screen_, mouse_, console_, platform::dos::RuntimeMessage(failure));
      return;
    }
  } while (key != platform::keys::Code(platform::keys::kEscape));
}

}  // namespace okapi::filetools
