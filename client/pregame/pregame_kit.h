#pragma once
// Small drawing and building helpers the later pre-game windows share (creation, second
// password, portrait frame, agreement): the 1024 x 768 design origin, a shape's size by name,
// a window centred on the screen with a frame's size, a kit button, a shape, a translucent
// dark box and a clipped text. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

namespace pregamekit {

inline constexpr std::uint32_t kDarkBoxFlags = 0x61000000u;
inline constexpr std::uint32_t kDarkBoxEffect = 0xA0000u;

std::int32_t OriginX();
std::int32_t OriginY();
// The width and height of a named shape; false (and 0 x 0) when the game has no such shape.
bool ShapeSize(const char* file, std::int32_t* width, std::int32_t* height);
// A window centred on the screen with the size of `frame` (its hit area), drawn with that frame
// unless `drawFrame` is false. Null when no object could be made.
SceneObject* CentredWindow(const char* frame, std::int32_t plane, void (*process)(SceneObject*, std::int32_t),
                           bool drawFrame);
// A two-frame kit button with the standard click sound; null when none could be made.
SceneObject* AddButton(SceneObject* owner, const char* shape, std::int32_t x, std::int32_t y, std::int32_t id,
                       void (*callback)(SceneObject*, std::int32_t, std::int32_t));
void DrawShape(const char* file, std::int32_t x, std::int32_t y, std::int32_t plane);
void DarkBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane);
// A text in a box: centred across it, or left-aligned; clipped to the box.
void TextIn(std::int32_t cls, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text,
            std::int32_t plane, std::uint32_t colour, bool centred);
// Under the pointer a caption turns red (colour 2), which no face that also carries the black
// caption lets read: a button under the pointer (`over`) that takes input lays this dark face
// under its caption first and answers true; its red caption is then drawn at full brightness
// (a dimmed red reads on no face). A button that takes no input does not light up.
bool HotFace(SceneObject* button, bool over);
// A button's caption by text id: colour 2 on the hot face, 9 otherwise; 2 pixels lower while
// pressed or inactive, and at brightness 8 then unless hot.
void Caption(SceneObject* button, std::int32_t textId, std::int32_t cls);

}  // namespace pregamekit
