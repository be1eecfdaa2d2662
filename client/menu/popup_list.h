#pragma once
// The pop-up list: a small window of rows, each a button; a click on a row reports
// (context, row) and closes the list. It also closes when a mouse button goes down outside it and
// when the menu that opened it is no longer open, and takes no input while the game-server
// connection is down. Main thread only.

#include <cstdint>

#include "client/menu/kit/window_elements.h"

using PopupClickFn = void (*)(void* context, std::int32_t row);
using PopupDrawFn = void (*)(SceneObject* rowButton, std::int32_t row);

// A window on plane 396 at (x, y), width x (count x (rowHeight + 1) + 9), one row button per
// row at (0, 5 + i x (rowHeight + 1)); null when nothing could be created.
SceneObject* Menu_ShowPopupList(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t rowHeight,
                                std::int32_t count, void* context, PopupClickFn click, PopupDrawFn draw,
                                std::int32_t ownerMenuId);
void Menu_PopupListProc(SceneObject* list, std::int32_t flags);
void Menu_PopupRowCallback(SceneObject* row, std::int32_t event, std::int32_t id);
