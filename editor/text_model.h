// The editor's data: the caller's text (LineArray) and record (EditParams), the module-wide
// working state kept between calls, and the line operations every key builds on. Nothing here
// touches the screen: a key operation leaves what the screen needs in `ScreenWork`.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keyboard.h"

namespace okapi::editor {

// The text: line n is element n, for n = 1 to the array's upper bound (size() - 1). Element 0 is
// never read or written.
using LineArray = std::vector<std::string>;
using ui::KeyString;

// The action code of EditorEntry.
enum EditAction : int16_t { kOpen = 1, kPoll = 3, kClose = 5 };

// Thirty 16-bit words, in this order; see the comments for who sets each.
struct EditParams {
  int16_t Rows = 0;            // 0  height of the text area (caller, adjusted at open)
  int16_t Width = 0;           // 1  width of the text area (caller, adjusted at open)
  int16_t RightMargin = 0;     // 2  0: no margin (caller)
  int16_t TabWidth = 0;        // 3  distance between tab stops (caller)
  int16_t TextAttr = 0;        // 4  attribute of the text area (caller)
  int16_t Framed = 0;          // 5  -1: bordered window (caller)
  int16_t LeftCol = 0;         // 6  screen column of the text area's first column
  int16_t FirstCol = 0;        // 7  text column in the first screen column
  int16_t CurCol = 0;          // 8  cursor column in the text
  int16_t TopRow = 0;          // 9  screen row of the text area's first row
  int16_t TopLine = 0;         // 10 line in the text area's first row
  int16_t CurLine = 0;         // 11 cursor line
  int16_t BlockStartLine = 0;  // 12 marked block; 0 = none
  int16_t BlockStartCol = 0;   // 13
  int16_t BlockEndLine = 0;    // 14
  int16_t BlockEndCol = 0;     // 15
  int16_t ColumnBlock = 0;     // 16 nonzero: the block is a rectangle of columns
  int16_t HighlightShown = 0;  // 17 block highlighting may be on screen
  int16_t DeleteRequest = 0;   // 18 caller's requests to the block commands
  int16_t PasteRequest = 0;    // 19
  int16_t BufferFilled = 0;    // 20 the paste buffer holds text
  int16_t CopyRequest = 0;     // 21
  int16_t MouseClicks = 0;     // 22 left presses since the previous poll
  int16_t MouseRow = 0;        // 23 pointer cell at the last poll
  int16_t MouseCol = 0;        // 24
  int16_t KeyUnused = 0;       // 25 -1: the key of this call was left to the caller
  int16_t InsertState = 0;     // 26 open: 0/-1 insert, 1 overtype; on return -1 or 1
  int16_t Changed = 0;         // 27 -1 once the text was changed (the caller clears it)
  int16_t LastLine = 0;        // 28 last line in use, 0 for an empty text
  int16_t ErrorCode = 0;       // 29 1: not enough free memory
};
static_assert(sizeof(EditParams) == 30 * sizeof(int16_t));
static_assert(offsetof(EditParams, ErrorCode) == 29 * sizeof(int16_t));

constexpr int16_t kTrue = -1;
constexpr int16_t kInsert = -1;
constexpr int16_t kOvertype = 1;
constexpr int kMaxLineLength = 256;    // typing stops here
constexpr int kRightArrowLimit = 255;  // the Right arrow stops here
constexpr int16_t kTypedCharFloor = 32;
constexpr int32_t kLowMemoryThreshold = 1280;
constexpr int kRulerLength = 260;
// Columns are 16-bit words: joins never make a line longer than this, and a longer line handed
// in counts as this long for the cursor.
constexpr int kLongestLine = 32000;

// What a key operation leaves for the screen update, drawn before the full redraw is looked at.
// Each key asks for one of these at most; a full redraw (RedrawAll) covers them all.
struct ScreenWork {
  int16_t scroll_rows = 0;       // > 0: the text moved up that many rows; < 0: down
  int16_t scroll_columns = 0;    // > 0: the text moved left that many columns; < 0: right
  bool cursor_line = false;      // redraw the cursor line from FirstCol
  int16_t cursor_line_attr = 0;  // its attribute (255: characters only, a highlight stays)
  int16_t tail_col = 0;   // redraw the cursor line from this text column to the window's edge
  int16_t flash_row = 0;  // paint this screen row highlighted and wait a tick before the redraw
};

// Block marking: where it began (the anchor) and the block's shape and extent.
struct MarkingState {
  bool Marking = false;
  bool ModeUndecided = false;  // the shape is decided by the first step after marking began
  int16_t AnchorLine = 0, AnchorCol = 0, AnchorTopLine = 0, AnchorFirstCol = 0;
  int16_t ColumnMode = 0;  // -1: a rectangle of columns; 0: a stream of text
  int16_t MarkStartLine = 0, MarkStartCol = 0, MarkEndLine = 0, MarkEndCol = 0;
};

// The last copied block. It keeps its own shape and columns, and outlives closing the editor.
struct PasteBuffer {
  bool PasteFilled = false;
  bool column = false;    // copied as a column block
  int16_t start_col = 0;  // the copied block's first and last columns
  int16_t end_col = 0;
  int32_t PasteRows = 0;   // column: rows; stream: lines between the first and the last
  int32_t PasteWidth = 0;  // column: width
  int64_t PasteSize = 0;   // bytes a paste adds at most, for the memory test
  // Column: PasteRows rows of exactly PasteWidth bytes; stream: the middle lines.
  std::vector<std::string> PasteData;
  std::string PasteHead;  // stream: the first line's part
  std::string PasteTail;  // stream: the last line's part
  // What the buffer is charged with in the string space and the array memory.
  int64_t string_bytes = 0;
  int64_t array_bytes = 0;
};

// The mouse grab: what the last press took hold of, and the timing of repeats.
struct MouseGrab {
  int16_t DragMode = 0;  // 0 none, 1 text, 2/3 diamonds, 4/5 corners, 7 arrow, 8 move, 9 full
  bool DragActive = false;
  int16_t LastMouseRow = -1, LastMouseCol = -1;
  int32_t RepeatTime = 0;
  int16_t RepeatDelay = 0;
  int16_t ReservedTopRows = 1, ReservedBottomRows = 1;
  // The help box was closed by a press: the button is let go before the editor sees it again.
  bool ignore_until_release = false;
};

// Module-wide working state, kept from call to call.
struct EditorState {
  bool open = false;
  int16_t InsertMode = kInsert;
  bool RedrawAll = false;
  bool LineDirty = false;
  int16_t LowestCharCode = kTypedCharFloor;
  int16_t ArrayTop = 0;
  int16_t HighlightAttr = 112;
  int16_t FrameAttr = 0;
  int16_t CursorBottomLine = 12;
  int16_t ScreenRows = 25;
  int16_t MouseCellHeight = 8;
  std::vector<int16_t> ScreenSaveBuffer;
  std::array<std::string, 2> RulerRows;
  std::string LineBuffer;
  // Figures and thumbs as last shown in the border; 0 = not shown.
  int16_t shown_line = 0;
  int16_t shown_col = 0;
  int16_t ruler_first_col = 0;
  int16_t VScrollPos = 0;
  int16_t HScrollPos = 0;
  // The window's outer rectangle, border included, as last drawn.
  int16_t OuterTop = 0, OuterLeft = 0, OuterBottom = 0, OuterRight = 0;
  // The line the current key started on: the one to trim when the cursor leaves it dirty.
  int16_t key_start_line = 0;
  // The key this editor last took from the keyboard and whether it came from a paste.
  KeyString taken_key;
  bool taken_pasted = false;
  // Bytes of string space the text is charged with.
  int64_t charged_bytes = 0;
  ScreenWork work;
  MarkingState mark;
  PasteBuffer paste;
  MouseGrab grab;
  bool beep_owed = false;  // a block command ran short of memory: the loop sounds the beep
};

// The three things every operation works on.
struct Editor {
  LineArray& lines;
  EditParams& p;
  EditorState& s;

  // Line n, or an empty line for any n outside 1 to ArrayTop.
  const std::string& Line(int n) const;
  std::string& MutableLine(int n);  // n must lie in 1 to ArrayTop
  std::string& CursorLine() { return MutableLine(p.CurLine); }
  int CursorLineLength() const { return LineLength(p.CurLine); }
  int LineLength(int n) const {
    return static_cast<int>(std::min<size_t>(Line(n).size(), kLongestLine));
  }
};

// Text helpers.
int LeadingBlanks(std::string_view line);  // leading blanks and NUL bytes
bool IsBlankLine(std::string_view line);   // empty, or blanks and NUL bytes only
void TrimTrailingBlanks(std::string& line);
std::string TrimmedRight(std::string_view line);
// Word separators: beyond the line's end, or one of " ^*()[]-=+,.<>/\:;". p is 1-based.
bool IsSeparator(std::string_view line, int p);
// The highest line from ArrayTop down to 1 that is not empty; 0 when all are.
int16_t FindLastLine(const Editor& ed);
// The ruler mark above text column c: its tens digit at multiples of 10, a cross at fives, else a
// down-pointing T.
char RulerMark(int c);
void BuildRulerRows(EditorState& s);
// The ruler marks over text columns first to first + width - 1.
std::string RulerText(const EditorState& s, int first, int width);

// Makes `text` line n, moving the lines from n to LastLine down by one (by exchanging elements).
void InsertLine(Editor& ed, std::string text, int n);
// Removes line n, moving the lines below it up by one; the freed element LastLine becomes empty.
void DeleteLine(Editor& ed, int n);

}  // namespace okapi::editor
