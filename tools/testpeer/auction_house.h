#pragma once
// The sample road's auction house (directive `auction-house`): the server's side of the auction
// window, deterministic so a scenario can rely on it.
//
// Opening (4182) is answered with the warehouse (4183): one sword (entry 901) and 500 money.
// Category 1 holds nine offers (entries 101..109: potions, sent as one page of nine, so the
// window shows two pages) and category 2 two (201, 202, swords); any other category is empty
// (4185 with count 0). The player's own sales (4191) are offers 301 and 302 (category 2),
// answered as one first page (4192). Buying (4186 {category, entry}) answers 4187 with result
// 4 (sold) for an offer the house holds, which it then drops, else result 1. A sale (4188) adds
// an offer 401, 402, ... to category 1 and the own sales and answers 4189 with result 0.
// Cancelling (4193 {category, entry}) drops the own offer and answers 4194 with its id.
// Taking an item out (4190 {entry}) empties its warehouse slot; withdrawing money (4195
// {amount}) takes the amount when the warehouse holds it; both answer with the warehouse.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct AuctionPush {
  uint16_t code = 0;
  Bytes payload;
};

class AuctionHouse {
 public:
  AuctionHouse();
  static bool Handles(uint16_t code);
  std::vector<AuctionPush> OnRequest(uint16_t code, const Bytes& request);

  struct Offer {
    uint32_t category = 0, id = 0, price = 0;
    uint16_t item = 0, count = 0;
    bool own = false;
  };
  std::vector<Offer> offers;
  uint32_t warehouseItem = 901;  // 0 once taken out
  uint32_t warehouseMoney = 500;

 private:
  Bytes Warehouse() const;
  Bytes Page(uint32_t category) const;
  Bytes MySales() const;
  uint32_t nextId_ = 401;
};

// The 285-byte offer record the house sends for an offer (tests).
Bytes AuctionOfferRecord(const AuctionHouse::Offer& offer);

}  // namespace testpeer
