// Dlg_ShowQueryBar (see query_bars.h), apart from the rest of the bars so that a test may put a
// recorder of its own in its place.
// Link seam: kept out of the unity batches, so the test's own definition is the only one linked.

#include "client/menu/kit/query_bars.h"

SceneObject* Dlg_ShowQueryBar(std::int32_t kind, const char* text, void* context, QueryBarCallback callback,
                              std::int32_t slot) {
  Dlg_CloseQueryBar(slot);
  return Dlg_CreateQueryBar(kind, text, context, callback, slot);
}
