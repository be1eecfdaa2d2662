// The wawa panels' rules without the screen: 4181 applied entry by entry (unknown kinds skipped,
// short or over-counted payloads refused whole with a log line, bytes past the counted entries
// never read), the slot records by kind, the two requests' layouts with the requirement check,
// the slot clicks by what is held, and the switches' cooldown.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/net/wrong_length.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/wawa_windows.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/platform/errors.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/client/windows/trade/request_recorder.h"

namespace {

using WawaBytes = std::vector<std::uint8_t>;

std::vector<std::pair<int, WawaBytes>>& g_wawaSent = tradetest::Sent();
std::vector<std::string>& g_wawaLog = tradetest::Dropped();

// One 4181 entry: the kind and a record holding `code` and a marker byte at 56.
WawaBytes WawaEntry(std::uint16_t kind, std::uint16_t code, std::uint8_t marker = 0) {
  WawaBytes e(kWawaEntryBytes, 0);
  std::memcpy(e.data(), &kind, 2);
  std::memcpy(e.data() + 2, &code, 2);
  e[kWawaEntryBytes - 1] = marker;
  return e;
}
WawaBytes WawaData(std::uint16_t count, std::initializer_list<WawaBytes> entries) {
  WawaBytes p(2, 0);
  std::memcpy(p.data(), &count, 2);
  for (const WawaBytes& e : entries) p.insert(p.end(), e.begin(), e.end());
  return p;
}

const std::vector<std::pair<int, std::string>> kWawaTexts = {{20691, "too low"}, {5005114, "switch busy"}};

class WawaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tradetest::StartTradeTest(50));
    ASSERT_TRUE(texts_.ok());
    Plat_SuppressMessageBoxes(1);
    World_GetOwnCharacter()->job = 1;
    World_GetOwnCharacter()->level = 10;
    // 2800 fits the helmet slots (4, 20), 2801 the armour slots (5, 21); 2803 asks level 50.
    for (const auto& [code, type2, level] : {std::tuple{2800, 0x2000004u, 0}, std::tuple{2801, 0x2000002u, 0},
                                            std::tuple{2803, 0x2000004u, 50}, std::tuple{1001, 0u, 0}}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      r.type2 = type2;
      r.limitJob = 63;
      r.limitLevel = static_cast<std::uint16_t>(level);
      Tbl_PutItemRecord(r);
    }
    Win_WawaItem_ClearSlots();
    Win_WawaItem_ResetState();
    Hud_BeginDrag(0, 0, 0, 0, 0);
    Net_ResetWrongLengthLog();
    Win_Chat_Reset();
  }
  void TearDown() override {
    Hud_BeginDrag(0, 0, 0, 0, 0);
    Win_WawaItem_ClearSlots();
    tradetest::StopTradeTest();
    Plat_SuppressMessageBoxes(0);
  }
  static void Deliver(const WawaBytes& payload) {
    NetHandlingScope scope(kMsgWawaItemData);
    Win_WawaItem_OnData(payload.data(), static_cast<int>(payload.size()), 0, nullptr);
  }
  // A control behind a window of its own, as the panels build their slots and switches.
  static SceneObject* Control(std::int32_t id, std::int32_t width, std::int32_t height, ElementCallback callback) {
    SceneObject* w = Menu_CreateWindow(0, 0, 396, nullptr);
    if (w == nullptr) return nullptr;
    ButtonDesc d;
    d.owner = w;
    d.width = width;
    d.height = height;
    d.id = id;
    d.callback = callback;
    return Menu_AddButton(d);
  }
  static SceneObject* Slot(std::int32_t kind) { return Control(kind, 34, 34, &Win_WawaItem_OnSlot); }
  static std::int32_t Code(std::int32_t kind) { return Win_WawaItem_SlotItem(kind); }
  chattest::TextTable texts_{kWawaTexts};
};

TEST_F(WawaFixture, SlotRecordsExistOnlyForTheFourteenKinds) {
  for (std::int32_t kind = -1; kind <= 40; ++kind) {
    const bool slot = kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 11 || kind == 12 || kind == 14 ||
                      (kind >= 19 && kind <= 25);
    EXPECT_EQ(Win_WawaItem_SlotRecord(kind) != nullptr, slot) << "kind " << kind;
  }
  EXPECT_NE(Win_WawaItem_SlotRecord(19), Win_WawaItem_SlotRecord(20));
}

TEST_F(WawaFixture, DataAppliesEveryEntryItHoldsAndSkipsKindsWithoutASlot) {
  struct Case {
    const char* name;
    WawaBytes payload;
    std::int32_t kind4, kind20, kind5;  // item codes expected afterwards
    bool logged;
  } cases[] = {
      {"one entry", WawaData(1, {WawaEntry(4, 2800)}), 2800, 0, 0, false},
      {"kind 3 skipped, the later ones applied", WawaData(3, {WawaEntry(3, 2801), WawaEntry(20, 2800), WawaEntry(5, 2801)}),
       0, 2800, 2801, false},
      {"kind above 26 skipped", WawaData(2, {WawaEntry(300, 2801), WawaEntry(4, 2800)}), 2800, 0, 0, false},
      {"count 0 changes nothing", WawaData(0, {}), 0, 0, 0, false},
      {"over-counted: nothing applied", WawaData(2, {WawaEntry(4, 2800)}), 0, 0, 0, true},
      {"an entry cut short: nothing applied", [] {
         WawaBytes p = WawaData(1, {WawaEntry(4, 2800)});
         p.pop_back();
         return p;
       }(), 0, 0, 0, true},
      {"no count at all", WawaBytes{1}, 0, 0, 0, true},
      {"entries past the count are not read", WawaData(1, {WawaEntry(4, 2800), WawaEntry(20, 2800)}), 2800, 0, 0, false},
  };
  for (const Case& c : cases) {
    Win_WawaItem_ClearSlots();
    g_wawaLog.clear();
    Deliver(c.payload);
    EXPECT_EQ(Code(4), c.kind4) << c.name;
    EXPECT_EQ(Code(20), c.kind20) << c.name;
    EXPECT_EQ(Code(5), c.kind5) << c.name;
    EXPECT_EQ(!g_wawaLog.empty(), c.logged) << c.name;
    if (c.logged && !g_wawaLog.empty()) {
      EXPECT_NE(g_wawaLog[0].find("message 4181 dropped"), std::string::npos) << g_wawaLog[0];
    }
  }
}

TEST_F(WawaFixture, DataKeepsTheWholeRecordOfAnEntry) {
  Deliver(WawaData(1, {WawaEntry(25, 2800, 0xAB)}));
  const std::uint8_t* r = Win_WawaItem_SlotRecord(25);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0] | r[1] << 8, 2800);
  EXPECT_EQ(r[kWawaRecordBytes - 1], 0xAB);
  // The record next to it in the keeping order is untouched.
  EXPECT_EQ(Win_WawaItem_SlotRecord(24)[0], 0);
}

TEST_F(WawaFixture, RequestsHaveTheirLayoutAndAskTheRequirementsFirst) {
  const std::uint8_t uid[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Win_WawaItem_SendEnhance(2800, 7, uid, 20);
  Win_WawaItem_SendEnhance(0, 0xFFFF, nullptr, 21);
  Win_WawaItem_SendMove(2800, 20, uid, 4);
  Win_WawaItem_SendEnhance(2803, 8, uid, 4);  // level 50 asked, the player is at 10
  Win_WawaItem_SendMove(2803, 4, uid, 20);
  ASSERT_EQ(g_wawaSent.size(), 3u);
  EXPECT_EQ(g_wawaSent[0], (std::pair<int, WawaBytes>{3259, {7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 0}}));
  EXPECT_EQ(g_wawaSent[1], (std::pair<int, WawaBytes>{3259, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 21, 0}}));
  EXPECT_EQ(g_wawaSent[2], (std::pair<int, WawaBytes>{3310, {20, 0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 0}}));
  EXPECT_EQ(chattest::Texts(), (std::vector<std::string>{"too low", "too low"}));
}

TEST_F(WawaFixture, SlotClicksActByWhatIsHeld) {
  Deliver(WawaData(1, {WawaEntry(20, 2800)}));
  SceneObject* empty = Slot(4);
  SceneObject* worn = Slot(20);
  SceneObject* armour = Slot(21);
  ASSERT_TRUE(empty != nullptr && worn != nullptr && armour != nullptr);

  // The second button on an empty slot sends nothing; on a worn one it takes the item off.
  Win_WawaItem_OnSlot(empty, ElementEvent_RightClick, 4);
  EXPECT_TRUE(g_wawaSent.empty());
  Win_WawaItem_OnSlot(worn, ElementEvent_RightClick, 20);
  ASSERT_EQ(g_wawaSent.size(), 1u);
  EXPECT_EQ(g_wawaSent[0].first, 3259);
  EXPECT_EQ(g_wawaSent[0].second[0], 0xFF);
  g_wawaSent.clear();

  // Nothing held: a worn item is picked up as a wawa piece; an empty slot picks up nothing.
  Win_WawaItem_OnSlot(empty, ElementEvent_Click, 4);
  EXPECT_EQ(Hud_GetDragKind(), 0);
  Win_WawaItem_OnSlot(worn, ElementEvent_Click, 20);
  EXPECT_TRUE(Hud_IsDragMatch(128, 0, 20, 2800));
  // Onto a slot it does not fit: no request and the drag is cleared.
  Win_WawaItem_OnSlot(armour, ElementEvent_Click, 21);
  EXPECT_TRUE(g_wawaSent.empty());
  EXPECT_EQ(Hud_GetDragKind(), 0);
  // Back onto its own slot: no request either.
  Hud_BeginDrag(128, 0, 20, 2800, 1);
  Win_WawaItem_OnSlot(worn, ElementEvent_Click, 20);
  EXPECT_TRUE(g_wawaSent.empty());
  // Onto the other helmet slot: moved (3310 from 20 to 4).
  Hud_BeginDrag(128, 0, 20, 2800, 1);
  Win_WawaItem_OnSlot(empty, ElementEvent_Click, 4);
  ASSERT_EQ(g_wawaSent.size(), 1u);
  EXPECT_EQ(g_wawaSent[0].first, 3310);
  EXPECT_EQ(g_wawaSent[0].second[0], 20);
  EXPECT_EQ(g_wawaSent[0].second[10], 4);
  g_wawaSent.clear();

  // A bag item that does not fit stays held; one that fits is sent from its bag slot.
  Hud_BeginDrag(1, 1, 9, 2801, 1);
  Win_WawaItem_OnSlot(empty, ElementEvent_Click, 4);
  EXPECT_TRUE(g_wawaSent.empty());
  EXPECT_TRUE(Hud_IsDragMatch(1, 1, 9, 2801));
  Win_WawaItem_OnSlot(armour, ElementEvent_Click, 21);
  ASSERT_EQ(g_wawaSent.size(), 1u);
  EXPECT_EQ(g_wawaSent[0].first, 3259);
  EXPECT_EQ(g_wawaSent[0].second[0], 9);
  EXPECT_EQ(g_wawaSent[0].second[10], 21);
  EXPECT_EQ(Hud_GetDragKind(), 0);
  g_wawaSent.clear();

  // Anything else held: no request, the drag cleared.
  Hud_BeginDrag(4, 1, 3, 1001, 1);
  Win_WawaItem_OnSlot(empty, ElementEvent_Click, 4);
  EXPECT_TRUE(g_wawaSent.empty());
  EXPECT_EQ(Hud_GetDragKind(), 0);
}

TEST_F(WawaFixture, AnElementWithoutAParentDoesNothing) {
  SceneObject* loose = Menu_CreateWindow(0, 0, 396, nullptr);
  ASSERT_NE(loose, nullptr);
  Deliver(WawaData(1, {WawaEntry(4, 2800)}));
  Win_WawaItem_OnSlot(loose, ElementEvent_RightClick, 4);
  Win_WawaItem_OnSlot(loose, ElementEvent_Click, 4);
  EXPECT_TRUE(g_wawaSent.empty());
  EXPECT_EQ(Hud_GetDragKind(), 0);
}

TEST_F(WawaFixture, SwitchesCoolDownOverTheirDrawPasses) {
  SceneObject* part = Control(1013, 13, 27, &Win_WawaItem_OnSwitch);
  ASSERT_NE(part, nullptr);
  World_SetPlayerToggleBits(0);
  Win_WawaItem_OnSwitch(part, ElementEvent_Click, 1013);
  EXPECT_EQ(World_GetPlayerToggleBits(), 4);
  // Pressed again while cooling: the busy line, nothing toggled.
  Win_WawaItem_OnSwitch(part, ElementEvent_Click, 1013);
  EXPECT_EQ(World_GetPlayerToggleBits(), 4);
  EXPECT_EQ(chattest::Texts(), (std::vector<std::string>{"switch busy"}));
  // Eight switches drawn each pass: 63 passes end the 500.
  for (int pass = 0; pass < 62; ++pass)
    for (int s = 0; s < 8; ++s) Win_WawaItem_OnSwitch(part, ElementEvent_Draw, 1011 + s % 7);
  EXPECT_GT(Win_WawaItem_SwitchCooldown(), 0);
  for (int s = 0; s < 8; ++s) Win_WawaItem_OnSwitch(part, ElementEvent_Draw, 1011);
  EXPECT_EQ(Win_WawaItem_SwitchCooldown(), 0);
  Win_WawaItem_OnSwitch(part, ElementEvent_Click, 1013);
  EXPECT_EQ(World_GetPlayerToggleBits(), 0);
}

TEST_F(WawaFixture, TheMasterSwitchSetsAllPartsAndFlipsTheOptionBit) {
  SceneObject* master = Control(1018, 34, 34, &Win_WawaItem_OnSwitch);
  ASSERT_NE(master, nullptr);
  World_SetPlayerToggleBits(5);
  World_SetPlayerOptionFlags(0);
  Win_WawaItem_OnSwitch(master, ElementEvent_Click, 1018);
  EXPECT_EQ(World_GetPlayerToggleBits(), 127);
  EXPECT_EQ(World_GetPlayerOptionFlags() & 0x10, 0x10);
  Win_WawaItem_ResetState();
  Win_WawaItem_OnSwitch(master, ElementEvent_Click, 1018);
  EXPECT_EQ(World_GetPlayerToggleBits(), 0);
  EXPECT_EQ(World_GetPlayerOptionFlags() & 0x10, 0);
}

}  // namespace
