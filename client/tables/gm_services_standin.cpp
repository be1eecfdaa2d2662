// Least stand-ins for the item table and the game state's GM text kind until the game data
// tables land; weak, so the real definitions replace them wherever they are linked.

#include <cstdint>

// No item records yet.
__attribute__((weak)) const void* Tbl_GetItemRecord(std::int32_t) { return nullptr; }
// No GM text kind is set in the game state yet.
__attribute__((weak)) std::uint16_t State_GetGmTextKind() { return 0; }
