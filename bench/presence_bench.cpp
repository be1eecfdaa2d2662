// Presence and movement message handling: characters entering (4018 lists of full records)
// and leaving (4019), walks (4008) and position fixes (4009) of characters in view, and flag
// updates (4084), each through its handler with the world table, the character slots and the
// walk-grid footprints kept. Items are messages (or characters for the lists).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "client/tables/game_state.h"
#include "client/world/character_table.h"
#include "client/world/player_view.h"
#include "client/world/presence_codec.h"
#include "client/world/presence_messages.h"
#include "client/world/walk_grid.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

constexpr int kSide = 256;
// Shared by the entering list, the leaving list and the movement messages, so that all of them
// name the same characters.
constexpr std::int32_t kFirstId = 100000001;

// These two stand in for the request hooks, so requests raised by the handlers end here and no
// connection or script is needed.
std::int32_t SendSink(int, const void*, int, int) { return 1; }
void ScriptSink(const char*, const std::int32_t*, std::int32_t) {}

// Fresh state for one benchmark run. Leftovers are cleared first, then the pool and its definition
// are set up before characters can enter. `cells` is initialised ahead of the constructor body, so
// the grid pointer is already valid there.
struct World {
  std::vector<std::uint32_t> cells = std::vector<std::uint32_t>(std::size_t(kSide) * kSide, 0);
  World() {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    World_ResetPlayerViewForTest();
    Obj_InitPool(6000, nullptr, 0);
    Obj_NewDefinition(0, 0);
    Obj_CommitBaseDefinitions();
    World_ResetCharacterTable();
    Path_SetGrid(cells.data(), kSide, kSide);
    World_ResetPresenceState();
    Msg_SetRequestSendHook(&SendSink);
    Msg_SetRequestScriptHook(&ScriptSink);
  }
  ~World() {
    // Characters are cleared while the object pool and the grid still exist. The grid pointer is
    // then dropped before `cells` is destroyed, which happens after this body ends.
    World_ResetCharacterTable();
    Path_SetGrid(nullptr, 0, 0);
    Obj_FreePool();
    State_FreeAllForTest();
    Msg_SetRequestSendHook(nullptr);
    Msg_SetRequestScriptHook(nullptr);
  }
};

// Builds a 16-bit count followed by full records. The count must fit in an int16. Positions fill
// rows of 200: record 205 gets x = 64 * 15 = 960 and y = 64 * 11 = 704. Sizes cycle through 1 to 3
// and occupancy classes through 1 to 7, so footprints differ.
std::vector<std::uint8_t> InList(std::int32_t count) {
  std::vector<std::uint8_t> p(2 + std::size_t(count) * sizeof(WorldCharacter), 0);
  const std::int16_t n = static_cast<std::int16_t>(count);
  std::memcpy(p.data(), &n, 2);
  for (std::int32_t i = 0; i < count; ++i) {
    WorldCharacter r{};
    r.id = kFirstId + i;
    r.x = 64 * (10 + i % 200);
    r.y = 64 * (10 + i / 200);
    r.sizeCells = 1 + i % 3;
    r.occupancyClass = 1 + i % 7;
    r.hpPercent = 100;
    r.action = 255;
    // Records begin at byte 2 and so are not aligned for their type, which is why they are copied
    // in as bytes.
    std::memcpy(p.data() + 2 + std::size_t(i) * sizeof r, &r, sizeof r);
  }
  return p;
}

// The same count and ids as InList, but with just four bytes per character.
std::vector<std::uint8_t> OutList(std::int32_t count) {
  std::vector<std::uint8_t> p(2 + std::size_t(count) * 4);
  const std::int16_t n = static_cast<std::int16_t>(count);
  std::memcpy(p.data(), &n, 2);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t id = kFirstId + i;
    std::memcpy(p.data() + 2 + std::size_t(i) * 4, &id, 4);
  }
  return p;
}

// Characters entering and leaving the view, per character.
void BM_InOut(benchmark::State& state) {
  World w;
  const auto count = static_cast<std::int32_t>(state.range(0));
  const auto in = InList(count), out = OutList(count);
  for (auto _ : state) {
    Msg_OnIn(in.data(), static_cast<int>(in.size()), 0, nullptr);
    // Removes exactly the characters that were just added, so the next pass again starts without
    // them. That is also why the item count doubles `count`.
    Msg_OnOut(out.data(), static_cast<int>(out.size()), 0, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size() + out.size()));
}
BENCHMARK(BM_InOut)->Arg(10)->Arg(300);

// Movement messages for characters in view, per message.
template <typename Make>
void Moves(benchmark::State& state, int (*handler)(const uint8_t*, int, int, const MessageHeader*), Make make) {
  World w;
  constexpr std::int32_t kCharacters = 300;
  const auto in = InList(kCharacters);
  Msg_OnIn(in.data(), static_cast<int>(in.size()), 0, nullptr);
  std::vector<std::vector<std::uint8_t>> messages;
  // Messages are built before timing starts. Ids cycle through the 300 characters, so of the 1024
  // messages the first 124 characters get four and the others three. The mask in the loop needs
  // this count to be a power of two.
  for (std::int32_t i = 0; i < 1024; ++i) messages.push_back(make(kFirstId + i % kCharacters, i));
  std::size_t k = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const auto& m = messages[k++ & 1023];
    handler(m.data(), static_cast<int>(m.size()), 0, nullptr);
    bytes += static_cast<std::int64_t>(m.size());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}

// Copies the object's memory as it stands, so T must be trivially copyable and laid out as the
// handler expects.
template <typename T>
std::vector<std::uint8_t> Bytes(const T& v) {
  std::vector<std::uint8_t> p(sizeof v);
  std::memcpy(p.data(), &v, sizeof v);
  return p;
}

void BM_Walk(benchmark::State& state) {
  Moves(state, &Msg_OnWalk, [](std::int32_t id, std::int32_t i) {
    // The varying pair runs over 640 to 3776 and 640 to 3136: i = 57 gives 640 + 64 * 7 = 1088 and
    // 640 + 64 * 17 = 1728.
    return Bytes(MsgSWalk{id, 640, 640, 640 + 64 * (i % 50), 640 + 64 * (i % 40), 100, 0});
  });
}
BENCHMARK(BM_Walk);

void BM_FixPos(benchmark::State& state) {
  Moves(state, &Msg_OnFixPos, [](std::int32_t id, std::int32_t i) {
    // Messages for one character are 300 apart, so i % 100 repeats but i % 90 shifts by 30. The
    // first character goes from y = 1280 to 64 * 50 = 3200, a real move.
    return Bytes(MsgSFixPos{id, 64 * (20 + i % 100), 64 * (20 + i % 90)});
  });
}
BENCHMARK(BM_FixPos);

void BM_Flags(benchmark::State& state) {
  Moves(state, &Msg_OnCharacterFlags, [](std::int32_t id, std::int32_t i) {
    // The bit is clear for i from 0 to 63, set from 64 to 127, and so on, so both values reach the
    // handler.
    return Bytes(MsgObjectFlags{id, static_cast<std::uint32_t>(i & 0x40), 0});
  });
}
BENCHMARK(BM_Flags);

}  // namespace
