#include "filetools/file_copy.h"

#include <cstring>
#include <optional>
#include <span>

namespace okapi::filetools {

namespace dos = platform::dos;

namespace {

// Copies a name of 1 to 64 characters, zero-terminated, into `area`; false when refused.
bool PutName(std::string_view name, char* area, size_t size) {
  if (name.empty() || name.size() > kMaxNameLength || name.size() + 1 > size) return false;
  // A zero inside would end the name early: DOS would act on a different name.
  if (name.find('\0') != std::string_view::npos) return false;
  std::memcpy(area, name.data(), name.size());
  area[name.size()] = '\0';
  return true;
}

// A request's error code: the carry's AX, or the failed critical error; nothing when it succeeded.
template <typename Regs>
std::optional<uint16_t> Failed(const std::optional<Regs>& regs) {
  if (!regs) return dos::kFailedCriticalError;
  if (regs->carry) return regs->ax;
  return std::nullopt;
}

// One copy: its buffer, the files it has opened and how far it got. Each step returns the DOS
// error code that stops the copy, or nothing when the step succeeded.
class CopyRun {
 public:
  CopyRun(platform::Dos& dos, probes::DosGuardScope& scope, std::string& buffer)
      : dos_(dos), scope_(scope), buffer_(buffer) {}

  // The copy up to its clean-up: 0 when complete, else the error code of the step that failed.
  uint16_t Copy(const std::string& source, const std::string& target) {
    if (buffer_.size() < kMinCopyBuffer) return dos::kInvalidFunction;
    step_ = kBufferAccepted;
    if (const auto error = OpenSource(source)) return *error;
    step_ = kSourceOpened;
    if (const auto error = CreateTarget(target)) return *error;
    if (const auto error = CopyContents()) {
      step_ = kCleaningUp;
      return *error;
    }
    return 0;
  }

  // Closes whatever was opened and deletes a target that did not get all of the source, so no
  // truncated copy is left behind; a failed close of a complete target fails the copy.
  void CleanUp(const std::string& target, uint16_t& result) {
    if (!in_open_) return;
    if (out_open_) {
      const auto closed = scope_.GuardedDosCall([&] { return dos_.Close(out_); });
      if (const auto error = Failed(closed); error && step_ == kSourceOpened && result == 0) {
        step_ = kCleaningUp;
        result = *error;
      }
      if (step_ == kCleaningUp) {
        step_ = kSourceOpened;
        if (PutName(target, buffer_.data(), buffer_.size())) {
          scope_.GuardedDosCall([&] { return dos_.Delete(Name()); });
        }
      }
    }
    scope_.GuardedDosCall([&] { return dos_.Close(in_); });
  }

  int16_t Step() const { return step_; }

 private:
  // Opens the source and takes its date and time.
  std::optional<uint16_t> OpenSource(const std::string& source) {
    if (!PutName(source, buffer_.data(), buffer_.size())) return dos::kPathNotFound;
    const auto opened = scope_.GuardedDosCall([&] { return dos_.Open(Name(), dos::kOpenRead); });
    if (const auto error = Failed(opened)) return error;
    in_ = opened->ax;
    in_open_ = true;
    const auto stamp = scope_.GuardedDosCall([&] { return dos_.GetFileTime(in_); });
    if (const auto error = Failed(stamp)) return error;
    time_ = stamp->cx_time;
    date_ = stamp->dx_date;
    return std::nullopt;
  }

  // Creates the target, or empties the file already there.
  std::optional<uint16_t> CreateTarget(const std::string& target) {
    if (!PutName(target, buffer_.data(), buffer_.size())) return dos::kPathNotFound;
    const auto created = scope_.GuardedDosCall([&] { return dos_.Create(Name(), 0); });
    if (const auto error = Failed(created)) return error;
    out_ = created->ax;
    out_open_ = true;
    return std::nullopt;
  }

  // Reads the source a buffer at a time into the target, then gives the target the source's date
  // and time. A write that takes fewer bytes than it was given means the disk is full.
  std::optional<uint16_t> CopyContents() {
    const auto bytes = std::span(reinterpret_cast<uint8_t*>(buffer_.data()), buffer_.size());
    for (;;) {
      const auto read = scope_.GuardedDosCall([&] { return dos_.Read(in_, bytes); });
      if (const auto error = Failed(read)) return error;
      if (read->ax == 0) break;
      const auto written =
          scope_.GuardedDosCall([&] { return dos_.Write(out_, bytes.first(read->ax)); });
      if (const auto error = Failed(written)) return error;
      if (written->ax < read->ax) return dos::kDiskFull;
    }
    const auto set = scope_.GuardedDosCall([&] { return dos_.SetFileTime(out_, time_, date_); });
    return Failed(set);
  }

  // The name as DOS reads it from the buffer: up to its zero.
  std::string_view Name() const { return buffer_.c_str(); }

  platform::Dos& dos_;
  probes::DosGuardScope& scope_;
  std::string& buffer_;
  int16_t step_ = kNothingDone;
  // The handles of the source and the target, once they are open.
  uint16_t in_ = 0;
  uint16_t out_ = 0;
  bool in_open_ = false;
  bool out_open_ = false;
  uint16_t time_ = 0;
  uint16_t date_ = 0;
};

}  // namespace

bool FileRoutines::PutPrivateName(std::string_view name) {
  name_area_[0] = '\0';
  return PutName(name, name_area_.data(), name_area_.size());
}

uint16_t FileRoutines::CopyFile(const std::string& source, const std::string& target,
                                std::string& buffer, int16_t& progress) {
  platform::Dos& dos = machine_.dos();
  probes::DosGuardScope scope(guard_, true);
  const uint8_t break_state = dos.GetBreakState().dl_state;
  dos.FlushTypeAhead(dos::kFlushOnly);
  CopyRun run(dos, scope, buffer);
  uint16_t result = run.Copy(source, target);
  run.CleanUp(target, result);
  progress = run.Step();
  dos.SetBreakState(break_state);
  return result;
}

void FileRoutines::DeleteFile(const std::string& name) {
  probes::DosGuardScope scope(guard_, true);
  if (!PutPrivateName(name)) return;
  scope.GuardedDosCall([&] { return machine_.dos().Delete(NameArea()); });
}

int16_t FileRoutines::FileExists(const std::string& name) {
  probes::DosGuardScope scope(guard_, true);
  machine_.dos().SetDta(kPrivateDta);
  if (!PutPrivateName(name)) return 0;
  const auto found =
      scope.GuardedDosCall([&] { return machine_.dos().FindFirst(NameArea(), kFileAttributes); });
  return found && !found->carry ? -1 : 0;
}

bool FileRoutines::EntryExists(const std::string& name) {
  probes::DosGuardScope scope(guard_, true);
  machine_.dos().SetDta(kPrivateDta);
  if (!PutPrivateName(name)) return false;
  const auto found = scope.GuardedDosCall(
      [&] { return machine_.dos().FindFirst(NameArea(), kFileAttributes | dos::kDirectory); });
  return found && !found->carry;
}

}  // namespace okapi::filetools
