// INT 17h, the printer BIOS: the status of a parallel port (02h). A port that is not installed,
// or whose printer does not answer in time, reports time-out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace okapi::platform {

struct PrinterStatusRegs {  // INT 17h AH=02h
  uint8_t ah_status;        // bit 0 time-out, 3 I/O error, 4 selected, 5 out of paper,
                            // 6 acknowledge, 7 not busy
  uint8_t al;               // as the service leaves it
};

class PrinterBios {
 public:
  static constexpr uint8_t kTimeOut = 0x01;

  uint8_t ports = 0;                // installed parallel ports, 0-3
  std::array<uint8_t, 3> status{};  // the answer of each installed port
  uint8_t al = 0;                   // what the service leaves in AL
  // Where set, asks the port's printer afresh on every call; no answer counts as time-out.
  std::function<std::optional<uint8_t>(int port)> read_status;

  PrinterStatusRegs GetStatus(uint16_t dx_port) const;  // 02h
};

}  // namespace okapi::platform
