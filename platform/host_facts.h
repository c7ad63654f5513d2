// The facts of the machine the stand-in PC answers for: what the BIOS writes into its data area,
// the CMOS set-up memory and the ROM at boot, and what the disk, printer, processor and memory
// services report. The host builds it from its own /proc and /sys files; the fake takes it from
// a test.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace okapi::platform {

struct HostFacts {
  uint64_t total_memory_k = 0;      // all memory of the machine
  uint64_t available_memory_k = 0;  // memory free for new allocations
  // BIOS drive type of diskette drives A and B: 0 no drive, 1 360 KB, 2 1.2 MB, 3 720 KB,
  // 4 1.44 MB, 5 and 6 2.88 MB.
  std::array<uint8_t, 2> diskette_types{};
  uint8_t parallel_ports = 0;  // 0-3
  // INT 17h status byte of each parallel port (bit 0 time-out ... bit 7 not busy).
  std::array<uint8_t, 3> printer_status{};
  uint8_t serial_ports = 0;  // 0-7
  bool fpu = false;
  std::string bios_date;  // "MM/DD/YY"
  // Drive C: (the working folder) lies on a network file system, or on a removable device.
  bool drive_c_remote = false;
  bool drive_c_removable = false;
};

}  // namespace okapi::platform
