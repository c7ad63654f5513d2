/*
 * Formats disk figures as report text. Grouped does the shared numeric layout: commas every three
 * digits, an optional sign and right alignment in a fixed field, with commas dropped and then a
 * "%" cut when the number does not fit. GroupedField, BytesText and KilobytesText call it with
 * their own widths; the diskette and drive-class texts are plain lookups.
 */
#include "reports/drive_texts.h"

namespace okapi::reports {

namespace {

constexpr char kQuarter = static_cast<char>(172);
constexpr char kHalf = static_cast<char>(171);

// Trace for 1234567: width 9 gives "1,234,567", width 8 drops the commas and pads "1234567" with
// one blank, and width 5 gives "%4567". A width of 0 or less gives an empty text.
std::string Grouped(bool negative, uint64_t magnitude, int width) {
  if (width <= 0) return {};
  const std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the count of digits from it to the end is a multiple of
    // three.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  const std::string sign = negative ? "-" : "";
  const auto field = static_cast<size_t>(width);
  std::string text = sign + grouped;
  if (text.size() > field) text = sign + digits;
  if (text.size() > field) {
    std::string cut(1, '%');
    cut += text.substr(text.size() - (field - 1));
    return cut;
  }
  return std::string(field - text.size(), ' ') + text;
}

}  // namespace

std::string FloppyTypeText(int16_t code) {
  switch (code) {
    case 0:
      return "Not Installed";
    case 1:
      return std::string("40 Track  360 K  5") + kQuarter + " disk";
    case 2:
      return std::string("80 Track 1.2  MB 5") + kQuarter + " disk";
    case 3:
      return std::string("80 Track  720 K  3") + kHalf + " disk";
    case 4:
      return std::string("80 Track 1.44 MB 3") + kHalf + " disk";
    case 5:
    case 6:
      return std::string("80 Track 2.88 MB 3") + kHalf + " disk";
    default:
      return "Unknown Drive Type";
  }
}

std::string GroupedField(int64_t number, int width) {
  const bool negative = number < 0;
  // The magnitude of the most negative number still fits in 64 unsigned bits.
  const uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  return Grouped(negative, magnitude, width);
}

std::string BytesText(uint64_t bytes) {
  // 16 characters plus " Bytes" make 22.
  return Grouped(false, bytes, 16) + " Bytes";
}

std::string KilobytesText(uint64_t bytes) {
  return Grouped(false, bytes / 1024, 13) + " K";
}

// No field limit; megabytes are truncated, so 1572864 bytes give " 1 Meg".
std::string MegabytesText(uint64_t bytes) {
  std::string text(1, ' ');
  text += std::to_string(bytes / 1024 / 1024);
  text += " Meg";
  return text;
}

std::string DriveClassText(int16_t network, int16_t removable) {
  // A network answer wins over a removable one.
  if (network != 0) return "Network Drive";
  if (removable != 0) return "Floppy Drive";
  return "Fixed Drive";
}

}  // namespace okapi::reports
