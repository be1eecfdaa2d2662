#pragma once
// The world's mouse pointer and what the player's clicks do.
//
// One scene object (process code 1) is the pointer. Every frame it follows the mouse, finds the
// window or the character under it, tracks the buttons (click, hold-to-move after a second,
// right-button zoom drag), hands the frame's clicks and keys to Key_HandleKeys and draws either
// the pointer (over windows) or the ground cursor at the world point under the mouse.
//
// A left click on free ground sends a move request (or sets the walk target while an action
// runs), on a character sets the attack order (the orders' state machine sends the request once
// the own character stands), and on a blocked cell walks to the nearest free cell toward the
// player. Clicks over windows or below the HUD line never walk, and targets more than 2431
// pixels from the player are never attacked by a click.
//
// Outside a world scene (scenes 1 to 949) the object only marks the control under the pointer
// with the frame's mouse bits, which is all the menus and the pre-game screens need.
// Main thread only; module state, reset by World_ResetCursor.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Mouse flags of Key_HandleKeys.
inline constexpr std::int32_t kKeyLeftClick = 1;
inline constexpr std::int32_t kKeyRightClick = 2;

// The pointer object's memory of the buttons (its own state bits).
inline constexpr std::uint32_t kPointerLeftDown = 0x1000000u;
inline constexpr std::uint32_t kPointerRightDown = 0x800000u;

// Hold-to-move starts after the left button stayed down this long over the world.
inline constexpr std::uint32_t kHoldToMoveMs = 1000;
// A click never attacks a character farther than this from the player.
inline constexpr std::int32_t kClickTargetRange = 2431;
// The character object's busy state: a state flag the scripts set and clear (native 303).
inline constexpr std::uint32_t kObjectBusyFlag = 0x400u;
// Cells a ground click must be free of, and what hold-to-move steps around.
inline constexpr std::uint32_t kClickBlockMask = 0x5F4000u;
inline constexpr std::uint32_t kHoldBlockMask = 0x7F4000u;

// Process code 1: flags -2 saves the object (nothing of it is kept), -3 makes it the cursor
// object, -1 (the draw call) does nothing, anything else runs the frame.
void World_PointerProc(SceneObject* object, std::int32_t flags);

// Clicks and keys of one frame (mouse flags kKeyLeftClick / kKeyRightClick; window under the
// cursor or null; the cursor's world point).
void Key_HandleKeys(std::int32_t mouseFlags, SceneObject* window, std::int32_t worldX, std::int32_t worldY);
// The hot keys' part of Key_HandleKeys (hot_keys.h).
void Key_HandleHotKeys(std::int32_t mouseFlags, SceneObject* window, std::int32_t worldX, std::int32_t worldY);
// Hold-to-move: whether it runs, and ending it (its press tick cleared).
bool World_IsHoldMove();
void World_EndHoldMove();

// 2 when the click is not a ground click (a control holds the mouse, a window is under the
// cursor, the mouse is above the view or below the HUD line at y 620, or the point lies off
// the ground), else 1 when the cell under (x, y) has none of the mask bits, 0 when it has.
std::int32_t World_IsFreeGroundClick(std::int32_t x, std::int32_t y, SceneObject* window, std::uint32_t mask);
// The pointer skips its drawing rules for the next frame (icons that draw their own hover).
void World_FreezePointer();

// Hold-to-move's step for the own walk speed (0 and an unchanged speed are ignored).
void World_SetHoldStep(std::int32_t speed);
// The own walk speed from the walk messages; sets the hold-to-move step.
void World_SetOwnWalkSpeed(std::int32_t speed);

// Hold-to-move's figures (tests and the dump read them).
struct HoldStep {
  std::int32_t speed, stepLength, interval, countdown, counter;
};
HoldStep World_GetHoldStep();

// What the pointer found this frame.
struct CursorState {
  std::int32_t worldX, worldY;     // the cursor's world point
  SceneObject* window;             // window under the cursor, or null
  std::int32_t characterId;        // character under the cursor, 0 none
  SceneObject* character;
  std::int32_t tagId;              // target offered by the target bar's name tags
  bool holdToMove;
  bool zoomDrag;
  std::int32_t zoomStartY, zoomFrames;
  std::int32_t pointerScript;      // 10 the plain pointer, 15 a skill wanted, 0 hidden
};
CursorState World_GetCursorState();
// The target bar's name tag under the mouse this frame (0 none).
void World_SetCursorTagTarget(std::int32_t id);
// Back to a fresh scene: no window, no character, no hold, no zoom drag, plain pointer.
void World_ResetCursor();
// The click lock: for this many pointer frames a left click on the world (not on a window)
// does nothing. The own character's hit reaction sets it.
void World_SetClickLock(std::int32_t frames);
std::int32_t World_GetClickLock();

// The HUD line: the lowest screen row clicks walk to (620 up to 768 screen rows).
std::int32_t World_HudLine();

// Ground cursor: draws the frame that fits what lies under the point (only while the stage
// shows the world floor).
void World_DrawGroundCursor(std::int32_t worldX, std::int32_t worldY);
// The ground cursor's frame offset for the point (-1 the shape before the first), without
// drawing; `scale` (may be null) receives the 16.16 size.
std::int32_t World_GroundCursorFrame(std::int32_t worldX, std::int32_t worldY, std::int32_t* scale);

// Cursor sets: 0 hostile, 1 skill, 2 hold-to-move, 3 talk NPC, 4 and 5 area in and out of range.
void Hud_SetCursorSet(std::int32_t set);
std::int32_t Hud_GetCursorFrame(std::int32_t set);
void Hud_StepCursorAnimations();
std::int32_t Hud_GetNameBarFrame();
std::int32_t Hud_GetTargetMarkFrame();
// 16.16 scale of the area cursor for an effect range 1..8 (1.0 otherwise).
std::int32_t Hud_AreaCursorScale(std::int32_t areaKind);
// The zoom drag's arrow at the mouse.
void Hud_DrawZoomCursor(std::int32_t frame);

// Services of neighbouring parts the clicks read: the armed skill (cursor_skill.h), the dragged
// thing (drag_state.h), the minimap walk target (the minimap's module).
std::int32_t Hud_GetCursorSkill(std::int32_t* level);
void Hud_ClearCursorSkill();
std::int32_t Hud_IsDragging();
void Hud_DropDrag();
void Minimap_ClearWalkTarget();
void Minimap_Tick();
void Key_ForgetHotKeySkill();
// The character menu of another player at the mouse (the menus' module).
std::int32_t Menu_OpenTargetMenu(std::int32_t x, std::int32_t y, std::int32_t targetId, std::int32_t kind);

// Forgets what a world click left running (the press, hold-to-move, the click lock); the
// session reset calls it.
void Win_Util_ForgetClickEffect();
