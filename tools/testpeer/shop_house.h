#pragma once
// The NPC services of the sample road (directive `shop-house`): the server's side of the shop
// entrance, the bank store, the friend roster and the resurrection, deterministic so a scenario
// can rely on it.
//
// Choosing the village chief's third answer (3093 with step 15) is answered with the bank's
// entrance (4073 {service type 4, shop 1}). The entrance's bank option (3089 {1}) opens the own
// bank (4088 {1, 1}), its army-store option (3089 {0}) the army store (4088 {0, 1}); the army
// store's request (3074) gets an empty store (4075). An item move (3067) is carried out on the
// house's copy of the first character's bag (slot 0: five potions), bank and army store and
// answered slot by slot (4067, source first); a money move (3075) answers the new purse and
// bank (4076 kind 0, then kind 1; the purse starts at 1000, the bank at 0). Asking for the
// friend list (3069) is answered with two friends (one online on stage 1) and one black-list
// name (4071, 2644 bytes, no partner); the town resurrection (3020) with 4016 for the id.
//
// The bag window's requests work on the same copy of the bag (and an equipment copy): a move or
// swap (3022) and an equip (3046) are answered with both slots (4029), a drop (3082) with the
// slot (4096), a sort (3284) and a batch discard (3302) with the whole bag (4068), a use (3190)
// takes one from the slot's count (4080), and the Alt-key table (3112) comes back as the
// server's copy (4097). The assistant's sale of a bag slot (3313) empties the slot (4096) and
// adds one to the purse a piece (4030); its purchases at the supply shop (3191 to shop 51) buy
// shop 51's wares as the village shop's are bought. Items keep their unique ids through moves (the world entry's bag
// patches give slot s the id 0x1000 + s).
//
// The village shop, the exchange cart and the passer-by's trade (shop_house_trade.cpp): the
// chief's fourth answer (step 16) asks which; its first (3093 with step 18) opens the village
// shop's entrance (4048 {0, 3}) and
// its goods (4028: potions, the sword, arrows; buy rate 100, sell rate 50); a purchase (3191,
// the statue shop's too) and a sale (3192) are carried out on the bag and the purse and answered
// with the money (4030) and each changed slot (4096). Its second (step 17) sends a
// cart of two offers, each for three potions a piece (4210); buying it (4211) takes the potions
// and the money and answers the money and the whole bag (4030, 4068). Asking the passer-by to
// trade (3030) makes it ask back (4032); accepting (3031) starts the trade (4033); the player's
// offer (3033) is met by the passer-by's (4035: ten arrows and 200 money) and the confirm (3035)
// carries both out (4037 with the new bag and money).
//
// The passer-by keeps a selling stall (shop_house_stall.cpp): a stall peek (3124) for it is
// answered with its sign (4106, the stall's name), a visit (3120) with its contents (4102:
// twenty arrows at 10 each and two swords at 40; it also wants up to ten potions at 8 each).
// Buying (3122) and selling to its wanted list (3123) are carried out on the bag and the purse
// and answered with each changed slot (4096), the money (4030) and the stall's new contents
// (4102). The road's player stall keeper (kRoadStallKeeperId) keeps the same stall under its own
// name. Publishing an own stall (3117) is answered with its contents (4102: the bag items the
// entries name, with their prices and quantities).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/mail_house.h"
#include "tools/testpeer/peer_codec.h"
#include "tools/testpeer/world_entry.h"

namespace testpeer {

// The NPC services of the road's services mode (directive `service-house`, shop_house_services.cpp):
// talking with the service NPC opens its entrance of kind 3 (4050 {3, serviceShop}) and sends its
// goods list (4028 kind 3: the goods at rate 10, the bag's cards at sell rate 50), talking with
// the ferryman his entrance of kind 6 (4073 {11, ferryShop}). On the house's copy of the bag and
// purse: goods under a name (3097) bought for their price, paying by level (3098) a coin a card,
// renaming (3143) 100, levelling (3099: the card becomes the target for one refining stone, or a
// soul crystal for 48721), converting (3100: the item becomes 48721 or 48722), the paid service
// (3101) 500,000, the exchange (3102: four stones and one crystal, four for rows 2 and 3, for
// 48721 + row); each answered with the changed slots (4096), the money (4030) and the result
// (4130 for goods, paying and converting, 4131 for renaming and the paid service, 4132 for
// levelling and the exchange; {npc, 3}). The ferry (3158 {ferryShop, i}) takes destination i's
// fare and puts the player there (4008, a leg that starts and ends at the destination). Army
// founding (3133 {player, force, job, name}) takes 100,000 and answers the new army's record
// (4118: army 7101 of level 1 under the typed name, the founder its leader and one member), once.
// Requests of other sizes, unknown ids, unnamed armies and too little money get no answer.
struct ServiceHouse {
  uint32_t serviceNpc = 0, ferryNpc = 0, player = 0;
  std::string playerName;
  uint32_t serviceShop = 61, ferryShop = 62;
  uint32_t money = 0;
  struct Good {
    uint16_t code;
    uint32_t price;
  };
  std::vector<Good> goods = {{2200, 1}, {2201, 500}};
  struct Destination {
    uint32_t fare;
    int32_t x, y;
  };
  std::vector<Destination> destinations = {{100, 8 * 64 + 32, 8 * 64 + 32},  {200, 9 * 64 + 32, 8 * 64 + 32},
                                           {300, 10 * 64 + 32, 8 * 64 + 32}, {400, 11 * 64 + 32, 8 * 64 + 32},
                                           {500, 12 * 64 + 32, 8 * 64 + 32}, {600, 13 * 64 + 32, 8 * 64 + 32},
                                           {700, 14 * 64 + 32, 8 * 64 + 32}};
};

struct ShopPush {
  uint16_t code = 0;
  Bytes payload;
  uint32_t serial = 0;
};

class ShopHouse {
 public:
  ShopHouse();
  std::vector<ShopPush> OnRequest(uint16_t code, uint32_t serial, const Bytes& request);
  // Opens the services (nothing without an NPC): the purse becomes the house's money and the
  // bag the first character's bag as the world entry sends it.
  void OpenServices(const ServiceHouse& services, const std::vector<BagPatch>& bagOfFirst);

  struct Slot {
    uint16_t code = 0, count = 0;
    uint32_t uid = 0;
    uint16_t soldierLevel = 0;  // a soldier sent back into the bag: its level (its item never stacks)
    uint32_t busy = 0;          // the in-use word (a card whose soldier serves)
  };
  // Puts `count` of an item into the bag (its stack or a free slot) and answers each changed
  // slot (4096): what the server gives outside a shop, such as a fight's reward.
  std::vector<ShopPush> GiveToBag(uint16_t code, int32_t count);

  Slot bag[200], bank[208], store[100], equip[32];
  uint32_t purse = 1000, banked = 0;
  MailHouse mail;  // the bank entrance's mail options

 private:
  Slot* At(int32_t container, int32_t slot);
  Bytes Entry(int32_t container, int32_t slot);
  // The bag window's requests (shop_house_bag.cpp); false when the code is not one of them.
  bool OnBagRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out);
  Bytes BagRecord(const Slot& s) const;
  Bytes BagEntry(int32_t container, int32_t slot);
  // The shop, the cart and the trade (shop_house_trade.cpp); false when the code is not theirs.
  bool OnTradeRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out);
  // The crafting shop's entrance and synthesis (shop_house_craft.cpp); false when the request
  // is not theirs.
  bool OnCraftRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out);
  // The crafting shop's alchemy answers (shop_house_alchemy.cpp); false when the code is not 3280.
  bool OnAlchemyRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out);
  // Takes `need` of an item from the bag's stacks, and adds `count` of one to a stack or a free
  // slot; each slot touched is noted in `changed` (shop_house_craft.cpp).
  void TakeFromBag(uint16_t code, int32_t need, std::vector<const Slot*>* changed);
  void AddToBag(uint16_t code, int32_t count, std::vector<const Slot*>* changed);
  Slot* FindUid(uint32_t uid);
  Slot* StackOrFree(uint16_t code);
  void PushSlot(const Slot* s, std::vector<ShopPush>* out);
  void PushMoney(std::vector<ShopPush>* out);
  // The NPC services (shop_house_services.cpp); false when the request is not theirs.
  bool OnServiceRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out);
  ServiceHouse services_;
  bool founded_ = false;  // the player founded an army (one a run)
  // The passer-by's stall (shop_house_stall.cpp); false when the code is not the stall's.
  bool OnStallRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out);
  struct StallGood {
    uint16_t code = 0, count = 0;
    uint32_t uid = 0, price = 0;
    bool wanted = false;
  };
  StallGood stall_[3] = {{1020, 20, 0x3000, 10, false}, {1001, 2, 0x3001, 40, false}, {1010, 10, 0x3002, 8, true}};
  // The stall's contents under the name of its keeper (the passer-by or the stall keeper, who
  // show the same goods); a purchase answers with the stall last visited (0: none yet, the
  // passer-by's).
  Bytes StallData(uint32_t keeper) const;
  // The player's own stall as published (3117), for the running-stall window.
  Bytes OwnStallData(const Bytes& setup) const;
  uint32_t stallKeeper_ = 0;
  uint32_t nextUid_ = 0x2000;
  struct OfferPlace {
    uint32_t uid = 0;
    uint16_t count = 0;
  } offer_[18];
  uint32_t offerMoney_ = 0;
  bool trading_ = false;
  std::uint32_t tradePartner_ = 0;  // who the running trade is with
  // The item mall (shop_house_mall.cpp): opening (3219) is answered with the quotas (3262), the
  // storage request (3221) with the storage box (4166: three potions from the passer-by and ten
  // arrows); a purchase for oneself (3220) puts its quantity into the bag (4096), a gift
  // changes nothing; taking from storage (3223) moves the goods into the named empty bag slot
  // (4096, then the new 4166). False when the code is not the mall's.
  bool OnMallRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out);
  struct MallGood {
    uint32_t id = 0;
    uint16_t code = 0, count = 0;
    std::string sender;
  };
  std::vector<MallGood> mallStorage_ = {{0x5001, 1010, 3, "路人"}, {0x5002, 1020, 10, ""}};
  Bytes MallStorageMessage() const;
  friend std::string SampleRoadMallFullStorageText();  // a fuller box in the same layout
};

// The 4071 payload the house sends (tests).
Bytes SampleFriendList();

}  // namespace testpeer
