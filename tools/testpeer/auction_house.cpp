/*
 * Keeps a small market in memory and answers the auction window from it. The constructor fills
 * `offers`; OnRequest checks the exact request size, changes the offers or the warehouse, and
 * builds the reply through Warehouse, Page or MySales, or in place. All listed goods go through
 * AuctionOfferRecord, so its layout is shared by those replies and by the answer to a sale. State
 * lasts as long as the object, so replies depend on the requests before them.
 */
#include "tools/testpeer/auction_house.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"

namespace testpeer {

namespace {

constexpr uint16_t kAuctionOpen = 4182, kAuctionWarehouse = 4183, kAuctionQuery = 4184, kAuctionPage = 4185;
constexpr uint16_t kAuctionBuy = 4186, kAuctionBought = 4187, kAuctionSell = 4188, kAuctionSold = 4189;
constexpr uint16_t kAuctionTake = 4190, kAuctionMySales = 4191, kAuctionSales = 4192, kAuctionCancel = 4193;
constexpr uint16_t kAuctionCancelled = 4194, kAuctionWithdraw = 4195;
constexpr size_t kAuctionRecord = 285;
constexpr uint32_t kAuctionStamp = 1797379200;  // 2026-12-16 00:00 UTC
constexpr uint16_t kAuctionSword = 1001;

void AuctionPut(Bytes& b, size_t at, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads four bytes, lowest first, without a bounds check; the size tests in OnRequest are what
// keep the offsets inside the request.
uint32_t AuctionGet(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// Copies at most size - 1 bytes, so the last byte of the field stays zero in the zeroed buffer.
// The limit counts Big5 bytes, two to a Chinese character.
void AuctionText(Bytes& b, size_t at, size_t size, const char* utf8) {
  const std::string t = os::Big5(utf8);
  std::memcpy(b.data() + at, t.data(), std::min(t.size(), size - 1));
}

// The server's 200-byte item form of `count` of item `code` (serial words from the id).
Bytes AuctionItemForm(uint16_t code, uint16_t count, uint32_t id) {
  Bytes b(200, 0);
  AuctionPut(b, 0, 0x7000u + id, 4);
  AuctionPut(b, 25, code, 2);
  AuctionPut(b, 31, count, 2);
  return b;
}

}  // namespace

// The fields from 14 on adjoin: 14 + 15 = 29, 29 + 25 = 54, and the 200-byte item form at 85 ends
// the record at 285. The category is not part of it, so callers that need it send it separately.
Bytes AuctionOfferRecord(const AuctionHouse::Offer& o) {
  Bytes b(kAuctionRecord, 0);
  AuctionPut(b, 0, o.id, 4);
  AuctionText(b, 14, 15, o.own ? "自己" : "一般");
  AuctionText(b, 29, 25, o.own ? "Alpha" : "Beta");
  AuctionPut(b, 54, o.price, 4);
  // One minute per id after the fixed stamp: offer 101 gets 6060 seconds. No clock is read, which
  // keeps the bytes repeatable.
  AuctionPut(b, 58, kAuctionStamp + o.id * 60, 4);
  AuctionText(b, 62, 23, o.item == kRoadPotion ? "藥水" : "長劍");
  const Bytes item = AuctionItemForm(o.item, o.count, o.id);
  std::copy(item.begin(), item.end(), b.begin() + 85);
  return b;
}

AuctionHouse::AuctionHouse() {
  // Ids 101 to 109, with prices 100 to 180 and counts 1 to 9.
  for (uint32_t k = 0; k < 9; ++k) offers.push_back({1, 101 + k, 100 + 10 * k, kRoadPotion, static_cast<uint16_t>(1 + k), false});
  offers.push_back({2, 201, 5000, kAuctionSword, 1, false});
  offers.push_back({2, 202, 6000, kAuctionSword, 1, false});
  offers.push_back({2, 301, 7000, kAuctionSword, 1, true});
  offers.push_back({2, 302, 8000, kAuctionSword, 1, true});
}

// Reply codes inside the range, such as 4185, also pass here, but OnRequest gives them no answer.
bool AuctionHouse::Handles(uint16_t code) { return code >= kAuctionOpen && code <= kAuctionWithdraw && code != kAuctionWarehouse; }

Bytes AuctionHouse::Warehouse() const {
  Bytes b(10, 0);
  AuctionPut(b, 4, warehouseMoney, 4);
  // An empty slot leaves the count at zero and the reply at 10 bytes; with the item it is 10 + 285
  // = 295.
  if (warehouseItem != 0) {
    AuctionPut(b, 8, 1, 2);
    const Bytes r = AuctionOfferRecord({0, warehouseItem, 0, kAuctionSword, 1, true});
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

Bytes AuctionHouse::Page(uint32_t category) const {
  Bytes b(14, 0);
  AuctionPut(b, 2, 1, 2);
  AuctionPut(b, 10, category, 4);
  uint32_t n = 0;
  // Only the category decides, so the player's own offers are listed too: category 2 starts with
  // four records. The count is known after the loop and is then written into the head.
  for (const Offer& o : offers) {
    if (o.category != category) continue;
    const Bytes r = AuctionOfferRecord(o);
    b.insert(b.end(), r.begin(), r.end());
    ++n;
  }
  AuctionPut(b, 4, n, 2);
  return b;
}

Bytes AuctionHouse::MySales() const {
  Bytes b(10, 0);
  AuctionPut(b, 2, 1, 2);
  uint32_t n = 0;
  for (const Offer& o : offers) {
    if (!o.own) continue;
    // Each record is preceded by its category, since own offers can lie in different ones: 302 is
    // in category 2, a new sale in 1. An entry is thus 4 + 285 = 289 bytes.
    Bytes c(4, 0);
    AuctionPut(c, 0, o.category, 4);
    b.insert(b.end(), c.begin(), c.end());
    const Bytes r = AuctionOfferRecord(o);
    b.insert(b.end(), r.begin(), r.end());
    ++n;
  }
  AuctionPut(b, 4, n, 2);
  return b;
}

std::vector<AuctionPush> AuctionHouse::OnRequest(uint16_t code, const Bytes& request) {
  std::vector<AuctionPush> out;
  const auto find = [this](uint32_t id) {
    return std::find_if(offers.begin(), offers.end(), [id](const Offer& o) { return o.id == id; });
  };
  switch (code) {
    case kAuctionOpen:
      if (request.size() == 8) out.push_back({kAuctionWarehouse, Warehouse()});
      break;
    case kAuctionQuery:
      if (request.size() == 12) out.push_back({kAuctionPage, Page(AuctionGet(request, 8))});
      break;
    case kAuctionMySales:
      if (request.size() == 8) out.push_back({kAuctionSales, MySales()});
      break;
    case kAuctionBuy: {
      if (request.size() != 59) break;
      const uint32_t id = AuctionGet(request, 4);
      const auto it = find(id);
      Bytes b(13, 0);
      AuctionPut(b, 4, id, 4);
      // The result must be settled before the erase, which invalidates `it`. Unknown ids and the
      // player's own offers give 1, as does buying the same offer twice.
      b[12] = it != offers.end() && !it->own ? 4 : 1;
      if (b[12] == 4) offers.erase(it);
      out.push_back({kAuctionBought, b});
      break;
    }
    case kAuctionSell: {
      if (request.size() != 290) break;
      // Price and count come from the request, but the item is a potion whatever was offered. The
      // id is used up only once the size has passed.
      const Offer o{1, nextId_++, AuctionGet(request, 59), kRoadPotion, static_cast<uint16_t>(AuctionGet(request, 102) & 0xFFFF),
                    true};
      offers.push_back(o);
      const Bytes r = AuctionOfferRecord(o);
      Bytes b(294, 0);
      AuctionPut(b, 0, o.category, 4);
      b[8] = 0;
      AuctionPut(b, 9, o.id, 4);
      // Both copies move the record by 9 bytes (14 to 23, 85 to 94), in line with the id at 9, and
      // the item form ends exactly at 294.
      std::copy(r.begin() + 14, r.begin() + 85, b.begin() + 23);
      std::copy(r.begin() + 85, r.end(), b.begin() + 94);
      out.push_back({kAuctionSold, b});
      break;
    }
    case kAuctionCancel: {
      if (request.size() != 16) break;
      const uint32_t id = AuctionGet(request, 12);
      const auto it = find(id);
      // Unlike buying, a failed cancel gets no reply at all.
      if (it == offers.end() || !it->own) break;
      offers.erase(it);
      Bytes b(16, 0);
      AuctionPut(b, 12, id, 4);
      out.push_back({kAuctionCancelled, b});
      break;
    }
    case kAuctionTake:
      if (request.size() != 13) break;
      if (AuctionGet(request, 8) == warehouseItem) warehouseItem = 0;
      out.push_back({kAuctionWarehouse, Warehouse()});
      break;
    case kAuctionWithdraw: {
      if (request.size() != 12) break;
      const uint32_t amount = AuctionGet(request, 8);
      // An amount above the balance changes nothing, which keeps the unsigned value from wrapping:
      // asking 600 of 500 answers with 500 still there.
      if (amount <= warehouseMoney) warehouseMoney -= amount;
      out.push_back({kAuctionWarehouse, Warehouse()});
      break;
    }
    default: break;
  }
  return out;
}

}  // namespace testpeer
