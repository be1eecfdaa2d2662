#pragma once
// The world's keyboard: Esc, the Alt and Ctrl chords, the function keys with the hot-key table,
// Tab and Insert. Key_HandleKeys (world_cursor.h) runs Key_HandleHotKeys once a frame before
// the clicks, with the frame's mouse flags, the window under the cursor and its world point.
//
// F1..F8 use the slots of the status bar's hot-key page (4 pages x 8 slots of the own
// record): an item slot uses the item every frame while held, a skill slot arms the skill once
// per press. F9..F12 pick the page, remembered per character slot in the saved settings. Tab
// casts the armed skill (or the last cast) on the current target, Insert sits down; Alt chords
// open windows and send the party code words, Ctrl chords pick the formation and the soldiers'
// AI mode.
//
// Locks: a hot-key lock (200 ms after a frame in which a key acted) keeps skill keys and Tab
// quiet; an order lock (500 ms after a Tab order) keeps Tab quiet. Times are Plat_GetTicks
// milliseconds, compared as absolute tick differences. Main thread only; one module record,
// reset by Key_ResetHotKeys at every scene start.

#include <cstdint>

#include "engine/objects/scene_object.h"

inline constexpr std::uint32_t kHotKeyActionLockMs = 200;
inline constexpr std::uint32_t kTabOrderLockMs = 500;
// The channel the party code words go out on (the team channel, "#" in the chat input).
inline constexpr std::uint32_t kTeamChannelBit = 0x2;

struct HotKeyState {
  std::uint32_t hotKeyLockMs = 0, hotKeyLockStart = 0;
  std::uint32_t orderLockMs = 0, orderLockStart = 0;
  std::int32_t tabSkill = 0, tabLevel = 0, tabTarget = 0, tabX = 0, tabY = 0;
  std::int32_t lastHotKeySkill = 0;
  std::int32_t currentTarget = 0;  // the target bar's character id
  bool dropLeftClick = false;      // this frame's left click is taken by a key
  bool actAsRightClick = false;    // this frame counts as a right click (Tab cast)
  bool endFrame = false;           // a key ended the whole key and click handling of this frame
};
const HotKeyState& Key_GetHotKeyState();

// The keys' part of one frame; may clear bits of `*mouseFlags` (a left click taken by a key,
// a Tab cast acting as a right click). Answers false when the frame's handling ends here.
bool Key_HandleHotKeysFrame(std::int32_t* mouseFlags, SceneObject* window, std::int32_t worldX, std::int32_t worldY);
// The same without the mouse flags' changes (the name the pointer calls).
void Key_HandleHotKeys(std::int32_t mouseFlags, SceneObject* window, std::int32_t worldX, std::int32_t worldY);
// Opens the menu when it is closed, else closes it (closing the character status or the bag
// also closes the windows that hang off them).
void Key_ToggleMenu(std::int32_t menuId);

// Locks.
bool Key_IsHotKeyLockRunning();
void Key_SetOrderLock(std::uint32_t ms);
// An action of this frame's clicks (a move request, a click order): the hot-key lock follows.
void Key_CountAction();
// The end of the frame's key and click handling: the action lock and the item-use target.
void Key_FinishFrame();
void Key_ClearHotKeyLock();
void Key_SetHotKeyLock(std::uint32_t ms);
void World_LimitHotKeyLock(std::int32_t ms);
// An order lock of at most 400 ms is cut to at most 100 ms and the hot-key lock cleared; the
// order lock left.
std::int32_t World_ShortenOrderLockMs();
void World_ShortenOrderLock();
bool World_IsHoldMoveFree();
// The last hot-key skill (the target bar shows it); a world click forgets it.
std::int32_t Key_GetLastHotKeySkill();
void Key_ForgetHotKeySkill();
// What the cast sender keeps for Tab: every cast skill, its level, target and point.
void Key_NoteCast(std::int32_t skill, std::int32_t level, std::int32_t target, std::int32_t x, std::int32_t y);
// The current target (the target bar's, 0 none).
std::int32_t World_GetCurrentTarget();
void World_SetCurrentTarget(std::int32_t id);
// Locks, Tab memory and the last hot-key skill back to a fresh scene; the Tab memory and the
// current target stay when `keepTab`.
void Key_ResetHotKeys(bool keepTab);

// Neighbours' services the keys call (their owners' modules).
std::int32_t Menu_CloseInteractionMenuNow();
std::int32_t Win_Stall_GetState();
void Win_Stall_SetMode(std::int32_t mode);
void Win_Stall_CloseOwn();
void Win_StallBuy_Leave();
std::int32_t Win_Soldier_SendSelection(std::int32_t formation);
void Win_Soldier_SendMode(std::int32_t mode);
void Form_SetChatTabBlink();
// Opens the layout editor window (null when it is open or the layout file lacks its class).
SceneObject* ResEdit_OpenEditor();
// Flips bits of the assistant settings' first word; the bits' state before.
std::uint32_t Assist_FlipSettingsBits(std::uint32_t bits);
