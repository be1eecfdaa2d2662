#pragma once
// The player's numbers as the server changes them: the generic property list (4022), whose
// typed 12-byte entries write the game state, refresh windows, play effects and print notices
// entry by entry, and the four vitals messages (4021 HP/MP/experience/energy/skill points, 4128
// HP/MP, 4126 the gains notice, 4127 energy).
//
// Each message has one typed decoder that checks the length before reading; a property list
// whose count claims more entries than the payload holds is applied only as far as whole
// entries reach, and a negative count applies nothing. Values the server sends as indices (flag
// byte, holder bytes, mark slot, soldier fight record, slot pairs, bag sizes) are range-checked
// before they are used. Texts from the text tables go through Text_FormatSafe, never printf.
//
// The values stored under property numbers that no other record holds live here, in one
// `PropertyValues` record (`Msg_GetPropertyValues`); `Msg_ResetPropertyValues` empties it (a
// new session). Main thread only.

#include <cstdint>
#include <vector>

#include "client/net/message.h"

// One entry of 4022.
struct PropertyEntry {
  std::uint16_t type = 0;
  std::int16_t s = 0;   // small value: sub-kind, count or flag
  std::uint32_t a = 0;  // first value, often a character id
  std::uint32_t b = 0;  // second value
};

// The entries of a 4022 payload, in order; false for a payload shorter than its count word or
// with a negative count (then `out` is empty). Entries past the payload's end are left out.
bool Msg_DecodePropertyList(const std::uint8_t* payload, int length, std::vector<PropertyEntry>* out);

struct MsgPlayerVitals {  // 4021
  std::uint32_t hp = 0, mp = 0, experience = 0;
  std::uint16_t energy = 0, skillPoints = 0;
};
struct MsgValuesNotice {  // 4126
  std::uint32_t gain1 = 0, experience = 0;
  std::uint16_t gain2 = 0, skillPoints = 0, gain3 = 0, shoutPoints = 0;
};
bool Msg_DecodePlayerVitals(const std::uint8_t* payload, int length, MsgPlayerVitals* out);
bool Msg_DecodeValuesNotice(const std::uint8_t* payload, int length, MsgValuesNotice* out);

// The soldier-list entry fields the property list writes (the entry World_FindSoldierByObject
// answers), at these byte offsets.
namespace soldier_entry {
inline constexpr std::size_t kHpWord = 8;        // u16
inline constexpr std::size_t kSecondValue = 10;  // u16
inline constexpr std::size_t kSkillWord = 13;    // u16
inline constexpr std::size_t kSkillLevel = 15;   // u8
inline constexpr std::size_t kMarkWord = 16;     // u16
inline constexpr std::size_t kTipShown = 18;     // u8
}  // namespace soldier_entry

// The values kept under property numbers (the window that shows one reads it here). The own
// shout points and the five pairs of slot values live in the game state (`GameState`).
struct PropertyValues {
  std::uint32_t property10 = 0;
  std::uint16_t statusBarSwitch = 0;  // type 7
  std::uint32_t warValue = 0;         // type 17, beside the game state's war switch
  std::uint8_t flagBytes[4] = {};     // type 18
  std::uint16_t look = 0, look2 = 0;  // types 21 and 96
  std::int32_t triple25[3] = {};
  std::uint16_t pair26[2] = {};
  std::int32_t triple42[3] = {};
  std::int32_t pair56[2] = {};
  std::uint32_t property58 = 0;
  std::uint32_t pair61[2] = {};
  std::uint32_t property66 = 0, property68 = 0, property72 = 0, property73 = 0;
  std::uint16_t word79 = 0;
  std::uint32_t value79 = 0;
  std::uint32_t property82 = 0, property85 = 0, property86 = 0;
  std::uint32_t pair91[2] = {};
  std::uint16_t word92 = 0;
  std::uint32_t property98 = 0, property99 = 0, property100 = 0;
  std::int32_t historySwitch = 0;
};
PropertyValues& Msg_GetPropertyValues();
// The expiry (seconds, as the server set it in the timed block) of the timed effect a property
// type announces (33..37, 57, 59); 0 for another type or while no block is there.
std::int64_t World_GetTimedEffectExpiry(std::int32_t propertyType);
void Msg_ResetPropertyValues();

int Msg_OnPropertyList(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnOwnStats(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnHpMp(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnGainNotice(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnEnergy(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// Applies decoded entries as Msg_OnPropertyList does (the list stops at a type-24 entry of an
// unknown sub-kind). For the message-menu type 88 the whole payload is handed on.
void Msg_ApplyPropertyEntries(const std::vector<PropertyEntry>& entries, const std::uint8_t* payload, int length);
