// Without colours (NO_COLOR) the screen still tells its parts apart with intensity and reverse
// video, as a monochrome monitor shows the program's attributes.
#include <gtest/gtest.h>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

PtyOptions MonochromeOptions() {
  PtyOptions options = OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes);
  options.environment = {{"NO_COLOR", "1"}};
  return options;
}

bool Intense(const Cell& cell) {
  return cell.bold && !cell.reverse;
}

TEST(MonochromeTest, BarHighlightAndHotKeysAreToldApart) {
  PtyTerminal t(MonochromeOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  // The bar: intense text.
  EXPECT_TRUE(Intense(t.CellAt(1, 5))) << "bar text";
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForPullDown(t, kQuitMenu));
  const int left = kQuitMenu.Left();
  const int right = kQuitMenu.Right();
  auto highlighted = [&](const PtyTerminal& p) {
    return p.CellAt(kQuitMenu.EntryRow(1), right).reverse;
  };
  ASSERT_TRUE(t.WaitFor(highlighted, kStepTimeout)) << t.ScreenDump();
  // The highlighted entry and the highlighted title: a bright reverse block; the hot-key letter
  // in it plain reverse.
  for (int col = left; col <= right; ++col) {
    const Cell cell = t.CellAt(kQuitMenu.EntryRow(1), col);
    EXPECT_TRUE(cell.reverse) << "highlight column " << col;
    EXPECT_EQ(cell.bold, col != kQuitMenu.bar_col) << "highlight column " << col;
  }
  EXPECT_TRUE(t.CellAt(1, kQuitMenu.bar_col + 1).reverse) << "highlighted title";
  // The other entry reads as the bar does, its hot-key letter differs from the text around it.
  const int no_row = kQuitMenu.EntryRow(2);
  EXPECT_TRUE(Intense(t.CellAt(no_row, left))) << t.ScreenDump();
  EXPECT_TRUE(Intense(t.CellAt(no_row, kQuitMenu.bar_col + 1)));
  const Cell hot_key = t.CellAt(no_row, kQuitMenu.bar_col);
  EXPECT_FALSE(hot_key.bold || hot_key.reverse);
}

}  // namespace
}  // namespace okapi::e2e
