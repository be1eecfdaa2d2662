// What the world-message fuzz targets share: the input read as a run of messages, and a world
// put back to its first state before each input, so that one input never sees another's
// characters, blocks or windows.
//
// Each message is [selector byte][u16 length][payload]; a length past the input's end takes the
// rest. The payload is copied into a buffer of its own size, so a handler reading beyond it is
// caught by the sanitizer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/player_view.h"
#include "client/world/walk_grid.h"
#include "client/world/world_requests.h"
#include "client/net/message.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/pool_clear_hook.h"

namespace fuzz_world {

using Handler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);

inline std::int32_t SendSink(int, const void*, int, int) { return 1; }
inline void ScriptSink(const char*, const std::int32_t*, std::int32_t) {}

// As a scene reset does: every window ends with its destroy step, the menu slots are emptied and
// the records the windows owned are freed. Each input ends with it, so that nothing it opened
// outlives it: a slot would keep a window of a pool that a later input no longer has, and the
// records of the last input's windows would outlive their registries at exit.
inline void EndWindows() {
  Menu_DestroyAllWindows();
  Menu_ResetAll();
  Menu_FreeAllUiRecords();
}

// The players table and an object pool with its base definition, made once per process.
inline void LoadOnce() {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    // As the client's start-up does: windows a handler opened end with the pool's reset.
    Obj_SetPoolClearHook(&Menu_EndWindowsWithPool);
    Obj_InitPool(600, nullptr, 0);
    Obj_NewDefinition(0, 0);
    Obj_CommitBaseDefinitions();
    return true;
  }();
  (void)once;
}

// Characters, objects, the game state and the request senders as a fresh login finds them;
// requests and scripts the handlers start go to sinks.
inline void ResetWorld() {
  LoadOnce();
  EndWindows();
  World_ResetCharacterTable();
  Obj_ResetPool();
  State_ClearCharacterSlots();
  State_ResetGameState(0);
  World_ResetPlayerViewForTest();
  Msg_ResetRequestState();
  Msg_SetRequestSendHook(&SendSink);
  Msg_SetRequestScriptHook(&ScriptSink);
}

// An empty 64x64 walk grid with its search buffers.
inline void ResetGrid() {
  static std::vector<std::uint32_t> cells(64 * 64, 0);
  std::fill(cells.begin(), cells.end(), 0);
  Path_SetGrid(cells.data(), 64, 64);
  Path_AllocSearchBuffers();
}

// The player's own character (id 77) standing at (640, 640), as the view's player.
inline void PlaceOwnCharacter() {
  WorldCharacter own{};
  own.id = 77;
  own.x = own.y = 640;
  own.sizeCells = 1;
  if (SceneObject* o = World_CreateCharacterObject(640, 640, 77, 1, &own)) World_SetPlayerForTest(Obj_GetHandle(o), 77);
}

// Calls each(selector, payload, length) for every message of the input.
template <typename Each>
void ForEachMessage(const std::uint8_t* data, std::size_t size, Each&& each) {
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::uint8_t selector = data[at];
    std::size_t length = static_cast<std::size_t>(data[at + 1]) | (static_cast<std::size_t>(data[at + 2]) << 8);
    at += 3;
    if (length > size - at) length = size - at;
    std::vector<std::uint8_t> payload(data + at, data + at + length);
    each(selector, payload.empty() ? nullptr : payload.data(), static_cast<int>(payload.size()));
    at += length;
  }
}

// The handler a selector picks from a table.
template <std::size_t N>
void Dispatch(const Handler (&handlers)[N], std::size_t selector, const std::uint8_t* payload, int length) {
  handlers[selector % N](payload, length, 0, nullptr);
}

}  // namespace fuzz_world
