/*
 * Runs the editor one call at a time: the caller opens it, polls it with keys and closes it.
 * Opening clamps the window's size and place, saves the whole screen and draws the frame. Each
 * later pass applies the key passed in and updates the screen. It then takes the next key, or a
 * mouse action when no key waits, back into `key`, after block marking has seen it. State lives in
 * state_ between calls, and the text's bytes are charged to the string space and returned on
 * close.
 */
#include "editor/text_edit.h"

#include <algorithm>
#include <limits>

#include "editor/block_marking.h"
#include "editor/cursor_movement.h"
#include "editor/line_editing.h"
#include "editor/window_layout.h"
#include "platform/pc_keys.h"

namespace okapi::editor {

namespace {

int16_t I16(int value) {
  return static_cast<int16_t>(value);
}

namespace keys = platform::keys;

// The smallest window: 3 text rows by 11 columns.
constexpr int16_t kMinRows = 3;
constexpr int16_t kMinWidth = 11;
constexpr int kScreenColumns = 80;
// The tab stop is lowered to 255 - TabWidth; a wider distance would put it left of column 1.
constexpr int16_t kMaxTabWidth = 254;

bool IsCgaLike(int16_t monitor) {
  return monitor == probes::kCga || monitor == probes::kEgaColor ||
         monitor == probes::kEgaCgaMonitor;
}

}  // namespace

// ErrorCode is cleared on every call. A close leaves action at kOpen, so the next call opens anew;
// a poll while closed does nothing.
void TextEdit::EditorEntry(LineArray& lines, KeyString& key, int16_t& action, EditParams& params) {
  Editor ed{lines, params, state_};
  params.ErrorCode = 0;
  if (action == kOpen) StartUp(ed);
  if (action == kClose) {
    if (state_.open) ShutDown(ed);
    action = kOpen;
    return;
  }
  if (!state_.open) return;
  if (action == kOpen) Refresh(ed);
  KeyLoopPass(ed, key, action);
}

void TextEdit::StartUp(Editor& ed) {
  auto& p = ed.p;
  auto& s = ed.s;
  s.work = ScreenWork{};
  // Tab and ShiftTab divide by the tab width, so it must be at least 1.
  p.TabWidth = std::clamp(p.TabWidth, int16_t{1}, kMaxTabWidth);
  // A positive InsertState starts in overtype mode, zero or below in insert mode. KeyLoopPass
  // writes InsertMode back, so the next open keeps the mode.
  s.InsertMode = p.InsertState > 0 ? kOvertype : kInsert;
  s.LowestCharCode = kTypedCharFloor;
  s.shown_line = s.shown_col = 0;
  s.taken_key.clear();
  s.taken_pasted = false;
  s.mark = MarkingState{};
  s.beep_owed = false;
  // Drops any mouse grab left from an earlier session.
  mouse_control_.Reset(s);
  BuildRulerRows(s);

  s.CursorBottomLine = IsCgaLike(adapter_.AdapterType()) ? 7 : 12;
  console_.HideCursor();
  display_.SetCursorShape(s, kOvertype);

  s.MouseCellHeight = 8;
  int16_t mode = 0, page = 0, page_size = 0, screen_rows = 0, columns = 0;
  screen_.VideoState(mode, page, page_size, screen_rows, columns);
  s.ScreenRows = screen_rows;
  const auto version = machine_.GetVersion();
  if (s.ScreenRows == 50 && version.al_major == 10 && version.ah_minor == 0) {
    s.MouseCellHeight = 7;
  }

  // The screen cursor marks the border's top-left corner; it is kept where the smallest window
  // still fits on the screen.
  const auto cursor = machine_.video.GetCursor(static_cast<uint8_t>(page));
  // The corner is moved in so the smallest window still fits, and Rows and Width are then cut to
  // what is left. With 25 rows and the cursor on row 24, r = min(25, 21) = 21, TopRow is 22 and
  // Rows becomes 3. With the cursor in column 79, c = min(80, 68) = 68, LeftCol is 69 and Width
  // becomes 11.
  const int r = std::min(cursor.dh_row + 1, s.ScreenRows - kMinRows - 1);
  const int c = std::min(cursor.dl_column + 1, kScreenColumns - 1 - kMinWidth);
  p.TopRow = I16(r + 1);
  p.LeftCol = I16(c + 1);
  p.Rows = I16(std::min(std::max<int>(p.Rows, kMinRows), s.ScreenRows - r - 1));
  p.Width = I16(std::min(std::max<int>(p.Width, kMinWidth), kScreenColumns - 1 - c));
  const WindowLayout w = LayoutOf(p);
  s.OuterTop = I16(w.top);
  s.OuterLeft = I16(w.left);
  s.OuterBottom = I16(w.bottom);
  s.OuterRight = I16(w.right);

  // The whole screen is saved, so ShutDown restores it however the window was later moved or
  // resized.
  s.ScreenSaveBuffer.assign(static_cast<size_t>(s.ScreenRows) * kScreenColumns, 0);
  screen_.ScreenSave(1, 1, s.ScreenRows, kScreenColumns, s.ScreenSaveBuffer);

  // Lines are numbered 1 to ArrayTop, so an empty array gives 0. The clamp keeps the count within
  // int16_t.
  s.ArrayTop = I16(std::clamp<size_t>(ed.lines.size(), 1, std::numeric_limits<int16_t>::max()) - 1);
  p.FirstCol = std::max<int16_t>(p.FirstCol, 1);
  p.CurCol = std::max<int16_t>(p.CurCol, 1);
  p.TopLine = std::max<int16_t>(p.TopLine, 1);
  // CurLine stays at least 1 even when ArrayTop is 0.
  p.CurLine = std::clamp<int16_t>(p.CurLine, 1, std::max<int16_t>(s.ArrayTop, 1));
  EnsureCursorVisible(ed);
  s.open = true;
}

void TextEdit::Refresh(Editor& ed) {
  auto& p = ed.p;
  auto& s = ed.s;
  p.LastLine = FindLastLine(ed);
  s.RulerRows[1] = s.RulerRows[0];
  int16_t fg = 0, bg = 0;
  ui::SplitAttr(p.TextAttr, fg, bg);
  s.FrameAttr = I16(p.TextAttr + (fg < 8 ? 8 : 0));
  // The highlight attribute always differs from the text's: 7 for text in 112, else 112.
  s.HighlightAttr = p.TextAttr == 112 ? 7 : 112;
  // Charged before drawing, so the string space counts the lines just received.
  ChargeText(ed);
  display_.DrawFrame(ed);
  display_.SetCursorShape(s, s.InsertMode);
}

void TextEdit::KeyLoopPass(Editor& ed, KeyString& key, int16_t& action) {
  auto& p = ed.p;
  auto& s = ed.s;
  display_.PlaceCursor(ed);
  p.KeyUnused = 0;
  // ScreenUpdate compares against this line to trim it once the key has moved the cursor off it
  // after an edit.
  s.key_start_line = p.CurLine;
  if (s.ArrayTop < 1 && !key.empty()) {
    p.KeyUnused = kTrue;  // an array without lines has nothing to edit
  } else if (key.size() == 1) {
    // A one-byte key counts as pasted when it equals the key TakeKey last took and the keyboard
    // marked that one as pasted.
    const bool pasted = key == s.taken_key && s.taken_pasted;
    OneByteKey(ed, static_cast<uint8_t>(key[0]), pasted);
    ChargeText(ed);
    if (machine_.strings.FreeStringSpace() < kLowMemoryThreshold) {
      console_.Beep();
      p.ErrorCode = 1;
      if (pasted) machine_.keyboard.DropPaste();  // one signal, not one for each key left
    }
  } else if (key.size() == 2) {
    TwoByteKey(ed, static_cast<uint8_t>(key[1]), key);
  }
  ScreenUpdate(ed, !key.empty());
  // On the opening call the passed key is handled but no new key is taken; action becomes kPoll
  // for the calls that follow.
  if (action == kOpen) {
    key.clear();
    action = kPoll;
    p.InsertState = s.InsertMode;
    return;
  }
  TakeKey(key);
  // A key taken from the keyboard is never replaced by a mouse action: the mouse is read at the
  // next pass, its presses kept by the driver meanwhile.
  if (key.empty()) {
    mouse_control_.PollMouse(ed, key);
  } else {
    p.MouseClicks = 0;
  }
  // Block marking sees every new key, a mouse key included, before the caller gets it.
  if (!key.empty()) BlockKeysFor(ed, key);
  p.InsertState = s.InsertMode;
}

// BlockKeys gets the Shift and NumLock state and may ask for a beep through beep_owed, which is
// paid once here. The text is charged again because a block operation may change its size.
void TextEdit::BlockKeysFor(Editor& ed, KeyString& key) {
  const ShiftState held{ui::ShiftDown(machine_) != 0, ui::NumLockOn(machine_) != 0};
  BlockKeys(ed, key, held, machine_.strings);
  if (ed.s.beep_owed) {
    console_.Beep();
    ed.s.beep_owed = false;
  }
  ChargeText(ed);
}

void TextEdit::OneByteKey(Editor& ed, uint8_t c, bool pasted) {
  auto& s = ed.s;
  // A paste goes on only while the text has room for its lines: once it is full the rest of the
  // paste is dropped at once with one beep, so no pasted line is cut or glued onto another.
  const bool full = c == keys::kEnter.ascii
                        ? EnterMeetsFullText(ed)
                        : s.InsertMode == kInsert && ed.p.LastLine >= s.ArrayTop;
  if (pasted && full) {
    console_.Beep();
    ed.p.ErrorCode = 1;
    machine_.keyboard.DropPaste();
    return;
  }
  // Right after Ctrl-P, LowestCharCode is 0, so the next byte is typed whatever it is; the floor
  // is then put back.
  if (c >= s.LowestCharCode) {
    TypeCharacter(ed, c);
    s.LowestCharCode = kTypedCharFloor;
    return;
  }
  switch (c) {
    case keys::kBackspace.ascii:
      Backspace(ed);
      break;
    case keys::kEnter.ascii:
      // Enter still runs, and when the text is full it splits nothing but may still move the
      // cursor down.
      if (full) {  // at a full text Enter beeps
        console_.Beep();
        ed.p.ErrorCode = 1;
      }
      Enter(ed, pasted);
      break;
    case keys::kTab.ascii:
      Tab(ed);
      break;
    case keys::kCtrlY.ascii:
      DeleteCursorLine(ed);
      break;
    case keys::kCtrlN.ascii:
      // This is the same test InsertEmptyLine uses to refuse, so the beep comes with a call that
      // does nothing.
      if (ed.p.LastLine == s.ArrayTop && ed.p.CurLine <= ed.p.LastLine) {
        console_.Beep();
        ed.p.ErrorCode = 1;
      }
      InsertEmptyLine(ed);
      break;
    case keys::kCtrlP.ascii:
      LiteralNext(ed);
      break;
    default:
      ed.p.KeyUnused = kTrue;
      break;  // Escape and the rest go to the caller
  }
}

void TextEdit::TwoByteKey(Editor& ed, uint8_t scan, KeyString& key) {
  switch (scan) {
    case keys::kUp.scan:
      CursorUp(ed, ArrowSteps(scan, key));
      break;
    case keys::kDown.scan:
      CursorDown(ed, ArrowSteps(scan, key));
      break;
    case keys::kLeft.scan:
      // Left stops at column 1 and Right at kMaxLineLength.
      if (ed.p.CurCol > 1) CursorLeft(ed, ArrowSteps(scan, key));
      break;
    case keys::kRight.scan:
      if (ed.p.CurCol < kMaxLineLength) CursorRight(ed, ArrowSteps(scan, key));
      break;
    case keys::kCtrlLeft.scan:
      WordLeft(ed);
      break;
    case keys::kCtrlRight.scan:
      WordRight(ed);
      break;
    case keys::kHome.scan:
      Home(ed);
      break;
    case keys::kEnd.scan:
      End(ed);
      break;
    case keys::kCtrlHome.scan:
      WindowTop(ed);
      break;
    case keys::kCtrlEnd.scan:
      WindowBottom(ed);
      break;
    case keys::kPgUp.scan:
      PageUp(ed);
      break;
    case keys::kPgDn.scan:
      PageDown(ed);
      break;
    case keys::kCtrlPgUp.scan:
      StartOfText(ed);
      break;
    case keys::kCtrlPgDn.scan:
      EndOfText(ed);
      break;
    case keys::kIns.scan:
      ToggleInsert(ed);
      display_.SetCursorShape(ed.s, ed.s.InsertMode);
      break;
    case keys::kDel.scan:
      DeleteKey(ed);
      break;
    case keys::kShiftTab.scan:
      ShiftTab(ed);
      break;
    case keys::kF1.scan:
      // The help box gets the grab so a press that closes it is ignored until it is released.
      help_.ShowHelp(ed.p, ed.s.grab);
      break;
    default:
      ed.p.KeyUnused = kTrue;
      break;  // Alt+S for the caller, the inert key and the mouse keys among them
  }
}

// If the next waiting key is the same arrow, it is taken too and the move is doubled; TakeKey also
// records it as the last key taken. Otherwise the waiting key stays for the next pass.
int TextEdit::ArrowSteps(uint8_t scan, KeyString& key) {
  if (ui::KeyPeek(machine_) != keys::Code(keys::Extended(scan))) return 1;
  TakeKey(key);
  return 2;
}

void TextEdit::ScreenUpdate(Editor& ed, bool key_handled) {
  auto& p = ed.p;
  auto& s = ed.s;
  // Trailing blanks are trimmed only once the cursor is on a different line than at the key's
  // start, and only if that line was edited.
  if (p.CurLine != s.key_start_line && s.LineDirty) {
    if (s.key_start_line >= 1 && s.key_start_line <= s.ArrayTop) {
      TrimTrailingBlanks(ed.MutableLine(s.key_start_line));
    }
    s.LineDirty = false;
  }
  display_.ApplyScreenWork(ed);
  // Once marking has ended, one redraw takes the highlight away.
  if (s.RedrawAll || (!s.mark.Marking && p.HighlightShown != 0)) {
    display_.RedrawText(ed);
    s.RedrawAll = false;
    if (!s.mark.Marking) p.HighlightShown = 0;
  }
  // The thumb also moves when LastLine changes under a cursor that stays on its line.
  if (p.CurLine != s.shown_line || LineThumb(p) != s.VScrollPos) display_.ShowLineFigure(ed);
  if (p.CurCol != s.shown_col) display_.ShowColumnFigure(ed);
  if (p.FirstCol != s.ruler_first_col) display_.UpdateRuler(ed);
  display_.PlaceCursor(ed);
  // The block is painted only after a key, and only while marking.
  if (key_handled && s.mark.Marking) display_.PaintBlock(ed);
}

// Restores the saved screen and returns every charged byte; with open false, later polls do
// nothing until the next open.
void TextEdit::ShutDown(Editor& ed) {
  auto& s = ed.s;
  screen_.ScreenRestore(1, 1, s.ScreenRows, kScreenColumns, s.ScreenSaveBuffer);
  s.ScreenSaveBuffer.clear();
  s.RulerRows = {};
  s.LineBuffer.clear();
  display_.SetCursorShape(s, kOvertype);
  machine_.strings.ChargeStrings(-s.charged_bytes);
  s.charged_bytes = 0;
  s.open = false;
}

// The key and whether it came from a paste are kept so the next pass can recognise a pasted key.
void TextEdit::TakeKey(KeyString& key) {
  key = ui::InKey(machine_);
  state_.taken_key = key;
  state_.taken_pasted = !key.empty() && machine_.keyboard.LastTakenPasted();
}

// Charges only the change since the last call. If the lines now total 112 bytes and 100 were
// charged, 12 more are charged; a shrink gives the difference back.
void TextEdit::ChargeText(Editor& ed) {
  int64_t bytes = 0;
  for (int n = 1; n <= ed.s.ArrayTop; ++n) bytes += static_cast<int64_t>(ed.Line(n).size());
  machine_.strings.ChargeStrings(bytes - ed.s.charged_bytes);
  ed.s.charged_bytes = bytes;
}

}  // namespace okapi::editor
