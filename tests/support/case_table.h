// Looping over a table of cases so that a failure says which case failed.
//
//   for (const Case& c : EachCase(cases, &Case::text)) EXPECT_EQ(Parse(c.text), c.value);
//
// fails with a trace line such as
//
//   parser_test.cpp:40: cases[2] of 5: "12:3x"
//
// The second argument picks what names a case: a member (its input, or its name where the table
// has one) or a function of the case. Its value is printed as GoogleTest prints values (texts
// quoted with their control bytes escaped, containers and tuples element by element), an enum as
// its number; a function that wants its own wording returns a testing::Message, which is printed
// as written. Without the second argument a case is named by its place alone, for tables whose
// inputs have no short printed form.
//
// The loop stays an ordinary loop: its body is the check, `continue` and ASSERT_* keep their
// meaning, and nested SCOPED_TRACEs add to the case's trace.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

namespace okapi::test_support {

// A case's description as the trace shows it.
template <typename Value>
std::string CaseText(const Value& value) {
  if constexpr (std::is_enum_v<Value>) {
    return std::to_string(static_cast<std::underlying_type_t<Value>>(value));
  } else {
    return testing::PrintToString(value);
  }
}

// The description of a case named by its place alone.
struct NoDescription {};

template <typename Table, typename Describe>
class TracedCases {
 public:
  TracedCases(const Table& table, Describe describe, std::source_location where)
      : table_(table), describe_(describe), where_(where) {}

  struct End {};

  // Walks the table holding one GoogleTest trace for the case it stands on; the trace ends when
  // the loop moves on or leaves.
  class Cursor {
   public:
    explicit Cursor(const TracedCases& cases) : cases_(cases), at_(std::begin(cases.table_)) {
      Trace();
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const auto& operator*() const { return *at_; }
    Cursor& operator++() {
      ++at_;
      ++index_;
      Trace();
      return *this;
    }
    bool operator!=(End) const { return at_ != std::end(cases_.table_); }

   private:
    void Trace() {
      trace_.reset();
      if (at_ == std::end(cases_.table_)) return;
      std::string label =
          "cases[" + std::to_string(index_) + "] of " + std::to_string(std::size(cases_.table_));
      if constexpr (!std::is_same_v<Describe, NoDescription>) {
        label += ": " + CaseText(std::invoke(cases_.describe_, *at_));
      }
      trace_.emplace(cases_.where_.file_name(), static_cast<int>(cases_.where_.line()), label);
    }

    const TracedCases& cases_;
    decltype(std::begin(std::declval<const Table&>())) at_;
    std::size_t index_ = 0;
    std::optional<testing::ScopedTrace> trace_;
  };

  Cursor begin() const { return Cursor(*this); }
  End end() const { return {}; }

 private:
  const Table& table_;
  Describe describe_;
  std::source_location where_;
};

// The cases of `table` in order, each named in a trace by what `describe` gives for it; the
// trace points at the line of the loop.
template <typename Table, typename Describe>
TracedCases<Table, Describe> EachCase(
    const Table& table, Describe describe,
    std::source_location where = std::source_location::current()) {
  return {table, describe, where};
}

// The cases of `table` in order, each named in a trace by its place in the table.
template <typename Table>
TracedCases<Table, NoDescription> EachCase(
    const Table& table, std::source_location where = std::source_location::current()) {
  return {table, {}, where};
}

// A table made in the loop's own line would be gone before the loop ran.
template <typename Table>
void EachCase(const Table&& table,
              std::source_location where = std::source_location::current()) = delete;
template <typename Table, typename Describe>
void EachCase(const Table&& table, Describe describe,
              std::source_location where = std::source_location::current()) = delete;

}  // namespace okapi::test_support
