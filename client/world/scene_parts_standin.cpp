// Least forms of the world-scene services the scene runner and the frame routine call, until
// their modules land: there are no badges, notices or minimap. Weak, so the real definitions replace them wherever they are linked.

#include "client/world/scene_calls.h"
#include "client/world/session_services_standin.h"
#include "engine/draw/draw.h"
#include "engine/platform/neighbour_calls.h"






