#include "probes/disk_drives.h"

namespace okapi::probes {

namespace {

uint64_t ClusterBytes(const DiskSpace& space) {
  return uint64_t{space.bytes_per_sector} * space.sectors_per_cluster;
}

}  // namespace

uint64_t TotalBytes(const DiskSpace& space) {
  return ClusterBytes(space) * space.total_clusters;
}

uint64_t FreeBytes(const DiskSpace& space) {
  return ClusterBytes(space) * space.free_clusters;
}

uint64_t UsedBytes(const DiskSpace& space) {
  const uint64_t total = TotalBytes(space);
  const uint64_t free = FreeBytes(space);
  return free > total ? 0 : total - free;
}

}  // namespace okapi::probes
