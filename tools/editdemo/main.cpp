// One edit box and one list in the game window, driven by the engine's controls the way the
// game's windows drive them: the window's messages become the frame's input record, the
// pointer object marks the control under the mouse, the edit box takes typed characters
// (Big5 pairs from the desktop's input method as whole characters), editing keys and Ctrl+V,
// and the list rows report their button events and scroll with the wheel. Every change of
// the edit buffer and every list event is printed, one line each:
//
//   buffer: <text in UTF-8>
//   key: <key the edit box handled>
//   list: event <n> row <r> item <i>
//   list: scrolled to <first item>
//
//   editdemo [--seconds N] [--res INDEX] [--headless] [--type TEXT] [--clipboard TEXT]
//
// Prints "ready WxH edit X Y list X Y" once the window is up (the edit box's and the first
// row's top left corners, in window pixels). --type types TEXT into the box as the desktop
// would (headless backend: the demo ends once the text has arrived). --clipboard puts TEXT on
// the desktop's clipboard, for Ctrl+V to paste into the box.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/tables/client_flags.h"
#include "client/shell/engine_hooks.h"
#include "client/shell/input_state.h"
#include "client/world/control_services.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tools/windemo/demo_window.h"

namespace {

constexpr int32_t kEditX = 100, kEditY = 100, kEditColumns = 30, kEditMax = 40, kCharWidth = 8;
constexpr int32_t kListX = 100, kListY = 200, kRowW = 240, kRowH = 22, kRows = 6, kItems = 20;

enum : int32_t { kCodeWindow = 1, kCodeEdit, kCodeRow, kCodePointer };
enum : int32_t { kDefWindow = 1, kDefEdit, kDefRow, kDefPointer, kDefBar, kDefThumb, kDefArrow };

char g_buffer[kEditMax + 1] = {};
int32_t g_firstItem = 0;
int32_t g_itemCount = kItems;
SceneObject* g_edit = nullptr;
SceneObject* g_rows[kRows] = {};
SceneObject* g_bar = nullptr;
std::string g_printed;

int32_t RowEvent(SceneObject* row, int32_t event) {
  if (event == kEvtStayOver) return 0;
  std::printf("list: event %d row %u item %d\n", event, Obj_GetIdLow(row), Obj_GetItemIndex(row));
  std::fflush(stdout);
  return 0;
}

int32_t BarEvent(SceneObject* bar, int32_t) {
  std::printf("list: scrolled to %d\n", Obj_GetValue(bar));
  std::fflush(stdout);
  return 0;
}

void WindowProc(SceneObject* o, int32_t flags) {
  if (flags != -1) Obj_AddHitRect(o);
}

void EditProc(SceneObject* o, int32_t flags) {
  if (flags == -1) return;
  const int32_t key = Obj_ProcessEditBox(o, 0, kCharWidth, static_cast<int32_t>(0x80000001u));
  if (key > 0) {
    std::printf("key: %d\n", key);
    std::fflush(stdout);
  }
  Obj_StepCounter(Obj_GetEditBlinkCounter(o), 0);
}

void RowProc(SceneObject* o, int32_t flags) {
  if (flags == -1) return;
  Obj_ProcessButton(o, RowEvent);
  // The wheel over the list moves its bar.
  if (o->stateFlags & kCtlHover) Obj_ScrollByInput(g_bar, 1);
}

const ObjectProcessFn kProcesses[16] = {nullptr, WindowProc, EditProc, RowProc, World_PointerProc, nullptr,
                                        nullptr, nullptr,    nullptr,  nullptr, nullptr,           nullptr,
                                        nullptr, Obj_ProcessScrollBar, Obj_ProcessScrollThumb,
                                        Obj_ProcessArrowButton};

SceneObject* Define(int32_t n, int32_t plane, int32_t code) {
  SceneObject* d = Obj_NewDefinition(n, 0);
  d->plane = plane;
  d->processCode = code;
  d->shapeId = -1;
  return d;
}

bool BuildScene() {
  if (!Obj_InitPool(200, kProcesses, 16)) return false;
  Define(kDefWindow, 396, kCodeWindow);
  Define(kDefEdit, 396, kCodeEdit);
  Define(kDefRow, 396, kCodeRow);
  Define(kDefPointer, 4000, kCodePointer);
  Define(kDefBar, 396, kProcScrollBar);
  Define(kDefThumb, 396, kProcScrollThumb)->firstShapeId = -2;
  Define(kDefArrow, 396, kProcScrollArrow);
  Obj_CommitBaseDefinitions();

  SceneObject* window = Obj_Create(0, 0, kDefWindow, 0);
  if (!window) return false;
  window->stateFlags |= kObjChainStart;
  window->collideX2 = 1023;
  window->collideY2 = 767;
  Obj_SetActive(window, 1);

  g_edit = Obj_Create(kEditX, kEditY, kDefEdit, 0);
  if (!g_edit) return false;
  g_edit->collideX2 = kEditColumns * kCharWidth;
  g_edit->collideY2 = 20;
  Obj_SetParent(g_edit, window);
  Obj_SetActive(g_edit, 1);
  Obj_InitEditBox(g_edit, 1, kEditColumns, kEditMax, g_buffer, 1);

  ScrollBarLayout layout;
  layout.barDefinition = kDefBar;
  layout.thumbDefinition = kDefThumb;
  layout.backArrowDefinition = kDefArrow;
  layout.forwardArrowDefinition = kDefArrow;
  layout.arrowPitch = 0;
  layout.length = kItems;
  layout.page = kRows;
  layout.track = kRows * kRowH;
  layout.callback = BarEvent;
  layout.resultSlot = &g_firstItem;
  g_bar = Obj_CreateScrollBar(window, kListX + kRowW, kListY, &layout);
  if (!g_bar) return false;
  g_bar->collideX2 = 12;
  for (int32_t i = 0; i < kRows; ++i) {
    SceneObject* row = Obj_Create(kListX, kListY + i * kRowH, kDefRow, 0);
    if (!row) return false;
    row->collideX2 = kRowW - 1;
    row->collideY2 = kRowH - 2;
    Obj_SetParent(row, window);
    Obj_SetActive(row, 1);
    Obj_SetControlData(row, i, 0, 0, &g_firstItem, 0, &g_itemCount);
    if (i == 0) row->stateFlags |= kObjChainStart;
    else Obj_AddToChain(g_rows[i - 1], row);
    g_rows[i] = row;
  }
  return Obj_Create(0, 0, kDefPointer, 0) != nullptr;
}

void Fill(uint16_t* px, int32_t pitch, int32_t w, int32_t h, int32_t x, int32_t y, int32_t rw, int32_t rh,
          uint16_t c) {
  for (int32_t yy = y; yy < y + rh && yy < h; ++yy) {
    if (yy < 0) continue;
    uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(px) + yy * pitch);
    for (int32_t xx = x; xx < x + rw && xx < w; ++xx)
      if (xx >= 0) row[xx] = c;
  }
}

// The box, one block per byte column of the visible text, the caret, and the list rows
// (hovered and pressed rows lighter).
void DrawFrame() {
  void* pixels = nullptr;
  int32_t pitch = 0, w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0) return;
  uint16_t* px = static_cast<uint16_t*>(pixels);
  const bool rgb555 = Gfx_IsRgb555() != 0;
  auto rgb = [rgb555](int r, int g, int b) -> uint16_t {
    return rgb555 ? static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
                  : static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  };
  Fill(px, pitch, w, h, 0, 0, w, h, rgb(24, 24, 32));
  Fill(px, pitch, w, h, kEditX - 2, kEditY - 2, kEditColumns * kCharWidth + 4, 24, rgb(200, 200, 200));
  Fill(px, pitch, w, h, kEditX, kEditY, kEditColumns * kCharWidth, 20, rgb(16, 32, 96));
  char visible[kEditColumns + 4];
  Obj_GetEditVisibleText(g_edit, visible);
  for (int32_t i = 0; visible[i]; ++i)
    Fill(px, pitch, w, h, kEditX + i * kCharWidth + 1, kEditY + 5, kCharWidth - 2, 10, rgb(240, 240, 240));
  int32_t caret = 0;
  Obj_GetEditCaret(g_edit, &caret, nullptr);
  if (!(static_cast<uint32_t>(*Obj_GetEditBlinkCounter(g_edit)) & 0x80000000u))  // blink phase
    Fill(px, pitch, w, h, kEditX + caret * kCharWidth, kEditY + 2, 2, 16, rgb(255, 220, 0));
  for (SceneObject* row : g_rows) {
    const bool pressed = row->stateFlags & kCtlPressed, hover = row->stateFlags & kCtlHover;
    const int shade = pressed ? 200 : hover ? 120 : 60;
    Fill(px, pitch, w, h, row->x, row->y, kRowW - 1, kRowH - 2, rgb(shade, shade, shade + 40));
  }
  const int32_t trackH = kRows * kRowH;
  Fill(px, pitch, w, h, kListX + kRowW, kListY, 12, trackH, rgb(80, 80, 80));
  Fill(px, pitch, w, h, kListX + kRowW, kListY + trackH * g_firstItem / kItems, 12, trackH * kRows / kItems,
       rgb(220, 220, 220));
  Gfx_UnlockBackSurface();
  Gfx_BlitToWindow();
}

void PrintBufferWhenChanged() {
  if (g_printed == g_buffer) return;
  g_printed = g_buffer;
  std::printf("buffer: %s\n", os::Big5ToUtf8(g_buffer).c_str());
  std::fflush(stdout);
}

void Usage(FILE* f) {
  std::fprintf(f,
               "usage: editdemo [--seconds N] [--res INDEX] [--headless] [--type TEXT] [--clipboard TEXT]\n"
               "  One edit box and one list in the game window. Prints every change of the edit\n"
               "  buffer (\"buffer: TEXT\"), the keys the box handled and the list's events.\n"
               "  --seconds N   run for N seconds (default 30) or until the window is closed\n"
               "  --res INDEX   resolution index of the window (default 0)\n"
               "  --headless    no real window (with --type: a self-check)\n"
               "  --type TEXT   types TEXT (UTF-8) into the edit box as the desktop would\n"
               "  --clipboard TEXT  puts TEXT (UTF-8) on the clipboard for Ctrl+V\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Parts of the client run here without its boot, which installs these first thing.
  App_InstallEngineHooks();
  int seconds = 30;
  int res = 0;
  const char* type = nullptr;
  const char* clipboard = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage(stdout);
      return 0;
    } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--res") && i + 1 < argc) {
      res = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--type") && i + 1 < argc) {
      type = argv[++i];
    } else if (!std::strcmp(argv[i], "--clipboard") && i + 1 < argc) {
      clipboard = argv[++i];
    } else if (!std::strcmp(argv[i], "--headless")) {
      os::SelectBackend(os::Backend::Headless);
    } else {
      Usage(stderr);
      return 2;
    }
  }
  int32_t w = 0, h = 0;
  if (DemoOpenWindow("editdemo", res, false, nullptr, &w, &h) < 0) return 1;
  if (!BuildScene()) {
    std::fprintf(stderr, "editdemo: cannot build the scene\n");
    return 1;
  }
  os::Show(os::ShowCmd::Show);
  os::Focus();
  App_ResetInput();
  if (clipboard && !os::SetClipboardTextBig5(os::Big5(clipboard))) {
    std::fprintf(stderr, "editdemo: cannot set the clipboard\n");
    return 1;
  }
  DrawFrame();
  std::printf("ready %dx%d edit %d %d list %d %d\n", w, h, kEditX, kEditY, kListX, kListY);
  std::fflush(stdout);
  if (type) os::headless::InjectText(type);
  const std::string wanted = type ? os::Big5(type) : std::string();
  const uint32_t end = os::TickMs() + static_cast<uint32_t>(seconds) * 1000u;
  while (!Plat_IsStopping() && static_cast<int32_t>(end - os::TickMs()) > 0) {
    Plat_PumpMessages();
    Plat_UpdateKeyStates();
    App_UpdateInput();
    Obj_RunFrame(0, nullptr);
    PrintBufferWhenChanged();
    DrawFrame();
    if (type && os::IsHeadless() && g_printed == wanted) break;
    os::SleepMs(15);
  }
  std::printf("bye\n");
  std::fflush(stdout);
  Obj_FreePool();
  Plat_Shutdown();
  os::ShutdownWindowSystem();
  return type && os::IsHeadless() && g_printed != wanted ? 1 : 0;
}
