#pragma once
// What the descriptions read of the player's own game state and of the neighbouring
// subsystems, in one place: the own character's fields at their places in the game-state
// record, and the services of the world, table and card modules declared as their owners
// declare them. Everything answers 0 before a character is loaded. Main thread only.

#include <cstdint>
#include <ctime>

struct CardCollectionRecord;
struct CharacterRecord;
struct GameState;
struct MagicRecord;
struct OwnCharacter;

namespace itemtext {

const GameState* Own();
std::int32_t OwnJobRow();       // 1..6, 0 before a character is loaded
std::int32_t OwnJobByte();
std::int32_t OwnSexBits();
std::int32_t OwnLevel();
std::int32_t OwnRebirth();
std::int32_t OwnMp();
std::int32_t OwnEnergy();       // hundredths of the skill bar
std::int32_t OwnTroopCount();
// Base plus bonus of attribute 0..5 (str, int, mind, con, dex, leader).
std::int32_t OwnAttribute(std::int32_t index);
std::int32_t OwnEquipmentCode(std::int32_t slot);
// The item code of further equipment entry 1..6 (the record's last six equipment slots, of
// equipment kinds 26..31); 0 outside.
std::int32_t OwnFurtherEquipmentCode(std::int32_t entry);
// The map the own character is saved at (0 none).
std::int32_t OwnSavedMap();
// The byte of the own record that armour and mounts show with label 24363.
std::int32_t OwnShownByte();
// Whether the own character owns general 1..6400.
bool OwnsGeneral(std::int32_t code);
// The learned levels by skill code the cost and expand rules read (null before a game state).
const std::uint8_t* OwnSkillTables();

}  // namespace itemtext

// ---- neighbours, as their owners name them ----
std::int32_t World_ComputeSkillValue(std::int32_t magicCode, std::int32_t level, const void* skillTables,
                                     std::int32_t mind, std::int32_t con, const void* chain);
std::int32_t World_GetJobTextId(std::int32_t job, std::int32_t variant);
void Win_Util_FormatDurationUnits(std::int32_t seconds, std::int32_t firstUnitText, char* out, std::int32_t size);
double Win_Util_Percent(std::uint32_t part, std::uint32_t whole, std::int32_t uncapped);
// destination holds at least 24 bytes.
void Win_Util_FormatHundredths(std::int32_t value, char* destination, std::int32_t form);
std::tm Win_Util_LocalTime(std::int64_t seconds);
const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code);
void Tbl_GetCharacterName(std::int32_t code, char* out, std::int32_t size);
std::int32_t State_GetJob4Bonus(const OwnCharacter* record);
// The own character's incarnation card code (0 = none) and whether it is active.
std::int32_t State_GetOwnIncarnationCard(std::int32_t* active);
// The own character's 16-bit damage bonus word and the stage code kept for skill 19 (0 or
// 0xFFFF: none).
std::int32_t State_GetOwnDamageBonus();
std::int32_t State_GetOwnSkill19Stage();
// The own character's 800-byte owned-generals bit set (general n is bit (n - 1) mod 8 of byte
// (n - 1) / 8); never null.
std::uint8_t* State_GetOwnedGeneralBits();
