#pragma once
// The widget kit's small controls: vertical and horizontal scroll bars mirrored into a position
// variable of the window, check boxes that toggle bits of a value, and static text labels.
// Each is built behind its owner window and dies with it. Main thread only.

#include <cstdint>

#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/window_elements.h"

// Scroll bars: the object definitions of their four parts come from the owner's plane (vertical
// 140-143 from plane 397, 124-127 below 395, 120-123 on 395 and 396; horizontal 144-147, 135-138,
// 131-134). The bar starts at *position and writes every move back into it; it stays visible
// even when the content fits.
SceneObject* Menu_AddScrollBar(SceneObject* owner, std::int32_t step, std::int32_t length, std::int32_t page,
                               std::int32_t* position, std::int32_t track, std::int32_t topOffset,
                               std::int32_t arrowGap, std::int32_t x, std::int32_t y);
SceneObject* Menu_AddHScrollBar(SceneObject* owner, std::int32_t step, std::int32_t length, std::int32_t page,
                                std::int32_t* position, std::int32_t track, std::int32_t topOffset,
                                std::int32_t arrowGap, std::int32_t x, std::int32_t y);
std::int32_t Menu_ScrollBarHandler(SceneObject* bar, std::int32_t event);
// Makes the scroll-bar part definitions a data set lacks (process codes 13, 14, 15, no shapes).
void Menu_InstallScrollBarDefinitions();

// Check boxes.
struct CheckBoxRecord;
using CheckBoxFn = void (*)(SceneObject* box, CheckBoxRecord* record);
struct CheckBoxRecord {
  std::int32_t* result = nullptr;
  std::int32_t* value = nullptr;
  std::int32_t mask = 1;
  std::int32_t label = 0;  // text id
  std::int32_t font = 1;
  CheckBoxFn toggle = nullptr;
  CheckBoxFn draw = nullptr;
  const char* text = nullptr;  // a text in place of the label id (kept by the caller)
};
SceneObject* Menu_CreateCheckBox(std::int32_t x, std::int32_t y, SceneObject* owner, std::int32_t id,
                                 std::int32_t* result, std::int32_t* value, std::int32_t mask, std::int32_t label,
                                 std::int32_t font, std::int32_t centre, std::int32_t* outWidth);
void Menu_CheckBoxHandler(SceneObject* box, std::int32_t event, std::int32_t id);
void Menu_CheckBoxToggle(SceneObject* box, CheckBoxRecord* record);
void Menu_DrawCheckBox(SceneObject* box, CheckBoxRecord* record);
CheckBoxRecord* Menu_GetCheckBox(const SceneObject* box);

// Static text labels.
struct TextLabelRecord {
  SceneObject* owner = nullptr;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::int32_t horizontal = 0, vertical = 0;
  std::uint32_t colour = 9;
  std::int32_t font = 1;
  std::int32_t id = 0;
  const char* text = nullptr;
  std::int32_t* outWidth = nullptr;
};
SceneObject* Menu_AddTextLabel(const TextLabelRecord& record);

// Builds any control of a description behind `owner` (the owner is set from the argument).
SceneObject* Menu_AddControl(SceneObject* owner, const ControlDesc& desc);
