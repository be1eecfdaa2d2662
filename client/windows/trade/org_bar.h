#pragma once
// The organisation NPC bar's lines that other windows draw (the role board, menu 60, shows both
// under its list). Main thread only.

#include <cstdint>

struct SceneObject;

// At (x, y) of the window in a 300 x 16 box: the organisation rank and its two numbers.
void Win_OrgBar_DrawStatusLine(SceneObject* window, std::int32_t x, std::int32_t y);
// At (x, y) of the window in a 304 x 16 box: the names of the enabled organisation options.
void Win_OrgBar_DrawFlagsLine(SceneObject* window, std::int32_t x, std::int32_t y);
