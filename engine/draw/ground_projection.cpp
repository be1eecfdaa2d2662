// Ground projection into row spans. Until the perspective ground lands, ground entries and
// shade shapes make no spans.

#include "engine/draw/draw_state.h"

void Gfx_ProjectSpans(const DrawListEntry* e, uint32_t flags) {
  (void)e;
  (void)flags;
}
