// A host for the fact gatherer's tests, made of fixture texts; its devices answer after a
// delay, or never answer at all.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "platform/host/host_facts_reader.h"

namespace okapi::platform::host::testing {

class FixtureSource : public FactSource {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::vector<std::string>> folders;
  std::map<int, uint8_t> printer_registers;
  std::map<int, int> diskette_cmos_types;
  std::chrono::milliseconds device_delay{0};
  // Devices that answer at once may still answer late on a loaded machine; the tests of the time
  // limit itself pass theirs.
  std::chrono::milliseconds time_limit{10000};
  std::atomic<int> device_reads{0};

  std::optional<std::string> ReadText(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::string> ListFolder(const std::string& path) override {
    auto it = folders.find(path);
    return it == folders.end() ? std::vector<std::string>{} : it->second;
  }
  std::chrono::milliseconds DeviceTimeLimit() const override { return time_limit; }
  std::optional<uint8_t> ReadPrinterRegister(int port) override {
    Device();
    auto it = printer_registers.find(port);
    if (it == printer_registers.end()) return std::nullopt;
    return it->second;
  }
  std::optional<int> ReadDisketteCmosType(int drive) override {
    Device();
    auto it = diskette_cmos_types.find(drive);
    if (it == diskette_cmos_types.end()) return std::nullopt;
    return it->second;
  }

 private:
  void Device() {
    ++device_reads;
    std::this_thread::sleep_for(device_delay);
  }
};

}  // namespace okapi::platform::host::testing
