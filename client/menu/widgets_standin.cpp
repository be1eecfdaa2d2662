// Least form of freeing list records until the widget kit's lists land: the record is only
// forgotten by the clean-up registry. Weak, so the real one replaces it.

#include "client/menu/window_elements.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Menu_FreeListData(void* record) { Menu_UnregisterUiRecord(record); }
