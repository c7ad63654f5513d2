// INT 13h, the diskette functions of the disk BIOS: drive parameters (08h) and disk type (15h).
// Each drive is described by its BIOS drive type and the geometry the BIOS reports for it; a
// test can give odd answers (a set-up type of 0 with a known geometry, a BIOS that lacks a
// function).
#pragma once

#include <array>
#include <cstdint>

namespace okapi::platform {

struct DriveParamsRegs {  // INT 13h AH=08h
  bool carry;
  uint8_t ah_status;  // 0 ok, 01h invalid function or drive
  uint8_t al;
  uint8_t bl_type;    // BIOS drive type
  uint16_t cx;        // CH highest cylinder (low 8 bits), CL sectors | cylinder bits 8-9
  uint8_t dh_heads;   // highest head number
  uint8_t dl_drives;  // number of diskette drives
};

struct DiskTypeRegs {  // INT 13h AH=15h
  bool carry;
  uint8_t ah_type;  // 0 no drive, 1 diskette without change line, 2 with change line, 3 fixed
};

class DiskBios {
 public:
  static constexpr uint8_t kInvalidFunction = 0x01;

  struct Drive {
    uint8_t type = 0;  // 0: no drive
    uint16_t cx = 0;   // geometry as function 08h reports it
  };

  std::array<Drive, 2> drives{};
  bool has_drive_params = true;  // answers function 08h
  bool has_disk_type = true;     // answers function 15h

  // The drive with its standard geometry for a BIOS drive type (0: no drive).
  static Drive StandardDrive(uint8_t type);

  DriveParamsRegs GetDriveParams(uint8_t dl_drive) const;  // 08h
  DiskTypeRegs GetDiskType(uint8_t dl_drive) const;        // 15h
  uint8_t DriveCount() const;
};

}  // namespace okapi::platform
