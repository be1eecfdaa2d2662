#pragma once
// The one thing the player holds on the cursor: an item, a skill icon, a bag item taken up to
// be aimed, a raw shape, a symbol or a portrait, picked up in one window and dropped on
// another, on a hot-key cell or on the world.
//
// A window that picks something up calls Hud_BeginDrag (which also offers the pick-up to the
// form toolkit's item-link hook: left Shift on an item puts a link into the chat input
// instead); windows read the fields to decide whether a drop fits and clear it; the world
// pointer draws the held thing under the mouse (Hud_DrawDragShape) and turns a held bag item
// (kind 0x04) into an aimed use. Main thread only; one module record, cleared with
// Hud_ResetDrag at a fresh run.

#include <cstdint>

// Kinds of held things.
inline constexpr std::uint32_t kDragItem = 0x01;
inline constexpr std::uint32_t kDragSkill = 0x02;
inline constexpr std::uint32_t kDragBagUse = 0x04;  // a bag item taken up to be used on a target
inline constexpr std::uint32_t kDragShape = 0x08;
inline constexpr std::uint32_t kDragItemB = 0x10;
inline constexpr std::uint32_t kDragSymbol = 0x20;
inline constexpr std::uint32_t kDragNpcFace = 0x40;
inline constexpr std::uint32_t kDragItemC = 0x80;
inline constexpr std::uint32_t kDragFace = 0x100;
// Options bit: a click on the world drops only this bit, not the whole drag.
inline constexpr std::uint32_t kDragKeepOnWorldClick = 0x01;

struct DragState {
  std::uint32_t kind = 0;  // 0 nothing held
  std::uint32_t source = 0;  // 0 equipment, 1 bag, 4 hot-key bar, 6 bank, 7 army store, window codes
  std::int32_t slot = 0;
  std::int32_t id = 0;     // item code, skill code, shape id, symbol, portrait number
  std::int32_t extra = 0;  // a count or a level
  std::uint32_t options = 0;
  char name[32] = {};      // "Item%04d" for items, the skill's name for skills, else empty
};

// Stores the five values, rebuilds the name and offers the pick-up to the drag-start hook.
void Hud_BeginDrag(std::int32_t kind, std::int32_t source, std::int32_t slot, std::int32_t id, std::int32_t extra);
// Nothing held: kind, id and options become 0.
void Hud_ClearDrag();
void Hud_SetDragOptions(std::uint32_t bits);
std::uint32_t Hud_GetDragOptions();
// extra -= amount; the name is rebuilt while extra stays above 0, else the drag is cleared.
void Hud_ReduceDragExtra(std::int32_t amount);
std::int32_t Hud_GetDragKind();
std::int32_t Hud_GetDragSource();
std::int32_t Hud_GetDragSlot();
std::int32_t Hud_GetDragId();
std::int32_t Hud_GetDragExtra();
const DragState& Hud_GetDragState();
// Whether the held thing is exactly this one: kind, source window, slot and id.
bool Hud_IsDragMatch(std::int32_t kind, std::int32_t source, std::int32_t slot, std::int32_t id);
// The shape to draw for the held thing (by the low 16 bits of the kind), -1 for none; the
// offsets centre it on the mouse (hot-spot minus half the size).
std::int32_t Hud_GetDragShape(std::int32_t* xOffset, std::int32_t* yOffset);
// 1 when something is held: draws its shape at the mouse on `plane`; 0 otherwise.
std::int32_t Hud_DrawDragShape(std::int32_t plane);
// What the world pointer's clicks ask: anything held, and dropping it.
std::int32_t Hud_IsDragging();
void Hud_DropDrag();
void Hud_ResetDrag();

// Neighbours' services the held thing's picture and the pick-up use (their owners' modules).
void Form_LinkDraggedItem();
std::int32_t ItemText_GetItemShape(std::int32_t item);
std::int32_t ItemText_GetMagicShape(std::int32_t magic);
std::int32_t Win_AltKey_SymbolShape(std::int32_t symbol);
std::int32_t Win_Face_GetNpcPortraitShape(std::int32_t code);
