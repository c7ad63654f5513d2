// Terminal input at any speed: the editor does the same with a script of keys and mouse reports
// whether its events come one by one, all in one read, byte by byte or split anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_edit.h"
#include "editor_fixture.h"
#include "support/paced_machine.h"
#include "ui/keyboard.h"

namespace okapi::editor {
namespace {

using testing_support::Deliveries;
using testing_support::PacedMachine;

// What a run leaves: the text, the cursor and view, the marking and the paste buffer.
struct Outcome {
  LineArray lines;
  std::vector<int> words;
  bool marking = false;
  std::vector<int> mark;
  std::vector<std::string> paste;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  for (size_t n = 1; n < o.lines.size() && n < 6; ++n) *os << "[" << o.lines[n] << "]";
  *os << " words";
  for (int w : o.words) *os << " " << w;
  *os << " marking " << o.marking << " mark";
  for (int w : o.mark) *os << " " << w;
  for (const auto& row : o.paste) *os << " <" << row << ">";
}

// `waits`: after a pass that returns no key while no mouse button holds a grab, the loop waits for
// input as the start-up file editing does.
Outcome RunEditor(const std::vector<std::string>& reads, int gap, bool waits = false) {
  PacedMachine machine;
  probes::DisplayAdapter adapter{machine};
  ui::Mouse mouse{machine};
  ui::Screen screen{machine, adapter, mouse};
  ui::Console console{machine};
  TextEdit editor{machine, adapter, screen, mouse, console};
  int16_t present = 0;
  mouse.MouseReset(present);
  LineArray lines = MakeLines({"first line", "second line", "third line", "fourth"}, 20);
  EditParams p;
  p.Rows = 10;
  p.Width = 40;
  p.TabWidth = 8;
  p.TextAttr = 23;
  p.Framed = kTrue;
  console.Locate(1, 1);
  KeyString key;
  int16_t action = kOpen;
  editor.EditorEntry(lines, key, action, p);
  machine.Deliver(reads, gap);
  for (int pass = 0; pass < 4000 && !(machine.Delivered() && pass > 3000); ++pass) {
    editor.EditorEntry(lines, key, action, p);
    if (waits && key.empty() && !editor.State().grab.DragActive) ui::WaitForInput(machine);
  }
  const auto& s = editor.State();
  Outcome o;
  o.lines = lines;
  o.words = {p.CurLine, p.CurCol, p.TopLine, p.FirstCol, p.InsertState};
  o.marking = s.mark.Marking;
  o.mark = {s.mark.MarkStartLine, s.mark.MarkStartCol, s.mark.MarkEndLine, s.mark.MarkEndCol,
            s.mark.ColumnMode};
  o.paste = s.paste.PasteData;
  o.paste.push_back(s.paste.PasteHead);
  return o;
}

struct SpeedCase {
  const char* name;
  std::vector<std::string> events;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << c.name;
}

class EditorInputSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(EditorInputSpeed, TheOutcomeDoesNotDependOnHowTheBytesCame) {
  const SpeedCase& c = GetParam();
  const Outcome slow = RunEditor(c.events, 300);
  EXPECT_EQ(RunEditor(c.events, 300, true), slow) << "one by one, waiting between passes";
  for (const auto& [how, reads] : Deliveries(c.events)) {
    EXPECT_EQ(RunEditor(reads, 2), slow) << how;
    EXPECT_EQ(RunEditor(reads, 2, true), slow) << how << ", waiting between passes";
  }
}

const std::string kPress = "\x1b[<0;";    // left button down at column;row
const std::string kDrag = "\x1b[<32;";    // moved with the left button down
const std::string kRelease = "\x1b[<0;";  // ... and released with a final 'm'

INSTANTIATE_TEST_SUITE_P(
    Scripts, EditorInputSpeed,
    testing::Values(
        // A quick click on line 3, column 5.
        SpeedCase{"QuickClick", {kPress + "6;4M", kRelease + "6;4m"}},
        // A drag that first goes along the row: a column block.
        SpeedCase{"DragAlongThenDown",
                  {kPress + "3;2M", kDrag + "4;2M", kDrag + "5;2M", kDrag + "5;3M", kDrag + "6;4M",
                   kRelease + "6;4m"}},
        // A drag that first changes rows: a stream block.
        SpeedCase{"DragDownThenAlong",
                  {kPress + "3;2M", kDrag + "3;3M", kDrag + "6;4M", kRelease + "6;4m"}},
        // Keys typed around a click keep their order.
        SpeedCase{"KeysAroundAClick", {"ab", kPress + "4;4M", kRelease + "4;4m", "cd"}},
        // Shift+Right twice, Shift+Down, Ctrl+Ins, Down, Shift+Ins; then Shift+Del.
        SpeedCase{
            "ShiftMarkingCopyAndPaste",
            {"\x1b[1;2C", "\x1b[1;2C", "\x1b[1;2B", "\x1b[2;5~", "\x1b[B", "\x1b[B", "\x1b[2;2~"}},
        SpeedCase{"ShiftMarkingCut", {"\x1b[1;2B", "\x1b[1;2C", "\x1b[3;2~", "x"}}),
    [](const testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

// The scripts do what they say when they come one by one.
TEST(EditorInputSpeedScripts, DoWhatTheySay) {
  const Outcome click = RunEditor({kPress + "6;4M", kRelease + "6;4m"}, 300);
  EXPECT_EQ(click.words[0], 3);
  EXPECT_EQ(click.words[1], 5);
  const Outcome column = RunEditor({kPress + "3;2M", kDrag + "4;2M", kDrag + "5;2M", kDrag + "5;3M",
                                    kDrag + "6;4M", kRelease + "6;4m"},
                                   300);
  EXPECT_TRUE(column.marking);
  EXPECT_EQ(column.mark, (std::vector<int>{1, 2, 3, 4, -1}));
  const Outcome keys = RunEditor({"ab", kPress + "4;4M", kRelease + "4;4m", "cd"}, 300);
  EXPECT_EQ(keys.lines[1], "abfirst line");
  EXPECT_EQ(keys.lines[3], "thcdird line");
  const Outcome paste = RunEditor(
      {"\x1b[1;2C", "\x1b[1;2C", "\x1b[1;2B", "\x1b[2;5~", "\x1b[B", "\x1b[B", "\x1b[2;2~"}, 300);
  EXPECT_EQ(paste.lines[4], "  fi");
  EXPECT_EQ(paste.lines[5], "  se");
  EXPECT_EQ(paste.lines[6], "fourth");
  const Outcome cut = RunEditor({"\x1b[1;2B", "\x1b[1;2C", "\x1b[3;2~", "x"}, 300);
  EXPECT_EQ(cut.lines[1], "xecond line");
}

}  // namespace
}  // namespace okapi::editor
