// The game state's words without a known place in its records (see own_state_words.h).

#include "client/tables/own_state_words.h"

#include "client/tables/game_state.h"

namespace {
// Keeps one shared set of state words behind small accessors; only the incarnation card is read
// from the game state instead.
OwnStateWords g_ownStateWords;
}  // namespace

OwnStateWords& State_GetOwnStateWords() { return g_ownStateWords; }
// Assigns in place, so references handed out earlier stay valid and read the defaults. The
// incarnation card is not affected.
void State_ClearOwnStateWords() { g_ownStateWords = OwnStateWords{}; }

std::uint16_t State_GetGmTextKind() { return g_ownStateWords.gmTextKind; }
// Before a game state exists both the card and `active` read 0; `active` may be null.
std::int32_t State_GetOwnIncarnationCard(std::int32_t* active) {
  const GameState* gs = State_GetGameState();
  if (active != nullptr) *active = gs != nullptr ? static_cast<std::int32_t>(gs->own.incarnationPresent) : 0;
  return gs != nullptr ? gs->own.incarnationCard : 0;
}
std::int32_t State_GetOwnDamageBonus() { return g_ownStateWords.damageBonus; }
std::int32_t State_GetOwnSkill19Stage() { return g_ownStateWords.skill19Stage; }
std::uint8_t* State_GetOwnedGeneralBits() { return g_ownStateWords.ownedGenerals; }
std::int32_t State_GetAltCooldownFlag() { return g_ownStateWords.altCooldown; }
