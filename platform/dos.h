// DOS (INT 21h) as the program sees it: drives, directories, disk space, file handles, find
// first, the environment and the command processor, plus the run-time's text-file services built
// on the handle calls. Each call mirrors its register contract: the registers the caller reasons
// about come back as fields, with the carry flag and an error code in AX on failure. A device
// that fails inside a request goes through INT 24h (Machine::RaiseCriticalError) as on a PC.
//
// The host and the fake machine each provide a Dos; the register logic that does not depend on
// where the files live (free-space formats, the DTA, find first's record, Ctrl-Break, the
// type-ahead flush, text files, the command processor) is shared here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/machine.h"
#include "platform/memory.h"

namespace okapi::platform {

namespace dos {

// Error codes in AX when a request returns with carry set.
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kFileNotFound = 0x02;
constexpr uint16_t kPathNotFound = 0x03;
constexpr uint16_t kTooManyOpenFiles = 0x04;
constexpr uint16_t kAccessDenied = 0x05;
constexpr uint16_t kInvalidHandle = 0x06;
constexpr uint16_t kInvalidAccessCode = 0x0C;
constexpr uint16_t kInvalidDrive = 0x0F;
constexpr uint16_t kNoMoreFiles = 0x12;
constexpr uint16_t kDiskFull = 0x27;             // the disk took fewer bytes than it was given
constexpr uint16_t kFailedCriticalError = 0x53;  // the INT 24h handler answered Fail

// AX of the free-space call (36h) for a drive that does not exist or cannot answer.
constexpr uint16_t kInvalidDriveSpace = 0xFFFF;

// File attributes (CX of 3Ch and 4Eh, the DTA's attribute byte).
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;

// Access modes of 3Dh (AL) and origins of 42h (AL).
constexpr uint8_t kOpenRead = 0;
constexpr uint8_t kOpenWrite = 1;
constexpr uint8_t kOpenReadWrite = 2;
constexpr uint8_t kSeekStart = 0;
constexpr uint8_t kSeekCurrent = 1;
constexpr uint8_t kSeekEnd = 2;

// IOCTL answers: 4408h AX, 4409h DX.
constexpr uint16_t kRemovableMedia = 0;
constexpr uint16_t kFixedMedia = 1;
constexpr uint16_t kRemoteDriveBit = 0x1000;

// 0Ch with this AL only empties the type-ahead buffer: E5h names no input function.
constexpr uint8_t kFlushOnly = 0xE5;

// Drive numbers: 19h answers 0 for A; 36h, 47h and IOCTL take 0 for the current drive, 1 for A.
constexpr uint8_t kDriveC = 2;
constexpr uint8_t kCurrentDrive = 0;

// Handles 0 to 4 are the standard devices; a program has 20 in all.
constexpr uint16_t kFirstFileHandle = 5;
constexpr uint16_t kHandleCount = 20;

// The record find first (4Eh) writes into the disk transfer area.
constexpr uint16_t kDtaAttribute = 0x15;
constexpr uint16_t kDtaTime = 0x16;
constexpr uint16_t kDtaDate = 0x18;
constexpr uint16_t kDtaSize = 0x1A;
constexpr uint16_t kDtaName = 0x1E;
constexpr size_t kDtaNameLength = 13;  // 8.3 name and its terminating zero
// Where DOS puts the DTA when a program starts: the command tail in its PSP.
constexpr FarPtr kDefaultDta{0x1000, 0x0080};

// What DOS hands INT 24h: AH bits and the DI error codes.
constexpr uint8_t kCriticalWriting = 0x01;
constexpr uint8_t kCriticalDataArea = 0x06;
constexpr uint16_t kWriteProtected = 0x00;
constexpr uint16_t kDriveNotReady = 0x02;
constexpr uint16_t kWriteFault = 0x0A;
constexpr uint16_t kReadFault = 0x0B;
constexpr uint16_t kGeneralFailure = 0x0C;

// The run-time's messages for failed text-file requests.
constexpr std::string_view kTextFileNotFound = "File not found";
constexpr std::string_view kTextPathNotFound = "Path not found";
constexpr std::string_view kTextPermissionDenied = "Permission denied";
constexpr std::string_view kTextDiskFull = "Disk full";
constexpr std::string_view kTextTooManyFiles = "Too many files";
constexpr std::string_view kTextBadFileNumber = "Bad file name or number";
constexpr std::string_view kTextPastEnd = "Input past end of file";
constexpr std::string_view kTextDiskNotReady = "Disk not ready";
constexpr std::string_view kTextDeviceError = "Device I/O error";
constexpr std::string_view kTextAccessError = "Path/File access error";
// The run-time's message for a DOS error code ("File not found", "Disk full", ...).
std::string_view RuntimeMessage(uint16_t code);

// The command processor's answers.
constexpr std::string_view kStandInComspec = "C:\\COMMAND.COM";
constexpr std::string_view kBadCommand = "Bad command or file name";
constexpr std::string_view kFileCreationError = "File creation error";

// Packed file time (hours << 11 | minutes << 5 | seconds / 2) and date ((year - 1980) << 9 |
// month << 5 | day), as 5700h and the DTA hold them.
constexpr uint16_t PackTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}
constexpr uint16_t PackDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

}  // namespace dos

// Carry and AX: the handle (3Ch, 3Dh), the byte count (3Fh, 40h) or, with carry, the error code.
struct DosRegs {
  bool carry = false;
  uint16_t ax = 0;
};

struct DosDriveRegs {  // 19h
  uint8_t al_drive = 0;
};

struct DosDirectoryRegs {  // 47h: the 64-byte buffer's name, without drive and leading "\"
  bool carry = false;
  uint16_t ax = 0;
  std::string name{};
};

struct DosFreeSpaceRegs {  // 36h: AX = FFFFh for an invalid drive
  uint16_t ax_sectors_per_cluster = 0;
  uint16_t bx_free_clusters = 0;
  uint16_t cx_bytes_per_sector = 0;
  uint16_t dx_total_clusters = 0;
};

struct DosExtFreeSpaceRegs {  // 7303h: the record written at ES:DI
  bool carry = false;
  uint16_t ax = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t bytes_per_sector = 0;
  uint32_t free_clusters = 0;
  uint32_t total_clusters = 0;
};

struct DosIoctlRegs {  // 4408h (AX), 4409h (DX)
  bool carry = false;
  uint16_t ax = 0;
  uint16_t dx = 0;
};

struct DosSeekRegs {  // 42h: new position in DX:AX
  bool carry = false;
  uint16_t ax = 0;
  uint16_t dx = 0;
};

struct DosFileTimeRegs {  // 5700h
  bool carry = false;
  uint16_t ax = 0;
  uint16_t cx_time = 0;
  uint16_t dx_date = 0;
};

struct DosBreakRegs {  // 3300h
  uint8_t dl_state = 0;
};

struct DosTempRegs {  // 5Ah: the handle in AX and the whole name of the new file
  bool carry = false;
  uint16_t ax = 0;
  std::string name{};
};

struct DosExecRegs {  // 4B00h, and what the program wrote on the screen
  bool carry = false;
  uint16_t ax = 0;
  std::string console{};
};

// A drive's size in its own allocation units.
struct DiskSpace {
  uint64_t cluster_bytes = 0;
  uint64_t free_clusters = 0;
  uint64_t total_clusters = 0;
};
// Reads a drive's space; no answer when the file system cannot tell.
using DiskSpaceSource = std::function<std::optional<DiskSpace>()>;

// What kind of drive it is, as the IOCTL calls report it.
struct DriveKind {
  bool remote = false;
  bool removable = false;
};

// The run-time's text-file answers: an empty error means success.
struct TextFileResult {
  uint16_t handle = 0;
  std::string error{};
  std::string name{};  // the name made for a temporary file
};
struct TextLineResult {
  std::string line{};
  std::string error{};
};

class Dos {
 public:
  // Where the run-time's own critical-error handler lives in the memory image.
  static constexpr FarPtr kRuntimeCriticalHandler{0x1000, 0x0180};
  // Retries DOS grants a handler that answers Retry before the request fails.
  static constexpr int kCriticalRetries = 3;

  explicit Dos(Machine& machine) : machine_(machine) {}
  virtual ~Dos() = default;
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  virtual DosDriveRegs GetCurrentDrive() = 0;                          // 19h
  virtual DosDirectoryRegs GetCurrentDirectory(uint8_t dl_drive) = 0;  // 47h
  DosFreeSpaceRegs GetFreeSpace(uint8_t dl_drive);                     // 36h
  DosExtFreeSpaceRegs GetExtFreeSpace(std::string_view root);          // 7303h, "C:\"
  DosIoctlRegs IsRemovable(uint8_t bl_drive);                          // 4408h
  DosIoctlRegs IsRemote(uint8_t bl_drive);                             // 4409h

  virtual DosRegs Create(std::string_view name, uint16_t cx_attributes) = 0;                  // 3Ch
  virtual DosRegs Open(std::string_view name, uint8_t al_mode) = 0;                           // 3Dh
  virtual DosRegs Close(uint16_t bx_handle) = 0;                                              // 3Eh
  virtual DosRegs Read(uint16_t bx_handle, std::span<uint8_t> buffer) = 0;                    // 3Fh
  virtual DosRegs Write(uint16_t bx_handle, std::span<const uint8_t> data) = 0;               // 40h
  virtual DosRegs Delete(std::string_view name) = 0;                                          // 41h
  virtual DosSeekRegs Seek(uint16_t bx_handle, uint8_t al_origin, int32_t cx_dx_offset) = 0;  // 42h
  void SetDta(FarPtr address) { dta_ = address; }                                             // 1Ah
  FarPtr GetDta() const { return dta_; }                                                      // 2Fh
  // 4Eh: the first name matching the pattern (wildcards "*" and "?" in the last part) whose
  // attributes fit the mask; its record goes into the DTA.
  DosRegs FindFirst(std::string_view pattern, uint16_t cx_attributes);
  virtual DosFileTimeRegs GetFileTime(uint16_t bx_handle) = 0;                              // 5700h
  virtual DosRegs SetFileTime(uint16_t bx_handle, uint16_t cx_time, uint16_t dx_date) = 0;  // 5701h
  // 5Ah: creates a file under a name no entry of the folder ("C:\") has yet, readable by its
  // owner alone, and gives back its handle and whole name.
  virtual DosTempRegs CreateTemporary(std::string_view folder) = 0;
  virtual DosRegs Commit(uint16_t bx_handle) = 0;  // 68h: the file's data onto the disk
  // Creates the working file that is to take the place of `target` (see Replace): always a new
  // file, under the one name that belongs to that target beside it, and held for this program
  // until closed, so a second program saving the same target at the same moment is refused
  // ("access denied") instead of meeting a file in use. A leftover under that name that nobody
  // holds (a save that was killed) is removed first. The file gets the owner, group and mode of
  // the open file `like` (never wider), or those of a new file. The target is checked as Replace
  // would, so a save that would be refused is refused before anything is written.
  virtual DosTempRegs CreateWorkFile(std::string_view target, std::optional<uint16_t> like,
                                     bool any_entry) = 0;
  // Puts a complete file in the place of another in one step: what 56h (rename) does when the
  // target does not exist, except that an existing target is replaced at once instead of being
  // deleted first, so there is no moment without either. No link is followed: the entry of the
  // target's name is replaced, never the file a link points to. A read-only target or a
  // directory is refused; so is any entry that is not a plain file unless `any_entry` is true.
  virtual DosRegs Replace(std::string_view source, std::string_view target, bool any_entry) = 0;
  // The folder's entries onto the disk (after Replace, so the new names survive a crash).
  virtual DosRegs CommitFolder(std::string_view folder) = 0;
  // Marks a file (`remove` true) that is to be removed on every way the program ends, a signal
  // included, or takes the mark off again: a temporary file that must not outlive its use.
  virtual void RemoveOnExit(std::string_view name, bool remove) = 0;

  void FlushTypeAhead(uint8_t al_function);                                  // 0Ch
  DosBreakRegs GetBreakState() { return {break_state_}; }                    // 3300h
  void SetBreakState(uint8_t dl_state) { break_state_ = dl_state ? 1 : 0; }  // 3301h

  // The environment as NAME=VALUE strings, and one variable's value.
  virtual std::vector<std::string> Environment() = 0;
  std::optional<std::string> GetEnvironment(std::string_view name);
  // 4B00h: runs a program with a command tail and waits for its end. The only program there is
  // the command processor named by COMSPEC, run with "/C" and a command line; it understands
  // "SET" with its output redirected by ">" and answers "Bad command or file name" otherwise.
  // It runs nothing on the host and expands nothing.
  DosExecRegs Exec(std::string_view program, std::string_view command_tail);

  // The run-time's text files: read or write lines that end in CR LF. Failures come back as the
  // run-time's message; a device failure is answered Fail by the run-time's own handler.
  TextFileResult TextOpenRead(std::string_view name);
  TextFileResult TextOpenWrite(std::string_view name);  // creates or truncates
  bool TextAtEnd(uint16_t handle);
  TextLineResult TextReadLine(uint16_t handle);  // a line ends at CR LF, CR or LF
  std::string TextWriteLine(uint16_t handle, std::string_view line);
  std::string TextWrite(uint16_t handle, std::string_view text);  // any length, as it stands
  std::string TextClose(uint16_t handle);
  // A new temporary file in a folder (name in the result), its data onto the disk, and the
  // replacement of a file by another (see Replace).
  TextFileResult TextOpenTemporary(std::string_view folder);
  TextFileResult TextOpenWorkFile(std::string_view target, std::optional<uint16_t> like,
                                  bool any_entry);
  // The rest of one open file appended to another, with its date and time.
  std::string TextCopy(uint16_t from, uint16_t to);
  std::string TextCommit(uint16_t handle);
  std::string TextReplace(std::string_view source, std::string_view target, bool any_entry);
  std::string TextCommitFolder(std::string_view folder);

 protected:
  // A found name's record, as find first reports it.
  struct FoundFile {
    std::string name{};  // 8.3, as stored
    uint8_t attributes = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
  };
  // The drive number a request names (1 = A), or nothing for a drive that does not exist.
  virtual std::optional<uint8_t> ResolveDrive(uint8_t drive) = 0;
  virtual DriveKind KindOf(uint8_t drive) = 0;
  // The drive's space, or nothing when it cannot tell or does not answer within the machine's
  // time limit for a read that can block (the read is then abandoned, never waited for); a
  // critical error comes first when the drive cannot be reached at all.
  virtual std::optional<DiskSpace> SpaceOf(uint8_t drive) = 0;
  virtual std::optional<CriticalError> DriveFailure(uint8_t drive) = 0;
  // The matches of find first in directory order, or the error code.
  virtual std::variant<std::vector<FoundFile>, uint16_t> Find(std::string_view pattern) = 0;
  // Creates or truncates a file that only its owner may read (the environment listing).
  virtual DosRegs CreatePrivate(std::string_view name) = 0;

  // Raises a critical error and gives the answer DOS acts on: Ignore or Fail (Abort and a Retry
  // that keeps failing count as Fail; there is no program to abort to).
  CriticalAction Critical(const CriticalError& error);

  Machine& machine_;

 private:
  std::string RuntimeError(const DosRegs& regs);
  template <typename Request>
  auto RuntimeCall(Request request);

  FarPtr dta_ = dos::kDefaultDta;
  uint8_t break_state_ = 0;
  struct TextInput {
    std::string pending;
    bool ended = false;
    std::string error;  // why the last read failed
  };
  std::map<uint16_t, TextInput> text_inputs_;
  std::optional<CriticalError> runtime_critical_;
};

// A DOS file name taken apart: the drive it names (1 = A; 0 when it names none), whether it
// starts at the root, and its parts. Nothing for a name that is not a path of the drive: an empty
// name, an empty part, "..", a control character.
struct DosPath {
  uint8_t drive = 0;
  bool from_root = false;
  std::vector<std::string> parts;
};
std::optional<DosPath> SplitDosPath(std::string_view name);

// A DOS name matches a find-first pattern: "*" any run and "?" any one character, both
// case-insensitive as DOS compares names.
bool NameMatches(std::string_view pattern, std::string_view name);

}  // namespace okapi::platform
