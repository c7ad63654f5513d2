/*
 * Answers DOS file calls for drive C: from a host folder that is opened once, and resolves every
 * path relative to that descriptor. Map splits a DOS path and looks up each part without regard to
 * case. It yields the descriptor of the containing folder plus the stored name, or a DOS error,
 * and the file calls act on that pair through the openat family. Open files live in handles_ under
 * the lowest free DOS handle, each with its host descriptor, DOS access mode and any pending
 * timestamp. HostError turns errno into DOS codes, sending device-like faults through the
 * critical-error path. Work files and Replace let a save write under a spare name and then rename
 * it over the target.
 */
#include "platform/host/host_dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/host/exit_removal.h"
#include "platform/host/fallback_facts.h"

// The process environment, used when the setup supplies none.
extern char** environ;

namespace okapi::platform::host {

namespace {

// The years a packed DOS date can hold: seven bits counted from 1980.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

// Failure registers: carry set and the DOS error code in AX.
DosRegs Error(uint16_t code) {
  return {.carry = true, .ax = code};
}

// Equal lengths, then byte by byte after toupper, so names that differ only in ASCII case match.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The entries of a folder, without "." and "..", sorted so that answers do not depend on the
// order the file system keeps.
std::vector<std::string> Entries(int folder) {
  std::vector<std::string> names;
  // The folder is reopened through "." so that fdopendir owns a descriptor of its own, and closing
  // the listing leaves the caller's folder descriptor open.
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
  if (!dir) {
    // fdopendir has not taken the descriptor when it fails, so it is closed here.
    close(fd);
    return names;
  }
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The name as it is stored in the folder: the exact name when it exists, else the first that
// differs only in case.
std::optional<std::string> Lookup(int folder, const std::string& name) {
  struct stat st {};
  // A direct stat first finds the exact name without listing the folder; links are not followed,
  // so a dangling link still counts as present.
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  // Entries is sorted, so among several case variants the first in byte order wins.
  for (const std::string& entry : Entries(folder)) {
    if (SameName(entry, name)) return entry;
  }
  return std::nullopt;
}

// The one working-file name of a target: the last character of its (at most seven-character)
// base name becomes "~", so AUTOEXEC.BAT works in AUTOEXE~.BAT and CONFIG.BAK in CONFIG~.BAK.
std::string WorkName(const std::string& target) {
  const size_t dot = target.rfind('.');
  const std::string base = target.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : target.substr(dot);
  std::string work = base.substr(0, 7) + "~" + extension;
  // A base that is already seven characters plus "~" would make the work name equal the target, so
  // its eighth character becomes "$" instead: REPORTS~.TXT works in REPORTS$.TXT.
  if (SameName(work, target)) work[std::min<size_t>(base.size(), 7)] = '$';
  return work;
}

// The space of the folder's file system: a plain system call, safe in a child after fork.
bool ReadFolderSpace(int folder, DiskSpace* space) {
  struct statfs st {};
  // f_frsize is the unit the block counts use, with f_bsize taken when it is zero; f_bavail counts
  // the blocks an unprivileged user may still take.
  if (fstatfs(folder, &st) != 0) return false;
  *space = {.cluster_bytes = static_cast<uint64_t>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize),
            .free_clusters = static_cast<uint64_t>(st.f_bavail),
            .total_clusters = static_cast<uint64_t>(st.f_blocks)};
  return true;
}

// The permissions a new file gets under the process's umask.
mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

uint16_t PackedTime(time_t when) {
  tm local{};
  localtime_r(&when, &local);
  // A time before 1980 cannot be packed and reads as midnight (0).
  if (local.tm_year + 1900 < kFirstYear) return 0;
  return dos::PackTime(local.tm_hour, local.tm_min, local.tm_sec);
}

uint16_t PackedDate(time_t when) {
  tm local{};
  localtime_r(&when, &local);
  // A time before 1980 reads as 1 January 1980; a time after 2107 keeps its month and day in 2107.
  const int year = std::clamp(local.tm_year + 1900, kFirstYear, kLastYear);
  if (local.tm_year + 1900 < kFirstYear) return dos::PackDate(kFirstYear, 1, 1);
  return dos::PackDate(year, local.tm_mon + 1, local.tm_mday);
}

bool ReadOnly(const struct stat& st) {
  // Read-only in DOS terms means the owner lacks write permission; the group and other bits are
  // not looked at.
  return (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

HostDos::Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

// root_ holds a negative descriptor when the folder cannot be opened; Map and SpaceOf then refuse
// every request.
HostDos::HostDos(Machine& machine, HostDosSetup setup)
    : Dos(machine),
      setup_(std::move(setup)),
      root_(open(setup_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

HostDos::~HostDos() {
  // Files still open are closed directly: a pending stamp is written only by Close.
  for (const auto& [handle, file] : handles_) close(file.fd);
}

std::optional<uint8_t> HostDos::ResolveDrive(uint8_t drive) {
  constexpr uint8_t kC = dos::kDriveC + 1;
  // The current drive and C: both resolve to C:; every other drive is refused.
  if (drive == dos::kCurrentDrive || drive == kC) return kC;
  return std::nullopt;
}

DriveKind HostDos::KindOf(uint8_t) {
  // A kind given in the setup wins over the host facts.
  if (setup_.kind) return *setup_.kind;
  const HostFacts& facts = machine_.facts();
  return {.remote = facts.drive_c_remote, .removable = facts.drive_c_removable};
}

std::optional<DiskSpace> HostDos::SpaceOf(uint8_t) {
  struct Job {
    SpaceReader reader;
    int folder;
  };
  // The lambda captures nothing, so the reader and the folder travel to it through the job pointer
  // and it can run as child work.
  const Job job{setup_.space != nullptr ? setup_.space : ReadFolderSpace, root_.get()};
  const ChildWork work = [](const void* input, void* output) {
    const auto* job = static_cast<const Job*>(input);
    return job->reader(job->folder, static_cast<DiskSpace*>(output));
  };
  DiskSpace space{};
  if (job.folder < 0 ||
      !space_reader_.Read(fallback::kReadTimeLimit, work, &job, job.folder, &space, sizeof space)) {
    return std::nullopt;
  }
  return space;
}

DosDirectoryRegs HostDos::GetCurrentDirectory(uint8_t dl_drive) {
  if (!ResolveDrive(dl_drive)) return {.carry = true, .ax = dos::kInvalidDrive};
  // The working directory is always the root, since nothing here changes it.
  return {};  // the root of the folder
}

std::vector<std::string> HostDos::Environment() {
  std::vector<std::string> entries;
  if (setup_.environment) {
    entries = *setup_.environment;
  } else {
    // environ is walked up to its null terminator.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      entries.emplace_back(*entry);
    }
  }
  // COMSPEC is matched without regard to case; an entry that is just "COMSPEC=" with nothing after
  // it does not count, and another entry is added.
  const bool has_comspec = std::any_of(entries.begin(), entries.end(), [](const std::string& e) {
    return e.size() > 8 && SameName(std::string_view(e).substr(0, 8), "COMSPEC=");
  });
  if (!has_comspec) entries.push_back("COMSPEC=" + std::string(dos::kStandInComspec));
  return entries;
}

std::variant<HostDos::HostPath, uint16_t> HostDos::Map(std::string_view name) {
  const auto path = SplitDosPath(name);
  if (!path || !ResolveDrive(path->drive) || root_.get() < 0) return dos::kPathNotFound;
  // The walk starts at the root under the name ".", so a path with no parts maps to the root
  // itself; shown builds the host path that RemoveOnExit uses.
  HostPath host{.folder = root_.get(), .name = ".", .exists = true, .shown = setup_.folder};
  for (size_t i = 0; i < path->parts.size(); ++i) {
    const bool last = i + 1 == path->parts.size();
    const auto entry = Lookup(host.folder, path->parts[i]);
    // Only the last part may be missing: it keeps its DOS spelling with exists false, so Create
    // can make it, while a missing middle folder is an error.
    if (!entry && !last) return dos::kPathNotFound;
    host.name = entry.value_or(path->parts[i]);
    host.exists = entry.has_value();
    host.shown += "/" + host.name;
    if (last) break;
    // Example: for C:\DOCS\NOTE.TXT, where the folder is stored as "docs", "docs" is opened here
    // and NOTE.TXT is then looked up inside it.
    Descriptor folder(openat(host.folder, host.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return dos::kPathNotFound;
    // The opened folder is held in the HostPath, so the descriptor the caller acts through stays
    // open as long as the result lives.
    host.opened = std::move(folder);
    host.folder = host.opened.get();
  }
  return host;
}

DosRegs HostDos::HostError(int error, bool writing) {
  uint16_t device = 0;
  // I/O faults, a read-only file system and a missing medium go through Critical as device errors;
  // every other errno maps straight to a DOS code, and anything unlisted becomes access denied.
  switch (error) {
    case EIO:
      device = writing ? dos::kWriteFault : dos::kReadFault;
      break;
    case EROFS:
      device = dos::kWriteProtected;
      break;
    case ENOMEDIUM:
      device = dos::kDriveNotReady;
      break;
    case ENOENT:
      return Error(dos::kFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Error(dos::kPathNotFound);
    case EMFILE:
    case ENFILE:
      return Error(dos::kTooManyOpenFiles);
    case EBADF:
      return Error(dos::kInvalidHandle);
    default:
      return Error(dos::kAccessDenied);
  }
  const uint8_t info = dos::kCriticalDataArea | (writing ? dos::kCriticalWriting : 0);
  // An ignore answer returns success registers; any other answer fails with the
  // failed-critical-error code.
  if (Critical({info, dos::kDriveC, device}) == kIgnore) return {};
  return Error(dos::kFailedCriticalError);
}

DosRegs HostDos::HostFailure(int error, bool writing) {
  const DosRegs regs = HostError(error, writing);
  // For callers where success would be wrong: an ignored critical error still ends in the
  // failed-critical-error code.
  return regs.carry ? regs : Error(dos::kFailedCriticalError);
}

// Gives the reason an existing target may not be replaced: a folder or a read-only file never, any
// other non-regular entry only when any_entry allows; an entry that vanished since Map counts as
// free.
std::optional<uint16_t> HostDos::RefusedTarget(const HostPath& target, bool any_entry) {
  struct stat st {};
  if (fstatat(target.folder, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) return dos::kAccessDenied;
  if (S_ISREG(st.st_mode)) return ReadOnly(st) ? std::optional(dos::kAccessDenied) : std::nullopt;
  return any_entry ? std::nullopt : std::optional(dos::kAccessDenied);
}

DosRegs HostDos::OpenHost(const HostPath& path, int flags, int mode, uint8_t dos_mode) {
  // Takes the lowest free handle from kFirstFileHandle up; reaching kHandleCount means every
  // handle is in use.
  uint16_t handle = dos::kFirstFileHandle;
  while (handle < dos::kHandleCount && handles_.contains(handle)) ++handle;
  if (handle == dos::kHandleCount) return Error(dos::kTooManyOpenFiles);
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  // Non-blocking, so that a FIFO or device under a file's name cannot hold the program up; and
  // never through a link where the program writes.
  const int fd =
      openat(path.folder, path.name.c_str(),
             flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (writing ? O_NOFOLLOW : 0), mode);
  // A link refused by O_NOFOLLOW when writing gives ELOOP, which is reported as access denied
  // rather than as a path error.
  if (fd < 0) return HostFailure(errno == ELOOP && writing ? EACCES : errno, writing);
  struct stat st {};
  // Only regular files are kept, and a file without the owner's write bit is refused for writing
  // even when the host open succeeded.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (writing && ReadOnly(st))) {
    close(fd);
    return Error(dos::kAccessDenied);
  }
  // Blocking mode comes back once the entry is known to be a regular file, so reads and writes
  // wait as usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handles_[handle] = {fd, dos_mode, std::nullopt};
  return {.ax = handle};
}

DosRegs HostDos::Open(std::string_view name, uint8_t al_mode) {
  // Any access value above kOpenReadWrite is refused, including one with higher bits set.
  if (al_mode > dos::kOpenReadWrite) return Error(dos::kInvalidAccessCode);
  const auto mapped = Map(name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  const HostPath& path = std::get<HostPath>(mapped);
  if (!path.exists) return Error(dos::kFileNotFound);
  const int flags = al_mode == dos::kOpenRead    ? O_RDONLY
                    : al_mode == dos::kOpenWrite ? O_WRONLY
                                                 : O_RDWR;
  return OpenHost(path, flags, 0, al_mode);
}

DosRegs HostDos::Create(std::string_view name, uint16_t cx_attributes) {
  const auto mapped = Map(name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  const HostPath& path = std::get<HostPath>(mapped);
  // O_CREAT without O_TRUNC, so nothing is cut before the link count below has been checked.
  DosRegs regs = OpenHost(path, O_RDWR | O_CREAT, 0666, dos::kOpenReadWrite);
  if (regs.carry) return regs;
  const int fd = handles_[regs.ax].fd;
  struct stat st {};
  // A file with other names would change under them too: DOS files have one name.
  if (fstat(fd, &st) != 0 || st.st_nlink > 1) {
    close(fd);
    handles_.erase(regs.ax);
    return Error(dos::kAccessDenied);
  }
  if (ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    handles_.erase(regs.ax);
    return HostFailure(error, true);
  }
  // Clearing every write bit after the open leaves the new handle writable; attributes other than
  // read-only are not applied.
  if (cx_attributes & dos::kReadOnly) fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  return regs;
}

DosRegs HostDos::CreatePrivate(std::string_view name) {
  const auto mapped = Map(name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  // Always a new file, never through a link, and readable by the owner alone: the listing shows
  // the environment.
  return OpenHost(std::get<HostPath>(mapped), O_RDWR | O_CREAT | O_EXCL, 0600, dos::kOpenReadWrite);
}

DosRegs HostDos::Close(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  // The entry is copied and erased before the close, so the handle is free even when the close
  // fails.
  const OpenFile file = it->second;
  handles_.erase(it);
  // A stamp from SetFileTime is written again because writes made since then moved the
  // modification time.
  if (file.stamp) {
    const timespec times[2] = {{0, UTIME_OMIT}, {*file.stamp, 0}};
    futimens(file.fd, times);
  }
  // Only EIO from close is reported, through the critical path; other close errors are dropped.
  if (close(file.fd) != 0 && errno == EIO) {
    const DosRegs regs = HostError(EIO, true);
    if (regs.carry) return regs;
  }
  return {};
}

DosRegs HostDos::Read(uint16_t bx_handle, std::span<uint8_t> buffer) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end() || it->second.mode == dos::kOpenWrite) return Error(dos::kInvalidHandle);
  // The count returned in AX is 16 bits, so at most 0xFFFF bytes move per call.
  const size_t wanted = std::min<size_t>(buffer.size(), 0xFFFF);
  size_t done = 0;
  while (done < wanted) {
    const ssize_t n = read(it->second.fd, buffer.data() + done, wanted - done);
    // Short reads are repeated until the count is met; 0 means end of file, and the bytes read so
    // far are returned.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const DosRegs regs = HostError(errno, false);
      // When the critical error is ignored, the whole request is reported as read.
      return regs.carry ? regs : DosRegs{.ax = static_cast<uint16_t>(wanted)};
    }
    done += static_cast<size_t>(n);
  }
  return {.ax = static_cast<uint16_t>(done)};
}

DosRegs HostDos::Write(uint16_t bx_handle, std::span<const uint8_t> data) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end() || it->second.mode == dos::kOpenRead) return Error(dos::kInvalidHandle);
  const int fd = it->second.fd;
  if (data.empty()) {  // a write of no bytes cuts the file at the position
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0) return HostError(errno, true);
    return {};
  }
  const size_t wanted = std::min<size_t>(data.size(), 0xFFFF);
  size_t done = 0;
  while (done < wanted) {
    const ssize_t n = write(fd, data.data() + done, wanted - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes, a full disk, an exhausted quota or too large a file ends with the
    // short count, which is how DOS reports a full disk.
    if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;  // disk full
    const DosRegs regs = HostError(errno, true);
    return regs.carry ? regs : DosRegs{.ax = static_cast<uint16_t>(wanted)};
  }
  return {.ax = static_cast<uint16_t>(done)};
}

DosRegs HostDos::Delete(std::string_view name) {
  const auto mapped = Map(name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  const HostPath& path = std::get<HostPath>(mapped);
  struct stat st {};
  if (!path.exists || fstatat(path.folder, path.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return Error(dos::kFileNotFound);
  }
  // Folders and read-only files cannot be deleted; a link is unlinked itself, never what it points
  // to.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ReadOnly(st))) {
    return Error(dos::kAccessDenied);
  }
  if (unlinkat(path.folder, path.name.c_str(), 0) != 0) return HostFailure(errno, true);
  return {};
}

DosSeekRegs HostDos::Seek(uint16_t bx_handle, uint8_t al_origin, int32_t cx_dx_offset) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return {.carry = true, .ax = dos::kInvalidHandle};
  if (al_origin > dos::kSeekEnd) return {.carry = true, .ax = dos::kInvalidFunction};
  const int whence = al_origin == dos::kSeekStart     ? SEEK_SET
                     : al_origin == dos::kSeekCurrent ? SEEK_CUR
                                                      : SEEK_END;
  // The offset is signed, so a negative offset from the current position or from the end moves
  // backwards; a negative result makes lseek fail.
  const off_t position = lseek(it->second.fd, cx_dx_offset, whence);
  if (position < 0) return {.carry = true, .ax = dos::kInvalidFunction};
  // Positions beyond 4 GB are reported as 0xFFFFFFFF, with the low word in AX and the high word in
  // DX.
  const auto p = static_cast<uint32_t>(std::min<off_t>(position, 0xFFFFFFFF));
  return {.ax = static_cast<uint16_t>(p), .dx = static_cast<uint16_t>(p >> 16)};
}

DosFileTimeRegs HostDos::GetFileTime(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return {.carry = true, .ax = dos::kInvalidHandle};
  struct stat st {};
  if (fstat(it->second.fd, &st) != 0) return {.carry = true, .ax = dos::kInvalidHandle};
  // A stamp set on this handle wins over the host's mtime, which writes since then may have moved.
  const time_t when = it->second.stamp.value_or(st.st_mtime);
  return {.cx_time = PackedTime(when), .dx_date = PackedDate(when)};
}

DosRegs HostDos::SetFileTime(uint16_t bx_handle, uint16_t cx_time, uint16_t dx_date) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  tm local{};
  local.tm_year = (dx_date >> 9) + kFirstYear - 1900;
  local.tm_mon = ((dx_date >> 5) & 0x0F) - 1;
  local.tm_mday = dx_date & 0x1F;
  local.tm_hour = cx_time >> 11;
  local.tm_min = (cx_time >> 5) & 0x3F;
  // Seconds are stored in two-second units: a field of 15 sets 30 seconds.
  local.tm_sec = (cx_time & 0x1F) * 2;
  // tm_isdst -1 lets mktime decide daylight saving for that date.
  local.tm_isdst = -1;
  // DOS keeps the stamp when the file is closed, whatever is written meanwhile.
  it->second.stamp = mktime(&local);
  const timespec times[2] = {{0, UTIME_OMIT}, {*it->second.stamp, 0}};
  futimens(it->second.fd, times);
  return {};
}

DosTempRegs HostDos::CreateTemporary(std::string_view folder) {
  const auto mapped = Map(folder);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return {.carry = true, .ax = *error};
  const HostPath& where = std::get<HostPath>(mapped);
  Descriptor opened(
      where.exists ? openat(where.folder, where.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                   : -1);
  if (opened.get() < 0) return {.carry = true, .ax = dos::kPathNotFound};
  std::string prefix(folder);
  // The name returned joins the folder given and the new name, with a backslash added unless the
  // folder already ends in a backslash or a colon.
  if (prefix.empty() || (prefix.back() != '\\' && prefix.back() != ':')) prefix += '\\';
  constexpr int kTries = 64;
  DosRegs regs{.carry = true, .ax = dos::kAccessDenied};
  // Up to 64 names are tried: a name already present is skipped without an open, and any failure
  // other than access denied ends the search.
  for (int i = 0; i < kTries; ++i) {
    // Eight hex digits, as DOS makes them: the process and a count, so names rarely meet.
    char name[16];
    // The name mixes the process id, scaled by a fixed factor, with a count that rises on every
    // try.
    const unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u + temporary_count_++;
    std::snprintf(name, sizeof name, "%08X.TMP", seed);
    if (Lookup(opened.get(), name)) continue;
    regs = OpenHost({.folder = opened.get(), .name = name, .exists = false, .shown = {}},
                    O_RDWR | O_CREAT | O_EXCL, 0600, dos::kOpenReadWrite);
    if (!regs.carry) return {.ax = regs.ax, .name = prefix + name};
    if (regs.ax != dos::kAccessDenied) break;
  }
  return {.carry = true, .ax = regs.ax};
}

DosRegs HostDos::Commit(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  // EINVAL, a descriptor that cannot be synced, counts as success.
  if (fsync(it->second.fd) != 0 && errno != EINVAL) {
    const DosRegs regs = HostError(errno, true);
    if (regs.carry) return regs;
  }
  return {};
}

DosTempRegs HostDos::CreateWorkFile(std::string_view target, std::optional<uint16_t> like,
                                    bool any_entry) {
  const auto failed = [](const DosRegs& regs) { return DosTempRegs{.carry = true, .ax = regs.ax}; };
  const auto mapped = Map(target);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return failed(Error(*error));
  const HostPath& path = std::get<HostPath>(mapped);
  // The root itself (".") cannot be a target.
  if (path.name == ".") return failed(Error(dos::kAccessDenied));
  if (path.exists) {
    if (const auto refused = RefusedTarget(path, any_entry)) return failed(Error(*refused));
  }
  struct stat model {};
  // like names an open handle whose file supplies the owner, group and mode copied below.
  if (like) {
    const auto it = handles_.find(*like);
    if (it == handles_.end() || fstat(it->second.fd, &model) != 0) {
      return failed(Error(dos::kInvalidHandle));
    }
  }
  uint16_t handle = dos::kFirstFileHandle;
  while (handle < dos::kHandleCount && handles_.contains(handle)) ++handle;
  if (handle == dos::kHandleCount) return failed(Error(dos::kTooManyOpenFiles));

  const std::string name = WorkName(path.name);
  const char* entry = name.c_str();
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd = -1;
  constexpr int kTries = 4;
  // Up to four creates are tried; each one that meets an existing entry clears that entry if it
  // may, then tries again.
  for (int tries = 0; fd < 0 && tries < kTries; ++tries) {
    fd = openat(path.folder, entry, kFlags, 0600);
    if (fd >= 0) {
      // Held from the start: whoever finds the name taken while it is held knows it is in use.
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return failed(Error(dos::kAccessDenied));
      }
      break;
    }
    if (errno != EEXIST) return failed(HostFailure(errno, true));
    // Something is under the name already: the leftover of a save that was killed is removed
    // (while held, so no one else takes it meanwhile); a file another save holds is left alone.
    struct stat st {};
    // The entry vanished between the create and this stat, so the create is simply tried again.
    if (fstatat(path.folder, entry, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) return failed(Error(dos::kAccessDenied));
    Descriptor leftover(
        S_ISREG(st.st_mode)
            ? openat(path.folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)
            : -1);
    // The lock fails while another save holds the leftover, since each work file is locked as soon
    // as it is made.
    if (leftover.get() >= 0 && flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) {
      return failed(Error(dos::kAccessDenied));
    }
    if (unlinkat(path.folder, entry, 0) != 0 && errno != ENOENT) {
      return failed(HostFailure(errno, true));
    }
  }
  if (fd < 0) return failed(Error(dos::kAccessDenied));

  // The owner, group and mode of the file it stands for, never wider: where the group cannot be
  // kept, the group's rights go.
  mode_t mode = NewFileMode();
  if (like) {
    mode = model.st_mode & 0777;
    // When the owner and group cannot be copied, the file keeps the group it was created with, and
    // the group's rights are dropped unless that group matches anyway.
    if (fchown(fd, model.st_uid, model.st_gid) != 0) {
      struct stat mine {};
      if (fstat(fd, &mine) != 0 || mine.st_gid != model.st_gid) mode &= ~S_IRWXG;
    }
  }
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    // The file is unlinked before it is closed, so no half-made work file stays behind.
    unlinkat(path.folder, entry, 0);
    close(fd);
    return failed(HostFailure(error, true));
  }
  handles_[handle] = {fd, dos::kOpenReadWrite, std::nullopt};
  std::string whole(target);
  const size_t cut = whole.find_last_of("\\/:");
  whole = (cut == std::string::npos ? std::string() : whole.substr(0, cut + 1)) + name;
  return {.ax = handle, .name = whole};
}

DosRegs HostDos::Replace(std::string_view source, std::string_view target, bool any_entry) {
  const auto from = Map(source);
  if (const auto* error = std::get_if<uint16_t>(&from)) return Error(*error);
  const auto to = Map(target);
  if (const auto* error = std::get_if<uint16_t>(&to)) return Error(*error);
  const HostPath& old_path = std::get<HostPath>(from);
  const HostPath& new_path = std::get<HostPath>(to);
  struct stat st {};
  // Only an existing regular file can be the source.
  if (!old_path.exists ||
      fstatat(old_path.folder, old_path.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode)) {
    return Error(dos::kFileNotFound);
  }
  if (new_path.exists) {
    if (const auto refused = RefusedTarget(new_path, any_entry)) return Error(*refused);
  }
  // renameat replaces an existing target in one step, so the target name is never missing between
  // the old file and the new.
  if (renameat(old_path.folder, old_path.name.c_str(), new_path.folder, new_path.name.c_str()) !=
      0) {
    return HostFailure(errno, true);
  }
  return {};
}

DosRegs HostDos::CommitFolder(std::string_view folder) {
  const auto mapped = Map(folder);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  const HostPath& where = std::get<HostPath>(mapped);
  Descriptor opened(
      where.exists ? openat(where.folder, where.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                   : -1);
  if (opened.get() < 0) return Error(dos::kPathNotFound);
  // Syncing the folder makes entries created or renamed in it durable; EINVAL counts as success.
  if (fsync(opened.get()) != 0 && errno != EINVAL) {
    const DosRegs regs = HostError(errno, true);
    if (regs.carry) return regs;
  }
  return {};
}

void HostDos::RemoveOnExit(std::string_view name, bool remove) {
  const auto mapped = Map(name);
  if (!std::holds_alternative<HostPath>(mapped)) return;
  // Removal is registered against the host path built by Map, not the DOS name.
  const std::string& path = std::get<HostPath>(mapped).shown;
  if (remove) {
    AddExitRemoval(path);
  } else {
    DropExitRemoval(path);
  }
}

std::variant<std::vector<Dos::FoundFile>, uint16_t> HostDos::Find(std::string_view pattern) {
  auto path = SplitDosPath(pattern);
  if (!path || !ResolveDrive(path->drive)) return dos::kPathNotFound;
  // A pattern with no name part finds nothing rather than failing.
  if (path->parts.empty()) return std::vector<FoundFile>{};
  const std::string mask = path->parts.back();
  std::string folder_name = "\\";
  // The folder part is rebuilt as a DOS path: the root is passed as a lone backslash, any other
  // folder without its trailing one, so DOCS and *.TXT map \DOCS and match *.TXT inside it.
  for (size_t i = 0; i + 1 < path->parts.size(); ++i) folder_name += path->parts[i] + "\\";
  const auto mapped =
      Map(folder_name.size() > 1 ? folder_name.substr(0, folder_name.size() - 1) : folder_name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return *error;
  const HostPath& folder = std::get<HostPath>(mapped);
  if (!folder.exists) return dos::kPathNotFound;
  Descriptor opened(openat(folder.folder, folder.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.get() < 0) return dos::kPathNotFound;
  std::vector<FoundFile> found;
  for (const std::string& name : Entries(opened.get())) {
    if (!NameMatches(mask, name)) continue;
    // A link is what it points to; a link to nothing is still an entry of that name.
    struct stat st {};
    if (fstatat(opened.get(), name.c_str(), &st, 0) != 0 &&
        fstatat(opened.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    // Anything that is not a folder carries the archive bit, and names starting with a dot are
    // marked hidden.
    uint8_t attributes = S_ISDIR(st.st_mode) ? dos::kDirectory : dos::kArchive;
    if (ReadOnly(st)) attributes |= dos::kReadOnly;
    if (name[0] == '.') attributes |= dos::kHidden;
    // Sizes beyond 4 GB are reported as 0xFFFFFFFF.
    found.push_back({name, attributes, PackedTime(st.st_mtime), PackedDate(st.st_mtime),
                     static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF))});
  }
  return found;
}

}  // namespace okapi::platform::host
