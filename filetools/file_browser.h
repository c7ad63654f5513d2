// FILEVIEW's file browser: shows a text file of any length in a screen window and pages through
// it with the cursor keys until Escape. It holds at most 32 KB of the file, in a caller's buffer
// kept as two 16 KB halves that slide along the file; lines are found by scanning for line feeds,
// so there is no index of the file and moving up reads it backwards. Only the top line's place is
// kept; every redraw formats the window afresh from it (tabs, horizontal offset, CR and LF).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "filetools/file_copy.h"
#include "platform/machine.h"
#include "probes/dos_guard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::filetools {

// The browser's record, sixteen words owned by the caller. The caller sets the window (words 0 to
// 4) and the tab width (word 11); the browser resets the rest and writes the record back at every
// return.
struct BrowseParams {
  int16_t ViewAttr = 0;         // 0  attribute of every cell the browser writes
  int16_t ViewTop = 0;          // 1  the window's rows and columns, 1-based
  int16_t ViewLeft = 0;         // 2
  int16_t ViewBottom = 0;       // 3
  int16_t ViewRight = 0;        // 4
  uint16_t ColOffset = 0;       // 5  leading columns of every line not shown
  uint16_t TopPos = 0;          // 6  buffer offset of the top line's first byte
  uint16_t FileHandle = 0;      // 7  0xFFFF when none
  uint16_t DataEnd = 0;         // 8  buffer offset after the last file byte; 0xFFFF: all data
  uint16_t ViewLineLow = 0;     // 9  the top line's number, negated while the end of the file
  uint16_t ViewLineHigh = 0;    // 10 is inside the window (32 bits, low word first)
  uint16_t ViewTabWidth = 0;    // 11 low byte: tab width, 0 shows tabs as character 9
  uint16_t Reserved1 = 0;       // 12
  uint16_t Reserved2 = 0;       // 13
  uint16_t BufferBaseLow = 0;   // 14 file offset of the second half; 0: the file from its start;
  uint16_t BufferBaseHigh = 0;  // 15 0xFFFFFFFF: nothing loaded
};
static_assert(sizeof(BrowseParams) == 16 * sizeof(uint16_t));

int32_t ViewLine(const BrowseParams& p);
uint32_t BufferBase(const BrowseParams& p);

constexpr size_t kBrowseBufferBytes = 32768;
constexpr size_t kHalfBytes = kBrowseBufferBytes / 2;
constexpr uint16_t kNoHandle = 0xFFFF;
constexpr uint16_t kAllData = 0xFFFF;
constexpr uint32_t kNothingLoaded = 0xFFFFFFFF;
constexpr int kMaxViewCols = 80;
constexpr int16_t kClosedAction = 4;

// The buffer window over one open file and the commands that move it; no screen. Positions are
// kept as file offsets, so the top line is never lost when a long scan slides the buffer past it.
class BrowseView {
 public:
  // `buffer` holds 32768 bytes; `read` reads the file at an offset into a span and gives the
  // bytes that arrived (0 at the end or on an error).
  using Reader = std::function<size_t(uint64_t offset, std::span<uint8_t> into)>;
  BrowseView(std::span<uint8_t> buffer, Reader read, int rows, int cols, uint8_t tab_width);

  // Carries out the cursor key with this scan code (Home, Up, PgUp, Left, Right, End, Down, PgDn);
  // other scan codes move nothing.
  void Command(uint8_t scan);
  void Home();
  void LineUp();
  void LineDown();
  // Formats the window from the top line: one string of `cols` bytes per row (character 0 for
  // blank cells). Reaching the end of the file sets the end-of-file flag.
  std::vector<std::string> Format();

  int32_t view_line() const { return view_line_; }
  bool at_end() const { return view_line_ < 0; }
  uint16_t col_offset() const { return col_offset_; }
  uint64_t top() const { return top_; }
  // The record's words as they stand.
  void CopyOut(BrowseParams& p);

 private:
  static constexpr uint64_t kNone = ~uint64_t{0};
  uint64_t FirstHalf() const { return base_ == 0 ? 0 : base_ - kHalfBytes; }
  size_t Limit() const { return data_end_ == kAllData ? kBrowseBufferBytes : data_end_; }
  void ReadInto(uint64_t offset, size_t at, size_t count);
  void Load(uint64_t first_half);
  // Loads the buffer so that the byte at `offset` lies in it, in the second half where it can.
  void Relocate(uint64_t offset);
  void SlideForward();
  void SlideBackward();
  // Buffer offset of the byte at file offset `offset`, or -1 at the end of the file.
  int64_t Reach(uint64_t offset);
  // The file offset of the first line feed at or after `offset`; kNone at the end of the file,
  // with `end` set to the end's offset.
  uint64_t FindForward(uint64_t offset, uint64_t& end);
  // The file offset of the last line feed before `offset`, or kNone.
  uint64_t FindBackward(uint64_t offset);
  // Line down repeatedly until no line feed is left, in one scan.
  void DownToLastLine();
  void SetEnd() { view_line_ = view_line_ > 0 ? -view_line_ : view_line_; }
  void ClearEnd() { view_line_ = view_line_ < 0 ? -view_line_ : view_line_; }

  std::span<uint8_t> buf_;
  Reader read_;
  int rows_;
  int cols_;
  uint8_t tab_width_;
  uint16_t col_offset_ = 0;
  uint64_t top_ = 0;
  uint64_t base_ = kNothingLoaded;
  uint32_t data_end_ = kAllData;
  int32_t view_line_ = 1;
};

class FileBrowser {
 public:
  FileBrowser(platform::Machine& machine, ui::Screen& screen, ui::Mouse& mouse, FileRoutines& files,
              probes::DosGuard& guard)
      : machine_(machine), screen_(screen), mouse_(mouse), files_(files), guard_(guard) {}

  // Shows `name` in the record's window until Escape; on return the key variable holds Escape's
  // code (27), the action variable 4 and the file is closed. Returns 0 when the file was shown; for
  // a file that is missing or cannot be opened it returns at once (key 27, action 4) with the DOS
  // error code. The key variable holds keys as one number: the ASCII code, or minus the scan code.
  uint16_t BrowseFile(const std::string& name, int16_t& key, int16_t& action, BrowseParams& params,
                      std::span<uint8_t> buffer);

 private:
  void Draw(BrowseView& view, const BrowseParams& params);
  size_t ReadAt(uint16_t handle, uint64_t offset, std::span<uint8_t> into);
  int16_t PollKey();

  platform::Machine& machine_;
  ui::Screen& screen_;
  ui::Mouse& mouse_;
  FileRoutines& files_;
  probes::DosGuard& guard_;
};

}  // namespace okapi::filetools
