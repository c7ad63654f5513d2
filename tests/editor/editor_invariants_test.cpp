// Thousands of random keys on random texts: after every key the window holds the cursor, the
// text keeps its shape, and the screen shows the text as it stands.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/text_edit.h"
#include "editor_fixture.h"

namespace okapi::editor {
namespace {

class EditorInvariants : public EditorScreenTest {
 protected:
  void CheckInvariants(const std::string& where) {
    const auto& p = params;
    const int top = static_cast<int>(lines.size()) - 1;
    ASSERT_EQ(lines.size(), array_size_) << where;
    ASSERT_EQ(lines[0], "element zero") << where;
    ASSERT_LE(1, p.TopLine) << where;
    ASSERT_LE(p.TopLine, p.CurLine) << where;
    ASSERT_LE(p.CurLine, p.TopLine + p.Rows - 1) << where;
    ASSERT_LE(p.CurLine, top) << where;
    ASSERT_LE(1, p.FirstCol) << where;
    ASSERT_LE(p.FirstCol, p.CurCol) << where;
    ASSERT_LE(p.CurCol, p.FirstCol + p.Width - 1) << where;
    ASSERT_LE(0, p.LastLine) << where;
    ASSERT_LE(p.LastLine, top) << where;
    for (int n = p.LastLine + 1; n <= top; ++n) ASSERT_EQ(lines[n], "") << where << " line " << n;
    for (int k = 0; k < p.Rows; ++k) {
      ASSERT_EQ(AreaRow(k), Expected(p.TopLine + k)) << where << " row " << k;
    }
    ASSERT_EQ(fake.Text(BottomRow(), p.LeftCol, 4), FigureText(p.CurLine, 4)) << where;
    ASSERT_EQ(fake.CharAt(p.TopRow + 1 + LineThumb(p), p.LeftCol + p.Width), 8) << where;
    ASSERT_EQ(fake.CharAt(BottomRow(), p.LeftCol + 9 + ColumnThumb(p)), 8) << where;
    ASSERT_EQ(fake.Text(p.TopRow - 1, p.LeftCol, p.Width),
              RulerText(editor.State(), p.FirstCol, p.Width))
        << where;
    const auto cursor = fake.video.GetCursor(0);
    ASSERT_EQ(cursor.dh_row + 1, p.TopRow + p.CurLine - p.TopLine) << where;
    ASSERT_EQ(cursor.dl_column + 1, p.LeftCol + p.CurCol - p.FirstCol) << where;
  }

  std::string RandomLine(std::mt19937& rng) {
    static const std::string kChars = "ab .,;  xy(";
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

  static std::string Describe(const KeyString& k) {
    std::string text;
    for (char c : k) text += std::to_string(static_cast<uint8_t>(c)) + ",";
    return text;
  }

  size_t array_size_ = 0;
};

TEST_F(EditorInvariants, HoldAfterEveryRandomKey) {
  std::mt19937 rng(20261212);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int run = 0; run < 100; ++run) {
    const int array_top = pick(1, 40);
    std::vector<std::string> text(static_cast<size_t>(pick(0, array_top)));
    for (auto& line : text) line = RandomLine(rng);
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
      if (k.size() == 2 && pick(0, 3) == 0) {  // a waiting repeat of the same key
        fake.keyboard.Store({0, static_cast<uint8_t>(k[1])});
      }
      if (k == Extended(59)) fake.keyboard.Store({27, 1});  // the help box closes on Escape
      const EditParams before = params;
      Press(k);
      CheckInvariants("run " + std::to_string(run) + " step " + std::to_string(step) + " key " +
                      Describe(k) + " from line " + std::to_string(before.CurLine) + " column " +
                      std::to_string(before.CurCol) + " top " + std::to_string(before.TopLine) +
                      " first " + std::to_string(before.FirstCol));
      if (HasFatalFailure()) return;
      while (fake.keyboard.Count() > 0) fake.keyboard.Take();
    }
    Close();
    EXPECT_EQ(fake.strings.StringsUsed(), editor.State().paste.string_bytes);
  }
}

}  // namespace
}  // namespace okapi::editor
