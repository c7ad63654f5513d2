// Pure readers of the host's /proc and /sys texts. Each takes the text of one file (or one
// value) and gives the fact, or nothing when the text does not hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace okapi::platform::host {

// A "Key:   1234 kB" line of /proc/meminfo, in KB.
std::optional<uint64_t> MeminfoKilobytes(std::string_view meminfo, std::string_view key);
// Whether /proc/cpuinfo lists a floating-point unit ("fpu" in the x86 flags, "fp" or "vfp" in
// the ARM features); nothing when it has no feature line at all.
std::optional<bool> CpuinfoHasFpu(std::string_view cpuinfo);
// The firmware date of /sys/class/dmi/id/bios_date ("MM/DD/YYYY") as "MM/DD/YY".
std::optional<std::string> RomDateFromDmi(std::string_view bios_date);
// The number of serial ports with a real UART in /proc/tty/driver/serial.
std::optional<int> SerialPortsFromProcSerial(std::string_view serial);
// Whether a /sys/class/tty/ttyS*/type value names a real UART (0 means none).
bool SerialTypeIsPort(std::string_view type);
// A /sys/block/*/removable value.
bool RemovableFlag(std::string_view removable);
// The INT 17h status byte for a parallel port's status register: the BIOS inverts the
// acknowledge and error lines and leaves the low three bits clear.
uint8_t BiosPrinterStatus(uint8_t status_register);
// The BIOS drive type for a diskette drive the host knows, given the CMOS type it reports.
uint8_t DisketteType(std::optional<int> cmos_type);

struct MountEntry {
  std::string mount_point;
  std::string fs_type;
  std::string major_minor;  // "8:17"
};
// The entries of /proc/self/mountinfo, in order; malformed lines are skipped.
std::vector<MountEntry> ParseMountinfo(std::string_view mountinfo);
// The mount a path lies on: the last entry whose mount point is the longest whole-component
// prefix of the path.
std::optional<MountEntry> MountOf(const std::vector<MountEntry>& mounts, std::string_view path);
// NFS, CIFS/SMB and the other network file systems, including those mounted through FUSE.
bool IsNetworkFileSystem(std::string_view fs_type);

}  // namespace okapi::platform::host
