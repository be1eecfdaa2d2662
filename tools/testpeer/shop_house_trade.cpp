// The sample road's village shop, exchange cart and the passer-by's trade (see shop_house.h).

#include <algorithm>
#include <cstring>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/shop_house.h"
#include "tools/testpeer/world_presence.h"

namespace testpeer {

namespace {

// Serves the village shops, the exchange cart and the trade with a passer-by, all working on the
// same bag and purse. Each handler checks the request's exact length, changes the state and then
// pushes messages that show the result. A trade runs in order: accepting names the partner and
// clears the old offer, offering only records places and money, and confirming moves the goods.
// The slot and money helpers defined here also serve the mall, stall and service handlers. An
// unknown code returns false so that the caller can tell it was not handled.
enum : uint16_t {
  kTalkChoice = 3093, kBuy = 3191, kSell = 3192, kBuyCart = 4211, kAskTrade = 3030, kAcceptTrade = 3031,
  kOfferTrade = 3033, kConfirmTrade = 3035, kDialogPage = 4090, kEntrance1 = 4048, kGoods = 4028,
  kMoneyUpdate = 4030, kTradeSlot = 4096, kWholeBag = 4068, kCart = 4210, kTradeAsked = 4032, kTradeStart = 4033,
  kPartnerOffer = 4035, kTradeDone = 4037,
};
constexpr uint16_t kArrows = 1020, kSword = 1001, kStone = 13121;
constexpr int32_t kStatueCode = -2;
// The village shop's goods and the statue shop's, as the sample game's shop table lists them.
constexpr uint16_t kVillageGoods[] = {kRoadPotion, kSword, kArrows};
constexpr uint16_t kStatueGoods[] = {kRoadPotion, kStone};
// The assistant's supply shop (shop 51): potions, the five arrows, the two recruits and the
// soldier restore items.
constexpr int32_t kSupplyShop = 51;
// The order counts: a buy request carries its amounts by position, so the amount at index 1 is for
// 1701.
constexpr uint16_t kSupplyGoods[] = {kRoadPotion, 1701, 1702, 1703, 1704, 1705, 6501, 6514, 9817, 9818, 5413, 5414, 5415};
// Rates are percentages of the table price; 200 doubles it and 50 halves it.
constexpr uint32_t kBuyRate = 100, kSellRate = 50, kStatueRate = 200;
constexpr std::size_t kTradeRecordBytes = 138;

// The sample game's prices (cost, sell) of the goods.
uint32_t TradeCost(uint16_t code) { return code == kRoadPotion ? 30 : 0; }
// A code not named here sells for 0, so selling it empties the slot without raising the purse.
uint32_t TradeSell(uint16_t code) {
  return code == kRoadPotion ? 10 : code == kSword ? 7 : code == kArrows || code == kStone ? 1 : 0;
}

// The result is signed so that the statue's shop code -2 and negative amounts can be recognised by
// the handlers.
int32_t TradeGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return static_cast<int32_t>(v);
}
void TradePut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
Bytes TradeWords(std::initializer_list<uint32_t> words) {
  Bytes b(words.size() * 4, 0);
  std::size_t at = 0;
  for (uint32_t w : words) TradePut(b, (at++) * 4, w, 4);
  return b;
}

// The two who trade on the road: the passer-by, and the player who keeps a stall (a player's
// record, so the client offers him the interaction menu a player gets).
bool TradePartner(uint32_t id) { return id == kRoadWalkerId || id == kRoadStallKeeperId; }
Bytes PartnerRecord(uint32_t id) {
  if (id == kRoadStallKeeperId)
    return MakeWorldCharacter(kRoadStallKeeperId, kRoadStallKeeperX, kRoadStallKeeperY, 1, 1, 0, 0,
                              os::Big5(kRoadStallKeeperName));
  return MakeWorldCharacter(kRoadWalkerId, kRoadWalkerToX, kRoadWalkerY, 1, 1, 12, 2, os::Big5(kRoadWalkerName));
}

// The cart: two offers (the sword, the rebirth stone), each asking three potions a piece.
Bytes SampleCart() {
  // Each offer takes 144 bytes, and the two closing words at 5760 follow room for 40 of them. The
  // buy handler reads the item at +4 and the price at +28 back from here; the place at +32, where
  // a request carries its amount, stays zero.
  Bytes b(5768, 0);
  const uint32_t offers[2][3] = {{kSword, 100, 1}, {kStone, 50, 1}};
  for (std::size_t e = 0; e < 2; ++e) {
    const std::size_t at = e * 144;
    TradePut(b, at + 4, offers[e][0], 4);
    TradePut(b, at + 12, offers[e][2], 4);
    TradePut(b, at + 16, 1, 4);
    TradePut(b, at + 28, offers[e][1], 4);
    TradePut(b, at + 36, kRoadPotion, 4);
    TradePut(b, at + 44, 3, 4);
  }
  TradePut(b, 5760, 1, 4);
  TradePut(b, 5764, 2, 4);
  return b;
}

}  // namespace

// Empty slots are passed over because one emptied by a stall sale keeps its old uid. The pointer
// leads into the bag itself, so changes through it are changes to the bag.
ShopHouse::Slot* ShopHouse::FindUid(uint32_t uid) {
  for (Slot& s : bag)
    if (s.count != 0 && s.uid == uid) return &s;
  return nullptr;
}

// Prefers the first stack of the code that is not full and has no soldier level, then the first
// empty slot; null means neither exists. The caller must still test the sum against 9999, and a
// count of 0 tells it that the slot is free and needs a code and a uid.
ShopHouse::Slot* ShopHouse::StackOrFree(uint16_t code) {
  for (Slot& s : bag)
    if (s.count != 0 && s.code == code && s.count < 9999 && s.soldierLevel == 0) return &s;
  for (Slot& s : bag)
    if (s.count == 0) return &s;
  return nullptr;
}

// The slot's number comes from pointer arithmetic, so s must point into bag; a copy of a slot
// would give a meaningless index.
void ShopHouse::PushSlot(const Slot* s, std::vector<ShopPush>* out) {
  Bytes b(4, 0);
  TradePut(b, 0, static_cast<uint32_t>(s - bag), 4);
  const Bytes r = BagRecord(*s);
  b.insert(b.end(), r.begin(), r.end());
  out->push_back({kTradeSlot, b, 0});
}

void ShopHouse::PushMoney(std::vector<ShopPush>* out) { out->push_back({kMoneyUpdate, TradeWords({0, purse, banked}), 0}); }

bool ShopHouse::OnTradeRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out) {
  switch (code) {
    case kTalkChoice: {
      if (request.size() != 8) return true;
      const uint32_t chosen = static_cast<uint32_t>(TradeGet32(request, 0));
      if (chosen == kRoadVillageShopChoice) {
        out->push_back({kDialogPage, TradeWords({1, 0, 0}), 0});
        out->push_back({kEntrance1, TradeWords({0, kRoadVillageShop}), 0});
        Bytes goods(174, 0);
        TradePut(goods, 4, std::size(kVillageGoods), 2);
        for (std::size_t i = 0; i < std::size(kVillageGoods); ++i) TradePut(goods, 6 + 4 * i, kVillageGoods[i], 4);
        TradePut(goods, 166, kBuyRate, 4);
        TradePut(goods, 170, kSellRate, 4);
        out->push_back({kGoods, goods, 0});
      } else if (chosen == kRoadCartChoice) {
        out->push_back({kDialogPage, TradeWords({1, 0, 0}), 0});
        out->push_back({kCart, SampleCart(), 0});
      }
      return true;
    }
    case kBuy: {
      if (request.size() != 164) return true;
      const bool statue = TradeGet32(request, 0) == kStatueCode, supply = TradeGet32(request, 0) == kSupplyShop;
      // Any shop code other than the statue's or the supply shop's falls back to the village
      // goods.
      const uint16_t* goods = statue ? kStatueGoods : supply ? kSupplyGoods : kVillageGoods;
      const std::size_t n = statue ? std::size(kStatueGoods) : supply ? std::size(kSupplyGoods) : std::size(kVillageGoods);
      const uint64_t rate = statue ? kStatueRate : kBuyRate;
      std::vector<const Slot*> changed;
      for (std::size_t i = 0; i < n; ++i) {
        const int32_t amount = TradeGet32(request, 4 + 4 * i);
        if (amount <= 0 || amount > 9999) continue;
        // Five potions cost 30 * 5 * 100 / 100 = 150 in the village and 300 at the statue. Goods
        // without a cost come to 0 and are raised to 1 for the whole amount, not for each piece.
        const uint64_t price = std::max<uint64_t>(1, TradeCost(goods[i]) * static_cast<uint64_t>(amount) * rate / 100);
        Slot* s = StackOrFree(goods[i]);
        // A row that fails is skipped by itself, so a later, cheaper row can still go through.
        // Testing the price first also keeps the unsigned purse from wrapping below zero.
        if (s == nullptr || price > purse || s->count + amount > 9999) continue;
        purse -= static_cast<uint32_t>(price);
        if (s->count == 0) *s = Slot{goods[i], 0, nextUid_++};
        s->count = static_cast<uint16_t>(s->count + amount);
        changed.push_back(s);
      }
      // Sent after the loop, so each record shows the slot's final count.
      for (const Slot* s : changed) PushSlot(s, out);
      PushMoney(out);
      return true;
    }
    case kSell: {
      if (request.size() != 2408) return true;
      // The clamp keeps the reads inside the request, which has room for 200 entries: 8 + 12 * 200
      // = 2408.
      const int32_t count = std::clamp(TradeGet32(request, 4), 0, 200);
      std::vector<const Slot*> changed;
      for (int32_t i = 0; i < count; ++i) {
        const std::size_t at = 8 + 12 * static_cast<std::size_t>(i);
        const int32_t amount = TradeGet32(request, at);
        Slot* s = amount > 0 ? FindUid(static_cast<uint32_t>(TradeGet32(request, at + 4))) : nullptr;
        if (s == nullptr || amount > s->count) continue;
        // The division rounds down for each entry: one sword brings 7 * 50 / 100 = 3 and a single
        // arrow 0, while two arrows sold together bring 1. It must come before the slot is
        // cleared, since the price depends on its code.
        purse += TradeSell(s->code) * static_cast<uint32_t>(amount) * kSellRate / 100;
        s->count = static_cast<uint16_t>(s->count - amount);
        if (s->count == 0) *s = Slot{};
        changed.push_back(s);
      }
      for (const Slot* s : changed) PushSlot(s, out);
      PushMoney(out);
      return true;
    }
    case kBuyCart: {
      if (request.size() != 5768) return true;
      // Item and price come from a cart built afresh; only the amount is taken from the request.
      const Bytes cart = SampleCart();
      for (std::size_t e = 0; e < 2; ++e) {
        const int32_t amount = TradeGet32(request, e * 144 + 32);
        if (amount <= 0 || amount > 9999) continue;
        const uint32_t need = 3u * static_cast<uint32_t>(amount);
        const uint32_t price = static_cast<uint32_t>(TradeGet32(cart, e * 144 + 28)) * static_cast<uint32_t>(amount);
        uint32_t have = 0;
        // Potions are counted over all stacks before any is taken, so an offer that cannot be met
        // removes nothing. Two swords need 6 potions and 200 money.
        for (const Slot& s : bag)
          if (s.count != 0 && s.code == kRoadPotion) have += s.count;
        if (have < need || price > purse) continue;
        uint32_t left = need;
        for (Slot& s : bag) {
          if (left == 0 || s.count == 0 || s.code != kRoadPotion) continue;
          const uint32_t take = std::min<uint32_t>(left, s.count);
          s.count = static_cast<uint16_t>(s.count - take);
          left -= take;
          if (s.count == 0) s = Slot{};
        }
        purse -= price;
        const uint16_t item = static_cast<uint16_t>(TradeGet32(cart, e * 144 + 4));
        if (Slot* s = StackOrFree(item)) {
          if (s->count == 0) *s = Slot{item, 0, nextUid_++};
          s->count = static_cast<uint16_t>(s->count + amount);
        }
      }
      PushMoney(out);
      Bytes whole;
      // The payment may have touched several stacks, so every slot is sent, the empty ones too,
      // with its place in the message standing for its number.
      for (const Slot& s : bag) {
        const Bytes r = BagRecord(s);
        whole.insert(whole.end(), r.begin(), r.end());
      }
      out->push_back({kWholeBag, whole, 0});
      return true;
    }
    case kAskTrade:
      if (request.size() == 20 && TradePartner(static_cast<uint32_t>(TradeGet32(request, 0))))
        out->push_back({kTradeAsked, PartnerRecord(static_cast<uint32_t>(TradeGet32(request, 0))), 0});
      return true;
    case kAcceptTrade:
      if (request.size() != 20 || !TradePartner(static_cast<uint32_t>(TradeGet32(request, 0)))) return true;
      tradePartner_ = static_cast<uint32_t>(TradeGet32(request, 0));
      trading_ = true;
      // Clears what an earlier trade left behind, so a confirmation without a new offer gives
      // nothing away.
      for (OfferPlace& p : offer_) p = OfferPlace{};
      offerMoney_ = 0;
      out->push_back({kTradeStart, PartnerRecord(tradePartner_), 0});
      return true;
    case kOfferTrade: {
      if (!trading_ || request.size() != 184) return true;
      // The 18 places hold a uid every 8 bytes up to 144, then come 18 two-byte counts up to 180,
      // then the money. A repeated offer replaces the one before it.
      for (std::size_t i = 0; i < 18; ++i) {
        offer_[i].uid = static_cast<uint32_t>(TradeGet32(request, 8 * i));
        offer_[i].count = static_cast<uint16_t>(request[144 + 2 * i] | request[145 + 2 * i] << 8);
      }
      offerMoney_ = static_cast<uint32_t>(TradeGet32(request, 180));
      // The passer-by's side: ten arrows and 200 money.
      Bytes partner(2492, 0);
      TradePut(partner, 0, tradePartner_, 4);
      TradePut(partner, 4, kArrows, 2);
      TradePut(partner, 8, 0x7000, 4);
      TradePut(partner, 16, 10, 2);
      TradePut(partner, 2488, 200, 4);
      out->push_back({kPartnerOffer, partner, 0});
      return true;
    }
    case kConfirmTrade: {
      if (!trading_ || request.size() != 4) return true;
      // Ending the trade first means a second confirmation finds no trade and cannot hand out the
      // partner's goods again.
      trading_ = false;
      for (const OfferPlace& p : offer_) {
        // The uid is looked up again because the bag may have changed since the offer; a place
        // whose item is gone is skipped, and one with fewer pieces left gives what it has.
        Slot* s = p.count > 0 ? FindUid(p.uid) : nullptr;
        if (s == nullptr) continue;
        s->count = static_cast<uint16_t>(s->count - std::min(s->count, p.count));
        if (s->count == 0) *s = Slot{};
      }
      if (Slot* s = StackOrFree(kArrows)) {
        if (s->count == 0) *s = Slot{kArrows, 0, nextUid_++};
        s->count = static_cast<uint16_t>(s->count + 10);
      }
      // The money given is capped at the purse: with 500, an offer of 300 leaves 400, and an offer
      // of 900 leaves 200.
      purse = purse - std::min(purse, offerMoney_) + 200;
      Bytes done(4, 0);
      for (const Slot& s : bag) {
        const Bytes r = BagRecord(s);
        done.insert(done.end(), r.begin(), r.end());
      }
      // Fixes the length at 4 + 200 * 138 + 8 = 27612 bytes, so the purse and the banked money
      // have room behind the bag.
      done.resize(4 + 200 * kTradeRecordBytes + 8, 0);
      TradePut(done, 4 + 200 * kTradeRecordBytes, purse, 4);
      TradePut(done, 4 + 200 * kTradeRecordBytes + 4, banked, 4);
      out->push_back({kTradeDone, done, 0});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace testpeer
