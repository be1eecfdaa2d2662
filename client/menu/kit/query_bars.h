#pragma once
// Query bars: up to ten one-line questions along the top edge of the screen (slots 0 to 9), each
// with no button, OK, Cancel, or both, answering through a callback. Not registry menus: a bar
// lives in its slot, a new bar in a slot replaces the old one unanswered, and the slots are
// forgotten at every scene start. A bar can be dragged. Main thread only.

#include <cstdint>

struct SceneObject;

// Called with the button that answered the bar (1 OK, 2 Cancel).
using QueryBarCallback = void (*)(void* context, std::int32_t button);

inline constexpr std::int32_t kQueryBarSlots = 10;

// Closes the bar in `slot` and makes a new one there (kinds: 0 text only, 1 OK, 2 Cancel, 3 and
// 4 OK and Cancel, Enter answering kinds 1 to 3). The bar or null (a slot outside 0..9).
SceneObject* Dlg_ShowQueryBar(std::int32_t kind, const char* text, void* context, QueryBarCallback callback,
                              std::int32_t slot);
SceneObject* Dlg_CreateQueryBar(std::int32_t kind, const char* text, void* context, QueryBarCallback callback,
                                std::int32_t slot);
// Frees the slot and lets its bar slide out; nothing for a free slot or one outside 0..9.
void Dlg_CloseQueryBar(std::int32_t slot);
// Forgets every slot (the scene reset takes the bars themselves).
void Dlg_ClearQueryBars();
// The bar in `slot`, or null.
SceneObject* Dlg_GetQueryBar(std::int32_t slot);
// True while a bar that Enter answers (kinds 1 to 3, taking input) lies under the pointer: that
// Enter is the bar's answer, and an edit line that sees it too must leave it alone.
bool Dlg_QueryBarTakesEnter();
// The button of the bar in `slot` that answers `button`, or null (tools and tests).
SceneObject* Dlg_GetQueryBarButton(std::int32_t slot, std::int32_t button);
