// Least stand-in for the game state's GM text kind until the game data
// tables land; weak, so the real definitions replace them wherever they are linked.

#include <cstdint>

// No GM text kind is set in the game state yet.
__attribute__((weak)) std::uint16_t State_GetGmTextKind() { return 0; }
