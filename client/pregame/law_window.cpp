// The user-agreement window (see law_window.h).
//
// The player answers with the buttons: the window does not answer by itself, so the agreement
// is actually offered before the login.

#include "client/pregame/law_window.h"

#include <algorithm>
#include <tuple>

#include "client/menu/menu_draw.h"
#include "client/menu/window_driver.h"
#include "client/menu/window_elements.h"
#include "client/shell/input_state.h"
#include "client/shell/text_layout.h"
#include "client/shell/text_tables.h"
#include "engine/display/display.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

using namespace law_window;

constexpr std::int32_t kPlane = 396;
constexpr std::int32_t kWidth = 464, kHeight = 360;  // when the game lacks the frame picture
constexpr std::int32_t kTextX = 36, kTextY = 72, kLinePitch = 18;
constexpr std::int32_t kClipLeft = 31, kClipTop = 72, kClipRight = 420, kClipBottom = 311;
constexpr const char* kFrame = "Shape\\Menu\\userLawBG.SHP";
constexpr const char* kButton = "Shape\\Menu\\Btn11_1.SHP";

const char* TextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t ? t : "";
}

struct LawWindow : MenuWindowBody {
  std::int32_t* answer;
  const char* text;
  std::int32_t lines = 0;
  std::int32_t scroll = 0;

  LawWindow(std::int32_t* a, const char* t) : answer(a), text(t) {
    Text_MeasureLines(text, 1, 0, &lines);
  }

  void Build(WindowRef& w) override {
    const ShapeId button = Shape_LookupName(kButton);
    for (const auto& [id, x, caption] : {std::tuple{kAgree, 140, 20713}, std::tuple{kDecline, 250, 20714}}) {
      ControlDesc d{.x = x, .y = 315, .id = id, .soundId = 4, .textId = caption, .colour = 9};
      d.shape = button;
      d.frames = 2;
      if (button < 0) {
        d.width = 80;
        d.height = 26;
      }
      w.Add(d);
    }
    w.Add({.x = 425, .y = 72, .kind = ControlKind::ScrollBar, .position = &scroll, .step = 1, .length = lines,
           .page = kPageLines});
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    const ShapeId frame = Shape_LookupName(kFrame);
    if (frame >= 0)
      Gfx_DrawShape(0, o->x, o->y, frame, kPlane, 0);
    else
      Menu_DrawElementFrame(o);
    w.Text(TextOf(20715), 26, 23, 412, 46, 0, 9);
    Text_Draw(1, 0, o->x + kTextX, o->y + kTextY - kLinePitch * scroll, text, kPlane, 2, o->x + kClipLeft,
              o->y + kClipTop, o->x + kClipRight, o->y + kClipBottom, 9);
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kAgree) *answer = 1;
    if (id == kDecline) *answer = 0;
  }

  // Escape declines; the window never closes itself (its caller destroys it).
  bool OnKey(WindowRef&) override {
    if (g_InputState.keys & (input_keys::kEsc << 16)) *answer = 0;
    return true;
  }
};

LawWindow* BodyOf(SceneObject* w) { return dynamic_cast<LawWindow*>(Menu_GetWindowBody(w)); }

}  // namespace

SceneObject* Login_ShowLawWindow(std::int32_t* answer, const char* text) {
  if (answer == nullptr || text == nullptr) return nullptr;
  std::int32_t w = kWidth, h = kHeight;
  Menu_ShapeSize(kFrame, &w, &h);
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  if (sw <= 0 || sh <= 0) {
    sw = 1024;
    sh = 768;
  }
  const WindowLayout layout{.x = (sw - w) / 2, .y = (sh - h) / 2, .width = w, .height = h, .plane = kPlane,
                            .framed = false};
  return Menu_OpenWindow<LawWindow>(layout, answer, text);
}

void Login_DestroyLawWindow(SceneObject* window) {
  if (window != nullptr) Menu_DestroyWindow(window);
}

std::int32_t Login_GetLawLines(SceneObject* window) {
  LawWindow* b = BodyOf(window);
  return b ? b->lines : 0;
}

std::int32_t Login_GetLawScroll(SceneObject* window) {
  LawWindow* b = BodyOf(window);
  return b ? b->scroll : 0;
}
