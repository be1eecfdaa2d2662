// Least stand-ins for the table services the shape-table scripts and character sprites use
// until the game data tables land; weak, so the real definitions replace them wherever they
// are linked.

#include <cstdint>
#include <cstring>

#include "client/tables/sprite_tables_standin.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/resource/deftext.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

void Text_ReportProblem(std::int32_t id, const char* fileName, const char* text);

// A number or defined name; else a sound-effect file name (its 1-based number); else, with a
// ".", a shape file name (its id); else problem 206 and the default.

// No stage is loaded: full daylight, and the light map answers daylight too, unless a test
// sets a night through Tbl_StandinSetLight.
namespace {
std::int32_t g_lightLevel = 16;
std::int32_t g_lightSample = 16;
}  // namespace

QV_WEAK std::int32_t Tbl_GetLightLevel() { return g_lightLevel; }
QV_WEAK std::int32_t Tbl_SampleLightMap(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return g_lightSample; }

void Tbl_StandinSetLight(std::int32_t level, std::int32_t sample) {
  g_lightLevel = level;
  g_lightSample = sample;
}
