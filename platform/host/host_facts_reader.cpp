/*
 * Reads the host's facts from Linux /proc, /sys and device files into a HostFacts, taking a
 * fallback value wherever a fact cannot be read. LinuxFactSource does the reading. It reads plain
 * texts and folder listings directly, and sends printer and diskette queries through a
 * BlockingReader in a child process, with one guarded slot per port or drive. GatherHostFacts asks
 * the source in a fixed order: memory, processor, firmware date, diskettes, printers, serial
 * ports, then drive C:. It also wraps each device query in CallWithTimeLimit. ReadPrinterStatus is
 * offered on its own so that a port can be asked again later.
 */
#include "platform/host/host_facts_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fd.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

#include "platform/host/blocking_read.h"
#include "platform/host/host_fact_parsers.h"
#include "platform/host/time_limit.h"

namespace okapi::platform::host {

namespace {

// Texts are read until they reach 4 << 20 bytes. The size is checked before each read, so the
// result can pass that by less than one buffer.
constexpr size_t kMaxTextBytes = 4 << 20;
constexpr int kParallelPortsMax = 3;
constexpr int kDiskettesMax = 2;

class LinuxFactSource : public FactSource {
 public:
  std::optional<std::string> ReadText(const std::string& path) override {
    // O_NONBLOCK keeps the open and the reads from waiting on a file that has nothing ready.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[16384];
    ssize_t got = 0;
    while (text.size() < kMaxTextBytes && (got = read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    // A failed read throws away any text gathered before it. End of file or the size cap ends the
    // loop normally, because got then is not negative.
    if (got < 0) return std::nullopt;
    return text;
  }

  std::vector<std::string> ListFolder(const std::string& path) override {
    std::vector<std::string> names;
    DIR* folder = opendir(path.c_str());
    if (!folder) return names;
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      // The . and .. entries are left out; the order is readdir's, unsorted.
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    return names;
  }

  // A device that does not answer (a printer or diskette driver stuck in the kernel) must hold
  // neither the program nor its exit, so its status is read in a child process abandoned at the
  // time limit; at most one child waits per device.
  std::optional<uint8_t> ReadPrinterRegister(int port) override {
    // Ports 0 to 2 and drives 0 and 1 only, which matches the sizes of the device arrays they
    // index.
    if (port < 0 || port >= kParallelPortsMax) return std::nullopt;
    const auto status =
        ReadDevice(printers_[static_cast<size_t>(port)], "/dev/lp", port,
                   [](int fd, int* answer) { return ioctl(fd, LPGETSTATUS, answer) == 0; });
    if (!status) return std::nullopt;
    // Only the low byte of the ioctl's int answer is kept.
    return static_cast<uint8_t>(*status);
  }

  std::optional<int> ReadDisketteCmosType(int drive) override {
    if (drive < 0 || drive >= kDiskettesMax) return std::nullopt;
    return ReadDevice(diskettes_[static_cast<size_t>(drive)], "/dev/fd", drive,
                      [](int fd, int* answer) {
                        floppy_drive_params params{};
                        if (ioctl(fd, FDGETDRVPRM, &params) != 0) return false;
                        *answer = params.cmos;
                        return true;
                      });
  }

 private:
  // Each port or drive has its own slot, so one device that hangs leaves the others free to
  // answer.
  struct Device {
    std::mutex in_use;  // a read still running on another thread: this one fails at once
    BlockingReader reader;
  };
  using DeviceQuery = bool (*)(int fd, int* answer);

  std::optional<int> ReadDevice(Device& device, const char* prefix, int number, DeviceQuery query) {
    // With try_to_lock, an earlier read of this device that is still running makes this one answer
    // nothing at once, instead of queueing a second child behind it.
    const std::unique_lock lock(device.in_use, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    // Everything the child needs sits in this fixed-size struct with a plain function pointer,
    // built in the parent (snprintf gives e.g. "/dev/lp0"). The child then only opens, queries and
    // closes.
    struct Job {
      std::array<char, 32> path;
      DeviceQuery query;
    } job{{}, query};
    std::snprintf(job.path.data(), job.path.size(), "%s%d", prefix, number);
    // The lambda has no captures, so it converts to the ChildWork function type. The query writes
    // its int to the output, which Read is given as `answer` together with its size.
    const ChildWork work = [](const void* input, void* output) {
      const auto* job = static_cast<const Job*>(input);
      const int fd = open(job->path.data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return false;
      const bool ok = job->query(fd, static_cast<int*>(output));
      close(fd);
      return ok;
    };
    int answer = 0;
    // A time-out or a failed open or query gives nothing; the int is returned only on success.
    if (!device.reader.Read(DeviceTimeLimit(), work, &job, -1, &answer, sizeof answer)) {
      return std::nullopt;
    }
    return answer;
  }

  std::array<Device, kParallelPortsMax> printers_;
  std::array<Device, kDiskettesMax> diskettes_;
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void GatherMemory(FactSource& source, HostFacts& facts) {
  // An unreadable file is searched as empty text, so both values then fall back.
  const std::string meminfo = source.ReadText("/proc/meminfo").value_or("");
  const auto total = MeminfoKilobytes(meminfo, "MemTotal");
  // When MemAvailable is absent, MemFree stands in for it.
  auto available = MeminfoKilobytes(meminfo, "MemAvailable");
  if (!available) available = MeminfoKilobytes(meminfo, "MemFree");
  facts.total_memory_k = total.value_or(fallback::kTotalMemoryK);
  // Available is capped at total. For example, a fallback available above a total that was read
  // becomes that total.
  facts.available_memory_k =
      std::min(available.value_or(fallback::kAvailableMemoryK), facts.total_memory_k);
}

uint8_t CountSerialPorts(FactSource& source) {
  // The /proc text is used when it carries its header. Otherwise every ttyS* entry of
  // /sys/class/tty whose type is non-zero is counted.
  if (const auto text = source.ReadText("/proc/tty/driver/serial")) {
    if (const auto ports = SerialPortsFromProcSerial(*text)) return static_cast<uint8_t>(*ports);
  }
  int ports = 0;
  for (const std::string& name : source.ListFolder("/sys/class/tty")) {
    if (name.rfind("ttyS", 0) != 0) continue;
    const auto type = source.ReadText("/sys/class/tty/" + name + "/type");
    if (type && SerialTypeIsPort(*type)) ++ports;
  }
  return static_cast<uint8_t>(ports);
}

void GatherDriveC(FactSource& source, const std::string& folder, HostFacts& facts) {
  // Fallbacks are set first, so each early return below leaves them in place.
  facts.drive_c_remote = fallback::kDriveCRemote;
  facts.drive_c_removable = fallback::kDriveCRemovable;
  const auto mountinfo = source.ReadText("/proc/self/mountinfo");
  if (!mountinfo) return;
  const auto mount = MountOf(ParseMountinfo(*mountinfo), folder);
  if (!mount) return;
  facts.drive_c_remote = IsNetworkFileSystem(mount->fs_type);
  // Remote is judged before this point, so a mount with no block device still gets that answer and
  // keeps only the removable fallback.
  if (mount->major_minor.rfind("0:", 0) == 0) return;  // no block device behind it
  // A partition has no flag of its own: the disk that holds it is one folder up.
  const std::string device = "/sys/dev/block/" + mount->major_minor;
  // For "8:17", /sys/dev/block/8:17/removable is tried first, then the same name one folder up.
  auto removable = source.ReadText(device + "/removable");
  if (!removable) removable = source.ReadText(device + "/../removable");
  if (removable) facts.drive_c_removable = RemovableFlag(*removable);
}

}  // namespace

std::shared_ptr<FactSource> MakeLinuxFactSource() {
  return std::make_shared<LinuxFactSource>();
}

uint8_t ReadPrinterStatus(const std::shared_ptr<FactSource>& source, int port,
                          std::optional<std::chrono::milliseconds> limit) {
  // Two limits stack: CallWithTimeLimit here and the child's own limit inside ReadDevice. The
  // lambda holds its own copy of the shared pointer, which keeps the source alive as long as the
  // lambda exists.
  const auto answer = CallWithTimeLimit(limit.value_or(source->DeviceTimeLimit()), [source, port] {
    return source->ReadPrinterRegister(port);
  });
  // The outer optional is empty when the call ran out of time, the inner one when the device gave
  // no answer. Either case gives the fallback status.
  if (!answer || !*answer) return fallback::kPrinterStatus;
  return BiosPrinterStatus(**answer);
}

HostFacts GatherHostFacts(const std::shared_ptr<FactSource>& source,
                          const std::string& drive_folder,
                          std::optional<std::chrono::milliseconds> limit) {
  // The limit is settled once here and passed to each diskette and printer query.
  if (!limit) limit = source->DeviceTimeLimit();
  HostFacts facts;
  GatherMemory(*source, facts);

  const auto cpuinfo = source->ReadText("/proc/cpuinfo");
  // No cpuinfo, or one without a feature line, gives the fallback.
  facts.fpu = (cpuinfo ? CpuinfoHasFpu(*cpuinfo) : std::nullopt).value_or(fallback::kFpu);

  const auto dmi_date = source->ReadText("/sys/class/dmi/id/bios_date");
  facts.bios_date =
      (dmi_date ? RomDateFromDmi(*dmi_date) : std::nullopt).value_or(fallback::kBiosDate);

  const auto block_devices = source->ListFolder("/sys/block");
  // A drive is asked only when /sys/block lists fd0 or fd1 for it. A type of 0 takes the fallback,
  // while an unlisted drive keeps whatever value HostFacts starts with.
  for (int drive = 0; drive < kDiskettesMax; ++drive) {
    if (!Contains(block_devices, "fd" + std::to_string(drive))) continue;
    const auto cmos =
        CallWithTimeLimit(*limit, [source, drive] { return source->ReadDisketteCmosType(drive); });
    const uint8_t type = DisketteType(cmos ? *cmos : std::nullopt);
    facts.diskette_types[drive] = type != 0 ? type : fallback::kDisketteType;
  }

  const auto printers = source->ListFolder("/sys/class/printer");
  // Ports are counted from lp0 upward and stop at the first gap: lp0 and lp1 give 2, lp1 alone
  // gives 0.
  while (facts.parallel_ports < kParallelPortsMax &&
         Contains(printers, "lp" + std::to_string(facts.parallel_ports))) {
    ++facts.parallel_ports;
  }
  // Each counted port's status is asked afresh with the same limit.
  for (int port = 0; port < facts.parallel_ports; ++port) {
    facts.printer_status[port] = ReadPrinterStatus(source, port, limit);
  }

  facts.serial_ports = CountSerialPorts(*source);
  // GatherDriveC sets both drive C: fields itself, fallbacks included.
  GatherDriveC(*source, drive_folder, facts);
  return facts;
}

}  // namespace okapi::platform::host
