// Least form of the full-screen picture menu until the menu framework's own Part lands: no
// picture is shown. Weak, so the real one replaces it.

#include "client/menu/picture_menu_standin.h"

#include "engine/draw/draw.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK SceneObject* Menu_ShowPictureStretched(const char*, std::int32_t, std::int32_t) { return nullptr; }

// No picture menu yet: pixels no draw covers keep what was there (the boot's splash stays
// behind the login window as its picture).
QV_WEAK void Menu_ShowPictureCentred(const char*, std::int32_t, std::int32_t) { Gfx_SetDrawListOption(0x87654321u); }
