// The player trade on real windows (menus 11 and 12) and the game state: the money check of the
// offer, an offered item taken back whole into the trade bag, and both windows taking input
// again when the number entry asking an amount closes or is replaced without an answer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/number_entry.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/shell/input_state.h"
#include "client/tables/client_flags.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/player_trade.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/world_requests.h"
#include "engine/objects/controls.h"
#include "engine/platform/errors.h"
#include "engine/platform/input.h"
#include "tests/client/windows/trade/request_recorder.h"
#include "tests/client/world/chat_support.h"

namespace {

using tradetest::PutBagItem;
using tradetest::Sent;

// Drives the trade by calling the message handlers and window functions directly and then running
// frames, because the windows react to a press or a closed entry only when a frame runs. SetUp
// builds a trade with character 77 over a bag of five potions and one ring, and keeps the two
// window objects for the tests. Results are read from three places: the offer and bag copies of
// the trade state, the payloads that request_recorder.h collects in Sent(), and g_ptSent where the
// header's serial matters. State is global, so SetUp and TearDown both reset it.
constexpr std::int32_t kPtPotion = 1010, kPtRing = 1020;
// The list number ClickOwnPlace hands to OnCell, so the click lands in the player's own offered
// items.
constexpr std::int32_t kPtOwnList = 2;

// Copies the four bytes out instead of casting the pointer, so the offset needs no alignment.
// There is no bounds check: the caller must know that at + 4 lies within the payload.
std::int32_t PtWord(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// Reads the same two bytes at offset 12 that PutBagItem fills. The tests take a count of 0 in the
// bag copy to mean that the stack has left it.
std::int32_t PtCountOf(const CarriedItem* c) {
  std::uint16_t v = 0;
  std::memcpy(&v, c->raw + 12, 2);
  return v;
}
// The code is the first two bytes of the record; 0 stands for an empty place.
std::int32_t PtCodeOf(const CarriedItem* c) {
  std::uint16_t v = 0;
  std::memcpy(&v, c->raw, 2);
  return v;
}

// The requests with the serial of their header.
struct PtSent {
  std::uint32_t serial;
  int code;
  std::vector<std::uint8_t> bytes;
};
// The fixture does not clear this list, so a test that installs RecordPtSend has to clear it
// first.
std::vector<PtSent> g_ptSent;
// Copies the payload, so a record stays readable after the sender's buffer is gone.
std::int32_t RecordPtSend(std::uint32_t serial, int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_ptSent.push_back({serial, code, std::vector<std::uint8_t>(p, p + length)});
  return 1;
}

class PlayerTrade : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tradetest::StartTradeTest(160));
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(1);  // the test game has no item icons to report
    // Both items have type 0, so it is the count in the bag, five against one, that decides
    // whether an amount is asked.
    for (const auto& [code, type] : {std::pair{kPtPotion, 0u}, std::pair{kPtRing, 0u}}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      r.type = type;
      Tbl_PutItemRecord(r);
    }
    Win_Trade_ResetState();
    Hud_ResetDrag();
    // The ids 0x1000 and 0x1001 are what the offer request carries later, so the tests can tell
    // the two items apart in its bytes.
    PutBagItem(0, kPtPotion, 5, 0x1000);
    PutBagItem(1, kPtRing, 1, 0x1001);
    // The server opens both windows for a partner (each takes its serial as it opens).
    Net_SetSerialCounter(100);
    std::vector<std::uint8_t> partner(1634, 0);
    const std::int32_t id = 77;
    // Id 77 at offset 8 makes this character the partner; a later partner offer has to start with
    // the same id to be taken.
    std::memcpy(partner.data() + 8, &id, 4);
    std::memcpy(partner.data() + 41, "Ann", 3);
    MsgTradeStart(partner.data(), static_cast<int>(partner.size()), 0, nullptr);
    self_ = Menu_Get(MenuId_TradeOwn);
    bag_ = Menu_Get(MenuId_TradePartner);
    ASSERT_NE(self_, nullptr);
    ASSERT_NE(bag_, nullptr);
    Frames(3);
    // Drops whatever was sent while the windows opened, so a test counts only its own requests.
    Sent().clear();
  }
  // The serial hook goes first, so nothing sent during the clean-up reaches g_ptSent.
  // StopTradeTest comes after the trade's own resets because it frees the game state.
  void TearDown() override {
    Msg_SetRequestSerialSendHook(nullptr);
    Net_Disconnect();
    Hud_ResetDrag();
    Win_Trade_ResetState();
    tradetest::StopTradeTest();
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(0);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  // Frames that take the keys typed since the last one, as the client's loop does.
  static void InputFrames(int n) {
    // The order matters: key states are updated first, then the input is taken from them, and only
    // then does the frame let the windows see it.
    for (int i = 0; i < n; ++i) {
      Plat_UpdateKeyStates();
      App_UpdateInput();
      qvtest::HudFrame();
    }
  }
  void ClickOwnPlace(std::int32_t place) {
    TradeWindow* body = Trade_GetWindow(self_);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // expectations still run.
    ASSERT_NE(body, nullptr);
    WindowRef ref(self_, body);
    body->OnCell(ref, kPtOwnList, place, ElementEvent_Click);
  }
  // Answers the open number entry with its preset (OK).
  static void AnswerAmount() {
    SceneObject* entry = Menu_Get(MenuId_NumberEntry);
    ASSERT_NE(entry, nullptr);
    // A button press is imitated by making the window inactive and writing the button's number
    // into pressed(). The frames before it let the entry settle, and the two after it let the
    // entry handle the press and hand over the amount.
    Frames(3);
    Obj_SetActive(entry, 0);
    ElementView(entry).pressed() = 1;
    Frames(2);
  }
  std::vector<std::vector<std::uint8_t>> Offers() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& [code, bytes] : Sent())
      if (code == kMsgTradeOffer) out.push_back(bytes);
    return out;
  }
  SceneObject* self_ = nullptr;
  SceneObject* bag_ = nullptr;
};

// The typed number is first cut to 2,000,000,000 and then compared with the money. "9999999999" is
// therefore refused with 1,999,999,999 coins, one short of the cap, and offered as 2,000,000,000
// when the player has exactly that.
TEST_F(PlayerTrade, TheOfferNeverCarriesMoreMoneyThanThePlayerHas) {
  chattest::TextTable texts({{20038, "not enough money"}});
  ASSERT_TRUE(texts.ok());
  struct Case {
    const char* typed;
    std::uint32_t money;
    std::int32_t offered;  // -1: refused
  } cases[] = {{"500", 499, -1},
               {"9999999999", 1999999999, -1},
               {"500", 500, 500},
               {"9999999999", 2000000000, 2000000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " with " + std::to_string(c.money));
    // Without this the offer of an earlier case would be counted again.
    Sent().clear();
    std::strcpy(Win_Trade_MoneyText(), c.typed);
    World_SetPlayerMoney(c.money);
    Win_Trade_Offer();
    const auto offers = Offers();
    if (c.offered < 0) {
      EXPECT_TRUE(offers.empty());
      // Must stop here on an empty list, because back() on an empty vector is undefined.
      ASSERT_FALSE(chattest::Texts().empty());
      EXPECT_EQ(chattest::Texts().back(), "not enough money");
      continue;
    }
    ASSERT_EQ(offers.size(), 1u);
    // The money is the last field of the 184 bytes, at 180 to 183.
    ASSERT_EQ(offers[0].size(), 184u);
    EXPECT_EQ(PtWord(offers[0], 180), c.offered);
    Win_Trade_ResetState();  // the offer is locked now: start the next case afresh
    Menu_Close(MenuId_TradeOwn);
    Frames(2);
    std::vector<std::uint8_t> partner(1634, 0);
    MsgTradeStart(partner.data(), static_cast<int>(partner.size()), 0, nullptr);
    // The start message has opened the trade anew, so the stored window pointers are looked up
    // again.
    self_ = Menu_Get(MenuId_TradeOwn);
    bag_ = Menu_Get(MenuId_TradePartner);
    ASSERT_NE(self_, nullptr);
    Frames(3);
  }
}

// The click needs no number entry even for a stack of five, although offering that stack did.
TEST_F(PlayerTrade, ClickingAnOfferedItemReturnsItsWholeCountToTheTradeBag) {
  Win_Trade_TakeFromBag(0);  // five potions: the number entry asks how many
  AnswerAmount();
  Win_Trade_TakeFromBag(1);  // one ring goes at once
  ASSERT_EQ(PtCodeOf(Win_Trade_OwnOffer(0)), kPtPotion);
  ASSERT_EQ(PtCountOf(Win_Trade_OwnOffer(0)), 5);
  ASSERT_EQ(PtCodeOf(Win_Trade_OwnOffer(1)), kPtRing);
  ASSERT_EQ(PtCountOf(Win_Trade_BagCopy(0)), 0);
  ASSERT_EQ(PtCountOf(Win_Trade_BagCopy(1)), 0);

  ClickOwnPlace(0);
  EXPECT_EQ(PtCodeOf(Win_Trade_OwnOffer(0)), 0) << "the place is free again";
  EXPECT_EQ(PtCountOf(Win_Trade_BagCopy(0)), 5) << "all five back at once";
  // The item goes straight back to the bag copy and is not picked up by the cursor.
  EXPECT_EQ(Hud_GetDragKind(), 0);
  EXPECT_EQ(PtCodeOf(Win_Trade_OwnOffer(1)), kPtRing) << "the other offer stays";

  World_SetPlayerMoney(10);
  Win_Trade_Offer();
  const auto offers = Offers();
  ASSERT_EQ(offers.size(), 1u);
  // Item ids lie eight bytes apart, place 0 at offset 0 and place 1 at offset 8. The freed place
  // is sent as 0 and the ring keeps its place instead of moving forward.
  EXPECT_EQ(PtWord(offers[0], 0), 0) << "the returned potions are not offered";
  EXPECT_EQ(PtWord(offers[0], 8), 0x1001) << "the ring is";
}

TEST_F(PlayerTrade, PartOfAStackTakenBackJoinsWhatStayedInTheTradeBag) {
  // Two of the five potions typed into the amount entry and confirmed with Enter.
  Win_Trade_TakeFromBag(0);
  ASSERT_NE(Menu_Get(MenuId_NumberEntry), nullptr);
  Frames(3);
  // Character 8 is backspace: it removes the one-digit preset 5, so the entry holds "2" and not
  // "52".
  for (const std::uint8_t ch : {std::uint8_t{8}, std::uint8_t{'2'}}) {
    Plat_OnKeyChar(0, ch);
    InputFrames(1);
  }
  // Enter is sent both as a key and as a character, and is released only after a frame has seen it
  // held down.
  Plat_OnKeyDown(0, 13);
  Plat_OnKeyChar(0, 13);
  InputFrames(1);
  Plat_OnKeyUp(0, 13);
  InputFrames(3);
  ASSERT_EQ(PtCountOf(Win_Trade_OwnOffer(0)), 2);
  ASSERT_EQ(PtCountOf(Win_Trade_BagCopy(0)), 3);
  ClickOwnPlace(0);
  EXPECT_EQ(PtCodeOf(Win_Trade_OwnOffer(0)), 0);
  EXPECT_EQ(PtCountOf(Win_Trade_BagCopy(0)), 5) << "the two join the three left";
}

TEST_F(PlayerTrade, APartnerOfferOfAnotherCharacterIsNotShownAsThePartners) {
  // 4035: the offering character's id, the eight offered items, the money at 2488.
  auto offer = [](std::int32_t id, std::int32_t money) {
    std::vector<std::uint8_t> p(2492, 0);
    std::memcpy(p.data(), &id, 4);
    const std::uint16_t code = kPtRing, count = 1;
    std::memcpy(p.data() + 4, &code, 2);
    std::memcpy(p.data() + 4 + 12, &count, 2);
    std::memcpy(p.data() + 2488, &money, 4);
    return p;
  };
  // The stranger's offer comes first, while the partner's places are still empty, so any trace of
  // it would show. The second message differs only in id and money, which proves that the id
  // decided.
  const auto stranger = offer(78, 900);
  MsgTradePartnerOffer(stranger.data(), static_cast<int>(stranger.size()), 0, nullptr);
  Frames(2);
  EXPECT_EQ(PtCodeOf(Win_Trade_PartnerOffer(0)), 0) << "another character's offer";
  EXPECT_EQ(Win_Trade_PartnerMoney(), 0);
  const auto partner = offer(77, 300);
  MsgTradePartnerOffer(partner.data(), static_cast<int>(partner.size()), 0, nullptr);
  Frames(2);
  EXPECT_EQ(PtCodeOf(Win_Trade_PartnerOffer(0)), kPtRing);
  EXPECT_EQ(Win_Trade_PartnerMoney(), 300);
}

TEST_F(PlayerTrade, BothWindowsTakeInputAgainWhenTheAmountEntryGoesWithoutAnAnswer) {
  struct Case {
    const char* name;
    void (*end)();
  } cases[] = {{"the entry closed", [] { Menu_Close(MenuId_NumberEntry); }},
               {"another entry took its place",
                [] { Dlg_ShowNumberEntryCb(0, 9, 1, 0, nullptr, [](void*, std::int32_t, std::int32_t) {}, -1); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round can take the same stack again because the round before placed nothing.
    Win_Trade_TakeFromBag(0);
    ASSERT_NE(Menu_Get(MenuId_NumberEntry), nullptr);
    Frames(2);
    EXPECT_EQ(Obj_IsActive(self_), 0) << "waiting for the amount";
    EXPECT_EQ(Obj_IsActive(bag_), 0);
    c.end();
    Frames(3);
    EXPECT_NE(Obj_IsActive(self_), 0);
    EXPECT_NE(Obj_IsActive(bag_), 0);
    EXPECT_EQ(PtCodeOf(Win_Trade_OwnOffer(0)), 0) << "nothing was placed";
    EXPECT_EQ(PtCountOf(Win_Trade_BagCopy(0)), 5);
    // After the second case the replacing entry is still open and has to go before the test
    // continues.
    Menu_Close(MenuId_NumberEntry);
    Frames(2);
  }
  // And the windows answer again: the cancel button ends the trade with one cancel.
  TradeWindow* body = Trade_GetWindow(self_);
  ASSERT_NE(body, nullptr);
  Obj_SetActive(self_, 0);
  ElementView(self_).pressed() = 2;
  Frames(3);
  // Two windows close here, yet the server may be told only once.
  std::int32_t cancels = 0;
  for (const auto& [code, bytes] : Sent()) cancels += code == kMsgTradeCancel ? 1 : 0;
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(Menu_Get(MenuId_TradeOwn), nullptr);
  EXPECT_EQ(Menu_Get(MenuId_TradePartner), nullptr);
}

TEST_F(PlayerTrade, TheOfferTakesAFreshSerialAndConfirmAndCancelTheWindowsOwn) {
  Win_Trade_TakeFromBag(1);  // the ring
  std::strcpy(Win_Trade_MoneyText(), "7");
  World_SetPlayerMoney(10);
  // Puts the counter far above the serials taken when the windows opened (just over 100), so a
  // fresh serial and a window's own cannot be confused.
  Net_SetSerialCounter(900);
  g_ptSent.clear();
  Msg_SetRequestSerialSendHook(&RecordPtSend);
  Win_Trade_Offer();
  // The partner offers too: confirm, then cancel.
  std::vector<std::uint8_t> partnerOffer(2492, 0);
  const std::int32_t partner = 77;
  std::memcpy(partnerOffer.data(), &partner, 4);
  MsgTradePartnerOffer(partnerOffer.data(), static_cast<int>(partnerOffer.size()), 0, nullptr);
  // Button 11 confirms and button 2 cancels; the confirm comes after both sides have made an
  // offer.
  for (const std::int32_t button : {11, 2}) {
    Obj_SetActive(self_, 0);
    ElementView(self_).pressed() = button;
    Frames(2);
  }
  ASSERT_EQ(g_ptSent.size(), 3u);
  std::vector<std::uint8_t> offer(184, 0);
  // The id 0x1001 in little-endian order. The ring sits in the first place because no potion was
  // offered.
  offer[0] = 0x01, offer[1] = 0x10;  // the ring's id
  offer[144] = 1;                    // one ring
  offer[180] = 7;                    // seven coins
  std::vector<std::uint8_t> own(4, 0);
  const std::int32_t ownId = World_GetPlayerCharId();
  std::memcpy(own.data(), &ownId, 4);
  struct Case {
    int code;
    const std::vector<std::uint8_t>& bytes;
  } cases[] = {{kMsgTradeOffer, offer}, {kMsgTradeConfirm, own}, {kMsgTradeCancel, own}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g_ptSent[i].code, cases[i].code);
    EXPECT_EQ(g_ptSent[i].bytes, cases[i].bytes) << cases[i].code;
  }
  // The counter stood at 900 and is raised before use, hence 901.
  EXPECT_EQ(g_ptSent[0].serial, 901u) << "the offer takes the next serial";
  EXPECT_GT(g_ptSent[1].serial, 100u);
  EXPECT_LT(g_ptSent[1].serial, 900u) << "confirm carries the serial menu 11 took when it opened";
  EXPECT_EQ(g_ptSent[2].serial, g_ptSent[1].serial) << "and so does its cancel";
}

}  // namespace
