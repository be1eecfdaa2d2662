#pragma once
// Screen texts that scripts put up: text labels (a text by id drawn at the object, small or
// large, optionally centred in a box width, moving with the motion natives) and the one notice
// box (a text shown in a 416 x 114 box near the top or the middle of the screen).
//
// Label words (obj_DataN is data[N - 1]): obj_Data2 spacing, obj_Data3 colour, obj_Data4 box
// width, obj_Data5 mode (bit 0: centred in the box width), obj_Data6 text id, obj_Data8 font
// class. The notice box keeps its text, owner, settings and parameter here; they end with its
// object. Main thread only.

#include <cstdint>
#include <string>

#include "engine/objects/scene_object.h"

inline constexpr std::int32_t kNoticeBoxPlane = 399;
inline constexpr std::int32_t kNoticeBoxWidth = 416;
inline constexpr std::int32_t kNoticeBoxHeight = 114;

// Process of a text label: motion from the first frame on, its text drawn in the draw call.
void World_TextLabelProc(SceneObject* object, std::int32_t flags);

// The one notice box: created at (x, y) on plane 399 when none is open, reused otherwise.
// Without text the box is answered unchanged (null when none is open); with text the text,
// owner, settings a and b and the parameter are stored, the step word cleared and the box
// placed at (x, y). Null when the box cannot be created. A parameter above 0 is the number of
// frames the box stays; 0 keeps it until it is replaced or the scene ends.
SceneObject* World_ShowNoticeBox(std::int32_t x, std::int32_t y, const char* text, SceneObject* owner, std::int32_t a,
                                 std::int32_t b, std::int32_t parameter);

// What the open notice box shows; null while none is open.
struct NoticeBoxState {
  std::string text;
  ObjectHandle owner = 0;
  std::int32_t a = 0, b = 0, parameter = 0;
  std::int32_t step = 0;  // frames shown
};
const NoticeBoxState* World_GetNoticeBox();
SceneObject* World_GetNoticeBoxObject();
