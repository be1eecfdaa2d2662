#pragma once
// The user-agreement window the scene runner shows once per run before the login window, and the
// ten picture surfaces the item-key exchange form fills with its 40 x 40 button pictures.
//
// The agreement window shows the wrapped agreement text (owned by the caller) with a scroll bar
// of 13 visible lines; it writes 1 (agreed: button 1 or Enter) or 0 (declined: button 2 or
// Escape) into the caller's result word, which the caller set to -1, and the caller destroys the
// window once it has read the answer. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Null when either argument is null or no window could be made.
SceneObject* Login_ShowLawWindow(std::int32_t* result, const char* text);
void Login_LawWindowProc(SceneObject* window, std::int32_t flags);
void Login_LawButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
void Login_DestroyLawWindow(SceneObject* window);
// The open window's scroll bar and the text's line count (tests).
SceneObject* Login_GetLawScrollBar();
std::int32_t Login_GetLawLineCount();
// Presses a button of the open window as a click does.
void Login_PressLawButton(std::int32_t id);

// Surface n (1..10) of width x height; the first call takes the ten shape-bank slots and decides
// the size of all ten. 0 for any other n or when no slots could be taken.
std::int32_t Login_GetPictureSurface(std::int32_t n, std::int32_t width, std::int32_t height);
// Copies width x height 16-bit pixels into the shape's rows, tinted when the display brightness
// is not 180 and narrowed to 5-5-5 on such displays. Shape 0 or one without pixels is ignored.
void Login_SetPictureSurface(std::int32_t shape, const std::uint16_t* pixels, std::int32_t width,
                             std::int32_t height);
// Forgets the ten slots so that the next use takes new ones.
void Login_ForgetPictureSurfaces();
