#pragma once
// The widget kit's buttons: animated and plain buttons linked behind their owner window that
// report to one callback with element events; the standard callback writes the button's id
// into the owner's pressed word, which the window driver hands to the window.

#include <cstdint>

#include "client/menu/window_elements.h"

// Callback of a control: (control, event, id or row value).
using ElementCallback = void (*)(SceneObject* control, std::int32_t event, std::int32_t value);

struct ButtonDesc {
  SceneObject* owner = nullptr;
  std::int32_t definition = 0;  // the object definition whose process runs the button
  std::int32_t x = 0, y = 0;    // relative to the owner
  std::int32_t width = 0, height = 0;
  std::int32_t id = 0;          // reported to the callback and written into the pressed word
  std::int32_t shape = -1;      // base frame; -1 no sprite
  std::int32_t frames = 0;      // frames of the sprite
  std::int32_t sound = 0;       // click sound effect number, 0 none
  ElementCallback callback = nullptr;  // null: the standard pressed-id callback
  bool plain = false;           // plain buttons leave the owner active on a click
};

inline constexpr std::uint32_t kPressedLookFlag = 0x10000000u;  // draw flag of the pressed look

// Builds a button behind its owner; null without an owner, definition or free object.
SceneObject* Menu_AddButton(const ButtonDesc& desc);
// The standard callback: a click writes the id into the owner's pressed word.
void Menu_StorePressedId(SceneObject* button, std::int32_t event, std::int32_t id);
// Handlers run by the engine's button machine, and the control processes built on them.
std::int32_t Menu_ButtonHandler(SceneObject* button, std::int32_t event);
std::int32_t Menu_PlainButtonHandler(SceneObject* button, std::int32_t event);
void Menu_ButtonProc(SceneObject* button, std::int32_t flags);
void Menu_PlainButtonProc(SceneObject* button, std::int32_t flags);
void Menu_EnableElement(SceneObject* button, std::int32_t on);
ElementCallback Menu_GetElementCallback(const SceneObject* control);
