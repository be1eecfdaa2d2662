#pragma once
// The ability details window (menu 108) beside the character status window: the derived combat
// values, resistances and rates, with the status window's pending attribute points applied.
// Main thread only.

#include <cstdint>
#include <string>

// A shown value: its text and colour (3 when pending points change it, else 1).
struct AbilityValue {
  std::string text;
  std::uint32_t colour = 1;
};
// Value V1..V15 with the pending points p(1)..p(6) (index 0..5).
AbilityValue Win_BaseAbility_Value(std::int32_t n, const std::int32_t* pending);
void* Win_BaseAbility_Open(void* argument);
