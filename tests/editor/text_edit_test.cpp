#include "editor/text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "tests/support/case_table.h"

namespace okapi::editor {
namespace {

using test_support::EachCase;

constexpr uint8_t kDownScan = 80;
constexpr uint8_t kRightScan = 77;
constexpr uint8_t kEndScan = 79;
const KeyString kDown = Extended(kDownScan);
const KeyString kEnd = Extended(kEndScan);

using TextEditTest = EditorScreenTest;

TEST_F(TextEditTest, OpenDrawsTheWindowAndReturnsAtOnceForPolling) {
  Open({"first line", "second"});
  EXPECT_EQ(action, kPoll);
  EXPECT_TRUE(key.empty());
  EXPECT_EQ(params.TopRow, 2);
  EXPECT_EQ(params.LeftCol, 2);
  EXPECT_EQ(params.Rows, 22);
  EXPECT_EQ(params.Width, 78);
  EXPECT_EQ(params.LastLine, 2);
  EXPECT_EQ(AreaRow(0), Expected(1));
  EXPECT_EQ(AreaRow(1), Expected(2));
  EXPECT_EQ(fake.AttrAt(2, 2), 23);
  // Border: corners, ruler, scroll bars and the figures.
  EXPECT_EQ(fake.CharAt(1, 1), 4);
  EXPECT_EQ(fake.CharAt(1, 80), 18);
  EXPECT_EQ(fake.AttrAt(1, 1), 23 + 8);
  EXPECT_EQ(fake.CharAt(1, 2), 194);  // ruler above column 1
  EXPECT_EQ(fake.CharAt(1, 6), 197);  // column 5
  EXPECT_EQ(fake.CharAt(1, 11), '1');
  EXPECT_EQ(fake.AttrAt(1, 11), 112);
  EXPECT_EQ(fake.CharAt(2, 1), 179);
  EXPECT_EQ(fake.CharAt(2, 80), 30);
  EXPECT_EQ(fake.CharAt(3, 80), 8);  // the thumb on its first track cell
  EXPECT_EQ(fake.CharAt(23, 80), 31);
  EXPECT_EQ(fake.CharAt(24, 1), 192);
  EXPECT_EQ(fake.Text(24, 2, 8), "   1:  1");
  EXPECT_EQ(fake.AttrAt(24, 2), 63);
  EXPECT_EQ(fake.AttrAt(24, 6), 48);
  EXPECT_EQ(fake.CharAt(24, 10), 17);
  EXPECT_EQ(fake.CharAt(24, 11), 8);
  EXPECT_EQ(fake.CharAt(24, 79), 16);
  EXPECT_EQ(fake.CharAt(24, 80), 4);
  EXPECT_EQ(fake.video.GetCursor(0).dh_row, 1);  // cursor on line 1, column 1
  EXPECT_EQ(fake.video.GetCursor(0).dl_column, 1);
}

TEST_F(TextEditTest, OpenClampsTheWindowToTheScreen) {
  Open({"a"}, 50, 40, 200);
  EXPECT_EQ(params.Rows, 23);
  EXPECT_EQ(params.Width, 78);
  Close();
  Open({"a"}, 50, 1, 2);
  EXPECT_EQ(params.Rows, 3);
  EXPECT_EQ(params.Width, 11);
}

TEST_F(TextEditTest, InsertStateZeroStartsInInsertMode) {
  Open({"ab"});
  EXPECT_EQ(params.InsertState, -1);
  Press("x");
  EXPECT_EQ(lines[1], "xab");
  Press(Extended(82));  // Ins
  EXPECT_EQ(params.InsertState, 1);
  Press("y");
  EXPECT_EQ(lines[1], "xyb");
}

TEST_F(TextEditTest, KeysTheEditorDoesNotUseGoToTheCaller) {
  Open({"ab"});
  const KeyString keys[] = {"\x1b", Extended(31), "\x01"};
  for (const KeyString& k : EachCase(keys, std::identity{})) {
    Press(k);
    EXPECT_EQ(params.KeyUnused, -1);
    EXPECT_EQ(lines[1], "ab");
    EXPECT_EQ(action, kPoll);
  }
  Press("");
  EXPECT_EQ(params.KeyUnused, 0);
}

TEST_F(TextEditTest, LowStringSpaceBeepsAfterATypedKeyAndClearsOnTheNextCall) {
  Open({"ab"});
  fake.strings.string_capacity =
      static_cast<int32_t>(fake.strings.StringsUsed()) + kLowMemoryThreshold;
  Press("c");  // one byte more: below the threshold
  EXPECT_EQ(params.ErrorCode, 1);
  EXPECT_EQ(lines[1], "cab");  // the key was applied
  bool speaker_on = false;
  for (const auto& [port, value] : fake.port_writes) speaker_on |= port == 0x61 && (value & 3) == 3;
  EXPECT_TRUE(speaker_on);
  Press("");
  EXPECT_EQ(params.ErrorCode, 0);
  Press(Extended(kRightScan));  // only one-byte keys are checked
  EXPECT_EQ(params.ErrorCode, 0);
  Close();
  EXPECT_EQ(fake.strings.StringsUsed(), 0);  // the text's charge is given back
}

TEST_F(TextEditTest, CtrlPThenEnterTypesCharacter13) {
  Open({"ab"});
  Press("\x10");
  Press("\r");
  EXPECT_EQ(lines[1], "\rab");
  EXPECT_EQ(params.CurLine, 1);
  Press("\r");  // the next Enter splits again
  EXPECT_EQ(params.CurLine, 2);
}

TEST_F(TextEditTest, CloseRestoresTheWholeScreenAndElementZero) {
  screen.PrintAt("under the editor", 10, 30, 79);
  screen.PrintAt("bottom line", 25, 1, 30);
  std::vector<uint16_t> before;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) before.push_back(fake.CharAt(r, c) | fake.AttrAt(r, c) << 8);
  Open({"text", "more"});
  Press("x");
  Press(kDown);
  Close();
  EXPECT_EQ(action, kOpen);
  std::vector<uint16_t> after;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) after.push_back(fake.CharAt(r, c) | fake.AttrAt(r, c) << 8);
  EXPECT_EQ(after, before);
  EXPECT_EQ(lines[0], "element zero");
}

TEST_F(TextEditTest, AScrollMovesTheScreenAndDrawsOnlyTheNewRow) {
  std::vector<std::string> text;
  for (int n = 1; n <= 40; ++n) text.push_back("line " + std::to_string(n));
  Open(text);
  params.CurLine = 22;  // the window's last row, as the caller may preset it
  Press("");
  screen.FillAttr(5, 2, 5, 79, 99);  // a mark on the row of line 4
  Press(kDown);
  EXPECT_EQ(params.TopLine, 2);
  EXPECT_EQ(fake.AttrAt(4, 2), 99);  // moved up one row with its line
  EXPECT_EQ(fake.Text(4, 2, 6), "line 4");
  for (int k = 0; k < params.Rows; ++k) EXPECT_EQ(AreaRow(k), Expected(params.TopLine + k)) << k;
  EXPECT_EQ(fake.Text(24, 2, 4), "  23");
}

TEST_F(TextEditTest, AWaitingRepeatOfTheSameArrowMovesTwoSteps) {
  Open({"a", "b", "c", "d"});
  fake.keyboard.Store({0, kDownScan});
  Press(kDown);
  EXPECT_EQ(params.CurLine, 3);
  EXPECT_TRUE(key.empty());  // the repeat was taken
  fake.keyboard.Store({0, kRightScan});
  Press(kDown);
  EXPECT_EQ(params.CurLine, 4);
  EXPECT_EQ(key, Extended(kRightScan));  // another key is left for the next call
}

TEST_F(TextEditTest, APastedEnterKeepsThePastedIndentation) {
  Open({"    if x"});
  Press(kEnd);
  for (char c : std::string("\r  y\r")) fake.keyboard.Store({static_cast<uint8_t>(c), 0}, true);
  Press("");
  while (!key.empty()) Press(key);
  EXPECT_EQ(lines[1], "    if x");
  EXPECT_EQ(lines[2], "  y");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(params.CurLine, 3);
  EXPECT_EQ(params.CurCol, 1);
  // A typed Enter indents as before.
  Press(Extended(72));
  Press("\r");
  EXPECT_EQ(params.CurCol, 3);
}

// Counts the times the speaker was switched on.
int Beeps(const platform::FakeMachine& machine) {
  int beeps = 0;
  for (const auto& [port, value] : machine.port_writes) beeps += port == 0x61 && (value & 3) == 3;
  return beeps;
}

// A paste that fills the text stops there with one beep: the rest of it is dropped, never glued
// onto the last line, and the keys typed after it are taken as usual.
TEST_F(TextEditTest, APasteThatFillsTheTextDropsTheRestWithOneBeep) {
  Open({"first"}, 6);
  std::string paste;
  for (int i = 1; i <= 12; ++i) paste += "P" + std::to_string(i) + "\r";
  size_t stored = 0;
  Press("");
  while (stored < paste.size() || !key.empty() || fake.keyboard.Count() > 0) {
    // The terminal keeps delivering the paste as the buffer takes it.
    while (stored < paste.size() &&
           fake.keyboard.Store({static_cast<uint8_t>(paste[stored]), 0}, true)) {
      ++stored;
    }
    Press(key);
  }
  EXPECT_EQ(lines, (LineArray{"element zero", "P1", "P2", "P3", "P4", "P5", "first"}));
  EXPECT_EQ(Beeps(fake), 1);
  fake.keyboard.Store({'x', 0});
  Press("");
  while (!key.empty()) Press(key);
  EXPECT_EQ(lines[6], "xfirst");

  // Enter and Ctrl+N at a full text beep too.
  fake.port_writes.clear();
  Press("\r");
  EXPECT_EQ(Beeps(fake), 1);
  Press("\x0e");
  EXPECT_EQ(Beeps(fake), 2);
  EXPECT_EQ(lines, (LineArray{"element zero", "P1", "P2", "P3", "P4", "P5", "xfirst"}));
}

TEST_F(TextEditTest, TrailingBlanksGoOnlyFromTheLineThatWasEdited) {
  Open({"ab", "kept  ", "cd"});
  Press(kEnd);
  Press(" ");
  Press(" ");
  EXPECT_EQ(lines[1], "ab  ");
  Press(kDown);
  EXPECT_EQ(lines[1], "ab");
  Press(kDown);
  EXPECT_EQ(lines[2], "kept  ");
}

TEST_F(TextEditTest, CtrlYOnAnEditedLineLeavesTheLineThatMovesUpAlone) {
  Open({"ab", "keep  ", "x"});
  Press(kEnd);
  Press(" ");
  Press("\x19");  // Ctrl-Y
  EXPECT_EQ(lines[1], "keep  ");
  Press(kDown);
  EXPECT_EQ(lines[1], "keep  ");
  EXPECT_EQ(AreaRow(0), Expected(1));
  EXPECT_EQ(AreaRow(1), Expected(2));
}

TEST_F(TextEditTest, TypingRedrawsTheTailAndTheFigures) {
  Open({"abcdef"});
  Press(Extended(kRightScan));
  Press(Extended(kRightScan));
  Press("X");
  EXPECT_EQ(AreaRow(0), Expected(1));
  EXPECT_EQ(fake.Text(24, 7, 3), "  4");
  EXPECT_EQ(fake.CharAt(24, 11), 176);  // 68 x 4 / 256 = 1: the thumb moved one cell
  EXPECT_EQ(fake.CharAt(24, 12), 8);
}

TEST_F(TextEditTest, ALongLineScrollsTheRulerAndCutsTheColumnFigure) {
  Open({std::string(1200, 'a')});
  Press(kEnd);
  EXPECT_EQ(params.CurCol, 1201);
  EXPECT_EQ(params.FirstCol, 1124);
  EXPECT_EQ(fake.Text(24, 7, 3), "120");
  EXPECT_EQ(fake.CharAt(24, 78), 8);  // the last track cell
  EXPECT_EQ(fake.CharAt(24, 79), 16);
  EXPECT_EQ(fake.CharAt(1, 2 + 1130 - 1124), '3');  // column 1130
  EXPECT_EQ(AreaRow(0), Expected(1));
}

TEST_F(TextEditTest, AnEmptyArrayOpensAndLeavesEveryKeyToTheCaller) {
  lines.assign(1, "zero");
  params = {};
  params.Rows = 5;
  params.Width = 20;
  console.Locate(1, 1);
  action = kOpen;
  editor.EditorEntry(lines, key, action, params);
  Press("a");
  EXPECT_EQ(params.KeyUnused, -1);
  Press("\r");
  Press(kDown);
  EXPECT_EQ(lines, LineArray{"zero"});
  Close();
}

}  // namespace
}  // namespace okapi::editor

namespace okapi::editor {
namespace {

// Records the attribute of one cell at every tick of the machine.
class WatchingMachine : public platform::FakeMachine {
 public:
  void ServiceInterrupts() override {
    seen.push_back(AttrAt(row, column));
    FakeMachine::ServiceInterrupts();
  }
  int row = 1;
  int column = 1;
  std::vector<uint8_t> seen;
};

TEST(CtrlY, TheLineShowsHighlightedForATickBeforeItGoes) {
  WatchingMachine fake;
  probes::DisplayAdapter adapter{fake};
  ui::Mouse mouse{fake};
  ui::Screen screen{fake, adapter, mouse};
  ui::Console console{fake};
  TextEdit editor{fake, adapter, screen, mouse, console};
  LineArray lines = MakeLines({"a", "b", "c"}, 10);
  EditParams params;
  params.Rows = 10;
  params.Width = 30;
  params.TabWidth = 8;
  params.TextAttr = 23;
  params.Framed = kTrue;
  console.Locate(1, 1);
  KeyString key;
  int16_t action = kOpen;
  editor.EditorEntry(lines, key, action, params);
  fake.row = 2;  // line 1
  fake.column = 2;
  fake.seen.clear();
  key = "\x19";
  editor.EditorEntry(lines, key, action, params);
  EXPECT_NE(std::find(fake.seen.begin(), fake.seen.end(), 112), fake.seen.end());
  EXPECT_EQ(fake.AttrAt(2, 2), 23);  // redrawn in the text attribute afterwards
  EXPECT_EQ(fake.CharAt(2, 2), 'b');
}

}  // namespace
}  // namespace okapi::editor
