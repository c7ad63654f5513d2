// The window's border as mouse controls. A press in the text places the cursor, and a drag from
// there marks a block (scrolling one line or column per tick against an edge); the scroll-bar
// diamonds drag the view; the arrow icons scroll, once at once, again after about 7 ticks and
// then every 2 ticks; the tracks page; the left or top border moves the window, the lower-right
// and top-left corners resize it (never below 11 x 3), the top-right icon makes it full size.
// Every action that changes something returns the mouse-move key, so the loop redraws and the
// caller sees a key.
#pragma once
#include <cstdint>

#include "editor/editor_display.h"
#include "editor/text_model.h"
#include "platform/machine.h"
#include "ui/mouse.h"

namespace okapi::editor {

class EditorMouse {
 public:
  EditorMouse(platform::Machine& machine, ui::Mouse& mouse, EditorDisplay& display)
      : machine_(machine), mouse_(mouse), display_(display) {}

  // Forgets any grab, when the editor opens.
  void Reset(EditorState& s);
  // Reads the left button and the pointer once: a new press is handed to MousePress, a held
  // button to MouseDrag, a release ends the grab. May replace `key`.
  void PollMouse(Editor& ed, KeyString& key);

 private:
  // A new press: takes hold of the part of the window under the pointer (GrabOf), confines
  // the pointer for the drag to come, and places the cursor for a press in the text.
  void MousePress(Editor& ed, KeyString& key);
  // Where the pointer may go while the button holds what the press took hold of.
  void ConfineGrab(const Editor& ed);
  void PressInText(Editor& ed, KeyString& key);
  void MouseDrag(Editor& ed, KeyString& key);
  void DragText(Editor& ed, KeyString& key);
  void DragLineDiamond(Editor& ed, KeyString& key);
  void DragColumnDiamond(Editor& ed, KeyString& key);
  void ResizeByLowerRight(Editor& ed);
  void ResizeByTopLeft(Editor& ed);
  void MoveWindow(Editor& ed);
  void FullSize(Editor& ed);
  // While an arrow icon or a track is held: a step at the repeat's pace (ScrollStep), a page
  // key for the line track.
  void ArrowRepeat(Editor& ed, KeyString& key);
  // Confines the pointer so that the window, dragged by the cell under the pointer, stays in
  // the rows and columns it may use.
  void ConfineForMove(const Editor& ed);
  // Keeps the window on the screen after a move or resize, then draws its border.
  void Redraw(Editor& ed);

  platform::Machine& machine_;
  ui::Mouse& mouse_;
  EditorDisplay& display_;
};

}  // namespace okapi::editor
