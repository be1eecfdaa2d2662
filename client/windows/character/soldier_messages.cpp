// The soldier messages and requests (see soldier_messages.h).

#include "client/windows/character/soldier_messages.h"

#include <cstring>

#include "client/itemtext/tip_cache.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/character/soldier_window.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "client/world/util_format.h"
#include "engine/platform/byte_reader.h"

namespace {

// Applies the server's soldier messages to the game state or prints them as chat lines, and packs
// what the soldier windows ask for into requests. A handler first checks the payload length, then
// writes the state and refreshes what was derived from it, and returns 0 whether or not anything
// changed. The requests look at the current state to drop pointless or impossible ones, then send
// through Win_Base_Send without touching that state. The field readers in between turn a bad place
// into 0, so the windows can ask about a place without testing it first.
constexpr std::size_t kStrengthPartAt = 21, kStrengthWholeAt = 25;
constexpr std::int32_t kSoldierTipKind = 4;
constexpr std::uint32_t kNoticeQuietBit = 0x400000;
constexpr std::int32_t kTextBagFull = 20587, kTextNotice = 20358, kTextNoticeB = 20590, kTextNoticeQuiet = 5000077;
constexpr std::size_t kNoticeLineChars = 127;
constexpr std::int32_t kSoldierEquipContainer = 11, kBagContainer = 1, kQuerySlot = 9999;

// The struct's bytes go out exactly as they lie in memory, so T must be a packed message type with
// the wire layout. The caller picks the serial because the store request sends 0 where the others
// take a new one.
template <class T>
void SendSoldierRequest(std::uint16_t code, const T& m, std::uint32_t serial) {
  Win_Base_Send(code, serial, &m, static_cast<int>(sizeof m));
}
void SendWord(std::uint16_t code, std::int32_t value) {
  std::uint8_t payload[4];
  StoreLe32(payload, static_cast<std::uint32_t>(value));
  Win_Base_Send(code, Net_NextSerial(), payload, 4);
}

// The range is tested before the lookup, and a null result becomes 0 in the field readers below.
const std::uint8_t* SoldierAt(std::int32_t place) {
  return place >= 0 && place < kSoldierPlaces ? World_GetSoldier(place) : nullptr;
}

void PrintNotice(const std::uint8_t* payload, int length, bool second) {
  SoldierNotice notice;
  if (!Win_Soldier_DecodeNotice(payload, length, &notice)) return;
  const std::int32_t text = Win_Soldier_NoticeTextId(notice, second);
  if (text == 0) return;
  // The format itself comes from the text table, so a missing text is replaced by an empty format.
  // The item name and the decoded name must stay in this order to match the places in the text.
  const char* format = Text_GetName(text);
  char line[kNoticeLineChars + 1];
  Text_FormatSafe(line, sizeof line, format != nullptr ? format : "",
                  {Text_GetName(Tbl_GetItemNameId(notice.item)), notice.name});
  Win_Chat_ShowSystemMessage(line);
}

}  // namespace

bool Win_Soldier_DecodeNotice(const std::uint8_t* payload, int length, SoldierNotice* out) {
  if (out == nullptr || !Net_LengthFits(payload, length, kSoldierNoticeBytes, true)) return false;
  ByteReader r(payload, kSoldierNoticeBytes);
  *out = SoldierNotice{};
  out->item = r.I32();
  // The name field may fill its 15 bytes without a NUL, so strnlen stops at 15 and the Big5 cut
  // keeps a two-byte character from being split. The sixteenth byte of the cleared `name` stays
  // NUL as the terminator.
  const std::size_t n = Text_Big5Prefix(reinterpret_cast<const char*>(payload + 4), strnlen(reinterpret_cast<const char*>(payload + 4), 15));
  std::memcpy(out->name, payload + 4, n);
  return true;
}

std::int32_t Win_Soldier_NoticeTextId(const SoldierNotice& notice, bool second) {
  if (!Tbl_IsItemKnown(notice.item)) return 0;
  const bool quiet = (Tbl_GetItemType2(notice.item) & kNoticeQuietBit) != 0;
  if (second) return quiet ? kTextNoticeQuiet : kTextNoticeB;
  return quiet ? 0 : kTextNotice;
}

int Win_Soldier_OnFormation(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, true)) return 0;
  // Of the four payload bytes only the first is used. The formation must be stored before the
  // window is told, because the window reads it back from the state to lay out its places.
  World_SetPlayerFormation(payload[0]);
  Win_Soldier_OnFormationChanged();
  return 0;
}

int Win_Soldier_OnAiMode(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, true)) return 0;
  World_SetSoldierAiMode(payload[0]);
  return 0;
}

int Win_Soldier_OnSoldierBlock(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kSoldierListBytes, true)) return 0;
  // The cached soldier tips are dropped only after the new list was accepted, since they would
  // otherwise go on describing the old records.
  if (State_SetSoldierBlock(payload, kSoldierListBytes) == 0) return 0;
  ItemText_ClearTipCacheOfKind(kSoldierTipKind);
  return 0;
}

int Win_Soldier_OnSoldierEntry(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kSoldierEntryBytes, true)) return 0;
  const std::int32_t place = static_cast<std::int32_t>(LoadLe32(payload));
  std::uint8_t* record = place >= 0 && place < kSoldierPlaces ? World_GetSoldier(place) : nullptr;
  std::uint8_t* fight = World_GetSoldierFightState(place);
  std::uint8_t* percent = World_GetSoldierFlagByte(place);
  // All three targets are checked before the first write, so a bad place cannot leave a new record
  // beside an old fight state or percentage.
  if (record == nullptr || fight == nullptr || percent == nullptr) {
    Net_ReportBadField("place", place);
    return 0;
  }
  // The record starts after the 4-byte place. It must be copied before the percentage is worked
  // out, because that reads the two strength values from the new record.
  std::memcpy(record, payload + 4, kSoldierRecordBytes);
  std::memset(fight, 0, sizeof State_GetGameState()->soldierFightStates[0]);
  *percent = static_cast<std::uint8_t>(
      Win_Util_ScaleByRatio(100, LoadLe32(record + kStrengthPartAt), LoadLe32(record + kStrengthWholeAt)));
  return 0;
}

int Win_Soldier_OnNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  PrintNotice(payload, length, false);
  return 0;
}

int Win_Soldier_OnNoticeB(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  PrintNotice(payload, length, true);
  return 0;
}

std::uint32_t Win_Soldier_IdAt(std::int32_t place) {
  const std::uint8_t* s = SoldierAt(place);
  return s != nullptr ? LoadLe32(s + kSoldierIdAt) : 0;
}
std::int32_t Win_Soldier_CardAt(std::int32_t place) {
  const std::uint8_t* s = SoldierAt(place);
  return s != nullptr ? LoadLe16(s + kSoldierCardAt) : 0;
}
std::int32_t Win_Soldier_FaceAt(std::int32_t place) {
  const std::uint8_t* s = SoldierAt(place);
  return s != nullptr ? LoadLe16(s + kSoldierFaceAt) : 0;
}
std::int32_t Win_Soldier_CharCodeAt(std::int32_t place) {
  const std::uint8_t* s = SoldierAt(place);
  return s != nullptr ? LoadLe16(s + kSoldierCharCodeAt) : 0;
}
bool Win_Soldier_IsEmpty(std::int32_t place) { return Win_Soldier_CardAt(place) == 0 && Win_Soldier_CharCodeAt(place) == 0; }

void Win_Soldier_SendMode(std::int32_t mode) {
  // Choosing the mode already in use sends nothing. The new mode is not stored here; it takes
  // effect in the state when the server's 4093 arrives.
  if (mode < 0 || mode > 5 || mode == World_GetSoldierAiMode()) return;
  SendWord(kMsgSetSoldierAiMode, mode);
}

std::int32_t Win_Soldier_SendSelection(std::int32_t formation) {
  if (formation == World_GetPlayerFormation()) return 1;
  if (formation < 0 || formation > 9) return 0;
  SendWord(kMsgSoldierSetting, formation);
  return 1;
}

void Win_Soldier_RequestStore(std::int32_t place) {
  if (place < 0 || place >= kSoldierPlaces) return;
  const std::int32_t free = World_FindFreeBagSlot();
  // With a full bag, a soldier whose character code is 0 is refused here, while one with a code
  // goes on and is sent with slot -1.
  if (free < 0 && Win_Soldier_CharCodeAt(place) == 0) {
    Win_Chat_ShowSystemMessageId(kTextBagFull);
    return;
  }
  MsgSoldierItem m{};
  m.slot = free < 0 ? -1 : free;
  m.soldier = place;
  m.soldierObject = static_cast<std::int32_t>(Win_Soldier_IdAt(place));
  SendSoldierRequest(kMsgSoldierItem, m, 0);
}

void Win_Soldier_SendCommand(const MsgSoldierCommand& m) { SendSoldierRequest(kMsgSoldierCommand, m, Net_NextSerial()); }
void Win_Soldier_SendItem(const MsgSoldierItem& m) { SendSoldierRequest(kMsgSoldierItem, m, Net_NextSerial()); }
void Win_Soldier_SendEquip(const MsgSoldierEquip& m) { SendSoldierRequest(kMsgSoldierEquip, m, Net_NextSerial()); }
void Win_Soldier_SendEquipQuery() {
  // Value initialisation supplies the zero item code and the zero uid of the query.
  MsgSoldierEquip m{};
  m.fromContainer = kSoldierEquipContainer;
  m.fromSlot = kQuerySlot;
  m.toContainer = kBagContainer;
  m.toSlot = kQuerySlot;
  SendSoldierRequest(kMsgSoldierEquipQuery, m, Net_NextSerial());
}
