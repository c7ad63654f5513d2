// Editing the start-up files and the environment listing on the fake machine: what reaches the
// disk, what the screen shows, and that no failure loses a file or the text.
#include "filetools/file_tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "filetools/message_box.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::filetools {
namespace {

namespace dos = platform::dos;
using platform::InputStep;
using test_support::EachCase;

const InputStep kAltS = InputStep::Key(0, 31);
// Saving empties the type-ahead buffer, and the keys typed before Alt+S may still wait there when
// it arrives: the keys after a save come once the editor has surely worked through them and saved.
const InputStep kPause = InputStep::Idle(100);
const InputStep kEscape = InputStep::Key(27, 1);
const InputStep kDown = InputStep::Key(0, 80);
const InputStep kCtrlN = InputStep::Key(14, 0x31);
const InputStep kCtrlY = InputStep::Key(25, 0x15);

// A fake machine that notes every message box it showed.
class WatchedMachine : public platform::FakeMachine {
 public:
  void ServiceInterrupts() override {
    FakeMachine::ServiceInterrupts();
    if (watch) watch(*this);
    if (Text(13, 35, static_cast<int>(kHitAnyKey.size())) == kHitAnyKey) {
      const std::string row = RowText(11).substr(1, 78);  // inside the editor's own border
      const size_t start = row.find_first_not_of(' ', row.find('\xb3') + 1);
      const size_t end = row.find_last_not_of(' ', row.rfind('\xb3') - 1);
      const std::string message = row.substr(start, end - start + 1);
      if (messages.empty() || messages.back() != message) messages.push_back(message);
    }
  }
  std::vector<std::string> messages;
  std::function<void(WatchedMachine&)> watch;
};

class FileToolsTest : public testing::Test {
 protected:
  void Put(const std::string& key, const std::string& text, uint8_t attributes = dos::kArchive) {
    fake.dos().files[key] = {.contents = {text.begin(), text.end()}, .attributes = attributes};
  }
  std::optional<std::string> Text(const std::string& key) {
    const auto it = fake.dos().files.find(key);
    if (it == fake.dos().files.end()) return std::nullopt;
    return std::string(it->second.contents.begin(), it->second.contents.end());
  }
  void Edit(int16_t which, std::vector<InputStep> steps) {
    fake.Script(std::move(steps));
    tools.EditStartupFile(which);
  }
  // The names on the disk, so that a test sees no temporary file was left behind.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& [name, file] : fake.dos().files) names.push_back(name);
    return names;
  }

  WatchedMachine fake;
  probes::DisplayAdapter adapter{fake};
  ui::Mouse mouse{fake};
  ui::Screen screen{fake, adapter, mouse};
  ui::Console console{fake};
  probes::DosGuard guard{fake};
  FileTools tools{fake, adapter, screen, mouse, console, guard};
};

// Loaded and saved at once, a file comes back as it was (lines ending CR LF), and the backup holds
// the file as it was on disk.
TEST_F(FileToolsTest, AnUneditedFileRoundTrips) {
  std::string many;
  for (int i = 1; i <= 1500; ++i)
    many += "SET V" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string on_disk;
    std::string saved;
  } cases[] = {
      {"CR LF lines", "@ECHO OFF\r\nPATH C:\\DOS\r\n", "@ECHO OFF\r\nPATH C:\\DOS\r\n"},
      {"line feeds only", "@ECHO OFF\nPATH C:\\DOS\n", "@ECHO OFF\r\nPATH C:\\DOS\r\n"},
      {"an empty file", "", ""},
      {"empty lines inside", "A\r\n\r\nB\r\n\r\n\r\nC\r\n", "A\r\n\r\nB\r\n\r\n\r\nC\r\n"},
      {"empty lines at the end", "A\r\nB\r\n\r\n\r\n", "A\r\nB\r\n\r\n\r\n"},
      {"empty lines at the start", "\r\n\r\nA\r\n", "\r\n\r\nA\r\n"},
      {"only empty lines", "\r\n\r\n\r\n", "\r\n\r\n\r\n"},
      {"more than 1024 lines", many, many},
      {"blanks kept", "  indented  \r\n\t\r\n", "  indented  \r\n\t\r\n"},
  };
  for (const Case& c : EachCase(cases, &Case::what)) {
    Put("C:\\AUTOEXEC.BAT", c.on_disk);
    fake.dos().files.erase("C:\\AUTOEXEC.BAK");
    Edit(1, {kAltS, kPause, kEscape});
    EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), c.saved);
    EXPECT_EQ(Text("C:\\AUTOEXEC.BAK"), c.on_disk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C:\\AUTOEXEC.BAK", "C:\\AUTOEXEC.BAT"}));
    EXPECT_TRUE(fake.messages.empty());
  }
}

TEST_F(FileToolsTest, TheEditorOpensFramedOverRowsOneTo24WithTheKeyLineBelow) {
  Put("C:\\CONFIG.SYS", "FILES=30\r\nBUFFERS=20\r\n");
  std::vector<std::string> rows;
  int16_t text_attr = 0;
  fake.watch = [&](WatchedMachine& m) {
    if (!rows.empty() || m.Text(2, 2, 8) != "FILES=30") return;
    for (int row = 1; row <= 25; ++row) rows.push_back(m.RowText(row));
    text_attr = m.AttrAt(3, 10);
  };
  Edit(2, {InputStep::Idle(3), kEscape});
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0][0], '\x04');   // the border's corner diamond on row 1, column 1
  EXPECT_EQ(rows[23][0], '\xc0');  // its lower corner on row 24
  EXPECT_EQ(rows[1].substr(1, 8), "FILES=30");
  EXPECT_EQ(rows[2].substr(1, 78), std::string(78, ' '));  // the double spacing
  EXPECT_EQ(rows[3].substr(1, 10), "BUFFERS=20");
  EXPECT_EQ(rows[24].substr(0, 69), std::string(kKeyLine) + std::string(69 - kKeyLine.size(), ' '));
  EXPECT_EQ(text_attr, 23);
  // Closed again: the key line stays, and Escape at once touched nothing on the disk.
  EXPECT_EQ(fake.AttrAt(25, 1), kKeyLineAttr);
  EXPECT_EQ(fake.AttrAt(25, 69), kKeyLineAttr);
  EXPECT_EQ(Text("C:\\CONFIG.SYS"), "FILES=30\r\nBUFFERS=20\r\n");
  EXPECT_FALSE(Text("C:\\CONFIG.BAK"));
}

TEST_F(FileToolsTest, AMissingFileOpensEmptyAndSavingCreatesItWithoutABackup) {
  Edit(2, {InputStep::Text("FILES=40"), kAltS, kPause, kEscape});
  EXPECT_EQ(Text("C:\\CONFIG.SYS"), "FILES=40\r\n");
  EXPECT_FALSE(Text("C:\\CONFIG.BAK"));
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_FALSE(fake.dos().files["C:\\CONFIG.SYS"].owner_only);
}

TEST_F(FileToolsTest, InsertedAndDeletedLinesAreSavedWithoutLosingAnyText) {
  Put("C:\\AUTOEXEC.BAT", "A\r\nB\r\nC\r\n");
  // Line 3 (B) gets a new line above it; then the first line (A) is deleted.
  Edit(1, {kDown, kDown, kCtrlN, InputStep::Text("NEW"), kAltS, kPause, kEscape});
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), "A\r\nNEW\r\nB\r\nC\r\n");
  Edit(1, {kCtrlY, kAltS, kPause, kEscape});
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), "NEW\r\nB\r\nC\r\n");
  // Typing on a separator line makes it a line of its own.
  Edit(1, {kDown, InputStep::Text("MID"), kAltS, kPause, kEscape});
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), "NEW\r\nMID\r\nB\r\nC\r\n");
}

TEST_F(FileToolsTest, SavingTwiceLeavesTheFirstSaveInTheBackup) {
  Put("C:\\AUTOEXEC.BAT", "ONE\r\n");
  Edit(1, {InputStep::Text("1"), kAltS, kPause, InputStep::Text("2"), kAltS, kPause, kEscape});
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), "12ONE\r\n");
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAK"), "1ONE\r\n");
}

// Every failure shows its message over the editor and leaves the file as it was; the text stays
// in the editor, so a later save can still succeed.
TEST_F(FileToolsTest, AFailedSaveKeepsTheFileAndTheText) {
  const std::string original = "REM " + std::string(2990, 'x') + "\r\n";
  struct Case {
    const char* what;
    std::function<void(WatchedMachine&)> fail;
    std::string message;
    bool backup_there;  // a .BAK is on the disk afterwards
  } cases[] = {
      {"a full disk after the backup",
       [](WatchedMachine& m) { m.dos().drives[dos::kDriveC + 1].space.free_clusters = 1; },
       std::string(dos::kTextDiskFull), false},
      {"a read-only file",
       [](WatchedMachine& m) { m.dos().files["C:\\AUTOEXEC.BAT"].attributes |= dos::kReadOnly; },
       std::string(dos::kTextPermissionDenied), false},
      {"a backup that cannot be made",
       [](WatchedMachine& m) {
         m.dos().files["C:\\AUTOEXEC.BAK"] = {.attributes = dos::kArchive | dos::kReadOnly};
       },
       std::string(dos::kTextPermissionDenied), true},
      {"a disk that fills during the backup",
       [](WatchedMachine& m) { m.dos().drives[dos::kDriveC + 1].space.free_clusters = 0; },
       std::string(dos::kTextDiskFull), false},
  };
  for (const Case& c : EachCase(cases, &Case::what)) {
    WatchedMachine machine;
    probes::DisplayAdapter case_adapter{machine};
    ui::Mouse case_mouse{machine};
    ui::Screen case_screen{machine, case_adapter, case_mouse};
    ui::Console case_console{machine};
    probes::DosGuard case_guard{machine};
    FileTools case_tools{machine, case_adapter, case_screen, case_mouse, case_console, case_guard};
    machine.dos().files["C:\\AUTOEXEC.BAT"] = {.contents = {original.begin(), original.end()}};
    c.fail(machine);
    // The message box's "Hit any key" takes the k.
    const std::vector<InputStep> steps = {InputStep::Text("Z"), kAltS,  kPause,
                                          InputStep::Key('k'),  kPause, kEscape};
    machine.Script(steps);
    int16_t which = 1;
    case_tools.EditStartupFile(which);
    EXPECT_EQ(machine.messages, std::vector<std::string>{c.message});
    const auto& contents = machine.dos().files["C:\\AUTOEXEC.BAT"].contents;
    EXPECT_EQ(std::string(contents.begin(), contents.end()), original);
    EXPECT_EQ(machine.dos().files.contains("C:\\AUTOEXEC.BAK"), c.backup_there);
    for (const auto& [name, file] : machine.dos().files) {
      EXPECT_FALSE(name.ends_with(".TMP")) << "left " << name;
    }
    EXPECT_EQ(machine.dos().open_handles(), 0);
    EXPECT_TRUE(machine.dos().removed_on_exit.empty());
  }
}

// What survives a crash depends on the order: both new files written and on the disk before
// either takes a name, and the folder on the disk after the renames.
TEST_F(FileToolsTest, ASaveFlushesBothFilesBeforeTheRenamesAndTheFolderAfter) {
  Put("C:\\AUTOEXEC.BAT", "OLD\r\n");
  fake.Script({InputStep::Text("N"), kAltS, kPause, kEscape});
  fake.dos().calls.clear();
  int16_t which = 1;
  tools.EditStartupFile(which);
  std::vector<std::string> calls;
  for (const std::string& call : fake.dos().calls) {
    if (!call.starts_with("write ")) calls.push_back(call);  // written in pieces
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "close C:\\AUTOEXEC.BAT",  // loaded
                       "create C:\\AUTOEXE~.BAK",
                       "commit C:\\AUTOEXE~.BAK",
                       "create C:\\AUTOEXE~.BAT",
                       "commit C:\\AUTOEXE~.BAT",
                       "replace C:\\AUTOEXE~.BAK C:\\AUTOEXEC.BAK",
                       "replace C:\\AUTOEXE~.BAT C:\\AUTOEXEC.BAT",
                       "commit folder C:",
                       "close C:\\AUTOEXE~.BAK",
                       "close C:\\AUTOEXE~.BAT",
                       "close C:\\AUTOEXEC.BAT",
                   }));
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), "NOLD\r\n");
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAK"), "OLD\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"C:\\AUTOEXEC.BAK", "C:\\AUTOEXEC.BAT"}));
}

// A save that fails before the renames keeps the old backup as well as the file; a leftover of a
// killed save is replaced, never piled up; a second save of the same file at the same moment is
// refused with a message.
TEST_F(FileToolsTest, AFailedSaveKeepsTheOldBackupAndLeftoversNeverPileUp) {
  const std::string original = "REM " + std::string(40000, 'x') + "\r\n";
  const std::string backup = "REM " + std::string(15000, 'b') + "\r\n";
  Put("C:\\AUTOEXEC.BAT", original);
  Put("C:\\AUTOEXEC.BAK", backup);
  Put("C:\\AUTOEXE~.BAT", "left by a killed save");
  // Room for the backup's copy but not for the new text as well.
  fake.dos().drives[dos::kDriveC + 1].space.free_clusters = 12;
  Edit(1, {InputStep::Text("Z"), kAltS, kPause, InputStep::Key('k'), kPause, kEscape});
  EXPECT_EQ(fake.messages, std::vector<std::string>{std::string(dos::kTextDiskFull)});
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), original);
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAK"), backup);
  EXPECT_EQ(Names(), (std::vector<std::string>{"C:\\AUTOEXEC.BAK", "C:\\AUTOEXEC.BAT"}));
  EXPECT_EQ(fake.dos().open_handles(), 0);
  EXPECT_TRUE(fake.dos().removed_on_exit.empty());

  // Another program saving the same file holds its work file.
  fake.messages.clear();
  fake.dos().drives[dos::kDriveC + 1].space.free_clusters = 10000;
  const platform::TextFileResult other =
      fake.dos().TextOpenWorkFile("C:\\AUTOEXEC.BAT", std::nullopt, false);
  ASSERT_EQ(other.error, "");
  Edit(1, {InputStep::Text("Z"), kAltS, kPause, InputStep::Key('k'), kPause, kEscape});
  EXPECT_EQ(fake.messages, std::vector<std::string>{std::string(dos::kTextPermissionDenied)});
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAT"), original);
  EXPECT_EQ(Text("C:\\AUTOEXEC.BAK"), backup);
  EXPECT_TRUE(Text(other.name));
  fake.dos().TextClose(other.handle);
}

TEST_F(FileToolsTest, AFileThatCannotBeReadWholeIsShownButNeverWrittenOver) {
  Put("C:\\CONFIG.SYS", "FILES=30\r\n");
  fake.dos().transfers_before_critical = 0;
  Edit(2, {InputStep::Key('k'), InputStep::Idle(3), kAltS, InputStep::Idle(3), InputStep::Key('k'),
           kEscape});
  EXPECT_EQ(fake.messages, std::vector<std::string>{std::string(dos::kTextDeviceError)});
  EXPECT_EQ(Text("C:\\CONFIG.SYS"), "FILES=30\r\n");
  EXPECT_FALSE(Text("C:\\CONFIG.BAK"));
}

// A text longer than the editor's line numbers reach is refused whole: nothing of it is shown,
// and saving says why instead of writing a part of it back.
TEST_F(FileToolsTest, AFileTooLongForTheEditorIsNeverCutShort) {
  std::string huge;
  for (int i = 0; i < 33000; ++i) huge += "REM\r\n";
  Put("C:\\CONFIG.SYS", huge);
  const StartupText text = LoadStartupText(fake.dos(), "C:\\CONFIG.SYS");
  EXPECT_EQ(text.error, kOutOfMemory);
  EXPECT_EQ(text.NextSlot, 1);
  Edit(2, {InputStep::Key('k'), kPause, kAltS, kPause, InputStep::Key('k'), kPause, kEscape});
  EXPECT_EQ(fake.messages, std::vector<std::string>{std::string(kOutOfMemory)});
  EXPECT_EQ(Text("C:\\CONFIG.SYS"), huge);
  EXPECT_FALSE(Text("C:\\CONFIG.BAK"));
}

// Whatever the editor saves, the loader reads back: a file of more lines than fit double-spaced
// comes in with its lines side by side, round-trips byte for byte, and a text grown to the full
// array saves a file that opens again.
TEST_F(FileToolsTest, TheLargestTextTheEditorSavesOpensAgain) {
  for (const int lines : {16383, 16390, 20000}) {
    std::string file;
    for (int i = 0; i < lines; ++i) file += (i % 7 == 3 ? "" : "L" + std::to_string(i)) + "\r\n";
    Put("C:\\CONFIG.SYS", file);
    StartupText text = LoadStartupText(fake.dos(), "C:\\CONFIG.SYS");
    ASSERT_EQ(text.error, "") << lines;
    int last = static_cast<int>(text.lines.size()) - 1;
    while (last > 0 && text.lines[static_cast<size_t>(last)].empty()) --last;
    EXPECT_EQ(SavedText(text.lines, SaveEnd(text, last)), file) << lines;
    // Every element made a line of its own, as typing on each separator would.
    for (std::string& line : text.lines) line = "X";
    const int top = static_cast<int>(text.lines.size()) - 1;
    Put("C:\\CONFIG.SYS", SavedText(text.lines, top));
    const StartupText again = LoadStartupText(fake.dos(), "C:\\CONFIG.SYS");
    EXPECT_EQ(again.error, "") << lines;
  }
}

TEST_F(FileToolsTest, TheEnvironmentListingIsShownAndRemovedAfterwards) {
  std::set<std::string> marked_while_shown;
  fake.watch = [&](WatchedMachine& m) {
    if (marked_while_shown.empty()) marked_while_shown = m.dos().removed_on_exit;
  };
  fake.dos().environment.push_back("OKAPI_TEST=shown in the listing");
  fake.dos().environment.push_back(std::string("ODD=a\x01z\x1b[31m"));
  fake.Script({InputStep::Idle(2), kEscape});
  tools.ViewEnvironment();
  EXPECT_EQ(fake.Text(2, 1, 22), "COMSPEC=C:\\COMMAND.COM");
  EXPECT_EQ(fake.AttrAt(2, 1), kViewAttr);
  EXPECT_EQ(fake.Text(5, 1, 31), "OKAPI_TEST=shown in the listing");
  EXPECT_EQ(fake.Text(6, 1, 12), std::string("ODD=a\x01z\x1b[31m"));  // cells, as they are
  EXPECT_EQ(fake.Text(kPromptRow, kPromptColumn, 21), kEscapePrompt);
  EXPECT_FALSE(Text("C:\\COMSPEC.DOC"));
  EXPECT_TRUE(fake.dos().files.empty());
  // Marked for removal at exit while it is shown, and no longer afterwards.
  EXPECT_EQ(marked_while_shown, std::set<std::string>{"C:\\COMSPEC.DOC"});
  EXPECT_TRUE(fake.dos().removed_on_exit.empty());
}

// The editor, a message box over it and the viewer sleep between their passes until input comes,
// with no deadline: their time passes only while nothing comes.
TEST_F(FileToolsTest, IdleToolsSleepUntilInput) {
  const auto expect_waits_for_input = [&](const char* tool) {
    ASSERT_FALSE(fake.sleeps.empty()) << tool;
    for (const uint64_t sleep : fake.sleeps) {
      EXPECT_EQ(sleep, platform::Machine::kWaitForInput) << tool;
    }
    EXPECT_GT(fake.clock_micros, 0u) << tool;
    fake.sleeps.clear();
  };
  Put("C:\\AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  Edit(1, {InputStep::Idle(10), kEscape});
  expect_waits_for_input("editor");

  Put("C:\\CONFIG.SYS", "FILES=30\r\n");
  fake.dos().transfers_before_critical = 0;
  // The count of sleeps at each service while the message is shown: it grows when the box waits.
  std::set<size_t> sleeps_while_shown;
  fake.watch = [&](WatchedMachine& m) {
    if (m.Text(13, 35, static_cast<int>(kHitAnyKey.size())) == kHitAnyKey) {
      sleeps_while_shown.insert(m.sleeps.size());
    }
  };
  Edit(2, {InputStep::Idle(10), InputStep::Key('k'), kEscape});
  fake.watch = nullptr;
  EXPECT_EQ(fake.messages, std::vector<std::string>{std::string(dos::kTextDeviceError)});
  EXPECT_GT(sleeps_while_shown.size(), 1u) << "the message box did not wait";
  expect_waits_for_input("message box");

  fake.Script({InputStep::Idle(10), kEscape});
  tools.ViewEnvironment();
  expect_waits_for_input("viewer");
}

// A button held on the scroll bar's down arrow repeats at the pace of the ticks: while a button
// holds a grab the editor is polled without waiting, and no time passes in a wait.
TEST_F(FileToolsTest, AHeldScrollArrowKeepsTheTickPace) {
  std::string text;
  for (int line = 10; line < 70; ++line) text += "LINE " + std::to_string(line) + "\r\n";
  Put("C:\\AUTOEXEC.BAT", text);
  std::set<std::string> tops;
  fake.watch = [&](WatchedMachine& m) { tops.insert(m.Text(2, 2, 7)); };
  // The arrow sits on the right border (column 80) in the window's last text row (23).
  Edit(1, {InputStep::Mouse(23, 80, 1), InputStep::Idle(60), InputStep::Mouse(23, 80, 0), kEscape});
  EXPECT_EQ(fake.clock_micros, 0u) << "a wait slept while the arrow was held";
  EXPECT_TRUE(tops.count("LINE 14")) << "the text did not scroll on while the arrow was held";
}

TEST_F(FileToolsTest, AListingFileThatIsAlreadyThereIsLeftAlone) {
  Put("C:\\COMSPEC.DOC", "the user's own file\r\n");
  fake.Script({InputStep::Idle(2), kEscape});
  tools.ViewEnvironment();
  EXPECT_EQ(fake.Text(2, 1, 22), "COMSPEC=C:\\COMMAND.COM");
  EXPECT_EQ(Text("C:\\COMSPEC.DOC"), "the user's own file\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"C:\\COMSPEC.DOC"});

  // Something that is not a file under the name: nothing is written through it or removed, and
  // the listing goes to a fresh name.
  fake.dos().files.clear();
  fake.dos().files["C:\\COMSPEC.DOC"] = {.attributes = dos::kDirectory};
  fake.Script({InputStep::Idle(2), kEscape});
  tools.ViewEnvironment();
  EXPECT_EQ(fake.Text(2, 1, 22), "COMSPEC=C:\\COMMAND.COM");
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"C:\\COMSPEC.DOC"});
  EXPECT_TRUE(fake.dos().removed_on_exit.empty());
}

// However long the environment, the listing holds all of it; a listing that cannot be written
// whole says so and leaves nothing behind.
TEST_F(FileToolsTest, TheListingHoldsTheWholeEnvironmentOrNothing) {
  for (int i = 0; i < 10000; ++i) {
    fake.dos().environment.push_back("V" + std::to_string(i) + "=" + std::string(100, 'v'));
  }
  const platform::DosExecRegs run = fake.dos().Exec("C:\\COMMAND.COM", "/C SET >C:\\LIST.DOC");
  EXPECT_TRUE(run.console.empty());
  ASSERT_TRUE(Text("C:\\LIST.DOC"));
  EXPECT_GT(Text("C:\\LIST.DOC")->size(), 1'000'000u);
  EXPECT_TRUE(Text("C:\\LIST.DOC")->ends_with("V9999=" + std::string(100, 'v') + "\r\n"));
  EXPECT_EQ(fake.dos().removed_on_exit, std::set<std::string>{"C:\\LIST.DOC"});
  fake.dos().RemoveOnExit("C:\\LIST.DOC", false);
  fake.dos().files.clear();

  fake.dos().drives[dos::kDriveC + 1].space.free_clusters = 10;
  fake.Script({InputStep::Idle(2), InputStep::Key('k'), InputStep::Idle(2)});
  tools.ViewEnvironment();
  EXPECT_EQ(fake.messages, std::vector<std::string>{"Insufficient disk space"});
  EXPECT_TRUE(fake.dos().files.empty());
  EXPECT_TRUE(fake.dos().removed_on_exit.empty());
}

}  // namespace
}  // namespace okapi::filetools
