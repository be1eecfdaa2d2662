// Least form of the floating notice (see pregame_ui_standin.h). Weak, so
// the world's real helpers replace it wherever they are linked.

#include "client/world/pregame_ui_standin.h"

#include "client/world/chat_frame.h"

#include "client/shell/text_layout.h"
#include "client/shell/text_tables.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"

// Until the floating notices land the text goes to the chat's system line.
QV_WEAK void Hud_ShowFloatingNotice(const char* text, std::uint32_t) {
  if (text != nullptr && text[0] != '\0') Win_Chat_ShowSystemMessage(text);
}
