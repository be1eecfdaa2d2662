// Least forms of freeing list records and edit groups until the widget kit's lists land: the
// records are only forgotten by the clean-up registry. Weak, so the real ones replace them.

#include "client/menu/window_elements.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Menu_FreeListData(void* record) { Menu_UnregisterUiRecord(record); }
QV_WEAK void Menu_FreeEditGroup(void* group) { Menu_UnregisterUiRecord(group); }
