// Copy, delete and exists on the fake machine's disk, with its full disks, read-only files and
// critical errors.
#include "filetools/file_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::filetools {
namespace {

namespace dos = platform::dos;
using platform::FakeFile;
using test_support::EachCase;

// Every file made by Put carries these stamps, so a target can be checked for the source's date
// and time.
const uint16_t kSourceTime = dos::PackTime(8, 15, 30);
const uint16_t kSourceDate = dos::PackDate(1993, 7, 4);

class FileRoutinesTest : public testing::Test {
 protected:
  // Replaces any file already stored under the key. Files are marked archive unless told
  // otherwise.
  void Put(const std::string& key, const std::string& text, uint8_t attributes = dos::kArchive) {
    fake.dos().files[key] = {.contents = {text.begin(), text.end()},
                             .time = kSourceTime,
                             .date = kSourceDate,
                             .attributes = attributes};
  }
  // Returns nullopt for a file that is not there, so an empty file ("") can be told apart from a
  // deleted one.
  std::optional<std::string> Text(const std::string& key) {
    const auto it = fake.dos().files.find(key);
    if (it == fake.dos().files.end()) return std::nullopt;
    return std::string(it->second.contents.begin(), it->second.contents.end());
  }
  // Refills the buffer at the given size and puts -7 in progress before each call, so the
  // expectations see only what CopyFile stores.
  uint16_t Copy(const std::string& source, const std::string& target, size_t buffer_size = 4096) {
    buffer.assign(buffer_size, ' ');
    progress = -7;
    return files.CopyFile(source, target, buffer, progress);
  }
  // Read before and after a copy to check that DosGuard puts the critical-error vector back.
  platform::FarPtr CriticalVector() {
    return fake.GetVector(probes::DosGuard::kCriticalErrorVector);
  }

  platform::FakeMachine fake;
  probes::DosGuard guard{fake};
  FileRoutines files{fake, guard};
  std::string buffer;
  int16_t progress = 0;
};

TEST_F(FileRoutinesTest, CopyReplacesTheTargetWithTheSourcesBytesDateAndTime) {
  // With a 4096-byte buffer, the 10007 bytes take three reads.
  const std::string text(10000, 'x');  // several buffers
  Put("C:\\CONFIG.SYS", text + "\r\nEND\r\n");
  Put("C:\\CONFIG.BAK", "an older backup that is longer than nothing");
  fake.dos().files["C:\\CONFIG.BAK"].time = dos::PackTime(1, 2, 4);
  // After the copy, the break state set here must still be 1, and the key stored here must be gone
  // from the keyboard.
  fake.dos().SetBreakState(1);
  fake.keyboard.Store({'a', 0x1E});
  const platform::FarPtr vector = CriticalVector();

  EXPECT_EQ(Copy("C:\\CONFIG.SYS", "C:\\CONFIG.BAK"), 0);
  // On success, progress stays at its last stage, kSourceOpened.
  EXPECT_EQ(progress, kSourceOpened);
  EXPECT_EQ(Text("C:\\CONFIG.BAK"), text + "\r\nEND\r\n");
  EXPECT_EQ(fake.dos().files["C:\\CONFIG.BAK"].time, kSourceTime);
  EXPECT_EQ(fake.dos().files["C:\\CONFIG.BAK"].date, kSourceDate);
  EXPECT_EQ(fake.dos().open_handles(), 0);
  EXPECT_EQ(fake.dos().GetBreakState().dl_state, 1);
  EXPECT_EQ(fake.keyboard.Count(), 0);  // type-ahead emptied
  EXPECT_EQ(CriticalVector(), vector);
}

TEST_F(FileRoutinesTest, AnEmptySourceGivesAnEmptyTargetWithItsDateAndTime) {
  Put("C:\\EMPTY.SYS", "");
  EXPECT_EQ(Copy("C:\\EMPTY.SYS", "C:\\EMPTY.BAK"), 0);
  EXPECT_EQ(Text("C:\\EMPTY.BAK"), "");
  EXPECT_EQ(fake.dos().files["C:\\EMPTY.BAK"].date, kSourceDate);
}

// Progress runs kNothingDone, then kBufferAccepted, then kSourceOpened. Buffer faults stop at the
// first stage, source faults at the second, and target faults at the third. The 64-character name
// is "C:\" plus 61 characters.
TEST_F(FileRoutinesTest, BufferAndNameLimits) {
  Put("C:\\A.SYS", "text");
  const std::string name64 = "C:\\" + std::string(61, 'N');
  const std::string name65 = name64 + "N";
  struct Case {
    const char* what;
    std::string source;
    std::string target;
    size_t buffer;
    int16_t progress;
    bool copied;
  } cases[] = {
      {"a 64-byte buffer is refused", "C:\\A.SYS", "C:\\B.SYS", 64, kNothingDone, false},
      {"a 65-byte buffer is taken", "C:\\A.SYS", "C:\\B.SYS", 65, kSourceOpened, true},
      {"a 64-character target", "C:\\A.SYS", name64, 4096, kSourceOpened, true},
      {"a 65-character target", "C:\\A.SYS", name65, 4096, kSourceOpened, false},
      {"a 65-character source", name65, "C:\\B.SYS", 4096, kBufferAccepted, false},
      {"an empty source name", "", "C:\\B.SYS", 4096, kBufferAccepted, false},
      {"a missing source", "C:\\NONE.SYS", "C:\\B.SYS", 4096, kBufferAccepted, false},
  };
  for (const Case& c : EachCase(cases, &Case::what)) {
    // Clears the targets of earlier cases, so that finding a target means this case copied it.
    fake.dos().files.erase("C:\\B.SYS");
    fake.dos().files.erase(name64);
    const uint16_t result = Copy(c.source, c.target, c.buffer);
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(result == 0, c.copied);
    const auto it = fake.dos().files.find(c.target);
    EXPECT_EQ(it != fake.dos().files.end(), c.copied);
    EXPECT_EQ(fake.dos().open_handles(), 0);
  }
  EXPECT_EQ(Copy("C:\\NONE.SYS", "C:\\B.SYS"), dos::kFileNotFound);
}

TEST_F(FileRoutinesTest, ATargetThatCannotBeCreatedStopsWithTheSourceClosed) {
  Put("C:\\CONFIG.SYS", "new");
  Put("C:\\CONFIG.BAK", "locked", dos::kArchive | dos::kReadOnly);
  // The read-only target keeps its contents, and the source is closed again, so no handle stays
  // open.
  EXPECT_EQ(Copy("C:\\CONFIG.SYS", "C:\\CONFIG.BAK"), dos::kAccessDenied);
  EXPECT_EQ(progress, kSourceOpened);
  EXPECT_EQ(Text("C:\\CONFIG.BAK"), "locked");
  EXPECT_EQ(fake.dos().open_handles(), 0);
  EXPECT_EQ(Copy("C:\\CONFIG.SYS", "C:\\NODIR\\CONFIG.BAK"), dos::kPathNotFound);
}

// Whatever stops a copy once the target exists, no incomplete target is left behind.
TEST_F(FileRoutinesTest, ACopyThatFailsPartWayDeletesItsIncompleteTarget) {
  struct Case {
    const char* what;
    std::function<void(platform::FakeDos&)> fail;
    uint16_t result;
  } cases[] = {
      {"a short write", [](platform::FakeDos& d) { d.short_write = 100; }, dos::kDiskFull},
      {"a full disk",
       [](platform::FakeDos& d) { d.drives[dos::kDriveC + 1].space.free_clusters = 1; },
       dos::kDiskFull},
      {"a critical error writing",
       [](platform::FakeDos& d) { d.transfers_before_critical = 3; },  // read, write, read, WRITE
       dos::kFailedCriticalError},
      {"a critical error reading",
       [](platform::FakeDos& d) { d.transfers_before_critical = 2; },  // read, write, READ
       dos::kFailedCriticalError},
  };
  // Builds a fresh machine for each case, so no fault set up by an earlier case is still armed.
  for (const Case& c : EachCase(cases, &Case::what)) {
    platform::FakeMachine machine;
    probes::DosGuard case_guard(machine);
    FileRoutines routines(machine, case_guard);
    // With 9000 bytes and a 4096-byte buffer, the transfers run read, write, read, write, read, so
    // the counts 2 and 3 fail the second read and the second write.
    const std::string text(9000, 'y');
    machine.dos().files["C:\\AUTOEXEC.BAT"] = {.contents = {text.begin(), text.end()}};
    const platform::FarPtr vector = machine.GetVector(probes::DosGuard::kCriticalErrorVector);
    c.fail(machine.dos());
    std::string copy_buffer(4096, ' ');
    int16_t copy_progress = 0;
    EXPECT_EQ(routines.CopyFile("C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAK", copy_buffer, copy_progress),
              c.result);
    EXPECT_EQ(copy_progress, kSourceOpened);
    EXPECT_FALSE(machine.dos().files.contains("C:\\AUTOEXEC.BAK"));
    EXPECT_EQ(machine.dos().files["C:\\AUTOEXEC.BAT"].contents.size(), text.size());
    EXPECT_EQ(machine.dos().open_handles(), 0);
    // The critical error fails the call without a prompt, and the target made before it is
    // deleted.
    EXPECT_EQ(machine.critical_prompts, 0);
    EXPECT_EQ(machine.GetVector(probes::DosGuard::kCriticalErrorVector), vector);
  }
}

TEST_F(FileRoutinesTest, ADriveThatIsNotReadyIsAFailureWithoutAPrompt) {
  Put("C:\\CONFIG.SYS", "x");
  fake.dos().drives[dos::kDriveC + 1].not_ready = true;
  EXPECT_NE(Copy("C:\\CONFIG.SYS", "C:\\CONFIG.BAK"), 0);
  // The copy stops before the source is opened. FileExists reports 0, and DeleteFile removes
  // nothing.
  EXPECT_EQ(progress, kBufferAccepted);
  EXPECT_EQ(files.FileExists("C:\\CONFIG.SYS"), 0);
  files.DeleteFile("C:\\CONFIG.SYS");
  EXPECT_EQ(fake.critical_prompts, 0);
  fake.dos().drives[dos::kDriveC + 1].not_ready = false;
  EXPECT_EQ(Text("C:\\CONFIG.SYS"), "x");
}

TEST_F(FileRoutinesTest, DeleteRemovesAFileAndIgnoresWhatIsNotThere) {
  Put("C:\\COMSPEC.DOC", "PATH=C:\\DOS\r\n");
  // The second delete, an empty name and a 65-character name all return without error and leave no
  // handle open.
  files.DeleteFile("C:\\COMSPEC.DOC");
  EXPECT_FALSE(Text("C:\\COMSPEC.DOC"));
  files.DeleteFile("C:\\COMSPEC.DOC");
  files.DeleteFile("");
  files.DeleteFile(std::string(65, 'A'));
  EXPECT_EQ(fake.dos().open_handles(), 0);
}

TEST_F(FileRoutinesTest, ExistsFindsFilesButNotFoldersAndKeepsTheName) {
  Put("C:\\CONFIG.SYS", "x");
  Put("C:\\HIDDEN.SYS", "x", dos::kArchive | dos::kHidden | dos::kSystem | dos::kReadOnly);
  fake.dos().files["C:\\DOS"] = {.attributes = dos::kDirectory};
  // Found files give -1 and everything else 0. A lower-case name still matches, and the name area
  // keeps it as it was given.
  EXPECT_EQ(files.FileExists("config.sys"), -1);
  EXPECT_EQ(files.NameArea(), "config.sys");
  EXPECT_EQ(fake.dos().GetDta(), kPrivateDta);
  EXPECT_EQ(files.FileExists("C:\\HIDDEN.SYS"), -1);
  EXPECT_EQ(files.FileExists("C:\\DOS"), 0);
  EXPECT_EQ(files.FileExists("C:\\NONE.SYS"), 0);
  EXPECT_EQ(files.FileExists(""), 0);
  EXPECT_EQ(files.FileExists(std::string(65, 'A')), 0);
  // The name is not cut at its NUL, so "CONFIG.SYS" followed by more bytes does not match.
  EXPECT_EQ(files.FileExists(std::string("CONFIG.SYS\0X", 12)), 0);
}

}  // namespace
}  // namespace okapi::filetools
