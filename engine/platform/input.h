#pragma once
// Per-frame key and mouse state fed by the window procedure. Keys are Windows virtual-key
// codes; Shift, Control and Alt are always recorded sided (160..165), so the generic codes
// 16..18 are never set. "Pressed" means gone down between the last two Plat_UpdateKeyStates,
// also when the key came up again before the second of them (a tap within one frame).
// Mouse points are in game (screen) coordinates; the wheel is reported in whole notches of
// 120. Main thread only.

#include <cstdint>

// --- from the window procedure -----------------------------------------------------------
void Plat_OnKeyDown(std::int32_t lparam, std::uint32_t virtualKey);
void Plat_OnKeyUp(std::int32_t lparam, std::uint32_t virtualKey);
void Plat_OnKeyChar(std::int32_t lparam, std::uint32_t character);
void Plat_SetMouseButtons(std::uint32_t wparam, std::int32_t lparam);
void Plat_OnMouseButton(std::uint32_t wparam, std::int32_t lparam);
void Plat_OnMouseMove(std::uint32_t wparam, std::int32_t lparam);
void Plat_AddWheelDelta(std::uint32_t wparam, std::int32_t lparam);
// Window mode: client points to game points (nothing when a size is 0).
void Plat_ClientToScreenCoords(std::int32_t* x, std::int32_t* y);

// --- mouse -------------------------------------------------------------------------------
// Any out-pointer may be null.
void Plat_GetMouseState(std::uint32_t* buttons, std::int32_t* x, std::int32_t* y,
                        std::int32_t* wheel);
void Plat_ClearMouseButtons();
// Buttons (bit 0 left, 1 right, 2 middle) that went down since the last call, held or already
// released again; the per-frame input record takes them once a frame so that a click whose
// press and release came within one frame is still a click.
std::uint32_t Plat_TakeButtonsWentDown();

// --- keys --------------------------------------------------------------------------------
void Plat_UpdateKeyStates();
std::int32_t Plat_IsKeyDown(std::uint32_t virtualKey);
std::int32_t Plat_IsKeyPressed(std::uint32_t virtualKey);
// 1 when the key went down since the last take of that key (held or already released: a tap
// still counts), and forgets it. A repeat of a held key is not a new press.
std::int32_t Plat_TakeKeyWentDown(std::uint32_t virtualKey);
void Plat_ClearKeyBuffer();
void Plat_ResetKeys();
// Mode 1: non-zero when a key waits. Mode 0: the next key code (virtual key in bits 8..15,
// character in bits 0..7), pumping messages until one comes. Other modes: 0.
std::int32_t Plat_KeyBuffer(std::int32_t mode);
std::int32_t Plat_ReadKey();
std::int32_t Plat_TakePressedKey();
std::int32_t Plat_WaitPressedKey();
std::int32_t Plat_WaitKeyTimeout(std::int32_t seconds);

// Test support: the last key down (0 when consumed) and the ring indices.
std::int32_t Plat_GetLastKeyDown();
void Plat_GetKeyRing(std::int32_t* readIndex, std::int32_t* writeIndex);
void Plat_ResetInputForTests();
