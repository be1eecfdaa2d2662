#pragma once
// The other-player board's helpers (menus 102 and 103 are the character windows'; see
// client/windows/character/player_info.h): the board value, which is the job whose board is shown,
// with its two cached blocks; the answer of the board's yes/no question, which confirms the job
// to the server (3308); and the element callback of the board's two buttons (ids 11 and 12),
// which only records the click and draws the captions. The world's reset before a scene is
// entered clears the board (`Win_Stall_ResetBrowse`). Main thread only.

#include <cstdint>

struct SceneObject;

inline constexpr std::uint16_t kMsgPlayerBoardConfirm = 3308;
inline constexpr std::int32_t kPlayerBoardConfirmButton = 11, kPlayerBoardDataButton = 12;
inline constexpr std::int32_t kPlayerBoardSmallBlock = 24, kPlayerBoardLargeBlock = 210;

// The board value: the argument menu 102 was last opened with (0 after a reset).
std::int32_t Win_PlayerBoard_Value();
void Win_PlayerBoard_SetValue(std::int32_t value);
// The two cached blocks (24 and 210 bytes), zero while nothing is shown.
const std::uint8_t* Win_PlayerBoard_SmallBlock();
const std::uint8_t* Win_PlayerBoard_LargeBlock();
// Board value 0 and both blocks zero.
void Win_Stall_ResetBrowse();

// Sends 3308 {u32 value} on connection 0 with a fresh serial.
void MsgPlayerBoardConfirm(std::uint32_t value);
// The answer of the board's question box: 3308 with `value` for answer 1, nothing otherwise;
// answers `value`.
std::int32_t Win_PlayerInfo_OnConfirm(std::int32_t value, std::int32_t answer);
// The same as the message box's callback (the box's context carries the value).
void Win_PlayerInfo_OnConfirmBox(void* context, std::int32_t button);
// The board's buttons: a click (event 5) writes the id into the parent window's pressed word;
// the draw pass (event 100) captions id 11 with text 5005078 and id 12 with 5005079. Nothing
// without a parent window.
void Win_PlayerInfo_ButtonCallback(SceneObject* element, std::int32_t event, std::int32_t id);
