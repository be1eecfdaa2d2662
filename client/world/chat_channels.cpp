// The chat channel pop-up above the status bar: the channel list with the receive filter of
// each channel and the choice of the sending channel.

#include <cstdint>
#include <string>
#include <vector>

#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/status_bar.h"
#include "client/world/world_lookups.h"
#include "engine/objects/controls.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows a small window of chat channels, where a click on a label picks the sending channel and a
// click on a check box switches reception. Draw and OnKey lay out the same rows from Channels(),
// so their positions have to stay in step. A label click stores a pressed id; OnPressed turns it
// into the channel and closes the window. One g_popup carries the plane and hover state, so it
// describes the window opened last.
constexpr std::int32_t kChatChannelsWidth = 160;
constexpr std::int32_t kCheckX = 133, kCheckY = 36, kCheckSize = 10;
// Row k lies 21 pixels below the one before: row 2 has its label at y 73 and its check box at y
// 78.
constexpr std::int32_t kLabelX = 16, kLabelY = 31, kLabelWidth = 100, kLabelHeight = 17, kPitch = 21;

struct Popup {
  std::uint32_t serial = 0;
  std::int32_t plane = 398;
  std::int32_t hovered = -1;
  SceneObject* window = nullptr;
};
Popup g_popup;

// The position in this list is the row on screen, so channel 7 takes the last row, below 8.
// Channels 4 and 6 have no row and no receive filter bit.
std::vector<std::int32_t> Channels() {
  std::vector<std::int32_t> c = {0, 1, 2, 3, 5, 8};
  if (State_HasServerFlag1()) c.push_back(7);
  return c;
}


void Text(SceneObject* w, std::int32_t x, std::int32_t y, const char* text, std::uint32_t colour) {
  Text_Draw(1, 0, w->x + x, w->y + y, text, g_popup.plane, 0, 0, 0, 300000, 300000, colour);
}

void Draw(SceneObject* w) {
  const ShapeId frame = Shape_LookupName(ElementView(w).freeWord(0) == 3 ? "Shape\\Menu\\chFrm4.SHP"
                                                                            : "Shape\\Menu\\chFrm3.SHP");
  if (frame >= 0) Gfx_DrawShape(0, w->x, w->y, frame, g_popup.plane, 0);
  Text(w, 10, 5, TextOf(51), 1);
  Text(w, 50, 5, TextOf(52), 1);
  Text(w, 123, 5, TextOf(53), 1);
  const ChatLineRing& r = Win_Chat_GetRing();
  const std::vector<std::int32_t> channels = Channels();
  const ShapeId check = Shape_LookupName("Shape\\Menu\\check2.SHP");
  const ShapeId cursor = Shape_LookupName("Shape\\Menu\\chCur.SHP");
  const std::int32_t dx = g_InputState.mouseX - w->x, dy = g_InputState.mouseY - w->y;
  g_popup.hovered = -1;
  for (std::size_t k = 0; k < channels.size(); ++k) {
    const std::int32_t ch = channels[k];
    const std::int32_t y = kLabelY + static_cast<std::int32_t>(k) * kPitch;
    const ChatChannelEntry& e = r.channels[static_cast<std::size_t>(ch)];
    const bool hovered = dx >= kLabelX && dx < kLabelX + kLabelWidth && dy >= y && dy < y + kLabelHeight;
    if (hovered) g_popup.hovered = ch;
    if (ch != 7) Text(w, kLabelX, y, TextOf(e.shortNameId), hovered ? 2 : 1);
    Text(w, kLabelX + 34, y, TextOf(e.longNameId), static_cast<std::uint32_t>(Win_Chat_ChannelColour(ch)));
    if (ch == r.channel && cursor >= 0) Gfx_DrawShape(0, w->x + kLabelX - 1, w->y + y, cursor, g_popup.plane, 0);
    // A set bit means the channel is switched off, so a filter of 0 shows each row checked.
    if (!(r.channelFilter & Win_Chat_ReceiveFilterBit(ch)) && check >= 0)
      Gfx_DrawShape(0, w->x + kCheckX, w->y + kCheckY + static_cast<std::int32_t>(k) * kPitch, check, g_popup.plane, 0);
  }
}

// Pressed ids carry the channel + 1 (0 means nothing pressed).
void OnPressed(SceneObject* w, std::int32_t pressed) {
  const std::int32_t ch = pressed - 1;
  ChatLineRing& r = Win_Chat_GetRing();
  // A pressed id of 0 gives -1, which is not in the list, so the channel stays. Picking the
  // current channel prints no notice; the window closes in either case.
  if (ch != r.channel && (ch == 0 || ch == 1 || ch == 2 || ch == 3 || ch == 5 || ch == 7 || ch == 8)) {
    r.channel = ch;
    Win_Chat_ShowChannelNotice();
  }
  ElementView(w).lifeState() = MenuWindow_Closing;
}

void OnKey(SceneObject* w) {
  const std::int32_t dx = g_InputState.mouseX - w->x, dy = g_InputState.mouseY - w->y;
  const bool inside = dx >= 0 && dy >= 0 && dx < w->collideX2 && dy < w->collideY2;
  // The high half of the mouse word holds buttons that just went down, the low half those held. A
  // button held outside closes the window even without a fresh press.
  const std::uint32_t wentDown = g_InputState.mouse >> 16;
  if (!(wentDown & 1u)) {
    if ((g_InputState.mouse & 3u) && !inside) ElementView(w).lifeState() = MenuWindow_Closing;
    return;
  }
  if (!inside) {
    ElementView(w).lifeState() = MenuWindow_Closing;
    return;
  }
  const std::vector<std::int32_t> channels = Channels();
  for (std::size_t k = 0; k < channels.size(); ++k) {
    const std::int32_t ch = channels[k];
    const std::int32_t cy = kCheckY + static_cast<std::int32_t>(k) * kPitch;
    if (dx >= kCheckX && dx < kCheckX + kCheckSize && dy >= cy && dy < cy + kCheckSize) {
      // The window stays open, so several filters can be switched in a row.
      g_popup.serial = Win_Chat_ToggleChannelFilter(ch);
      return;
    }
    const std::int32_t ly = kLabelY + static_cast<std::int32_t>(k) * kPitch;
    // The label of channel 7 is shown but takes no click.
    if (ch != 7 && dx >= kLabelX && dx < kLabelX + kLabelWidth && dy >= ly && dy < ly + kLabelHeight) {
      ElementView(w).pressed() = ch + 1;
      Obj_SetActive(w, 0);
      return;
    }
  }
}

void OnDestroy(SceneObject* w) {
  // An older window that ends after a new one opened must not wipe the new one's state.
  if (g_popup.window != w) return;
  g_popup.window = nullptr;
  g_popup.hovered = -1;
}

const WindowOps kOps{&Draw, &OnPressed, &OnKey, &OnDestroy, 0};

void Process(SceneObject* w, std::int32_t flags) {
  if (flags != -1) Menu_KeepOnScreen(w);
  // While the game-server connection is down the pop-up takes no input.
  if (flags != -1 && !Net_IsConnected() && ElementView(w).lifeState() == MenuWindow_Active) {
    Menu_UpdatePosition(w, 0);
    return;
  }
  Menu_RunWindow(w, flags, kOps);
}

}  // namespace

SceneObject* Win_ChatChannels_Open(std::int32_t plane) {
  // A position value, not the number of channel rows: 3 gives y 562 and 2 gives 582, before the
  // extra height. Draw reads it back to choose the frame.
  const std::int32_t rows = State_HasServerFlag1() ? 3 : 2;
  const std::int32_t y = 622 - 20 * rows + Win_Hud_GetExtraHeight();
  SceneObject* w = Menu_CreateWindow(284, y, plane, &Process);
  if (w == nullptr) return nullptr;
  g_popup.plane = plane;
  g_popup.hovered = -1;
  g_popup.window = w;
  ElementView(w).freeWord(0) = rows;
  w->collideX1 = w->collideY1 = 0;
  w->collideX2 = kChatChannelsWidth;
  // Six channels give 31 + 126 + 8 = 165, seven give 186. OnKey takes clicks beyond this height as
  // outside.
  w->collideY2 = kLabelY + kPitch * static_cast<std::int32_t>(Channels().size()) + 8;
  ElementView(w).pressed() = 0;
  Menu_UpdatePosition(w, 0);
  return w;
}

std::int32_t Win_ChatChannels_GetHovered() { return g_popup.window != nullptr ? g_popup.hovered : -1; }
