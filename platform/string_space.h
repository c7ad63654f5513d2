// The two stores the program's variable-length data lives in, as a BASIC run-time keeps them: the
// string space (every string: the lines of an edited text, the paste buffer's head and tail) and
// the far array memory (the packed body of a copied block). Owners charge what they hold and give
// it back when they let go; readers ask for the free room. Holding more than the store's size is
// allowed (the text is never refused) and reads as no free room at all.
#pragma once
#include <algorithm>
#include <cstdint>

namespace okapi::platform {

class StringSpace {
 public:
  // Large enough that ordinary files never come near the limits on the host.
  static constexpr int32_t kHostStringBytes = 16 * 1024 * 1024;
  static constexpr int32_t kHostArrayBytes = 64 * 1024 * 1024;

  int32_t string_capacity = kHostStringBytes;
  int32_t array_capacity = kHostArrayBytes;

  // FRE(""): bytes of string space still free.
  int32_t FreeStringSpace() const { return Free(string_capacity, strings_used_); }
  // FRE(-1): bytes of array memory still free.
  int32_t FreeArrayMemory() const { return Free(array_capacity, arrays_used_); }

  // Takes (positive) or gives back (negative) room.
  void ChargeStrings(int64_t bytes) { strings_used_ = std::max<int64_t>(0, strings_used_ + bytes); }
  void ChargeArrays(int64_t bytes) { arrays_used_ = std::max<int64_t>(0, arrays_used_ + bytes); }

  int64_t StringsUsed() const { return strings_used_; }
  int64_t ArraysUsed() const { return arrays_used_; }

 private:
  static int32_t Free(int32_t capacity, int64_t used) {
    return static_cast<int32_t>(std::clamp<int64_t>(capacity - used, 0, capacity));
  }
  int64_t strings_used_ = 0;
  int64_t arrays_used_ = 0;
};

}  // namespace okapi::platform
