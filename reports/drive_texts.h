// The texts the drive report makes of the disk probes' figures: diskette types, grouped byte
// counts with their kilobyte and megabyte forms, and the class of the current drive. Plain
// functions of their arguments; the probes that find the figures are in probes/disk_drives.h.
#pragma once

#include <cstdint>
#include <string>

namespace okapi::reports {

// The text of a diskette type code (FloppyType): 24 characters for a drive, "Not Installed" for
// code 0. Codes 5 and 6 (2.88 MB drives on newer BIOSes) and any other unknown code get texts of
// their own, so a drive never shows the text of another one.
std::string FloppyTypeText(int16_t code);

// The number's decimal digits right-aligned in a field of exactly `width` characters, a comma
// between groups of three digits, blanks on the left and "-" ahead of a negative number. A number
// too long for the field loses its commas first; if it still does not fit, the field holds its
// rightmost width - 1 characters after a "%".
std::string GroupedField(int64_t number, int width);

// Space texts of a byte count: "<16-character field> Bytes" (22 characters), "<13-character
// field of n div 1024> K" (15 characters), and " <megabytes> Meg".
std::string BytesText(uint64_t bytes);
std::string KilobytesText(uint64_t bytes);
std::string MegabytesText(uint64_t bytes);

// "Network Drive" when `network` is nonzero, else "Floppy Drive" when `removable` is nonzero,
// else "Fixed Drive" (the answers of IsNetworkDrive and IsRemovableDrive).
std::string DriveClassText(int16_t network, int16_t removable);

}  // namespace okapi::reports
