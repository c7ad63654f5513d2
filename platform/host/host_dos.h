// DOS on the host: drive C: is a folder of the host (the working directory when the program
// runs), its root the current directory. DOS names map to entries inside that folder only, with a
// case-insensitive lookup of names that exist; ".." and other drives cannot leave it. Every file
// operation is relative to an open handle of the folder (so folders deeper than a host path can
// name work), and where the program writes no link is followed: new files are created new, files
// are put in place by rename, and the entry of a name is replaced, never what it points to. Free
// space comes from statfs in a child process abandoned at a time limit, so a dead network mount
// answers "invalid drive" instead of freezing the program or its exit. Host I/O errors that DOS
// would report through INT 24h (EIO, a read-only file system, no medium) go through it.
#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host/blocking_read.h"

namespace okapi::platform::host {

// Reads the space of the file system that holds a folder (given by its descriptor).
using SpaceReader = bool (*)(int folder, DiskSpace* space);

struct HostDosSetup {
  std::string folder;               // drive C:
  std::optional<DriveKind> kind{};  // empty: what the machine's facts tell of drive C:
  // Empty: statfs of the folder. Runs in a child process with the folder's descriptor, so it may
  // call only async-signal-safe functions.
  SpaceReader space = nullptr;
  // Empty: the process's own environment, read at each request.
  std::optional<std::vector<std::string>> environment{};
};

class HostDos : public Dos {
 public:
  HostDos(Machine& machine, HostDosSetup setup);
  ~HostDos() override;  // closes the files still open

  DosDriveRegs GetCurrentDrive() override { return {dos::kDriveC}; }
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
  std::vector<std::string> Environment() override;

 protected:
  std::optional<uint8_t> ResolveDrive(uint8_t drive) override;
  DriveKind KindOf(uint8_t) override;
  std::optional<DiskSpace> SpaceOf(uint8_t drive) override;
  std::optional<CriticalError> DriveFailure(uint8_t) override { return std::nullopt; }
  std::variant<std::vector<FoundFile>, uint16_t> Find(std::string_view pattern) override;
  DosRegs CreatePrivate(std::string_view name) override;

 private:
  struct OpenFile {
    int fd = -1;
    uint8_t mode = dos::kOpenRead;
    std::optional<time_t> stamp;  // date and time set by 5701h, kept at close
  };
  // A file descriptor that closes with its owner.
  class Descriptor {
   public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
      std::swap(fd_, other.fd_);
      return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }

   private:
    int fd_;
  };
  // The entry a DOS name stands for: the folder that holds it (drive C:'s own handle, or a
  // subfolder opened on the way), its name there (as stored when it exists), and whether it does.
  struct HostPath {
    Descriptor opened{};
    int folder = -1;
    std::string name;
    bool exists = false;
    std::string shown;  // the host path, for the exit removals
  };
  std::variant<HostPath, uint16_t> Map(std::string_view name);
  DosRegs OpenHost(const HostPath& path, int flags, int mode, uint8_t dos_mode);
  // Why an existing entry may not be replaced (Replace's rules), or nothing.
  std::optional<uint16_t> RefusedTarget(const HostPath& target, bool any_entry);
  // A host error as DOS reports it: the error code, or a critical error raised and answered.
  DosRegs HostError(int error, bool writing);
  DosRegs HostFailure(int error, bool writing);  // the same, but never success

  HostDosSetup setup_;
  Descriptor root_;  // drive C:'s folder
  BlockingReader space_reader_;
  std::map<uint16_t, OpenFile> handles_;
  unsigned temporary_count_ = 0;
};

}  // namespace okapi::platform::host
