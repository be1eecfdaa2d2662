// Least form of the character-select window until it lands: the login hands over to nothing,
// and the records it fetched stay in the three slots. Weak, so the real window replaces it.

#include "client/pregame/login.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK SceneObject* CharSel_ShowSelectWindow() { return nullptr; }
