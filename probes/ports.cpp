/*
 * Reads port counts and the coprocessor bit from the BIOS equipment word, and turns a printer
 * port's status byte into two display lines. DecodePrinterStatus sorts the byte into a
 * PrinterResult, and PrinterResultLines maps each result to its fixed-width texts;
 * PrinterStatusText chains the two. The functions taking a Machine only fetch the raw word or byte
 * and pass it to these decoders.
 */
#include "probes/ports.h"

#include "platform/bios_data_area.h"

namespace okapi::probes {

namespace {

namespace bda = platform::bda;

// Bits 9-11 of the equipment word: the serial port count.
constexpr uint16_t kSerialMask = 0x7 << bda::kEquipSerialShift;

// resize pads with blanks up to length and cuts a longer text down to it.
std::string Padded(const char* words, size_t length) {
  std::string text = words;
  text.resize(length, ' ');
  return text;
}

// Read afresh on each call, from the data area word at kEquipment.
uint16_t EquipmentWord(platform::Machine& machine) {
  return machine.memory.PeekWord(bda::kSegment, bda::kEquipment);
}

}  // namespace

PrinterResult DecodePrinterStatus(uint8_t status) {
  // The status register with a zero low byte, taken as a signed number, divided by 256.
  const int32_t s = static_cast<int16_t>(static_cast<uint16_t>(status << 8)) / 256;
  // Trace for 90h: s = 9000h signed / 256 = -112. That gives d7 0, d6 -1 (rest -48), d5 -1 (rest
  // -16), d4 -1 and d3 0, so all of d4, d5 and d6 are nonzero.
  const int32_t d7 = s / 128;
  int32_t rest = s - 128 * d7;
  const int32_t d6 = rest / 64;
  rest -= 64 * d6;
  const int32_t d5 = rest / 32;
  rest -= 32 * d5;
  const int32_t d4 = rest / 16;
  rest -= 16 * d4;
  const int32_t d3 = rest / 8;
  // The rules are tried in enum order and the first match wins.
  if ((d4 & d5 & d6) != 0) return PrinterResult::kOnLine;
  if ((d4 & d6) != 0) return PrinterResult::kOnLineOutOfPaper;
  if ((d3 & d5) != 0) return PrinterResult::kOffLineOutOfPaper;
  if (d3 != 0) return PrinterResult::kOffLine;
  return PrinterResult::kNotAvailable;
}

// Every enumerator sets both lines; no case leaves one as it was.
void PrinterResultLines(PrinterResult result, std::string& line1, std::string& line2) {
  switch (result) {
    case PrinterResult::kOnLine:
      line1 = Padded("Available", 42);
      line2 = Padded("On Line", 41);
      return;
    case PrinterResult::kOnLineOutOfPaper:
      line1 = Padded("Available", 43);
      line2 = Padded("On Line  but  Out Of Paper", 42);
      return;
    case PrinterResult::kOffLineOutOfPaper:
      line1 = Padded("Available", 43);
      line2 = "Off line  and  Out of Paper";
      return;
    case PrinterResult::kOffLine:
      line1 = Padded("Available", 42);
      line2 = Padded("Off Line", 41);
      return;
    case PrinterResult::kNotAvailable:
      line1 = Padded("Not Available", 42);
      line2 = std::string(41, ' ');
      return;
  }
}

void PrinterStatusText(uint8_t status, std::string& line1, std::string& line2) {
  PrinterResultLines(DecodePrinterStatus(status), line1, line2);
}

uint8_t PrinterStatus(platform::Machine& machine, uint16_t port) {
  // Only AH of the printer BIOS answer is kept.
  return machine.printer.GetStatus(port).ah_status;
}

void EquipmentCounts(uint16_t equipment, int16_t& printers, int16_t& serial) {
  // The printer count takes every bit above the parallel shift unmasked; the serial count masks
  // its three bits before shifting.
  printers = static_cast<int16_t>(equipment >> bda::kEquipParallelShift);
  serial = static_cast<int16_t>((equipment & kSerialMask) >> bda::kEquipSerialShift);
}

bool CoprocessorInstalled(uint16_t equipment) {
  return (equipment & bda::kEquipCoprocessor) != 0;
}

void EquipmentList(platform::Machine& machine, int16_t& printers, int16_t& serial) {
  EquipmentCounts(EquipmentWord(machine), printers, serial);
}

bool CoprocessorPresent(platform::Machine& machine) {
  return CoprocessorInstalled(EquipmentWord(machine));
}

}  // namespace okapi::probes
