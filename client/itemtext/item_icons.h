#pragma once
// Item and skill sprites: the icon shape of an item (with a male and a female picture for items
// whose type says so, following the item its `icon` names), the icon of a skill, and the whole
// icon of a carried item as bags, shops and equipment slots draw it: red when broken, greyed
// with state flag 0x80 for items of classes 2 and 4, and with a two-layer glow for items
// enhanced to level 15 or more.
//
// The glow's animation is one global state shared by every glowing icon: each layer steps one
// frame per 100 ms back and forth (0..34 and 0..13), however many icons draw it in a frame.
// Main thread only.

#include <cstdint>

struct CarriedItem;

// "Shape\Item\%04d.shp" (or its "m"/"f" form) of the item's icon; the shape id.
std::int32_t ItemText_GetItemShape(std::int32_t itemCode);
// "Shape\Mag\%03d.shp" of the magic code.
std::int32_t ItemText_GetMagicShape(std::int32_t magicCode);
// The glow over an icon drawn at (x, y); nothing for items below level 15.
void ItemText_DrawItemGlow(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane);
// The icon of a carried item at (x, y) with its tint or glow.
void ItemText_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane);

// The glow's layer frames (first, second), and back to the start (tests).
void ItemText_GetGlowFrames(std::int32_t* first, std::int32_t* second);
void ItemText_ResetGlow();
