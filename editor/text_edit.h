// TEXTEDIT: the text editor, driven by its caller one key per call.
//
//   TextEdit editor(machine, adapter, screen, mouse, console);
//   params = {}; params.Rows = 22; params.Width = 78; params.TabWidth = 8;
//   params.TextAttr = 23; params.Framed = -1;          // words 0 to 5, optionally the positions
//   console.Locate(1, 1);                              // the border's top-left corner
//   int16_t action = kOpen; KeyString key;
//   editor.EditorEntry(lines, key, action, params);    // draws; action becomes kPoll, key empty
//   while (...) {
//     editor.EditorEntry(lines, key, action, params);  // handles key, returns the next one
//     ... act on key (it is handled by the next call) ...
//   }
//   action = kClose; editor.EditorEntry(lines, key, action, params);  // screen restored
//
// The text (LineArray) and the record (EditParams) belong to the caller; the working state lives
// in the TextEdit object and outlives one editing run, the paste buffer with it.
#pragma once
#include <cstdint>

#include "editor/editor_display.h"
#include "editor/editor_mouse.h"
#include "editor/help_screen.h"
#include "editor/text_model.h"
#include "platform/machine.h"
#include "probes/display_adapter.h"
#include "ui/console.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::editor {

class TextEdit {
 public:
  TextEdit(platform::Machine& machine, probes::DisplayAdapter& adapter, ui::Screen& screen,
           ui::Mouse& mouse, ui::Console& console)
      : machine_(machine),
        adapter_(adapter),
        screen_(screen),
        console_(console),
        display_(machine, screen, mouse, console),
        mouse_control_(machine, mouse, display_),
        help_(machine, screen, mouse, console) {}

  void EditorEntry(LineArray& lines, KeyString& key, int16_t& action, EditParams& params);

  const EditorState& State() const { return state_; }

 private:
  void StartUp(Editor& ed);
  void Refresh(Editor& ed);
  void KeyLoopPass(Editor& ed, KeyString& key, int16_t& action);
  void OneByteKey(Editor& ed, uint8_t c, bool pasted);
  void TwoByteKey(Editor& ed, uint8_t scan, KeyString& key);
  // Up to two steps: a waiting repeat of the same arrow is taken and moved with this one.
  int ArrowSteps(uint8_t scan, KeyString& key);
  void ScreenUpdate(Editor& ed, bool key_handled);
  // The key taken this pass goes through the block handling before the caller sees it.
  void BlockKeysFor(Editor& ed, KeyString& key);
  void ShutDown(Editor& ed);
  void TakeKey(KeyString& key);
  // Charges the string space with the text's bytes as they stand now.
  void ChargeText(Editor& ed);

  platform::Machine& machine_;
  probes::DisplayAdapter& adapter_;
  ui::Screen& screen_;
  ui::Console& console_;
  EditorDisplay display_;
  EditorMouse mouse_control_;
  HelpScreen help_;
  EditorState state_;
};

}  // namespace okapi::editor
