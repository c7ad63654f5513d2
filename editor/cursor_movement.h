// The movement keys: they change the cursor and, when it leaves the window, the scroll position.
// Moves of one or two lines or columns ask the screen update to move the window's contents
// (ScreenWork); larger jumps ask for a full redraw (RedrawAll).
#pragma once
#include "editor/text_model.h"

namespace okapi::editor {

// Brings the window to the cursor.
void EnsureCursorVisible(Editor& ed);
// One-step scrolls, after the cursor was moved by one or two.
void LineUp(Editor& ed);
void LineDown(Editor& ed);
void ColumnLeft(Editor& ed);
void ColumnRight(Editor& ed);

// The arrows; `steps` is 2 when a repeat of the same arrow was waiting and taken.
void CursorUp(Editor& ed, int steps);
void CursorDown(Editor& ed, int steps);
void CursorLeft(Editor& ed, int steps);
void CursorRight(Editor& ed, int steps);
void Home(Editor& ed);          // first non-blank column, or column 1
void End(Editor& ed);           // after the line's last character
void WordLeft(Editor& ed);      // Ctrl-Left
void WordRight(Editor& ed);     // Ctrl-Right
void WindowTop(Editor& ed);     // Ctrl-Home: top line of the window
void WindowBottom(Editor& ed);  // Ctrl-End: bottom line of the window
void PageUp(Editor& ed);
void PageDown(Editor& ed);
void StartOfText(Editor& ed);  // Ctrl-PgUp
void EndOfText(Editor& ed);    // Ctrl-PgDn

}  // namespace okapi::editor
