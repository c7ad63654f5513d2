// The small file routines of the file tools: copy a file keeping its date and time (the .BAK
// backup), delete a file, and tell whether a file is there. Every DOS request runs under the DOS
// call guard, so a disk error abandons the routine's work and goes to its clean-up instead of
// bringing up DOS's own prompt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/machine.h"
#include "probes/dos_guard.h"

namespace okapi::filetools {

// Names are 1 to 64 characters; they go to DOS zero-terminated.
constexpr size_t kMaxNameLength = 64;
// CopyFile's buffer holds a name and its zero, so it must be longer than the longest name.
constexpr size_t kMinCopyBuffer = kMaxNameLength + 1;
// Find first's attribute mask: read-only, hidden, system and archive files.
constexpr uint16_t kFileAttributes = 0x27;
// Where FileExists points the disk transfer area.
constexpr platform::FarPtr kPrivateDta{0x1000, 0x0400};

// CopyFile's progress value.
enum CopyProgress : int16_t {
  kNothingDone = 0,     // the buffer was 64 bytes or shorter
  kBufferAccepted = 1,  // the source name was refused or the source could not be opened
  kSourceOpened = 2,    // the copy is complete or stopped at the target
  kCleaningUp = 3,      // an incomplete target is being deleted (never returned)
};

class FileRoutines {
 public:
  FileRoutines(platform::Machine& machine, probes::DosGuard& guard)
      : machine_(machine), guard_(guard) {}

  // Copies `source` to a new or replaced `target` with the source's date and time, using
  // `buffer` (its whole length) for the names and every read. Returns 0 when the copy is complete,
  // otherwise the DOS error code of the step that failed (dos::kDiskFull for a short write,
  // kFailedCriticalError after a critical error); a target left incomplete is deleted.
  uint16_t CopyFile(const std::string& source, const std::string& target, std::string& buffer,
                    int16_t& progress);
  // Deletes the file; a failure is not reported.
  void DeleteFile(const std::string& name);
  // -1 when a directory search finds the file (not a directory or volume label), else 0. The
  // zero-terminated name stays in NameArea.
  int16_t FileExists(const std::string& name);
  // True when the folder has an entry of the name of any kind: a file, a directory, a link.
  bool EntryExists(const std::string& name);
  std::string_view NameArea() const { return name_area_.data(); }

 private:
  bool PutPrivateName(std::string_view name);

  platform::Machine& machine_;
  probes::DosGuard& guard_;
  std::array<char, kMaxNameLength + 1> name_area_{};
};

}  // namespace okapi::filetools
