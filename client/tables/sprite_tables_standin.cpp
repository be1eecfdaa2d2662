// Least stand-ins for the table services the shape-table scripts and character sprites use
// until the game data tables land; weak, so the real definitions replace them wherever they
// are linked.

#include <cstdint>
#include <cstring>

#include "engine/platform/neighbour_calls.h"
#include "engine/resource/deftext.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

void Text_ReportProblem(std::int32_t id, const char* fileName, const char* text);

// A number or defined name; else a sound-effect file name (its 1-based number); else, with a
// ".", a shape file name (its id); else problem 206 and the default.
QV_WEAK std::int32_t Tbl_ParseValue(const char* text, std::int32_t defaultValue) {
  if (!text) return defaultValue;
  while (*text == ' ' || *text == '\t') ++text;
  std::int32_t value = 0;
  if (Res_EvalNumber(text, &value)) return value;
  const std::int32_t effect = Snd_FindEffect(text);
  if (effect > 0) return effect;
  if (std::strchr(text, '.')) {
    const ShapeId id = Shape_LookupName(text);
    if (id >= 0) return id;
  }
  Text_ReportProblem(206, nullptr, text);
  return defaultValue;
}

// No stage is loaded: full daylight, and the light map answers daylight too.
QV_WEAK std::int32_t Tbl_GetLightLevel() { return 16; }
QV_WEAK std::int32_t Tbl_SampleLightMap(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 16; }
