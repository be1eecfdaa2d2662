// Least forms of the world-scene services the script natives call, until the world scene
// lands. Where the service is small and fully given (countdowns, the formatted system line)
// it is built whole; the rest keeps to the least the natives need. Weak, so the real definitions replace them wherever they are linked.

#include <cstdint>
#include <cstring>
#include <string>

#include "client/shell/text_tables.h"
#include "client/world/hud_objects.h"
#include "client/world/character_creation.h"
#include "client/world/script_services_standin.h"
#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/resource/shape_names.h"

struct WorldCharacter;
void Gfx_SetCamera(std::int32_t x, std::int32_t y);

// The services keep no state of their own any more; tests still call the reset.
void World_StandinResetScriptServices() {}
