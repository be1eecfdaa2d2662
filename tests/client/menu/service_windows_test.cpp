// The NPC services' pieces that need no window: the straight-line mover and the text item, the
// mouse tracker, the army name cache, the map's page list and places, and the bank store's and
// the map's server messages on the game state.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/menu/army_cache.h"
#include "client/menu/bank_store.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/text_items.h"
#include "client/menu/world_map.h"
#include "client/tables/game_state.h"
#include "client/tables/state_helpers.h"
#include "client/world/game_state_access.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

// Checks exact return codes and stored bytes rather than anything drawn. The TextItems tests work
// on plain objects: a mover changes its target through the Moveable setters, and Point records
// where it was put. The ServiceState tests hand raw message bytes, a length and a header to a
// handler, then read the game state back through accessors. MapPlaces writes a stage file of its
// own and makes that folder current before places are looked up. The state, the army cache and the
// map outlive a test, so the fixtures clear them.
struct Point : V38::Moveable {
  float x = 0, y = 0, z = 0;
  int arrived = 0;
  float GetX() override { return x; }
  float GetY() override { return y; }
  float GetZ() override { return z; }
  void SetX(float v) override { x = v; }
  void SetY(float v) override { y = v; }
  void SetZ(float v) override { z = v; }
  // Adds up the flags instead of counting calls, so a call with flag 0 would leave no trace in the
  // total.
  void OnArrived(std::int32_t flag) override { arrived += flag; }
};

TEST(TextItems, AMoverOnTheSpotIsInactive) {
  Point p;
  V38::LinearMover m;
  m.Start(&p, 0, 0, 0, 3);
  EXPECT_EQ(m.active, 0);
  EXPECT_EQ(m.Step(), -1);
  // With no target there is a distance to go but nothing to move; Step gives the same -1 as an
  // idle mover.
  m.Start(nullptr, 5, 5, 5, 3);
  EXPECT_EQ(m.Step(), -1);
}

// Ten units at 3 a step give 3, 6 and 9. The one unit left is shorter than a step, so the fourth
// step lands on 10 instead of 12 and returns 1. The fifth finds the mover idle, returns -1 and
// moves nothing.
TEST(TextItems, AMoverStopsExactlyOnItsTargetAndReportsArrivalOnce) {
  Point p;
  V38::LinearMover m;
  m.Start(&p, 10, 0, 0, 3);
  std::vector<float> xs;
  std::vector<int> results;
  for (int i = 0; i < 5; ++i) {
    results.push_back(m.Step());
    xs.push_back(p.x);
  }
  EXPECT_EQ(xs, (std::vector<float>{3, 6, 9, 10, 10}));
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 1, -1}));
  EXPECT_EQ(p.arrived, 1);
}

TEST(TextItems, ATextItemCopiesItsMoverAndCutsLongTexts) {
  V38::ITEM_TEXT a;
  a.SetText(std::string(600, 'x').c_str());
  EXPECT_EQ(std::strlen(a.text), 510u);
  a.Place(100, 0, 5, 5, 25);
  V38::ITEM_TEXT b = a;
  // 0 means still under way, as with the bare mover: one step of 25 takes the copy from 100 to 75.
  EXPECT_EQ(b.Step(), 0);
  EXPECT_EQ(b.GetX(), 75.0f);
  EXPECT_EQ(a.GetX(), 100.0f);  // the copy moves itself, not the original
  // 511 bytes in all. A plain cut at 510 would keep the lead byte without its second half, so the
  // whole character goes and 509 remain.
  std::string big5 = std::string(509, 'y') + "\xa4\x40";  // a double-byte character across the limit
  a.SetText(big5.c_str());
  EXPECT_EQ(std::strlen(a.text), 509u);
}

// There is no earlier reading to subtract, so the difference has to be 0 wherever the cursor
// happens to be.
TEST(TextItems, TheFirstMouseReadingHasNoMovement) {
  V38::MouseTracker t;
  t.Update();
  EXPECT_EQ(t.diffX, 0);
  EXPECT_EQ(t.diffY, 0);
}

class ServiceState : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);  // allocates the game state
    // The cache is held apart from the game state, so freeing the state does not stand in for
    // clearing it.
    Menu_ClearArmyCache();
  }
  void TearDown() override {
    Menu_ClearArmyCache();
    State_FreeAllForTest();
  }
  // Sets the code alone and leaves the rest zero; the handlers get the message length as a
  // separate argument.
  static MessageHeader Header(int code) {
    MessageHeader h{};
    h.code = static_cast<std::uint16_t>(code);
    return h;
  }
};

// 1 means a new entry and 0 a refusal: a known id, id 0 or a null name. The second call for army 7
// must leave "Lions" in place.
TEST_F(ServiceState, AnArmyAddedTwiceKeepsItsFirstNamesAndLongNamesAreCut) {
  EXPECT_EQ(Menu_AddArmyEntry(7, "Lions", "Leo"), 1);
  EXPECT_EQ(Menu_AddArmyEntry(7, "Tigers", "Tig"), 0);
  EXPECT_EQ(Menu_AddArmyEntry(0, "x", "y"), 0);
  EXPECT_EQ(Menu_AddArmyEntry(8, nullptr, "y"), 0);
  ASSERT_NE(Menu_FindArmyEntry(7), nullptr);
  EXPECT_STREQ(Menu_ArmyFirstName(*Menu_FindArmyEntry(7)), "Lions");
  // 14 bytes at most; a double-byte character never split.
  EXPECT_EQ(Menu_AddArmyEntry(9, "abcdefghijklm\xa4\x40", "0123456789abcdefghij"), 1);
  // Thirteen letters and a two-byte character make 15 bytes. Cutting at 14 would split the
  // character, so 13 bytes stay; the second name has single bytes only and fills all 14.
  EXPECT_STREQ(Menu_ArmyFirstName(*Menu_FindArmyEntry(9)), "abcdefghijklm");
  EXPECT_STREQ(Menu_ArmySecondName(*Menu_FindArmyEntry(9)), "0123456789abcd");
}

TEST_F(ServiceState, ACityArmyMissingFromTheCacheGetsOnePlaceholder) {
  std::uint8_t* city = State_GetCityEntry(5);
  ASSERT_NE(city, nullptr);
  const std::uint32_t army = 321;
  // The first four bytes of a city entry hold its army id. The first lookup misses and adds the
  // placeholder; the second finds it, still answers with the caller's fallback and adds nothing.
  std::memcpy(city, &army, 4);
  EXPECT_STREQ(Map_GetCityArmyName(5, "---"), "---");
  EXPECT_EQ(Menu_CountArmyEntries(), 1);
  EXPECT_STREQ(Map_GetCityArmySecondName(5, "---"), "---");
  EXPECT_EQ(Menu_CountArmyEntries(), 1);  // asked for once: the placeholder answers now
  std::memset(city, 0, 4);
  EXPECT_STREQ(Map_GetCityArmyName(5, "none"), "none");
}

TEST_F(ServiceState, BankMessagesOfAWrongLengthChangeNothing) {
  const MessageHeader h = Header(4076);
  // The first word is the amount and the second chooses where it goes: 0 sets the player's money,
  // 1 the banked money. With 2 the message is still accepted, but both amounts stay as they were.
  const std::uint32_t money[2] = {5000, 0};
  World_SetPlayerMoney(10);
  EXPECT_EQ(BankStore_OnResult(reinterpret_cast<const std::uint8_t*>(money), 7, 0, &h), 0);
  EXPECT_EQ(World_GetPlayerMoney(), 10u);
  EXPECT_EQ(BankStore_OnResult(reinterpret_cast<const std::uint8_t*>(money), 8, 0, &h), 1);
  EXPECT_EQ(World_GetPlayerMoney(), 5000u);
  const std::uint32_t banked[2] = {77, 1};
  BankStore_OnResult(reinterpret_cast<const std::uint8_t*>(banked), 8, 0, &h);
  EXPECT_EQ(Menu_BankedMoney(), 77u);
  const std::uint32_t other[2] = {99, 2};
  EXPECT_EQ(BankStore_OnResult(reinterpret_cast<const std::uint8_t*>(other), 8, 0, &h), 1);
  EXPECT_EQ(Menu_BankedMoney(), 77u);
  EXPECT_EQ(World_GetPlayerMoney(), 5000u);
  EXPECT_EQ(BankStore_OnShopEntranceResult(reinterpret_cast<const std::uint8_t*>(money), 4, 0, &h), 0);
}

TEST_F(ServiceState, AStoreEntryLandsInItsContainerSlotOnly) {
  std::uint8_t entry[146] = {};
  // Layout of the 146 bytes as used here: item code at 0, count at 12, container at 138 and slot
  // at 142, which ends exactly at 146.
  const std::uint16_t code = 1010, count = 4;
  std::memcpy(entry, &code, 2);
  std::memcpy(entry + 12, &count, 2);
  const MessageHeader h = Header(4067);
  struct Case {
    std::int32_t container, slot;
    bool stored;
  } cases[] = {{6, 3, true}, {7, 99, true}, {1, 2, true}, {5, 1, false}, {7, 100, false}};
  for (const Case& c : cases) {
    std::memcpy(entry + 138, &c.container, 4);
    std::memcpy(entry + 142, &c.slot, 4);
    // The handler returns 1 even for a place it refuses, such as slot 100 of container 7; 0 is
    // kept for a wrong length. Whether the item was stored has to be read from the state.
    EXPECT_EQ(BankStore_OnEntry(entry, sizeof entry, 0, &h), 1);
    EXPECT_EQ(World_GetItemIdAt(c.container, c.slot) == 1010, c.stored) << c.container << "/" << c.slot;
  }
  EXPECT_EQ(BankStore_OnEntry(entry, 145, 0, &h), 0);
}

TEST_F(ServiceState, TheWorldDataMessageReplacesTheCityBlockWhole) {
  std::vector<std::uint8_t> block(5560, 0);
  block[4] = 2;             // city 0's force
  // Holders start at byte 3000 and take 32 bytes apiece, so holder 1 begins at 3032.
  block[3000 + 32] = 9;     // holder 1's first byte
  const MessageHeader h = Header(4091);
  EXPECT_EQ(Map_OnWorldData(block.data(), 5559, 0, &h), 0);
  // One byte short and nothing is copied, not even the part that did arrive.
  EXPECT_EQ(State_GetCityEntry(0)[4], 0);
  EXPECT_EQ(Map_OnWorldData(block.data(), 5560, 0, &h), 1);
  EXPECT_EQ(State_GetCityEntry(0)[4], 2);
  EXPECT_EQ(State_GetGameState()->holders[1][0], 9);
}

TEST_F(ServiceState, AnEntranceMessageOfAnotherLengthOnlyChangesTheKind) {
  ShopEntrance_Reset();
  const std::uint32_t pair[2] = {4, 1};
  const MessageHeader h = Header(4073);
  // Length 4 covers the first word alone. The kind still becomes 6, while the 1 in the second word
  // must not reach the stored pair.
  EXPECT_EQ(ShopEntrance_OnEntrance(reinterpret_cast<const std::uint8_t*>(pair), 4, 0, &h), 1);
  EXPECT_EQ(ShopEntrance_CurrentKind(), 6);
  EXPECT_EQ(ShopEntrance_Pair(6)[1], 0u);
  EXPECT_EQ(ShopEntrance_Pair(11), nullptr);
  ShopEntrance_Reset();
}

// Two of the five lines give a page. Words before the key and a third text are ignored, and blanks
// around a text are trimmed. "item=bad, skipped" has two texts but no blanks around the equals
// sign and is dropped. A file yields at most 64 pages.
TEST(WorldMap, PageLinesNeedTheKeyAndTwoTexts) {
  const std::string text =
      "; pages\r\nitem = page1, North\r\nitem=bad, skipped\r\nfoo item = page2 , South , extra\r\nitem = lonely\r\n";
  const auto pages = Map_ParsePages(text.data(), text.size());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].first, "page1");
  EXPECT_EQ(pages[0].second, "North");
  EXPECT_EQ(pages[1].second, "South");
  std::string many;
  for (int i = 0; i < 100; ++i) many += "item = a, b\n";
  EXPECT_EQ(Map_ParsePages(many.data(), many.size()).size(), 64u);
  EXPECT_TRUE(Map_ParsePages(nullptr, 10).empty());
}

class MapPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    Map_Reset();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    prev_ = std::filesystem::current_path();
    // Place 1 is complete and lists 25 forces, place 2 has x = -1, and place 3 is the one used for
    // zoom and hit tests.
    dir_.Write("DATA/Stage_Info.txt",
               "[ini]\nmax=9\n"
               "[stage]\ncode=1\nx=100\ny=50\nw=40\nh=30\nMapItemType=1\nRefForce=" + List(25) + "\n"
               "[stage]\ncode=2\nx=-1\ny=50\nw=40\nh=30\n"
               "[stage]\ncode=3\nx=300\ny=200\nw=20\nh=10\n");
    std::filesystem::current_path(dir_.path());
    // Data files are found from the start directory, which an earlier test may have set.
    Plat_InitDirectories();
  }
  void TearDown() override {
    // The old directory must be current again before Plat_InitDirectories runs, or the start
    // directory would stay on this test's folder.
    std::filesystem::current_path(prev_);
    Plat_InitDirectories();
    Map_Reset();
    State_FreeAllForTest();
  }
  // Numbers from 1 to n joined by commas: List(3) is "1,2,3".
  static std::string List(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? "," : "") + std::to_string(i);
    return s;
  }
  qvtest::TempDir dir_;
  std::filesystem::path prev_;
};

TEST_F(MapPlaces, PlacesWithoutAPositionAreSkippedAndListsKeepTwenty) {
  const MapItem* a = Map_FindItem(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->present, 1);
  // The first twenty of the 25 are kept in order, so the last one held is 20.
  EXPECT_EQ(a->refForceCount, 20);
  EXPECT_EQ(a->refForce[19], 20);
  EXPECT_EQ(Map_FindItem(2)->present, 0);
  EXPECT_EQ(Map_FindItem(0), nullptr);
  EXPECT_EQ(Map_FindItem(4000), nullptr);
  // At 0.6 the position (300, 200) becomes (180, 120). The size stays 20 by 10: the far corner
  // (200, 130) still hits, where a scaled size would have ended at (192, 126).
  Map_SetZoom(0.6f);
  EXPECT_EQ(Map_FindItem(3)->scaledX, 180);
  EXPECT_EQ(Map_ItemAt(180, 120), 3);
  EXPECT_EQ(Map_ItemAt(200, 130), 3);  // borders included
  EXPECT_EQ(Map_ItemAt(201, 130), -1);
}

}  // namespace
