// Gathers the host's facts into one record. The files and devices are read through a source,
// so a test can give fixture text, a missing file or a device that never answers. Reads that
// may block (a printer, a diskette drive) run with a time limit; a fact that cannot be read, or
// not in time, takes its fallback value.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/fallback_facts.h"
#include "platform/host_facts.h"

namespace okapi::platform::host {

class FactSource {
 public:
  virtual ~FactSource() = default;
  // The whole text of a small file (/proc, /sys), or nothing when it cannot be read.
  virtual std::optional<std::string> ReadText(const std::string& path) = 0;
  // The names in a folder (none when it cannot be read).
  virtual std::vector<std::string> ListFolder(const std::string& path) = 0;
  // These two ask a device and may block.
  // The status register of parallel port /dev/lp<port>.
  virtual std::optional<uint8_t> ReadPrinterRegister(int port) = 0;
  // The CMOS drive type that the host's floppy driver holds for /dev/fd<drive>.
  virtual std::optional<int> ReadDisketteCmosType(int drive) = 0;
  // How long a device may take to answer before its fact takes the fallback value.
  virtual std::chrono::milliseconds DeviceTimeLimit() const { return fallback::kReadTimeLimit; }
};

// The files and devices of this Linux host.
std::shared_ptr<FactSource> MakeLinuxFactSource();

// `drive_folder` is the absolute path of the host folder that drive C: stands for; its kind
// (network, removable) comes from the file system that holds it. Without a `limit` the source's
// DeviceTimeLimit holds.
HostFacts GatherHostFacts(const std::shared_ptr<FactSource>& source,
                          const std::string& drive_folder,
                          std::optional<std::chrono::milliseconds> limit = std::nullopt);
// The INT 17h status byte of a parallel port, asked afresh; the time-out status when the
// printer does not answer within the limit.
uint8_t ReadPrinterStatus(const std::shared_ptr<FactSource>& source, int port,
                          std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace okapi::platform::host
