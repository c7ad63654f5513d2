// Block marking and the paste buffer. Shift with a cursor key starts and extends a marked block:
// a rectangle of columns when the first move is left or right, a stream of text when it is up or
// down. Right after marking, Ctrl+Ins copies the block into the paste buffer, Shift+Del cuts it,
// Del deletes it and Escape only ends the marking; Shift+Ins pastes the buffer at the cursor.
// Ctrl-Y puts the line it deletes into the buffer as a one-row column block.
//
// The paste buffer is counted against the program's stores: its head and tail against the string
// space, its rows or middle lines against the array memory.
#pragma once
#include <cstdint>
#include <utility>

#include "editor/text_model.h"
#include "platform/string_space.h"

namespace okapi::editor {

// A key no part of the editor or its caller acts on: it stands for a key the block handling has
// consumed.
inline const KeyString kInertKey{'\0', '\1'};
// The keys the mouse handling returns: the pointer moved the cursor or the view; a press ended
// the marking.
inline const KeyString kMouseMoveKey{'\0', '\3'};
inline const KeyString kMouseStopKey{'\0', '\4'};

// The shift keys as the keyboard flags show them when the key is looked at.
struct ShiftState {
  bool shift = false;
  bool num_lock = false;
};

// Run on every key taken from the keyboard or the mouse, before it is dispatched: starts or
// extends marking (translating the keypad digits), carries out a block command, or pastes. May
// replace the key: by the inert key when it was consumed, by nothing when a copy failed.
void BlockKeys(Editor& ed, KeyString& key, ShiftState held, platform::StringSpace& space);

// Starts marking at the anchor already set (by a key or a mouse press).
void StartMarking(Editor& ed);
// Sets the anchor to the cursor as it stands.
void SetAnchor(Editor& ed);
// Recomputes the block from the anchor and the cursor, deciding its shape on the first step
// after marking began.
void UpdateBlockExtent(Editor& ed);
// The first and last text column of line n inside the marked block; first > last when the line
// has none. A stream block's lines run on to kLongestLine.
std::pair<int, int> BlockColumnsOnLine(const Editor& ed, int n);

// The block operations, on the block in BlockStartLine to BlockEndCol and ColumnBlock.
void CopyBlock(Editor& ed, platform::StringSpace& space);
void DeleteBlock(Editor& ed);
void PasteColumnBlock(Editor& ed, platform::StringSpace& space);
void PasteStreamBlock(Editor& ed, platform::StringSpace& space);
// Empties the buffer and gives back what it was charged with.
void ClearPasteBuffer(PasteBuffer& buffer, platform::StringSpace& space);

}  // namespace okapi::editor
