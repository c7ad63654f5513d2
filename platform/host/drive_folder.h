// The host folder that drive C: stands for: the working directory the program starts in, as an
// emulator mounts a folder as drive C:, or a folder the user names. Chosen once, before the
// machine is built, so that a folder that cannot serve is reported before the terminal is taken.
#pragma once

#include <optional>
#include <string>

namespace okapi::platform::host {

struct DriveFolder {
  std::string path;   // absolute, links resolved
  std::string error;  // why the named folder cannot be drive C:; empty when it can
};

// The working directory ("." when it cannot be named, as when it has been removed).
std::string WorkingDirectory();

// `requested` given: that folder, which must exist, be a folder, and be readable and searchable
// by this process. Not given: the working directory.
DriveFolder ChooseDriveFolder(const std::optional<std::string>& requested);

}  // namespace okapi::platform::host
