/*
 * Answers the requests of a character status window without keeping any state. StatusHouseAnswer
 * picks a branch by request code and exact size, fetches a character record through the recordOf
 * callback where it needs one, and builds the reply at fixed byte offsets. Nothing is written
 * back, so a repeated request is worked out afresh from whatever recordOf returns then. A request
 * that fits no branch or fails a check yields an empty vector.
 */
#include "tools/testpeer/status_house.h"

#include <algorithm>

namespace testpeer {

namespace {

constexpr uint16_t kStatPoints = 3047, kItemSplit = 3046, kStatusChangeItem = 3022, kGetFace = 2040, kRebirth = 3286;
constexpr uint16_t kStatusAll = 4047, kItemQuad = 4046, kFaceAnswer = 2041, kStatusRecord = 4063;
constexpr size_t kItemBytes = 138, kStatusRecordBytes = 9687;
// Base values and limits of rows 1..6 in the record.
constexpr size_t kBaseAt[6] = {1884, 1886, 1892, 1888, 1890, 1894};
// Both tables are indexed by the attribute's row in the request, and the rows are not in offset
// order: index 2 has its base at 1892 and its limit at 1880, behind those of index 3 and 4.
// Sorting the offsets would credit points to the wrong attribute.
constexpr size_t kLimitAt[6] = {1872, 1874, 1880, 1876, 1878, 1882};

uint32_t StatusGet(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
// Stores the low bytes of v, least significant first, with no bounds check.
void StatusPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// One item as the bag and equipment carry it: code, unique id, count 1 (empty for code 0).
Bytes Item(uint16_t code, const uint8_t* uid) {
  Bytes item(kItemBytes, 0);
  // Returning here keeps uid unread for code 0, which is why an empty item may be built with a
  // null pointer.
  if (code == 0) return item;
  StatusPut(item, 0, code, 2);
  std::copy(uid, uid + 8, item.begin() + 4);
  StatusPut(item, 12, 1, 2);
  return item;
}

// The four placements of 4046: two with container and index, two into the equipment by kind.
Bytes Quad(const Bytes* items[4], const uint32_t containers[2], const uint32_t places[4]) {
  // The first two placements take 138 + 8 bytes and the last two 138 + 4, so the message is 292 +
  // 284 = 576 bytes.
  Bytes out;
  for (int i = 0; i < 4; ++i) {
    out.insert(out.end(), items[i]->begin(), items[i]->end());
    Bytes tail(i < 2 ? 8 : 4, 0);
    if (i < 2) StatusPut(tail, 0, containers[i], 4);
    StatusPut(tail, i < 2 ? 4 : 0, places[i], 4);
    out.insert(out.end(), tail.begin(), tail.end());
  }
  return out;
}

}  // namespace

Bytes StatusHousePortrait(uint32_t id) {
  Bytes p(50 * 60 * 2, 0);
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 50; ++x) {
      // Left of the centre x - 25 wraps as an unsigned value, but its square comes out right: x =
      // 20 gives 25, then 25 * 4 / 3 = 33. The shape is an oval reaching 14 pixels to each side
      // and 17 up and down.
      const bool face = (x - 25) * (x - 25) * 4 / 3 + (y - 28) * (y - 28) < 300 || (x >= 25 && (x - 25) * (x - 25) * 4 / 3 + (y - 28) * (y - 28) < 300);
      // Each channel must stay inside its RGB565 width, 5, 6 and 5 bits, or it would spill into
      // its neighbour. The background's red follows the id and steps every four rows, so the
      // picture is the same each time for one id.
      const uint32_t r = face ? 28 : (id * 7 + y / 4) % 32, g = face ? 48 : 20 + x / 4, b = face ? 18 : 12;
      StatusPut(p, (y * 50 + x) * 2, r << 11 | g << 5 | b, 2);
    }
  return p;
}

std::vector<StatusPush> StatusHouseAnswer(uint16_t code, const Bytes& request, uint32_t firstId,
                                          const StatusRecordFn& recordOf) {
  std::vector<StatusPush> out;
  if (code == kStatPoints && request.size() == 2) {  // one point onto the attribute of that index
    const uint32_t index = StatusGet(request, 0, 2);
    if (index > 5) return out;
    Bytes points(14, 0);
    // Rewrites the short form as a 14-byte request and runs it through the branch below, so both
    // forms share the same checks. Index 3 sets byte 6, the low byte of the fourth count.
    points[2 * index] = 1;
    return StatusHouseAnswer(code, points, firstId, recordOf);
  }
  if (code == kStatPoints && request.size() == 14) {
    const Bytes record = recordOf(firstId);
    // An unknown character comes back as an empty record, so the size is checked before any fixed
    // offset is read.
    if (record.size() != kStatusRecordBytes) return out;
    uint32_t spent = 0;
    for (size_t i = 0; i < 6; ++i) spent += StatusGet(request, 2 * i, 2);
    const uint32_t unspent = StatusGet(record, 1687, 2);
    // Asking for more points than are unspent refuses the whole request; no part of it is applied.
    // The sum of six 16-bit counts cannot overflow 32 bits.
    if (spent > unspent) return out;
    Bytes s(54, 0);
    StatusPut(s, 0, unspent - spent, 2);
    for (size_t i = 0; i < 6; ++i) {
      StatusPut(s, 2 + 2 * i, StatusGet(record, kBaseAt[i], 2) + StatusGet(request, 2 * i, 2), 2);
      StatusPut(s, 14 + 2 * i, StatusGet(record, kLimitAt[i], 2), 2);
    }
    // These four values are not copied in record order: 1642 goes before 1638. Byte 34 and the
    // bytes from 43 on stay zero.
    StatusPut(s, 26, StatusGet(record, 1634, 4), 4);
    StatusPut(s, 30, StatusGet(record, 1642, 4), 4);
    StatusPut(s, 35, StatusGet(record, 1638, 4), 4);
    StatusPut(s, 39, StatusGet(record, 1646, 4), 4);
    out.push_back({kStatusAll, s});
    return out;
  }
  if ((code == kItemSplit && request.size() == 22) || (code == kStatusChangeItem && request.size() == 26)) {
    const uint16_t item = static_cast<uint16_t>(StatusGet(request, 0, 2));
    const uint32_t fromContainer = StatusGet(request, 10, 4), fromSlot = StatusGet(request, 14, 4);
    const uint32_t toContainer = code == kItemSplit ? 0 : StatusGet(request, 18, 4);
    // The shorter request has no target container, so 0 is implied and its target slot sits at 18,
    // where the longer one has the container and puts the slot at 22.
    const uint32_t toSlot = StatusGet(request, code == kItemSplit ? 18 : 22, 4);
    if (fromContainer > 1 || toContainer > 1) return out;
    const Bytes moved = Item(item, request.data() + 2), empty = Item(0, nullptr);
    // The equipment kind that changed: the worn item's new place, or the one it left.
    const bool wears = toContainer == 0;
    // With container 0 as the target, the last two placements show the item at its new slot;
    // otherwise they show the slot it left as empty. Moving from container 0 slot 3 to container 1
    // gives kind 3 with an empty item.
    const uint32_t kind = wears ? toSlot : fromSlot;
    const Bytes* items[4] = {&moved, &empty, wears ? &moved : &empty, wears ? &moved : &empty};
    const uint32_t containers[2] = {toContainer, fromContainer};
    const uint32_t places[4] = {toSlot, fromSlot, kind, kind};
    out.push_back({kItemQuad, Quad(items, containers, places)});
    return out;
  }
  if (code == kGetFace && request.size() == 4) {
    const uint32_t id = StatusGet(request, 0, 4);
    const Bytes record = recordOf(id);
    // A zero stamp at 110 means there is no portrait to send. Otherwise the answer is 10 header
    // bytes and 50 * 60 * 2 = 6000 picture bytes.
    if (record.size() != kStatusRecordBytes || StatusGet(record, 110, 4) == 0) return out;
    Bytes face(10, 0);
    StatusPut(face, 0, id, 4);
    StatusPut(face, 4, 1, 2);
    StatusPut(face, 6, StatusGet(record, 110, 4), 4);
    const Bytes picture = StatusHousePortrait(id);
    face.insert(face.end(), picture.begin(), picture.end());
    out.push_back({kFaceAnswer, face});
    return out;
  }
  if (code == kRebirth && request.size() == 26) {
    // recordOf returns by value, so the edits below change only the copy being sent. The rebirth
    // count is one byte and goes from 255 back to 0.
    Bytes record = recordOf(StatusGet(request, 14, 4));
    if (record.size() != kStatusRecordBytes) return out;
    record[6327] = static_cast<uint8_t>(record[6327] + 1);
    StatusPut(record, 1676, 1, 2);
    out.push_back({kStatusRecord, record});
  }
  return out;
}

}  // namespace testpeer
