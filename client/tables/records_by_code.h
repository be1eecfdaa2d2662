#pragma once
// Records of a table kept in the order their codes were first filled, behind an index by code.
// A game's codes are scattered over thousands of numbers (the sample game's nine characters reach
// 2403), and an array by code would clear and hold a whole record for every number below the
// highest. A record keeps its address while others are added.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

template <class Record>
class RecordsByCode {
 public:
  // The highest code the index can hold: a position must fit its 16-bit entry.
  static constexpr std::int32_t kMaxCode = 0xFFFE;

  void Clear() {
    records_.clear();
    slotOf_.clear();
  }
  void Reserve(std::int32_t highest) {
    if (highest >= 0) slotOf_.reserve(static_cast<std::size_t>(highest) + 1);
  }
  // The record of `code` (0..kMaxCode), made from `empty` the first time it is asked for.
  Record& Slot(std::int32_t code, const Record& empty) {
    const auto at = static_cast<std::size_t>(code);
    if (at >= slotOf_.size()) slotOf_.resize(at + 1, 0);
    if (slotOf_[at] == 0) {
      records_.push_back(empty);
      slotOf_[at] = static_cast<std::uint16_t>(records_.size());
    }
    return records_[slotOf_[at] - 1u];
  }
  Record& Slot(std::int32_t code) { return Slot(code, Record{}); }
  // The record of `code`, or nullptr where none was made.
  const Record* Find(std::int32_t code) const {
    const auto at = static_cast<std::size_t>(code);
    return code >= 0 && at < slotOf_.size() && slotOf_[at] != 0 ? &records_[slotOf_[at] - 1u] : nullptr;
  }
  // One past the highest code asked for so far.
  std::int32_t CodeEnd() const { return static_cast<std::int32_t>(slotOf_.size()); }

 private:
  std::deque<Record> records_;
  std::vector<std::uint16_t> slotOf_;  // by code: 1 + the record's position, 0 for none
};
