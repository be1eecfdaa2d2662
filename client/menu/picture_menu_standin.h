#pragma once
// Least forms of the full-screen picture menu (menu 77) until it lands (see
// picture_menu_standin.cpp).

#include <cstdint>

struct SceneObject;

// The full-screen picture behind the windows, centred or stretched.
void Menu_ShowPictureCentred(const char* file, std::int32_t mode, std::int32_t plane);
SceneObject* Menu_ShowPictureStretched(const char* file, std::int32_t mode, std::int32_t plane);
