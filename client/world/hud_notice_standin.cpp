// Least form of the HUD's drop-notice queue until the HUD notices land: a queued text goes
// straight to the chat frame as a system line. Weak, so the real definition replaces it.

#include "client/world/chat_frame.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Hud_QueueNotice(const char* text) {
  if (text != nullptr && *text != '\0') Win_Chat_ShowSystemMessage(text);
}
