// The service NPC's and the ferryman's answers of the sample road (see shop_house.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/shop_house.h"

namespace testpeer {

namespace {

enum : uint16_t {
  kSvcTalk = 3090, kSvcGoods = 3097, kSvcList = 3098, kSvcLevelUp = 3099, kSvcConvert = 3100, kSvcPaid = 3101,
  kSvcExchange = 3102, kSvcFound = 3133, kSvcRename = 3143, kSvcFerry = 3158, kSvcArmyRecord = 4118,
  kSvcEntrance3 = 4050, kSvcEntrance6 = 4073, kSvcResultA = 4130, kSvcResultB = 4131, kSvcResultC = 4132,
  kSvcWalk = 4008, kSvcGoodsList = 4028,
};
// The goods list (4028): kind, count, 40 goods, the goods' rate and the cards' sell rate.
constexpr size_t kSvcShopListBytes = 174;
constexpr uint32_t kSvcGoodsRate = 10, kSvcCardRate = 50;
// The service NPC's entrance (kind 3) and the ferryman's (kind 6, type 11) name these shops.
constexpr uint32_t kSvcServiceType = 3, kSvcFerryType = 11;
constexpr uint16_t kSvcMaterial = 48725, kSvcCrystal = 5890, kSvcFirstTarget = 48721;
constexpr uint32_t kSvcPaidPrice = 500000, kSvcRenamePrice = 100, kSvcFoundingPrice = 100000;
// The army a founding makes: its id and the places of the army record (4118: 4 unread bytes,
// then the 1654-byte army block) the client reads.
constexpr uint32_t kSvcNewArmy = 7101;
constexpr size_t kSvcArmyRecordBytes = 1662, kSvcArmyAt = 4, kSvcArmySeat = 14, kSvcArmyMembers = 20,
                 kSvcMemberId = 15, kSvcMemberLevel = 23, kSvcMemberJob = 25, kSvcMemberStatus = 26,
                 kSvcMemberRank = 29, kSvcArmyLeader = 1571, kSvcArmyName = 1579, kSvcArmyLeaderName = 1594,
                 kSvcArmyCount = 1624, kSvcArmyLevel = 1626;

uint32_t SvcGet(const Bytes& b, size_t at, int bytes = 4) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void SvcPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// A name field of 15 bytes: at most 14 of the name, the rest zero.
void SvcName(Bytes& b, size_t at, const std::string& name) {
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 14), b.begin() + static_cast<std::ptrdiff_t>(at));
}
// The founded army's record: army kSvcNewArmy of level 1 seated in stage 1, named as typed, its
// one member the founder as leader.
Bytes SvcFoundedArmy(uint32_t leader, const std::string& leaderName, uint8_t job, const std::string& name) {
  Bytes b(kSvcArmyRecordBytes, 0);
  const size_t a = kSvcArmyAt, m = kSvcArmyAt + kSvcArmyMembers;
  SvcPut(b, a, kSvcNewArmy, 4);
  SvcPut(b, a + kSvcArmySeat, 1, 2);
  SvcName(b, m, leaderName);
  SvcPut(b, m + kSvcMemberId, leader, 4);
  SvcPut(b, m + kSvcMemberLevel, 1, 2);
  b[m + kSvcMemberJob] = job;
  SvcPut(b, m + kSvcMemberStatus, 1, 2);
  b[m + kSvcMemberRank] = 5;
  SvcPut(b, a + kSvcArmyLeader, leader, 4);
  SvcName(b, a + kSvcArmyName, name);
  SvcName(b, a + kSvcArmyLeaderName, leaderName);
  SvcPut(b, a + kSvcArmyCount, 1, 2);
  SvcPut(b, a + kSvcArmyLevel, 1, 2);
  return b;
}
Bytes SvcWords(std::initializer_list<uint32_t> words) {
  Bytes b;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return b;
}

}  // namespace

void ShopHouse::OpenServices(const ServiceHouse& services, const std::vector<BagPatch>& bagOfFirst) {
  services_ = services;
  if (services_.serviceNpc == 0 && services_.ferryNpc == 0) return;
  purse = services_.money;
  // The first character's bag as the world entry sends it (slot s with the id 0x1000 + s).
  for (const BagPatch& p : bagOfFirst)
    if (p.slot < 200)
      bag[p.slot] = Slot{static_cast<uint16_t>(p.item), static_cast<uint16_t>(p.count), 0x1000u + p.slot,
                         static_cast<uint16_t>(p.level), p.busy};
}

bool ShopHouse::OnServiceRequest(uint16_t code, const Bytes& r, std::vector<ShopPush>* out) {
  if (services_.serviceNpc == 0 && services_.ferryNpc == 0) return false;
  const uint32_t npc = r.size() >= 4 ? SvcGet(r, 0) : 0;
  const Bytes done = SvcWords({npc, kSvcServiceType});
  std::vector<const Slot*> changed;
  auto pushChanged = [&] {
    for (const Slot* s : changed) PushSlot(s, out);
  };
  switch (code) {
    case kSvcTalk:
      if (r.size() != 4) return false;
      if (npc == services_.serviceNpc) {
        // The entrance, then its goods list (kind 3: the goods, their rate, and the sell rate the
        // bag's cards are listed at; an entrance starts its shop's lists afresh).
        out->push_back({kSvcEntrance3, SvcWords({kSvcServiceType, services_.serviceShop}), 0});
        Bytes goods(kSvcShopListBytes, 0);
        SvcPut(goods, 0, kSvcServiceType, 4);
        SvcPut(goods, 4, static_cast<uint32_t>(services_.goods.size()), 2);
        for (size_t i = 0; i < services_.goods.size() && i < 40; ++i) SvcPut(goods, 6 + 4 * i, services_.goods[i].code, 4);
        SvcPut(goods, 166, kSvcGoodsRate, 4);
        SvcPut(goods, 170, kSvcCardRate, 4);
        out->push_back({kSvcGoodsList, goods, 0});
        return true;
      }
      if (npc == services_.ferryNpc) {
        out->push_back({kSvcEntrance6, SvcWords({kSvcFerryType, services_.ferryShop}), 0});
        return true;
      }
      return false;
    case kSvcGoods: {  // {npc, row, name[15]}: the row's good, named, for its price
      if (r.size() != 23) return true;
      const uint32_t row = SvcGet(r, 4);
      if (row >= services_.goods.size()) return true;
      const ServiceHouse::Good& g = services_.goods[row];
      if (purse < g.price) return true;
      purse -= g.price;
      AddToBag(g.code, 1, &changed);
      pushChanged();
      PushMoney(out);
      out->push_back({kSvcResultA, done, 0});
      return true;
    }
    case kSvcList: {  // {npc, n, n ids}: one coin a card, the cards made whole
      if (r.size() != 1608) return true;
      const uint32_t n = std::min<uint32_t>(SvcGet(r, 4), 200);
      for (uint32_t i = 0; i < n && purse > 0; ++i)
        if (FindUid(SvcGet(r, 8 + 8 * i)) != nullptr) --purse;
      PushMoney(out);
      out->push_back({kSvcResultA, done, 0});
      return true;
    }
    case kSvcRename:  // {npc, id, name[15]}
      if (r.size() != 27 || FindUid(SvcGet(r, 4)) == nullptr || purse < kSvcRenamePrice) return true;
      purse -= kSvcRenamePrice;
      PushMoney(out);
      out->push_back({kSvcResultB, done, 0});
      return true;
    case kSvcLevelUp: {  // {npc, id, target}: the card becomes the target for one material
      if (r.size() != 16) return true;
      Slot* s = FindUid(SvcGet(r, 4));
      const auto target = static_cast<uint16_t>(SvcGet(r, 12));
      const uint16_t material = target == kSvcFirstTarget ? kSvcCrystal : kSvcMaterial;
      if (s == nullptr || target == 0 || StackOrFree(material) == nullptr) return true;
      s->code = target;
      changed.push_back(s);
      TakeFromBag(material, 1, &changed);
      pushChanged();
      out->push_back({kSvcResultC, done, 0});
      return true;
    }
    case kSvcConvert: {  // {npc, row 0..1, id}: the item becomes 48721 or 48722
      if (r.size() != 16) return true;
      const uint32_t row = SvcGet(r, 4);
      Slot* s = FindUid(SvcGet(r, 8));
      if (s == nullptr || row > 1) return true;
      s->code = static_cast<uint16_t>(kSvcFirstTarget + row);
      changed.push_back(s);
      pushChanged();
      out->push_back({kSvcResultA, done, 0});
      return true;
    }
    case kSvcPaid:  // {npc, id}: half a million for the service
      if (r.size() != 12 || FindUid(SvcGet(r, 4)) == nullptr || purse < kSvcPaidPrice) return true;
      purse -= kSvcPaidPrice;
      PushMoney(out);
      out->push_back({kSvcResultB, done, 0});
      return true;
    case kSvcExchange: {  // {npc, row 0..3}: four stones and one or four crystals for the target
      if (r.size() != 8) return true;
      const uint32_t row = SvcGet(r, 4);
      if (row > 3) return true;
      const int32_t crystals = row < 2 ? 1 : 4;
      int32_t stones = 0, have = 0;
      for (const Slot& s : bag) {
        if (s.code == kSvcMaterial) stones += s.count;
        if (s.code == kSvcCrystal) have += s.count;
      }
      if (stones < 4 || have < crystals) return true;
      TakeFromBag(kSvcMaterial, 4, &changed);
      TakeFromBag(kSvcCrystal, crystals, &changed);
      AddToBag(static_cast<uint16_t>(kSvcFirstTarget + row), 1, &changed);
      pushChanged();
      out->push_back({kSvcResultC, done, 0});
      return true;
    }
    case kSvcFound: {  // {character, force, job, name[15]}: the fee, then the army with its founder
      if (r.size() != 21 || npc != services_.player || founded_ || purse < kSvcFoundingPrice) return true;
      size_t length = 0;
      while (length < 15 && r[6 + length] != 0) ++length;
      if (length == 0 || length == 15) return true;  // no name, or one without its end
      founded_ = true;
      purse -= kSvcFoundingPrice;
      PushMoney(out);
      const std::string name(r.begin() + 6, r.begin() + 6 + static_cast<std::ptrdiff_t>(length));
      out->push_back({kSvcArmyRecord, SvcFoundedArmy(services_.player, services_.playerName, r[5], name), 0});
      return true;
    }
    case kSvcFerry: {  // {shop, destination}: the fare, then the player stands at the destination
      if (r.size() != 8 || npc != services_.ferryShop) return true;
      const uint32_t index = SvcGet(r, 4);
      if (index >= services_.destinations.size()) return true;
      const ServiceHouse::Destination& d = services_.destinations[index];
      if (purse < d.fare) return true;
      purse -= d.fare;
      PushMoney(out);
      // A leg that starts and ends at the destination: a character far off its leg's start
      // jumps there.
      Bytes at = SvcWords({services_.player, static_cast<uint32_t>(d.x), static_cast<uint32_t>(d.y),
                           static_cast<uint32_t>(d.x), static_cast<uint32_t>(d.y)});
      at.insert(at.end(), {100, 0, 0});
      out->push_back({kSvcWalk, at, 0});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace testpeer
