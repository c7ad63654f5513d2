// Parallel and serial ports: how many the BIOS found (the equipment word) and the state of the
// printer on each parallel port, as two lines of text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace okapi::probes {

// What a printer port's status byte says, in the order the rules are tried.
enum class PrinterResult : uint8_t {
  kOnLine,             // "Available" / "On Line"
  kOnLineOutOfPaper,   // "Available" / "On Line  but  Out Of Paper"
  kOffLineOutOfPaper,  // "Available" / "Off line  and  Out of Paper"
  kOffLine,            // "Available" / "Off Line"
  kNotAvailable,       // "Not Available" / blanks
};

// Decodes the status byte (AH of INT 17h AH=02h) alone. The byte is read as a signed number and
// split into "digits" by truncating division, so a byte of 80h or more yields digits of 0 and -1:
// a ready printer (90h) and one out of paper (B0h) decode as the printers of the time answered.
PrinterResult DecodePrinterStatus(uint8_t status);

// The two lines shown for a result, padded with blanks to their fixed lengths (41 to 43
// characters; the "Off line  and  Out of Paper" line is 27 characters without blanks).
void PrinterResultLines(PrinterResult result, std::string& line1, std::string& line2);

// The two lines of a status byte: PrinterResultLines of DecodePrinterStatus.
void PrinterStatusText(uint8_t status, std::string& line1, std::string& line2);
// The status byte (AH) the printer BIOS answers for port 0, 1 or 2 (LPT1 to LPT3).
uint8_t PrinterStatus(platform::Machine& machine, uint16_t port);

// Port counts from the BIOS equipment word: printers in bits 14-15, serial ports in bits 9-11.
void EquipmentCounts(uint16_t equipment, int16_t& printers, int16_t& serial);
// Bit 1 of the equipment word: a numeric coprocessor is installed.
bool CoprocessorInstalled(uint16_t equipment);

// The same read from the BIOS data area word 0040:0010.
void EquipmentList(platform::Machine& machine, int16_t& printers, int16_t& serial);
bool CoprocessorPresent(platform::Machine& machine);

}  // namespace okapi::probes
