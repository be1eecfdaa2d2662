#pragma once
// The player's own soldiers as the server makes them: a soldier entry (4095) naming the
// soldier's id at its place of the soldier list.

#include <cstdint>
#include <cstring>
#include <vector>

#include "client/windows/character/soldier_messages.h"

namespace worldtest {

inline void GiveOwnSoldier(std::int32_t place, std::int32_t id) {
  std::vector<std::uint8_t> entry(kSoldierEntryBytes, 0);
  std::memcpy(entry.data(), &place, 4);
  std::memcpy(entry.data() + 4 + 37, &id, 4);
  Win_Soldier_OnSoldierEntry(entry.data(), static_cast<int>(entry.size()), 0, nullptr);
}

}  // namespace worldtest
