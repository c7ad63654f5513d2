/*
 * Answers the DOS requests the program makes against the machine model: paths and wildcards, drive
 * space and kind, find-first into the DTA, the keyboard type-ahead, the environment, and an EXEC
 * that serves only a SET listing. Above these sits a text-file layer in the manner of a language
 * run-time. Each of its requests runs under the run-time's own INT 24h handler, and each DOS error
 * becomes one of the run-time's messages, with an empty string meaning success. Reading keeps a
 * pending-text buffer per handle in text_inputs_. A read open creates that buffer, and every other
 * open or close removes it.
 */
#include "platform/dos.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/bios_data_area.h"

namespace okapi::platform {

namespace {

constexpr uint64_t kSectorBytes = 512;
// FiguresFor doubles the sectors per cluster at most up to this when 36h's 16-bit counts would not
// fit.
constexpr uint64_t kMaxSectorsPerCluster16 = 128;  // 64 KB clusters, the largest 36h reports
constexpr uint8_t kCriticalVector = 0x24;
// Each refill of a handle's pending text reads up to this many bytes.
constexpr size_t kTextChunk = 512;
// TextCopy moves a file through a buffer of this size.
constexpr size_t kCopyChunk = 0x8000;
constexpr size_t kWritePiece = 0x8000;  // 40h moves at most FFFFh bytes at a time

// The cast to unsigned char keeps toupper defined for bytes above 7Fh.
char Fold(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A drive's space in sectors of 512 bytes, with clusters made larger until the counts fit.
struct Figures {
  uint64_t bytes_per_sector = 0;
  uint64_t sectors_per_cluster = 0;
  uint64_t free_clusters = 0;
  uint64_t total_clusters = 0;
};

// Starts from 512-byte sectors, then halves the counts and doubles the cluster while the total is
// above max_count and the doubled cluster stays within max_sectors. Example with max_count 0xFFFF:
// 4096-byte clusters and 200000 total give 8 sectors, then 16 and 100000, then 32 and 50000, which
// fits.
Figures FiguresFor(const DiskSpace& space, uint64_t max_count, uint64_t max_sectors) {
  Figures f{kSectorBytes, space.cluster_bytes / kSectorBytes, space.free_clusters,
            space.total_clusters};
  // A cluster smaller than a sector, or not a multiple of 512, is reported as one sector of the
  // cluster's own size, so the product still equals cluster_bytes.
  if (space.cluster_bytes < kSectorBytes || space.cluster_bytes % kSectorBytes != 0) {
    f.bytes_per_sector = space.cluster_bytes;
    f.sectors_per_cluster = 1;
  }
  while (f.total_clusters > max_count && f.sectors_per_cluster * 2 <= max_sectors) {
    f.sectors_per_cluster *= 2;
    f.total_clusters /= 2;
    f.free_clusters /= 2;
  }
  // The clamp acts only when doubling stopped at max_sectors before the count fitted. Free is
  // never reported above total.
  f.total_clusters = std::min(f.total_clusters, max_count);
  f.free_clusters = std::min(f.free_clusters, f.total_clusters);
  return f;
}

}  // namespace

// Rejects a bad drive letter, control characters, empty parts (doubled or trailing separators) and
// "..", and drops "." parts. Drive 1 is A. "C:" or a lone separator is a path with no parts, and
// an empty name is rejected. Example: "c:\dos\.\x" gives drive 3, from root, with the parts dos
// and x.
std::optional<DosPath> SplitDosPath(std::string_view name) {
  DosPath path;
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = Fold(name[0]);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    path.drive = static_cast<uint8_t>(letter - 'A' + 1);
    name.remove_prefix(2);
  }
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (!name.empty() && separator(name[0])) {
    path.from_root = true;
    name.remove_prefix(1);
  }
  if (name.empty()) return path.from_root || path.drive != 0 ? std::optional(path) : std::nullopt;
  size_t start = 0;
  // The loop runs to i == size so the last part is taken as if a separator followed it.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !separator(name[i])) {
      if (static_cast<unsigned char>(name[i]) < 0x20) return std::nullopt;
      continue;
    }
    const std::string_view part = name.substr(start, i - start);
    if (part.empty() || part == "..") return std::nullopt;
    if (part != ".") path.parts.emplace_back(part);
    start = i + 1;
  }
  return path;
}

// A case-folded match in which '*' tries every length of the rest of the name, none included, and
// '?' takes exactly one character. A '.' matches only a dot, so "*.*" needs a dot in the name.
// Example: "A?" does not match "A".
bool NameMatches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t skip = 0; skip <= name.size(); ++skip) {
      if (NameMatches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && Fold(pattern[0]) != Fold(name[0])) return false;
  return NameMatches(pattern.substr(1), name.substr(1));
}

// Ignore is passed back. Retry asks again, up to kCriticalRetries more times. Any other answer, or
// retries used up, becomes Fail.
CriticalAction Dos::Critical(const CriticalError& error) {
  for (int tries = 0;; ++tries) {
    const CriticalAction action = machine_.RaiseCriticalError(error);
    if (action == kIgnore) return kIgnore;
    if (action != kRetry || tries >= kCriticalRetries) return kFail;
  }
}

// AX keeps the invalid-drive value unless every step succeeds. The handler's answer to a drive
// failure is not used: the request fails whatever it was. A missing space answer or a zero cluster
// size also fails.
DosFreeSpaceRegs Dos::GetFreeSpace(uint8_t dl_drive) {
  DosFreeSpaceRegs regs{.ax_sectors_per_cluster = dos::kInvalidDriveSpace};
  const auto drive = ResolveDrive(dl_drive);
  if (!drive) return regs;
  if (const auto failure = DriveFailure(*drive)) {
    Critical(*failure);
    return regs;
  }
  const auto answer = SpaceOf(*drive);
  if (!answer || answer->cluster_bytes == 0) return regs;
  // Counts are scaled for 16-bit registers, with at most 128 sectors per cluster.
  const Figures f = FiguresFor(*answer, 0xFFFF, kMaxSectorsPerCluster16);
  regs.ax_sectors_per_cluster = static_cast<uint16_t>(f.sectors_per_cluster);
  regs.bx_free_clusters = static_cast<uint16_t>(f.free_clusters);
  regs.cx_bytes_per_sector = static_cast<uint16_t>(f.bytes_per_sector);
  regs.dx_total_clusters = static_cast<uint16_t>(f.total_clusters);
  return regs;
}

// Takes the drive from the root's letter, else the current drive. Unlike GetFreeSpace, a drive
// failure sets AX to the failed-critical-error code. The counts are 32-bit, so they are scaled
// only above 0xFFFFFFFF.
DosExtFreeSpaceRegs Dos::GetExtFreeSpace(std::string_view root) {
  DosExtFreeSpaceRegs regs{.carry = true, .ax = dos::kInvalidDrive};
  uint8_t number = dos::kCurrentDrive;
  if (root.size() >= 2 && root[1] == ':') {
    const char letter = Fold(root[0]);
    if (letter < 'A' || letter > 'Z') return regs;
    number = static_cast<uint8_t>(letter - 'A' + 1);
  }
  const auto drive = ResolveDrive(number);
  if (!drive) return regs;
  if (const auto failure = DriveFailure(*drive)) {
    Critical(*failure);
    regs.ax = dos::kFailedCriticalError;
    return regs;
  }
  const auto answer = SpaceOf(*drive);
  if (!answer || answer->cluster_bytes == 0) return regs;
  const Figures f = FiguresFor(*answer, 0xFFFFFFFF, 0xFFFFFFFF);
  return {.sectors_per_cluster = static_cast<uint32_t>(f.sectors_per_cluster),
          .bytes_per_sector = static_cast<uint32_t>(f.bytes_per_sector),
          .free_clusters = static_cast<uint32_t>(f.free_clusters),
          .total_clusters = static_cast<uint32_t>(f.total_clusters)};
}

// An unknown drive sets carry with invalid drive; otherwise AX tells removable media from fixed.
// IsRemote answers the same way, setting only the remote bit of DX.
DosIoctlRegs Dos::IsRemovable(uint8_t bl_drive) {
  const auto drive = ResolveDrive(bl_drive);
  if (!drive) return {.carry = true, .ax = dos::kInvalidDrive};
  return {.ax = KindOf(*drive).removable ? dos::kRemovableMedia : dos::kFixedMedia};
}

DosIoctlRegs Dos::IsRemote(uint8_t bl_drive) {
  const auto drive = ResolveDrive(bl_drive);
  if (!drive) return {.carry = true, .ax = dos::kInvalidDrive};
  return {.dx = KindOf(*drive).remote ? dos::kRemoteDriveBit : uint16_t{0}};
}

// Fills the DTA from the first found entry the mask admits. An entry is skipped when it carries
// any of the hidden, system, directory or volume-label bits that CX lacks. Example: a hidden file
// is skipped with CX 0 and returned when CX has kHidden.
DosRegs Dos::FindFirst(std::string_view pattern, uint16_t cx_attributes) {
  const auto found = Find(pattern);
  if (const auto* error = std::get_if<uint16_t>(&found)) return {.carry = true, .ax = *error};
  // Read-only and archive files always match; hidden, system and directory entries only when
  // the mask asks for them.
  constexpr uint8_t kOnRequest = dos::kHidden | dos::kSystem | dos::kDirectory | dos::kVolumeLabel;
  for (const FoundFile& file : std::get<std::vector<FoundFile>>(found)) {
    if ((file.attributes & kOnRequest & ~cx_attributes) != 0) continue;
    const uint32_t dta = Linear(dta_.segment, dta_.offset);
    machine_.memory.Byte(dta + dos::kDtaAttribute) = file.attributes;
    machine_.memory.SetWord(dta + dos::kDtaTime, file.time);
    machine_.memory.SetWord(dta + dos::kDtaDate, file.date);
    machine_.memory.SetDword(dta + dos::kDtaSize, file.size);
    // The name is cut to the field less one byte, and the rest is zeroed, so the field always ends
    // in a zero.
    for (size_t i = 0; i < dos::kDtaNameLength; ++i) {
      machine_.memory.Byte(dta + dos::kDtaName + static_cast<uint32_t>(i)) =
          i < file.name.size() && i + 1 < dos::kDtaNameLength ? file.name[i] : 0;
    }
    return {};
  }
  return {.carry = true, .ax = dos::kNoMoreFiles};
}

// Only the flush-only function is served. Setting the BIOS keyboard head equal to the tail empties
// the ring and drops the keys typed ahead.
void Dos::FlushTypeAhead(uint8_t al_function) {
  if (al_function != dos::kFlushOnly) return;
  constexpr uint32_t base = Linear(bda::kSegment, 0);
  machine_.memory.SetWord(base + bda::kKeyboardHead,
                          machine_.memory.Word(base + bda::kKeyboardTail));
}

// Matches the key before the first '=' whole and case-folded, skipping entries without '='. The
// value is everything after that '=', later '=' signs included.
std::optional<std::string> Dos::GetEnvironment(std::string_view name) {
  for (const std::string& entry : Environment()) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos || equals != name.size()) continue;
    if (std::equal(name.begin(), name.end(), entry.begin(),
                   [](char a, char b) { return Fold(a) == Fold(b); })) {
      return entry.substr(equals + 1);
    }
  }
  return std::nullopt;
}

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Fold(x) == Fold(y); });
}

}  // namespace

// Runs a program only when it is the interpreter COMSPEC names, else the built-in name less its
// first two characters. Any other program is file not found. A tail without /C returns at once
// with nothing done. Any command other than "SET >file" prints the bad-command text on the
// console.
DosExecRegs Dos::Exec(std::string_view program, std::string_view command_tail) {
  const std::string comspec =
      GetEnvironment("COMSPEC").value_or(std::string(dos::kStandInComspec.substr(2)));
  if (!SameName(Trim(program), comspec)) return {.carry = true, .ax = dos::kFileNotFound};
  std::string_view tail = Trim(command_tail);
  // Without "/C" it would be an interactive session, which the stand-in does not have.
  if (tail.size() < 2 || !SameName(tail.substr(0, 2), "/C")) return {};
  tail = Trim(tail.substr(2));
  // SET, then optional blanks, then ">" and the file name; nothing else.
  const std::string_view command = tail.substr(0, std::min<size_t>(3, tail.size()));
  std::string_view rest = tail.substr(command.size());
  // SET must be followed by the end, a blank or '>', so "SETX" is refused while "SET>f" is
  // accepted.
  const bool set = SameName(command, "SET") && (rest.empty() || rest[0] == ' ' || rest[0] == '>');
  rest = Trim(rest);
  // Refuses the append form ">>" and a '>' with nothing after it.
  if (!set || rest.empty() || rest[0] != '>' || rest.size() < 2 || rest[1] == '>') {
    return {.console = std::string(dos::kBadCommand) + "\r\n"};
  }
  const std::string_view target = Trim(rest.substr(1));
  // Refuses a target containing blanks, further redirection or a pipe.
  if (target.empty() || target.find_first_of(" \t<>|") != std::string_view::npos) {
    return {.console = std::string(dos::kBadCommand) + "\r\n"};
  }
  // CreatePrivate returns the new handle in AX.
  const DosRegs created = CreatePrivate(target);
  if (created.carry) return {.console = std::string(dos::kFileCreationError) + "\r\n"};
  // The listing shows the environment: from the moment it exists it goes on every way out, and a
  // listing that could not be written whole goes at once.
  RemoveOnExit(target, true);
  std::string listing;
  // CR and LF inside an entry become blanks, so each entry is one line of the listing.
  for (std::string entry : Environment()) {
    std::replace_if(
        entry.begin(), entry.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    listing += entry + "\r\n";
  }
  std::string_view unwritten = listing;
  bool whole = true;
  // Writes in pieces of at most kWritePiece bytes. A carry or a short count stops the loop.
  while (whole && !unwritten.empty()) {
    const size_t size = std::min(unwritten.size(), kWritePiece);
    const DosRegs written =
        Write(created.ax, {reinterpret_cast<const uint8_t*>(unwritten.data()), size});
    whole = !written.carry && written.ax == size;
    unwritten.remove_prefix(size);
  }
  // Close stands on the left so it runs even when a write already failed, and its own failure also
  // counts.
  whole = !Close(created.ax).carry && whole;
  if (!whole) {
    // The partial listing is deleted and taken off the list of files removed on exit.
    Delete(target);
    RemoveOnExit(target, false);
    return {.console = "Insufficient disk space\r\n"};
  }
  return {};
}

// The run-time points INT 24h at its own handler for each of its requests: a device failure is
// answered Fail and comes back as the run-time's message.
template <typename Request>
auto Dos::RuntimeCall(Request request) {
  // Saves the previous INT 24h vector and restores it afterwards, removing the handler routine, so
  // only this request sees the run-time's handler. runtime_critical_ is cleared first. The caller
  // must read it through RuntimeError before the next RuntimeCall clears it.
  const FarPtr saved = machine_.GetVector(kCriticalVector);
  machine_.InstallRoutine(kRuntimeCriticalHandler, [this](const CriticalError& error) {
    runtime_critical_ = error;
    return kFail;
  });
  machine_.SetVector(kCriticalVector, kRuntimeCriticalHandler);
  runtime_critical_.reset();
  auto result = request();
  machine_.SetVector(kCriticalVector, saved);
  machine_.RemoveRoutine(kRuntimeCriticalHandler);
  return result;
}

// A critical error caught during the request wins over the registers. Its low byte picks not
// ready, write protected (reported as permission denied) or device error, and it is consumed.
// Otherwise no carry means no error, and a carry maps AX through RuntimeMessage.
std::string Dos::RuntimeError(const DosRegs& regs) {
  if (runtime_critical_) {
    const uint16_t code = runtime_critical_->di_error & 0xFF;
    runtime_critical_.reset();
    if (code == dos::kDriveNotReady) return std::string(dos::kTextDiskNotReady);
    if (code == dos::kWriteProtected) return std::string(dos::kTextPermissionDenied);
    return std::string(dos::kTextDeviceError);
  }
  if (!regs.carry) return {};
  return std::string(dos::RuntimeMessage(regs.ax));
}

TextFileResult Dos::TextOpenRead(std::string_view name) {
  const DosRegs regs = RuntimeCall([&] { return Open(name, dos::kOpenRead); });
  std::string error = RuntimeError(regs);
  if (!error.empty()) return {.error = std::move(error)};
  // Any buffer left under a reused handle number is replaced by an empty one.
  text_inputs_[regs.ax] = {};
  return {.handle = regs.ax};
}

TextFileResult Dos::TextOpenWrite(std::string_view name) {
  const DosRegs regs = RuntimeCall([&] { return Create(name, 0); });
  std::string error = RuntimeError(regs);
  if (!error.empty()) return {.error = std::move(error)};
  // A handle without an input buffer is always at end for TextAtEnd, and TextReadLine refuses it
  // as a bad file number.
  text_inputs_.erase(regs.ax);
  return {.handle = regs.ax};
}

// Refills only when nothing is pending and the file has not ended. A zero-byte read or a failed
// read marks it ended, so it is never read again. Example: a 700-byte file is read as 512 bytes,
// then 188, then 0.
bool Dos::TextAtEnd(uint16_t handle) {
  const auto it = text_inputs_.find(handle);
  if (it == text_inputs_.end()) return true;
  TextInput& input = it->second;
  if (input.pending.empty() && !input.ended) {
    std::array<uint8_t, kTextChunk> chunk{};
    const DosRegs regs = RuntimeCall([&] { return Read(handle, chunk); });
    input.error = RuntimeError(regs);
    if (!input.error.empty() || regs.ax == 0) {
      input.ended = true;
    } else {
      input.pending.append(reinterpret_cast<const char*>(chunk.data()), regs.ax);
    }
  }
  // A failed read is not the end: the next line read reports it.
  return input.pending.empty() && input.error.empty();
}

// Gathers the text up to CR, LF or CR LF across refills. A waiting read error is returned and
// cleared in place of the line. Example: "A\r\nB" gives "A", then "B" without a terminator, then
// the past-end message.
TextLineResult Dos::TextReadLine(uint16_t handle) {
  const auto it = text_inputs_.find(handle);
  if (it == text_inputs_.end()) return {.error = std::string(dos::kTextBadFileNumber)};
  TextInput& input = it->second;
  std::string line;
  bool started = false;
  for (;;) {
    // A failed read is reported, never taken for the end of the file.
    if (TextAtEnd(handle) || !input.error.empty()) {
      if (!input.error.empty()) return {.error = std::exchange(input.error, {})};
      if (!started) return {.error = std::string(dos::kTextPastEnd)};
      return {.line = std::move(line)};
    }
    started = true;
    const size_t end = input.pending.find_first_of("\r\n");
    if (end != std::string::npos) {
      line += input.pending.substr(0, end);
      const bool cr = input.pending[end] == '\r';
      input.pending.erase(0, end + 1);
      // A CR at the very end of the pending text triggers a refill here, so an LF at the start of
      // the next chunk still joins it as one CR LF.
      if (cr && !TextAtEnd(handle) && !input.pending.empty() && input.pending[0] == '\n') {
        input.pending.erase(0, 1);
      }
      return {.line = std::move(line)};
    }
    line += input.pending;
    input.pending.clear();
  }
}

// Passes the line with CR LF added to TextWrite, so long lines are written in pieces the same way.
std::string Dos::TextWriteLine(uint16_t handle, std::string_view line) {
  std::string data(line);
  data += "\r\n";
  return TextWrite(handle, data);
}

// Each piece runs under the run-time's handler. The first error message stops the writing, and a
// piece written short is reported as disk full. Empty text makes no request.
std::string Dos::TextWrite(uint16_t handle, std::string_view text) {
  while (!text.empty()) {
    const size_t size = std::min(text.size(), kWritePiece);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const DosRegs regs = RuntimeCall([&] { return Write(handle, {bytes, size}); });
    std::string error = RuntimeError(regs);
    if (!error.empty()) return error;
    if (regs.ax < size) return std::string(dos::kTextDiskFull);
    text.remove_prefix(size);
  }
  return {};
}

std::string Dos::TextClose(uint16_t handle) {
  // The input buffer goes before the close, so the handle reads as at end afterwards even if the
  // close fails.
  text_inputs_.erase(handle);
  return RuntimeError(RuntimeCall([&] { return Close(handle); }));
}

TextFileResult Dos::TextOpenTemporary(std::string_view folder) {
  const DosTempRegs regs = RuntimeCall([&] { return CreateTemporary(folder); });
  std::string error = RuntimeError({.carry = regs.carry, .ax = regs.ax});
  if (!error.empty()) return {.error = std::move(error)};
  text_inputs_.erase(regs.ax);
  // The generated name comes back with the handle. Like a write open, it has no input buffer.
  return {.handle = regs.ax, .name = regs.name};
}

TextFileResult Dos::TextOpenWorkFile(std::string_view target, std::optional<uint16_t> like,
                                     bool any_entry) {
  const DosTempRegs regs = RuntimeCall([&] { return CreateWorkFile(target, like, any_entry); });
  std::string error = RuntimeError({.carry = regs.carry, .ax = regs.ax});
  if (!error.empty()) return {.error = std::move(error)};
  text_inputs_.erase(regs.ax);
  return {.handle = regs.ax, .name = regs.name};
}

// Reads the source's time stamp first and copies until a zero-byte read, stopping at the first
// error. A short write means disk full.
std::string Dos::TextCopy(uint16_t from, uint16_t to) {
  const DosFileTimeRegs stamp = RuntimeCall([&] { return GetFileTime(from); });
  std::string error = RuntimeError({.carry = stamp.carry, .ax = stamp.ax});
  if (!error.empty()) return error;
  std::vector<uint8_t> chunk(kCopyChunk);
  for (;;) {
    const DosRegs read = RuntimeCall([&] { return Read(from, chunk); });
    error = RuntimeError(read);
    if (!error.empty()) return error;
    if (read.ax == 0) break;
    const DosRegs written = RuntimeCall([&] { return Write(to, {chunk.data(), read.ax}); });
    error = RuntimeError(written);
    if (!error.empty()) return error;
    if (written.ax < read.ax) return std::string(dos::kTextDiskFull);
  }
  // The target receives the source's date and time only after the last write.
  return RuntimeError(RuntimeCall([&] { return SetFileTime(to, stamp.cx_time, stamp.dx_date); }));
}

// Each of these wrappers makes one request under the run-time's handler and returns only its
// message, empty when it worked.
std::string Dos::TextCommit(uint16_t handle) {
  return RuntimeError(RuntimeCall([&] { return Commit(handle); }));
}

std::string Dos::TextReplace(std::string_view source, std::string_view target, bool any_entry) {
  return RuntimeError(RuntimeCall([&] { return Replace(source, target, any_entry); }));
}

std::string Dos::TextCommitFolder(std::string_view folder) {
  return RuntimeError(RuntimeCall([&] { return CommitFolder(folder); }));
}

// Invalid drive reads as path not found, and any code not listed becomes the general access error.
std::string_view dos::RuntimeMessage(uint16_t code) {
  switch (code) {
    case kFileNotFound:
      return kTextFileNotFound;
    case kPathNotFound:
    case kInvalidDrive:
      return kTextPathNotFound;
    case kTooManyOpenFiles:
      return kTextTooManyFiles;
    case kAccessDenied:
      return kTextPermissionDenied;
    case kInvalidHandle:
      return kTextBadFileNumber;
    case kDiskFull:
      return kTextDiskFull;
    case kFailedCriticalError:
      return kTextDeviceError;
    default:
      return kTextAccessError;
  }
}

}  // namespace okapi::platform
