#pragma once
// Shared set-up of the world character tests: a game state, an object pool with the character
// definitions, an open walk grid, an own character and a recorder of the orders' requests.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/world/character_motion.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/walk_grid.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

// A magic record with the fields the orders and the cursor read (a set area size stays).
inline void PutTestMagic(std::int32_t skill, std::int32_t targetType, std::int32_t selectType, std::int32_t range) {
  const MagicRecord* old = Tbl_GetMagicRecord(skill);
  MagicRecord r = old ? *old : MagicRecord{};
  r.code = skill;
  r.targetType = targetType;
  r.targetSelectType = selectType;
  r.attackRange = range;
  Tbl_PutMagicRecord(r);
}
inline void SetTestMagicArea(std::int32_t skill, std::int32_t effectRange) {
  const MagicRecord* old = Tbl_GetMagicRecord(skill);
  MagicRecord r = old ? *old : MagicRecord{};
  r.code = skill;
  r.effectRange = effectRange;
  Tbl_PutMagicRecord(r);
}

namespace worldtest {

inline constexpr std::int32_t kOwnId = 1000;
inline constexpr std::int32_t kMonsterId = 100000001;
inline constexpr std::int32_t kSoldierId = 7200005;
// The weapon the own character carries (game-state word 2897): a sword with an item record.
inline constexpr std::uint16_t kOwnWeapon = 501;
inline void SetOwnWeapon(std::uint16_t code) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(State_GetGameState()) + 2897, &code, 2);
}

// What the orders sent, one line per request ("move 320 96", "attack 100000001 0", ...).
inline std::vector<std::string>& Sent() {
  static std::vector<std::string> sent;
  return sent;
}
inline std::int32_t& AttackAnswer() {
  static std::int32_t answer = 1;
  return answer;
}

class WorldCharacters : public ::testing::Test {
 protected:
  // A 1024 x 768 screen with a draw list of `listBytes` and the view at rest over it, for the
  // tests that read what a frame draws.
  static void OpenScreen(std::int32_t listBytes) {
    ASSERT_NE(Gfx_InitDrawList(0, listBytes), 0);
    Gfx_SetScreenSize(1024, 768);
    ASSERT_NE(Gfx_SetDrawListScreenSize(1024, 768), 0);
    Win_View_ClearScroll();
    Win_View_SetZoom(0);
    Win_View_Reset();
  }

  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    World_ResetPlayerViewForTest();
    ClientStateFlags = 0;
    ASSERT_EQ(Obj_InitPool(2200, nullptr, 0), 1);
    Obj_NewDefinition(0, 0);
    Define(kCharacterObjectDefinition, 22);
    Define(kAppearingObjectDefinition, 28);
    Obj_CommitBaseDefinitions();
    World_ClearAllCharacterFields();
    World_ResetCharacterTable();
    World_ResetOrders();
    Tbl_ClearMagicTable();
    Tbl_ClearItemTable();
    cells_.assign(kGridW * kGridH, 0);
    Path_SetGrid(cells_.data(), kGridW, kGridH);
    Sent().clear();
    AttackAnswer() = 1;
    OrderRequests r;
    r.move = [](std::int32_t x, std::int32_t y) {
      Sent().push_back("move " + std::to_string(x) + " " + std::to_string(y));
      World_SetWalkTarget(-1, -1);
    };
    r.attack = [](std::int32_t target, std::int32_t forced) {
      Sent().push_back("attack " + std::to_string(target) + " " + std::to_string(forced));
      return AttackAnswer();
    };
    r.cast = [](std::int32_t skill, std::int32_t level, std::int32_t target, std::int32_t x, std::int32_t y,
                std::int32_t forced) {
      Sent().push_back("cast " + std::to_string(skill) + " " + std::to_string(level) + " " + std::to_string(target) +
                       " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(forced));
      return 1;
    };
    r.unitMove = [](SceneObject* unit, std::int32_t x, std::int32_t y) {
      Sent().push_back("unit-move " + std::to_string(World_GetObjectOwner(unit)) + " " + std::to_string(x) + " " +
                       std::to_string(y));
    };
    r.unitAttack = [](SceneObject* unit, std::int32_t target) {
      Sent().push_back("unit-attack " + std::to_string(World_GetObjectOwner(unit)) + " " + std::to_string(target));
    };
    r.unitCast = [](SceneObject* unit, std::int32_t skill, std::int32_t, std::int32_t target, std::int32_t,
                    std::int32_t) {
      Sent().push_back("unit-cast " + std::to_string(World_GetObjectOwner(unit)) + " " + std::to_string(skill) + " " +
                       std::to_string(target));
      return 1;
    };
    r.checkSkill = [](std::int32_t, std::int32_t) { return 1; };
    r.exchangeWeapon = [] { Sent().push_back("exchange-weapon"); };
    r.npcTalk = [](std::int32_t id) { Sent().push_back("npc-talk " + std::to_string(id)); };
    r.npcTalkEnd = [](std::int32_t flags) {
      Sent().push_back("npc-talk-end " + std::to_string(flags));
      return 1;
    };
    World_SetOrderRequests(r);
  }
  void TearDown() override {
    World_SetOrderRequests(OrderRequests{});
    World_ResetOrders();
    World_ResetCharacterTable();
    World_ClearAllCharacterFields();
    Shape_SetCharacterAccess(CharacterSpriteAccess{});  // the next binding installs it again
    Path_SetGrid(nullptr, 0, 0);
    Obj_FreePool();
    State_FreeAllForTest();
    World_ResetPlayerViewForTest();
    Tbl_ClearMagicTable();
    Tbl_ClearItemTable();
    ClientStateFlags = 0;
  }
  static void Define(std::int32_t n, std::int32_t processCode) {
    SceneObject* d = Obj_NewDefinition(n, 0);
    d->plane = 20;
    d->processCode = processCode;
    d->shapeId = -1;
  }
  // A character entering the view with a record built from the arguments.
  SceneObject* Spawn(std::int32_t id, std::int32_t x, std::int32_t y, std::uint16_t body = 0,
                     std::uint32_t flags = 0, const char* name = "") {
    WorldCharacter r{};
    r.id = id;
    r.stateFlags = flags;
    r.x = x;
    r.y = y;
    r.sizeCells = 1;       // the cell and its left neighbour
    r.occupancyClass = 1;  // a footprint the soldiers' route search walks around
    // The player's side and the soldiers' is 1; monsters and other players stand on side 2,
    // so the relation test lets the player's side attack them.
    r.side = id == kOwnId || (id > 7200000 && id <= 100000000) ? 1 : 2;
    std::memcpy(r.name, name, std::min<std::size_t>(std::strlen(name), sizeof r.name - 1));
    return World_CreateAppearingObject(x, y, id, body, &r);
  }
  // The own character: a player object of process code 21 known to the game state.
  SceneObject* SpawnOwn(std::int32_t x, std::int32_t y) {
    SceneObject* own = Spawn(kOwnId, x, y);
    EXPECT_NE(own, nullptr);
    own->processCode = kOwnProcessCode;
    World_SetPlayerForTest(Obj_GetHandle(own), kOwnId);
    GameState* s = State_GetGameState();
    s->own.head.id = kOwnId;
    s->own.head.objectHandle = static_cast<std::int32_t>(Obj_GetHandle(own));
    ItemRecord sword;
    sword.code = kOwnWeapon;
    Tbl_PutItemRecord(sword);
    SetOwnWeapon(kOwnWeapon);
    return own;
  }
  static WorldCharacter* Rec(SceneObject* o) { return World_GetCharacterInfo(o); }
  static constexpr std::int32_t kGridW = 128, kGridH = 128;
  std::vector<std::uint32_t> cells_;
};

}  // namespace worldtest
