#pragma once
// Small reads of the world's state that many of the world's message handlers and windows make
// alike: the kind of a character id, a text by id, the own character's object, a client state
// bit and little-endian fields of the game state. One copy here, rather than one per file.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/world/player_view.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"

// Players have ids up to 7,200,000; soldiers follow, up to 100,000,000.
inline bool IsPlayerId(std::int32_t id) { return id <= 7200000; }
inline bool IsSoldierId(std::int32_t id) { return id > 7200000 && id <= 100000000; }

// A text of the text table, "" for an id it lacks.
inline const char* TextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t ? t : "";
}

// The own character's object, null before it is placed.
inline SceneObject* Own() { return Obj_FromHandle(World_GetPlayerHandle()); }

inline bool StateFlag(std::uint32_t bits) { return (ClientStateFlags & bits) != 0; }

inline std::int32_t Read16(const std::uint8_t* at) { return LoadLe16(at); }
inline std::int32_t Read32(const std::uint8_t* at) { return static_cast<std::int32_t>(LoadLe32(at)); }
