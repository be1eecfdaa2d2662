#pragma once
// Carried items: one item instance as the player owns it (`CarriedItem`, 138 bytes, the layout
// the bag, bank, army store and equipment arrive in), the server's short form `NetItem` that
// auction, mail and similar lists carry and that converts into it, the instance's display name
// and the small rules that read one instance. Offsets below are the instance's byte places; the
// ordinary body and the card form (state flags 0x1, 0x8 or 0x100) lay out bytes 14.. apart.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/tables/game_state.h"

namespace carried {
inline constexpr std::size_t kCode = 0;          // u16; 0 = empty slot
inline constexpr std::size_t kFlags = 2;         // u16 state flags; 255: the code is a character code
inline constexpr std::size_t kIdLow = 4, kIdHigh = 8;
inline constexpr std::size_t kCount = 12;        // u16
inline constexpr std::size_t kName = 14;         // 21 bytes, built on first use
inline constexpr std::size_t kNameBytes = 21;
inline constexpr std::size_t kBusy = 31;         // i32
inline constexpr std::size_t kOwner = 35;        // i32; in the 0x10 form a u16 kind 1..5
inline constexpr std::size_t kSoul = 39;         // u8: used upgrades low nibble, second count high
inline constexpr std::size_t kExtraPairs = 40;   // 6 x (u16 kind, u16 value); kind 26: enhancement
inline constexpr std::size_t kTimeLimit = 64;    // i32
inline constexpr std::size_t kMaker = 75;        // 12 bytes
inline constexpr std::size_t kBonusPairs = 106;  // 6 x (u16, u16)
inline constexpr std::size_t kCardName = 14;     // 15 bytes in the card form: the level follows at 29
inline constexpr std::size_t kCardNameBytes = 15;
inline constexpr std::size_t kCardCharacter = 41;  // u16 character code of a character card (5054)
inline constexpr std::uint16_t kFlagBroken = 0x20;
inline constexpr std::uint16_t kCardFlags = 0x109;

// The instance's little-endian words at byte `at` (the body is packed, so never a reference).
inline std::uint16_t Read16(const CarriedItem* item, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, item->raw + at, 2);
  return v;
}
inline std::int32_t Read32(const CarriedItem* item, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, item->raw + at, 4);
  return v;
}
}  // namespace carried

// The shortest NetItem the conversion reads.
inline constexpr std::size_t kNetItemBytes = 132;

// Fills the destination from a NetItem of `length` bytes; it stays all zero when the source's
// item code is 0 or the source is shorter than kNetItemBytes.
// Copies the item code (source offset 25) and the flags word before it (23) into the first two
// words of the carried item; true when the code is not 0. A source shorter than 27 bytes
// copies nothing and answers false.
bool Tbl_CopyNetItemCode(const void* source, std::size_t length, CarriedItem* destination);
void Tbl_ItemFromNetRecord(const void* source, std::size_t length, CarriedItem* destination);
// A value added to byte 79 of a converted card (from the source's i32 at 41); none by default.
using NetItemValueHook = std::int32_t (*)(std::int32_t value);
void Tbl_SetNetItemValueHook(NetItemValueHook hook);
// The maximum HP of a card's soldier; 0 when its item or character is unknown.
std::int32_t Tbl_GetNetItemSoldierHp(const void* source, std::size_t length);

// Builds the display name into bytes 14..34 (20 bytes and the terminator; a single blank when
// empty).
void Tbl_BuildItemName(CarriedItem* item);
// The display name, built on first use; null for null.
const char* World_GetItemName(CarriedItem* item);
bool Tbl_IsItemBroken(const CarriedItem* item);
std::int32_t Tbl_GetSoulTimesLeft(const CarriedItem* item);
std::int32_t Tbl_GetSoulTimesLeftHigh(const CarriedItem* item, std::int32_t* used);

// Six (kind, value) pairs of u16 at `pairs` (an instance's extra or bonus pairs).
std::int32_t Tbl_FindExtraIndex(std::int32_t kind, const std::uint8_t* pairs);
std::int32_t Tbl_GetExtraValue(std::int32_t kind, const std::uint8_t* pairs);
std::int32_t Tbl_FindFreeExtraIndex(const std::uint8_t* pairs);
