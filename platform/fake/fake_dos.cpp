/*
 * Keeps a whole DOS in memory for tests: a table of drives by number, a table of files keyed by
 * canonical path such as "C:\DOCS\REPORT.TXT", and open handles that each hold a key, a position
 * and an access mode. Every request that takes a name goes through Key, which resolves the drive,
 * raises INT 24h for a drive set not ready, joins relative names to the current directory and
 * checks that each parent is a directory entry. Reads and writes first pass TransferFails, which
 * can inject a critical error after a set number of transfers. Write, Close, Commit,
 * CreateWorkFile, Replace and CommitFolder append lines to calls, so a test can check the order of
 * disk work.
 */
#include "platform/fake/fake_dos.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

namespace okapi::platform {

namespace {

// Copies and uppercases the text; the cast to unsigned char keeps toupper defined for bytes above
// 7Fh.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Turns a drive number into its letter: 1 gives 'A' and 3 gives 'C'.
char Letter(uint8_t drive) {
  return static_cast<char>('A' + drive - 1);
}

// A failed request: carry set, with the DOS error code in AX.
DosRegs Error(uint16_t code) {
  return {.carry = true, .ax = code};
}

}  // namespace

// Only drive C (number 3, since 1 is A) exists at first, with a default FakeDrive; tests add more
// drives by number.
FakeDos::FakeDos(Machine& machine) : Dos(machine) {
  drives[dos::kDriveC + 1] = {};
}

// Drive 0 means the current drive. current_drive counts from 0, as 19h reports it, so a
// current_drive of 2 resolves to 3, drive C. Any number not in drives is absent.
std::optional<uint8_t> FakeDos::ResolveDrive(uint8_t drive) {
  const uint8_t number = drive == dos::kCurrentDrive ? current_drive + 1 : drive;
  if (!drives.contains(number)) return std::nullopt;
  return number;
}

// A drive flagged space_too_late stands for one that misses the time limit and gives nothing.
// Otherwise a space_source, when set, is asked in place of the fixed space figures.
std::optional<DiskSpace> FakeDos::SpaceOf(uint8_t drive) {
  const FakeDrive& fake = drives[drive];
  if (fake.space_too_late) return std::nullopt;
  if (fake.space_source) return fake.space_source();
  return fake.space;
}

// A not_ready drive fails with a data-area error and the drive-not-ready code. INT 24h counts
// drives from 0, so drive 3 reports 2.
std::optional<CriticalError> FakeDos::DriveFailure(uint8_t drive) {
  if (!drives[drive].not_ready) return std::nullopt;
  return CriticalError{dos::kCriticalDataArea, static_cast<uint8_t>(drive - 1),
                       dos::kDriveNotReady};
}

// The same current_directory is given for whichever existing drive is named. A not-ready drive
// raises INT 24h, and the request then fails with 53h whatever the handler answers.
DosDirectoryRegs FakeDos::GetCurrentDirectory(uint8_t dl_drive) {
  const auto drive = ResolveDrive(dl_drive);
  if (!drive) return {.carry = true, .ax = dos::kInvalidDrive};
  if (const auto failure = DriveFailure(*drive)) {
    Critical(*failure);
    return {.carry = true, .ax = dos::kFailedCriticalError};
  }
  return {.name = current_directory};
}

// Example: with current_directory "DOCS" on current drive C, "report.txt" becomes
// "C:\DOCS\REPORT.TXT", but only if "C:\DOCS" is an entry with the directory attribute. A name
// with no parts yields just the drive key, such as "C:". Unknown drives and unsplittable names
// give 03h.
std::variant<std::string, uint16_t> FakeDos::Key(std::string_view name) {
  const auto path = SplitDosPath(name);
  if (!path) return dos::kPathNotFound;
  const auto drive = ResolveDrive(path->drive);
  if (!drive) return dos::kPathNotFound;
  if (const auto failure = DriveFailure(*drive)) {
    Critical(*failure);
    return dos::kFailedCriticalError;
  }
  std::vector<std::string> parts;
  // Relative names continue from the current directory, which holds no drive and no leading
  // backslash.
  if (!path->from_root && !current_directory.empty()) {
    const auto here = SplitDosPath(current_directory);
    if (here) parts = here->parts;
  }
  parts.insert(parts.end(), path->parts.begin(), path->parts.end());
  std::string key = std::string(1, Letter(*drive)) + ":";
  for (size_t i = 0; i < parts.size(); ++i) {
    // Before each part after the first, the key built so far must be an existing directory entry;
    // the last part itself need not exist.
    if (i > 0) {
      const auto folder = files.find(key);
      if (folder == files.end() || !(folder->second.attributes & dos::kDirectory)) {
        return dos::kPathNotFound;
      }
    }
    key += '\\';
    key += Upper(parts[i]);
  }
  return key;
}

// Takes the lowest free handle from 5 through 19, with the file position starting at 0. When all
// fifteen are taken, the answer is 04h.
DosRegs FakeDos::NewHandle(std::string key, uint8_t mode) {
  for (uint16_t handle = dos::kFirstFileHandle; handle < dos::kHandleCount; ++handle) {
    if (handles_.contains(handle)) continue;
    handles_[handle] = {std::move(key), 0, mode};
    return {.ax = handle};
  }
  return Error(dos::kTooManyOpenFiles);
}

// Returns null when the entry was deleted or replaced away while the handle stayed open; Read then
// answers 0 bytes and Write answers 05h.
FakeFile* FakeDos::FileOf(const OpenFile& file) {
  const auto it = files.find(file.key);
  return it == files.end() ? nullptr : &it->second;
}

// Shared by Create, CreatePrivate, CreateTemporary and CreateWorkFile. An existing entry is
// replaced by an empty one stamped with the machine's date and time. Of the requested attributes
// only the read-only bit is kept, and archive is always set.
DosRegs FakeDos::CreateFile(std::string_view name, uint16_t attributes, bool owner_only) {
  const auto key = Key(name);
  if (const auto* error = std::get_if<uint16_t>(&key)) return Error(*error);
  const std::string& k = std::get<std::string>(key);
  // A key of just the drive, such as "C:", names no file.
  if (k.size() <= 2) return Error(dos::kAccessDenied);
  if (const auto it = files.find(k); it != files.end()) {
    if (it->second.attributes & (dos::kReadOnly | dos::kDirectory))
      return Error(dos::kAccessDenied);
  }
  // Checked before the entry is written, so running out of handles leaves an existing file
  // untouched.
  if (handles_.size() >= dos::kHandleCount - dos::kFirstFileHandle) {
    return Error(dos::kTooManyOpenFiles);
  }
  const DosDate date = machine_.GetDate();
  const DosTime time = machine_.GetTime();
  files[k] = {.time = dos::PackTime(time.ch_hour, time.cl_minute, time.dh_second),
              .date = dos::PackDate(date.cx_year, date.dh_month, date.dl_day),
              .attributes = static_cast<uint8_t>(dos::kArchive | (attributes & dos::kReadOnly)),
              .owner_only = owner_only};
  return NewHandle(k, dos::kOpenReadWrite);
}

DosRegs FakeDos::Create(std::string_view name, uint16_t cx_attributes) {
  return CreateFile(name, cx_attributes, false);
}

DosRegs FakeDos::CreatePrivate(std::string_view name) {
  return CreateFile(name, 0, true);
}

// Modes above read/write are refused with 0Ch. A read-only file opens only for reading, and a
// directory does not open at all.
DosRegs FakeDos::Open(std::string_view name, uint8_t al_mode) {
  if (al_mode > dos::kOpenReadWrite) return Error(dos::kInvalidAccessCode);
  const auto key = Key(name);
  if (const auto* error = std::get_if<uint16_t>(&key)) return Error(*error);
  const auto it = files.find(std::get<std::string>(key));
  if (it == files.end()) return Error(dos::kFileNotFound);
  if (it->second.attributes & dos::kDirectory) return Error(dos::kAccessDenied);
  if (al_mode != dos::kOpenRead && (it->second.attributes & dos::kReadOnly)) {
    return Error(dos::kAccessDenied);
  }
  return NewHandle(it->first, al_mode);
}

// Closing releases any work-file hold on the key; CreateWorkFile keeps that hold until this point.
DosRegs FakeDos::Close(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  calls.push_back("close " + it->second.key);
  held_.erase(it->second.key);
  handles_.erase(it);
  return {};
}

// Returns true when INT 24h was raised for this transfer. A not-ready drive always fails.
// Otherwise transfers_before_critical, when set, counts the transfers that still pass: with 2, two
// pass and the third raises critical_code. The counter is then cleared, so only that one transfer
// fails.
bool FakeDos::TransferFails(const OpenFile& file, bool writing) {
  // Keys start with the drive letter, so 'C' gives 2, the 0-based drive INT 24h expects, and drive
  // + 1 is the number used in drives.
  const uint8_t drive = static_cast<uint8_t>(file.key[0] - 'A');
  if (drives[drive + 1].not_ready) {
    return Critical({dos::kCriticalDataArea, drive, dos::kDriveNotReady}), true;
  }
  if (!transfers_before_critical) return false;
  if ((*transfers_before_critical)-- > 0) return false;
  transfers_before_critical.reset();
  const uint8_t info = dos::kCriticalDataArea | (writing ? dos::kCriticalWriting : 0);
  return Critical({info, drive, critical_code}), true;
}

// A handle opened write-only cannot read. At most FFFFh bytes move per call, and a read at or past
// the end answers 0 bytes.
DosRegs FakeDos::Read(uint16_t bx_handle, std::span<uint8_t> buffer) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end() || it->second.mode == dos::kOpenWrite) return Error(dos::kInvalidHandle);
  OpenFile& open = it->second;
  const size_t wanted = std::min<size_t>(buffer.size(), 0xFFFF);
  if (TransferFails(open, false)) return {.ax = static_cast<uint16_t>(wanted)};
  const FakeFile* file = FileOf(open);
  if (file == nullptr || open.position >= file->contents.size()) return {.ax = 0};
  const size_t count = std::min(wanted, file->contents.size() - open.position);
  std::memcpy(buffer.data(), file->contents.data() + open.position, count);
  open.position += static_cast<uint32_t>(count);
  return {.ax = static_cast<uint16_t>(count)};
}

// A handle opened read-only cannot write. The write is recorded in calls before the file is looked
// up.
DosRegs FakeDos::Write(uint16_t bx_handle, std::span<const uint8_t> data) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end() || it->second.mode == dos::kOpenRead) return Error(dos::kInvalidHandle);
  OpenFile& open = it->second;
  const size_t wanted = std::min<size_t>(data.size(), 0xFFFF);
  if (TransferFails(open, true)) return {.ax = static_cast<uint16_t>(wanted)};
  calls.push_back("write " + open.key);
  FakeFile* file = FileOf(open);
  if (file == nullptr) return Error(dos::kAccessDenied);
  if (wanted == 0) {  // a write of no bytes cuts the file at the position
    file->contents.resize(open.position);
    return {};
  }
  // Example: a 100-byte file written with 50 bytes at position 90 grows by 40. If the drive has
  // one free 32-byte cluster, room is 32 and count is 50 - (40 - 32) = 42, and that cluster is
  // then taken from free_clusters. Only growth past the end uses space; bytes that overwrite
  // existing data are always written in full.
  DiskSpace& space = drives[static_cast<uint8_t>(open.key[0] - 'A' + 1)].space;
  const size_t end = open.position + wanted;
  const uint64_t growth = end > file->contents.size() ? end - file->contents.size() : 0;
  const uint64_t room = space.free_clusters * space.cluster_bytes;
  size_t count = wanted - static_cast<size_t>(growth - std::min(growth, room));
  // short_write caps one write only: exchange clears it as it is read.
  if (short_write) count = std::min(count, *std::exchange(short_write, std::nullopt));
  if (open.position + count > file->contents.size()) {
    const uint64_t grown = open.position + count - file->contents.size();
    // Clusters are rounded up, and free_clusters never drops below zero.
    space.free_clusters -=
        std::min(space.free_clusters, (grown + space.cluster_bytes - 1) / space.cluster_bytes);
    file->contents.resize(open.position + count);
  }
  // Nothing to copy on a full disk (the contents may still be empty, with no storage at all).
  if (count > 0) std::memcpy(file->contents.data() + open.position, data.data(), count);
  open.position += static_cast<uint32_t>(count);
  return {.ax = static_cast<uint16_t>(count)};
}

DosRegs FakeDos::Delete(std::string_view name) {
  const auto key = Key(name);
  if (const auto* error = std::get_if<uint16_t>(&key)) return Error(*error);
  const auto it = files.find(std::get<std::string>(key));
  if (it == files.end()) return Error(dos::kFileNotFound);
  if (it->second.attributes & (dos::kReadOnly | dos::kDirectory)) return Error(dos::kAccessDenied);
  files.erase(it);
  return {};
}

// Origins 0, 1 and 2 count from the start, the current position or the end (0 when the entry is
// gone). A negative result is refused with 01h, while a position past the end is allowed. The new
// position comes back in DX:AX, so 70000 gives DX 1 and AX 4464.
DosSeekRegs FakeDos::Seek(uint16_t bx_handle, uint8_t al_origin, int32_t cx_dx_offset) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return {.carry = true, .ax = dos::kInvalidHandle};
  if (al_origin > dos::kSeekEnd) return {.carry = true, .ax = dos::kInvalidFunction};
  const FakeFile* file = FileOf(it->second);
  const int64_t base = al_origin == dos::kSeekStart     ? 0
                       : al_origin == dos::kSeekCurrent ? it->second.position
                       : file != nullptr ? static_cast<int64_t>(file->contents.size())
                                         : 0;
  const int64_t position = base + cx_dx_offset;
  if (position < 0) return {.carry = true, .ax = dos::kInvalidFunction};
  it->second.position = static_cast<uint32_t>(position);
  return {.ax = static_cast<uint16_t>(position), .dx = static_cast<uint16_t>(position >> 16)};
}

DosFileTimeRegs FakeDos::GetFileTime(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return {.carry = true, .ax = dos::kInvalidHandle};
  const FakeFile* file = FileOf(it->second);
  if (file == nullptr) return {.carry = true, .ax = dos::kInvalidHandle};
  return {.cx_time = file->time, .dx_date = file->date};
}

// Stamps the entry itself, so every handle on the same key sees the new time.
DosRegs FakeDos::SetFileTime(uint16_t bx_handle, uint16_t cx_time, uint16_t dx_date) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  FakeFile* file = FileOf(it->second);
  if (file == nullptr) return Error(dos::kInvalidHandle);
  file->time = cx_time;
  file->date = dx_date;
  return {};
}

// Names run from OKAPI000.TMP to OKAPI999.TMP, taken from a counter that wraps at 1000; a name
// already in files is skipped and the next one tried. An empty folder becomes "\", the root of the
// current drive. The file is created owner-only.
DosTempRegs FakeDos::CreateTemporary(std::string_view folder) {
  std::string prefix(folder);
  if (prefix.empty() || (prefix.back() != '\\' && prefix.back() != ':')) prefix += '\\';
  for (;;) {
    char name[16];
    std::snprintf(name, sizeof name, "OKAPI%03d.TMP", temporary_count_++ % 1000);
    const std::string whole = prefix + name;
    const auto key = Key(whole);
    if (const auto* error = std::get_if<uint16_t>(&key)) return {.carry = true, .ax = *error};
    if (files.contains(std::get<std::string>(key))) continue;
    const DosRegs regs = CreateFile(whole, 0, true);
    return {.carry = regs.carry, .ax = regs.ax, .name = regs.carry ? std::string() : whole};
  }
}

// Only records the request for tests; there is no disk to flush.
DosRegs FakeDos::Commit(uint16_t bx_handle) {
  const auto it = handles_.find(bx_handle);
  if (it == handles_.end()) return Error(dos::kInvalidHandle);
  calls.push_back("commit " + it->second.key);
  return {};
}

// No entry means nothing to refuse; a read-only entry or a directory gives 05h. any_entry plays no
// part here.
std::optional<uint16_t> FakeDos::RefusedTarget(const std::string& key) {
  const auto it = files.find(key);
  if (it == files.end()) return std::nullopt;
  if (it->second.attributes & (dos::kReadOnly | dos::kDirectory)) return dos::kAccessDenied;
  return std::nullopt;
}

// Before any name is made, the target must resolve and pass RefusedTarget, and like must be an
// open handle. The work file stays in held_ from creation until Close, which is how a second save
// of the same target is refused.
DosTempRegs FakeDos::CreateWorkFile(std::string_view target, std::optional<uint16_t> like,
                                    bool /*any_entry*/) {
  const auto key = Key(target);
  if (const auto* error = std::get_if<uint16_t>(&key)) return {.carry = true, .ax = *error};
  const std::string& k = std::get<std::string>(key);
  if (const auto refused = RefusedTarget(k)) return {.carry = true, .ax = *refused};
  if (like && !handles_.contains(*like)) return {.carry = true, .ax = dos::kInvalidHandle};
  // The target's one working name: the last character of its (at most seven-character) base
  // name becomes "~".
  const size_t cut = k.rfind('\\');
  const std::string folder = k.substr(0, cut + 1);
  const std::string name = k.substr(cut + 1);
  const size_t dot = name.find('.');
  // Example: "C:\DOCS\REPORT.TXT" works in "C:\DOCS\REPORT~.TXT", and "C:\LETTERS1.DOC" works in
  // "C:\LETTERS~.DOC". A base shorter than eight characters gets "~" appended; an eight-character
  // base loses its last letter.
  const std::string work = folder + name.substr(0, std::min<size_t>(dot, 7)) + "~" +
                           (dot == std::string::npos ? std::string() : name.substr(dot));
  if (held_.contains(work)) return {.carry = true, .ax = dos::kAccessDenied};
  if (const auto old = files.find(work); old != files.end()) {
    if (old->second.attributes & dos::kDirectory) return {.carry = true, .ax = dos::kAccessDenied};
    files.erase(old);  // a leftover that no one holds
  }
  // The returned name keeps the caller's own spelling of drive and folder, with only the file part
  // in canonical form: "docs\report.txt" gives "docs\REPORT~.TXT".
  const std::string shown =
      std::string(target.substr(0, target.find_last_of("\\:") + 1)) + work.substr(cut + 1);
  const DosRegs regs = CreateFile(shown, 0, false);
  if (regs.carry) return {.carry = true, .ax = regs.ax};
  // Only the owner-only flag is carried over from like's file.
  if (like) files[work].owner_only = files[handles_[*like].key].owner_only;
  held_.insert(work);
  calls.push_back("create " + work);
  return {.ax = regs.ax, .name = shown};
}

// Both names must resolve and the source must exist; the target is checked as CreateWorkFile
// checks it. The source's record, contents and time included, moves under the target key in one
// step, overwriting any entry there.
DosRegs FakeDos::Replace(std::string_view source, std::string_view target, bool /*any_entry*/) {
  const auto from = Key(source);
  if (const auto* error = std::get_if<uint16_t>(&from)) return Error(*error);
  const auto to = Key(target);
  if (const auto* error = std::get_if<uint16_t>(&to)) return Error(*error);
  const auto it = files.find(std::get<std::string>(from));
  if (it == files.end()) return Error(dos::kFileNotFound);
  if (const auto refused = RefusedTarget(std::get<std::string>(to))) return Error(*refused);
  FakeFile moved = it->second;
  files.erase(it);
  files[std::get<std::string>(to)] = std::move(moved);
  calls.push_back("replace " + std::get<std::string>(from) + " " + std::get<std::string>(to));
  return {};
}

// A trailing backslash is dropped, so "C:\DOCS\" and "C:\DOCS" name the same key. A key of just
// the drive always passes; any other folder must have an entry.
DosRegs FakeDos::CommitFolder(std::string_view folder) {
  const auto key = Key(folder);
  if (const auto* error = std::get_if<uint16_t>(&key)) return Error(*error);
  std::string k = std::get<std::string>(key);
  if (k.ends_with('\\')) k.pop_back();
  if (k.size() > 2 && !files.contains(k)) return Error(dos::kPathNotFound);
  calls.push_back("commit folder " + k);
  return {};
}

// Names that do not resolve are ignored. Marks are kept by canonical key, so two spellings of one
// file share a mark.
void FakeDos::RemoveOnExit(std::string_view name, bool remove) {
  const auto key = Key(name);
  if (!std::holds_alternative<std::string>(key)) return;
  if (remove) {
    removed_on_exit.insert(std::get<std::string>(key));
  } else {
    removed_on_exit.erase(std::get<std::string>(key));
  }
}

// Splits the canonical pattern at its last backslash into a folder and a mask, then reports
// entries directly in that folder (with no further backslash) whose names match the mask, in the
// order files iterates. Attributes are reported but not filtered here. A key with no backslash
// finds nothing.
std::variant<std::vector<Dos::FoundFile>, uint16_t> FakeDos::Find(std::string_view pattern) {
  const auto key = Key(pattern);
  if (const auto* error = std::get_if<uint16_t>(&key)) return *error;
  const std::string& k = std::get<std::string>(key);
  const size_t cut = k.rfind('\\');
  if (cut == std::string::npos) return std::vector<FoundFile>{};
  const std::string folder = k.substr(0, cut + 1);
  const std::string mask = k.substr(cut + 1);
  std::vector<FoundFile> found;
  for (const auto& [name, file] : files) {
    if (!name.starts_with(folder)) continue;
    const std::string_view rest = std::string_view(name).substr(folder.size());
    if (rest.find('\\') != std::string_view::npos || !NameMatches(mask, rest)) continue;
    found.push_back({std::string(rest), file.attributes, file.time, file.date,
                     static_cast<uint32_t>(file.contents.size())});
  }
  return found;
}

}  // namespace okapi::platform
