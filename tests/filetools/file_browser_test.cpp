// The browser's buffer window over files held in memory, and the whole browser on the fake
// machine's disk and screen.
#include "filetools/file_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/pc_keys.h"

namespace okapi::filetools {
namespace {

namespace keys = platform::keys;
namespace dos = platform::dos;

// A file in memory behind the browser's reader, counting what was asked of it.
struct MemoryFile {
  std::string bytes;
  uint64_t bytes_read = 0;
  BrowseView::Reader Reader() {
    return [this](uint64_t offset, std::span<uint8_t> into) -> size_t {
      if (offset >= bytes.size()) return 0;
      const size_t n = std::min<size_t>(into.size(), bytes.size() - offset);
      std::memcpy(into.data(), bytes.data() + offset, n);
      bytes_read += n;
      return n;
    };
  }
};

std::string Row(std::string_view text, int cols) {
  std::string row(text.substr(0, static_cast<size_t>(cols)));
  row.resize(static_cast<size_t>(cols), '\0');
  return row;
}

// The lines of a file of plain CR LF or LF lines, without their ends.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t feed = bytes.find('\n', start);
    std::string line = bytes.substr(start, feed == std::string::npos ? feed : feed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  return lines;
}

// What the window shows with `top` (1-based) as its top line, for files of plain lines.
std::vector<std::string> Expected(const std::vector<std::string>& lines, int top, int rows,
                                  int cols, int col_offset = 0) {
  std::vector<std::string> shown;
  for (int r = 0; r < rows; ++r) {
    const size_t n = static_cast<size_t>(top - 1 + r);
    const std::string line = n < lines.size() ? lines[n] : "";
    shown.push_back(Row(line.size() > static_cast<size_t>(col_offset)
                            ? std::string_view(line).substr(static_cast<size_t>(col_offset))
                            : std::string_view(),
                        cols));
  }
  return shown;
}

class BrowseViewTest : public testing::Test {
 protected:
  BrowseView& Open(std::string bytes, int rows = 23, int cols = 80, uint8_t tab_width = 8) {
    file.bytes = std::move(bytes);
    view.emplace(buffer, file.Reader(), rows, cols, tab_width);
    view->Home();
    return *view;
  }
  MemoryFile file;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBrowseBufferBytes);
  std::optional<BrowseView> view;
};

std::string NumberedLines(int count, bool crlf = true) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    // Lengths that vary, so lines straddle the buffer's halves at different places.
    text += "line " + std::to_string(i) + " " + std::string(static_cast<size_t>(i * 7 % 61), '.');
    text += crlf ? "\r\n" : "\n";
  }
  return text;
}

TEST_F(BrowseViewTest, AFileShorterThanTheWindowEndsAtOnceAndNeverScrolls) {
  BrowseView& v = Open("FILES=30\r\nBUFFERS=20\r\n", 23, 80);
  EXPECT_EQ(v.Format(), Expected({"FILES=30", "BUFFERS=20"}, 1, 23, 80));
  EXPECT_TRUE(v.at_end());
  for (uint8_t scan : {keys::kDown.scan, keys::kPgDn.scan, keys::kEnd.scan}) {
    v.Command(scan);
    EXPECT_EQ(v.top(), 0u);
    EXPECT_EQ(v.view_line(), -1);
  }
  v.Command(keys::kUp.scan);  // from line 1 nothing moves
  v.Command(keys::kPgUp.scan);
  EXPECT_EQ(v.top(), 0u);
  EXPECT_EQ(v.view_line(), 1);
}

TEST_F(BrowseViewTest, AnEmptyFileShowsBlankRowsAndEndsAtOnce) {
  BrowseView& v = Open("", 5, 10);
  EXPECT_EQ(v.Format(), std::vector<std::string>(5, std::string(10, '\0')));
  EXPECT_TRUE(v.at_end());
  v.Command(keys::kEnd.scan);
  v.Command(keys::kPgDn.scan);
  v.Command(keys::kDown.scan);
  EXPECT_EQ(v.view_line(), -1);
  EXPECT_EQ(v.Format(), std::vector<std::string>(5, std::string(10, '\0')));
}

// Down across the 32 KB mark and back up: every screen shows the file's own lines, and the way
// back shows the same screens in reverse.
TEST_F(BrowseViewTest, PagingAcrossTheBufferAndBackShowsTheSameLines) {
  for (bool crlf : {true, false}) {
    const std::string text = NumberedLines(3000, crlf);
    ASSERT_GT(text.size(), 3 * kBrowseBufferBytes);
    const std::vector<std::string> lines = Lines(text);
    BrowseView& v = Open(text, 23, 80);
    // Bare line feeds run on where the previous line ended, so only CR LF screens are plain lines.
    std::vector<std::vector<std::string>> screens{v.Format()};
    if (crlf) {
      EXPECT_EQ(screens.back(), Expected(lines, 1, 23, 80));
    }
    for (int page = 1; page <= 120; ++page) {
      v.Command(keys::kPgDn.scan);
      screens.push_back(v.Format());
      ASSERT_EQ(v.view_line(), 1 + 23 * page) << page;
      if (crlf) {
        ASSERT_EQ(screens.back(), Expected(lines, v.view_line(), 23, 80)) << page;
      }
    }
    for (int page = 119; page >= 0; --page) {
      v.Command(keys::kPgUp.scan);
      ASSERT_EQ(v.Format(), screens[static_cast<size_t>(page)]) << "back to page " << page;
    }
    EXPECT_EQ(v.view_line(), 1);
    // The same lines one by one.
    for (int i = 0; i < 1600; ++i) v.Command(keys::kDown.scan);
    EXPECT_EQ(v.view_line(), 1601);
    if (crlf) {
      EXPECT_EQ(v.Format(), Expected(lines, 1601, 23, 80));
    }
    for (int i = 0; i < 900; ++i) v.Command(keys::kUp.scan);
    EXPECT_EQ(v.view_line(), 701);
    if (crlf) {
      EXPECT_EQ(v.Format(), Expected(lines, 701, 23, 80));
    }
  }
}

TEST_F(BrowseViewTest, EndShowsTheLastLineOnTheSecondToLastRow) {
  const std::string text = NumberedLines(3000);
  const std::vector<std::string> lines = Lines(text);  // ends with the empty place after the end
  BrowseView& v = Open(text, 23, 80);
  v.Format();
  v.Command(keys::kEnd.scan);
  EXPECT_EQ(v.view_line(), -(3000 - 21));
  const std::vector<std::string> shown = v.Format();
  EXPECT_EQ(shown, Expected(lines, 3000 - 21, 23, 80));
  EXPECT_EQ(shown[21], Row(lines[2999], 80));
  v.Command(keys::kDown.scan);  // the end is in the window: nothing moves
  EXPECT_EQ(v.view_line(), -(3000 - 21));
  v.Command(keys::kUp.scan);
  EXPECT_EQ(v.view_line(), 3000 - 22);
  v.Command(keys::kHome.scan);
  EXPECT_EQ(v.Format(), Expected(lines, 1, 23, 80));
}

TEST_F(BrowseViewTest, LongLinesAreCutAndRightRevealsTheirEnd) {
  const std::string longer = std::string(70, 'a') + std::string(30, 'b');
  BrowseView& v = Open(longer + "\r\nshort\r\n", 3, 80);
  EXPECT_EQ(v.Format()[0], Row(longer, 80));
  for (int i = 0; i < 25; ++i) v.Command(keys::kRight.scan);
  const std::vector<std::string> shown = v.Format();
  EXPECT_EQ(shown[0], Row(longer.substr(25), 80));
  EXPECT_EQ(shown[1], Row("", 80));  // "short" lies left of the offset
  v.Command(keys::kLeft.scan);
  EXPECT_EQ(v.col_offset(), 24);
  for (int i = 0; i < 30; ++i) v.Command(keys::kLeft.scan);
  EXPECT_EQ(v.col_offset(), 0);
}

TEST_F(BrowseViewTest, TabsCarriageReturnsAndBareLineFeeds) {
  const std::string z(1, '\0');
  struct Case {
    const char* what;
    std::string text;
    int cols;
    int rights;
    std::vector<std::string> rows;
  } cases[] = {
      {"a tab to the next stop", "a\tb\r\n", 12, 0, {Row("a" + std::string(7, '\0') + "b", 12)}},
      {"a tab counted with skipped columns",
       "a\tbc\r\n",
       12,
       3,
       {Row(std::string(5, '\0') + "bc", 12)}},
      {"a tab reaching the edge cuts the row",
       "abcdefgh\tX\r\nnext\r\n",
       10,
       0,
       {Row("abcdefgh", 10), Row("next", 10)}},
      {"a carriage return writes over the row", "abc\rxy\n", 10, 0, {Row("xyc", 10)}},
      {"a second carriage return blanks the rest", "abc\rxy\r\n", 10, 0, {Row("xy", 10)}},
      {"bare line feeds go on where the line ended",
       "ab\ncd\nef\n",
       10,
       0,
       {Row("ab", 10), Row(z + z + "cd", 10), Row(z + z + z + z + "ef", 10)}},
      {"control characters are shown as they are",
       "\x01\x1a\x7f\r\n",
       10,
       0,
       {Row("\x01\x1a\x7f", 10)}},
  };
  for (const Case& c : cases) {
    BrowseView& v = Open(c.text, static_cast<int>(c.rows.size()), c.cols, 8);
    for (int i = 0; i < c.rights; ++i) v.Command(keys::kRight.scan);
    EXPECT_EQ(v.Format(), c.rows) << c.what;
  }
  BrowseView& plain = Open("a\tb\r\n", 1, 10, 0);
  EXPECT_EQ(plain.Format()[0], Row("a\tb", 10));  // tab width 0 shows the tab's own character
}

// Empty lines in a file of bare line feeds are lines of their own for Down.
TEST_F(BrowseViewTest, DownStepsOverEmptyBareLineFeedLinesOneAtATime) {
  BrowseView& v = Open("a\n\n\nb\nc\n", 2, 5);
  v.Command(keys::kDown.scan);
  EXPECT_EQ(v.Format(), (std::vector<std::string>{Row("", 5), Row("", 5)}));
  v.Command(keys::kDown.scan);
  v.Command(keys::kDown.scan);
  EXPECT_EQ(v.view_line(), 4);
  EXPECT_EQ(v.Format()[0], Row("b", 5));
  v.Command(keys::kUp.scan);
  v.Command(keys::kUp.scan);
  v.Command(keys::kUp.scan);
  EXPECT_EQ(v.Format()[0], Row("a", 5));
}

// Lines longer than half the buffer: the window is formatted right and the top line stays in the
// buffer, so the next redraw and the way up still work.
TEST_F(BrowseViewTest, LinesLongerThanHalfTheBufferKeepTheTopLineInside) {
  const std::string huge(40000, 'h');
  const std::string text = "first\r\n" + huge + "\r\nafter one\r\nafter two\r\n";
  BrowseView& v = Open(text, 4, 20);
  v.Command(keys::kDown.scan);
  const std::vector<std::string> shown = v.Format();
  EXPECT_EQ(shown, (std::vector<std::string>{Row(huge, 20), Row("after one", 20),
                                             Row("after two", 20), Row("", 20)}));
  BrowseParams record;
  v.CopyOut(record);
  EXPECT_LT(record.TopPos, kBrowseBufferBytes);
  EXPECT_EQ(buffer[record.TopPos], 'h');
  EXPECT_EQ(buffer[record.TopPos - 1], '\n');
  EXPECT_EQ(v.Format(), shown);
  v.Command(keys::kUp.scan);
  EXPECT_EQ(v.Format()[0], Row("first", 20));
}

// End counts the lines in bulk; it must land where Down, one line at a time, does, whatever the
// bytes around the line feeds.
TEST_F(BrowseViewTest, EndLandsWhereDownOneLineAtATimeDoes) {
  std::mt19937 random(7);
  const uint8_t odd_bytes[] = {'\n', 0x8A, 0x0B, 0x09, 0xFF, 0x00, '\r', 'a'};
  std::string text;
  for (int i = 0; i < 100000; ++i) text += static_cast<char>(odd_bytes[random() % 8]);
  for (const std::string ending : {"", "\n", "tail"}) {
    BrowseView& stepped = Open(text + ending, 3, 80);
    int32_t line = 0;
    while (!stepped.at_end()) {
      stepped.Command(keys::kDown.scan);
      line = stepped.view_line();
    }
    const uint64_t top = stepped.top();
    BrowseView& ended = Open(text + ending, 3, 80);
    ended.Command(keys::kEnd.scan);
    EXPECT_EQ(ended.view_line() - 1, line) << "ending \"" << ending << "\"";
    // One line up from there (the end no longer counts as in view), then down to the last line.
    ended.Command(keys::kUp.scan);
    ended.Command(keys::kDown.scan);
    ended.Command(keys::kDown.scan);
    EXPECT_EQ(ended.top(), top) << "ending \"" << ending << "\"";
  }
}

TEST_F(BrowseViewTest, AFileWithoutLineFeedsIsOneLine) {
  std::string text(300000, 'x');
  text[0] = 'S';
  BrowseView& v = Open(text, 5, 10);
  v.Command(keys::kEnd.scan);
  EXPECT_EQ(v.view_line(), -1);
  EXPECT_EQ(v.top(), 0u);
  EXPECT_EQ(v.Format()[0], Row("Sxxxxxxxxx", 10));
  v.Command(keys::kPgDn.scan);
  EXPECT_EQ(v.top(), 0u);
}

// The whole browser on the fake machine: keys from the keyboard, rows on the screen, the record
// written back.
class FileBrowserTest : public testing::Test {
 protected:
  FileBrowserTest() {
    params.ViewAttr = 30;
    params.ViewTop = 2;
    params.ViewLeft = 1;
    params.ViewBottom = 24;
    params.ViewRight = 80;
    params.ViewTabWidth = 8;
  }
  void Put(const std::string& text) {
    fake.dos().files["C:\\COMSPEC.DOC"] = {.contents = {text.begin(), text.end()}};
  }
  uint16_t Browse(const std::string& name = "COMSPEC.DOC") {
    return browser.BrowseFile(name, key, action, params, buffer);
  }

  platform::FakeMachine fake;
  probes::DisplayAdapter adapter{fake};
  ui::Mouse mouse{fake};
  ui::Screen screen{fake, adapter, mouse};
  probes::DosGuard guard{fake};
  FileRoutines files{fake, guard};
  FileBrowser browser{fake, screen, mouse, files, guard};
  BrowseParams params;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBrowseBufferBytes);
  int16_t key = 0;
  int16_t action = 0;
};

TEST_F(FileBrowserTest, ShowsTheFileInItsWindowUntilEscapeAndWritesTheRecordBack) {
  Put(NumberedLines(100));
  screen.PrintAt("top row", 1, 1, 7);
  screen.PrintAt("bottom row", 25, 1, 7);
  using platform::InputStep;
  fake.Script({InputStep::Key(0, keys::kDown.scan), InputStep::Idle(3),
               InputStep::Key(0, keys::kRight.scan), InputStep::Key('x'),
               InputStep::Key(0x1B, 0x01)});
  EXPECT_EQ(Browse(), 0);
  EXPECT_EQ(key, 27);
  EXPECT_EQ(action, kClosedAction);
  EXPECT_EQ(ViewLine(params), 2);
  EXPECT_EQ(params.ColOffset, 1);
  EXPECT_EQ(params.FileHandle, kNoHandle);
  EXPECT_EQ(BufferBase(params), 0u);
  EXPECT_EQ(fake.dos().open_handles(), 0);
  EXPECT_EQ(fake.Text(2, 1, 8), "ine 2 ..");
  EXPECT_EQ(fake.AttrAt(2, 1), 30);
  EXPECT_EQ(fake.Text(1, 1, 7), "top row");
  EXPECT_EQ(fake.Text(25, 1, 10), "bottom row");
}

TEST_F(FileBrowserTest, AMissingFileEndsAtOnceWithoutReadingAKey) {
  fake.dos().files["C:\\COMSPEC.DOC"] = {.attributes = dos::kDirectory};
  for (const std::string name : {"NONE.DOC", "COMSPEC.DOC", ""}) {
    key = 0;
    action = 0;
    EXPECT_EQ(Browse(name), dos::kFileNotFound) << name;
    EXPECT_EQ(key, 27);
    EXPECT_EQ(action, kClosedAction);
    EXPECT_EQ(params.FileHandle, kNoHandle);
  }
  EXPECT_TRUE(fake.ScriptDone());
}

TEST_F(FileBrowserTest, AReadErrorIsTheEndOfTheData) {
  Put(NumberedLines(2000));
  fake.dos().transfers_before_critical = 0;
  fake.Script({platform::InputStep::Key(0x1B, 0x01)});
  EXPECT_EQ(Browse(), 0);
  EXPECT_EQ(fake.critical_prompts, 0);
  EXPECT_EQ(fake.RowText(2), std::string(80, '\0'));
  EXPECT_EQ(ViewLine(params), -1);
}

}  // namespace
}  // namespace okapi::filetools
