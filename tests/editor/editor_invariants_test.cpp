// Thousands of random keys on random texts: after every key the window holds the cursor, the
// text keeps its shape, and the screen shows the text as it stands.
#include "editor_invariants.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/block_marking.h"
#include "editor/text_edit.h"
#include "editor_fixture.h"
#include "platform/bios_data_area.h"

namespace okapi::editor {
namespace {

// Builds on the whole-editor fixture by opening it on random texts and random window settings and
// then pressing random keys, checking the shared invariants each time against the line array's
// size as it was at open.
class EditorInvariants : public EditorScreenTest {
 protected:
  // ASSERT inside a helper returns only from the helper, so every caller checks HasFatalFailure
  // right after it and leaves the test on the first broken invariant.
  void CheckInvariants(const std::string& where) {
    ASSERT_EQ(BrokenInvariant(fake, editor, lines, params, array_size_), "") << where;
  }

  std::string RandomLine(std::mt19937& rng) {
    static const std::string kChars = "ab .,;  xy(";
    // Most lines are 0 to 12 characters long; a kind of 0 (one draw in 20) makes a line of 240 to
    // 300 characters, longer than any width these tests pick (at most 90), and a kind of 1 forces
    // an empty line.
    int length = std::uniform_int_distribution<int>(0, 12)(rng);
    const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
    if (kind == 0) length = std::uniform_int_distribution<int>(240, 300)(rng);
    if (kind == 1) length = 0;
    std::string line;
    for (int i = 0; i < length; ++i) {
      line.push_back(kChars[std::uniform_int_distribution<size_t>(0, kChars.size() - 1)(rng)]);
    }
    return line;
  }

  // Single control characters, two-byte extended keys and the empty string, which hands the editor
  // no key at all, are all drawn with equal chance.
  KeyString RandomKey(std::mt19937& rng) {
    static const std::vector<KeyString> kKeys = {"\b",
                                                 "\r",
                                                 "\t",
                                                 "\x19",
                                                 "\x0e",
                                                 "\x10",
                                                 "\x1b",
                                                 "a",
                                                 " ",
                                                 ".",
                                                 "z",
                                                 Extended(72),
                                                 Extended(80),
                                                 Extended(75),
                                                 Extended(77),
                                                 Extended(115),
                                                 Extended(116),
                                                 Extended(71),
                                                 Extended(79),
                                                 Extended(119),
                                                 Extended(117),
                                                 Extended(73),
                                                 Extended(81),
                                                 Extended(132),
                                                 Extended(118),
                                                 Extended(82),
                                                 Extended(83),
                                                 Extended(15),
                                                 Extended(59),
                                                 Extended(31),
                                                 ""};
    return kKeys[std::uniform_int_distribution<size_t>(0, kKeys.size() - 1)(rng)];
  }

  // Writes each byte in decimal followed by a comma, so Extended(72) reads "0,72," in a failure
  // message.
  static std::string Describe(const KeyString& k) {
    std::string text;
    for (char c : k) text += std::to_string(static_cast<uint8_t>(c)) + ",";
    return text;
  }

  // The line array's size right after MakeLines; BrokenInvariant fails if the editor grows or
  // shrinks the array.
  size_t array_size_ = 0;
};

TEST_F(EditorInvariants, HoldAfterEveryRandomKey) {
  // A fixed seed makes every run repeat the same texts and keys, so the run and step named in a
  // failure can be reproduced.
  std::mt19937 rng(20261212);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int run = 0; run < 100; ++run) {
    const int array_top = pick(1, 40);
    // The text may fill the whole array or be empty, which leaves every line after element zero
    // blank.
    std::vector<std::string> text(static_cast<size_t>(pick(0, array_top)));
    for (auto& line : text) line = RandomLine(rng);
    // The border's corner goes wherever the console cursor stands, so the window often cannot fit
    // as asked and the open must place it anyway.
    console.Locate(pick(1, 24), pick(1, 80));
    lines = MakeLines(text, array_top);
    array_size_ = lines.size();
    params = {};
    params.Rows = static_cast<int16_t>(pick(0, 30));
    params.Width = static_cast<int16_t>(pick(0, 90));
    params.TabWidth = static_cast<int16_t>(pick(0, 3) == 0 ? pick(-5, 300) : pick(1, 10));
    params.TextAttr = static_cast<int16_t>(pick(0, 255));
    params.CurLine = static_cast<int16_t>(pick(-3, array_top + 5));
    params.CurCol = static_cast<int16_t>(pick(-3, 300));
    params.TopLine = static_cast<int16_t>(pick(-3, array_top + 5));
    params.FirstCol = static_cast<int16_t>(pick(-3, 300));
    params.InsertState = static_cast<int16_t>(pick(-1, 1));
    action = kOpen;
    key.clear();
    editor.EditorEntry(lines, key, action, params);
    CheckInvariants("open of run " + std::to_string(run));
    if (HasFatalFailure()) return;
    for (int step = 0; step < 200; ++step) {
      KeyString k = RandomKey(rng);
      // In one case out of four an extended key also waits in the keyboard buffer, as a held key
      // repeats, so the editor may read it during the same call.
      if (k.size() == 2 && pick(0, 3) == 0) {  // a waiting repeat of the same key
        fake.keyboard.Store({0, static_cast<uint8_t>(k[1])});
      }
      if (k == Extended(59)) fake.keyboard.Store({27, 1});  // the help box closes on Escape
      // Kept so the failure message names the position the key was pressed from, not the one it
      // led to.
      const EditParams before = params;
      Press(k);
      CheckInvariants("run " + std::to_string(run) + " step " + std::to_string(step) + " key " +
                      Describe(k) + " from line " + std::to_string(before.CurLine) + " column " +
                      std::to_string(before.CurCol) + " top " + std::to_string(before.TopLine) +
                      " first " + std::to_string(before.FirstCol));
      if (HasFatalFailure()) return;
      while (fake.keyboard.Count() > 0) fake.keyboard.Take();
    }
    // After closing, the fake machine's string space must use exactly the bytes the editor counts
    // for its paste buffer.
    Close();
    EXPECT_EQ(fake.strings.StringsUsed(), editor.State().paste.string_bytes);
  }
}

// Marking, block commands and the mouse on top of the keys: after every settled event the window
// still holds the cursor and shows the text, the highlight covers exactly the marked block, the
// window stays on the screen and everything outside its border is what was there at open.
class BlockAndMouseInvariants : public EditorInvariants {
 protected:
  // Covers the whole 25 by 80 screen with random printable characters (33 to 126) in attributes 1
  // to 15 by row, then records the cells so later checks can tell what the editor drew.
  void FillScreen(std::mt19937& rng) {
    for (int row = 1; row <= 25; ++row) {
      std::string text;
      for (int col = 1; col <= 80; ++col) {
        text += static_cast<char>(std::uniform_int_distribution<int>(33, 126)(rng));
      }
      screen.PrintAt(text, static_cast<int16_t>(row), 1, static_cast<int16_t>(row % 15 + 1));
    }
    original_ = Cells();
  }
  // Each cell packs its character in the low byte and its attribute in the high byte, row by row,
  // so cell (row, col) sits at index (row - 1) * 80 + col - 1.
  std::vector<uint16_t> Cells() {
    std::vector<uint16_t> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        cells.push_back(fake.CharAt(row, col) | fake.AttrAt(row, col) << 8);
      }
    }
    return cells;
  }

  // The border takes the row above and below the text area and the column left and right of it;
  // all of it must lie on the 25 by 80 screen. For example Rows 22 with TopRow 2 puts the bottom
  // border on row 24, which fits.
  void CheckWindowAndBlock(const std::string& where, bool painted) {
    const auto& p = params;
    ASSERT_GE(p.Rows, 3) << where;
    ASSERT_GE(p.Width, 11) << where;
    ASSERT_GE(p.TopRow - 1, 1) << where;
    ASSERT_LE(p.TopRow + p.Rows, 25) << where;
    ASSERT_GE(p.LeftCol - 1, 1) << where;
    ASSERT_LE(p.LeftCol + p.Width, 80) << where;
    const std::vector<uint16_t> now = Cells();
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        // The border's rectangle is inclusive on all four sides; every cell outside it must still
        // hold what FillScreen left.
        if (row >= p.TopRow - 1 && row <= p.TopRow + p.Rows && col >= p.LeftCol - 1 &&
            col <= p.LeftCol + p.Width) {
          continue;
        }
        const auto at = static_cast<size_t>((row - 1) * 80 + col - 1);
        ASSERT_EQ(now[at], original_[at])
            << where << " outside the window at " << row << "," << col;
      }
    }
    EditorState state = editor.State();
    // A view over a copy of the state is enough for BlockColumnsOnLine to report the marked
    // columns of each line.
    const Editor view{lines, params, state};
    const bool marking = state.mark.Marking;
    // The attributes are checked only when a block is marked and the last pass handed the editor a
    // key, or when nothing is marked and no highlight is shown; in any other case the function
    // returns here.
    if (!(marking && painted) && !(!marking && p.HighlightShown == 0)) return;
    // The highlight differs from the text attribute: 112 normally, 7 when the text itself uses
    // 112.
    const int16_t highlight = p.TextAttr == 112 ? 7 : 112;
    for (int k = 0; k < p.Rows; ++k) {
      // With no marking the range {1, 0} is empty, so every cell of the row must show the plain
      // text attribute.
      auto [first, last] = marking ? BlockColumnsOnLine(view, p.TopLine + k) : std::pair{1, 0};
      for (int c = 0; c < p.Width; ++c) {
        const int col = p.FirstCol + c;
        const int expected = col >= first && col <= last ? highlight : p.TextAttr;
        ASSERT_EQ(fake.AttrAt(p.TopRow + k, p.LeftCol + c), expected & 0xFF)
            << where << " row " << k << " column " << col << (marking ? " marking" : "");
      }
    }
    const auto& b = state.paste;
    // The fake machine's array space must use just the bytes the paste buffer counts.
    ASSERT_EQ(fake.strings.ArraysUsed(), b.array_bytes) << where;
    // A column block in the paste buffer is a rectangle: PasteRows rows, each exactly PasteWidth
    // characters.
    if (b.PasteFilled && b.column) {
      ASSERT_EQ(b.PasteData.size(), static_cast<size_t>(b.PasteRows)) << where;
      for (const auto& row : b.PasteData) ASSERT_EQ(row.size(), static_cast<size_t>(b.PasteWidth));
    }
  }

  // A cell on or near the window's controls, or anywhere.
  std::pair<int, int> RandomCell(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto& p = params;
    // One pick in three is any cell of the screen.
    if (pick(0, 2) == 0) return {pick(1, 25), pick(1, 80)};
    // Candidate rows are the top border, the first text row, the vertical thumb's row, the last
    // text row, the bottom border and a random row between them; the columns name the matching
    // places across.
    const int rows[] = {
        p.TopRow - 1,          p.TopRow,          p.TopRow + 1 + editor.State().VScrollPos,
        p.TopRow + p.Rows - 1, p.TopRow + p.Rows, pick(p.TopRow, p.TopRow + p.Rows)};
    const int cols[] = {
        p.LeftCol - 1,           p.LeftCol + 8,       p.LeftCol + 9 + editor.State().HScrollPos,
        p.LeftCol + p.Width - 1, p.LeftCol + p.Width, pick(p.LeftCol, p.LeftCol + p.Width)};
    // In one case out of four the comparison yields 1 and shifts the cell by up to one row or two
    // columns; either way the result is clamped onto the screen.
    return {std::clamp(rows[pick(0, 5)] + pick(-1, 1) * (pick(0, 3) == 0), 1, 25),
            std::clamp(cols[pick(0, 5)] + pick(-2, 2) * (pick(0, 3) == 0), 1, 80)};
  }

  // Extended keys, digits and '.' are drawn with the Shift and NumLock flags the test sets beside
  // them.
  KeyString RandomBlockKey(std::mt19937& rng) {
    static const std::vector<KeyString> kKeys = {
        Extended(72),  Extended(80), Extended(75), Extended(77), Extended(115), Extended(116),
        Extended(71),  Extended(79), Extended(73), Extended(81), Extended(82),  Extended(83),
        Extended(146), Extended(59), "1",          "2",          "3",           "4",
        "6",           "7",          "8",          "9",          "0",           ".",
        "\x1b",        "\x19",       "\x10",       "a",          "\r",          "\b"};
    return kKeys[std::uniform_int_distribution<size_t>(0, kKeys.size() - 1)(rng)];
  }

  // The screen as FillScreen left it, before the editor opened.
  std::vector<uint16_t> original_;
};

TEST_F(BlockAndMouseInvariants, HoldAfterRandomKeysAndMouseEvents) {
  std::mt19937 rng(20261213);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int16_t present = 0;
  // Resets the mouse so its position and buttons reach the editor.
  mouse.MouseReset(present);
  // The ticks run on with every service: the Ctrl-Y flash and the beep wait for them.
  uint32_t ticks = 1000;
  for (int run = 0; run < 30; ++run) {
    FillScreen(rng);
    const int array_top = pick(1, 40);
    std::vector<std::string> text(static_cast<size_t>(pick(0, array_top)));
    for (auto& line : text) line = RandomLine(rng);
    lines = MakeLines(text, array_top);
    array_size_ = lines.size();
    params = {};
    params.Rows = static_cast<int16_t>(pick(0, 30));
    params.Width = static_cast<int16_t>(pick(0, 90));
    params.TabWidth = static_cast<int16_t>(pick(1, 10));
    // One text attribute in four is 112, so the check of the highlight's attribute 7 also runs.
    params.TextAttr = static_cast<int16_t>(pick(0, 3) == 0 ? 112 : pick(1, 127));
    params.InsertState = static_cast<int16_t>(pick(-1, 1));
    console.Locate(pick(1, 24), pick(1, 80));
    action = kOpen;
    key.clear();
    editor.EditorEntry(lines, key, action, params);
    const std::string opened = "run " + std::to_string(run);
    CheckInvariants(opened);
    if (HasFatalFailure()) return;
    for (int step = 0; step < 150; ++step) {
      // Kinds 0 to 5 send a key, 6 to 8 move the mouse, and 9 only lets time pass.
      const int kind = pick(0, 9);
      std::string what;
      if (kind <= 5) {
        const KeyString k = RandomBlockKey(rng);
        uint8_t flags = 0;
        // Left Shift is held in half the cases and NumLock in a third; both are cleared after the
        // first pass.
        if (pick(0, 1) == 0) flags |= platform::bda::kLeftShift;
        if (pick(0, 2) == 0) flags |= platform::bda::kNumLock;
        fake.keyboard.SetFlags(flags);
        fake.keyboard.Store(k.size() == 2 ? platform::KeyPair{0, static_cast<uint8_t>(k[1])}
                                          : platform::KeyPair{static_cast<uint8_t>(k[0]), 0});
        what = "key " + Describe(k) + " flags " + std::to_string(flags);
      } else if (kind <= 8) {
        const auto [row, col] = RandomCell(rng);
        // One event in three has the buttons released; the others hold the left button.
        const uint16_t buttons = pick(0, 2) == 0 ? 0 : 1;
        // The fake mouse counts 8 units per cell, as Pointer in the fixture does.
        fake.mouse.Move((col - 1) * 8, (row - 1) * 8);
        fake.mouse.SetButtons(buttons);
        what = "mouse " + std::to_string(row) + "," + std::to_string(col) + " buttons " +
               std::to_string(buttons);
      } else {
        // Time moves on by 1 to 8 ticks.
        ticks += static_cast<uint32_t>(pick(1, 8));
        fake.SetTicks(ticks);
        what = "ticks " + std::to_string(ticks);
      }
      bool painted = false;
      // Each pass hands back the key the last call returned, at most four times, stopping once the
      // editor returns none; painted records whether the last pass handed it a key.
      for (int pass = 0; pass < 4; ++pass) {
        if (key == Extended(59)) fake.keyboard.Store({27, 1});  // the help box closes on Escape
        painted = !key.empty();
        Press(key);
        fake.keyboard.SetFlags(0);
        if (key.empty()) break;
      }
      if (!key.empty()) continue;  // a held full-size icon answers every poll
      const std::string where = opened + " step " + std::to_string(step) + " " + what;
      CheckInvariants(where);
      if (HasFatalFailure()) return;
      CheckWindowAndBlock(where, painted);
      if (HasFatalFailure()) return;
    }
    // Releasing the button and running two more passes ends any drag before closing, after which
    // the whole screen must match what FillScreen left.
    fake.mouse.SetButtons(0);
    Press(key);
    Press(key);
    Close();
    EXPECT_EQ(Cells(), original_) << opened;
    EXPECT_EQ(fake.strings.StringsUsed(), editor.State().paste.string_bytes) << opened;
  }
}

}  // namespace
}  // namespace okapi::editor
