#pragma once
// The status bar: the strip along the bottom of the world screen (menu 0). It shows the newest
// seven rows of the chat ring, carries the chat input with its history, the channel and
// chat-room buttons, the nine feature buttons that open and close the main windows through
// the menu registry, the map button and the hot-key page buttons. It opens with the world
// (the registry calls `Win_StatusBar_Open`) and closes through the usual closing state.
//
// Its buttons are hit areas of the bar itself: a first-button press inside one stores its id
// as the bar's pressed id and makes the bar inactive for one frame, and the window driver hands
// the id back in the active state. Main thread only.

#include <cstdint>
#include <string>

#include "engine/objects/scene_object.h"
#include "engine/resource/shape_image.h"

struct PortraitSlot;

// HUD offsets for a screen size; also sets the chat ring's wrap and input widths.
void Win_Hud_LayoutForScreen();
std::int32_t Win_Hud_GetExtraWidth();
std::int32_t Win_Hud_GetExtraWidth2();
std::int32_t Win_Hud_GetExtraHeight();

SceneObject* Win_StatusBar_Open();
void Win_StatusBar_Process(SceneObject* window, std::int32_t flags);
// The registry's open function of menu 0 (ignores its argument).
void* Win_StatusBar_OpenForMenu(void* argument);

void Win_StatusBar_SetMode(std::int32_t page);
std::int32_t Win_StatusBar_GetMode();
// The hot-key page of the chosen character slot in the saved settings: StorePage writes it
// (nothing while no slot is chosen or for a page outside 0..3), RestoreSavedPage shows it on the
// open bar (the own character's first frame of every map).
void Win_StatusBar_StorePage(std::int32_t page);
void Win_StatusBar_RestoreSavedPage();

// One drawing of the frame picture: at x (relative to the bar) and visible from visibleFrom up
// to, not including, visibleTo (both 0: the whole picture, unclipped).
struct StatusBarFrameCopy {
  std::int32_t x, visibleFrom, visibleTo;
};
inline constexpr std::int32_t kStatusBarFrameCopies = 3;
// The drawings of the frame for a screen width, in drawing order (at most 3); returns the count.
std::int32_t Win_StatusBar_FrameCopies(std::int32_t screenWidth, StatusBarFrameCopy* out);
// Frames the bar's process has run (the blink clock of list selections).
std::int32_t Win_StatusBar_GetFrameCounter();
void Win_StatusBar_SetChatInput(const char* text);
void Win_StatusBar_SetChatInputPrefixed(const char* text);
// Empties the chat edit box (after a line was sent).
void Win_StatusBar_ClearChatInput();
// The chat edit box object and its edit group (null when the bar is closed).
SceneObject* Win_StatusBar_GetChatEdit();
struct EditGroup;
EditGroup* Win_StatusBar_GetChatEditGroup();
// The chat scroll bar handed to the chat log; none while the bar draws its own rows.
SceneObject* Win_StatusBar_GetChatScrollBar();
// Keeps the bar's view of the ring in range after rows were added.
void Win_StatusBar_SyncChatScroll();
void Win_StatusBar_ReloadPortrait();
void Win_StatusBar_PlaceToggleButtons();
// The automatic-potion button 51 (HP) or 52 (MP) of the open bar, null otherwise.
SceneObject* Win_StatusBar_GetPotionButton(std::int32_t id);
// The hot-key page shown (0..3).
std::int32_t Win_StatusBar_GetPage();
// The own portrait the bar shows (null while the bar is closed).
PortraitSlot* Win_StatusBar_GetPortrait();
// Callback of the bar's buttons: a click (on release) writes the id into the bar's pressed
// word; the bar, made inactive by the click, acts on it in its next pass.
void Win_StatusBar_OnButton(SceneObject* button, std::int32_t event, std::int32_t id);
// One of the nine feature buttons at screen point (x, y) behind the bar, with its "off" and
// "on" pictures; the B form marks its tip to be shown as a block.
SceneObject* Win_StatusBar_AddFeatureButton(std::int32_t x, std::int32_t y, SceneObject* window, ShapeId off,
                                            ShapeId on, std::int32_t id);
SceneObject* Win_StatusBar_AddFeatureButtonB(std::int32_t x, std::int32_t y, SceneObject* window, ShapeId off,
                                             ShapeId on, std::int32_t id);

// What a feature button opens: the id it stores and the menu whose open state lights it.
struct StatusBarFeature {
  std::int32_t id;
  const char* pictureOff;
  const char* pictureOn;
  std::int32_t tipText;
  std::int32_t litMenu;
};
// The nine feature buttons in their order along the bar.
const StatusBarFeature* Win_StatusBar_Features(std::int32_t* count);
// Screen rectangle of a button of the open bar (chat buttons, map, pages and features);
// false when the bar is closed or the id is not one of its buttons.
bool Win_StatusBar_ButtonRect(std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                              std::int32_t* height);
// The hover tip at a point relative to the bar (empty where there is none): button tips, and the
// name, HP, MP, level and experience tips filled with their value.
std::string Win_StatusBar_TipAt(std::int32_t dx, std::int32_t dy);
// Acts on a pressed id as the bar's active state does (tests and the key handler use it).
void Win_StatusBar_OnPressed(SceneObject* window, std::int32_t id);
