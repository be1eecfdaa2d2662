/*
 * Keeps one 57-byte record per equipment kind in a map and answers requests that fill, clear or
 * swap them. OnRequest checks code, size and kind before it touches the map, then replies with the
 * new contents of each changed slot. A kind missing from the map and one holding a zero record
 * both read as empty through Slot.
 */
#include "tools/testpeer/wawa_house.h"

#include <algorithm>

namespace testpeer {

namespace {

constexpr uint16_t kWawaEnhance = 3259, kWawaMove = 3310, kWawaData = 4181;
constexpr size_t kWawaRecord = 57;
constexpr uint16_t kWawaTakeOff = 0xFFFF;

bool WawaKind(uint16_t kind) {
  static const uint16_t kKinds[] = {2, 4, 5, 6, 11, 12, 14, 19, 20, 21, 22, 23, 24, 25};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

uint16_t WawaGet16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// One entry is 2 + 57 = 59 bytes; the answer's leading two bytes give the number of entries.
void WawaAppend(Bytes* out, uint16_t kind, const Bytes& record) {
  out->push_back(static_cast<uint8_t>(kind));
  out->push_back(static_cast<uint8_t>(kind >> 8));
  out->insert(out->end(), record.begin(), record.end());
}

}  // namespace

Bytes WawaHouse::Slot(uint16_t kind) const {
  const auto it = slots_.find(kind);
  return it != slots_.end() ? it->second : Bytes(kWawaRecord, 0);
}

std::vector<WawaPush> WawaHouse::OnRequest(uint16_t code, const Bytes& request, const WawaBagItemFn& bagItem) {
  std::vector<WawaPush> out;
  if ((code != kWawaEnhance && code != kWawaMove) || request.size() != 12) return out;
  // The first field is a bag slot for 3259 but a source kind for 3310, so only the last field can
  // be checked as a kind here.
  const uint16_t first = WawaGet16(request, 0), kind = WawaGet16(request, 10);
  if (!WawaKind(kind)) return out;
  Bytes answer;
  if (code == kWawaEnhance && first == kWawaTakeOff) {
    slots_[kind] = Bytes(kWawaRecord, 0);
    answer = {1, 0};
    WawaAppend(&answer, kind, slots_[kind]);
  } else if (code == kWawaEnhance) {
    const uint32_t item = bagItem ? bagItem(first) : 0;
    // The record has two bytes for the code, so a larger one is refused rather than cut short; 0
    // stands for an empty bag slot or no lookup function.
    if (item == 0 || item > 0xFFFF) return out;
    Bytes record(kWawaRecord, 0);
    record[0] = static_cast<uint8_t>(item);
    record[1] = static_cast<uint8_t>(item >> 8);
    std::copy(request.begin() + 2, request.begin() + 6, record.begin() + 3);
    slots_[kind] = record;
    answer = {1, 0};
    WawaAppend(&answer, kind, record);
  } else {
    if (!WawaKind(first) || first == kind || WawaGet16(Slot(first), 0) == 0) return out;
    // Both records are copied before either is written, otherwise the second assignment would read
    // the overwritten slot. The target may be empty, which leaves the source empty after the swap.
    const Bytes source = Slot(first), target = Slot(kind);
    slots_[kind] = source;
    slots_[first] = target;
    answer = {2, 0};
    WawaAppend(&answer, kind, slots_[kind]);
    WawaAppend(&answer, first, slots_[first]);
  }
  out.push_back({kWawaData, answer});
  return out;
}

}  // namespace testpeer
