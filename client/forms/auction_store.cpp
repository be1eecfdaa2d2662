// The auction house's model and messages (see auction_store.h).

#include "client/forms/auction_store.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "client/pregame/login_server_list.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/windows/trade/eight_gates.h"
#include "engine/platform/byte_reader.h"

namespace {

struct AuctionModel {
  AuctionStore store;
  AuctionItem selection{};
};

std::unique_ptr<AuctionModel>& AuctionModelHolder() {
  static std::unique_ptr<AuctionModel> model;
  return model;
}

AuctionModel& AuctionModelOf() {
  auto& m = AuctionModelHolder();
  if (!m) m = std::make_unique<AuctionModel>();
  return *m;
}

AuctionSendHook g_auctionSendHook = nullptr;

struct AuctionTab {
  std::int32_t count;
  std::int32_t codes[6];
  std::int32_t captions[6];
};
constexpr AuctionTab kAuctionTabTable[kAuctionTabs] = {
    {6, {1, 2, 3, 4, 5, 6}, {21185, 21186, 21187, 21188, 21189, 21190}},
    {5, {11, 12, 13, 14, 15}, {21191, 21192, 21193, 21194, 21195}},
    {5, {21, 22, 23, 24, 25}, {21196, 21197, 21198, 21199, 21200}},
    {6, {31, 32, 33, 34, 36, 37}, {21201, 21202, 21203, 21204, 21206, 21190}},
    {6, {41, 42, 43, 44, 45, 46}, {21287, 21288, 21289, 21290, 21291, 21292}},
    {2, {0, 0}, {21207, 21208}},
    {0, {}, {}},
};

constexpr std::int32_t kAuctionDays[3] = {1, 3, 7};
constexpr std::int32_t kAuctionFees[3] = {30000, 50000, 100000};
constexpr std::size_t kAuctionEntryBytes = sizeof(AuctionItem);
constexpr std::size_t kAuctionSaleBytes = 4 + sizeof(AuctionItem);

bool AuctionIsCategoryList(std::uint32_t code) { return code < static_cast<std::uint32_t>(kAuctionCategoryLists); }

void AuctionRemoveFirst(std::vector<AuctionItem>& list, std::uint32_t entryId) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->entryId == entryId) {
      list.erase(it);
      return;
    }
}

// A fixed text field ends inside the field whatever arrived.
template <std::size_t N>
void AuctionTerminateField(char (&field)[N]) {
  field[N - 1] = '\0';
}
void AuctionTerminateTexts(AuctionItem& item) {
  AuctionTerminateField(item.textSecond);
  AuctionTerminateField(item.textFirst);
  AuctionTerminateField(item.name);
}

AuctionItem ReadAuctionItem(ByteReader& r) {
  AuctionItem item{};
  r.Bytes(&item, sizeof item);
  AuctionTerminateTexts(item);
  return item;
}

void AuctionShowResult(std::int32_t base, std::uint8_t result) {
  if (result <= 5) Win_Chat_ShowSystemMessageId(base + result);
}

AuctionRequest AuctionMakeRequest(std::int32_t code, std::size_t size, bool serial) {
  AuctionRequest r;
  r.code = code;
  r.serial = serial;
  r.bytes.assign(size, 0);
  return r;
}

}  // namespace

AuctionStore& Auction_Store() { return AuctionModelOf().store; }
AuctionItem& Auction_Selection() { return AuctionModelOf().selection; }
void Auction_ResetStore() { AuctionModelHolder().reset(); }

// ---- categories and rules ----

std::int32_t Auction_CategoryCount(std::int32_t tab) { return tab >= 0 && tab < kAuctionTabs ? kAuctionTabTable[tab].count : 0; }

std::int32_t Auction_CategoryCode(std::int32_t tab, std::int32_t button) {
  if (tab < 0 || tab > 4 || button < 0 || button >= kAuctionTabTable[tab].count) return 0;
  return kAuctionTabTable[tab].codes[button];
}

std::int32_t Auction_CategoryCaption(std::int32_t tab, std::int32_t button) {
  if (tab < 0 || tab >= kAuctionTabs || button < 0 || button >= kAuctionTabTable[tab].count) return 0;
  return kAuctionTabTable[tab].captions[button];
}

bool Auction_PointsMode() { return (State_GetServerFlags() & 1u) != 0; }
std::uint32_t Auction_PriceLimit() { return Auction_PointsMode() ? 200000u : 1500000000u; }
std::int32_t Auction_Days(std::int32_t option) { return option >= 0 && option < 3 ? kAuctionDays[option] : 0; }
std::int32_t Auction_Fee(std::int32_t option) { return option >= 0 && option < 3 ? kAuctionFees[option] : 0; }

// ---- store operations ----

std::uint32_t Auction_FindCategory(std::uint32_t entryId) {
  AuctionStore& s = Auction_Store();
  for (std::int32_t c = 1; c < kAuctionCategoryLists; ++c)
    for (const AuctionItem& item : s.lists[c])
      if (item.entryId == entryId) return static_cast<std::uint32_t>(c);
  return 0;
}

void Auction_InsertOrUpdate(std::int32_t list, const AuctionItem& item) {
  if (list < 0 || list > kAuctionMySales) return;
  std::vector<AuctionItem>& l = Auction_Store().lists[list];
  for (AuctionItem& existing : l)
    if (existing.entryId == item.entryId) {
      existing = item;
      return;
    }
  l.push_back(item);
}

void Auction_RemoveEverywhere(std::uint32_t entryId) {
  AuctionStore& s = Auction_Store();
  for (std::int32_t c = 0; c <= kAuctionMySales; ++c) AuctionRemoveFirst(s.lists[c], entryId);
}

bool Auction_AddFavourite(const AuctionItem& item) {
  if (item.entryId == 0) return false;
  std::vector<AuctionItem>& fav = Auction_Store().lists[kAuctionFavourites];
  for (const AuctionItem& f : fav)
    if (f.entryId == item.entryId) return false;
  fav.push_back(item);
  return true;
}

void Auction_RemoveFavourite(std::uint32_t entryId) { AuctionRemoveFirst(Auction_Store().lists[kAuctionFavourites], entryId); }

void Auction_FilterKeyword(std::int32_t category, const char* keyword) {
  if (category <= 0 || category >= kAuctionCategoryLists || keyword == nullptr) return;
  const std::string_view key(keyword);
  std::vector<AuctionItem>& l = Auction_Store().lists[category];
  std::stable_partition(l.begin(), l.end(), [key](const AuctionItem& item) {
    return std::string_view(item.name, ::strnlen(item.name, sizeof item.name)).find(key) != std::string_view::npos;
  });
}

void Auction_SelectRow(const AuctionItem& item) {
  AuctionItem& sel = Auction_Selection();
  if (sel.entryId == item.entryId)
    sel = AuctionItem{};
  else
    sel = item;
}

void Auction_CheckOwner() {
  AuctionStore& s = Auction_Store();
  const char* name = World_GetPlayerName();
  if (name == nullptr) name = "";
  const std::int32_t server = Login_GetServerId();
  if (::strncasecmp(name, s.ownerName, sizeof s.ownerName) == 0 && server == s.ownerServer) return;
  std::memset(s.ownerName, 0, sizeof s.ownerName);
  std::strncpy(s.ownerName, name, sizeof s.ownerName - 1);
  s.ownerServer = server;
  for (std::int32_t c = 0; c <= kAuctionMySales; ++c) s.lists[c].clear();
}

// ---- replies ----

bool Auction_DecodeWarehouse(const std::uint8_t* payload, std::int32_t length, AuctionWarehouseReply* out) {
  if (!Net_LengthFits(payload, length, 10, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  r.Skip(4);
  const std::uint32_t money = r.U32();
  const std::int32_t count = std::min<std::int32_t>(r.U16(), kAuctionWarehouseSlots);
  if (!Net_LengthFits(payload, length, 10 + kAuctionEntryBytes * static_cast<std::size_t>(count), false)) return false;
  *out = AuctionWarehouseReply{};
  out->money = money;
  out->count = count;
  for (std::int32_t j = 0; j < count; ++j) out->items[j] = ReadAuctionItem(r);
  return r.ok();
}

bool Auction_DecodeSellResult(const std::uint8_t* payload, std::int32_t length, AuctionSellReply* out) {
  if (!Net_LengthFits(payload, length, 294, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  *out = AuctionSellReply{};
  out->category = r.U32();
  r.Skip(4);
  out->result = r.U8();
  AuctionItem& item = out->item;
  item.entryId = r.U32();
  r.Skip(10);
  r.Bytes(item.textSecond, sizeof item.textSecond);
  r.Bytes(item.textFirst, sizeof item.textFirst);
  item.price = r.U32();
  item.timeStamp = r.U32();
  r.Bytes(item.name, sizeof item.name);
  r.Bytes(item.item, sizeof item.item);
  AuctionTerminateTexts(item);
  return r.ok();
}

bool Auction_DecodePage(const std::uint8_t* payload, std::int32_t length, AuctionPageReply* out) {
  if (!Net_LengthFits(payload, length, 14, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  r.Skip(2);
  const std::uint16_t first = r.U16();
  const std::uint16_t count = r.U16();
  r.Skip(4);
  const std::uint32_t category = r.U32();
  if (!Net_LengthFits(payload, length, 14 + kAuctionEntryBytes * count, false)) return false;
  *out = AuctionPageReply{};
  out->firstPage = first;
  out->category = category;
  out->items.reserve(count);
  for (std::uint16_t k = 0; k < count; ++k) out->items.push_back(ReadAuctionItem(r));
  return r.ok();
}

bool Auction_DecodeBuyResult(const std::uint8_t* payload, std::int32_t length, AuctionBuyReply* out) {
  if (!Net_LengthFits(payload, length, 13, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  r.Skip(4);
  out->entryId = r.U32();
  r.Skip(4);
  out->result = r.U8();
  return r.ok();
}

bool Auction_DecodeMySales(const std::uint8_t* payload, std::int32_t length, AuctionSalesReply* out) {
  if (!Net_LengthFits(payload, length, 10, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  r.Skip(2);
  const std::uint16_t first = r.U16();
  const std::uint16_t count = r.U16();
  r.Skip(4);
  if (!Net_LengthFits(payload, length, 10 + kAuctionSaleBytes * count, false)) return false;
  *out = AuctionSalesReply{};
  out->firstPage = first;
  out->sales.reserve(count);
  for (std::uint16_t k = 0; k < count; ++k) {
    AuctionSale sale;
    sale.category = r.U32();
    sale.item = ReadAuctionItem(r);
    out->sales.push_back(sale);
  }
  return r.ok();
}

bool Auction_DecodeCancelResult(const std::uint8_t* payload, std::int32_t length, std::uint32_t* entryId) {
  if (!Net_LengthFits(payload, length, 16, false)) return false;
  *entryId = LoadLe32(payload + 12);
  return true;
}

void Auction_ApplyWarehouse(const AuctionWarehouseReply& r) {
  AuctionStore& s = Auction_Store();
  for (std::int32_t j = 0; j < kAuctionWarehouseSlots; ++j) s.warehouse[j] = j < r.count ? r.items[j] : AuctionItem{};
  s.warehouseMoney = r.money;
}

void Auction_ApplySellResult(const AuctionSellReply& r) {
  AuctionShowResult(21268, r.result);
  if (r.item.entryId == 0 || !AuctionIsCategoryList(r.category)) return;
  Auction_InsertOrUpdate(static_cast<std::int32_t>(r.category), r.item);
}

void Auction_ApplyPage(const AuctionPageReply& r) {
  if (!AuctionIsCategoryList(r.category)) return;
  std::vector<AuctionItem>& l = Auction_Store().lists[r.category];
  if (r.items.empty() || r.firstPage == 1) l.clear();
  for (const AuctionItem& item : r.items) Auction_InsertOrUpdate(static_cast<std::int32_t>(r.category), item);
}

void Auction_ApplyBuyResult(const AuctionBuyReply& r) {
  if (r.result == 4) Auction_RemoveEverywhere(r.entryId);
  AuctionShowResult(21274, r.result);
}

void Auction_ApplyMySales(const AuctionSalesReply& r) {
  if (r.sales.empty()) return;
  AuctionStore& s = Auction_Store();
  if (r.firstPage == 1) s.lists[kAuctionMySales].clear();
  for (const AuctionSale& sale : r.sales) {
    s.lists[kAuctionMySales].push_back(sale.item);
    if (AuctionIsCategoryList(sale.category)) Auction_InsertOrUpdate(static_cast<std::int32_t>(sale.category), sale.item);
  }
}

void Auction_ApplyCancelResult(std::uint32_t entryId) {
  Auction_RemoveEverywhere(entryId);
  Win_Chat_ShowSystemMessageId(21286);
}

// ---- requests ----

AuctionRequest Auction_EncodeOpen() { return AuctionMakeRequest(4182, 8, true); }
AuctionRequest Auction_EncodeMallOpen() { return AuctionMakeRequest(3219, 4, true); }

AuctionRequest Auction_EncodeQuery(std::uint32_t category) {
  AuctionRequest r = AuctionMakeRequest(4184, 12, false);
  StoreLe32(r.bytes.data() + 8, category);
  return r;
}

AuctionRequest Auction_EncodeQueryMySales() { return AuctionMakeRequest(4191, 8, false); }

AuctionRequest Auction_EncodeBuy(std::uint32_t category, std::uint32_t entryId) {
  AuctionRequest r = AuctionMakeRequest(4186, 59, true);
  StoreLe32(r.bytes.data(), category);
  StoreLe32(r.bytes.data() + 4, entryId);
  return r;
}

AuctionRequest Auction_EncodeSell(std::uint8_t days, std::uint32_t price, std::uint32_t bagSlot,
                                  const std::uint8_t* serialWords, std::uint16_t count) {
  AuctionRequest r = AuctionMakeRequest(4188, 290, false);
  std::uint8_t* b = r.bytes.data();
  b[8] = days;
  StoreLe32(b + 59, price);
  StoreLe32(b + 90, bagSlot);
  if (serialWords != nullptr) std::memcpy(b + 94, serialWords, 8);
  StoreLe16(b + 102, count);
  return r;
}

AuctionRequest Auction_EncodeTakeItem(std::uint32_t entryId) {
  AuctionRequest r = AuctionMakeRequest(4190, 13, false);
  StoreLe32(r.bytes.data() + 8, entryId);
  return r;
}

AuctionRequest Auction_EncodeCancelSale(std::uint32_t category, std::uint32_t entryId) {
  AuctionRequest r = AuctionMakeRequest(4193, 16, true);
  StoreLe32(r.bytes.data() + 8, category);
  StoreLe32(r.bytes.data() + 12, entryId);
  return r;
}

AuctionRequest Auction_EncodeWithdraw(std::uint32_t amount) {
  AuctionRequest r = AuctionMakeRequest(4195, 12, false);
  StoreLe32(r.bytes.data() + 8, amount);
  return r;
}

// The eight gates' timer sends the same request: one encoder for both.
AuctionRequest Auction_EncodeUseSpecialItem() {
  AuctionRequest r = AuctionMakeRequest(kMsgUseSpecialItem, 0, true);
  const auto bytes = Win_EightGates_EncodeUseSpecialItem();
  r.bytes.assign(bytes.begin(), bytes.end());
  return r;
}

void Auction_Send(const AuctionRequest& request) {
  if (g_auctionSendHook != nullptr) {
    g_auctionSendHook(request);
    return;
  }
  const std::uint32_t serial = request.serial ? Net_NextSerial() : 0;
  Net_SendMessage(0, serial, request.code, request.bytes.data(), static_cast<int>(request.bytes.size()), 0);
}

void Auction_SetSendHook(AuctionSendHook hook) { g_auctionSendHook = hook; }
