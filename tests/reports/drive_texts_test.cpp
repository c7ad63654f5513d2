/*
 * Tests the drive report's text helpers. GroupedField fits a signed 64-bit number into a fixed
 * width with thousands commas. BytesText, KilobytesText and MegabytesText format a byte total
 * computed from DiskFigures, and UsedBytes subtracts free from total. FloppyTypeText and
 * DriveClassText map probe codes to fixed phrases.
 */
#include "reports/drive_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "probes/disk_drives.h"
#include "tests/support/case_table.h"

namespace okapi::reports {
namespace {

using probes::DiskFigures;
using probes::FreeBytes;
using probes::TotalBytes;
using test_support::EachCase;

TEST(GroupedFieldTest, GroupsRightAlignsAndOverflows) {
  struct Case {
    int64_t number;
    int width;
    const char* field;
  };
  // Numbers are right-aligned in the width. One that overflows with commas drops them. One too
  // long even bare keeps "%" plus its last width - 1 characters, so 12345 in width 3 is "%45", and
  // a minus sign goes with the leading digits. The int64 minimum prints in full.
  const Case cases[] = {
      {0, 16, "               0"},
      {999, 13, "          999"},
      {1000, 13, "        1,000"},
      {10000000, 16, "      10,000,000"},
      {-1234, 13, "       -1,234"},
      {-999, 4, "-999"},
      {-100000, 8, "-100,000"},
      // Too long with commas: the commas go first, so every digit still shows.
      {1000, 4, "1000"},
      {1000000000000, 16, "   1000000000000"},
      {1234567890123456, 16, "1234567890123456"},
      {-123456789012, 13, "-123456789012"},
      // Too long even without commas: the rightmost width - 1 characters after "%".
      {12345678901234567, 16, "%345678901234567"},
      {-1234567890123456, 16, "%234567890123456"},
      {12345, 3, "%45"},
      {std::numeric_limits<int64_t>::min(), 26, "-9,223,372,036,854,775,808"},
  };
  const auto number_and_width = [](const Case& c) { return std::pair(c.number, c.width); };
  for (const Case& c : EachCase(cases, number_and_width)) {
    const std::string field = GroupedField(c.number, c.width);
    EXPECT_EQ(field, c.field);
    // Each field is exactly its width long.
    EXPECT_EQ(field.size(), static_cast<size_t>(c.width));
  }
}

TEST(SpaceTextTest, BytesKilobytesAndMegabytes) {
  struct Case {
    DiskFigures space;
    const char* total_bytes;
    const char* total_kilobytes;
    const char* total_megabytes;
  };
  // The four figures are bytes per sector, sectors per cluster, free clusters and total clusters,
  // so 512 * 4 * 20480 = 41,943,040. Kilobytes and megabytes truncate, so 4,294,901,760 bytes show
  // 4095 Meg, and the Meg text has no fixed width.
  const Case cases[] = {
      // A 40 MB drive of 2048-byte clusters.
      {{512, 4, 100, 20480}, "      41,943,040 Bytes", "       40,960 K", " 40 Meg"},
      // 64 KB clusters fill 32 bits without loss.
      {{512, 128, 0, 65535}, "   4,294,901,760 Bytes", "    4,194,240 K", " 4095 Meg"},
      // Beyond 4 GB the figures are formed in 64 bits; a terabyte still shows every digit.
      {{512, 8, 0, 1000000}, "   4,096,000,000 Bytes", "    4,000,000 K", " 3906 Meg"},
      {{4096, 1, 0, 268435456}, "   1099511627776 Bytes", "1,073,741,824 K", " 1048576 Meg"},
      // A drive that could not answer.
      {{}, "               0 Bytes", "            0 K", " 0 Meg"},
  };
  for (const Case& c : EachCase(cases, [](const Case& c) { return TotalBytes(c.space); })) {
    const uint64_t total = TotalBytes(c.space);
    // The byte field is 16 wide, so a terabyte's 17 characters with commas become 13 bare digits.
    EXPECT_EQ(BytesText(total), c.total_bytes);
    EXPECT_EQ(KilobytesText(total), c.total_kilobytes);
    EXPECT_EQ(MegabytesText(total), c.total_megabytes);
    // The byte and K texts keep fixed widths so the report columns line up.
    EXPECT_EQ(BytesText(total).size(), 22u);
    EXPECT_EQ(KilobytesText(total).size(), 15u);
  }
}

TEST(SpaceTextTest, UsedIsTotalLessFreeAndNeverWraps) {
  const DiskFigures half{512, 8, 500000, 1000000};
  // 512 * 8 bytes per cluster times 1,000,000 clusters is 4,096,000,000, past 32 bits. With
  // 500,000 clusters free, half is used.
  EXPECT_EQ(TotalBytes(half), 4096000000u);
  EXPECT_EQ(FreeBytes(half), 2048000000u);
  EXPECT_EQ(UsedBytes(half), 2048000000u);
  const DiskFigures odd{512, 1, 20, 10};
  // Free above total gives 0 used rather than a wrapped huge number.
  EXPECT_EQ(UsedBytes(odd), 0u);
}

TEST(FloppyTypeTextTest, EveryCodeHasItsOwnText) {
  // 172 and 171 are the code page 437 bytes for ¼ and ½, which the screen test's Cp437 table also
  // maps.
  const std::string quarter(1, static_cast<char>(172));
  const std::string half(1, static_cast<char>(171));
  struct Case {
    int16_t code;
    std::string text;
  };
  const Case cases[] = {
      {0, "Not Installed"},
      {1, "40 Track  360 K  5" + quarter + " disk"},
      {2, "80 Track 1.2  MB 5" + quarter + " disk"},
      {3, "80 Track  720 K  3" + half + " disk"},
      {4, "80 Track 1.44 MB 3" + half + " disk"},
      {5, "80 Track 2.88 MB 3" + half + " disk"},
      {6, "80 Track 2.88 MB 3" + half + " disk"},
      {7, "Unknown Drive Type"},
      {16, "Unknown Drive Type"},
      {-1, "Unknown Drive Type"},
  };
  for (const Case& c : EachCase(cases, &Case::code)) {
    const std::string text = FloppyTypeText(c.code);
    EXPECT_EQ(text, c.text);
    // The six drive texts share one width of 24, which keeps the report column even.
    if (c.code >= 1 && c.code <= 6) {
      EXPECT_EQ(text.size(), 24u);
    }
  }
}

TEST(DriveClassTextTest, NetworkBeforeRemovableBeforeFixed) {
  // A network answer of -1 wins over any removable answer. Otherwise a nonzero removable answer
  // means floppy and zero means fixed.
  EXPECT_EQ(DriveClassText(-1, -1), "Network Drive");
  EXPECT_EQ(DriveClassText(-1, 0), "Network Drive");
  EXPECT_EQ(DriveClassText(0, -1), "Floppy Drive");
  // A failed removable-media question answers its error code minus 1: nonzero but for error 1.
  EXPECT_EQ(DriveClassText(0, 14), "Floppy Drive");
  EXPECT_EQ(DriveClassText(0, 0), "Fixed Drive");
}

}  // namespace
}  // namespace okapi::reports
