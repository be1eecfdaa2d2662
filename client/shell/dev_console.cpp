// The developer console: a line editor over the developer commands. Nothing in the client
// opens it; it is kept for development builds and tests.

#include <cstring>

#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/problem_reports.h"
#include "client/world/hud_objects.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"

// Whether the HUD hides the interface (world scene).
std::int32_t Hud_IsInterfaceHidden();

namespace {

constexpr std::int32_t kConsolePlane = 398;
constexpr std::int32_t kLineBytes = 64;
// At 8 pixels a character the box shows 20 characters, while the line itself may hold 64 bytes.
constexpr std::int32_t kBoxPixels = 160;
constexpr std::int32_t kCharWidth = 8;

// A non-null window means that the console is open. closeCounter belongs to the caller and must
// stay valid until the console closes.
struct Console {
  SceneObject* window = nullptr;
  SceneObject* box = nullptr;
  std::int32_t* closeCounter = nullptr;
  char line[kLineBytes + 1] = {};
  char last[kLineBytes + 1] = {};  // the line entered last, brought back by Up and Down
};
Console g_console;

void CloseConsole() {
  if (g_console.closeCounter) ++*g_console.closeCounter;
  SceneObject* box = g_console.box;
  SceneObject* window = g_console.window;
  // Both pointers are cleared before the objects are destroyed, so a call that reaches ConsoleProc
  // meanwhile fails its window test and cannot close twice.
  g_console.window = nullptr;
  g_console.box = nullptr;
  if (box) Hud_DestroyObject(box);
  if (window) Hud_DestroyObject(window);
}

void ConsoleProc(SceneObject* window, std::int32_t flags) {
  if (flags == -1 || window != g_console.window) return;
  if (Hud_IsInterfaceHidden()) {
    CloseConsole();
    return;
  }
  if (window->stateFlags & kObjFirstFrame) {
    // The flag is cleared first, so the box is built once. If that fails, the console closes
    // instead of staying open without an input line.
    window->stateFlags &= ~kObjFirstFrame;
    SceneObject* box = Hud_CreateObject(window->x - kBoxPixels / 2, window->y - 8, window, kConsolePlane, nullptr);
    if (!box) {
      CloseConsole();
      return;
    }
    box->collideX2 = kBoxPixels;
    box->collideY2 = 16;
    Obj_SetActive(box, 1);
    g_console.box = box;
    Obj_InitEditBox(box, 0, kBoxPixels / kCharWidth, kLineBytes, g_console.line, 1);
  }
  SceneObject* box = g_console.box;
  if (!box) return;
  Obj_SetEditFocus(box, 1);  // the console's box always takes the keys
  const std::int32_t handled = Obj_ProcessEditBox(box, 0, kCharWidth, static_cast<std::int32_t>(0x80000001u));
  if (handled == 13) {
    // An empty line is neither run nor remembered. The copy is taken before the command runs, so
    // last holds the text as it was entered.
    if (g_console.line[0]) {
      std::memcpy(g_console.last, g_console.line, sizeof g_console.last);
      Dbg_RunDevCommand(g_console.line);
    }
    Obj_SetEditText(box, "");
    return;
  }
  const std::int32_t key = (App_GetFrameKey() >> 8) & 0xFF;
  // The key code sits in the second byte and counts only when the low byte is 0.
  if ((App_GetFrameKey() & 0xFF) == 0 && (key == 38 || key == 40)) Obj_SetEditText(box, g_console.last);
}

}  // namespace

SceneObject* Dbg_OpenConsole(std::int32_t* closeCounter) {
  // A second call returns the open window and ignores the new counter.
  if (g_console.window) return g_console.window;
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  SceneObject* window = Hud_CreateObject(w / 2, h / 2, nullptr, kConsolePlane, ConsoleProc);
  if (!window) return nullptr;
  // This also clears the remembered line, so recall does not outlast the console.
  g_console = Console{};
  g_console.window = window;
  g_console.closeCounter = closeCounter;
  return window;
}
