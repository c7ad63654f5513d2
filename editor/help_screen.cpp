/*
 * Draws a fixed help text in a double-lined box with a shadow, then turns its pages until a key or
 * a left click closes it. HelpText builds the 34 lines once from Framed and Border, each
 * kHelpLineLength cells wide. ShowHelp saves the screen under the box and its shadow, draws the
 * borders and first page through DrawLines, and then loops, peeking at keys and reading mouse
 * presses. A page turn redraws only the page lines, so both borders and the page indicator stay as
 * first drawn. The saved cells are put back on every way out of the loop.
 */
#include "editor/help_screen.h"

#include <string_view>
#include <vector>

#include "platform/pc_keys.h"
#include "ui/keyboard.h"

namespace okapi::editor {

namespace {

constexpr char kDoubleUpperLeft = static_cast<char>(201);
constexpr char kDoubleUpperRight = static_cast<char>(187);
constexpr char kDoubleLowerLeft = static_cast<char>(200);
constexpr char kDoubleLowerRight = static_cast<char>(188);
constexpr char kDoubleHorizontal = static_cast<char>(205);
constexpr char kDoubleVertical = static_cast<char>(186);
constexpr char kRightTee = static_cast<char>(181);  // double line meeting a single one
constexpr char kLeftTee = static_cast<char>(198);
constexpr char kPageMark = 18;  // up-down arrow: the last line of a page
constexpr std::string_view kBlankBody = "                                                       ";

// The box: rows 2 to 11, columns 22 to 78, in black on light grey; a shadow right of and below
// it; the page indicator in the right border's last cell.
constexpr int16_t kTopRow = 2;
constexpr int16_t kLeftCol = 22;
constexpr int16_t kBottomRow = 11;
constexpr int16_t kRightCol = 78;
constexpr int16_t kShadowRow = 12;
constexpr int16_t kShadowLeft = 24;
constexpr int16_t kSaveRight = 80;
constexpr int16_t kBoxAttr = 112;
constexpr int16_t kShadowAttr = 8;
constexpr int16_t kIndicatorAttr = 240;
constexpr int kPageLines = 8;
constexpr int kPageCells = 56;  // the right border stays as first drawn
constexpr int kPageStarts[] = {2, 11, 19, 27};

namespace keys = platform::keys;

constexpr int16_t kLeftButton = 1;

// One text line: a vertical border, the body, and `right`, which is the border again or the page
// mark on a page's last line. A body of kHelpLineLength - 2 cells fills the box's width.
std::string Framed(std::string_view body, char right) {
  std::string line(1, kDoubleVertical);
  line += body;
  line += right;
  return line;
}

// A horizontal border with the title set between two tees. The corners and tees take 4 cells, and
// `rest` pads the line to kHelpLineLength. For the top border, 57 - 4 - 23 - 6 leaves 24 cells
// after " Help ".
std::string Border(char left, int run, std::string_view title, char right) {
  const int rest = kHelpLineLength - 4 - run - static_cast<int>(title.size());
  std::string line(1, left);
  line.append(static_cast<size_t>(run), kDoubleHorizontal);
  line += kRightTee;
  line += title;
  line += kLeftTee;
  line.append(static_cast<size_t>(rest), kDoubleHorizontal);
  line += right;
  return line;
}

// Steps cyclically through kPageStarts, so `page` must be one of them: the search stops only on a
// match. Adding kPages keeps the index non-negative for a step of -1. From page 2, (0 - 1 + 4) % 4
// = 3 gives 27; from 27, a step of 1 wraps back to 2.
int NextPage(int page, int step) {
  constexpr int kPages = 4;
  int k = 0;
  while (kPageStarts[k] != page) ++k;
  return kPageStarts[(k + step + kPages) % kPages];
}

}  // namespace

// A function-local static: built on the first call, after which the same array is returned.
const std::array<std::string, kHelpLines>& HelpText() {
  static const std::array<std::string, kHelpLines> kText = {
      Border(kDoubleUpperLeft, 23, " Help ", kDoubleUpperRight),
      Framed(" Home/End        - Move cursor to start/end of line    ", kDoubleVertical),
      Framed(" Ctrl-Home/End   - Move cursor to top/bottom of screen ", kDoubleVertical),
      Framed(" PgUp/PgDn       - Display previous/next page          ", kDoubleVertical),
      Framed(" Ctrl-PgUp/PgDn  - Display first/last page             ", kDoubleVertical),
      Framed(" Ctrl-Left/Right - Move cursor by whole words          ", kDoubleVertical),
      Framed(" Ctrl-Y          - Delete the current line             ", kDoubleVertical),
      Framed(" Ctrl-N          - Insert a new line above             ", kDoubleVertical),
      Framed(" Escape          - Exit edit window                    ", kPageMark),
      Border(kDoubleLowerLeft, 13, " Press Escape to exit help ", kDoubleLowerRight),
      Framed(kBlankBody, kDoubleVertical),
      Framed(" Use the Shift-Cursor keys to begin a block operation. ", kDoubleVertical),
      Framed(" To mark a column use Shift-Right and then Shift-Down. ", kDoubleVertical),
      Framed(" Once a block has been marked, pressing Ctrl Ins will  ", kDoubleVertical),
      Framed(" capture it into the Paste buffer.  If Shift Delete is ", kDoubleVertical),
      Framed(" pressed, the block will be captured and then deleted. ", kDoubleVertical),
      Framed(" Use Shift-Ins to paste the block at a new location.   ", kDoubleVertical),
      Framed(kBlankBody, kPageMark),
      Framed(kBlankBody, kDoubleVertical),
      Framed(" To mark a block with the mouse, simply position the   ", kDoubleVertical),
      Framed(" mouse cursor at the beginning of the block and press  ", kDoubleVertical),
      Framed(" the left button.  While the button is down the cursor ", kDoubleVertical),
      Framed(" may be moved in any direction.  If the mouse is first ", kDoubleVertical),
      Framed(" moved up or down, marking is in \"sentence\" mode.  To  ", kDoubleVertical),
      Framed(" mark a block in column mode move left or right first. ", kDoubleVertical),
      Framed(kBlankBody, kPageMark),
      Framed(" The text may be scrolled either by sliding the scroll ", kDoubleVertical),
      Framed(" bar diamonds at the bottom and right, or by pressing  ", kDoubleVertical),
      Framed(" on the arrow icons near the bottom right corner.  The ", kDoubleVertical),
      Framed(" window may be resized by pressing on the lower right  ", kDoubleVertical),
      Framed(" or top left corners, and then moving the mouse.  The  ", kDoubleVertical),
      Framed(" right margin may be changed by pressing on the right  ", kDoubleVertical),
      Framed(" margin icon at the top of the screen, and then moving ", kDoubleVertical),
      Framed(" it to the desired new position.                       ", kPageMark),
  };
  return kText;
}

// Lines are numbered from 1, so line first + k sits at element first + k - 1. Each line is cut to
// `cells` and printed at column 22 in the box's colours, with the mouse pointer hidden around the
// writes.
void HelpScreen::DrawLines(int first, int count, int row, int cells) {
  const auto& text = HelpText();
  mouse_.MouseHide();
  for (int k = 0; k < count; ++k) {
    std::string line =
        text[static_cast<size_t>(first + k - 1)].substr(0, static_cast<size_t>(cells));
    screen_.PrintAt(line, static_cast<int16_t>(row + k), kLeftCol, kBoxAttr);
  }
  mouse_.MouseShow();
}

void HelpScreen::ShowHelp(EditParams& p, MouseGrab& grab) {
  // Rows 2 to 12 and columns 22 to 80 cover the box and its shadow, so ScreenRestore brings back
  // every cell this function touches.
  std::vector<int16_t> saved(
      static_cast<size_t>(ui::CellCount(kTopRow, kLeftCol, kShadowRow, kSaveRight)));
  screen_.ScreenSave(kTopRow, kLeftCol, kShadowRow, kSaveRight, saved);
  console_.Locate(kTopRow, kLeftCol);
  console_.HideCursor();
  DrawLines(1, kBottomRow - kTopRow + 1, kTopRow, kHelpLineLength);
  // The shadow changes only attributes: two columns right of the box from row 3 down, and row 12
  // from column 24.
  screen_.FillAttr(kTopRow + 1, kRightCol + 1, kBottomRow, kSaveRight, kShadowAttr);
  screen_.FillAttr(kShadowRow, kShadowLeft, kShadowRow, kSaveRight, kShadowAttr);
  // Row 10, column 78 is the right border's cell on each page's last row; the 56-cell page redraws
  // never reach it.
  console_.Locate(kBottomRow - 1, kRightCol);
  screen_.PrintAtCursor(std::string(1, kPageMark), kIndicatorAttr);
  console_.Locate(kTopRow + 1, kLeftCol);

  int page = kPageStarts[0];
  while (true) {
    // Peeking leaves the key in the buffer. Only the keys the box uses are taken, so any other key
    // is still waiting for the editor after the break.
    const int16_t code = ui::KeyPeek(machine_);
    int step = 0;
    if (code == keys::Code(keys::kUp) || code == keys::Code(keys::kPgUp)) {
      step = -1;
    } else if (code == keys::Code(keys::kDown) || code == keys::Code(keys::kPgDn)) {
      step = 1;
    } else if (code == keys::Code(keys::kEscape)) {
      ui::InKey(machine_);
      break;
    } else if (code != 0) {
      break;  // the editor takes this key next
    }
    if (step != 0) {
      ui::InKey(machine_);
      page = NextPage(page, step);
      // Only the eight page lines are redrawn, from row 3, 56 cells wide.
      DrawLines(page, kPageLines, kTopRow + 1, kPageCells);
    }
    int16_t status = 0, x = 0, y = 0;
    // Any left press closes the box and is counted in MouseClicks. The press may still be held
    // when the editor resumes, so the grab is told to ignore the button until it is released.
    mouse_.MousePresses(kLeftButton, status, p.MouseClicks, x, y);
    if (p.MouseClicks != 0) {
      grab.ignore_until_release = true;
      break;
    }
    ui::WaitForInput(machine_);
  }
  screen_.ScreenRestore(kTopRow, kLeftCol, kShadowRow, kSaveRight, saved);
}

}  // namespace okapi::editor
