#pragma once
// The soldier window (menu 5) with its formation page and soldier equipment page, and the soldier
// picker (menu 6) that the NPC soldier service opens beside its own window.
//
// The frame (title, tabs 51/52/55, close button) holds two child windows, the pages: the shown
// page sits at (0, 0) of the frame, the others at (2000, 0); the third tab shows no page. Without
// tabs (server mode 0) the equipment page is never shown. The formation page places the ten
// soldier places on the formation grid, opens the AI mode and formation drop-downs, moves
// soldiers by drag and drop (3106), puts a soldier card from the bag into a place (3108) and
// sends a soldier back into the bag on a second-button click. The equipment page lists the ten
// soldiers with four equipment slots each; a column opens with the player's level (50, 100, 150,
// 200, raised by 10 or 20 for one or two rebirths) and every change is a request (3294).
// Nothing here changes the game state: the server's answers do (soldier_messages.h).
// Main thread only; the windows are registered at start-up by this file.

#include <cstddef>
#include <cstdint>

struct SceneObject;

inline constexpr std::int32_t kMenuSoldiers = 5, kMenuSoldierPicker = 6;

#pragma pack(push, 1)
// One soldier equipment slot of the own character record; forty of them, soldier-major.
struct SoldierEquipEntry {
  std::uint8_t uid[8];
  std::uint16_t item;  // 0: empty
  std::uint8_t flag;
  std::uint16_t extra1, extra2;
};
#pragma pack(pop)
static_assert(sizeof(SoldierEquipEntry) == 15 && offsetof(SoldierEquipEntry, item) == 8 &&
              offsetof(SoldierEquipEntry, extra2) == 13);
inline constexpr std::size_t kSoldierEquipAt = 6343;
inline constexpr std::int32_t kSoldierEquipSlots = 40;

// Entry 0..39 (4 x place + slot) of the own character record; null without one.
const SoldierEquipEntry* Win_Soldier_EquipEntry(std::int32_t entry);
// The usable equipment columns 0..4 of the player's level and rebirths.
std::int32_t Win_Soldier_UnlockedEquipColumns();

void* Win_Soldier_Open(void* argument);
void Win_Soldier_Close(void* window);
void* Win_SoldierPicker_Open(void* argument);
// Places the ten slot buttons (place order) by the current formation; they stay where they are
// while the formation has no record.
void Win_Soldier_PlaceOnGrid(std::int32_t originX, std::int32_t originY, SceneObject* const* buttons);
// Draws soldier place 0..9 into the element's rectangle (nothing for another place).
void Win_Soldier_DrawSlot(SceneObject* element, std::int32_t place);
// After 4092: the open window's formation page places its soldiers again.
void Win_Soldier_OnFormationChanged();
// The picker's list again from the bag (the NPC service's code calls it when the bag changes).
void Win_SoldierPicker_Refill();
void Win_Soldier_RegisterWindows();

// Test views: the open frame's pages (null when none) and which one is shown (0 formation,
// 1 equipment, 2 none).
SceneObject* Win_Soldier_FormationPage();
SceneObject* Win_Soldier_EquipPage();
std::int32_t Win_Soldier_ShownPage();
