#pragma once
// The game-constant table Data\Modify_data.txt (`set_val` blocks, codes 1..500; only the record
// of code 4 reads the named constants), the soldier-owner lookup, the success rate of a
// synthesis, and the height at which names and bars are drawn over a character with its mount.
// Lookups answer null or the stated default for codes outside their table and before a load.
// Main thread only.
//
//   [set_val]
//   code = 4
//   setgameMAX_ST_LEVEL = 120
//   setnwgameITEM_BLESS_ratio = 90,80,70   ; up to 15 values

#include <cstdint>

#pragma pack(push, 1)
struct SetValueRecord {
  std::uint16_t code;
  std::uint16_t maxStAddCell;
  std::uint16_t stStartLevel;
  std::uint16_t maxStLevel;
  std::uint16_t maxItemBlessNum;
  std::uint16_t maxArmorBless;
  std::uint16_t maxMagicResist;
  std::uint16_t luAttrPoint;
  std::uint16_t cwarResurrectDelayTime;
  std::uint16_t charKillCountUnit;
  std::uint16_t nwMaxItemBlessNum;
  std::uint16_t nwMaxItemBlessNumMax;
  std::uint8_t nwItemBlessRatio[15];
  std::uint16_t fxMaxItemBlessNum;
  std::uint16_t fxMaxItemBlessNumMax;
  std::uint8_t fxItemBlessRatio[15];
  std::uint16_t maxJobType;
  std::uint16_t superResWeaken;
  std::uint16_t helpAddAtkX2RatioMin;
  std::uint16_t helpAddAtkX2RatioMax;
  std::uint16_t helpAddMagicX2RatioMin;
  std::uint16_t helpAddMagicX2RatioMax;
};
#pragma pack(pop)

struct WorldCharacter;

inline constexpr std::int32_t kSetValueMaxCode = 500;

// Replaces the table; a file that cannot be read keeps the previous one.
void Tbl_LoadSetValueTable(const char* path);
void Tbl_ClearSetValueTable();
// The record of 1..500 whose code is set; null otherwise.
const SetValueRecord* Tbl_GetSetValueRecord(std::int32_t code);

// The owner index of a soldier id (Tbl_SoldierOwnerIndex of its soldier index); 0 otherwise.
std::int32_t Tbl_GetSoldierOwnerId(std::int32_t id);

// The success percentage of a recipe from its failure part and bless flag: base 100 (plus the
// special value of magic 270 when skill 270 is learned in the 5555-byte skill tables) minus the
// failure part (plus ten per enhancement level of the item when the recipe blesses), within
// 5..100. Tbl_GetCompositeSuccess applies it to a recipe of the synthesis table.
std::int32_t Tbl_CompositeSuccessOf(std::int32_t failRatio, std::int32_t bless, const std::uint8_t* skillTables,
                                    const void* item);

// The lift of a mount item: its `horse_height`, else the built-in table by code, else 0.
std::int32_t Tbl_GetMountHeightOfItem(std::int32_t code);
std::int32_t Tbl_GetMountHeight(const WorldCharacter* character);
// The height above the feet where names and bars are drawn; 55 without a character.
std::int32_t Tbl_GetCharacterDrawHeight(const WorldCharacter* character);
