#include "probes/disk_drives.h"

namespace okapi::probes {

namespace {

constexpr uint16_t kInvalidDrive = 0xFFFF;

// Geometries of the standard diskette drives as function 08h reports them in CX (highest
// cylinder, highest sector), in the order they are tried.
struct KnownGeometry {
  uint16_t cx;
  int16_t type;
};
constexpr KnownGeometry kGeometries[] = {
    {0x4F12, 4},  // 80 cylinders, 18 sectors: 1.44 MB
    {0x4F09, 3},  // 80 cylinders, 9 sectors: 720 KB
    {0x4F0F, 2},  // 80 cylinders, 15 sectors: 1.2 MB
    {0x2709, 1},  // 40 cylinders, 9 sectors: 360 KB
};

uint64_t ClusterBytes(const DiskFigures& space) {
  return uint64_t{space.bytes_per_sector} * space.sectors_per_cluster;
}

}  // namespace

int16_t FloppyTypeFromParameters(uint8_t al, uint8_t bl, uint16_t cx) {
  if (cx == 0) return 0;
  const auto type = static_cast<uint8_t>(al + bl);
  if (type != 0) return type;
  for (const KnownGeometry& geometry : kGeometries) {
    if (geometry.cx == cx) return geometry.type;
  }
  return 0;
}

int16_t FloppyTypeFromDiskType(bool carry, uint8_t ah) {
  return carry ? 1 : ah;
}

DiskFigures FiguresFromFreeSpace(uint16_t ax_sectors_per_cluster, uint16_t bx_free_clusters,
                                 uint16_t cx_bytes_per_sector, uint16_t dx_total_clusters) {
  if (ax_sectors_per_cluster == kInvalidDrive) return {};
  return {cx_bytes_per_sector, ax_sectors_per_cluster, bx_free_clusters, dx_total_clusters};
}

int16_t RemovableAnswer(uint16_t ax) {
  return static_cast<int16_t>(ax - 1);
}

uint64_t TotalBytes(const DiskFigures& space) {
  return ClusterBytes(space) * space.total_clusters;
}

uint64_t FreeBytes(const DiskFigures& space) {
  return ClusterBytes(space) * space.free_clusters;
}

uint64_t UsedBytes(const DiskFigures& space) {
  const uint64_t total = TotalBytes(space);
  const uint64_t free = FreeBytes(space);
  return free > total ? 0 : total - free;
}

}  // namespace okapi::probes
