// The editing keys. Each change sets Changed (save where noted) and most set LineDirty, so that
// the line's trailing blanks go when the cursor leaves it. Lines never wrap: a line grows to the
// right up to 256 characters.
#pragma once
#include <cstdint>

#include "editor/text_model.h"

namespace okapi::editor {

// A one-byte key at or above LowestCharCode.
void TypeCharacter(Editor& ed, uint8_t c);
void Backspace(Editor& ed);  // delete left, joining with the previous line at column 1
void DeleteKey(Editor& ed);  // Del: delete at the cursor, joining the next line past the end
// Enter: split the line (insert mode) and go to the next line, indented like this one. A pasted
// Enter adds no indentation: the pasted lines bring their own.
void Enter(Editor& ed, bool pasted);
// Enter finds no line to go to: the text is full in insert mode, or the cursor is on the array's
// last line.
bool EnterMeetsFullText(const Editor& ed);
void Tab(Editor& ed);
void ShiftTab(Editor& ed);          // back to the previous tab stop
void DeleteCursorLine(Editor& ed);  // Ctrl-Y
void InsertEmptyLine(Editor& ed);   // Ctrl-N
void LiteralNext(Editor& ed);       // Ctrl-P: the next one-byte key is typed whatever it is
void ToggleInsert(Editor& ed);      // Ins

}  // namespace okapi::editor
