// Least stand-in for the character-sprite shape lookups until they land; weak, so the real
// definitions replace them wherever they are linked. Without the shape definitions nothing
// resolves.

#include <cstdint>
#include <initializer_list>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Shape_GetCharacterShapes(std::int32_t bodyPattern, std::int32_t secondPattern,
                                              std::int32_t sexed, std::int32_t code,
                                              std::int32_t alternative, std::uint32_t* maleBody,
                                              std::uint32_t* maleSecond, std::uint32_t* femaleBody,
                                              std::uint32_t* femaleSecond) {
  (void)bodyPattern;
  (void)secondPattern;
  (void)sexed;
  (void)code;
  (void)alternative;
  for (std::uint32_t* p : {maleBody, maleSecond, femaleBody, femaleSecond}) {
    if (p) *p = 0;
  }
  return 0;
}

QV_WEAK std::int32_t Shape_FindNumbered(std::int32_t number, std::int32_t firstChoice) {
  (void)number;
  (void)firstChoice;
  return 0;
}
