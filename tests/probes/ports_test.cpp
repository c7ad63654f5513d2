/*
 * Tests the port probes. DecodePrinterStatus sorts a printer status byte into one of five
 * PrinterResult values, and PrinterResultLines and PrinterStatusText turn a result into two
 * space-padded lines. EquipmentList and CoprocessorPresent read the BIOS equipment word, and
 * PrinterStatus asks the fake's printer service per port. The decoder is checked on a table of
 * bytes and then against a mask rule written out for all 256 bytes.
 */
#include "probes/ports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::probes {
namespace {

using test_support::EachCase;

TEST(DecodePrinterStatusTest, StatusBytesOfTheTable) {
  struct Case {
    uint8_t status;
    PrinterResult result;
  };
  // 0x90 folds to 256 - 144 = 0x70, which is On Line. 0xB0 folds to 0x50, On Line but Out Of
  // Paper. 0x30 matches no mask, since 0x30 & 0x28 is 0x20.
  const Case cases[] = {
      {0x00, PrinterResult::kNotAvailable},
      {0x10, PrinterResult::kNotAvailable},
      {0x30, PrinterResult::kNotAvailable},
      {0x80, PrinterResult::kNotAvailable},
      {0xD0, PrinterResult::kNotAvailable},
      {0xF0, PrinterResult::kNotAvailable},
      {0x08, PrinterResult::kOffLine},
      {0x18, PrinterResult::kOffLine},
      {0xB8, PrinterResult::kOffLine},
      {0x28, PrinterResult::kOffLineOutOfPaper},
      {0x38, PrinterResult::kOffLineOutOfPaper},
      {0x98, PrinterResult::kOffLineOutOfPaper},
      {0xC8, PrinterResult::kOffLineOutOfPaper},
      {0xD8, PrinterResult::kOffLineOutOfPaper},
      {0xA8, PrinterResult::kOnLineOutOfPaper},
      {0xB0, PrinterResult::kOnLineOutOfPaper},
      {0x88, PrinterResult::kOnLine},
      {0x90, PrinterResult::kOnLine},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodePrinterStatus(c.status), c.result) << std::hex << int(c.status);
  }
}

// The rule on the byte: m = b below 80h, else 256 - b; then the masks 70h, 50h, 28h, 08h.
TEST(DecodePrinterStatusTest, EveryByteFollowsTheMaskRule) {
  for (int b = 0; b < 256; ++b) {
    // Bytes from 128 up fold to 256 - b, so 0x88 becomes 120 = 0x78.
    const int m = b < 128 ? b : 256 - b;
    PrinterResult expected = PrinterResult::kNotAvailable;
    // The masks are tried in this order and the first match wins, so 0x78 is On Line even though
    // bit 08 is also set.
    if ((m & 0x70) == 0x70) {
      expected = PrinterResult::kOnLine;
    } else if ((m & 0x50) == 0x50) {
      expected = PrinterResult::kOnLineOutOfPaper;
    } else if ((m & 0x28) == 0x28) {
      expected = PrinterResult::kOffLineOutOfPaper;
    } else if ((m & 0x08) != 0) {
      expected = PrinterResult::kOffLine;
    }
    EXPECT_EQ(DecodePrinterStatus(static_cast<uint8_t>(b)), expected) << std::hex << b;
  }
}

TEST(PrinterResultLinesTest, TextsAndLengths) {
  struct Case {
    PrinterResult result;
    const char* first_words;
    size_t first_length;
    const char* second_words;
    size_t second_length;
  };
  // Each result pads its two lines to its own widths. The table pins them because the ports screen
  // highlights the padding too.
  const Case cases[] = {
      {PrinterResult::kOnLine, "Available", 42, "On Line", 41},
      {PrinterResult::kOnLineOutOfPaper, "Available", 43, "On Line  but  Out Of Paper", 42},
      {PrinterResult::kOffLineOutOfPaper, "Available", 43, "Off line  and  Out of Paper", 27},
      {PrinterResult::kOffLine, "Available", 42, "Off Line", 41},
      {PrinterResult::kNotAvailable, "Not Available", 42, "", 41},
  };
  for (const Case& c : EachCase(cases, &Case::result)) {
    // Both lines start non-empty to show they are replaced, not appended to.
    std::string line1 = "old";
    std::string line2 = "old";
    PrinterResultLines(c.result, line1, line2);
    std::string expected1 = c.first_words;
    expected1.resize(c.first_length, ' ');
    std::string expected2 = c.second_words;
    expected2.resize(c.second_length, ' ');
    EXPECT_EQ(line1, expected1);
    EXPECT_EQ(line2, expected2);
  }
}

TEST(EquipmentListTest, CountsFromTheEquipmentWord) {
  struct Case {
    uint16_t word;
    int16_t printers;
    int16_t serial;
    bool coprocessor;
  };
  // Printers come from bits 14-15 and serial ports from bits 9-11, so 0x4E02 gives 1 and 7. Bit 1
  // marks the coprocessor.
  const Case cases[] = {
      {0xC200, 3, 1, false},  // bits 14-15 = 3, bits 9-11 = 1
      {0x0400, 0, 2, false}, {0x4E02, 1, 7, true},
      {0x01FF, 0, 0, true},  // the bits between belong to other devices
      {0x0000, 0, 0, false},
  };
  const auto word = [](const Case& c) {
    return testing::Message() << std::hex << std::showbase << c.word;
  };
  for (const Case& c : EachCase(cases, word)) {
    platform::FakeMachine fake;
    fake.memory.SetWord(platform::Linear(platform::bda::kSegment, platform::bda::kEquipment),
                        c.word);
    // Starting at -1 shows both outputs are written even when a count is 0.
    int16_t printers = -1;
    int16_t serial = -1;
    EquipmentList(fake, printers, serial);
    EXPECT_EQ(printers, c.printers);
    EXPECT_EQ(serial, c.serial);
    EXPECT_EQ(CoprocessorPresent(fake), c.coprocessor);
  }
}

}  // namespace
}  // namespace okapi::probes

namespace okapi::probes {
namespace {

TEST(PrinterStatusTest, AskedThroughThePrinterBiosAndDecodedFromAhAlone) {
  platform::FakeMachine fake;
  fake.printer.ports = 3;
  // Status bytes for ports 0, 1 and 2 in turn.
  fake.printer.status = {0x90, 0xB0, 0x30};
  fake.printer.al = 0x01;  // whatever the service leaves in AL does not count
  const char* const expected[] = {"On Line", "On Line  but  Out Of Paper", ""};
  for (uint16_t port = 0; port < 3; ++port) {
    std::string line1;
    std::string line2;
    // The second line carries the state words that the check compares.
    PrinterStatusText(PrinterStatus(fake, port), line1, line2);
    std::string words = line2;
    while (!words.empty() && words.back() == ' ') words.pop_back();
    // Trailing padding was dropped, so only the words are compared.
    EXPECT_EQ(words, expected[port]) << "port " << port;
  }
  fake.printer.ports = 1;
  // Asking for a port beyond the single one the fake now has gives a status that decodes as not
  // available.
  EXPECT_EQ(DecodePrinterStatus(PrinterStatus(fake, 2)), PrinterResult::kNotAvailable);
}

}  // namespace
}  // namespace okapi::probes
