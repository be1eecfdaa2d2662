// Least stand-in for the world's record of heard music tracks until the world lands; the
// definition is weak, so the real one replaces it wherever it is linked.

#include <cstdint>

namespace {
std::uint32_t g_heard[2] = {0, 0};
}

// Sets bit (track - 1) of the heard-track set; 0 and tracks above 33 are ignored.
__attribute__((weak)) void Win_Util_SetRecordFlag(std::int32_t track, std::int32_t) {
  if (track < 1 || track > 33) return;
  g_heard[(track - 1) / 32] |= 1u << ((track - 1) % 32);
}
