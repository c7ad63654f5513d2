// The diskette drives and the current drive: diskette types from the disk BIOS, and the space,
// geometry, directory and kind of a drive from DOS.
#pragma once

#include <cstdint>

namespace okapi::probes {

// The free-space figures of a drive as DOS gives them; all 0 when the drive cannot answer.
struct DiskSpace {
  uint32_t bytes_per_sector = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t free_clusters = 0;
  uint32_t total_clusters = 0;
};

// Byte counts of a drive, formed in 64 bits so that disks beyond 4 GB keep their size.
uint64_t TotalBytes(const DiskSpace& space);
uint64_t FreeBytes(const DiskSpace& space);
// Total minus free; 0 should a drive report more free than total clusters.
uint64_t UsedBytes(const DiskSpace& space);

}  // namespace okapi::probes
