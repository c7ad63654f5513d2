/*
 * Chooses the host folder for drive C:. With no request it is the working directory. A named path
 * is resolved to an absolute one and accepted only if it is a folder this process may read and
 * search; otherwise the reason is the strerror text.
 */
#include "platform/host/drive_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace okapi::platform::host {

namespace {

DriveFolder Refused(int error) {
  return {.path = {}, .error = std::strerror(error)};
}

}  // namespace

std::string WorkingDirectory() {
  // getcwd allocates this buffer itself; the unique_ptr frees it.
  const std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
  return folder ? std::string(folder.get()) : std::string(".");
}

DriveFolder ChooseDriveFolder(const std::optional<std::string>& requested) {
  if (!requested) return {.path = WorkingDirectory(), .error = {}};
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(requested->c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return Refused(errno);
  struct stat st {};
  if (stat(resolved.get(), &st) != 0) return Refused(errno);
  if (!S_ISDIR(st.st_mode)) return Refused(ENOTDIR);
  // Names are looked up in it (search) and listed (read).
  if (faccessat(AT_FDCWD, resolved.get(), R_OK | X_OK, AT_EACCESS) != 0) return Refused(errno);
  return {.path = resolved.get(), .error = {}};
}

}  // namespace okapi::platform::host
