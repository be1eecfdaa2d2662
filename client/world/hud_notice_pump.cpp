// The frame routine's two notice pumps (see hud_notices.h), in a file of their own so that the
// scene runner's test program can put its own recorders in their place.
// Link seam: kept out of the unity batches, so the test's own definition is the only one linked.

#include "client/world/hud_notices.h"

void Hud_PumpNoticeQueue() { Hud_ShowDueNotice(); }
void Hud_PumpCharacterNoticeQueue() { Hud_ShowDueCharacterNotice(); }
