/*
 * Builds a fresh world before a test and takes it down afterwards, so that client code can run
 * without a server or a script engine. Two hooks divert outgoing requests and script calls into
 * logs that the tests read back. The logs, tables and client flags are shared by the whole
 * process, so SetUp clears them before it installs the hooks and creates the player. Characters
 * arrive through the real message handler, fed with bytes that InPayload lays out. The walk grid
 * belongs to the fixture and is lent to the path code, so TearDown detaches it while the vector
 * still exists.
 */
#pragma once
// A small world for the presence and request tests: the game state with its character slots,
// an object pool, a 100 x 100 open walk grid, the player standing on it, and recorders for
// the requests sent and the boot-script procedures run.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_objects.h"
#include "client/world/character_footprints.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/hud_notices.h"
#include "client/world/player_view.h"
#include "client/world/presence_codec.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/world/walk_grid.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace worldtest {

struct SentMessage {
  int code;
  std::vector<std::uint8_t> bytes;
  int flags;
};
struct LoggedScriptCall {
  std::string name;
  std::vector<std::int32_t> args;
};

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header sees the same log.
inline std::vector<SentMessage>& SentLog() {
  static std::vector<SentMessage> log;
  return log;
}
inline std::vector<LoggedScriptCall>& ScriptLog() {
  static std::vector<LoggedScriptCall> log;
  return log;
}
// Copies the payload, so an entry stays valid after the sender's buffer is gone. The result 1 is
// what the request functions see as the outcome of the send.
inline std::int32_t RecordSend(int code, const void* payload, int length, int flags) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  SentLog().push_back({code, std::vector<std::uint8_t>(p, p + length), flags});
  return 1;
}
inline void RecordScript(const char* name, const std::int32_t* args, std::int32_t count) {
  ScriptLog().push_back({name, std::vector<std::int32_t>(args, args + count)});
}

constexpr std::int32_t kPlayerId = 4321;
constexpr std::int32_t kOtherPlayer = 5000;
constexpr std::int32_t kMonster = 100000001;
constexpr std::int32_t kSoldier = 7200005;
// Cells per side; a cell is 64 world units wide, so the grid spans 6400 by 6400 units.
constexpr std::int32_t kGrid = 100;

// A full character record as the server sends it.
inline WorldCharacter Record(std::int32_t id, std::int32_t x, std::int32_t y, std::uint8_t width = 1,
                             std::uint8_t kind = 1) {
  WorldCharacter r{};
  r.id = id;
  r.x = x;
  r.y = y;
  r.sizeCells = width;
  r.occupancyClass = kind;
  r.bodyCode = 12;
  r.hpPercent = 100;
  // The tests use 255 for a character free to act and 30 for one that sits, which makes requests
  // fail.
  r.action = 255;
  return r;
}

// i16 count, then the records.
inline std::vector<std::uint8_t> InPayload(const std::vector<WorldCharacter>& records, int count = -1) {
  std::vector<std::uint8_t> p(2 + records.size() * sizeof(WorldCharacter));
  // A count of 0 or more is written as given, so a test can announce a number that differs from
  // the records that follow; -1 takes the real size.
  const std::int16_t n = static_cast<std::int16_t>(count < 0 ? static_cast<int>(records.size()) : count);
  std::memcpy(p.data(), &n, 2);
  for (std::size_t i = 0; i < records.size(); ++i)
    std::memcpy(p.data() + 2 + i * sizeof(WorldCharacter), &records[i], sizeof(WorldCharacter));
  return p;
}

// Gives the raw memory of a value, so T must be trivially copyable. On a little-endian machine,
// 4321 becomes E1 10 00 00.
template <typename T>
std::vector<std::uint8_t> Bytes(const T& value) {
  std::vector<std::uint8_t> p(sizeof value);
  std::memcpy(p.data(), &value, sizeof value);
  return p;
}

// Members are public because the case tables reach them through a Requests reference inside
// lambdas, where protected access would not compile. SetUp and TearDown must also stand being run
// repeatedly within one test.
class WorldFixture : public ::testing::Test {
 public:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    World_ResetPlayerViewForTest();
    ASSERT_EQ(Obj_InitPool(2200, nullptr, 0), 1);
    Obj_NewDefinition(0, 0);
    for (const std::int32_t n : {kCharacterObjectDefinition, kAppearingObjectDefinition}) {
      SceneObject* d = Obj_NewDefinition(n, 0);
      d->processCode = n == kCharacterObjectDefinition ? 22 : 28;
      d->shapeId = -1;
    }
    Obj_CommitBaseDefinitions();
    World_ClearAllCharacterFields();
    World_ResetCharacterTable();
    // Zero cells are open ground. The vector is sized before Path_SetGrid takes its address, since
    // a later reallocation would leave the path code with a stale pointer.
    cells_.assign(std::size_t(kGrid) * kGrid, 0);
    Path_SetGrid(cells_.data(), kGrid, kGrid);
    Path_AllocSearchBuffers();
    ClientStateFlags = 0;
    World_ResetPresenceState();
    World_SetAppearQuiet(0);  // the scene entry's quiet period is over
    Msg_ResetRequestState();
    Tbl_ClearMagicTable();
    SentLog().clear();
    ScriptLog().clear();
    Msg_SetRequestSendHook(&RecordSend);
    Msg_SetRequestScriptHook(&RecordScript);
    // 40 * 64 puts the player at cell 40, 40. ownRecord_ starts with the same position, so the two
    // must be changed together.
    own_ = World_CreateCharacterObject(40 * 64, 40 * 64, kPlayerId, 12, &ownRecord_);
    ASSERT_NE(own_, nullptr);
    own_->processCode = kOwnProcessCode;
    World_SetPlayerForTest(Obj_GetHandle(own_), kPlayerId);
  }
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Msg_SetRequestScriptHook(nullptr);
    World_ResetCharacterTable();
    Path_SetGrid(nullptr, 0, 0);
    Path_ResetRouteBuffers();
    Obj_FreePool();
    Hud_InitNoticeQueue();  // a pool made again starts its handles over
    State_FreeAllForTest();
    World_ResetPlayerViewForTest();
    ClientStateFlags = 0;
    World_ResetPresenceState();
    Msg_ResetRequestState();
    Tbl_ClearMagicTable();
  }
  // Cells are stored row by row: column 55 of row 41 is element 41 * 100 + 55 = 4155.
  std::uint32_t Cell(std::int32_t c, std::int32_t r) const { return cells_[std::size_t(r) * kGrid + c]; }
  // The bit is added with OR, so footprints already in the cell survive.
  void Block(std::int32_t c, std::int32_t r) { cells_[std::size_t(r) * kGrid + c] |= path::kBlocked; }
  WorldCharacter* Info(SceneObject* o) { return World_GetCharacterInfo(o); }
  // Adds a character through the 4018 handler.
  SceneObject* Enter(const WorldCharacter& r) {
    // The object is looked up by id after the handler has run, so a null result means that the
    // record produced no character.
    const auto p = InPayload({r});
    Msg_OnIn(p.data(), static_cast<int>(p.size()), 0, nullptr);
    return World_FindCharacterObject(r.id);
  }

  WorldCharacter ownRecord_ = Record(kPlayerId, 40 * 64, 40 * 64);
  SceneObject* own_ = nullptr;
  std::vector<std::uint32_t> cells_;
};

}  // namespace worldtest
