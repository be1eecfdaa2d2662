// Least forms of the form toolkit's drag-start item link and the message-filter tab step until
// the chat-log form lands: a picked-up item is dragged as it is and no tab steps. Weak, so the
// real forms replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Form_DragStartItemLink(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
QV_WEAK void Form_SetChatTabBlink() {}
