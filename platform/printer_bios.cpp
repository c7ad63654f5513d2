/*
 * Answers a port's status from the stored table or, when read_status is set, from a fresh query.
 */
#include "platform/printer_bios.h"

namespace okapi::platform {

PrinterStatusRegs PrinterBios::GetStatus(uint16_t dx_port) const {
  if (dx_port >= ports || dx_port >= status.size()) return {kTimeOut, al};
  if (!read_status) return {status[dx_port], al};
  return {read_status(dx_port).value_or(kTimeOut), al};
}

}  // namespace okapi::platform
