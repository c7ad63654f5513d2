// Shared set-up of the editor tests: a model of a small text without a screen, and a whole
// editor on the fake machine.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_edit.h"
#include "editor/text_model.h"
#include "platform/fake/fake_machine.h"

namespace okapi::editor {

inline KeyString Extended(uint8_t scan) {
  return KeyString{'\0', static_cast<char>(scan)};
}

// A text in an array with lines 1 to `array_top`, the rest of it empty.
inline LineArray MakeLines(const std::vector<std::string>& text, int array_top) {
  LineArray lines(static_cast<size_t>(array_top) + 1);
  lines[0] = "element zero";
  for (size_t i = 0; i < text.size(); ++i) lines[i + 1] = text[i];
  return lines;
}

// The key operations over plain state, as the editor holds it while open.
struct Model {
  explicit Model(const std::vector<std::string>& text, int array_top = 20)
      : lines(MakeLines(text, array_top)) {
    s.ArrayTop = static_cast<int16_t>(array_top);
    p.Rows = 10;
    p.Width = 20;
    p.TabWidth = 4;
    p.TextAttr = 23;
    p.TopRow = 2;
    p.LeftCol = 2;
    p.FirstCol = p.CurCol = p.TopLine = p.CurLine = 1;
    p.LastLine = FindLastLine(ed);
  }
  void At(int line, int col) {
    p.CurLine = static_cast<int16_t>(line);
    p.CurCol = static_cast<int16_t>(col);
  }
  LineArray lines;
  EditParams p;
  EditorState s;
  Editor ed{lines, p, s};
};

// A whole editor on the fake machine, opened with its border's corner at (1, 1).
class EditorScreenTest : public testing::Test {
 protected:
  EditorScreenTest() { fake.idle_service_limit = 100000000; }

  // The border's top-left corner goes where the screen cursor is: (corner_row, corner_col).
  void Open(const std::vector<std::string>& text, int array_top = 50, int rows = 22, int width = 78,
            int corner_row = 1, int corner_col = 1) {
    lines = MakeLines(text, array_top);
    params = {};
    params.Rows = static_cast<int16_t>(rows);
    params.Width = static_cast<int16_t>(width);
    params.TabWidth = 8;
    params.TextAttr = 23;
    params.Framed = kTrue;
    console.Locate(corner_row, corner_col);
    action = kOpen;
    key.clear();
    editor.EditorEntry(lines, key, action, params);
  }
  // Hands one key to the editor, as the caller passes back the key the last call returned.
  void Press(const KeyString& k) {
    key = k;
    editor.EditorEntry(lines, key, action, params);
  }
  // A key typed with the keyboard flags given (Shift, NumLock): the editor takes it at the end of
  // one call, through the block handling, and handles what that left in the next.
  void Send(const KeyString& k, uint8_t flags = 0) {
    fake.keyboard.SetFlags(flags);
    if (k.size() == 2) {
      fake.keyboard.Store({0, static_cast<uint8_t>(k[1])});
    } else {
      fake.keyboard.Store({static_cast<uint8_t>(k[0]), 0});
    }
    Press(key);
    taken = key;
    fake.keyboard.SetFlags(0);
    Press(key);
  }
  // The pointer moved to a cell with the buttons given; the editor reads the mouse at the end of
  // one call and handles the key it returns in the next.
  void Pointer(int row, int col, uint16_t buttons) {
    fake.mouse.Move((col - 1) * 8, (row - 1) * 8);
    fake.mouse.SetButtons(buttons);
    Press(key);
    taken = key;
    Press(key);
  }
  void Close() {
    action = kClose;
    editor.EditorEntry(lines, key, action, params);
  }
  // What the text area's screen row shows, as many cells as the window is wide.
  std::string AreaRow(int k) { return fake.Text(params.TopRow + k, params.LeftCol, params.Width); }
  std::string Expected(int line) {
    static const std::string kPastTheArray;
    const std::string& whole =
        static_cast<size_t>(line) < lines.size() ? lines[static_cast<size_t>(line)] : kPastTheArray;
    std::string text(VisiblePart(whole, params.FirstCol, params.Width));
    text.resize(static_cast<size_t>(params.Width), ' ');
    return text;
  }
  int BottomRow() const { return params.TopRow + params.Rows; }

  platform::FakeMachine fake;
  probes::DisplayAdapter adapter{fake};
  ui::Mouse mouse{fake};
  ui::Screen screen{fake, adapter, mouse};
  ui::Console console{fake};
  TextEdit editor{fake, adapter, screen, mouse, console};
  LineArray lines;
  EditParams params;
  KeyString key;
  KeyString taken;  // what the block or mouse handling made of the last key or mouse event
  int16_t action = kOpen;
};

}  // namespace okapi::editor
