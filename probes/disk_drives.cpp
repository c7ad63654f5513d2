/*
 * Turns disk BIOS and DOS register answers into the probes' results. Plain decoding functions take
 * register values and return figures, and the machine-facing functions only issue calls and pass
 * the registers through them. DiskFree and CurrentDirectory run under a DosGuardScope with a
 * failure step, so a critical error yields their empty result; the other DOS queries are issued
 * without the guard.
 */
#include "probes/disk_drives.h"

#include <cctype>

#include "platform/dos.h"

namespace okapi::probes {

namespace {

constexpr uint8_t kInvalidDriveNumber = 0xFF;
constexpr uint8_t kLastDriveNumber = 26;  // Z:
// 310 is DOS 3.10 in DosVersion's major x 100 + minor form.
constexpr int16_t kLastDosWithoutRemoteQuery = 310;
// What a DOS without the extended free-space call leaves in AX (AL 00h).
constexpr uint16_t kExtendedCallMissing = 0x7300;

// The root the extended free-space call names: "\" for the current drive, "C:\" for drive 3.
std::string RootOf(uint8_t number) {
  if (number == 0) return "\\";
  // Numbers above 26, such as FFh for an invalid letter, give the root "?:\".
  const char letter = number <= kLastDriveNumber ? static_cast<char>('A' + number - 1) : '?';
  return std::string{letter, ':', '\\'};
}

// Geometries of the standard diskette drives as function 08h reports them in CX (highest
// cylinder, highest sector), in the order they are tried.
struct KnownGeometry {
  uint16_t cx;
  int16_t type;
};
// In CX, CH is the highest cylinder and CL the highest sector: 4F12h means cylinders 0-79 and 18
// sectors.
constexpr KnownGeometry kGeometries[] = {
    {0x4F12, 4},  // 80 cylinders, 18 sectors: 1.44 MB
    {0x4F09, 3},  // 80 cylinders, 9 sectors: 720 KB
    {0x4F0F, 2},  // 80 cylinders, 15 sectors: 1.2 MB
    {0x2709, 1},  // 40 cylinders, 9 sectors: 360 KB
};

uint64_t ClusterBytes(const DiskFigures& space) {
  // Multiplied in 64 bits: 512 bytes x 64 sectors gives 32768.
  return uint64_t{space.bytes_per_sector} * space.sectors_per_cluster;
}

}  // namespace

int16_t FloppyTypeFromParameters(uint8_t al, uint8_t bl, uint16_t cx) {
  // A missing drive answers 0 before AL and BL are looked at.
  if (cx == 0) return 0;
  // The sum wraps at 8 bits, so FFh + 01h gives 0 and the geometry table decides.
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
  if (ax_sectors_per_cluster == platform::dos::kInvalidDriveSpace) return {};
  return {cx_bytes_per_sector, ax_sectors_per_cluster, bx_free_clusters, dx_total_clusters};
}

int16_t RemovableAnswer(uint16_t ax) {
  // The subtraction is done in 16 bits before the cast: AX 0 becomes FFFFh, which is -1, and error
  // 0Fh gives 14.
  return static_cast<int16_t>(ax - 1);
}

uint64_t TotalBytes(const DiskFigures& space) {
  // 512 bytes x 8 sectors x 2,000,000 clusters is 8,192,000,000 bytes, more than 32 bits can hold.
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

uint8_t DriveNumber(std::string_view letter) {
  if (letter.empty()) return 0;
  // Only the first character counts: "c:" gives 3 and "1" gives FFh.
  const char folded = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  if (folded < 'A' || folded > 'Z') return kInvalidDriveNumber;
  return static_cast<uint8_t>(folded - 'A' + 1);
}

bool ExtendedFreeSpaceMissing(uint16_t ax) {
  return ax == kExtendedCallMissing || ax == platform::dos::kInvalidFunction;
}

int16_t FloppyType(platform::Machine& machine, uint8_t drive) {
  const platform::DriveParamsRegs params = machine.disk.GetDriveParams(drive);
  // The disk type call is made only when the parameters call sets carry.
  if (!params.carry) return FloppyTypeFromParameters(params.al, params.bl_type, params.cx);
  const platform::DiskTypeRegs type = machine.disk.GetDiskType(drive);
  return FloppyTypeFromDiskType(type.carry, type.ah_type);
}

DiskFigures DiskFree(platform::Machine& machine, DosGuard& guard, std::string_view letter) {
  const uint8_t number = DriveNumber(letter);
  // The scope ends the guard at every return below.
  DosGuardScope scope(guard, true);
  // The root is built before the request so the guarded callable changes nothing of this
  // function's own state.
  const std::string root = RootOf(number);
  const auto extended = scope.GuardedDosCall([&] { return machine.dos().GetExtFreeSpace(root); });
  if (!extended) return {};
  if (!extended->carry) {
    return {extended->bytes_per_sector, extended->sectors_per_cluster, extended->free_clusters,
            extended->total_clusters};
  }
  // A carry with any other error, such as an invalid drive, ends here without trying the older
  // call.
  if (!ExtendedFreeSpaceMissing(extended->ax)) return {};
  // The older call takes the drive number, not the root text.
  const auto regs = scope.GuardedDosCall([&] { return machine.dos().GetFreeSpace(number); });
  if (!regs) return {};
  return FiguresFromFreeSpace(regs->ax_sectors_per_cluster, regs->bx_free_clusters,
                              regs->cx_bytes_per_sector, regs->dx_total_clusters);
}

char CurrentDrive(platform::Machine& machine) {
  return static_cast<char>('A' + machine.dos().GetCurrentDrive().al_drive);
}

std::string CurrentDirectory(platform::Machine& machine, DosGuard& guard, std::string_view letter) {
  const uint8_t number = DriveNumber(letter);
  DosGuardScope scope(guard, true);
  const auto regs = scope.GuardedDosCall([&] { return machine.dos().GetCurrentDirectory(number); });
  if (!regs || regs->carry) return {};
  // Prepends the backslash: a name "DOS" gives "\DOS".
  return "\\" + regs->name;
}

int16_t IsNetworkDrive(platform::Machine& machine, std::string_view letter) {
  // DOS 3.10 (310) is not asked; DOS 3.30 (330) is.
  if (DosVersion(machine) <= kLastDosWithoutRemoteQuery) return 0;
  const platform::DosIoctlRegs regs = machine.dos().IsRemote(DriveNumber(letter));
  if (regs.carry) return 0;
  return (regs.dx & platform::dos::kRemoteDriveBit) != 0 ? -1 : 0;
}

int16_t IsRemovableDrive(platform::Machine& machine, std::string_view letter) {
  // AX is decoded whether or not the call set carry.
  return RemovableAnswer(machine.dos().IsRemovable(DriveNumber(letter)).ax);
}

}  // namespace okapi::probes
