// A scriptable DOS over an in-memory disk for tests. A test puts files (contents, date and time,
// attributes) on the drives, sets the environment and the drives' kind and space, and plays
// failures: a full disk, a short write, a read-only file, a drive that is not ready, a critical
// error in the middle of a copy, a free-space answer that never comes in time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace okapi::platform {

struct FakeFile {
  std::vector<uint8_t> contents{};
  uint16_t time = dos::PackTime(10, 30, 0);
  uint16_t date = dos::PackDate(1991, 4, 15);
  uint8_t attributes = dos::kArchive;  // kDirectory makes it a directory
  bool owner_only = false;             // created readable by its owner alone
};

struct FakeDrive {
  DriveKind kind{};
  DiskSpace space{.cluster_bytes = 4096, .free_clusters = 10000, .total_clusters = 20000};
  DiskSpaceSource space_source{};  // answers instead of `space` when set
  bool space_too_late = false;     // the free-space read does not answer within the time limit
  bool not_ready = false;          // every request raises "drive not ready"
};

class FakeDos : public Dos {
 public:
  explicit FakeDos(Machine& machine);

  // Files by full name in capitals, drive included: "C:\CONFIG.SYS", "C:\DOS\README.TXT". A
  // file's folders need entries of their own (attribute kDirectory).
  std::map<std::string, FakeFile> files;
  std::map<uint8_t, FakeDrive> drives;   // by drive number, 1 = A; drive C: only at first
  uint8_t current_drive = dos::kDriveC;  // 0 = A
  std::string current_directory;         // of every drive: without drive and leading "\"
  std::vector<std::string> environment{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G"};

  // The next write stores only this many bytes, as on a disk that filled up meanwhile.
  std::optional<size_t> short_write;
  // Reads and writes that still succeed before one fails with `critical_code` (0: the next).
  std::optional<int> transfers_before_critical;
  uint16_t critical_code = dos::kGeneralFailure;
  int open_handles() const { return static_cast<int>(handles_.size()); }
  // The calls that decide what survives a crash, in order, by file key: "write C:\A.TXT",
  // "commit C:\A.TXT", "close C:\A.TXT", "replace C:\A.TXT C:\B.TXT", "commit folder C:".
  std::vector<std::string> calls;

  DosDriveRegs GetCurrentDrive() override { return {current_drive}; }
  DosDirectoryRegs GetCurrentDirectory(uint8_t dl_drive) override;
  DosRegs Create(std::string_view name, uint16_t cx_attributes) override;
  DosRegs Open(std::string_view name, uint8_t al_mode) override;
  DosRegs Close(uint16_t bx_handle) override;
  DosRegs Read(uint16_t bx_handle, std::span<uint8_t> buffer) override;
  DosRegs Write(uint16_t bx_handle, std::span<const uint8_t> data) override;
  DosRegs Delete(std::string_view name) override;
  DosSeekRegs Seek(uint16_t bx_handle, uint8_t al_origin, int32_t cx_dx_offset) override;
  DosFileTimeRegs GetFileTime(uint16_t bx_handle) override;
  DosRegs SetFileTime(uint16_t bx_handle, uint16_t cx_time, uint16_t dx_date) override;
  DosTempRegs CreateTemporary(std::string_view folder) override;
  DosRegs Commit(uint16_t bx_handle) override;
  DosTempRegs CreateWorkFile(std::string_view target, std::optional<uint16_t> like,
                             bool any_entry) override;
  DosRegs Replace(std::string_view source, std::string_view target, bool any_entry) override;
  DosRegs CommitFolder(std::string_view folder) override;
  void RemoveOnExit(std::string_view name, bool remove) override;
  std::set<std::string> removed_on_exit;  // the files marked now, by key
  std::vector<std::string> Environment() override { return environment; }

 protected:
  std::optional<uint8_t> ResolveDrive(uint8_t drive) override;
  DriveKind KindOf(uint8_t drive) override { return drives[drive].kind; }
  std::optional<DiskSpace> SpaceOf(uint8_t drive) override;
  std::optional<CriticalError> DriveFailure(uint8_t drive) override;
  std::variant<std::vector<FoundFile>, uint16_t> Find(std::string_view pattern) override;
  DosRegs CreatePrivate(std::string_view name) override;

 private:
  struct OpenFile {
    std::string key;
    uint32_t position = 0;
    uint8_t mode = dos::kOpenRead;
  };
  // The file key a name stands for, or the error code; a drive that is not ready raises its
  // critical error first.
  std::variant<std::string, uint16_t> Key(std::string_view name);
  DosRegs NewHandle(std::string key, uint8_t mode);
  DosRegs CreateFile(std::string_view name, uint16_t attributes, bool owner_only);
  // Counts a transfer; true when this one fails at the device (already raised).
  bool TransferFails(const OpenFile& file, bool writing);
  FakeFile* FileOf(const OpenFile& file);

  // Whether an existing target may be replaced (Replace's rules): its error code, or nothing.
  std::optional<uint16_t> RefusedTarget(const std::string& key);

  std::map<uint16_t, OpenFile> handles_;
  std::set<std::string> held_;  // work files in use, by key
  int temporary_count_ = 0;
};

}  // namespace okapi::platform
