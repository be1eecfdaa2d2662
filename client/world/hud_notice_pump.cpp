// The frame routine's two notice pumps (see hud_notices.h).

#include "client/world/hud_notices.h"

void Hud_PumpNoticeQueue() { Hud_ShowDueNotice(); }
void Hud_PumpCharacterNoticeQueue() { Hud_ShowDueCharacterNotice(); }
