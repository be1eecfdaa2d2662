// Least forms of the world-scene services character select calls, until the world scene's own
// Parts land: the selected slot as the pre-game screens keep it, no per-character windows to reset, job names
// straight from the text tables, no army members. Weak, so the real ones replace them.

#include <cstdint>

#include "client/menu/query_bars.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/pregame_session.h"
#include "client/shell/text_tables.h"
#include "engine/platform/neighbour_calls.h"

void Win_Announcement_ClearText();

// The pre-game screens keep the selected slot; the world reads it from there.
QV_WEAK std::int32_t World_GetSelectedCharSlot() { return CharSel_GetSelectedSlot(); }
// Of the windows it resets, the query bars and the announcement exist so far.
QV_WEAK void World_ResetBeforeEnter() {
  Dlg_ClearQueryBars();
  Win_Announcement_ClearText();
}

QV_WEAK const char* World_GetJobName(std::int32_t job, std::int32_t variant) {
  if (job < 1 || job > 6) return "";
  return Text_GetName(variant == 3 ? 5000302 + job - 1 : 20004 + job - 1);
}

QV_WEAK std::uint8_t* World_FindArmyMember(std::int32_t) { return nullptr; }
