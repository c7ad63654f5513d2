#include "filetools/file_browser.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/pc_keys.h"
#include "ui/keyboard.h"

namespace okapi::filetools {

namespace dos = platform::dos;
namespace keys = platform::keys;

namespace {

// Where the next character of a row goes: the row's next cell, the cells left in it, the columns
// still to skip for the horizontal scroll, and the column counted from the last tab stop.
struct RowCursor {
  int fill;
  int room;
  uint32_t skip;
  int tab_column;
};

// Expands a tab up to the next tab stop counted from the line's first column, skipped columns
// first; the cells it covers stay blank. True when the tab stop lies at or past the row's end.
bool ExpandTab(RowCursor& at, uint8_t tab_width) {
  int columns = tab_width - at.tab_column;
  at.tab_column = 0;
  const int skipped = static_cast<int>(std::min<uint32_t>(at.skip, static_cast<uint32_t>(columns)));
  at.skip -= static_cast<uint32_t>(skipped);
  columns -= skipped;
  if (columns > 0 && columns >= at.room) return true;
  at.fill += columns;
  at.room -= columns;
  return false;
}

// Puts a character of one column into the row, or skips it while the row is scrolled past it.
// True when it filled the row's last cell.
bool PutCharacter(RowCursor& at, std::string& row, uint8_t c, uint8_t tab_width) {
  bool full = false;
  if (at.skip > 0) {
    --at.skip;
  } else {
    row[static_cast<size_t>(at.fill++)] = static_cast<char>(c);
    full = --at.room == 0;
  }
  if (tab_width != 0) at.tab_column = (at.tab_column + 1) % tab_width;
  return full;
}

// The line feeds among `size` bytes, eight bytes at a time: a byte of x equal to 10 is a zero
// byte of x ^ 0x0A..0A, and the zero bytes of a word are found exactly by setting the top bit of
// every byte that is not zero. The marks, one bit per byte, are added up by a multiplication that
// sums all eight bytes into the top one (a popcount is a library call on plain x86-64).
int64_t CountLineFeeds(const uint8_t* bytes, size_t size) {
  constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  int64_t count = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    const uint64_t x = word ^ kFeeds;
    const uint64_t nonzero = ((x & kLow7) + kLow7) | x;
    const uint64_t marks = (~nonzero & ~kLow7) >> 7;
    count += static_cast<int64_t>((marks * kOnes) >> 56);
  }
  for (; i < size; ++i) count += bytes[i] == '\n';
  return count;
}

}  // namespace

int32_t ViewLine(const BrowseParams& p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p.ViewLineHigh) << 16 | p.ViewLineLow);
}

uint32_t BufferBase(const BrowseParams& p) {
  return static_cast<uint32_t>(p.BufferBaseHigh) << 16 | p.BufferBaseLow;
}

BrowseView::BrowseView(std::span<uint8_t> buffer, Reader read, int rows, int cols,
                       uint8_t tab_width)
    : buf_(buffer), read_(std::move(read)), rows_(rows), cols_(cols), tab_width_(tab_width) {}

void BrowseView::ReadInto(uint64_t offset, size_t at, size_t count) {
  const size_t got = std::min(read_(offset, buf_.subspan(at, count)), count);
  data_end_ = got < count ? static_cast<uint32_t>(at + got) : kAllData;
}

void BrowseView::Load(uint64_t first_half) {
  ReadInto(first_half, 0, kBrowseBufferBytes);
  base_ = first_half == 0 ? 0 : first_half + kHalfBytes;
}

void BrowseView::Relocate(uint64_t offset) {
  const uint64_t half = offset / kHalfBytes * kHalfBytes;
  Load(half >= kHalfBytes ? half - kHalfBytes : 0);
}

void BrowseView::SlideForward() {
  std::memmove(buf_.data(), buf_.data() + kHalfBytes, kHalfBytes);
  base_ = base_ == 0 ? kBrowseBufferBytes : base_ + kHalfBytes;
  ReadInto(base_, kHalfBytes, kHalfBytes);
}

void BrowseView::SlideBackward() {
  std::memmove(buf_.data() + kHalfBytes, buf_.data(), kHalfBytes);
  const uint64_t first_half = FirstHalf() - kHalfBytes;
  base_ = first_half == 0 ? 0 : base_ - kHalfBytes;
  ReadInto(first_half, 0, kHalfBytes);
}

int64_t BrowseView::Reach(uint64_t offset) {
  if (base_ == kNothingLoaded) Relocate(offset);
  int64_t rel = static_cast<int64_t>(offset) - static_cast<int64_t>(FirstHalf());
  if (rel == static_cast<int64_t>(kBrowseBufferBytes) && data_end_ == kAllData) {
    SlideForward();
    rel -= static_cast<int64_t>(kHalfBytes);
  } else if (rel < 0 || rel >= static_cast<int64_t>(kBrowseBufferBytes)) {
    Relocate(offset);
    rel = static_cast<int64_t>(offset - FirstHalf());
  }
  if (data_end_ != kAllData && rel >= static_cast<int64_t>(data_end_)) return -1;
  return rel;
}

uint64_t BrowseView::FindForward(uint64_t offset, uint64_t& end) {
  for (;;) {
    const int64_t rel = Reach(offset);
    if (rel < 0) {
      end = offset;
      return kNone;
    }
    const size_t limit = Limit();
    const void* found = std::memchr(buf_.data() + rel, '\n', limit - static_cast<size_t>(rel));
    if (found != nullptr) return FirstHalf() + (static_cast<const uint8_t*>(found) - buf_.data());
    offset = FirstHalf() + limit;
  }
}

uint64_t BrowseView::FindBackward(uint64_t offset) {
  while (offset > 0) {
    if (base_ == kNothingLoaded) Relocate(offset - 1);
    if (offset == FirstHalf() && base_ != 0) {
      SlideBackward();
    } else if (offset <= FirstHalf() || offset > FirstHalf() + Limit()) {
      Relocate(offset - 1);
    }
    const uint64_t first = FirstHalf();
    const void* found = memrchr(buf_.data(), '\n', offset - first);
    if (found != nullptr) return first + (static_cast<const uint8_t*>(found) - buf_.data());
    offset = first;
  }
  return kNone;
}

void BrowseView::Home() {
  view_line_ = 1;
  col_offset_ = 0;
  top_ = 0;
  if (base_ != 0) Load(0);
}

void BrowseView::LineUp() {
  const int32_t sign = view_line_ < 0 ? -1 : 1;
  if (top_ == 0) {
    view_line_ = sign;
    return;
  }
  const uint64_t before = FindBackward(top_ - 1);
  top_ = before == kNone ? 0 : before + 1;
  view_line_ = sign * std::max(1, sign * view_line_ - 1);
}

void BrowseView::LineDown() {
  if (at_end()) return;
  uint64_t end = 0;
  const uint64_t feed = FindForward(top_, end);
  if (feed != kNone) {
    top_ = feed + 1;
    if (view_line_ < INT32_MAX) ++view_line_;
    return;
  }
  // The empty place after a final line feed: the last line with bytes goes to the top instead.
  if (top_ >= end && top_ > 0) {
    const uint64_t before = FindBackward(top_ - 1);
    top_ = before == kNone ? 0 : before + 1;
    view_line_ = std::max(1, view_line_ - 1);
  }
  SetEnd();
}

void BrowseView::DownToLastLine() {
  if (at_end()) return;
  uint64_t offset = top_;
  uint64_t last_feed = kNone;
  int64_t count = 0;
  for (;;) {
    const int64_t rel = Reach(offset);
    if (rel < 0) break;
    const size_t limit = Limit();
    const uint8_t* from = buf_.data() + rel;
    const size_t size = limit - static_cast<size_t>(rel);
    const int64_t feeds = CountLineFeeds(from, size);
    if (feeds > 0) {
      count += feeds;
      last_feed =
          FirstHalf() + (static_cast<const uint8_t*>(memrchr(from, '\n', size)) - buf_.data());
    }
    offset = FirstHalf() + limit;
  }
  if (count == 0) return;
  top_ = last_feed + 1;
  view_line_ = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, view_line_ + count));
}

void BrowseView::Command(uint8_t scan) {
  switch (scan) {
    case keys::kHome.scan:
      Home();
      break;
    case keys::kUp.scan:
      ClearEnd();
      LineUp();
      break;
    case keys::kPgUp.scan:
      ClearEnd();
      for (int i = 0; i < rows_; ++i) LineUp();
      break;
    case keys::kLeft.scan:
      if (col_offset_ > 0) --col_offset_;
      break;
    case keys::kRight.scan:
      if (col_offset_ < UINT16_MAX) ++col_offset_;
      break;
    case keys::kEnd.scan:
      if (at_end()) break;
      DownToLastLine();
      LineDown();
      for (int i = 0; i < rows_ - 2; ++i) LineUp();
      break;
    case keys::kDown.scan:
      LineDown();
      break;
    case keys::kPgDn.scan:
      if (at_end()) break;
      for (int i = 0; i < rows_ + 2; ++i) {
        LineDown();
        if (at_end()) {
          for (int k = 0; k < rows_ - 2; ++k) LineUp();
          return;
        }
      }
      LineUp();
      LineUp();
      break;
    default:
      break;
  }
}

std::vector<std::string> BrowseView::Format() {
  std::vector<std::string> rows;
  std::string row(static_cast<size_t>(cols_), '\0');
  const RowCursor line_start{0, cols_, col_offset_, 0};
  RowCursor at = line_start;
  const auto write_row = [&] {
    rows.push_back(row);
    row.assign(static_cast<size_t>(cols_), '\0');
  };
  const auto end_of_file = [&] {
    SetEnd();
    while (static_cast<int>(rows.size()) < rows_) write_row();
  };
  uint64_t offset = top_;
  while (static_cast<int>(rows.size()) < rows_) {
    const int64_t rel = Reach(offset);
    if (rel < 0) {
      end_of_file();
      break;
    }
    const uint8_t c = buf_[static_cast<size_t>(rel)];
    ++offset;
    bool full = false;
    if (c == '\t' && tab_width_ != 0) {
      full = ExpandTab(at, tab_width_);
    } else if (c == '\n') {
      // The next line goes on at the same place: after a CR that is the first column.
      write_row();
      at.skip = col_offset_;
      at.tab_column = 0;
    } else if (c == '\r' && at.skip == 0) {
      std::fill(row.begin() + at.fill, row.end(), '\0');
      at = line_start;
    } else {
      full = PutCharacter(at, row, c, tab_width_);
    }
    if (full) {
      write_row();
      uint64_t end = 0;
      const uint64_t feed = FindForward(offset, end);
      if (feed == kNone) {
        end_of_file();
        break;
      }
      offset = feed + 1;
      at = line_start;
    }
  }
  // A long line may have slid the buffer past the top line: bring it back in.
  if (top_ < FirstHalf() || top_ > FirstHalf() + Limit()) Relocate(top_);
  return rows;
}

void BrowseView::CopyOut(BrowseParams& p) {
  if (base_ != kNothingLoaded && (top_ < FirstHalf() || top_ > FirstHalf() + Limit())) {
    Relocate(top_);
  }
  p.ColOffset = col_offset_;
  p.TopPos = base_ == kNothingLoaded ? 0 : static_cast<uint16_t>(top_ - FirstHalf());
  p.DataEnd = static_cast<uint16_t>(data_end_);
  p.ViewLineLow = static_cast<uint16_t>(static_cast<uint32_t>(view_line_));
  p.ViewLineHigh = static_cast<uint16_t>(static_cast<uint32_t>(view_line_) >> 16);
  p.ViewTabWidth = tab_width_;
  p.Reserved1 = p.Reserved2 = 0;
  const auto base = static_cast<uint32_t>(std::min<uint64_t>(base_, kNothingLoaded));
  p.BufferBaseLow = static_cast<uint16_t>(base);
  p.BufferBaseHigh = static_cast<uint16_t>(base >> 16);
}

size_t FileBrowser::ReadAt(uint16_t handle, uint64_t offset, std::span<uint8_t> into) {
  platform::Dos& dos = machine_.dos();
  probes::DosGuardScope scope(guard_, true);
  // 42h takes a signed 32-bit distance: far offsets are reached in steps from the start.
  auto moved = scope.GuardedDosCall([&] {
    return dos.Seek(handle, dos::kSeekStart,
                    static_cast<int32_t>(std::min<uint64_t>(offset, INT32_MAX)));
  });
  for (uint64_t left = offset - std::min<uint64_t>(offset, INT32_MAX); moved && left > 0;) {
    const auto step = static_cast<int32_t>(std::min<uint64_t>(left, INT32_MAX));
    moved = scope.GuardedDosCall([&] { return dos.Seek(handle, dos::kSeekCurrent, step); });
    left -= static_cast<uint64_t>(step);
  }
  if (!moved || moved->carry) return 0;
  // A read error is the end of the data at that point.
  const auto read = scope.GuardedDosCall([&] { return dos.Read(handle, into); });
  if (!read || read->carry) return 0;
  return read->ax;
}

void FileBrowser::Draw(BrowseView& view, const BrowseParams& params) {
  const std::vector<std::string> rows = view.Format();
  mouse_.MouseHide();
  for (size_t i = 0; i < rows.size(); ++i) {
    screen_.PrintAt(rows[i], static_cast<int16_t>(params.ViewTop + static_cast<int>(i)),
                    params.ViewLeft, params.ViewAttr);
  }
  mouse_.MouseShow();
}

int16_t FileBrowser::PollKey() {
  if (!machine_.keyboard.Check()) return 0;
  const auto key = machine_.keyboard.Take();
  return key ? keys::Code(*key) : int16_t{0};
}

uint16_t FileBrowser::BrowseFile(const std::string& name, int16_t& key, int16_t& action,
                                 BrowseParams& params, std::span<uint8_t> buffer) {
  const int rows = std::max(1, params.ViewBottom - params.ViewTop + 1);
  const int cols = std::clamp(params.ViewRight - params.ViewLeft + 1, 1, kMaxViewCols);
  params.ColOffset = 0;
  params.TopPos = 0;
  params.FileHandle = kNoHandle;
  params.DataEnd = kAllData;
  params.ViewLineLow = 1;
  params.ViewLineHigh = 0;
  params.Reserved1 = params.Reserved2 = 0;
  params.BufferBaseLow = params.BufferBaseHigh = 0xFFFF;
  // A file that is not there or will not open ends the browsing at once, as Escape would.
  const auto give_up = [&](uint16_t code) {
    key = keys::Code(keys::kEscape);
    action = kClosedAction;
    return code;
  };
  if (buffer.size() < kBrowseBufferBytes) return give_up(dos::kInvalidFunction);
  if (!files_.FileExists(name)) return give_up(dos::kFileNotFound);
  uint16_t handle = 0;
  {
    probes::DosGuardScope scope(guard_, true);
    const auto opened = scope.GuardedDosCall(
        [&] { return machine_.dos().Open(files_.NameArea(), dos::kOpenRead); });
    if (!opened) return give_up(dos::kFailedCriticalError);
    if (opened->carry) return give_up(opened->ax);
    handle = opened->ax;
  }
  params.FileHandle = handle;
  BrowseView view(
      buffer.first(kBrowseBufferBytes),
      [this, handle](uint64_t offset, std::span<uint8_t> into) {
        return ReadAt(handle, offset, into);
      },
      rows, cols, static_cast<uint8_t>(params.ViewTabWidth & 0xFF));
  view.Home();
  Draw(view, params);
  for (;;) {
    if (key == keys::Code(keys::kEscape)) {
      action = kClosedAction;
      {
        probes::DosGuardScope scope(guard_, true);
        scope.GuardedDosCall([&] { return machine_.dos().Close(handle); });
      }
      view.CopyOut(params);
      params.FileHandle = kNoHandle;
      return 0;
    }
    // The cursor keys: Home to PgDn.
    if (key < 0 && -key >= keys::kHome.scan && -key <= keys::kPgDn.scan) {
      view.Command(static_cast<uint8_t>(-key));
      Draw(view, params);
    }
    key = PollKey();
    if (key == 0) ui::WaitForInput(machine_);
  }
}

}  // namespace okapi::filetools
