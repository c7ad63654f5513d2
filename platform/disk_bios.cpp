#include "platform/disk_bios.h"

namespace okapi::platform {

namespace {

constexpr uint8_t kDiskettesEnd = 0x80;  // drive numbers from 80h on are fixed disks
constexpr uint8_t kNoChangeLine = 1;
constexpr uint8_t kChangeLine = 2;

}  // namespace

DiskBios::Drive DiskBios::StandardDrive(uint8_t type) {
  switch (type) {
    case 0:
      return {0, 0};
    case 1:
      return {1, 0x2709};  // 40 cylinders, 9 sectors
    case 2:
      return {2, 0x4F0F};  // 80 cylinders, 15 sectors
    case 3:
      return {3, 0x4F09};
    case 4:
      return {4, 0x4F12};
    default:
      return {type, 0x4F24};  // 80 cylinders, 36 sectors
  }
}

uint8_t DiskBios::DriveCount() const {
  uint8_t count = 0;
  for (const Drive& drive : drives) count += drive.type != 0 ? 1 : 0;
  return count;
}

DriveParamsRegs DiskBios::GetDriveParams(uint8_t dl_drive) const {
  if (!has_drive_params || dl_drive >= kDiskettesEnd) {
    return {true, kInvalidFunction, 0, 0, 0, 0, 0};
  }
  // A drive that is not there answers with everything zero, never with a made-up geometry.
  if (dl_drive >= drives.size() || drives[dl_drive].type == 0) {
    return {false, 0, 0, 0, 0, 0, DriveCount()};
  }
  const Drive& drive = drives[dl_drive];
  return {false, 0, 0, drive.type, drive.cx, 1, DriveCount()};
}

DiskTypeRegs DiskBios::GetDiskType(uint8_t dl_drive) const {
  if (!has_disk_type || dl_drive >= kDiskettesEnd) return {true, kInvalidFunction};
  if (dl_drive >= drives.size() || drives[dl_drive].type == 0) return {false, 0};
  return {false, drives[dl_drive].type == 1 ? kNoChangeLine : kChangeLine};
}

}  // namespace okapi::platform
