#pragma once
// Least stand-in of the menu framework's message boxes 75 and 76 until the menus land.

#include <cstdint>

#include "client/menu/menu_registry.h"
#include "engine/objects/scene_object.h"

SceneObject* Dlg_ShowMessage76(const char* text, std::int32_t* answer);
SceneObject* Dlg_ShowMessageOwned(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                  std::int32_t ownerMenu);
// Menu 75 without a connection (the pre-game screens), and a new text for the open box.
SceneObject* Dlg_ShowMessageOffline(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                    std::int32_t ownerMenu);
void Dlg_SetMessageText(const char* text);
// The full-screen picture behind the windows (menu 77), centred.
void Menu_ShowPictureCentred(const char* file, std::int32_t mode, std::int32_t plane);
void Menu_RegisterV38Handlers();

// Stand-in only: the kind the box was last opened with; the player answers the open box `id` (writes its answer word); the text the
// box shows; how many times the box was opened.
void Menu_StandinAnswer(std::int32_t id, std::int32_t value);
const char* Menu_StandinText(std::int32_t id);
std::int32_t Menu_StandinOpenCount(std::int32_t id);
std::int32_t Menu_StandinKind(std::int32_t id);
