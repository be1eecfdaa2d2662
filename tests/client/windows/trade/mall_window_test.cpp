// The item mall window on real engine objects, with a catalogue of its own: an entry is chosen
// with a click on its row, 購買 asks, and the confirmation's yes sends the purchase or refuses a
// lot above the item limit with the limit in the chat.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/set_tables.h"
#include "client/tables/state.h"
#include "client/windows/trade/mall_state.h"
#include "client/windows/trade/mall_window.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tests/client/windows/trade/request_recorder.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

constexpr std::int32_t kMallTestPointer = 50;
constexpr std::int32_t kMallTestItem = 2001;
constexpr int kMallBuyRequest = 3220;

class MallWindowClicks : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    State_FreeAllForTest();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kMallTestPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    // The mall is deaf while the game server is away.
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    World_SetPlayerForTest(0, 4321);
    Tbl_ClearItemTable();
    Tbl_ClearSetTables();
    Win_Mall_ResetState();
    tradetest::Sent().clear();
    Msg_SetRequestSendHook(&tradetest::RecordSend);
    State_SetServerFlags(1);  // the item mall is open on this server
    GameState* g = State_GetGameState();
    ASSERT_NE(g, nullptr);
    const std::int32_t points = 1000;
    std::memcpy(reinterpret_cast<std::uint8_t*>(g) + offsetof(GameState, mallValues) + 4, &points, 4);
    ASSERT_EQ(World_GetMallPoints(), 1000);
    ItemRecord lamp;  // a good that does not stack: one lot a purchase
    lamp.code = kMallTestItem;
    lamp.type = 0x2000;
    Tbl_PutItemRecord(lamp);
    ASSERT_FALSE(Tbl_IsStackable(kMallTestItem));
    ASSERT_TRUE(texts_.ok());
  }
  void TearDown() override {
    Menu_Init();
    Msg_SetRequestSendHook(nullptr);
    Net_Disconnect();
    qvtest::StopHudPool();
    Tbl_ClearSetTables();
    Win_Mall_ResetState();
    Tbl_ClearItemTable();
    State_SetServerFlags(0);
    State_FreeAllForTest();
    ControlFrames::TearDown();
  }
  // A catalogue of one entry in the top category (the first tab's list): `itemNumber` items a lot.
  void LoadCatalogue(std::int32_t itemNumber) {
    const std::string text = "[item_shop]\ncode = 1\ntype = 18\nitem_id = " + std::to_string(kMallTestItem) +
                             "\nitem_number = " + std::to_string(itemNumber) + "\ncost = 10\n";
    Tbl_LoadItemShopTable(dir_.Write("ItemModeShop.txt", text).string().c_str());
    const ModeShopRecord* r = Tbl_GetItemShopRecord(1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->itemNumber, itemNumber);
  }
  // Opens the mall, clicks the first row, 購買 and the confirmation's yes.
  void BuyTheFirstEntry() {
    ASSERT_NE(Menu_Open(MenuId_ItemMall, nullptr), nullptr);
    Frames(3);
    ClickAt(150, 180);  // the first row of the catalogue
    ClickAt(560, 546);  // 購買
    SceneObject* yes = Dlg_GetMessageButton(MenuId_MessageBox, kMsgBoxOk);
    ASSERT_NE(yes, nullptr) << "購買 asks first";
    Frames(2);
    ClickAt(yes->x + (yes->collideX1 + yes->collideX2) / 2, yes->y + (yes->collideY1 + yes->collideY2) / 2);
  }
  static int BuyRequests() {
    int n = 0;
    for (const auto& [code, bytes] : tradetest::Sent()) n += code == kMallBuyRequest;
    return n;
  }
  qvtest::TempDir dir_;
  chattest::TextTable texts_{{{20854, "buy?"}, {5000097, "at most %d items"}, {20868, "choose one first"}}};
};

TEST_F(MallWindowClicks, ALotAboveTheItemLimitIsRefusedAndOneWithinItIsSent) {
  struct Case {
    std::int32_t itemNumber;
    int requests;
    const char* refusal;  // the chat line of a refused lot
  };
  for (const Case& c : {Case{10000, 0, "at most 0 items"}, Case{60000, 0, "at most 0 items"}, Case{9999, 1, ""}}) {
    SCOPED_TRACE("items a lot: " + std::to_string(c.itemNumber));
    tradetest::Sent().clear();
    const std::size_t chatBefore = chattest::Texts().size();
    LoadCatalogue(c.itemNumber);
    BuyTheFirstEntry();
    EXPECT_EQ(BuyRequests(), c.requests);
    const auto texts = chattest::Texts();
    if (c.requests == 0) {
      ASSERT_GT(texts.size(), chatBefore) << "the refusal is said in the chat";
      EXPECT_EQ(texts.back(), c.refusal);
    }
    Menu_Close(MenuId_ItemMall);
    Frames(2);
  }
}

}  // namespace
