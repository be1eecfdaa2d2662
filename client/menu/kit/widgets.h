#pragma once
// The widget kit's buttons: animated and plain buttons linked behind their owner window that
// report to one callback with element events; the standard callback writes the button's id
// into the owner's pressed word, which the window driver hands to the window.

#include <cstdint>

#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/window_elements.h"

inline constexpr std::uint32_t kPressedLookFlag = 0x10000000u;  // draw flag of the pressed look

// Builds a button behind its owner (animated, or plain with `plain` or kind PlainButton); a text
// or text id becomes its caption when the standard callback is used. Null without an owner or a
// free object.
SceneObject* Menu_AddButton(const ButtonDesc& desc);
// The same with the owner and callback given apart (animated or plain), and the plain button from
// loose arguments (click sound by wave text id; callers pass 4, the standard click).
SceneObject* Menu_CreateButton(SceneObject* owner, const ButtonDesc& desc, ElementCallback callback);
SceneObject* Menu_CreatePlainButton(SceneObject* owner, const ButtonDesc& desc, ElementCallback callback);
SceneObject* Menu_AddPlainButton(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t id,
                                 std::int32_t width, std::int32_t height, std::int32_t soundId, std::int32_t sprite,
                                 std::int32_t frames, std::int32_t index, ElementCallback callback);
// The standard callback: a click writes the id into the owner's pressed word; the draw pass
// draws the caption the button was built with.
void Menu_StorePressedId(SceneObject* button, std::int32_t event, std::int32_t id);

// A new control object behind `owner` on the owner's plane: from `definition` when given, else a
// callback object run by `process`. Linked behind the owner, parent set, input state reset.
SceneObject* Menu_NewControl(SceneObject* owner, std::int32_t definition, void (*process)(SceneObject*, std::int32_t));
// The click-sound effect number of a description (`sound`, else the wave text `soundId`); 0 none.
std::int32_t Menu_ClickSound(const ControlDesc& desc);
void Menu_PlayClickSound(const SceneObject* control);
// The index a callback is kept under in a control's pressed word, and back.
std::int32_t Menu_CallbackIndex(ElementCallback callback);
// A control's caption (text, font, colour) kept in a record owned by its window.
struct ControlCaption;
void Menu_SetCaption(SceneObject* control, const char* text, std::int32_t font, std::uint32_t colour);
const char* Menu_GetCaption(const SceneObject* control);
// Handlers run by the engine's button machine, and the control processes built on them.
std::int32_t Menu_ButtonHandler(SceneObject* button, std::int32_t event);
std::int32_t Menu_PlainButtonHandler(SceneObject* button, std::int32_t event);
void Menu_ButtonProc(SceneObject* button, std::int32_t flags);
void Menu_PlainButtonProc(SceneObject* button, std::int32_t flags);
void Menu_EnableElement(SceneObject* button, std::int32_t on);
// A hook that sees every event the kit's button and cell handlers receive while their owner takes
// input (the UI probe's event dumps and tests); null switches it off.
using ElementEventTrace = void (*)(SceneObject* control, std::int32_t event);
void Menu_SetElementEventTrace(ElementEventTrace trace);
void Menu_TraceElementEvent(SceneObject* control, std::int32_t event);
ElementCallback Menu_GetElementCallback(const SceneObject* control);
