// The same DOS cases on the fake machine's in-memory disk and on the host DOS over a temporary
// folder as drive C:, so that what a report or file tool sees on the fake it sees on the host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fake/fake_machine.h"
#include "platform/host/fallback_facts.h"
#include "platform/host/host_dos.h"
#include "tests/support/case_table.h"

namespace okapi::platform {
namespace {

using host::HostDos;
using host::HostDosSetup;
using namespace std::chrono_literals;
using test_support::EachCase;

// Both sides get the same two variables, so the SET listing can be compared byte for byte.
const std::vector<std::string> kEnvironment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"};
// Fixed stamps in DOS packed form, set on a file and expected back unchanged on both sides.
constexpr uint16_t kTime = dos::PackTime(10, 30, 14);
constexpr uint16_t kDate = dos::PackDate(1991, 4, 15);

// A view over the text's own bytes, not a copy. It is valid only while the text lives, which for
// the literals passed here is the whole run.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The fake's in-memory disk.
class FakeSide {
 public:
  FakeSide() { machine.dos().environment = kEnvironment; }
  Dos& dos() { return machine.dos(); }
  // The fake's disk is keyed by upper-case full names under C:\, so the name is upper-cased here;
  // the host side keeps the case it is given. Every file carries the archive bit, plus read-only
  // when asked.
  void PutFile(const std::string& name, const std::string& text, bool read_only = false) {
    std::string key = "C:\\" + name;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    machine.dos().files[key] = {
        .contents = {text.begin(), text.end()},
        .attributes = static_cast<uint8_t>(dos::kArchive | (read_only ? dos::kReadOnly : 0))};
  }
  void PutFolder(const std::string& name) {
    machine.dos().files["C:\\" + name] = {.attributes = dos::kDirectory};
  }
  // Looks up the exact key, so callers pass upper-case names as PutFile stores them.
  std::optional<std::string> FileText(const std::string& name) {
    const auto it = machine.dos().files.find("C:\\" + name);
    if (it == machine.dos().files.end()) return std::nullopt;
    return std::string(it->second.contents.begin(), it->second.contents.end());
  }
  // The drive table is indexed by the 1-based numbers the space calls take, so C is kDriveC + 1,
  // as E is 5 below.
  void SetSpace(DiskSpace space) { machine.dos().drives[dos::kDriveC + 1].space = space; }
  // The space answer comes too late; the contract test expects an invalid drive from it.
  void SetSpaceNeverAnswers() { machine.dos().drives[dos::kDriveC + 1].space_too_late = true; }

  FakeMachine machine;
};

// The host DOS on a fresh temporary folder. The fake machine only lends its memory image and
// INT 24h; no terminal is involved.
class HostSide {
 public:
  // mkdtemp replaces the XXXXXX in pattern in place with a fresh unique folder. Drive C is its
  // subfolder C, so outside() is a folder beside the drive, where tests put files that names must
  // never reach.
  HostSide() {
    std::string pattern = (std::filesystem::temp_directory_path() / "okapi-dos-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    drive_ = folder_ / "C";
    std::filesystem::create_directory(drive_);
    Start(nullptr);
  }
  // The HostDos is dropped before its folder is removed. Owner permissions are added back to the
  // drive folder in case a test took them away. remove_all's errors are ignored so teardown never
  // fails a test.
  ~HostSide() {
    dos_.reset();
    std::filesystem::permissions(drive_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Dos& dos() { return *dos_; }
  // Written under the name as given. Read-only is mode 0444, which the contract tests expect
  // HostDos to refuse as it refuses the fake's read-only attribute.
  void PutFile(const std::string& name, const std::string& text, bool read_only = false) {
    const auto path = drive_ / name;
    std::ofstream(path, std::ios::binary) << text;
    if (read_only) chmod(path.c_str(), 0444);
  }
  void PutFolder(const std::string& name) { std::filesystem::create_directory(drive_ / name); }
  std::optional<std::string> FileText(const std::string& name) {
    std::ifstream in(drive_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The reader runs in a child process: it reads the figures from static storage, set before.
  void SetSpace(DiskSpace space) {
    // A lambda with no capture converts to the plain function pointer SpaceReader, so the figures
    // reach it through the static given_space. Start builds a new HostDos and drops the old one's
    // handles, so tests set the space before opening files.
    given_space = space;
    Start([](int, DiskSpace* out) {
      *out = given_space;
      return true;
    });
  }
  // A file system whose statfs never comes back, as on a dead network mount.
  void SetSpaceNeverAnswers() {
    // Blocks forever in pause(); the return is never reached. The HostDos must give up at its read
    // time limit.
    Start([](int, DiskSpace*) {
      for (;;) pause();
      return false;
    });
  }
  void Start(host::SpaceReader reader) {
    dos_ = std::make_unique<HostDos>(
        machine,
        HostDosSetup{.folder = drive_.string(), .space = reader, .environment = kEnvironment});
  }
  static inline DiskSpace given_space{};
  const std::filesystem::path& outside() const { return folder_; }

  // Public so the typed tests can reach its memory and keyboard; it is passed to every HostDos
  // that Start builds.
  FakeMachine machine;

 private:
  std::filesystem::path folder_;
  std::filesystem::path drive_;
  std::unique_ptr<HostDos> dos_;
};

// Each TYPED_TEST runs once with FakeSide and once with HostSide; both offer the same dos(),
// machine and file helpers.
template <typename Side>
class DosContractTest : public testing::Test {
 protected:
  // Reads the found name from the current DTA, up to its fixed length, stopping at the first NUL.
  std::string DtaName() {
    const FarPtr dta = side.dos().GetDta();
    std::string name;
    for (uint16_t i = 0; i < dos::kDtaNameLength; ++i) {
      const uint8_t c =
          side.machine.memory.Byte(Linear(dta.segment, dta.offset) + dos::kDtaName + i);
      if (c == 0) break;
      name += static_cast<char>(c);
    }
    return name;
  }
  uint16_t DtaWord(uint16_t offset) {
    const FarPtr dta = side.dos().GetDta();
    return side.machine.memory.Word(Linear(dta.segment, dta.offset) + offset);
  }

  Side side;
};

using Sides = testing::Types<FakeSide, HostSide>;
// Names the two instantiations Fake and Host in the test names.
class SideNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, FakeSide> ? "Fake" : "Host";
  }
};
TYPED_TEST_SUITE(DosContractTest, Sides, SideNames);

// Seek positions traced: after 11 bytes are written, start + 6 reads "world", end + 0 is 11 and
// current - 3 is 8. Opening "new.txt" finds NEW.TXT, so names match without regard to case. A file
// opened for reading refuses writes with carry.
TYPED_TEST(DosContractTest, CreateWriteSeekReadAndClose) {
  Dos& dos = this->side.dos();
  const DosRegs created = dos.Create("NEW.TXT", 0);
  ASSERT_FALSE(created.carry);
  EXPECT_GE(created.ax, dos::kFirstFileHandle);
  EXPECT_EQ(dos.Write(created.ax, Bytes("hello world")).ax, 11);

  const DosSeekRegs middle = dos.Seek(created.ax, dos::kSeekStart, 6);
  EXPECT_EQ(middle.ax, 6);
  std::vector<uint8_t> buffer(5);
  EXPECT_EQ(dos.Read(created.ax, buffer).ax, 5);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "world");
  EXPECT_EQ(dos.Seek(created.ax, dos::kSeekEnd, 0).ax, 11);
  EXPECT_EQ(dos.Seek(created.ax, dos::kSeekCurrent, -3).ax, 8);
  EXPECT_FALSE(dos.Close(created.ax).carry);
  EXPECT_EQ(this->side.FileText("NEW.TXT"), "hello world");

  const DosRegs opened = dos.Open("new.txt", dos::kOpenRead);
  ASSERT_FALSE(opened.carry);
  std::vector<uint8_t> all(64);
  EXPECT_EQ(dos.Read(opened.ax, all).ax, 11);
  EXPECT_EQ(dos.Read(opened.ax, all).ax, 0);            // the end of the file
  EXPECT_TRUE(dos.Write(opened.ax, Bytes("x")).carry);  // opened for reading only
  dos.Close(opened.ax);

  // Create truncates an existing file; a write of no bytes cuts the file at the position.
  const DosRegs again = dos.Create("New.Txt", 0);
  dos.Write(again.ax, Bytes("abcdef"));
  dos.Seek(again.ax, dos::kSeekStart, 2);
  // A write of no bytes cuts the file at the position, 2, leaving "ab".
  dos.Write(again.ax, {});
  dos.Close(again.ax);
  EXPECT_EQ(this->side.FileText("NEW.TXT"), "ab");
}

// The second Write follows SetFileTime, so a stamp set by handle must outlast later writes.
// FindFirst then copies the stamp, the name and the 8-byte size into the DTA at its new place.
// Mask 0x27 takes read-only, hidden, system and archive files.
TYPED_TEST(DosContractTest, DateAndTimeAreKeptAndFoundByFindFirst) {
  Dos& dos = this->side.dos();
  const DosRegs created = dos.Create("STAMP.TXT", 0);
  dos.Write(created.ax, Bytes("12345"));
  EXPECT_FALSE(dos.SetFileTime(created.ax, kTime, kDate).carry);
  dos.Write(created.ax, Bytes("678"));  // the stamp holds whatever is written after it
  dos.Close(created.ax);

  const DosRegs opened = dos.Open("STAMP.TXT", dos::kOpenRead);
  const DosFileTimeRegs stamp = dos.GetFileTime(opened.ax);
  dos.Close(opened.ax);
  EXPECT_FALSE(stamp.carry);
  EXPECT_EQ(stamp.cx_time, kTime);
  EXPECT_EQ(stamp.dx_date, kDate);

  dos.SetDta({0x2000, 0x0040});
  ASSERT_FALSE(dos.FindFirst("C:\\STAMP.*", 0x27).carry);
  EXPECT_EQ(this->DtaName(), "STAMP.TXT");
  EXPECT_EQ(this->DtaWord(dos::kDtaTime), kTime);
  EXPECT_EQ(this->DtaWord(dos::kDtaDate), kDate);
  EXPECT_EQ(this->DtaWord(dos::kDtaSize), 8);
}

// Patterns match without regard to case. DOS is a directory, so mask 0x27 skips it, while 0x37,
// which adds the directory bit, finds it. A missing folder in the pattern is path not found, not
// no more files.
TYPED_TEST(DosContractTest, FindFirstHonoursPatternAndAttributes) {
  this->side.PutFile("AUTOEXEC.BAT", "@ECHO OFF\r\n");
  this->side.PutFile("CONFIG.SYS", "FILES=30\r\n");
  this->side.PutFolder("DOS");
  Dos& dos = this->side.dos();

  EXPECT_FALSE(dos.FindFirst("*.SYS", 0x27).carry);
  EXPECT_EQ(this->DtaName(), "CONFIG.SYS");
  EXPECT_FALSE(dos.FindFirst("config.sys", 0x27).carry);
  EXPECT_EQ(this->DtaName(), "CONFIG.SYS");
  // A directory is found only when the mask asks for directories.
  EXPECT_EQ(dos.FindFirst("DOS", 0x27).ax, dos::kNoMoreFiles);
  EXPECT_FALSE(dos.FindFirst("DOS", 0x37).carry);
  EXPECT_EQ(dos.FindFirst("*.DOC", 0x27).ax, dos::kNoMoreFiles);
  const DosRegs no_folder = dos.FindFirst("NODIR\\*.*", 0x27);
  EXPECT_TRUE(no_folder.carry);
  EXPECT_EQ(no_folder.ax, dos::kPathNotFound);
}

// The second delete finds nothing and carries with file not found.
TYPED_TEST(DosContractTest, DeleteRemovesAFileOnce) {
  this->side.PutFile("OLD.BAK", "x");
  Dos& dos = this->side.dos();
  EXPECT_FALSE(dos.Delete("old.bak").carry);
  EXPECT_EQ(this->side.FileText("OLD.BAK"), std::nullopt);
  const DosRegs again = dos.Delete("OLD.BAK");
  EXPECT_TRUE(again.carry);
  EXPECT_EQ(again.ax, dos::kFileNotFound);
}

// Every call runs while the array is built, in order, before any check; the loop then checks carry
// and the error code. Names that climb above the drive with .., a host absolute path and another
// drive letter are all path not found. LOCKED.TXT must still hold its text after the refused
// create and delete.
TYPED_TEST(DosContractTest, FailuresAnswerCarryAndTheErrorCode) {
  this->side.PutFile("LOCKED.TXT", "keep", true);
  this->side.PutFolder("DOS");
  Dos& dos = this->side.dos();
  struct Case {
    const char* what;
    DosRegs regs;
    uint16_t error;
  };
  const Case cases[] = {
      {"open a missing file", dos.Open("MISSING.TXT", 0), dos::kFileNotFound},
      {"open in a missing folder", dos.Open("NODIR\\A.TXT", 0), dos::kPathNotFound},
      {"open a folder", dos.Open("DOS", 0), dos::kAccessDenied},
      {"open with a bad mode", dos.Open("LOCKED.TXT", 7), dos::kInvalidAccessCode},
      {"open read-only for writing", dos.Open("LOCKED.TXT", dos::kOpenWrite), dos::kAccessDenied},
      {"create over read-only", dos.Create("LOCKED.TXT", 0), dos::kAccessDenied},
      {"delete read-only", dos.Delete("LOCKED.TXT"), dos::kAccessDenied},
      {"create in a missing folder", dos.Create("NODIR\\A.TXT", 0), dos::kPathNotFound},
      {"leave by ..", dos.Open("..\\OUTSIDE.TXT", 0), dos::kPathNotFound},
      {"leave by \\..", dos.Create("\\DOS\\..\\..\\OUT.TXT", 0), dos::kPathNotFound},
      {"leave by C:..", dos.Delete("C:..\\OUTSIDE.TXT"), dos::kPathNotFound},
      {"a host absolute path", dos.Open("/etc/passwd", 0), dos::kPathNotFound},
      {"another drive", dos.Open("D:\\CONFIG.SYS", 0), dos::kPathNotFound},
      {"close a bad handle", dos.Close(99), dos::kInvalidHandle},
      {"read a bad handle", dos.Read(3, {}), dos::kInvalidHandle},
  };
  for (const Case& c : EachCase(cases, &Case::what)) {
    EXPECT_TRUE(c.regs.carry);
    EXPECT_EQ(c.regs.ax, c.error);
  }
  EXPECT_EQ(this->side.FileText("LOCKED.TXT"), "keep");
  // Seek returns its own register type, so it is checked apart from the table.
  const DosSeekRegs seek = dos.Seek(42, dos::kSeekStart, 0);
  EXPECT_TRUE(seek.carry);
  EXPECT_EQ(seek.ax, dos::kInvalidHandle);
}

// Every handle from kFirstFileHandle to kHandleCount - 1 is opened on the same file, and the next
// open carries with too many open files. Once handles[3] is closed, the next open reuses exactly
// that number, the lowest free.
TYPED_TEST(DosContractTest, HandlesRunOutAtTwenty) {
  this->side.PutFile("A.TXT", "a");
  Dos& dos = this->side.dos();
  std::vector<uint16_t> handles;
  for (int i = dos::kFirstFileHandle; i < dos::kHandleCount; ++i) {
    const DosRegs regs = dos.Open("A.TXT", 0);
    ASSERT_FALSE(regs.carry);
    handles.push_back(regs.ax);
  }
  const DosRegs one_more = dos.Open("A.TXT", 0);
  EXPECT_TRUE(one_more.carry);
  EXPECT_EQ(one_more.ax, dos::kTooManyOpenFiles);
  dos.Close(handles[3]);
  EXPECT_EQ(dos.Open("A.TXT", 0).ax, handles[3]);  // the lowest free handle again
}

// The current drive is C, its directory at the root is the empty name with no backslash, and it is
// fixed and local. Drive 5, E, does not exist: 36h answers kInvalidDriveSpace in AX and 7303h
// answers kInvalidDrive. The directory, removable and remote queries all carry.
TYPED_TEST(DosContractTest, DriveAndDirectoryFacts) {
  Dos& dos = this->side.dos();
  EXPECT_EQ(dos.GetCurrentDrive().al_drive, dos::kDriveC);
  const DosDirectoryRegs root = dos.GetCurrentDirectory(dos::kCurrentDrive);
  EXPECT_FALSE(root.carry);
  EXPECT_EQ(root.name, "");
  EXPECT_EQ(dos.IsRemovable(dos::kCurrentDrive).ax, dos::kFixedMedia);
  EXPECT_EQ(dos.IsRemote(dos::kDriveC + 1).dx & dos::kRemoteDriveBit, 0);

  constexpr uint8_t kDriveE = 5;
  EXPECT_EQ(dos.GetFreeSpace(kDriveE).ax_sectors_per_cluster, dos::kInvalidDriveSpace);
  EXPECT_EQ(dos.GetExtFreeSpace("E:\\").ax, dos::kInvalidDrive);
  EXPECT_TRUE(dos.GetCurrentDirectory(kDriveE).carry);
  const DosIoctlRegs removable = dos.IsRemovable(kDriveE);
  EXPECT_TRUE(removable.carry);
  EXPECT_EQ(removable.ax, dos::kInvalidDrive);
  EXPECT_TRUE(dos.IsRemote(kDriveE).carry);
}

// Whatever the real disk, sectors are 512 bytes and the free count never passes the total, in both
// the 16-bit 36h answer and the 7303h one.
TYPED_TEST(DosContractTest, FreeSpaceOfTheFolder) {
  const DosFreeSpaceRegs space = this->side.dos().GetFreeSpace(dos::kCurrentDrive);
  ASSERT_NE(space.ax_sectors_per_cluster, dos::kInvalidDriveSpace);
  EXPECT_GT(space.ax_sectors_per_cluster, 0);
  EXPECT_EQ(space.cx_bytes_per_sector, 512);
  EXPECT_GT(space.dx_total_clusters, 0);
  EXPECT_LE(space.bx_free_clusters, space.dx_total_clusters);
  const DosExtFreeSpaceRegs ext = this->side.dos().GetExtFreeSpace("C:\\");
  EXPECT_FALSE(ext.carry);
  EXPECT_GT(ext.total_clusters, 0u);
  EXPECT_LE(ext.free_clusters, ext.total_clusters);
}

// DiskSpace gives cluster bytes, then free and total clusters. A 4096-byte cluster is 8 sectors of
// 512 in both answers. For 2 TB, 36h grows the cluster to 64 KB, 128 sectors. Even then
// 500,000,000 x 4096 / 65536 is 31,250,000 clusters, so both counts stop at 0xFFFF, while 7303h
// keeps 8 sectors and the full counts.
TYPED_TEST(DosContractTest, FreeSpaceFiguresFitTheirFields) {
  struct Case {
    DiskSpace space;
    DosFreeSpaceRegs classic;
    DosExtFreeSpaceRegs extended;
  };
  const Case cases[] = {
      // A small disk: the figures as they are.
      {{4096, 1000, 5000}, {8, 1000, 512, 5000}, {false, 0, 8, 512, 1000, 5000}},
      // 2 TB: 36h grows its clusters to 64 KB and stops at 65535; 7303h counts them all.
      {{4096, 250'000'000, 500'000'000},
       {128, 0xFFFF, 512, 0xFFFF},
       {false, 0, 8, 512, 250'000'000, 500'000'000}},
  };
  for (const Case& c : EachCase(cases, [](const Case& c) { return c.space.total_clusters; })) {
    // On the host this starts a fresh HostDos with the given figures.
    this->side.SetSpace(c.space);
    const DosFreeSpaceRegs classic = this->side.dos().GetFreeSpace(dos::kCurrentDrive);
    EXPECT_EQ(classic.ax_sectors_per_cluster, c.classic.ax_sectors_per_cluster);
    EXPECT_EQ(classic.bx_free_clusters, c.classic.bx_free_clusters);
    EXPECT_EQ(classic.cx_bytes_per_sector, c.classic.cx_bytes_per_sector);
    EXPECT_EQ(classic.dx_total_clusters, c.classic.dx_total_clusters);
    const DosExtFreeSpaceRegs extended = this->side.dos().GetExtFreeSpace("C:\\");
    EXPECT_EQ(extended.sectors_per_cluster, c.extended.sectors_per_cluster);
    EXPECT_EQ(extended.bytes_per_sector, c.extended.bytes_per_sector);
    EXPECT_EQ(extended.free_clusters, c.extended.free_clusters);
    EXPECT_EQ(extended.total_clusters, c.extended.total_clusters);
  }
}

// Neither call may hang. Each answers invalid drive, and together they must end within two read
// time limits plus half a second.
TYPED_TEST(DosContractTest, ASlowFreeSpaceAnswerCountsAsAnInvalidDrive) {
  this->side.SetSpaceNeverAnswers();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(this->side.dos().GetFreeSpace(dos::kCurrentDrive).ax_sectors_per_cluster,
            dos::kInvalidDriveSpace);
  EXPECT_EQ(this->side.dos().GetExtFreeSpace("C:\\").ax, dos::kInvalidDrive);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * host::fallback::kReadTimeLimit + 500ms);
}

// TextWriteLine ends each line with CR LF, empty lines included. Reading splits on CR LF, a lone
// LF or a lone CR, and keeps a last line that has no end. The 1500-character line must come back
// whole. TextAtEnd drives the loop, and a read after the end gives kTextPastEnd.
TYPED_TEST(DosContractTest, TextFilesWriteAndReadLines) {
  Dos& dos = this->side.dos();
  const TextFileResult out = dos.TextOpenWrite("LINES.TXT");
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(dos.TextWriteLine(out.handle, "FILES=30"), "");
  EXPECT_EQ(dos.TextWriteLine(out.handle, ""), "");
  EXPECT_EQ(dos.TextWriteLine(out.handle, "BUFFERS=20"), "");
  EXPECT_EQ(dos.TextClose(out.handle), "");
  EXPECT_EQ(this->side.FileText("LINES.TXT"), "FILES=30\r\n\r\nBUFFERS=20\r\n");

  // CR LF, a lone LF, a lone CR, and a last line without an end; a long line across reads.
  const std::string long_line(1500, 'x');
  this->side.PutFile("MIXED.TXT", "one\r\ntwo\nthree\r" + long_line + "\r\nlast");
  const TextFileResult in = dos.TextOpenRead("mixed.txt");
  ASSERT_EQ(in.error, "");
  std::vector<std::string> lines;
  while (!dos.TextAtEnd(in.handle)) {
    const TextLineResult line = dos.TextReadLine(in.handle);
    ASSERT_EQ(line.error, "");
    lines.push_back(line.line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", long_line, "last"}));
  EXPECT_EQ(dos.TextReadLine(in.handle).error, dos::kTextPastEnd);
  EXPECT_EQ(dos.TextClose(in.handle), "");
}

// The text calls answer with message strings, not codes. A missing file, a missing folder, a name
// above the drive, a read-only file opened for writing, an unknown drive and an unopened handle
// each get the expected message.
TYPED_TEST(DosContractTest, TextFilesGiveTheRunTimesMessages) {
  this->side.PutFile("LOCKED.SYS", "keep", true);
  Dos& dos = this->side.dos();
  EXPECT_EQ(dos.TextOpenRead("MISSING.SYS").error, dos::kTextFileNotFound);
  EXPECT_EQ(dos.TextOpenRead("NODIR\\CONFIG.SYS").error, dos::kTextPathNotFound);
  EXPECT_EQ(dos.TextOpenRead("..\\CONFIG.SYS").error, dos::kTextPathNotFound);
  EXPECT_EQ(dos.TextOpenWrite("LOCKED.SYS").error, dos::kTextPermissionDenied);
  EXPECT_EQ(dos.TextOpenWrite("Q:\\CONFIG.SYS").error, dos::kTextPathNotFound);
  EXPECT_EQ(dos.TextClose(17), dos::kTextBadFileNumber);
  EXPECT_EQ(dos.TextReadLine(17).error, dos::kTextBadFileNumber);
  EXPECT_EQ(this->side.FileText("LOCKED.SYS"), "keep");
}

TYPED_TEST(DosContractTest, ATemporaryFileHasANameOfItsOwn) {
  Dos& dos = this->side.dos();
  const TextFileResult first = dos.TextOpenTemporary("C:\\");
  const TextFileResult second = dos.TextOpenTemporary("C:\\");
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(second.error, "");
  EXPECT_TRUE(first.name.starts_with("C:\\"));
  EXPECT_NE(first.name, second.name);
  EXPECT_EQ(dos.TextClose(first.handle), "");
  EXPECT_EQ(dos.TextClose(second.handle), "");
  EXPECT_EQ(dos.TextOpenTemporary("C:\\NODIR").error, dos::kTextPathNotFound);
}

// The save runs in this order: open a work file beside the target, write, commit the data, replace
// the target by name, commit the folder, then close. The cases here show the work names:
// AUTOEXEC.BAT gives AUTOEXE~.BAT and NEW.SYS gives NEW~.SYS. After the replace, the work name no
// longer opens.
TYPED_TEST(DosContractTest, AWorkFileTakesTheWholePlaceOfItsTarget) {
  this->side.PutFile("AUTOEXEC.BAT", "old\r\n");
  this->side.PutFile("LOCKED.SYS", "keep", true);
  Dos& dos = this->side.dos();
  const TextFileResult original = dos.TextOpenRead("AUTOEXEC.BAT");
  ASSERT_EQ(original.error, "");
  const TextFileResult work = dos.TextOpenWorkFile("C:\\autoexec.bat", original.handle, false);
  ASSERT_EQ(work.error, "");
  EXPECT_EQ(work.name, "C:\\AUTOEXE~.BAT");
  // Held while in use: a second save of the same file at the same moment is refused.
  EXPECT_EQ(dos.TextOpenWorkFile("AUTOEXEC.BAT", std::nullopt, false).error,
            dos::kTextPermissionDenied);
  EXPECT_EQ(dos.TextWrite(work.handle, "new\r\n"), "");
  EXPECT_EQ(dos.TextCommit(work.handle), "");
  EXPECT_EQ(dos.TextReplace(work.name, "autoexec.bat", false), "");
  EXPECT_EQ(dos.TextCommitFolder("C:\\"), "");
  EXPECT_EQ(dos.TextClose(work.handle), "");
  EXPECT_EQ(dos.TextClose(original.handle), "");
  EXPECT_EQ(this->side.FileText("AUTOEXEC.BAT"), "new\r\n");
  EXPECT_TRUE(dos.Open(work.name, dos::kOpenRead).carry);

  // A leftover that nobody holds (a killed save) is replaced by the next save's work file.
  const TextFileResult killed = dos.TextOpenWorkFile("NEW.SYS", std::nullopt, false);
  ASSERT_EQ(killed.error, "");
  EXPECT_EQ(dos.TextWrite(killed.handle, "half"), "");
  EXPECT_EQ(dos.TextClose(killed.handle), "");
  // The leftover NEW~.SYS is taken again under the same name and starts empty.
  const TextFileResult next = dos.TextOpenWorkFile("NEW.SYS", std::nullopt, false);
  ASSERT_EQ(next.error, "");
  EXPECT_EQ(next.name, killed.name);
  EXPECT_EQ(this->side.FileText("NEW~.SYS"), "");
  // A name that is not there yet is simply taken; a read-only file is not replaced, and a save
  // that would meet it is refused before anything is written.
  EXPECT_EQ(dos.TextReplace(next.name, "NEW.SYS", false), "");
  EXPECT_EQ(dos.TextClose(next.handle), "");
  EXPECT_EQ(this->side.FileText("NEW.SYS"), "");
  EXPECT_EQ(dos.TextOpenWorkFile("LOCKED.SYS", std::nullopt, true).error,
            dos::kTextPermissionDenied);
  // With the flag set, a replace onto a read-only file is refused and the file keeps its text. A
  // missing work file is file not found, and a missing folder refuses both the work file and the
  // folder commit.
  EXPECT_EQ(dos.TextReplace("AUTOEXEC.BAT", "LOCKED.SYS", true), dos::kTextPermissionDenied);
  EXPECT_EQ(this->side.FileText("LOCKED.SYS"), "keep");
  EXPECT_EQ(dos.TextReplace("GONE.TMP", "NEW.SYS", false), dos::kTextFileNotFound);
  EXPECT_EQ(dos.TextOpenWorkFile("C:\\NODIR\\A.SYS", std::nullopt, false).error,
            dos::kTextPathNotFound);
  EXPECT_EQ(dos.TextCommitFolder("C:\\NODIR"), dos::kTextPathNotFound);
}

// TextCopy takes everything from the source's position, here its start, byte for byte. It puts the
// source's date and time on the copy, which are read back before the copy is closed.
TYPED_TEST(DosContractTest, ACopyTakesTheRestOfAFileWithItsDateAndTime) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  this->side.PutFile("BIG.TXT", text);
  Dos& dos = this->side.dos();
  const TextFileResult from = dos.TextOpenRead("BIG.TXT");
  ASSERT_EQ(from.error, "");
  ASSERT_FALSE(dos.SetFileTime(from.handle, kTime, kDate).carry);
  const TextFileResult to = dos.TextOpenWrite("COPY.TXT");
  ASSERT_EQ(to.error, "");
  EXPECT_EQ(dos.TextCopy(from.handle, to.handle), "");
  const DosFileTimeRegs stamp = dos.GetFileTime(to.handle);
  EXPECT_EQ(stamp.cx_time, kTime);
  EXPECT_EQ(stamp.dx_date, kDate);
  EXPECT_EQ(dos.TextClose(to.handle), "");
  EXPECT_EQ(dos.TextClose(from.handle), "");
  EXPECT_EQ(this->side.FileText("COPY.TXT"), text);
}

// COMMAND.COM runs /C SET with a single > to a file, writing each environment variable as a CR LF
// line; the run succeeds with nothing on the console. GetEnvironment finds comspec without regard
// to case.
TYPED_TEST(DosContractTest, CommandProcessorListsTheEnvironmentWithSet) {
  Dos& dos = this->side.dos();
  EXPECT_EQ(dos.GetEnvironment("comspec"), "C:\\COMMAND.COM");
  const DosExecRegs run = dos.Exec("C:\\COMMAND.COM", "/C SET >COMSPEC.DOC");
  EXPECT_FALSE(run.carry);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(this->side.FileText("COMSPEC.DOC"), "COMSPEC=C:\\COMMAND.COM\r\nPATH=C:\\DOS\r\n");
}

// Another command, plain SET, an append, a chained command or SETX each run without carry but
// print the bad-command message. A target above the drive prints the file-creation error. None of
// them may create OUT.DOC. A program other than COMMAND.COM is not found, with carry.
TYPED_TEST(DosContractTest, CommandProcessorRefusesEverythingElse) {
  Dos& dos = this->side.dos();
  const std::string bad = std::string(dos::kBadCommand) + "\r\n";
  struct Case {
    const char* tail;
    std::string console;
  };
  const Case cases[] = {
      {"/C DIR >OUT.DOC", bad},
      {"/C SET", bad},
      {"/C SET >>OUT.DOC", bad},
      {"/C SET >OUT.DOC & DEL CONFIG.SYS", bad},
      {"/C SETX >OUT.DOC", bad},
      {"/C SET >..\\OUT.DOC", std::string(dos::kFileCreationError) + "\r\n"},
  };
  for (const Case& c : EachCase(cases, &Case::tail)) {
    const DosExecRegs run = dos.Exec("C:\\COMMAND.COM", c.tail);
    EXPECT_FALSE(run.carry);
    EXPECT_EQ(run.console, c.console);
  }
  EXPECT_EQ(this->side.FileText("OUT.DOC"), std::nullopt);
  const DosExecRegs other = dos.Exec("C:\\EVIL.EXE", "/C SET >OUT.DOC");
  EXPECT_TRUE(other.carry);
  EXPECT_EQ(other.ax, dos::kFileNotFound);
}

// Only function kFlushOnly flushes: 0x01 leaves both stored keys. The break state that is set
// comes back from GetBreakState.
TYPED_TEST(DosContractTest, TypeAheadFlushAndCtrlBreakState) {
  Dos& dos = this->side.dos();
  KeyboardBios& keyboard = this->side.machine.keyboard;
  keyboard.Store({'a', 0x1E});
  keyboard.Store({'b', 0x30});
  dos.FlushTypeAhead(0x01);  // any other function is not a flush
  EXPECT_EQ(keyboard.Count(), 2);
  dos.FlushTypeAhead(dos::kFlushOnly);
  EXPECT_EQ(keyboard.Count(), 0);

  dos.SetBreakState(1);
  EXPECT_EQ(dos.GetBreakState().dl_state, 1);
  dos.SetBreakState(0);
  EXPECT_EQ(dos.GetBreakState().dl_state, 0);
}

// The host's own answers that the fake has no counterpart for.
TEST(HostDosTest, ListsTheProcessEnvironmentAndAlwaysAComspec) {
  // With no environment in the setup, HostDos lists the process's own variables, checked by PATH
  // when the runner has one, and still answers COMSPEC.
  FakeMachine machine;
  HostDos dos(machine, {.folder = "."});
  const std::vector<std::string> environment = dos.Environment();
  if (const char* path = std::getenv("PATH")) {
    EXPECT_NE(std::find(environment.begin(), environment.end(), std::string("PATH=") + path),
              environment.end());
  }
  EXPECT_TRUE(dos.GetEnvironment("COMSPEC").has_value());
}

// Without a kind in the setup, remote and removable come from the machine's boot facts after
// Reboot. A DriveKind given in the setup wins, and a default-made one gives a fixed, local drive.
TEST(HostDosTest, DriveKindComesFromTheMachinesFactsUnlessGiven) {
  FakeMachine machine;
  machine.boot_facts.drive_c_remote = true;
  machine.boot_facts.drive_c_removable = true;
  machine.Reboot();
  HostDos from_facts(machine, {.folder = "."});
  EXPECT_EQ(from_facts.IsRemote(dos::kDriveC + 1).dx & dos::kRemoteDriveBit, dos::kRemoteDriveBit);
  EXPECT_EQ(from_facts.IsRemovable(dos::kDriveC + 1).ax, dos::kRemovableMedia);

  HostDos given(machine, {.folder = ".", .kind = DriveKind{}});
  EXPECT_EQ(given.IsRemote(dos::kDriveC + 1).dx & dos::kRemoteDriveBit, 0);
  EXPECT_EQ(given.IsRemovable(dos::kDriveC + 1).ax, dos::kFixedMedia);
}

// A listing aimed at a symbolic link fails with the file-creation error and leaves the link's
// target as it was. A listing made normally is readable and writable by its owner only, 0600.
TEST(HostDosTest, TheCommandProcessorsFileIsTheOwnersAloneAndNeverALink) {
  HostSide side;
  side.PutFile("TARGET.TXT", "keep");
  std::filesystem::create_symlink("TARGET.TXT", side.outside() / "C" / "LINK.DOC");
  EXPECT_EQ(side.dos().Exec("C:\\COMMAND.COM", "/C SET >LINK.DOC").console,
            std::string(dos::kFileCreationError) + "\r\n");
  EXPECT_EQ(side.FileText("TARGET.TXT"), "keep");

  side.dos().Exec("C:\\COMMAND.COM", "/C SET >COMSPEC.DOC");
  struct stat st {};
  ASSERT_EQ(stat((side.outside() / "C" / "COMSPEC.DOC").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(HostDosTest, AWorkFileHasItsFilesPermissionsNeverWiderAndANewOneTheUsualOnes) {
  HostSide side;
  const auto folder = side.outside() / "C";
  Dos& dos = side.dos();
  for (const mode_t mode : {0750u, 0600u, 0640u, 0000u}) {
    side.PutFile("autoexec.bat", "old");
    chmod((folder / "autoexec.bat").c_str(), mode);
    const TextFileResult original = dos.TextOpenRead("AUTOEXEC.BAT");
    if (!original.error.empty()) continue;  // an unreadable file, unless run as root
    const TextFileResult work = dos.TextOpenWorkFile("C:\\AUTOEXEC.BAK", original.handle, true);
    ASSERT_EQ(work.error, "") << std::oct << mode;
    struct stat st {};
    ASSERT_EQ(stat((folder / work.name.substr(3)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
    ASSERT_EQ(dos.TextReplace(work.name, "AUTOEXEC.BAK", true), "");
    dos.TextClose(work.handle);
    dos.TextClose(original.handle);
    ASSERT_EQ(stat((folder / "AUTOEXEC.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
    chmod((folder / "autoexec.bat").c_str(), 0600);
  }

  // A new work file with no original follows the umask: under 022 it gets 0644. The old mask is
  // restored at once.
  const mode_t mask = umask(022);
  const TextFileResult fresh = dos.TextOpenWorkFile("CONFIG.SYS", std::nullopt, false);
  umask(mask);
  ASSERT_EQ(fresh.error, "");
  ASSERT_EQ(dos.TextReplace(fresh.name, "CONFIG.SYS", false), "");
  dos.TextClose(fresh.handle);
  struct stat st {};
  ASSERT_EQ(stat((folder / "CONFIG.SYS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// What a hostile folder may hold at a name the program uses. Links and the hard link point at
// TARGET.TXT (or the missing NOWHERE.TXT) in `outside`, beside the drive's folder.
enum HostileEntry { kSymlink, kDangling, kHardLink, kFolder, kFifo };
// Indexed by HostileEntry, for the failure messages.
constexpr const char* kHostileEntryNames[] = {"symlink", "dangling symlink", "hard link",
                                              "directory", "FIFO"};

// Links and the hard link point into outside, beside the drive. The FIFO has no reader, so opening
// it for writing would block.
void MakeHostileEntry(HostileEntry kind, const std::filesystem::path& at,
                      const std::filesystem::path& outside) {
  switch (kind) {
    case kSymlink:
      std::filesystem::create_symlink(outside / "TARGET.TXT", at);
      break;
    case kDangling:
      std::filesystem::create_symlink(outside / "NOWHERE.TXT", at);
      break;
    case kHardLink:
      std::filesystem::create_hard_link(outside / "TARGET.TXT", at);
      break;
    case kFolder:
      std::filesystem::create_directory(at);
      break;
    case kFifo:
      mkfifo(at.c_str(), 0644);
      break;
  }
}

// Hostile entries at every name the program writes: no link is followed, no other name of a file
// changes, and nothing that is not the program's own file is written through.
TEST(HostDosTest, HostileEntriesAtTheNamesItWritesAreNeverWrittenThrough) {
  // The backup's name is the program's own (a link there is replaced, never followed), and so
  // are the work files' names (anything but a directory there is removed first); a directory at
  // any of them refuses the save before anything changes.
  const char* const cases[] = {"AUTOEXEC.BAK", "autoexec.bak", "AUTOEXE~.BAK", "AUTOEXE~.BAT"};
  // Every name and kind gets a fresh drive. The steps follow a save with a backup: a work file for
  // the backup, the copy and its replace onto AUTOEXEC.BAK, then a work file for the text, its
  // write and its replace. The first error skips the later steps, but every handle opened is still
  // closed.
  for (const std::string name : cases) {
    for (int kind = kSymlink; kind <= kFifo; ++kind) {
      const std::string what = name + " as a " + kHostileEntryNames[kind];
      HostSide side;
      const auto folder = side.outside() / "C";
      std::ofstream(side.outside() / "TARGET.TXT") << "target";
      chmod((side.outside() / "TARGET.TXT").c_str(), 0644);
      side.PutFile("AUTOEXEC.BAT", "old\r\n");
      const auto at = folder / name;
      MakeHostileEntry(static_cast<HostileEntry>(kind), at, side.outside());
      Dos& dos = side.dos();
      const TextFileResult original = dos.TextOpenRead("AUTOEXEC.BAT");
      ASSERT_EQ(original.error, "") << what;
      std::string error;
      const TextFileResult backup = dos.TextOpenWorkFile("AUTOEXEC.BAK", original.handle, true);
      error = backup.error;
      if (error.empty()) error = dos.TextCopy(original.handle, backup.handle);
      if (error.empty()) error = dos.TextReplace(backup.name, "AUTOEXEC.BAK", true);
      if (backup.error.empty()) dos.TextClose(backup.handle);
      const TextFileResult text = dos.TextOpenWorkFile("AUTOEXEC.BAT", original.handle, false);
      if (error.empty()) error = text.error;
      if (error.empty()) error = dos.TextWrite(text.handle, "new\r\n");
      if (error.empty()) error = dos.TextReplace(text.name, "AUTOEXEC.BAT", false);
      if (text.error.empty()) dos.TextClose(text.handle);
      dos.TextClose(original.handle);

      // TARGET.TXT must keep its text and NOWHERE.TXT must never appear. A directory refuses the
      // save and the old text is kept; any other kind is replaced, and the save goes through.
      EXPECT_EQ(side.FileText("../TARGET.TXT"), "target") << what;
      EXPECT_FALSE(std::filesystem::exists(side.outside() / "NOWHERE.TXT")) << what;
      if (kind == kFolder) {
        EXPECT_EQ(error, dos::kTextPermissionDenied) << what;
        EXPECT_TRUE(std::filesystem::is_directory(at)) << what;
        EXPECT_EQ(side.FileText("AUTOEXEC.BAT"), "old\r\n") << what;
      } else {
        EXPECT_EQ(error, "") << what;
        EXPECT_EQ(side.FileText("AUTOEXEC.BAT"), "new\r\n") << what;
        // A lower-case autoexec.bak already there is the name the backup lands under, so the old
        // text is looked for there.
        EXPECT_EQ(side.FileText(name == "autoexec.bak" ? name : "AUTOEXEC.BAK"), "old\r\n") << what;
      }
    }
  }

  // The start-up file as a link is read through it, and its save refused.
  HostSide side;
  // With AUTOEXEC.BAT as a symbolic link, its text is read through the link, but a work file for
  // it is refused. TextOpenWrite refuses both the link and a hard-linked name, and TARGET.TXT
  // keeps its text.
  std::ofstream(side.outside() / "TARGET.TXT") << "target\r\n";
  std::filesystem::create_symlink(side.outside() / "TARGET.TXT",
                                  side.outside() / "C" / "AUTOEXEC.BAT");
  Dos& dos = side.dos();
  const TextFileResult original = dos.TextOpenRead("AUTOEXEC.BAT");
  ASSERT_EQ(original.error, "");
  EXPECT_EQ(dos.TextReadLine(original.handle).line, "target");
  EXPECT_EQ(dos.TextOpenWorkFile("AUTOEXEC.BAT", original.handle, false).error,
            dos::kTextPermissionDenied);
  dos.TextClose(original.handle);
  // Files the program creates or truncates by name never go through a link or another name.
  std::filesystem::create_hard_link(side.outside() / "TARGET.TXT",
                                    side.outside() / "C" / "HARD.TXT");
  EXPECT_EQ(dos.TextOpenWrite("HARD.TXT").error, dos::kTextPermissionDenied);
  EXPECT_EQ(dos.TextOpenWrite("AUTOEXEC.BAT").error, dos::kTextPermissionDenied);
  EXPECT_EQ(side.FileText("../TARGET.TXT"), "target\r\n");
}

// Hostile entries at the start-up file's own name and at the listing's: a hard link is saved by
// rename (its other name keeps the old text), anything else that is not a plain file is neither
// read as one nor written; the command processor never writes its listing through any of them.
TEST(HostDosTest, HostileEntriesAtTheFileAndTheListingAreNeverWrittenThrough) {
  // Only the symbolic and hard links open for reading; a directory, a FIFO or a dangling link do
  // not. A hard link is saved by rename, so AUTOEXEC.BAT gets the new text while TARGET.TXT, its
  // other name, keeps the old. Other kinds refuse the work file, except a dangling link, which may
  // be replaced. At COMSPEC.DOC, every kind makes the listing fail with the file-creation error.
  for (int kind = kSymlink; kind <= kFifo; ++kind) {
    for (const std::string name : {"AUTOEXEC.BAT", "COMSPEC.DOC"}) {
      const std::string what = name + " as a " + kHostileEntryNames[kind];
      HostSide side;
      const auto at = side.outside() / "C" / name;
      std::ofstream(side.outside() / "TARGET.TXT") << "target\r\n";
      MakeHostileEntry(static_cast<HostileEntry>(kind), at, side.outside());
      Dos& dos = side.dos();
      if (name == "COMSPEC.DOC") {
        EXPECT_EQ(dos.Exec("C:\\COMMAND.COM", "/C SET >COMSPEC.DOC").console,
                  std::string(dos::kFileCreationError) + "\r\n")
            << what;
      } else {
        const TextFileResult read = dos.TextOpenRead(name);
        const bool plain = kind == kSymlink || kind == kHardLink;
        EXPECT_EQ(read.error.empty(), plain) << what;
        const TextFileResult work =
            dos.TextOpenWorkFile(name, plain ? std::optional(read.handle) : std::nullopt, false);
        if (kind == kHardLink) {
          ASSERT_EQ(work.error, "") << what;
          EXPECT_EQ(dos.TextWrite(work.handle, "new\r\n"), "");
          EXPECT_EQ(dos.TextReplace(work.name, name, false), "") << what;
          dos.TextClose(work.handle);
          EXPECT_EQ(side.FileText(name), "new\r\n") << what;
        } else if (kind != kDangling) {
          EXPECT_EQ(work.error, dos::kTextPermissionDenied) << what;
        } else if (work.error.empty()) {  // a dangling link is no file: it may be replaced
          dos.TextClose(work.handle);
        }
        if (plain) dos.TextClose(read.handle);
      }
      EXPECT_EQ(side.FileText("../TARGET.TXT"), "target\r\n") << what;
      EXPECT_FALSE(std::filesystem::exists(side.outside() / "NOWHERE.TXT")) << what;
    }
  }
}

// A folder deeper than a host path can name: its files are read and written all the same.
TEST(HostDosTest, AFolderDeeperThanAPathCanNameWorks) {
  // The folder chain is built one level at a time with mkdirat and openat, since no single path
  // can name it: 25 levels of 200 characters plus a separator make 5025 characters. The working
  // directory moves into the deepest level by handle, and HostDos is given ".", so every call it
  // makes must work from that folder.
  HostSide side;
  std::vector<int> levels{open(side.outside().c_str(), O_RDONLY | O_DIRECTORY)};
  ASSERT_GE(levels.back(), 0);
  const std::string part(200, 'd');
  for (int i = 0; i < 25; ++i) {  // 25 x 201 characters: beyond PATH_MAX
    ASSERT_EQ(mkdirat(levels.back(), part.c_str(), 0700), 0);
    levels.push_back(openat(levels.back(), part.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_GE(levels.back(), 0);
  }
  const int fd = levels.back();
  const int file = openat(fd, "AUTOEXEC.BAT", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(write(file, "PATH C:\\\r\n", 10), 10);
  close(file);
  // Saved so the working directory can be put back; this short path still fits in a buffer of
  // PATH_MAX.
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(fchdir(fd), 0);
  {
    // The block ends the HostDos and its machine before the working directory changes back.
    FakeMachine machine;
    HostDos dos(machine, {.folder = "."});
    const TextFileResult read = dos.TextOpenRead("AUTOEXEC.BAT");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(dos.TextReadLine(read.handle).line, "PATH C:\\");
    const TextFileResult work = dos.TextOpenWorkFile("AUTOEXEC.BAT", read.handle, false);
    ASSERT_EQ(work.error, "");
    EXPECT_EQ(dos.TextWrite(work.handle, "REM\r\n"), "");
    EXPECT_EQ(dos.TextReplace(work.name, "AUTOEXEC.BAT", false), "");
    EXPECT_EQ(dos.TextCommitFolder("C:\\"), "");
    dos.TextClose(work.handle);
    dos.TextClose(read.handle);
    const TextFileResult again = dos.TextOpenRead("AUTOEXEC.BAT");
    EXPECT_EQ(dos.TextReadLine(again.handle).line, "REM");
    dos.TextClose(again.handle);
  }
  ASSERT_EQ(chdir(here), 0);
  // A path cannot name the deepest folders either, so they go one handle at a time.
  unlinkat(fd, "AUTOEXEC.BAT", 0);
  // From the deepest level up, each folder is closed and removed through its parent's handle. The
  // file goes first, since only an empty folder can be removed.
  for (size_t i = levels.size() - 1; i > 0; --i) {
    close(levels[i]);
    unlinkat(levels[i - 1], part.c_str(), AT_REMOVEDIR);
  }
  close(levels[0]);
}

// The .. forms with backslash and with forward slash, with or without C:, are all refused with
// carry, and the file beside the folder is still there.
TEST(HostDosTest, NamesDoNotReachFilesBesideTheFolder) {
  HostSide side;
  std::ofstream(side.outside() / "SECRET.TXT") << "secret";
  EXPECT_TRUE(side.dos().Open("..\\SECRET.TXT", 0).carry);
  EXPECT_TRUE(side.dos().Open("C:\\..\\SECRET.TXT", 0).carry);
  EXPECT_TRUE(side.dos().Delete("../SECRET.TXT").carry);
  EXPECT_TRUE(std::filesystem::exists(side.outside() / "SECRET.TXT"));
}

}  // namespace
}  // namespace okapi::platform
