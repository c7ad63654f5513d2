#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace okapi::platform {
namespace {

// Every code has its own glyph and comes back from it; code 0 shows as a blank.
TEST(Cp437Test, EveryCodeRoundTrips) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(glyphs.insert(glyph).second) << "code " << code;
    EXPECT_EQ(UnicodeToCp437(glyph), code) << "code " << code;
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), std::nullopt);
}

TEST(Cp437Test, Utf8FormMatchesTheGlyph) {
  struct Case {
    uint8_t code;
    std::string utf8;
  } cases[] = {{'A', "A"},       {0x01, "\u263A"}, {0x7F, "\u2302"}, {0x81, "\u00FC"},
               {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xFF, "\u00A0"}};
  for (const Case& c : cases) {
    std::string out;
    AppendCp437AsUtf8(c.code, out);
    EXPECT_EQ(out, c.utf8) << int(c.code);
  }
}

}  // namespace
}  // namespace okapi::platform
