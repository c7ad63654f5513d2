#include "filetools/file_copy.h"

#include <cstring>
#include <optional>
#include <span>

namespace okapi::filetools {

namespace dos = platform::dos;

bool FileRoutines::PutName(std::string_view name, char* area, size_t size) {
  if (name.empty() || name.size() > kMaxNameLength || name.size() + 1 > size) return false;
  // A zero inside would end the name early: DOS would act on a different name.
  if (name.find('\0') != std::string_view::npos) return false;
  std::memcpy(area, name.data(), name.size());
  area[name.size()] = '\0';
  return true;
}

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
  int16_t step = kNothingDone;
  uint16_t result = dos::kInvalidFunction;
  std::optional<uint16_t> in;
  std::optional<uint16_t> out;
  // The name as DOS reads it from the buffer: up to its zero.
  const auto name = [&buffer] { return std::string_view(buffer.c_str()); };
  // A request's error code: the carry's AX, or the failed critical error.
  const auto failed = [](const auto& regs) -> std::optional<uint16_t> {
    if (!regs) return dos::kFailedCriticalError;
    if (regs->carry) return regs->ax;
    return std::nullopt;
  };

  [&] {
    if (buffer.size() < kMinCopyBuffer) return;
    step = kBufferAccepted;
    if (!PutName(source, buffer.data(), buffer.size())) {
      result = dos::kPathNotFound;
      return;
    }
    const auto opened = scope.GuardedDosCall([&] { return dos.Open(name(), dos::kOpenRead); });
    if (const auto error = failed(opened)) {
      result = *error;
      return;
    }
    in = opened->ax;
    const auto stamp = scope.GuardedDosCall([&] { return dos.GetFileTime(*in); });
    if (const auto error = failed(stamp)) {
      result = *error;
      return;
    }
    step = kSourceOpened;
    if (!PutName(target, buffer.data(), buffer.size())) {
      result = dos::kPathNotFound;
      return;
    }
    const auto created = scope.GuardedDosCall([&] { return dos.Create(name(), 0); });
    if (const auto error = failed(created)) {
      result = *error;
      return;
    }
    out = created->ax;
    const auto bytes = std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size());
    for (;;) {
      const auto read = scope.GuardedDosCall([&] { return dos.Read(*in, bytes); });
      if (const auto error = failed(read)) {
        step = kCleaningUp;
        result = *error;
        return;
      }
      if (read->ax == 0) {
        const auto set = scope.GuardedDosCall(
            [&] { return dos.SetFileTime(*out, stamp->cx_time, stamp->dx_date); });
        if (const auto error = failed(set)) {
          step = kCleaningUp;
          result = *error;
          return;
        }
        result = 0;
        return;
      }
      const auto written =
          scope.GuardedDosCall([&] { return dos.Write(*out, bytes.first(read->ax)); });
      if (const auto error = failed(written)) {
        step = kCleaningUp;
        result = *error;
        return;
      }
      if (written->ax < read->ax) {
        step = kCleaningUp;
        result = dos::kDiskFull;
        return;
      }
    }
  }();

  // Clean-up: whatever was opened is closed, and a target that did not get all of the source is
  // deleted, so no truncated copy is left behind.
  if (in) {
    if (out) {
      const auto closed = scope.GuardedDosCall([&] { return dos.Close(*out); });
      if (const auto error = failed(closed); error && step == kSourceOpened && result == 0) {
        step = kCleaningUp;
        result = *error;
      }
      if (step == kCleaningUp) {
        step = kSourceOpened;
        if (PutName(target, buffer.data(), buffer.size())) {
          scope.GuardedDosCall([&] { return dos.Delete(name()); });
        }
      }
    }
    scope.GuardedDosCall([&] { return dos.Close(*in); });
  }
  progress = step;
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
