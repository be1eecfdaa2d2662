// Least form of the one-line tip (see pregame_ui_standin.h). Weak, so
// the world's real helpers replace them wherever they are linked.

#include "client/world/pregame_ui_standin.h"

#include "client/world/chat_frame.h"

#include "client/shell/text_layout.h"
#include "client/shell/text_tables.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"

QV_WEAK void Hud_ShowTextAbove(std::int32_t x, std::int32_t y, std::int32_t width, const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  Text_DrawCentered(1, 0, x, y - 18, text, 3990, 0, x - 200, y - 18, x + width + 200, y, 9, width);
}
