// Least forms of the form toolkit's services the menu framework calls that belong to forms not
// built yet: the chat-log form keeps no close flag. Weak, so the
// real forms replace them.

#include "client/menu/menu_neighbours.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Form_SetChatCloseFlag(std::int32_t) {}
