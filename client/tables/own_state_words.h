#pragma once
// Words of the game state that the descriptions, the cooldown column and the developer
// commands read but whose place in the server's records the client does not know: the GM text
// kind, the own damage bonus word, the stage code kept for skill 19, the alternative-cooldown flag, the owned-generals bit set and the card draw's progress counter. This is
// their one home; they are zero until something learns them, and they belong to the game
// state: its resets of kind 0 and 2 (State_ResetGameState) clear them. Main thread only.

#include <cstdint>

inline constexpr std::int32_t kOwnedGeneralBytes = 800;  // 6400 generals

struct OwnStateWords {
  std::uint16_t gmTextKind = 0;
  std::int32_t damageBonus = 0;
  std::int32_t skill19Stage = 0;  // 0 or 0xFFFF: none
  std::int32_t altCooldown = 0;
  std::uint8_t ownedGenerals[kOwnedGeneralBytes] = {};  // general n: bit (n-1)%8 of byte (n-1)/8
  std::uint32_t drawProgress = 0;  // the mall card draw's progress, shown out of 1250
};

// The words, for whoever learns them.
OwnStateWords& State_GetOwnStateWords();
// Back to zero (the game state's resets).
void State_ClearOwnStateWords();

// The 16-bit id a GM text of developer command 26 goes out with (0: none, nothing is sent).
std::uint16_t State_GetGmTextKind();
// The own incarnation's card sequence (the own character record's, 0 without a record);
// `active` (when given) receives its present word.
std::int32_t State_GetOwnIncarnationCard(std::int32_t* active);
std::int32_t State_GetOwnDamageBonus();
std::int32_t State_GetOwnSkill19Stage();
// The 800 bytes of the owned-generals bit set (never null).
std::uint8_t* State_GetOwnedGeneralBits();
std::int32_t State_GetAltCooldownFlag();
