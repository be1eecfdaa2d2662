// The presence and movement message handlers (see presence_messages.h).

#include "client/world/presence_messages.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "client/net/message.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_footprints.h"
#include "client/world/character_table.h"
#include "client/world/map_objects.h"
#include "client/world/player_view.h"
#include "client/world/presence_codec.h"
#include "client/world/presence_neighbours.h"
#include "client/world/scene_calls.h"
#include "client/world/scene_runner.h"
#include "client/world/server_switch.h"
#include "client/world/world.h"
#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Applies server messages about map changes, movement and characters entering, leaving or changing
// to the scene objects and the game state. Each handler decodes first and drops a refused payload
// without touching anything; those about a character then look up its object by id. Entering
// characters have their record replaced or an object created, and then share the steps in
// AfterEnter. A map change reloads the level on the spot in watch mode; otherwise it leaves an
// entry record, or a position and a scene request, for the scene code to act on. What must outlast
// a message sits in one static PresenceState until World_ResetPresenceState.
void Win_Chat_ShowSystemMessage(const char* text);

// 4006's record is the switch record byte for byte.
static_assert(sizeof(MsgChangeMap) == sizeof(ServerSwitchRecord) &&
              offsetof(MsgChangeMap, map) == offsetof(ServerSwitchRecord, scene) &&
              offsetof(MsgChangeMap, x) == offsetof(ServerSwitchRecord, entryX) &&
              offsetof(MsgChangeMap, address) == offsetof(ServerSwitchRecord, address) &&
              offsetof(MsgChangeMap, port) == offsetof(ServerSwitchRecord, port));

namespace {

// Everything these handlers remember between messages. Resetting assigns a fresh value, so a new
// field needs a default that means nothing received yet.
struct PresenceState {
  // Kept as the switch reads it: the server switch steps from this very record.
  ServerSwitchRecord entryRecord{};
  // Set by 4007 outside watch mode; 0 until then.
  std::int32_t mapEntryValue = 0;
  // Bit 31 means the gate is broken; bit 0 is a copy of bit 31 of the gate record's state flags.
  std::uint32_t gateState = 0;
  // Makes World_ApplyWarStateToGates run once, on the first gate update after a reset.
  bool gatesReset = false;
  MapBoundBlock mapBound;
  // The last flags and status value set for the own character, written together by
  // World_SetOwnStatus.
  std::uint32_t ownStatusFlags = 0;
  std::uint32_t ownStatusValue = 0;
};
PresenceState g_presence_messages;

// Ids split into ranges: up to 7200000 are players, from 7200001 to 100000000 soldiers, and higher
// ones are neither.
constexpr std::int32_t kPresenceMessagesLastPlayerId = 7200000;
constexpr std::int32_t kActionIdle = 0;
constexpr std::int32_t kActionSit = 30;
constexpr std::int32_t kActionValue = 10;
constexpr std::int32_t kUnitWalking = 20;
constexpr std::int32_t kStopText = 24213;
// An object carrying this bit gets no dizzy effect.
constexpr std::uint32_t kObjectNoEffects = 0x1000;
constexpr std::int32_t kLoopingEffect = 3;
constexpr std::uint32_t kPresenceMessagesObjectAttribute400 = 0x400;
constexpr std::int32_t kFightRecordKept = 12;  // the three trailing words of a fight record
constexpr std::int32_t kPresenceMessagesLastSoldierId = 100000000;
constexpr std::int32_t kBackdropDefinition = 101, kAnimatedBackdropDefinition = 113;
// The party block's positions (10 x two i32) and object handles (10 x u32).
constexpr std::size_t kPartyPositions = 115422, kPartyHandles = 115542;

bool InWatchMode() { return App_TestStateFlags(client_state::kWorldMessageState) != 0; }
// There is no lower bound, so 0 and negative ids pass as well.
bool PresenceMessagesIsPlayerId(std::int32_t id) { return id <= kPresenceMessagesLastPlayerId; }


// Answers 255 when there is no object or no record, which matches none of the action codes tested
// here.
std::int32_t CurrentAction(SceneObject* object) {
  const WorldCharacter* r = object != nullptr ? World_GetCharacterInfo(object) : nullptr;
  return r != nullptr ? r->action : 255;
}

// Straight-line distance in whole pixels, rounded down: offsets of 300 and 400 give 500. Without
// an own object it answers 0.
std::int32_t DistanceFromPlayer(std::int32_t x, std::int32_t y) {
  const SceneObject* own = Own();
  if (own == nullptr) return 0;
  // Subtracting as doubles keeps far-apart coordinates from overflowing an integer, and the clamp
  // below keeps the cast in range.
  const double dx = static_cast<double>(x) - own->x, dy = static_cast<double>(y) - own->y;
  const double d = std::sqrt(dx * dx + dy * dy);
  return d < 2147483647.0 ? static_cast<std::int32_t>(d) : 2147483647;
}

// The script gets the object handle, the body code, the distance from the player and a zero, in
// that order.
void RunAppearEffect(SceneObject* object, const WorldCharacter& record) {
  World_RunScriptProcedure("scCharAppear",
                      {static_cast<std::int32_t>(Obj_GetHandle(object)), record.bodyCode,
                       DistanceFromPlayer(record.x, record.y), 0});
}

// Keeps the map-bound block when the new map is the one it names, else clears it.
void KeepOrClearMapBound(std::int32_t map) {
  const MapBoundBlock& b = g_presence_messages.mapBound;
  // A block whose map is 0 names no map and is cleared as well. Only the low 16 bits of the new
  // map are compared.
  if (b.map != 0 && b.map == static_cast<std::uint16_t>(map)) return;
  g_presence_messages.mapBound = MapBoundBlock{};
}

// Watch mode loads the map at once. Otherwise the first record is stored and the kInWorld flag
// set, which shuts this branch to later records until other code clears the flag.
void AcceptEntryRecord(const MsgChangeMap& m) {
  if (InWatchMode()) {
    World_ReloadMapInPlace(static_cast<std::uint16_t>(m.map), m.x, m.y);
  } else if (!App_TestStateFlags(client_state::kInWorld)) {
    // A second record during a switch would send the switch somewhere else half-way.
    std::memcpy(&g_presence_messages.entryRecord, &m, sizeof g_presence_messages.entryRecord);
    App_SetStateFlags(client_state::kInWorld);
    App_ClearStateFlags(kStateMapChangePending);
  }
  // Runs whichever branch was taken, even when the record itself was not stored.
  KeepOrClearMapBound(static_cast<std::uint16_t>(m.map));
}

// Does nothing for an object that is not one of the player's own soldiers, so AfterEnter can call
// it for every character.
void UpdateOwnSoldier(SceneObject* object, std::uint8_t hpPercent) {
  std::int32_t index = -1;
  // The soldier arrays are indexed 0 to 9 here, so any other index is turned away before the
  // writes.
  if (World_FindSoldierByObject(object, &index) == nullptr || index < 0 || index >= 10) return;
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  gs->soldierFlags[index] = hpPercent;
  // Clears the fight record but leaves its last 12 bytes as they were.
  std::memset(gs->soldierFightStates[index], 0, sizeof gs->soldierFightStates[index] - kFightRecordKept);
}

bool PresenceMessagesIsSoldierId(std::int32_t id) { return id > kPresenceMessagesLastPlayerId && id <= kPresenceMessagesLastSoldierId; }

// A party member coming into view: its party entry learns the object and where it stands.
void RefreshPartyMember(SceneObject* object, const WorldCharacter& record) {
  // Party slots count from 1 and the block from 0; a slot outside 1 to 10 means there is no entry
  // to refresh.
  const std::int32_t slot = State_GetPartyIndex(record.id);
  GameState* gs = State_GetGameState();
  if (slot < 1 || slot > 10 || gs == nullptr) return;
  auto* bytes = reinterpret_cast<std::uint8_t*>(gs);
  const std::size_t i = static_cast<std::size_t>(slot - 1);
  // The position is the object's, not the record's.
  const std::int32_t position[2] = {object->x, object->y};
  const std::uint32_t handle = Obj_GetHandle(object);
  // The block is addressed by byte offset and 115422 is not a multiple of 4, hence memcpy instead
  // of typed pointers. Slot 3 writes its position at 115422 + 16 and its handle at 115542 + 8.
  std::memcpy(bytes + kPartyPositions + 8 * i, position, 8);
  std::memcpy(bytes + kPartyHandles + 4 * i, &handle, 4);
}

// The steps every entering record shares once it has its object.
void AfterEnter(SceneObject* object, const WorldCharacter& record, bool full) {
  if (record.titleCode != 0) Win_Util_AttachObjectRecord(object, Tbl_FindTextRecord(record.titleCode));
  // Compact entries pass false: beyond their 41 bytes the record holds only zeros and a looked-up
  // name.
  if (full) {
    if (PresenceMessagesIsPlayerId(record.id)) {
      // A player who enters already dead is reported as gone with 0; one who leaves the view is
      // reported with 1 in Msg_OnOut.
      if (record.stateFlags & char_flags::kDead) Assist_OnObjectGone(record.id, 0);
    } else if (record.unknown12 != 0 && record.officerCode > 1 && Assist_EvalTargetWithSkill(record.id)) {
      Assist_TrackBoss(record.id);
    }
  }
  // Gates are handled for full and compact entries alike, since the flags are part of both.
  if (record.stateFlags & char_flags::kCityGate)
    World_UpdateCityGateState(object, &record, (record.stateFlags & char_flags::kDead) != 0);
  if (full) {
    if (record.stateFlags & char_flags::kStageMarker) World_AttachStageMarker(object, record.markerKind);
    if ((record.stateFlags & char_flags::kStall) && !InWatchMode()) Msg_QueueStallPeek(record.id);
  }
  // Soldier ids skip the party lookup; any other id is looked up and dropped there if it has no
  // slot.
  if (!PresenceMessagesIsSoldierId(record.id)) RefreshPartyMember(object, record);
  UpdateOwnSoldier(object, record.hpPercent);
}

// Overwrites only the stored record. The object is neither moved nor given a new shape here.
void ReplaceRecord(SceneObject* object, const WorldCharacter& record) {
  if (WorldCharacter* slot = World_GetCharacterInfo(object))
    State_SetCharacterRecord(slot, &record, sizeof record);
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

std::int32_t World_FacingToward(std::int32_t a, std::int32_t b) { return a < b ? 1 : a > b ? 5 : 0; }

// Compares x only: an object at 100 facing one at 250 gives 1, the reverse gives 5, and equal x or
// a missing object gives 0.
std::int32_t World_FacingTowardObject(const SceneObject* object, const SceneObject* other) {
  if (object == nullptr || other == nullptr) return 0;
  return World_FacingToward(object->x, other->x);
}

// The effect is attached at the object's base height, so a raised character gets it at the raised
// level.
void World_ShowDizzyEffect(SceneObject* object) {
  if (object == nullptr || (object->stateFlags & kObjectNoEffects)) return;
  World_AttachEffect(object, Shape_FindByName("Shape\\Mag\\dizzy01.SHP"), kLoopingEffect, object->baseHeight);
}

// Acts only on the change from not dizzy to dizzy, so repeated updates do not stack effects. A
// missing old record counts as not dizzy.
void World_OnOwnDizzy(const OwnCharacter* oldRecord, const OwnCharacter* newRecord) {
  if (newRecord == nullptr) return;
  const bool was = oldRecord != nullptr && (oldRecord->head.stateFlags & char_flags::kDizzy);
  if ((newRecord->head.stateFlags & char_flags::kDizzy) && !was) World_ShowDizzyEffect(Own());
}

void World_UpdateCityGateState(SceneObject*, const WorldCharacter* record, bool broken) {
  if (broken) {
    // A broken gate replaces the whole state, so every other bit is lost.
    g_presence_messages.gateState = 0x80000000u;
  } else if (record != nullptr) {
    // Clears the broken bit and bit 0, then moves the record's top flag bit down to bit 0. State
    // 0x80000000 with record flags 0x80000010 becomes 1; other state bits stay.
    g_presence_messages.gateState = (g_presence_messages.gateState & ~0x80000001u) | (record->stateFlags >> 31);
  }
  if (!g_presence_messages.gatesReset) {
    // Set before the call, so a gate update made from inside it cannot start it again.
    g_presence_messages.gatesReset = true;
    World_ApplyWarStateToGates();
  }
}

std::uint32_t World_GetCityGateState() { return g_presence_messages.gateState; }

// Swaps the map under the player without a scene change. The own object is kept and moved, the old
// map's objects are destroyed, and then the new level is loaded around it. Without an own object
// nothing happens.
void World_ReloadMapInPlace(std::int32_t map, std::int32_t x, std::int32_t y) {
  SceneObject* own = Own();
  if (own == nullptr) return;
  State_SetOwnMap(map);
  if (GameState* gs = State_GetGameState()) {
    gs->own.head.x = x;
    gs->own.head.y = y;
    gs->own.head.stateFlags &= ~char_flags::kDead;
  }
  // Lifted while the object still has its old coordinates and the old map is loaded.
  // Path_PlaceCharacter at the end is the counterpart and has to wait for the new level.
  Path_LiftCharacter(own);
  // Both the current and the base position move; changing one alone would leave the two apart.
  own->x = own->baseX = x;
  own->y = own->baseY = y;
  own->data[kCharStateWord] = 0;
  World_ResetCharacterTable();
  Win_View_ScrollTo(x, y + 56);
  Win_View_Update();
  // The characters, effects and drops of the old map.
  // Every plane list up to 400 is walked (the characters stand on the planes of their rows,
  // the stage picture on plane 3); they are collected first, as destroying one changes the lists.
  std::vector<ObjectHandle> doomed;
  std::int32_t cursor = 0;
  SceneObject* o = nullptr;
  // The cursor is passed in and written back, so each call resumes where the last one stopped. The
  // walk ends on any answer but 1.
  while (Obj_EnumPlaneLists(cursor, 400, &cursor, &o) == 1) {
    // The kind is the low 16 bits of the process code. Kinds 2, 20 and 22 to 29 go; 21 and the
    // rest stay, as does the own character.
    const std::int32_t kind = o->processCode & 0xFFFF;
    if (o != own && (kind == 2 || kind == 20 || (kind >= 22 && kind <= 29))) doomed.push_back(Obj_GetHandle(o));
  }
  // Handles are kept instead of pointers because destroying one object can take linked ones with
  // it. A handle that no longer resolves is skipped.
  for (ObjectHandle h : doomed)
    if (SceneObject* d = Obj_FromHandle(h)) Obj_DestroyLinked(d, 0);
  Shape_FreeDynamic(0);
  // Set before loading, so code that asks for the current scene during the load sees the new map.
  World_GetSceneState().currentScene = map;
  World_LoadLevel(map);
  Win_View_SetBounds();
  World_PrepareLevel();
  // A map without a stage record gets no backdrop and no stage settings, but the minimap and the
  // path placement still follow.
  if (const StageRecord* stage = Tbl_GetStageRecord(map)) {
    // The stage picture went with the old map's objects: the new map gets its own, the
    // animated floor's in the world view.
    const bool animatedFloor = stage->floorAniNumber != 0 && App_TestStateFlags(client_state::kFreeCamera);
    Obj_Create(0, 0, animatedFloor ? kAnimatedBackdropDefinition : kBackdropDefinition, 0);
    World_ApplyStageRecord(stage);
  }
  Minimap_Load(map);
  Path_PlaceCharacter(own);
}

// Gives the same static record as Msg_GetWorldEntryRecord, as raw bytes. The pointer stays valid,
// but the contents change with the next accepted record or a reset.
const std::uint8_t* World_GetEntryRecord() { return reinterpret_cast<const std::uint8_t*>(&g_presence_messages.entryRecord); }
ServerSwitchRecord* Msg_GetWorldEntryRecord() { return &g_presence_messages.entryRecord; }
std::int32_t World_GetMapEntryValue() { return g_presence_messages.mapEntryValue; }
// A writable reference to the live block, so callers change it in place.
MapBoundBlock& World_GetMapBoundBlock() { return g_presence_messages.mapBound; }
std::uint32_t World_GetOwnStatusFlags() { return g_presence_messages.ownStatusFlags; }
std::uint32_t World_GetOwnStatusValue() { return g_presence_messages.ownStatusValue; }
void World_SetOwnStatus(std::uint32_t flags, std::uint32_t value) {
  g_presence_messages.ownStatusFlags = flags;
  g_presence_messages.ownStatusValue = value;
}
void World_ResetPresenceState() { g_presence_messages = PresenceState{}; }

// ---- map changes ---------------------------------------------------------------------------

int Msg_OnEnterWorld(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgChangeMap m;
  // The local record is uninitialised until the decoder succeeds, so it must not be used past a
  // refusal.
  if (!Presence_DecodeChangeMap(payload, length, &m)) return 0;
  AcceptEntryRecord(m);
  return 0;
}

int Msg_OnChangeMap(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgChangeMapPos m;
  if (!Presence_DecodeChangeMapPos(payload, length, &m)) return 0;
  if (InWatchMode()) {
    World_ReloadMapInPlace(m.map, m.x, m.y);
  } else {
    App_ClearStateFlags(kStateMapChangePending);
    // Position and entry value are stored before the scene is requested, so they are ready
    // whenever the request is acted on.
    World_SetEntryPosition(m.x, m.y);
    g_presence_messages.mapEntryValue = m.entryValue;
    World_RequestScene(m.map, m.map);
  }
  KeepOrClearMapBound(m.map);
  return 0;
}

int Msg_OnEnterWorldEx(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgChangeMapEx m;
  if (!Presence_DecodeChangeMapEx(payload, length, &m)) return 0;
  // A non-zero switch marks the temporary stage as being left and ignores tempValue; zero enters
  // the stage tempValue names. This precedes the entry record because in watch mode accepting that
  // record loads the map immediately.
  if (m.tempSwitch != 0)
    State_MarkLeavingTempStage();
  else
    State_EnterTempStage(static_cast<std::int32_t>(m.tempValue));
  AcceptEntryRecord(m.entry);
  return 0;
}

// ---- movement ------------------------------------------------------------------------------

int Msg_OnWalk(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgSWalk m;
  if (!Presence_DecodeWalk(payload, length, &m)) return 0;
  SceneObject* object = World_FindCharacterObject(m.id);
  if (object == nullptr) return 0;
  // Speed 0 is a stop: no walk starts, and only a character in action 7 or 8 goes back to idle.
  // One doing anything else carries on.
  if (m.speed != 0) {
    World_StartWalk(object, m.startX, m.startY, m.endX, m.endY, m.mode, m.speed);
    // A walk of mode 2 moves the own character but leaves its remembered walk speed alone.
    if (m.id == World_GetPlayerId() && m.mode != 2) World_SetOwnWalkSpeed(m.speed);
  } else {
    const std::int32_t action = CurrentAction(object);
    if (action == 7 || action == 8) World_SetCharacterAction(object, kActionIdle, kActionValue, 0);
  }
  World_SetActionCountdown(object, 0);
  return 0;
}

int Msg_OnFixPos(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgSFixPos m;
  if (!Presence_DecodeFixPos(payload, length, &m)) return 0;
  SceneObject* object = World_FindCharacterObject(m.id);
  if (object == nullptr) return 0;
  // Tested before the object is placed, while its unit state is still the one from the walk. Other
  // characters are placed without touching the counter.
  if (object == Own() && World_GetUnitState(object) == kUnitWalking) Key_CapWalkCounter(2);
  World_PlaceCharacterAt(object, m.x, m.y);
  return 0;
}

int Msg_OnObjectStop(const uint8_t* payload, int length, int, const MessageHeader*) {
  std::int32_t id = 0;
  if (!Presence_DecodeId(payload, length, &id)) return 0;
  SceneObject* object = World_FindCharacterObject(id);
  if (object == nullptr) return 0;
  // The countdown is cleared before the idle action is set.
  World_SetActionCountdown(object, 0);
  Win_Chat_ShowSystemMessage(Text_GetName(kStopText));
  World_SetCharacterAction(object, kActionIdle, kActionValue, 0);
  return 0;
}

int Msg_OnResurrect(const uint8_t* payload, int length, int, const MessageHeader*) {
  std::int32_t id = 0;
  if (!Presence_DecodeId(payload, length, &id)) return 0;
  SceneObject* object = World_FindCharacterObject(id);
  if (object == nullptr) return 0;
  // The resurrection menu and the assist are told only when the player's own character rises; the
  // steps after it apply to anyone.
  if (object == Own()) {
    Menu_CloseResurrection();
    Assist_OnResurrected();
  }
  World_RunScriptProcedure("scMagicEffect_Resurrect", {static_cast<std::int32_t>(Obj_GetHandle(object))});
  // 255 is also what CurrentAction reports for a missing record, so the old action is gone before
  // idle is set below.
  if (WorldCharacter* r = World_GetCharacterInfo(object)) r->action = 255;
  // The object's attribute bit, height and state word are cleared before the idle action starts.
  object->stateFlags &= ~kPresenceMessagesObjectAttribute400;
  object->baseHeight = 0;
  object->data[kCharStateWord] = 0;
  World_SetCharacterAction(object, kActionIdle, kActionValue, 0);
  return 0;
}

int Msg_OnCrouch(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgSCrouch m;
  if (!Presence_DecodeCrouch(payload, length, &m)) return 0;
  SceneObject* object = World_FindCharacterObject(m.id);
  WorldCharacter* r = object != nullptr ? World_GetCharacterInfo(object) : nullptr;
  if (r == nullptr) return 0;
  if (m.posture == 0) {
    World_SetCharacterAction(object, kActionSit, kActionValue, 0);
    r->stateFlags |= char_flags::kSitting;
  } else {
    // Only a character that is really in the sitting action is made idle. One that has already
    // begun something else keeps it, and just loses the sitting flag.
    if (r->action == kActionSit) World_SetCharacterAction(object, kActionIdle, kActionValue, 0);
    r->stateFlags &= ~char_flags::kSitting;
  }
  return 0;
}

// ---- characters enter and leave ------------------------------------------------------------

int Msg_OnIn(const uint8_t* payload, int length, int, const MessageHeader*) {
  PresenceList list;
  if (!Presence_DecodeInList(payload, length, &list)) return 0;
  for (std::int32_t i = 0; i < list.count; ++i) {
    WorldCharacter record;
    // Copied out of the payload because the flags are edited next and the payload is read-only.
    std::memcpy(&record, Presence_ListEntry(list, i), sizeof record);
    // This bit belongs to the client, so whatever the server sent in it is dropped.
    record.stateFlags &= ~char_flags::kClientMarker;
    SceneObject* object = World_FindCharacterObject(record.id);
    if (object != nullptr) {
      // A known character only gets its new record: no second object and no appear effect.
      ReplaceRecord(object, record);
    } else {
      // The own character is not created from a list. While its object is missing its entry is
      // skipped entirely, AfterEnter included.
      if (record.id == World_GetPlayerId()) continue;
      object = World_CreateCharacterObject(record.x, record.y, record.id, record.bodyCode, &record);
      if (object == nullptr) {
        // A monster that is already dead gets no object by design: the characters after it
        // still enter. Any other failure (no object or slot left) drops the rest of the list.
        const bool deadMonster = (record.stateFlags & char_flags::kDead) != 0 &&
                                 !PresenceMessagesIsPlayerId(record.id) && record.transformCode == 0;
        if (deadMonster) continue;
        break;
      }
      // No appear effect while quiet frames remain or when the character is hidden.
      if (World_AppearQuietFrames() == 0 && !(record.stateFlags & char_flags::kHidden))
        RunAppearEffect(object, record);
    }
    AfterEnter(object, record, true);
  }
  return 0;
}

int Msg_OnInList(const uint8_t* payload, int length, int, const MessageHeader*) {
  PresenceList list;
  if (!Presence_DecodeInCompactList(payload, length, &list)) return 0;
  for (std::int32_t i = 0; i < list.count; ++i) {
    WorldCharacter record;
    Presence_ExpandCompactEntry(Presence_ListEntry(list, i), &record);
    // The 41 bytes hold no name, so it comes from the character table by scaleCode. It must follow
    // the expansion, which zeroes the whole record.
    Tbl_GetCharacterName(record.scaleCode, record.name, static_cast<std::int32_t>(sizeof record.name));
    SceneObject* object = World_FindCharacterObject(record.id);
    if (object != nullptr) {
      ReplaceRecord(object, record);
    } else {
      if (record.id == World_GetPlayerId()) continue;
      object = World_CreateCharacterObject(record.x, record.y, record.id, record.bodyCode, &record);
      // Any failed creation skips just this entry; Msg_OnIn instead stops its list unless the
      // failure was a dead monster.
      if (object == nullptr) continue;
      if (World_AppearQuietFrames() == 0) RunAppearEffect(object, record);
    }
    AfterEnter(object, record, false);
  }
  return 0;
}

int Msg_OnOut(const uint8_t* payload, int length, int, const MessageHeader*) {
  PresenceList list;
  if (!Presence_DecodeOutList(payload, length, &list)) return 0;
  for (std::int32_t i = 0; i < list.count; ++i) {
    const std::int32_t id = static_cast<std::int32_t>(LoadLe32(Presence_ListEntry(list, i)));
    // Reported for every id in the list, even one that has no object here.
    Assist_OnObjectGone(id, 1);
    SceneObject* object = World_FindCharacterObject(id);
    // The own object is never removed by this message.
    if (object == nullptr || object == Own()) continue;
    // When the followed character leaves, following switches to the spot where it last stood, read
    // before the object is removed.
    if (World_GetFollowTarget() == id) World_SetFollowPoint(object->x, object->y);
    std::int32_t index = -1;
    // Looked up before the removal, because afterwards the object can no longer be matched to a
    // soldier.
    const bool ownSoldier = World_FindSoldierByObject(object, &index) != nullptr;
    World_RemoveCharacter(object, id);
    if (ownSoldier) {
      // Only the player's own soldiers are acknowledged, one request for each, and only after the
      // removal.
      const MsgObjectOutAck ack{id, 1};
      World_SendRequest(wire::kObjectOutAck, &ack, sizeof ack, kSendNeverPack);
    }
  }
  return 0;
}

// ---- record and flag updates ---------------------------------------------------------------

int Msg_OnCharacterUpdate(const uint8_t* payload, int length, int, const MessageHeader*) {
  std::int32_t id = 0;
  WorldCharacter incoming;
  if (!Presence_DecodeObjectLook(payload, length, &id, &incoming)) return 0;
  SceneObject* object = World_FindCharacterObject(id);
  WorldCharacter* r = object != nullptr ? World_GetCharacterInfo(object) : nullptr;
  if (r == nullptr) return 0;
  const auto* oldBytes = reinterpret_cast<const std::uint8_t*>(r);
  const auto* newBytes = reinterpret_cast<const std::uint8_t*>(&incoming);
  // Compared before the new record overwrites the old one in place. Sex, body code and the eight
  // bytes from offset 77 decide whether the look changed.
  const bool sameLook = r->sex == incoming.sex && std::memcmp(oldBytes + 77, newBytes + 77, 8) == 0 &&
                        r->bodyCode == incoming.bodyCode;
  Win_WawaItem_ResetState();
  State_SetCharacterRecord(r, &incoming, sizeof incoming);
  // The shape is bound again only for a changed look. The last argument is 0 during action 7 or 8
  // and 1 otherwise, judged by the record after the update.
  if (!sameLook) Shape_BindCharacter(object, r, r->action == 7 || r->action == 8 ? 0 : 1);
  if (r->stateFlags & char_flags::kCityGate)
    World_UpdateCityGateState(object, r, (r->stateFlags & char_flags::kDead) != 0);
  return 0;
}

int Msg_OnCharacterFlags(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgObjectFlags m;
  if (!Presence_DecodeObjectFlags(payload, length, &m)) return 0;
  SceneObject* object = World_FindCharacterObject(m.id);
  WorldCharacter* r = object != nullptr ? World_GetCharacterInfo(object) : nullptr;
  if (r == nullptr) return 0;
  // Kept so the test below can tell a newly set dizzy bit from one that was already there.
  const std::uint32_t old = r->stateFlags;
  r->stateFlags = m.flags;
  // The status value is the record's effect word: the effect scripts and the move test read it.
  r->effectWord = m.statusValue;
  if ((m.flags & char_flags::kDizzy) && !(old & char_flags::kDizzy)) World_ShowDizzyEffect(object);
  // The own character's flags and value are also kept apart from its record, for
  // World_GetOwnStatusFlags and World_GetOwnStatusValue.
  if (m.id == World_GetPlayerId()) World_SetOwnStatus(m.flags, m.statusValue);
  return 0;
}
