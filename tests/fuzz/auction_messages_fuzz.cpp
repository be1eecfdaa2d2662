// Arbitrary bytes through the auction replies' decoders and what each does to the store. The
// first byte picks the reply; a decoded page or sales list never holds more records than its
// payload carries, the warehouse never more than ten, and every text ends inside its field.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/forms/auction_store.h"

namespace {

void AuctionFuzzCheckTexts(const AuctionItem& a) {
  if (a.name[sizeof a.name - 1] != 0 || a.textFirst[sizeof a.textFirst - 1] != 0 ||
      a.textSecond[sizeof a.textSecond - 1] != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t* p = data + 1;
  const auto n = static_cast<std::int32_t>(size - 1);
  switch (data[0] % 6) {
    case 0: {
      AuctionWarehouseReply r;
      if (!Auction_DecodeWarehouse(p, n, &r)) break;
      if (r.count < 0 || r.count > kAuctionWarehouseSlots || 10 + 285 * static_cast<std::size_t>(r.count) > size - 1)
        __builtin_trap();
      for (const AuctionItem& a : r.items) AuctionFuzzCheckTexts(a);
      Auction_ApplyWarehouse(r);
      break;
    }
    case 1: {
      AuctionSellReply r;
      if (!Auction_DecodeSellResult(p, n, &r)) break;
      AuctionFuzzCheckTexts(r.item);
      Auction_ApplySellResult(r);
      break;
    }
    case 2: {
      AuctionPageReply r;
      if (!Auction_DecodePage(p, n, &r)) break;
      if (14 + 285 * r.items.size() > size - 1) __builtin_trap();
      for (const AuctionItem& a : r.items) AuctionFuzzCheckTexts(a);
      Auction_ApplyPage(r);
      break;
    }
    case 3: {
      AuctionBuyReply r;
      if (Auction_DecodeBuyResult(p, n, &r)) Auction_ApplyBuyResult(r);
      break;
    }
    case 4: {
      AuctionSalesReply r;
      if (!Auction_DecodeMySales(p, n, &r)) break;
      if (10 + 289 * r.sales.size() > size - 1) __builtin_trap();
      Auction_ApplyMySales(r);
      break;
    }
    default: {
      std::uint32_t id = 0;
      if (Auction_DecodeCancelResult(p, n, &id)) Auction_RemoveEverywhere(id);
      break;
    }
  }
  // The store stays bounded however many pages arrive.
  if (Auction_Store().lists[kAuctionMySales].size() > 4096) Auction_ResetStore();
  return 0;
}
