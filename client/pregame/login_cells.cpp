// The login window's draw pass, its server-list cells, the remember box, the ping frame and
// the load lights (see login.h).

#include <algorithm>
#include <cstring>

#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/login_window_state.h"
#include "client/pregame/pregame_text.h"
#include "client/script/script_host.h"
#include "client/shell/boot.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/floating_notice.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

using namespace logindraw;

namespace {

constexpr std::int32_t kWindowPlane = 396;
constexpr std::uint32_t kTranslucent = 0x20000000u;
// Consecutive draws the mouse must rest on one cell before its hover tip appears.
constexpr std::int32_t kTipFrames = 32;

LoginWindowState& L() { return Login_State(); }
SceneObject* Window() { return Login_RefObject(L().window); }

}  // namespace

// Parts placed from wx and wy move with the window while it slides in or out. The logo and the
// ping frame start from the centred screen origin instead, and the version line is placed from the
// bottom of the screen, so those stay put.
void Login_DrawWindow(SceneObject* w) {
  const std::int32_t ox = OriginX(), oy = OriginY();
  const std::int32_t wx = w->x, wy = w->y;
  const std::int32_t plane = kWindowPlane;
  if (L().frameShape >= 0)
    Native_DrawSprite(kTranslucent, wx, wy, L().frameShape, plane, 12, 0, 0, 0, 0, 0, 0);
  DrawShape("Shape\\Menu\\LoginLogo.shp", ox + 264, oy, plane + 1);
  TextIn(0, wx - 30, wy + 192, 375, 31, Text_GetName(5000104), plane, 9, false);
  TextIn(0, wx + 220, wy + 192, 375, 31, Text_GetName(5000105), plane, 9, false);
  DrawShape("Shape\\Menu\\svrlistBG.shp", wx - 64, wy + 221, plane);
  DrawShape("Shape\\Menu\\edit7.shp", wx + 171, wy + 562, plane);
  char text[64];
  Pregame_FormatText(text, sizeof text, "%d", {std::int64_t{L().page}});
  TextIn(1, wx + 173, wy + 564, 30, 16, text, plane, 1, true);
  const std::uint8_t* v = Boot_GetDataVersion();
  Pregame_FormatText(text, sizeof text, "%d.%d.%d.%d",
                     {std::int64_t{v[0]}, std::int64_t{v[1]}, std::int64_t{v[2]}, std::int64_t{v[3]}});
  TextIn(1, 10, ScreenHeight() - 30, 200, 16, text, plane, 1, false);
  TextIn(1, wx + 89, wy + 637, 37, 18, Text_GetName(14), plane, 0x59C0FDEAu, true);
  TextIn(1, wx + 89, wy + 666, 37, 18, Text_GetName(15), plane, 0x59C0FDEAu, true);
  Login_ShowPingFrame(ox + 800, oy + 600, w);
}

void Login_RememberBoxCallback(SceneObject* element, std::int32_t event, std::int32_t) {
  if (event == ElementEvent_Click) {
    L().remember = !L().remember;
    // A click on this box stores no press, so StepInput would return early and leave an inactive
    // window inactive; it has to be switched back on here.
    if (SceneObject* w = Window()) Obj_SetActive(w, 1);
    return;
  }
  if (event == ElementEvent_Draw && L().remember && element != nullptr)
    DrawShape("Shape\\Menu\\check.SHP", element->x, element->y, element->plane);
}

// Cells are fixed places and the rows move under them: with listPosition 40, cell 3 shows row 43.
// The limit is the server count, not the padded row count, so cells over padding rows neither draw
// nor take clicks.
void Login_ServerListCellCallback(SceneObject* cell, std::int32_t event, std::int32_t cellIndex) {
  const std::int32_t row = L().listPosition + cellIndex;
  if (cell == nullptr || row < 0 || row >= Login_GetServerCount()) return;
  SceneObject* w = Window();
  if (event == ElementEvent_Click) {
    L().selectedServer = row;
    // Both copies of the selection must move together: the window state drives the highlight and
    // the ping frame, while the list module also records the chosen entry's ID.
    Login_SetSelectedServer(row);
    if (w) Obj_SetActive(w, 1);
    Login_ProbeServer(row);
    return;
  }
  if (event != ElementEvent_Draw) return;
  std::int32_t x = 0, y = 0, cw = 0, ch = 0;
  Menu_GetRect(cell, &x, &y, &cw, &ch);
  if (row == L().selectedServer) DarkBox(x, y, x + cw, y + ch, cell->plane, Win_Util_PulseColour());
  const bool current = Menu_IsMouseOverElement(cell);
  const char* text = L().rows[static_cast<std::size_t>(row)].text;
  TextIn(1, x, y, cw, ch, text, cell->plane, current ? 5 : 1, true);
  // The hover count lives in the cell itself, so each cell counts alone, and moving the mouse off
  // it resets the count to 0.
  std::int32_t& frames = ElementView(cell).freeWord(2);
  const ServerEntry* e = Login_GetServerEntries() + row;
  if (!current) {
    frames = 0;
    return;
  }
  if (e->Tip == 0) return;
  // The count keeps rising past 32, so the tip is shown again on each later draw while the mouse
  // stays.
  if (++frames >= kTipFrames) {
    const std::int32_t tipId = Login_ServerTipTextId(e->Tip);
    if (tipId == 0) return;
    char tip[160];
    Pregame_FormatText(tip, sizeof tip, "(%s)%s", {text, Text_GetName(tipId)});
    Hud_ShowTextAbove(x, y, cw, tip);
  }
}

void Login_ShowPingFrame(std::int32_t x, std::int32_t y, SceneObject* window) {
  const std::int32_t n = L().selectedServer;
  // A round trip of 0 is read as no reply so far, so the frame stays hidden until
  // Login_OnServerStatus has stored a time.
  if (!Login_CanProbeServer(n) || Login_ServerRoundTrip(n) == 0) return;
  const std::int32_t plane = window ? window->plane : kWindowPlane;
  DrawShape("Shape\\Menu\\pingFrm.SHP", x, y, plane);
  DarkBox(x + 4, y + 4, x + 173, y + 96, plane, 8);
  const std::uint32_t rtt = Login_ServerRoundTrip(n);
  char text[160];
  Pregame_FormatText(text, sizeof text, Text_GetName(20742),
                     {Text_GetName(Login_PingGradeTextId(rtt)), std::int64_t{rtt}});
  TextIn(1, x + 12, y + 15, 153, 27, text, plane, 1, true);
  const std::int32_t count = std::min(Login_ServerStatusCount(n), kServerStatusBytes);
  const std::uint8_t* status = Login_ServerStatusBytes(n);
  for (std::int32_t i = 0; i < count && status != nullptr; ++i) {
    // Status lines sit 27 pixels apart below the round-trip line: i = 0 gives y + 42 and i = 1
    // gives y + 69.
    const std::int32_t ly = y + 15 + 27 * (i + 1);
    Login_DrawLoadLight(x + 22, ly, 16, plane, status[i]);
    char line[96];
    char label[64];
    // The label is copied out before the second Text_GetName call, so the line does not need both
    // returned texts to hold at once.
    Net_CopyTextField(label, Text_GetName(41 + i), static_cast<int>(sizeof label));
    Pregame_FormatText(line, sizeof line, "%s%s", {Text_GetName(20743), label});
    TextIn(1, x + 47, ly, 118, 27, line, plane, 1, true);
  }
}

void Login_DrawLoadLight(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t plane,
                         std::int32_t value) {
  const ShapeId id = Shape_LookupName(Login_LoadLightShape(value));
  if (id < 0) return;
  std::int32_t w = 0, h = 0;
  FrameSize(id, &w, &h);
  // Centres the light in its row: a 10-pixel shape in a height of 16 is drawn 3 pixels down.
  Native_DrawSprite(0, x, y + (height - h) / 2, id, plane, 0, 0, 0, 0, 0, 0, 0);
}

