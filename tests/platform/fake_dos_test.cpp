// The failures the fake DOS plays for the file tools and probes, and how each reaches the caller:
// as a short count, as carry and an error code, or through INT 24h.
#include "platform/fake/fake_dos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"

namespace okapi::platform {
namespace {

// Far address where the fixture installs its INT 24h routine; the last test checks that vector
// 0x24 points here again after the run-time has used its own handler.
constexpr FarPtr kHandler{0x1000, 0x0300};
// Drive numbers here count A as 1 for drives[] and the drive requests, while 0 reaches drive C,
// whose entry is drives[dos::kDriveC + 1]; the CriticalError itself reports A as al_drive 0.
constexpr uint8_t kDriveA = 1;

// Views the characters as bytes without copying, so the span is only valid while the text it
// points into lives; string literals last the whole program.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class FakeDosTest : public testing::Test {
 protected:
  // Points INT 24h at a handler that notes each error and gives `answer`.
  void Handle(CriticalAction answer) {
    // Records every CriticalError it receives in raised, so a test can count the INT 24h calls and
    // check their drive and code; answer is captured by value.
    machine.InstallRoutine(kHandler, [this, answer](const CriticalError& error) {
      raised.push_back(error);
      return answer;
    });
    // Installing the routine is not enough: vector 0x24 must point at it, or the machine prompts
    // instead and the request fails.
    machine.SetVector(0x24, kHandler);
  }
  // Copies a file's contents by its full key, such as "C:\\FULL.TXT"; at() throws on a missing
  // key, which fails the test.
  std::string Text(const std::string& key) {
    const auto& contents = dos.files.at(key).contents;
    return {contents.begin(), contents.end()};
  }

  FakeMachine machine;
  // Refers into machine, so machine must be declared first, because members are initialized in
  // declaration order.
  FakeDos& dos = machine.dos();
  std::vector<CriticalError> raised;
};

// Worked: 4-byte clusters times 2 free clusters is 8 bytes, so the 10-byte write keeps "01234567",
// returns 8 and leaves no free cluster, and the next text write reports kTextDiskFull.
TEST_F(FakeDosTest, AFullDiskTakesWhatFitsAndTheTextWriteSaysDiskFull) {
  dos.drives[dos::kDriveC + 1].space = {
      .cluster_bytes = 4, .free_clusters = 2, .total_clusters = 100};
  const DosRegs file = dos.Create("FULL.TXT", 0);
  EXPECT_EQ(dos.Write(file.ax, Bytes("0123456789")).ax, 8);
  EXPECT_EQ(dos.GetFreeSpace(0).bx_free_clusters, 0);
  EXPECT_EQ(dos.TextWriteLine(file.ax, "more"), dos::kTextDiskFull);
  dos.Close(file.ax);
  EXPECT_EQ(Text("C:\\FULL.TXT"), "01234567");
}

TEST_F(FakeDosTest, AShortWriteHappensOnce) {
  // Only the next write is cut: "abcdef" keeps "abc", then "gh" is written whole, giving "abcgh".
  dos.short_write = 3;
  const DosRegs file = dos.Create("SHORT.TXT", 0);
  EXPECT_EQ(dos.Write(file.ax, Bytes("abcdef")).ax, 3);
  EXPECT_EQ(dos.Write(file.ax, Bytes("gh")).ax, 2);
  EXPECT_EQ(Text("C:\\SHORT.TXT"), "abcgh");
}

TEST_F(FakeDosTest, ANewFileTakesTheMachinesDateAndTime) {
  machine.date = {1993, 6, 30, 3};
  machine.time = {23, 59, 58, 0};
  dos.Close(dos.Create("NEW.TXT", 0).ax);
  EXPECT_EQ(dos.files.at("C:\\NEW.TXT").date, dos::PackDate(1993, 6, 30));
  EXPECT_EQ(dos.files.at("C:\\NEW.TXT").time, dos::PackTime(23, 59, 58));
}

TEST_F(FakeDosTest, ADriveThatIsNotReadyRaisesACriticalErrorForEachRequest) {
  // A removable drive that is not ready: each of the three medium requests raises INT 24h once and
  // takes the kFail answer, while the removable query raises nothing, so raised holds exactly 3.
  dos.drives[kDriveA] = {.kind = {.removable = true}, .not_ready = true};
  Handle(kFail);
  const DosFreeSpaceRegs space = dos.GetFreeSpace(kDriveA);
  EXPECT_EQ(space.ax_sectors_per_cluster, dos::kInvalidDriveSpace);
  const DosRegs open = dos.Open("A:\\README.TXT", 0);
  EXPECT_TRUE(open.carry);
  EXPECT_EQ(open.ax, dos::kFailedCriticalError);
  EXPECT_TRUE(dos.GetCurrentDirectory(kDriveA).carry);
  EXPECT_EQ(dos.IsRemovable(kDriveA).ax, dos::kRemovableMedia);  // IOCTL needs no medium
  ASSERT_EQ(raised.size(), 3u);
  for (const CriticalError& error : raised) {
    EXPECT_EQ(error.al_drive, 0);  // A
    EXPECT_EQ(error.di_error, dos::kDriveNotReady);
  }
  // A handler was installed, so the machine shows no prompt of its own.
  EXPECT_EQ(machine.critical_prompts, 0);
}

TEST_F(FakeDosTest, WithoutAHandlerDosPromptsAndTheRequestFails) {
  dos.drives[kDriveA] = {.not_ready = true};
  EXPECT_EQ(dos.Open("A:\\X.TXT", 0).ax, dos::kFailedCriticalError);
  EXPECT_EQ(machine.critical_prompts, 1);
}

TEST_F(FakeDosTest, ACriticalErrorDuringACopyIsAnsweredAndTheRequestCompletes) {
  dos.files["C:\\SOURCE.TXT"] = {.contents = {'a', 'b', 'c', 'd'}};
  // One transfer (the read) passes, and the next one (the write) raises critical_code; afterwards
  // transfers go through again.
  dos.transfers_before_critical = 1;
  dos.critical_code = dos::kWriteFault;
  Handle(kIgnore);
  const DosRegs source = dos.Open("SOURCE.TXT", 0);
  const DosRegs target = dos.Create("TARGET.TXT", 0);
  std::vector<uint8_t> buffer(2);
  EXPECT_EQ(dos.Read(source.ax, buffer).ax, 2);
  // Ignored: DOS reports the write as done, as it would after Ignore.
  const DosRegs written = dos.Write(target.ax, buffer);
  EXPECT_FALSE(written.carry);
  EXPECT_EQ(written.ax, 2);
  ASSERT_EQ(raised.size(), 1u);
  // Masks out the other bits of ah_info, checking only that the writing flag is set.
  EXPECT_EQ(raised[0].ah_info & dos::kCriticalWriting, dos::kCriticalWriting);
  EXPECT_EQ(raised[0].di_error, dos::kWriteFault);
  EXPECT_EQ(dos.Read(source.ax, buffer).ax, 2);  // one failure only
}

TEST_F(FakeDosTest, TextFilesTurnDeviceFailuresIntoTheRunTimesMessages) {
  dos.files["C:\\CONFIG.SYS"] = {.contents = {'F', '\r', '\n', 'G', '\r', '\n'}};
  dos.drives[kDriveA] = {.not_ready = true};
  Handle(kIgnore);  // the run-time answers with its own handler, whatever was installed
  EXPECT_EQ(dos.TextOpenRead("A:\\CONFIG.SYS").error, dos::kTextDiskNotReady);

  const TextFileResult in = dos.TextOpenRead("CONFIG.SYS");
  ASSERT_EQ(in.error, "");
  EXPECT_EQ(dos.TextReadLine(in.handle).line, "F");
  dos.Close(in.handle);
  // A read that fails is reported, never taken for the end of the file.
  const TextFileResult again = dos.TextOpenRead("CONFIG.SYS");
  // Zero makes the very next transfer fail with kReadFault: TextAtEnd must still say false and
  // TextReadLine must report kTextDeviceError.
  dos.transfers_before_critical = 0;
  dos.critical_code = dos::kReadFault;
  EXPECT_FALSE(dos.TextAtEnd(again.handle));
  EXPECT_EQ(dos.TextReadLine(again.handle).error, dos::kTextDeviceError);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(machine.GetVector(0x24), kHandler);  // the caller's handler is back
}

TEST_F(FakeDosTest, TheCommandProcessorsListingIsCreatedOwnerOnly) {
  // The redirect creates COMSPEC.DOC; Exec must mark it owner_only and leave no handle open when
  // it returns.
  dos.Exec("C:\\COMMAND.COM", "/c set>COMSPEC.DOC");
  ASSERT_TRUE(dos.files.contains("C:\\COMSPEC.DOC"));
  EXPECT_TRUE(dos.files.at("C:\\COMSPEC.DOC").owner_only);
  EXPECT_EQ(dos.open_handles(), 0);
}

TEST_F(FakeDosTest, TheDriveKindAndCurrentDirectoryAreTheTestsToSet) {
  dos.drives[dos::kDriveC + 1].kind = {.remote = true};
  dos.current_directory = "DOS";
  // Both the directory and the file are keys in files, so the relative "EDIT.COM" and the rooted
  // "\\DOS\\EDIT.COM" both open from current_directory "DOS".
  dos.files["C:\\DOS"] = {.attributes = dos::kDirectory};
  dos.files["C:\\DOS\\EDIT.COM"] = {};
  EXPECT_EQ(dos.IsRemote(0).dx, dos::kRemoteDriveBit);
  EXPECT_EQ(dos.GetCurrentDirectory(0).name, "DOS");
  EXPECT_FALSE(dos.Open("EDIT.COM", 0).carry);  // relative to the current directory
  EXPECT_FALSE(dos.Open("\\DOS\\EDIT.COM", 0).carry);
}

}  // namespace
}  // namespace okapi::platform
