// INT 10h, the video BIOS of the stand-in PC, working on the memory image: the mode, the cursor of
// each display page (kept in the BIOS data area as a real BIOS keeps it) and the answers of the
// adapter queries, which come from the adapter the machine is configured with.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/pc_hardware.h"

namespace okapi::platform {

// What the installed display adapter answers. The defaults are a VGA with a colour monitor.
struct AdapterConfig {
  // Low byte of the CRT controller port, BIOS data area 0063h.
  uint8_t crtc_low = hw::kColourCrtcLow;
  bool dcc_supported = true;    // answers INT 10h AX=1A00h
  uint8_t dcc_active = 0x08;    // active display code
  bool ega_bios = true;         // answers INT 10h AH=12h BL=10h
  uint8_t ega_memory = 3;       // BL: 0 = 64 KB ... 3 = 256 KB
  uint8_t ega_mono = 0;         // BH: 0 colour mode, 1 monochrome mode
  uint8_t ega_switches = 0x09;  // CL: adapter switch settings
};

struct VideoModeRegs {  // INT 10h AH=0Fh
  uint8_t al_mode;
  uint8_t ah_columns;
  uint8_t bh_page;
};

struct CursorRegs {   // INT 10h AH=03h
  uint8_t dh_row;     // 0-based
  uint8_t dl_column;  // 0-based
  uint8_t ch_start;   // bit 5 set: cursor hidden
  uint8_t cl_end;
};

struct EgaInfoRegs {  // INT 10h AH=12h BL=10h
  uint8_t bh;
  uint8_t bl;
  uint8_t ch;
  uint8_t cl;
};

struct DisplayCombinationRegs {  // INT 10h AX=1A00h
  uint8_t al;
  uint8_t bl;
  uint8_t bh;
};

class VideoBios {
 public:
  explicit VideoBios(Memory& memory) : memory_(memory) {}

  AdapterConfig config;

  // Sets up the BIOS data area for 80 x 25 text in the adapter's text mode (3, or 7 on a
  // monochrome controller) with a blank screen.
  void Boot();

  VideoModeRegs GetMode();                                                     // 0Fh
  void SetCursorShape(uint8_t ch_start, uint8_t cl_end);                       // 01h
  void SetCursorPosition(uint8_t bh_page, uint8_t dh_row, uint8_t dl_column);  // 02h
  CursorRegs GetCursor(uint8_t bh_page);                                       // 03h
  void ScrollUp(uint8_t al_lines, uint8_t bh_attr, uint8_t ch_top, uint8_t cl_left,
                uint8_t dh_bottom, uint8_t dl_right);  // 06h, active page
  EgaInfoRegs GetEgaInfo();                            // 12h, BL=10h
  DisplayCombinationRegs GetDisplayCombination();      // 1A00h
  // Loads the 8x16 font (1114h), which gives 25 rows on a VGA. Returns false where the adapter
  // cannot do it.
  bool SelectRows25();

  // Where the text of the active page starts in the memory image.
  uint32_t ActivePageLinear();
  uint16_t TextSegment() const { return config.crtc_low == hw::kMonoCrtcLow ? 0xB000 : 0xB800; }
  uint8_t Rows();

  bool can_select_rows = true;

 private:
  Memory& memory_;
};

}  // namespace okapi::platform
