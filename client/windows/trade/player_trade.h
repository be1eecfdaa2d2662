#pragma once
// Player trade: the server opens a pair of windows on both clients. Menu 11 shows the partner's
// offer at the top and the own offer with the own money below (offer, confirm, cancel); menu 12
// is the trade bag, a private copy of the own bag from which the player moves items into the
// offer (the real bag is untouched until the server's result). Each side locks its offer by
// sending it (3033), then confirms (3035); closing either window, Esc or the cancel buttons send
// one cancel (3034) at most. While menu 11 is open the client state flag 0x100000 blocks every
// item use. The handlers of 4032-4037 check their lengths first. Main thread only.

#include <cstdint>

struct CarriedItem;
struct MessageHeader;

inline constexpr std::int32_t kMsgTradeRequested = 4032, kMsgTradeStart = 4033, kMsgTradeAnswer = 4034,
                              kMsgTradePartnerOffer = 4035, kMsgTradeEnd = 4036, kMsgTradeDone = 4037;
inline constexpr std::int32_t kMsgTradeAccept = 3031, kMsgTradeRefuse = 3032, kMsgTradeOffer = 3033,
                              kMsgTradeCancel = 3034, kMsgTradeConfirm = 3035;
inline constexpr std::int32_t kTradePlaces = 18;
inline constexpr std::uint32_t kTradeStateFlag = 0x100000;

#pragma pack(push, 1)
struct MsgTradeOfferRecord {  // 3033
  std::uint8_t uids[kTradePlaces][8];
  std::uint16_t counts[kTradePlaces];
  std::int32_t money;
};
struct MsgTradeAnswerRecord {  // 3031, 3032
  std::int32_t partner;
  std::int32_t busy;
  std::uint8_t zero[12];
};
#pragma pack(pop)
static_assert(sizeof(MsgTradeOfferRecord) == 184 && sizeof(MsgTradeAnswerRecord) == 20);

void* Win_TradeSelf_Open(void* arg);
void* Win_TradePartner_Open(void* arg);
// The registry's close functions of menus 11 and 12.
void Win_TradeSelf_Close(void* instance);
void Win_TradePartner_Close(void* instance);

// Whether an item may go into an offer.
bool Win_Trade_ItemTradeable(const CarriedItem* item);
// The offers and the trade bag (tests and the probe).
CarriedItem* Win_Trade_OwnOffer(std::int32_t place);
CarriedItem* Win_Trade_PartnerOffer(std::int32_t place);
CarriedItem* Win_Trade_BagCopy(std::int32_t slot);
std::int32_t Win_Trade_PartnerMoney();
char* Win_Trade_MoneyText();
// The stored partner's character id (0 none).
std::int32_t Win_Trade_PartnerId();
bool Win_Trade_CancelSent();
// The refused-names line of an offer check: the display names joined with ",", whole names only
// within `size` bytes; answers how many were refused.
std::int32_t Win_Trade_RefusedNames(char* out, std::size_t size);
// The trade bag's cell `slot` into the own offer (as a click on it does).
void Win_Trade_TakeFromBag(std::int32_t slot);
// The offer button's step (menu 11 pressed id 12).
void Win_Trade_Offer();

int MsgTradeRequested(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgTradeStart(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgTradeAnswer(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgTradePartnerOffer(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgTradeEnd(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgTradeDone(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

void Win_PlayerTrade_RegisterWindows();
void Win_Trade_ResetState();
