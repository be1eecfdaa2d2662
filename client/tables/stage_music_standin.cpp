// Least stand-in for the stage table's music look-up until the game data tables land; the
// definition is weak, so the real one replaces it wherever it is linked.

#include <cstdint>

// No stage records yet: every stage is one without a record.
__attribute__((weak)) std::int32_t Tbl_GetStageMusic(std::int32_t) { return -1; }
