// The army name cache (see army_cache.h).

#include "client/menu/army_cache.h"

#include <cstring>
#include <string>
#include <vector>

#include "client/net/message.h"
#include "client/tables/state_helpers.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"

namespace {

// Answers which army name to show for a city, from a list of names keyed by army id. A miss stores
// a placeholder made from the caller's fallback and sends one request; later look-ups find that
// entry and ask no more. The list and the strings handed out live in one shared Cache.
constexpr int kGetArmyCode = 3157;

struct Cache {
  std::vector<ArmyCacheEntry> entries;
  // A ring: the fifth name handed out overwrites the first, so callers must copy a name they want
  // to keep.
  std::string shown[4];  // the last names handed out, terminated (a few may be used at once)
  std::size_t next = 0;
};
Cache& C() {
  static Cache c;
  return c;
}

void CopyName(char (&field)[15], const char* name) {
  std::memset(field, 0, sizeof field);
  // At most 14 bytes are taken, leaving a terminator; a two-byte character that would start at the
  // fourteenth is dropped whole.
  const std::size_t n = Text_Big5Prefix(name, strnlen(name, sizeof field - 1));
  std::memcpy(field, name, n);
}

const char* Bounded(const char (&field)[15]) {
  std::string& s = C().shown[C().next++ % 4];
  s.assign(field, strnlen(field, sizeof field));
  return s.c_str();
}

std::uint32_t OwnerArmy(std::int32_t cityCode) {
  const std::uint8_t* city = State_GetCityEntry(cityCode);
  if (city == nullptr) return 0;
  std::uint32_t id;
  std::memcpy(&id, city, 4);
  return id;
}

const char* CityArmyName(std::int32_t cityCode, const char* fallback, bool second) {
  const std::uint32_t id = OwnerArmy(cityCode);
  if (id == 0) return fallback;
  if (const ArmyCacheEntry* e = Menu_FindArmyEntry(id)) return second ? Bounded(e->secondName) : Bounded(e->firstName);
  // A null fallback becomes "" because Menu_AddArmyEntry refuses null; without an entry, every
  // later call would send the request again.
  Menu_AddArmyEntry(id, fallback ? fallback : "", fallback ? fallback : "");
  Map_RequestArmy(id);
  return fallback;
}

}  // namespace

ArmyCacheEntry* Menu_FindArmyEntry(std::uint32_t id) {
  for (ArmyCacheEntry& e : C().entries)
    if (e.id == id) return &e;
  return nullptr;
}

std::int32_t Menu_AddArmyEntry(std::uint32_t id, const char* firstName, const char* secondName) {
  if (id == 0 || firstName == nullptr || secondName == nullptr || Menu_FindArmyEntry(id) != nullptr) return 0;
  ArmyCacheEntry e{};
  e.id = id;
  CopyName(e.firstName, firstName);
  CopyName(e.secondName, secondName);
  // Growing the vector may move its entries, so pointers from Menu_FindArmyEntry do not outlast an
  // add.
  C().entries.push_back(e);
  return 1;
}

const char* Map_GetCityArmyName(std::int32_t cityCode, const char* fallback) {
  return CityArmyName(cityCode, fallback, false);
}
const char* Map_GetCityArmySecondName(std::int32_t cityCode, const char* fallback) {
  return CityArmyName(cityCode, fallback, true);
}

void Map_RequestArmy(std::uint32_t id) {
  const std::uint32_t p[3] = {static_cast<std::uint32_t>(World_GetPlayerCharId()), 1, id};
  Net_SendMessage(0, 0, kGetArmyCode, p, sizeof p, 0);
}

const char* Menu_ArmyFirstName(const ArmyCacheEntry& e) { return Bounded(e.firstName); }
const char* Menu_ArmySecondName(const ArmyCacheEntry& e) { return Bounded(e.secondName); }
std::int32_t Menu_CountArmyEntries() { return static_cast<std::int32_t>(C().entries.size()); }
void Menu_ClearArmyCache() { C() = Cache{}; }
