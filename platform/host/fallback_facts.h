// The fixed answers the host gives where it cannot find a fact of its own (a container without
// firmware tables, an unreadable file, a device that does not answer): what a DOS machine of the
// time would report. Every such value of the host is here and nowhere else.
#pragma once

#include <chrono>
#include <cstdint>

namespace okapi::platform::host::fallback {

// Memory, when /proc/meminfo cannot be read: a 4 MB machine with 3 MB free.
constexpr uint64_t kTotalMemoryK = 4096;
constexpr uint64_t kAvailableMemoryK = 3072;
// The ROM date when the firmware's date is not exposed or not a date.
constexpr char kBiosDate[] = "06/10/92";
// A coprocessor is assumed when the processor's features cannot be read.
constexpr bool kFpu = true;
// A diskette drive that exists but does not tell its kind counts as a 1.44 MB drive.
constexpr uint8_t kDisketteType = 4;
// The printer status when the port's printer does not answer (or in time): time-out.
constexpr uint8_t kPrinterStatus = 0x01;
// Drive C: when the host does not tell what holds the working folder: a fixed local disk.
constexpr bool kDriveCRemote = false;
constexpr bool kDriveCRemovable = false;
// How long a host read that may block is given before its failure answer stands.
constexpr std::chrono::milliseconds kReadTimeLimit{100};

}  // namespace okapi::platform::host::fallback
