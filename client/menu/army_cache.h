#pragma once
// The army name cache: for every army id seen, the two names the server sent for it (message
// 4141, handled by the board windows). The world map and the shop entrance read it; a missing
// id gets a placeholder entry and one request (3157) to the server, so each army is asked for
// once per process. Entries stay in insertion order and are never removed. Main thread only.

#include <cstdint>

#pragma pack(push, 1)
struct ArmyCacheEntry {
  std::uint32_t id;
  char firstName[15];   // NUL-padded, not always terminated
  char secondName[15];
};
#pragma pack(pop)
static_assert(sizeof(ArmyCacheEntry) == 34);

ArmyCacheEntry* Menu_FindArmyEntry(std::uint32_t id);
// 0 for id 0, a null name or an id already present (its names stay); else appends and 1. The
// names are cut on a character boundary to fit 14 bytes and a terminator.
std::int32_t Menu_AddArmyEntry(std::uint32_t id, const char* firstName, const char* secondName);
// The city's owner army's first / second name; `fallback` for a city without an entry or owner,
// and (after adding a placeholder and asking the server once) for an army not in the cache.
const char* Map_GetCityArmyName(std::int32_t cityCode, const char* fallback);
const char* Map_GetCityArmySecondName(std::int32_t cityCode, const char* fallback);
// 3157: own character id, count 1, the army id.
void Map_RequestArmy(std::uint32_t id);
// Bounded copies of an entry's names (the fields need not be terminated).
const char* Menu_ArmyFirstName(const ArmyCacheEntry& e);
const char* Menu_ArmySecondName(const ArmyCacheEntry& e);
std::int32_t Menu_CountArmyEntries();
// Forgets every entry (tests).
void Menu_ClearArmyCache();
