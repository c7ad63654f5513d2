// Code page 437, the PC's character set, and its Unicode glyphs: every one of the 256 codes has a
// glyph (the control codes 1-31 and 127 show as the PC shows them: smileys, arrows, the house).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace okapi::platform {

char32_t Cp437ToUnicode(uint8_t code);
// The code whose glyph is `glyph`, if code page 437 has one.
std::optional<uint8_t> UnicodeToCp437(char32_t glyph);
// Appends the UTF-8 form of the glyph of `code`.
void AppendCp437AsUtf8(uint8_t code, std::string& out);

}  // namespace okapi::platform
