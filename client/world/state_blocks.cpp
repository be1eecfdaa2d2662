// The army, force, city and state-block message handlers (see state_blocks.h).

#include "client/world/state_blocks.h"

#include <cstring>

#include "client/tables/game_state.h"
#include "client/tables/state_helpers.h"
#include "client/world/combat_codec.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/presence_messages.h"
#include "engine/platform/byte_reader.h"

// Takes the server's army, force, city and state blocks and writes them into the shared game
// state, the map-bound block or the small store kept here; the pending army, mission progress and
// troop blocks are handed on to their setters. A handler first checks or decodes its payload and
// writes only after that, so a payload that fails leaves the state as it was, with the same answer
// 0 as a success. Force data arrives either as a whole table or as edits to one word or one record
// of it, and the map-bound block likewise as a whole or by entry, so the later message wins. The
// accessors expose the local store to the rest of the client.
void Win_Mission_Refresh();
std::int32_t State_CityCodeOfStage(std::int32_t stage);

namespace {

// A force record is a 36-byte head, a word at 36 and a byte at 38, 39 bytes in all. The word at 29
// lies inside the head, so a whole-record update replaces it too.
constexpr std::size_t kForceRecordBytes = 39, kForceWordAt = 29, kForceRecordWordAt = 36, kForceRecordByteAt = 38;
// Offsets into the army data payload: the records run from 1654 to 2110, the channel head from
// there to 2458, and the closing word ends at 2460, which is kArmyDataBytes.
constexpr std::size_t kArmyRecordsAt = 1654, kArmyRecordsBytes = 456;
constexpr std::size_t kChannelsAt = 2110, kChannelsHead = 348, kChannelsWordAt = 2458;
constexpr std::size_t kArmyMemberFlagsAt = 26;
constexpr std::size_t kMapBoundEntries = 8, kMapBoundEntryBytes = 12;

struct BlockState {
  std::int32_t mapForce = 0;
  std::uint8_t timed[kTimedBlockBytes] = {};
  std::uint8_t record208[kStateRecord208Bytes] = {};
  std::uint16_t record208Word = 0;
};
BlockState g_state_blocks;

std::uint8_t* StateBlocksBytes(GameState* gs) { return reinterpret_cast<std::uint8_t*>(gs); }

// City 0 means no city and never matches, even if the stage lookup itself answers 0.
bool IsCurrentMap(std::int32_t city) {
  return city != 0 && State_CityCodeOfStage(World_GetStageCode()) == city;
}

// The army channel block: its first 348 bytes and its last word.
void CopyChannels(GameState* gs, const std::uint8_t* head, const std::uint8_t* word) {
  auto* channels = reinterpret_cast<std::uint8_t*>(gs->armyChannels);
  std::memcpy(channels, head, kChannelsHead);
  std::memcpy(channels + kChannelsHead, word, 2);
}

}  // namespace

std::int32_t State_GetMapForce() { return g_state_blocks.mapForce; }
void State_SetMapForce(std::int32_t force) { g_state_blocks.mapForce = force; }
std::uint8_t* State_GetTimedBlock() { return g_state_blocks.timed; }
// The record and its word are replaced together, so they belong to the same message; both are zero
// until one is accepted. `word` may be null.
const std::uint8_t* State_GetStateRecord208(std::uint16_t* word) {
  if (word != nullptr) *word = g_state_blocks.record208Word;
  return g_state_blocks.record208;
}
// Assigns over the store in place, so a pointer taken earlier from State_GetTimedBlock stays valid
// and then reads zeros.
void State_ResetStateBlocks() { g_state_blocks = BlockState{}; }

int Msg_OnCityOwner(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgRecordValueUpdate m;
  if (!State_DecodeCityOwner(payload, length, &m)) return 0;
  bool currentMap = false;
  if (m.city != 0) {
    if (std::uint8_t* entry = State_GetCityEntry(m.city)) {
      // Army and value are stored even when the message carries force 0; only the force byte keeps
      // its old content then.
      StoreLe32(entry + kCityArmyAt, m.army);
      if (m.force != 0) {
        entry[kCityForceAt] = m.force;
        if (IsCurrentMap(m.city)) {
          g_state_blocks.mapForce = m.force;
          currentMap = true;
        }
      }
      StoreLe32(entry + kCityValueAt, m.value);
    }
  }
  // Without a force there is nothing to give the further cities, and the music is left alone.
  if (m.force == 0) return 0;
  for (std::size_t i = 0; i < sizeof m.moreCities / sizeof(std::uint16_t); ++i) {
    std::uint16_t city;  // the record is packed: copied out, never bound by reference
    std::memcpy(&city, reinterpret_cast<const std::uint8_t*>(m.moreCities) + i * sizeof city, sizeof city);
    // The first 0 ends the list, while a city without an entry is only skipped.
    if (city == 0) break;
    std::uint8_t* entry = State_GetCityEntry(city);
    if (entry == nullptr) continue;
    entry[kCityForceAt] = m.force;
    if (IsCurrentMap(city)) {
      g_state_blocks.mapForce = m.force;
      currentMap = true;
    }
  }
  // Played once after all cities are written, however many of them matched the current map.
  if (currentMap) State_PlaySignalMusic(nullptr, g_state_blocks.mapForce);
  return 0;
}

int Msg_OnForceTable(const uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr || !State_BlockFits(payload, length, kForceTableBytes, true)) return 0;
  std::memcpy(StateBlocksBytes(gs) + offsetof(GameState, forceValues), payload, sizeof gs->forceValues);
  // The three leading words take 6 bytes and twelve records of 39 bytes follow: 6 + 468 = 474, the
  // table's size.
  std::memcpy(gs->playerForces, payload + 6, sizeof gs->playerForces);
  return 0;
}

int Msg_OnForceValue(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgStateBlockValue m;
  GameState* gs = State_GetGameState();
  if (gs == nullptr || !State_DecodeForceValue(payload, length, &m)) return 0;
  const auto value = static_cast<std::uint16_t>(m.value);
  // Kinds 1 to 3 pick one of the leading words (kind 3 writes at byte 4), kinds 11 to 22 the word
  // at 29 of a force record (kind 14 is record 3). Other kinds change nothing.
  if (m.kind >= 1 && m.kind <= 3) {
    StoreLe16(StateBlocksBytes(gs) + offsetof(GameState, forceValues) + 2 * (m.kind - 1u), value);
  } else if (m.kind >= 11 && m.kind <= 22) {
    StoreLe16(gs->playerForces[m.kind - 11] + kForceWordAt, value);
  }
  return 0;
}

int Msg_OnForceRecord(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgStateBlockEntry m;
  GameState* gs = State_GetGameState();
  if (gs == nullptr || !State_DecodeForceRecord(payload, length, &m)) return 0;
  // The range check guards the index below: forces 11 to 22 map to records 0 to 11.
  if (m.force < 11 || m.force > 22) return 0;
  std::uint8_t* record = gs->playerForces[m.force - 11];
  static_assert(sizeof m.head + 3 == kForceRecordBytes);
  std::memcpy(record, m.head, sizeof m.head);
  StoreLe16(record + kForceRecordWordAt, static_cast<std::uint16_t>(m.word));
  record[kForceRecordByteAt] = m.byte;
  return 0;
}

int Msg_OnArmyChannels(const uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr || !State_BlockFits(payload, length, kArmyChannelsBytes, false)) return 0;
  // The payload's first 4 bytes are not stored; the head fills 4 to 351 and the word sits at 352.
  CopyChannels(gs, payload + 4, payload + 352);
  return 0;
}

int Msg_OnArmyData(const uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr || !State_BlockFits(payload, length, kArmyDataBytes, false)) return 0;
  std::memcpy(gs->armyBlock, payload, kArmyBlockBytes);
  // Set after the block copy, because a flag set earlier in a record of that block would be
  // overwritten. Nothing is marked when the player is not found.
  if (std::uint8_t* member = World_FindArmyMember(World_GetPlayerId())) member[kArmyMemberFlagsAt] |= 1;
  std::memcpy(gs->armyExtra, payload + kArmyRecordsAt, kArmyRecordsBytes);
  CopyChannels(gs, payload + kChannelsAt, payload + kChannelsWordAt);
  return 0;
}

int Msg_OnPendingArmyBlock(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!State_BlockFits(payload, length, 4 + kArmyBlockBytes, false)) return 0;
  State_SetPendingArmyBlock(payload + 4, kArmyBlockBytes);
  return 0;
}

int Msg_OnBlock1060(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!State_BlockFits(payload, length, 1060, true)) return 0;
  State_SetMissionProgress(payload, static_cast<std::size_t>(length));
  Win_Mission_Refresh();
  return 0;
}

int Msg_OnBlock1980(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!State_BlockFits(payload, length, 1980, true)) return 0;
  State_SetTroopBlock(payload, static_cast<std::size_t>(length));
  return 0;
}

int Msg_OnTimedBlock(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!State_BlockFits(payload, length, kTimedBlockBytes, false)) return 0;
  std::memcpy(g_state_blocks.timed, payload, kTimedBlockBytes);
  return 0;
}

int Msg_OnMapBoundBlock(const uint8_t* payload, int length, int, const MessageHeader*) {
  MapBoundBlock& b = World_GetMapBoundBlock();
  if (!State_BlockFits(payload, length, sizeof b.block, true)) return 0;
  b.presenceSwitch = 1;
  std::memcpy(b.block, payload, sizeof b.block);
  return 0;
}

int Msg_OnMapBoundEntry(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgPlayerBlockEntry m;
  if (!State_DecodeMapBoundEntry(payload, length, &m)) return 0;
  MapBoundBlock& b = World_GetMapBoundBlock();
  const auto count = static_cast<std::int32_t>(LoadLe32(b.block));
  if (count <= 0) return 0;
  // The count comes from the block itself, so it is capped at 8 entries; the search then stays
  // within the first 4 + 8 * 12 = 100 bytes.
  const std::size_t n = static_cast<std::size_t>(count) < kMapBoundEntries ? static_cast<std::size_t>(count)
                                                                           : kMapBoundEntries;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* entry = b.block + 4 + i * kMapBoundEntryBytes;
    // Entries are matched by the key in their second word, and only the first match is changed. An
    // unknown key adds no entry.
    if (LoadLe32(entry + 4) != m.key) continue;
    StoreLe32(entry, m.first);
    StoreLe32(entry + 4, m.key);
    StoreLe32(entry + 8, m.third);
    break;
  }
  return 0;
}

int Msg_OnStateRecord208(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!State_BlockFits(payload, length, kStateRecord208Bytes + 2, false)) return 0;
  // Drops the record when bytes 19 and 20 are both zero, keeping the previous one: 0x00FFFFFF at
  // 16 fails unless byte 20 is set, 0x01000000 passes.
  if ((LoadLe32(payload + 20) & 0xFF) == 0 && LoadLe32(payload + 16) <= 0xFFFFFFu) return 0;
  std::memcpy(g_state_blocks.record208, payload, kStateRecord208Bytes);
  g_state_blocks.record208Word = LoadLe16(payload + kStateRecord208Bytes);
  return 0;
}

int Msg_OnStateRecord2110(const uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr || !State_BlockFits(payload, length, kStateRecord2110Bytes, false)) return 0;
  // The target is a fixed byte offset, not a named member, so a change to the GameState layout
  // must keep kStateRecord2110At in step.
  std::memcpy(StateBlocksBytes(gs) + kStateRecord2110At, payload, kStateRecord2110Bytes);
  return 0;
}
