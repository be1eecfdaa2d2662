#pragma once
// The data the pre-game screens share for the whole run: the account's second-password state,
// the three character slots the login fills and character select shows, and the selected slot.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/pregame/pregame_messages.h"

#pragma pack(push, 1)
struct CharSelectSlot {
  std::uint32_t characterId;  // from the character list; 0 = no character
  std::uint32_t occupied;     // 1 when the record's own id is not 0
  std::uint32_t portraitShape;
  std::uint8_t record[pregame::kCharacterRecordBytes];
  char officerTitle[11];
  std::uint8_t unused[21];
  std::uint32_t figureObject;  // object handle on the character-select window
};
#pragma pack(pop)
static_assert(sizeof(CharSelectSlot) == 9735);
static_assert(offsetof(CharSelectSlot, record) == 12 && offsetof(CharSelectSlot, officerTitle) == 9699 &&
              offsetof(CharSelectSlot, figureObject) == 9731);
inline constexpr int kCharSelectSlots = 3;

// The account's second-password state from the login reply (0 = none).
void CharSel_SetSecPassState(std::int32_t value);
std::int32_t CharSel_GetSecPassState();

// Slot 0..2, null outside.
CharSelectSlot* CharSel_GetSlot(std::int32_t slot);
void CharSel_ClearSlot(std::int32_t slot);
// The selected slot (0..2; the login selects the first slot with a character).
std::int32_t CharSel_GetSelectedSlot();
void CharSel_SetSelectedSlot(std::int32_t slot);
