// The status window's messages (see status_messages.h).

#include "client/windows/character/status_messages.h"

#include <cstring>

#include "client/itemtext/tip_cache.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/tables/battle_skill_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/rules.h"
#include "client/windows/character/status_window.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/status_bar.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"

// The base, limit and bonus members are byte offsets into the own character record. The offsets do
// not rise in row order (1892 stands in the third row, 1888 in the fourth), so reach a value
// through its row instead of stepping through the record.
const AttributeRow kAttributeRows[6] = {
    {20617, 1884, 1872, 1896, 11, 31, 21390}, {20618, 1886, 1874, 1898, 12, 32, 21391},
    {20619, 1892, 1880, 1904, 13, 33, 21392}, {20620, 1888, 1876, 1900, 14, 34, 21393},
    {20621, 1890, 1878, 1902, 15, 35, 21394}, {20622, 1894, 1882, 1906, 16, 36, 21395},
};

namespace {

// Entry i belongs to row i + 1. Callers get the array itself through Win_Base_PendingPoints, so
// their writes count at once.
std::int32_t g_pending[6] = {};
CharSendHook g_sendHook = nullptr;
// Head of the chain built from the record's battle skills; null until a character record has
// arrived.
MagicRecord* g_battleMagics = nullptr;

std::uint8_t* OwnBytes() {
  GameState* gs = State_GetGameState();
  return gs != nullptr ? reinterpret_cast<std::uint8_t*>(&gs->own) : nullptr;
}
// Low byte first, one byte at a time, so an offset needs no alignment: bytes 34 12 (hex) give
// 0x1234.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Set16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Callers count rows from 1 while the table counts from 0, hence the row - 1 in the getters.
bool ValidRow(std::int32_t row) { return row >= 1 && row <= 6; }

// Sends the struct's bytes as they lie in memory, so a message type's layout must be exactly the
// layout on the wire.
template <class T>
void Send(std::uint16_t code, const T& m, std::uint32_t serial) {
  Win_Base_Send(code, serial, &m, static_cast<int>(sizeof m));
}

// The fields both forms share after the base values, in the record's setter order.
void ReadGauges(ByteReader& r, StatusUpdate* out) {
  // The reads must stay in this order, as the reader only moves forward; each flag byte follows
  // its own pair of gauge values.
  for (std::uint16_t& l : out->limits) l = r.U16();
  out->hp = r.I32();
  out->maxHp = r.I32();
  out->flag0 = r.U8();
  out->mp = r.I32();
  out->maxMp = r.I32();
  out->flag1 = r.U8();
  for (std::uint16_t& w : out->words) w = r.U16();
  out->bankValue = r.I32();
}

}  // namespace

void Win_Base_SetSendHook(CharSendHook hook) { g_sendHook = hook; }
void Win_Base_Send(std::uint16_t code, std::uint32_t serial, const void* payload, int length) {
  // An installed hook takes the message in place of the network, and Win_Base_IsConnected then
  // reports true without a session.
  if (g_sendHook != nullptr) {
    g_sendHook(code, serial, payload, length);
    return;
  }
  Net_SendMessage(0, serial, code, payload, length, 0);
}
bool Win_Base_IsConnected() { return g_sendHook != nullptr || Net_IsConnected() != 0; }

// Stat points go out with serial 0; the other two requests each draw a fresh serial.
void Win_Base_SendStatPoints(const MsgStatPoints& m) { Send(kMsgStatPoints, m, 0); }
void Win_Base_SendRebirth(const MsgRebirth& m) { Send(kMsgRebirth, m, Net_NextSerial()); }
void Win_Base_SendEquipItem(const MsgEquipItem& m) { Send(kMsgEquipItem, m, Net_NextSerial()); }

bool Win_Base_DecodeStatusUpdate(const std::uint8_t* payload, int length, StatusUpdate* out) {
  if (payload == nullptr || out == nullptr) return false;
  // The length alone tells the two forms apart, so any third length is refused before a byte is
  // read.
  if (length != static_cast<int>(kStatusUpdateOneBytes) && length != static_cast<int>(kStatusUpdateAllBytes)) {
    Net_LengthFits(payload, length, kStatusUpdateAllBytes, true);  // the log line
    return false;
  }
  *out = StatusUpdate{};
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->all = length == static_cast<int>(kStatusUpdateAllBytes);
  out->points = r.U16();
  if (out->all) {
    for (std::uint16_t& b : out->bases) b = r.U16();
  } else {
    // The short form carries one attribute, counted from 0. Its range is not checked here but in
    // Win_Base_OnStatusUpdate.
    out->index = r.U16();
    out->value = r.U16();
  }
  ReadGauges(r, out);
  return r.ok();
}

bool Win_Base_DecodeItemQuad(const std::uint8_t* payload, int length, ItemPlacement out[4]) {
  if (!Net_LengthFits(payload, length, kItemQuadBytes, true) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  for (int i = 0; i < 4; ++i) {
    r.Bytes(out[i].item.raw, sizeof out[i].item.raw);
    // The last two placements always go into the equipment: only their kind travels.
    out[i].container = i < 2 ? r.U32() : 0;
    out[i].index = r.U32();
  }
  return r.ok();
}

std::int32_t Win_Base_RowBase(std::int32_t row) {
  const std::uint8_t* own = OwnBytes();
  return own != nullptr && ValidRow(row) ? Get16(own + kAttributeRows[row - 1].base) : 0;
}
std::int32_t Win_Base_RowLimit(std::int32_t row) {
  const std::uint8_t* own = OwnBytes();
  return own != nullptr && ValidRow(row) ? Get16(own + kAttributeRows[row - 1].limit) : 0;
}
std::int32_t Win_Base_RowRecordBonus(std::int32_t row) {
  const std::uint8_t* own = OwnBytes();
  if (own == nullptr || !ValidRow(row)) return 0;
  // The stored word is signed: 0xFFFB comes out as -5, not 65531.
  return static_cast<std::int16_t>(Get16(own + kAttributeRows[row - 1].bonus));
}
std::int32_t Win_Base_RowBonus(std::int32_t row) {
  std::int32_t bonus = Win_Base_RowRecordBonus(row);
  // Only row 2 differs from the record's bonus: the job bonus is taken off it.
  if (row == 2 && OwnBytes() != nullptr) bonus -= State_GetJob4Bonus(&State_GetGameState()->own);
  return bonus;
}

int Win_Base_OnStatusUpdate(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  StatusUpdate u;
  // Decoding finishes before the record is touched, so a refused message changes nothing.
  if (!Win_Base_DecodeStatusUpdate(payload, length, &u)) return 0;
  std::uint8_t* own = OwnBytes();
  if (own == nullptr) return 0;
  World_SetPlayerFreePoints(u.points);
  if (u.all) {
    for (int i = 0; i < 6; ++i) Set16(own + kAttributeRows[i].base, u.bases[i]);
    // Only the full form drops the pending points; a single-attribute update leaves them standing.
    Win_Base_ClearPendingPoints();
  } else if (u.index < 6) {
    // An index of 6 or more skips just this write; the limits and gauges below are still applied.
    Set16(own + kAttributeRows[u.index].base, u.value);
  }
  for (int i = 0; i < 6; ++i) Set16(own + kAttributeRows[i].limit, u.limits[i]);
  World_SetPlayerHp(u.hp);
  World_SetPlayerMaxHp(u.maxHp);
  World_SetPlayerFlagByte0(u.flag0);
  World_SetPlayerMp(u.mp);
  World_SetPlayerMaxMp(u.maxMp);
  World_SetPlayerFlagByte1(u.flag1);
  World_SetPlayerStatWord1(u.words[0]);
  World_SetPlayerStatWord2(u.words[1]);
  World_SetPlayerStatWord3(u.words[2]);
  World_SetPlayerBankValue(u.bankValue);
  Win_Base_RefreshPointButtons();
  return 0;
}

int Win_Base_OnItemQuadUpdate(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  ItemPlacement p[4];
  // All four placements are decoded before the first is stored, so a short message stores none.
  if (!Win_Base_DecodeItemQuad(payload, length, p)) return 0;
  for (const ItemPlacement& e : p) World_StoreItem(static_cast<std::int32_t>(e.container), static_cast<std::int32_t>(e.index), &e.item);
  return 0;
}

int Win_Base_OnCharacterRecord(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, sizeof(OwnCharacter), true)) return 0;
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  ItemText_ClearTipCache();
  OwnCharacter incoming;
  std::memcpy(&incoming, payload, sizeof incoming);
  const std::uint8_t* now = reinterpret_cast<const std::uint8_t*>(&gs->own);
  const std::uint8_t* next = payload;
  // Compares old and new bytes at the same offset. It reads the live record, so it is only of use
  // before State_SetOwnCharacter overwrites it.
  auto same = [&](std::size_t at, std::size_t n) { return std::memcmp(now + at, next + at, n) == 0; };
  SceneObject* object = Obj_FromHandle(World_GetPlayerHandle());
  const std::uint8_t bodyForm = gs->own.head.action;  // byte 109
  bool rebuild = true, reload = false;
  if (incoming.head.sex == gs->own.head.sex) {
    // With the sex unchanged, the shape is kept only if bytes 81 to 84 and 23 to 24 match, and 77
    // to 80 match too. Under old form 7 or 8 a change in 77 to 80 alone does not rebuild.
    rebuild = !((same(77, 4) || bodyForm == 7 || bodyForm == 8) && same(81, 4) && same(23, 2));
  } else {
    reload = true;
  }
  State_SetOwnCharacter(&incoming, sizeof incoming);
  if (rebuild && object != nullptr) {
    // Read again because the record now holds the new form, while bodyForm is still the old one.
    const std::uint8_t form = gs->own.head.action;
    Shape_BindCharacter(object, &gs->own.head, form != 7 && form != 8 ? 1 : 0);
  }
  if (reload) Win_StatusBar_ReloadPortrait();
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::uint8_t* entry = gs->own.battleSkills[i];
    std::uint32_t number = 0;
    std::memcpy(&number, entry, 4);
    // A skill entry numbered 0 gets its place plus one, so four empty entries become 1, 2, 3, 4.
    // This has to come before the chain is built from them.
    if (number == 0) {
      number = i + 1;
      std::memcpy(entry, &number, 4);
    }
  }
  Tbl_BuildBattleSkillMagics(&g_battleMagics, gs->own.battleSkills);
  Win_Base_RefreshPointButtons();
  return 0;
}

std::int32_t* Win_Base_PendingPoints() { return g_pending; }
void Win_Base_ClearPendingPoints() { std::memset(g_pending, 0, sizeof g_pending); }
const MagicRecord* Win_Base_BattleSkillMagics() { return g_battleMagics; }
// Pointers taken earlier from Win_Base_BattleSkillMagics must not be used after this.
void Win_Base_FreeBattleSkillMagics() { Tbl_FreeMagicChain(&g_battleMagics); }
