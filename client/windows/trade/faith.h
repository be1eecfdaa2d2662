#pragma once
// The faith window, menu 111: the player types numbers into the fields of one of five pages,
// each field standing for a numbered bonus kind (or one of three words of the request). Apply
// sends every field of every page as one list of bonuses (3312, 72 bytes); reset sets every
// field to "0" and sends the empty request. The server opens and closes the window (4212, the
// army messages' handler). The field texts and the current page outlive the window; the first
// opening of a run, until an apply, resets the fields and sends the empty request.
// Main thread only.

#include <array>
#include <cstdint>

inline constexpr std::int32_t kMsgFaithTabRequest = 3312, MenuId_Faith = 111;
inline constexpr std::int32_t kFaithPages = 5, kFaithMaxFields = 11, kFaithFieldBytes = 12, kFaithBonusSlots = 15;
inline constexpr std::size_t kFaithRequestBytes = 72;

struct FaithBonus {
  std::uint16_t kind = 0;
  std::int16_t value = 0;
};
// Adds a bonus to a list of 15: nothing for value 0 or a kind with bit 0x8000; onto the entry of
// the same kind, else into the first empty entry (kind 0); dropped when all 15 are in use.
void Faith_AddBonus(FaithBonus* list, std::int32_t kind, std::int32_t value);

// Fields of a page (0 outside 0..4) and the text of field `index` (null outside).
std::int32_t Win_Faith_FieldCount(std::int32_t page);
char* Win_Faith_Field(std::int32_t page, std::int32_t index);
// The apply request of the current field texts (offset 0 = 1, the bonuses from 2, the three
// words at 62, 66 and 68).
std::array<std::uint8_t, kFaithRequestBytes> Win_Faith_EncodeApply();
// Apply: sets the applied flag and sends the request; reset: every field "0" and the empty request.
void Win_Faith_OnApply();
void Win_Faith_OnReset();
// A page button (10..14): the window is built again on that page, keeping every field.
void Win_Faith_OnTab(std::int32_t id);
std::int32_t Win_Faith_CurrentPage();
bool Win_Faith_Applied();

// Open function of menu 111 (no argument); the window on the current page.
void* Win_FaithTabs_Open(void* argument);
void Win_Faith_RegisterWindows();
// Back to the start of a run (tests).
void Win_Faith_ResetState();
