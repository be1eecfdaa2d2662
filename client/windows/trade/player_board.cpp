// The other-player board's helpers: its value and cached blocks, the confirmation 3308 and the
// two buttons' callback (see player_board.h).

#include "client/windows/trade/player_board.h"

#include <cstdint>
#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/windows/trade/enhance_parts.h"
#include "engine/objects/controls.h"

namespace {

// Keeps the value and two data blocks of the board in one shared record and turns the answer to
// its question into a server message. A click on a button is only noted in the parent window's
// pressed word, while answer 1 in the question box sends the value to the server.
struct PlayerBoardState {
  std::int32_t value = 0;
  std::uint8_t small[kPlayerBoardSmallBlock] = {};
  std::uint8_t large[kPlayerBoardLargeBlock] = {};
};
PlayerBoardState g_playerBoard;

}  // namespace

std::int32_t Win_PlayerBoard_Value() { return g_playerBoard.value; }
void Win_PlayerBoard_SetValue(std::int32_t value) { g_playerBoard.value = value; }
const std::uint8_t* Win_PlayerBoard_SmallBlock() { return g_playerBoard.small; }
const std::uint8_t* Win_PlayerBoard_LargeBlock() { return g_playerBoard.large; }

// Value and blocks are replaced together, so no block is left over from an earlier value.
void Win_Stall_ResetBrowse() { g_playerBoard = PlayerBoardState{}; }

void MsgPlayerBoardConfirm(std::uint32_t value) {
  std::uint8_t payload[4];
  std::memcpy(payload, &value, sizeof payload);
  Trade_SendRequest(kMsgPlayerBoardConfirm, payload, static_cast<int>(sizeof payload));
}

std::int32_t Win_PlayerInfo_OnConfirm(std::int32_t value, std::int32_t answer) {
  if (answer == 1) MsgPlayerBoardConfirm(static_cast<std::uint32_t>(value));
  return value;
}

void Win_PlayerInfo_OnConfirmBox(void* context, std::int32_t button) {
  // The context is the number itself packed into a pointer, so it must never be dereferenced or
  // freed.
  Win_PlayerInfo_OnConfirm(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(context)), button);
}

void Win_PlayerInfo_ButtonCallback(SceneObject* element, std::int32_t event, std::int32_t id) {
  SceneObject* window = element != nullptr ? Obj_GetParent(element) : nullptr;
  if (window == nullptr) return;
  if (event == ElementEvent_Click) {
    // Nothing is acted on here; the window finds the id in its pressed word.
    ElementView(window).pressed() = id;
  } else if (event == ElementEvent_Draw) {
    if (id == kPlayerBoardConfirmButton) Menu_DrawButtonLabel(element, 1, Text_GetName(5005078));
    else if (id == kPlayerBoardDataButton) Menu_DrawButtonLabel(element, 1, Text_GetName(5005079));
  }
}
