#pragma once
// The character status window, menu 2: the player's portrait, force, job, rebirths, level,
// experience, merit, gauges, the six attributes with their equipment bonuses and the unspent
// points, and the equipment slots (equip_slots.h). The player spreads points with plus and
// minus (held down they repeat, then repeat fast), sends them with confirm (3047) or drops them
// with reset, asks for a rebirth at levels 120, 160 and 200 (a yes box, then 3286), opens the
// dress-up windows (menus 83 and 84) and the ability details (menu 108).
//
// A trade-kit window on the window driver: deaf while the game server is down, dragged with the
// press. It draws from the player's record every frame, so the record's messages
// (status_messages.h) need not touch it. Main thread only.

#include <cstdint>

struct SceneObject;

inline constexpr std::int32_t kMenuCharacterStatus = 2;
inline constexpr std::int32_t kMenuAbilityDetails = 108;
inline constexpr std::int32_t kMenuWawaEnhance = 83, kMenuWawaSlots = 84;
// Control ids.
enum : std::int32_t {
  kStatusClose = 4,
  kStatusRebirth = 20,
  kStatusPortrait = 21,
  kStatusConfirm = 37,
  kStatusReset = 38,
  kStatusAbility = 108,
};
inline constexpr std::int32_t kStatusPlusFirst = 11, kStatusMinusFirst = 31;  // + row - 1

// The open function of menu 2 (its argument is ignored).
void* Win_Base_Open(void* argument);
// Registers menu 2's open function with the registry (done once at program start).
void Win_Base_RegisterWindows();
// Enables and disables the plus and minus buttons of the open menu 2 by the points left (also
// called by the ability details window every frame).
void Win_Base_RefreshPointButtons();
// Whether the player may be reborn now, and the item the rebirth takes (0 none).
bool Win_Base_RebirthPossible(std::int32_t* item);
// Stores two 16-bit values into a two-element array and answers it (layout tables).
std::int16_t* Win_Base_MakeShortPair(std::int16_t* pair, std::int16_t first, std::int16_t second);
// One step of a point button (ids 11..16 plus, 31..36 minus); false when it changed nothing.
bool Win_Base_PointStep(std::int32_t id);
// Confirm and rebirth as their buttons do.
void Win_Base_Confirm();
void Win_Base_AskRebirth();
