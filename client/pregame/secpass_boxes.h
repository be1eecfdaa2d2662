#pragma once
// The second-password boxes of character select: the input box, which only collects the second
// password into the shared 21-byte buffer the next request carries (2010, 2012, 2042), and the
// change box, which sends the old and new second password (2150) and takes the account's new
// second-password state from the answer (2151). Both dock the soft keyboard (menu 81) while they
// are open. Also the tip text of the enhancement-slot window, which lives beside them.
//
// Only digits and Latin letters can be typed; the buffers are wiped when a box is cancelled,
// after a successful change and when a box ends. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// The input box: `result` receives 1 (OK) or 2 (cancel, buffer emptied) once answered. The box
// starts with the preset when it holds one. Null when no window could be made.
SceneObject* CharSel_ShowSecPassInput(std::int32_t* result);
// The change box of `owner` (character select); the owner goes back to its resting step when the
// box is cancelled or the change is done.
SceneObject* CharSel_ShowSecPassChange(SceneObject* owner);
void CharSel_SecPassInputProc(SceneObject* box, std::int32_t flags);
void CharSel_SecPassChangeProc(SceneObject* box, std::int32_t flags);
void CharSel_SecPassButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
std::int32_t CharSel_SecPassKeyCallback(SceneObject* edit, std::int32_t id, std::int32_t key);
std::int32_t CharSel_SecPassChangeKeyCallback(SceneObject* edit, std::int32_t id, std::int32_t key);
char* CharSel_GetSecPassBuffer();  // 21 bytes
char* CharSel_GetSecPassPreset();  // 21 bytes

// The open boxes (null when none) and their steps (-1 when none).
SceneObject* CharSel_GetSecPassInputBox();
SceneObject* CharSel_GetSecPassChangeBox();
std::int32_t CharSel_GetSecPassChangeStep();
// The three buffers of the change box (old, new, confirmation; 21 bytes each), index 0..2.
char* CharSel_GetSecPassChangeBuffer(std::int32_t index);
// The text id of the message box the change box opened last (0 none).
std::int32_t CharSel_GetSecPassChangeBoxText();

// Shows the tip of an enhancement-slot kind above the rectangle (x, y, width) this frame.
void Win_WawaItem_ShowSlotTip(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t width);
// The text ids of that tip: prefix (0 none) and the kind's own text (0: nothing shown).
void Win_WawaItem_SlotTipTexts(std::int32_t kind, std::int32_t* prefix, std::int32_t* text);
