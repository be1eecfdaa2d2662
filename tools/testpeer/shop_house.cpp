/*
 * Answers one client request at a time by changing the house's slots and money and returning the
 * messages to send, in sending order. Mail codes go to the mail house first, then the services get
 * their chance, and only then does the switch run. Requests the switch doesn't list pass along a
 * chain of handlers that ends with the trade. The handlers work on the same bag and purse, so what
 * one changes the next request sees. A malformed or impossible request handled here changes
 * nothing and mostly gets no answer.
 */
#include "tools/testpeer/shop_house.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/soldier_house.h"

namespace testpeer {

namespace {

enum : uint16_t {
  kChoice = 3093, kOption = 3089, kStoreOpen = 3074, kExchange = 3067, kMoney = 3075, kAskFriends = 3069,
  kResurrect = 3020, kEntrance6 = 4073, kResult = 4088, kStoreData = 4075, kEntry = 4067, kMoneyResult = 4076,
  kFriendList = 4071, kResurrected = 4016, kNpcDialogPage = 4090,
};
constexpr uint32_t kShopChoice = kRoadShopChoice, kBankService = 4, kBankShop = 1;
constexpr int kBag = 1, kBank = 6, kArmyStore = 7;

// Reads four bytes, lowest first, whatever the host's byte order. There is no bounds check, so
// callers compare the request's size before reading.
int32_t ShopGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return static_cast<int32_t>(v);
}
// Writes the low `bytes` bytes of v and drops the rest; the buffer must already reach that far.
void ShopPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
Bytes ShopWords(std::initializer_list<uint32_t> words) {
  Bytes b(words.size() * 4, 0);
  std::size_t at = 0;
  for (uint32_t w : words) ShopPut(b, (at++) * 4, w, 4);
  return b;
}

// An entry is 19 bytes: the id, then 15 for the name. Copying at most 14 leaves the last byte of
// the zeroed block as the terminator.
void PutEntry(Bytes& block, std::size_t at, uint32_t id, const char* utf8Name) {
  ShopPut(block, at, id, 4);
  const std::string name = os::Big5(utf8Name);
  std::memcpy(block.data() + at + 4, name.data(), std::min<std::size_t>(name.size(), 14));
}

}  // namespace

Bytes SampleFriendList() {
  Bytes b(2644, 0);
  PutEntry(b, 0, 1002, "Beta");
  PutEntry(b, 19, 1003, "Gamma");
  ShopPut(b, 1900, 1, 2);  // Beta is on stage 1 ...
  ShopPut(b, 2060, 12, 2);  // ... at level 12, line 1
  b[2540] = 1;
  // The level of the second friend, Gamma, two bytes after Beta's. Gamma's stage stays 0, which
  // leaves that friend offline.
  ShopPut(b, 2062, 9, 2);
  PutEntry(b, 1520, 4242, "Rude");
  b[2620 + 8] = 255;  // no partner record
  return b;
}

ShopHouse::ShopHouse() {
  bag[0] = Slot{kRoadPotion, 5, 0x1000};
  // The soldier cards the world entry puts into the bag (soldier_house.h), with the entry's ids.
  for (int i = 0; i < 2; ++i)
    bag[kRoadSoldierCardSlots[i]] =
        Slot{kRoadSoldierCards[i], 1, 0x1000u + static_cast<uint32_t>(kRoadSoldierCardSlots[i]), kRoadSoldierCardLevel};
}

// Turns a container and slot number from a request into storage, or null when either is out of
// range. The limits must match the array sizes in the header.
ShopHouse::Slot* ShopHouse::At(int32_t container, int32_t slot) {
  if (slot < 0) return nullptr;
  if (container == kBag && slot < 200) return &bag[slot];
  if (container == kBank && slot < 208) return &bank[slot];
  if (container == kArmyStore && slot < 100) return &store[slot];
  if (container == 0 && slot < 32) return &equip[slot];
  return nullptr;
}

// An empty or unknown slot still gives a full 146-byte entry: the item part stays zero, and the
// place at the end tells which slot to clear.
Bytes ShopHouse::Entry(int32_t container, int32_t slot) {
  Bytes b(146, 0);
  if (const Slot* s = At(container, slot); s != nullptr && s->count > 0) {
    ShopPut(b, 0, s->code, 2);
    // Slots stay below 1000, so places never share an id: bag slot 3 gives 0x5000 + 1003.
    ShopPut(b, 4, 0x5000u + static_cast<uint32_t>(container * 1000 + slot), 4);  // a unique id
    ShopPut(b, 12, s->count, 2);
  }
  ShopPut(b, 138, static_cast<uint32_t>(container), 4);
  ShopPut(b, 142, static_cast<uint32_t>(slot), 4);
  return b;
}

std::vector<ShopPush> ShopHouse::OnRequest(uint16_t code, uint32_t serial, const Bytes& request) {
  std::vector<ShopPush> out;
  if (MailHouse::Handles(code)) {
    for (MailPush& push : mail.OnRequest(code, request)) out.push_back({push.code, std::move(push.payload), 0});
    return out;
  }
  // A request the services claim ends here, even when the switch below also has a case for its
  // code.
  if (OnServiceRequest(code, request, &out)) return out;
  switch (code) {
    // Several talks share this code, so the step decides: the bank's first, then the crafting
    // shop's, and the trade gets what is left.
    case kChoice:
      // The talk ends without a next step (talk 0), and the bank's entrance opens.
      if (request.size() == 8 && static_cast<uint32_t>(ShopGet32(request, 0)) == kShopChoice) {
        out.push_back({kNpcDialogPage, ShopWords({1, 0, 0}), 0});
        out.push_back({kEntrance6, ShopWords({kBankService, kBankShop}), 0});
      } else if (!OnCraftRequest(code, request, &out)) {
        OnTradeRequest(code, request, &out);
      }
      break;
    case kOption:
      if (request.size() == 4) out.push_back({kResult, ShopWords({ShopGet32(request, 0) == 1 ? 1u : 0u, 1u}), 0});
      break;
    case kStoreOpen:
      out.push_back({kStoreData, Bytes(13800, 0), serial});
      break;
    case kExchange: {
      if (request.size() != 30) break;
      const int32_t from = ShopGet32(request, 10), fromSlot = ShopGet32(request, 14), amount = ShopGet32(request, 18);
      const int32_t to = ShopGet32(request, 22), toSlot = ShopGet32(request, 26);
      Slot* a = At(from, fromSlot);
      Slot* b = At(to, toSlot);
      // The amount must be covered by the source, or the subtraction below would wrap the 16-bit
      // count.
      if (a == nullptr || b == nullptr || a == b || amount <= 0 || amount > a->count) break;
      if (b->count != 0 && b->code != a->code) break;
      b->code = a->code;
      b->count = static_cast<uint16_t>(b->count + amount);
      a->count = static_cast<uint16_t>(a->count - amount);
      if (a->count == 0) a->code = 0;
      out.push_back({kEntry, Entry(from, fromSlot), 0});
      out.push_back({kEntry, Entry(to, toSlot), 0});
      break;
    }
    case kMoney: {
      if (request.size() != 12) break;
      const int32_t amount = ShopGet32(request, 0), from = ShopGet32(request, 4);
      if (amount <= 0) break;
      // The references let one body serve both directions; a source of 0 is the purse and any
      // other value the bank. Moving 300 from the starting purse leaves 700 and 300.
      uint32_t& source = from == 0 ? purse : banked;
      uint32_t& target = from == 0 ? banked : purse;
      // The amount is positive here, so the cast keeps its value and the subtraction can't wrap.
      if (static_cast<uint32_t>(amount) > source) break;
      source -= static_cast<uint32_t>(amount);
      target += static_cast<uint32_t>(amount);
      out.push_back({kMoneyResult, ShopWords({purse, 0}), serial});
      out.push_back({kMoneyResult, ShopWords({banked, 1}), serial});
      break;
    }
    case kAskFriends:
      out.push_back({kFriendList, SampleFriendList(), serial});
      break;
    case kResurrect:
      if (request.size() == 4) out.push_back({kResurrected, ShopWords({static_cast<uint32_t>(ShopGet32(request, 0))}), 0});
      break;
    default:
      // The first handler to return true ends the chain, even if it pushed no answer.
      if (!OnBagRequest(code, request, &out) && !OnStallRequest(code, request, &out) && !OnCraftRequest(code, request, &out) &&
          !OnMallRequest(code, request, &out) &&
          !OnAlchemyRequest(code, request, &out))
        OnTradeRequest(code, request, &out);
      break;
  }
  return out;
}

}  // namespace testpeer
