#pragma once
// The world as the assistant's fighting code reads it: the own object, a character's object and
// record, the kinds of ids, the dying motion, distances and the coloured chat lines. Small inline
// readers over the world's own accessors, shared by the target, movement and attack files.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"

namespace assistworld {

inline constexpr std::int32_t kAwCell = 64;
inline constexpr std::int32_t kAwNpcIdFloor = 100000000;  // ids above are non-player characters
inline constexpr std::int32_t kAwLastPlayerId = 7200000;
inline constexpr std::int32_t kAwDyingMotion = 30;
inline constexpr std::uint32_t kAwObjHidden = 0x8000000u;  // object flag: never a target
inline constexpr std::uint32_t kAwDeadFlag = 0x4000000u;
inline constexpr std::int32_t kAwBlinkMagic = 18;
inline constexpr std::int32_t kAwNear = 960;         // a move or a target within this is near
inline constexpr std::int32_t kAwMoveFlags = 4096;   // the action flags word while the assistant drives

inline AssistSettings& AwSettings() { return Assist_Settings(); }
inline AssistRuntime& AwRun() { return Assist_Runtime(); }
inline std::uint32_t AwNow() { return Plat_GetTicks(); }
// Signed distance of two tick values, so a wrapped clock still compares right.
inline bool AwPassed(std::uint32_t now, std::uint32_t time) { return static_cast<std::int32_t>(now - time) > 0; }

inline bool AwIsNpcId(std::int32_t id) { return id > kAwNpcIdFloor; }
inline bool AwIsPlayerId(std::int32_t id) { return id > 0 && id <= kAwLastPlayerId; }

inline SceneObject* AwOwnObject() {
  const WorldCharacter* own = World_GetOwnCharacterHead();
  return own != nullptr ? Obj_FromHandle(static_cast<ObjectHandle>(own->objectHandle)) : nullptr;
}
inline std::int32_t AwOwnId() { return World_GetPlayerCharId(); }
inline std::int32_t AwOwnAction() {
  const WorldCharacter* own = World_GetOwnCharacterHead();
  return own != nullptr ? own->action : 255;
}
// The character objects are the process kinds 21 to 23.
inline bool AwIsCharacterObject(const SceneObject* o) {
  const std::int32_t kind = o != nullptr ? (o->processCode & 0xFFFF) : 0;
  return kind >= 21 && kind <= 23;
}
inline const WorldCharacter* AwRecordOf(SceneObject* o) {
  if (o == nullptr) return nullptr;
  const WorldCharacter* r = World_GetCharacterInfo(o);
  return r != nullptr && r->id != 0 ? r : nullptr;
}
// The object of a character id: the own object for the own id.
inline SceneObject* AwObjectOf(std::int32_t id) {
  if (id == 0) return nullptr;
  if (id == AwOwnId()) return AwOwnObject();
  return World_FindCharacterObject(id);
}
inline bool AwInWorld(std::int32_t id) { return id != 0 && World_FindCharacterObject(id) != nullptr; }
inline bool AwIsDying(const SceneObject* o) { return World_GetUnitState(o) == kAwDyingMotion; }
inline std::int32_t AwDistance(const SceneObject* a, const SceneObject* b) {
  const double dx = double(a->x) - double(b->x), dy = double(a->y) - double(b->y);
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy));
}
inline std::int32_t AwAbsDx(const SceneObject* a, const SceneObject* b) { return std::abs(a->x - b->x); }
inline std::int32_t AwClampY(std::int32_t y) { return y < 320 ? 320 : (y > 2880 ? 2880 : y); }
inline std::int32_t AwSkillGauge() {
  const GameState* g = State_GetGameState();
  return g != nullptr ? g->own.rank : 0;
}
inline bool AwIsPartyLeader() {
  const GameState* g = State_GetGameState();
  return g != nullptr && g->partySwitch != 0 && g->partySwitch == AwOwnId();
}
// The carried weapon's item code (game-state word 2897), 0 when none.
inline std::int32_t AwEquippedWeapon() {
  const GameState* g = State_GetGameState();
  std::uint16_t weapon = 0;
  if (g != nullptr) std::memcpy(&weapon, reinterpret_cast<const std::uint8_t*>(g) + 2897, sizeof weapon);
  return weapon;
}
inline std::string AwFixedName(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// A coloured chat line of the assistant: the text (UTF-8 source) in Big5 with its arguments.
inline void AwSay(std::int32_t kind, const char* utf8, std::initializer_list<FormatArg> args = {}) {
  char text[256];
  Text_FormatSafe(text, sizeof text, os::Big5(utf8).c_str(), args);
  Win_Chat_ShowColouredMessage(text, kind);
}

}  // namespace assistworld
