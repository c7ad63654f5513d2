#include "platform/host/host_dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/host/exit_removal.h"

extern char** environ;

namespace okapi::platform::host {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

DosRegs Error(uint16_t code) {
  return {.carry = true, .ax = code};
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The entries of a folder, without "." and "..", sorted so that answers do not depend on the
// order the file system keeps.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The name as it is stored in the folder: the exact name when it exists, else the first that
// differs only in case.
std::optional<std::string> Lookup(const std::string& folder, const std::string& name) {
  struct stat st {};
  if (lstat((folder + "/" + name).c_str(), &st) == 0) return name;
  for (const std::string& entry : Entries(folder)) {
    if (SameName(entry, name)) return entry;
  }
  return std::nullopt;
}

uint16_t PackedTime(time_t when) {
  tm local{};
  localtime_r(&when, &local);
  if (local.tm_year + 1900 < kFirstYear) return 0;
  return dos::PackTime(local.tm_hour, local.tm_min, local.tm_sec);
}

uint16_t PackedDate(time_t when) {
  tm local{};
  localtime_r(&when, &local);
  const int year = std::clamp(local.tm_year + 1900, kFirstYear, kLastYear);
  if (local.tm_year + 1900 < kFirstYear) return dos::PackDate(kFirstYear, 1, 1);
  return dos::PackDate(year, local.tm_mon + 1, local.tm_mday);
}

bool ReadOnly(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

HostDos::HostDos(Machine& machine, HostDosSetup setup) : Dos(machine), setup_(std::move(setup)) {}

HostDos::~HostDos() {
  for (const auto& [handle, file] : handles_) close(file.fd);
}

std::optional<uint8_t> HostDos::ResolveDrive(uint8_t drive) {
  constexpr uint8_t kC = dos::kDriveC + 1;
  if (drive == dos::kCurrentDrive || drive == kC) return kC;
  return std::nullopt;
}

DriveKind HostDos::KindOf(uint8_t) {
  if (setup_.kind) return *setup_.kind;
  const HostFacts& facts = machine_.facts();
  return {.remote = facts.drive_c_remote, .removable = facts.drive_c_removable};
}

DiskSpaceSource HostDos::SpaceOf(uint8_t) {
  if (setup_.space) return setup_.space;
  return [folder = setup_.folder]() -> std::optional<DiskSpace> {
    struct statvfs st {};
    if (statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    return DiskSpace{.cluster_bytes = st.f_frsize != 0 ? st.f_frsize : st.f_bsize,
                     .free_clusters = st.f_bavail,
                     .total_clusters = st.f_blocks};
  };
}

DosDirectoryRegs HostDos::GetCurrentDirectory(uint8_t dl_drive) {
  if (!ResolveDrive(dl_drive)) return {.carry = true, .ax = dos::kInvalidDrive};
  return {};  // the root of the folder
}

std::vector<std::string> HostDos::Environment() {
  std::vector<std::string> entries;
  if (setup_.environment) {
    entries = *setup_.environment;
  } else {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      entries.emplace_back(*entry);
    }
  }
  const bool has_comspec = std::any_of(entries.begin(), entries.end(), [](const std::string& e) {
    return e.size() > 8 && SameName(std::string_view(e).substr(0, 8), "COMSPEC=");
  });
  if (!has_comspec) entries.push_back("COMSPEC=" + std::string(dos::kStandInComspec));
  return entries;
}

std::variant<HostDos::HostPath, uint16_t> HostDos::Map(std::string_view name) {
  const auto path = SplitDosPath(name);
  if (!path || !ResolveDrive(path->drive)) return dos::kPathNotFound;
  std::string host = setup_.folder;
  for (size_t i = 0; i < path->parts.size(); ++i) {
    const bool last = i + 1 == path->parts.size();
    const auto entry = Lookup(host, path->parts[i]);
    if (!entry) {
      if (last) return HostPath{host + "/" + path->parts[i], false};
      return dos::kPathNotFound;
    }
    host += "/" + *entry;
    struct stat st {};
    if (!last && (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return dos::kPathNotFound;
  }
  return HostPath{host, true};
}

DosRegs HostDos::HostError(int error, bool writing) {
  uint16_t device = 0;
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
  if (Critical({info, dos::kDriveC, device}) == kIgnore) return {};
  return Error(dos::kFailedCriticalError);
}

DosRegs HostDos::OpenHost(const HostPath& path, int flags, int mode, uint8_t dos_mode) {
  uint16_t handle = dos::kFirstFileHandle;
  while (handle < dos::kHandleCount && handles_.contains(handle)) ++handle;
  if (handle == dos::kHandleCount) return Error(dos::kTooManyOpenFiles);
  // Non-blocking, so that a FIFO or device under a file's name cannot hold the program up.
  const int fd = open(path.path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) {
    const DosRegs regs = HostError(errno, (flags & O_ACCMODE) != O_RDONLY);
    return regs.carry ? regs : Error(dos::kFailedCriticalError);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Error(dos::kAccessDenied);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handles_[handle] = {fd, dos_mode, std::nullopt};
  return {.ax = handle};
}

DosRegs HostDos::Open(std::string_view name, uint8_t al_mode) {
  if (al_mode > dos::kOpenReadWrite) return Error(dos::kInvalidAccessCode);
  const auto mapped = Map(name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  const HostPath& path = std::get<HostPath>(mapped);
  struct stat st {};
  if (!path.exists || stat(path.path.c_str(), &st) != 0) return Error(dos::kFileNotFound);
  if (!S_ISREG(st.st_mode)) return Error(dos::kAccessDenied);
  if (al_mode != dos::kOpenRead && ReadOnly(st)) return Error(dos::kAccessDenied);
  const int flags = al_mode == dos::kOpenRead    ? O_RDONLY
                    : al_mode == dos::kOpenWrite ? O_WRONLY
                                                 : O_RDWR;
  return OpenHost(path, flags, 0, al_mode);
}

DosRegs HostDos::Create(std::string_view name, uint16_t cx_attributes) {
  const auto mapped = Map(name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  const HostPath& path = std::get<HostPath>(mapped);
  struct stat st {};
  if (path.exists && stat(path.path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || ReadOnly(st))) {
    return Error(dos::kAccessDenied);
  }
  DosRegs regs = OpenHost(path, O_RDWR | O_CREAT | O_TRUNC, 0666, dos::kOpenReadWrite);
  if (!regs.carry && (cx_attributes & dos::kReadOnly) && fstat(handles_[regs.ax].fd, &st) == 0) {
    fchmod(handles_[regs.ax].fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  }
  return regs;
}

DosRegs HostDos::CreatePrivate(std::string_view name) {
  const auto mapped = Map(name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return Error(*error);
  const HostPath& path = std::get<HostPath>(mapped);
  struct stat st {};
  if (path.exists && (lstat(path.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ReadOnly(st))) {
    return Error(dos::kAccessDenied);
  }
  // Never through a link, and readable by the owner alone: the listing shows the environment.
  DosRegs regs = OpenHost(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600, dos::kOpenReadWrite);
  if (!regs.carry) fchmod(handles_[regs.ax].fd, 0600);
  return regs;
}

DosRegs HostDos::Close(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  const OpenFile file = it->second;
  handles_.erase(it);
  if (file.stamp) {
    const timespec times[2] = {{0, UTIME_OMIT}, {*file.stamp, 0}};
    futimens(file.fd, times);
  }
  if (close(file.fd) != 0 && errno == EIO) {
    const DosRegs regs = HostError(EIO, true);
    if (regs.carry) return regs;
  }
  return {};
}

DosRegs HostDos::Read(uint16_t bx_handle, std::span<uint8_t> buffer) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end() || it->second.mode == dos::kOpenWrite) return Error(dos::kInvalidHandle);
  const size_t wanted = std::min<size_t>(buffer.size(), 0xFFFF);
  size_t done = 0;
  while (done < wanted) {
    const ssize_t n = read(it->second.fd, buffer.data() + done, wanted - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const DosRegs regs = HostError(errno, false);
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
  if (!path.exists || lstat(path.path.c_str(), &st) != 0) return Error(dos::kFileNotFound);
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ReadOnly(st))) {
    return Error(dos::kAccessDenied);
  }
  if (unlink(path.path.c_str()) != 0) {
    const DosRegs regs = HostError(errno, true);
    return regs.carry ? regs : Error(dos::kFailedCriticalError);
  }
  return {};
}

DosSeekRegs HostDos::Seek(uint16_t bx_handle, uint8_t al_origin, int32_t cx_dx_offset) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return {.carry = true, .ax = dos::kInvalidHandle};
  if (al_origin > dos::kSeekEnd) return {.carry = true, .ax = dos::kInvalidFunction};
  const int whence = al_origin == dos::kSeekStart     ? SEEK_SET
                     : al_origin == dos::kSeekCurrent ? SEEK_CUR
                                                      : SEEK_END;
  const off_t position = lseek(it->second.fd, cx_dx_offset, whence);
  if (position < 0) return {.carry = true, .ax = dos::kInvalidFunction};
  const auto p = static_cast<uint32_t>(std::min<off_t>(position, 0xFFFFFFFF));
  return {.ax = static_cast<uint16_t>(p), .dx = static_cast<uint16_t>(p >> 16)};
}

DosFileTimeRegs HostDos::GetFileTime(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return {.carry = true, .ax = dos::kInvalidHandle};
  struct stat st {};
  if (fstat(it->second.fd, &st) != 0) return {.carry = true, .ax = dos::kInvalidHandle};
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
  local.tm_sec = (cx_time & 0x1F) * 2;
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
  struct stat st {};
  if (!where.exists || stat(where.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return {.carry = true, .ax = dos::kPathNotFound};
  }
  std::string prefix(folder);
  if (prefix.empty() || (prefix.back() != '\\' && prefix.back() != ':')) prefix += '\\';
  constexpr int kTries = 64;
  DosRegs regs{.carry = true, .ax = dos::kAccessDenied};
  for (int i = 0; i < kTries; ++i) {
    // Eight hex digits, as DOS makes them: the process and a count, so names rarely meet.
    char name[16];
    const unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u + temporary_count_++;
    std::snprintf(name, sizeof name, "%08X.TMP", seed);
    if (Lookup(where.path, name)) continue;
    regs = OpenHost({where.path + "/" + name, false}, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600,
                    dos::kOpenReadWrite);
    if (!regs.carry) return {.ax = regs.ax, .name = prefix + name};
    if (regs.ax != dos::kAccessDenied) break;
  }
  return {.carry = true, .ax = regs.ax};
}

DosRegs HostDos::Commit(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  if (fsync(it->second.fd) != 0 && errno != EINVAL) {
    const DosRegs regs = HostError(errno, true);
    if (regs.carry) return regs;
  }
  return {};
}

DosRegs HostDos::Replace(std::string_view source, std::string_view target) {
  const auto from = Map(source);
  if (const auto* error = std::get_if<uint16_t>(&from)) return Error(*error);
  const auto to = Map(target);
  if (const auto* error = std::get_if<uint16_t>(&to)) return Error(*error);
  const HostPath& old_path = std::get<HostPath>(from);
  const HostPath& new_path = std::get<HostPath>(to);
  struct stat st {};
  if (!old_path.exists || lstat(old_path.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Error(dos::kFileNotFound);
  }
  mode_t mode = 0;
  if (new_path.exists) {
    struct stat old {};
    if (lstat(new_path.path.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || ReadOnly(old)) {
      return Error(dos::kAccessDenied);
    }
    mode = old.st_mode & 07777;
    // Keeps the owner and group where the user may; a file of someone else's stays ours.
    if (lchown(old_path.path.c_str(), old.st_uid, old.st_gid) != 0) mode &= 0777;
  } else {
    mode = umask(0);
    umask(mode);
    mode = 0666 & ~mode;
  }
  if (chmod(old_path.path.c_str(), mode) != 0 ||
      rename(old_path.path.c_str(), new_path.path.c_str()) != 0) {
    const DosRegs regs = HostError(errno, true);
    return regs.carry ? regs : Error(dos::kFailedCriticalError);
  }
  // The new entry of the folder onto the disk as well.
  const size_t cut = new_path.path.rfind('/');
  const int folder = open(cut == std::string::npos ? "." : new_path.path.substr(0, cut).c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}

void HostDos::RemoveOnExit(std::string_view name, bool remove) {
  const auto mapped = Map(name);
  if (!std::holds_alternative<HostPath>(mapped)) return;
  const std::string& path = std::get<HostPath>(mapped).path;
  if (remove) {
    AddExitRemoval(path);
  } else {
    DropExitRemoval(path);
  }
}

std::variant<std::vector<Dos::FoundFile>, uint16_t> HostDos::Find(std::string_view pattern) {
  auto path = SplitDosPath(pattern);
  if (!path || !ResolveDrive(path->drive)) return dos::kPathNotFound;
  if (path->parts.empty()) return std::vector<FoundFile>{};
  const std::string mask = path->parts.back();
  std::string folder_name = "\\";
  for (size_t i = 0; i + 1 < path->parts.size(); ++i) folder_name += path->parts[i] + "\\";
  const auto mapped =
      Map(folder_name.size() > 1 ? folder_name.substr(0, folder_name.size() - 1) : folder_name);
  if (const auto* error = std::get_if<uint16_t>(&mapped)) return *error;
  const HostPath& folder = std::get<HostPath>(mapped);
  if (!folder.exists) return dos::kPathNotFound;
  std::vector<FoundFile> found;
  for (const std::string& name : Entries(folder.path)) {
    struct stat st {};
    if (!NameMatches(mask, name) || stat((folder.path + "/" + name).c_str(), &st) != 0) continue;
    uint8_t attributes = S_ISDIR(st.st_mode) ? dos::kDirectory : dos::kArchive;
    if (ReadOnly(st)) attributes |= dos::kReadOnly;
    if (name[0] == '.') attributes |= dos::kHidden;
    found.push_back({name, attributes, PackedTime(st.st_mtime), PackedDate(st.st_mtime),
                     static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF))});
  }
  return found;
}

}  // namespace okapi::platform::host
