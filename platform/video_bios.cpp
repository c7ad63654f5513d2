/*
 * Keeps the video BIOS state in the BIOS data area of the memory image rather than in the object.
 * Boot writes the mode, page layout, CRT port, row count, cursors and a blank text buffer, and the
 * mode, cursor and scroll calls later read those same bytes back, so they rely on Boot having run
 * first. The adapter queries answer from config alone.
 */
#include "platform/video_bios.h"

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"

namespace okapi::platform {

namespace {
// Linear address of data-area offset 0; each field's address is this plus its bda offset.
constexpr uint32_t kBda = Linear(bda::kSegment, 0);
// Room for 80 x 25 cells of 2 bytes (4000 bytes) per page.
constexpr uint16_t kPageBytes = 0x1000;
}  // namespace

void VideoBios::Boot() {
  const bool mono = config.crtc_low == hw::kMonoCrtcLow;
  memory_.Byte(kBda + bda::kVideoMode) = mono ? 7 : 3;
  memory_.SetWord(kBda + bda::kColumns, 80);
  memory_.SetWord(kBda + bda::kPageSize, kPageBytes);
  memory_.SetWord(kBda + bda::kPageStart, 0);
  memory_.Byte(kBda + bda::kActivePage) = 0;
  // The port word is 03xxh, so a low byte of D4h is stored as 3D4h.
  memory_.SetWord(kBda + bda::kCrtcPort, static_cast<uint16_t>(0x0300 | config.crtc_low));
  // Stored as rows minus one; Rows adds the 1 back, so 24 means 25 rows.
  memory_.Byte(kBda + bda::kRowsMinusOne) = 24;
  for (uint8_t page = 0; page < 8; ++page) {
    memory_.SetWord(kBda + bda::kCursorPositions + 2 * page, 0);
  }
  SetCursorShape(mono ? 0x0B : 0x06, mono ? 0x0C : 0x07);
  const uint32_t text = Linear(TextSegment(), 0);
  // Eight pages of 4096 bytes make 16384 words, each 0720h: attribute 07h in the high byte and a
  // space (20h) in the low byte.
  for (uint32_t i = 0; i < 8u * kPageBytes / 2; ++i) {
    memory_.SetWord(text + 2 * i, 0x0720);
  }
}

VideoModeRegs VideoBios::GetMode() {
  return {memory_.Byte(kBda + bda::kVideoMode),
          static_cast<uint8_t>(memory_.Word(kBda + bda::kColumns)),
          memory_.Byte(kBda + bda::kActivePage)};
}

void VideoBios::SetCursorShape(uint8_t ch_start, uint8_t cl_end) {
  memory_.SetWord(kBda + bda::kCursorShape, static_cast<uint16_t>((ch_start << 8) | cl_end));
}

void VideoBios::SetCursorPosition(uint8_t bh_page, uint8_t dh_row, uint8_t dl_column) {
  // Masking the page to 0-7 keeps the write inside the 8-word table, so page 9 lands in page 1's
  // slot.
  memory_.SetWord(kBda + bda::kCursorPositions + 2 * (bh_page & 7),
                  static_cast<uint16_t>((dh_row << 8) | dl_column));
}

CursorRegs VideoBios::GetCursor(uint8_t bh_page) {
  const uint16_t position = memory_.Word(kBda + bda::kCursorPositions + 2 * (bh_page & 7));
  const uint16_t shape = memory_.Word(kBda + bda::kCursorShape);
  return {static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position),
          static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape)};
}

void VideoBios::ScrollUp(uint8_t al_lines, uint8_t bh_attr, uint8_t ch_top, uint8_t cl_left,
                         uint8_t dh_bottom, uint8_t dl_right) {
  const uint32_t page = ActivePageLinear();
  const uint16_t columns = memory_.Word(kBda + bda::kColumns);
  const uint8_t last_row = static_cast<uint8_t>(Rows() - 1);
  if (dh_bottom > last_row) dh_bottom = last_row;
  if (dl_right >= columns) dl_right = static_cast<uint8_t>(columns - 1);
  // A rectangle that is empty after clamping leaves the screen unchanged.
  if (ch_top > dh_bottom || cl_left > dl_right) return;
  const int height = dh_bottom - ch_top + 1;
  // Zero, or a count at least the window height, blanks the whole window. With rows 5-9 (height 5)
  // and AL 2, row 5 takes row 7's cells, and rows 8 and 9 become spaces in attribute BH.
  const int shift = (al_lines == 0 || al_lines >= height) ? height : al_lines;
  auto cell = [&](int row, int column) { return page + 2u * (row * columns + column); };
  // Going top to bottom reads each source row (always below the target) before any write reaches
  // it.
  for (int row = ch_top; row <= dh_bottom; ++row) {
    for (int column = cl_left; column <= dl_right; ++column) {
      const int from = row + shift;
      const uint16_t value = from <= dh_bottom ? memory_.Word(cell(from, column))
                                               : static_cast<uint16_t>((bh_attr << 8) | ' ');
      memory_.SetWord(cell(row, column), value);
    }
  }
}

EgaInfoRegs VideoBios::GetEgaInfo() {
  // BL 10h is the value BL held on entry, which callers take to mean no EGA BIOS answered.
  if (!config.ega_bios) return {0, 0x10, 0, 0};
  return {config.ega_mono, config.ega_memory, 0, config.ega_switches};
}

DisplayCombinationRegs VideoBios::GetDisplayCombination() {
  if (!config.dcc_supported) return {0, 0, 0};
  return {0x1A, config.dcc_active, 0};
}

bool VideoBios::SelectRows25() {
  // Only the row count changes; no font data is written.
  if (!can_select_rows) return false;
  memory_.Byte(kBda + bda::kRowsMinusOne) = 24;
  return true;
}

uint32_t VideoBios::ActivePageLinear() {
  return Linear(TextSegment(), memory_.Word(kBda + bda::kPageStart));
}

uint8_t VideoBios::Rows() {
  return static_cast<uint8_t>(memory_.Byte(kBda + bda::kRowsMinusOne) + 1);
}

}  // namespace okapi::platform
