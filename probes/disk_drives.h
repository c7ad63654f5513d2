// The diskette drives and the current drive: diskette types from the disk BIOS, and the space,
// geometry, directory and kind of a drive from DOS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "probes/dos_guard.h"

namespace okapi::probes {

// The free-space figures of a drive as DOS gives them; all 0 when the drive cannot answer.
struct DiskFigures {
  uint32_t bytes_per_sector = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t free_clusters = 0;
  uint32_t total_clusters = 0;
};

// FloppyType's decision once the drive parameters call (INT 13h 08h) succeeded: 0 for a drive
// that does not exist (CX = 0), else AL + BL when nonzero, else the drive recognised by its
// geometry (4F12h 1.44 MB, 4F09h 720 KB, 4F0Fh 1.2 MB, 2709h 360 KB; anything else 0).
int16_t FloppyTypeFromParameters(uint8_t al, uint8_t bl, uint16_t cx);
// ... and when it failed: the disk type call's AH (0 to 3), or 1 when that call failed too.
int16_t FloppyTypeFromDiskType(bool carry, uint8_t ah);

// DiskFree's figures from the free-space call (INT 21h 36h): all 0 when AX = FFFFh.
DiskFigures FiguresFromFreeSpace(uint16_t ax_sectors_per_cluster, uint16_t bx_free_clusters,
                                 uint16_t cx_bytes_per_sector, uint16_t dx_total_clusters);

// IsRemovableDrive's answer from AX of IOCTL 4408h, whether the call succeeded or not: -1 for
// removable media (AX 0), 0 for fixed (AX 1), the error code minus 1 on failure, so "function not
// supported" (1) counts as fixed.
int16_t RemovableAnswer(uint16_t ax);

// Byte counts of a drive, formed in 64 bits so that disks beyond 4 GB keep their size.
uint64_t TotalBytes(const DiskFigures& space);
uint64_t FreeBytes(const DiskFigures& space);
// Total minus free; 0 should a drive report more free than total clusters.
uint64_t UsedBytes(const DiskFigures& space);

// The drive number DOS takes for a drive letter text: 0 for the current drive (an empty text),
// 1 for A (the first character folded to upper case), FFh for a character that names no drive.
uint8_t DriveNumber(std::string_view letter);
// Whether AX of a failed extended free-space call (7303h) says the DOS lacks the call, so that
// the older call (36h) is asked instead.
bool ExtendedFreeSpaceMissing(uint16_t ax);

// The type code of diskette drive 0 (A) or 1 (B), from the disk BIOS.
int16_t FloppyType(platform::Machine& machine, uint8_t drive);
// A drive's figures, asked under the DOS call guard: the extended free-space call with its
// 32-bit counts, or the older call where DOS lacks it. All 0 for a drive that is invalid, not
// ready, raised a critical error or did not answer in time.
DiskFigures DiskFree(platform::Machine& machine, DosGuard& guard, std::string_view letter);
// The current drive's letter ('A' for drive 0).
char CurrentDrive(platform::Machine& machine);
// "\" and the drive's current directory; empty when DOS cannot tell.
std::string CurrentDirectory(platform::Machine& machine, DosGuard& guard, std::string_view letter);
// -1 for a remote drive, else 0; DOS 3.10 and older are not asked.
int16_t IsNetworkDrive(platform::Machine& machine, std::string_view letter);
// -1 removable, 0 fixed, or the DOS error code minus 1 (RemovableAnswer).
int16_t IsRemovableDrive(platform::Machine& machine, std::string_view letter);

}  // namespace okapi::probes
