// Least forms of the HUD services the chat handlers call, until the notices and speech bubbles
// land: a banner is only its red chat line, a broadcast of display kind 10 is printed at once as
// the name, a colon and the text (other kinds wait for the broadcast strip, so they are dropped),
// and no speech bubble is drawn. Weak, so the real definitions replace them.

#include <cstdint>
#include <cstring>
#include <string>

#include "client/world/chat_frame.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void World_ShowSpeechBubble(SceneObject*, const char*) {}
