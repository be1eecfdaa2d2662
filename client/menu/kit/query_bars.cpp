// Query bars along the top edge of the screen (see query_bars.h).

#include "client/menu/kit/query_bars.h"

#include <string>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_neighbours.h"
#include "client/menu/kit/window_driver.h"
#include "client/script/script_host.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kQueryBarsPlane = 399;
constexpr const char* kQueryBarsButtonShape = "Shape\\Menu\\Btn05_1.SHP";
constexpr const char* kLeftShape = "Shape\\Menu\\queryL.SHP";
constexpr const char* kMiddleShape = "Shape\\Menu\\queryM.SHP";
constexpr const char* kRightShape = "Shape\\Menu\\queryR.SHP";
constexpr std::int32_t kQueryBarsFallbackButtonWidth = 80, kQueryBarsFallbackButtonHeight = 26, kFallbackEdge = 8,
                       kQueryBarsFallbackHeight = 34;
constexpr std::int32_t kQueryBarsOk = 1, kQueryBarsCancel = 2, kQueryBarsOkCaption = 16, kQueryBarsCancelCaption = 17;
constexpr std::uint32_t kQueryBarsDarkBox = 0x61000000u, kQueryBarsDarkLevel = 0xA0000u;
constexpr std::uint32_t kQueryBarsFrameStateBits = 0x3860000u;

ObjectHandle g_slots[kQueryBarSlots] = {};

bool ValidSlot(std::int32_t slot) { return slot >= 0 && slot < kQueryBarSlots; }

struct QueryBarBody : MenuWindowBody {
  QueryBarBody(std::int32_t k, std::string t, void* c, QueryBarCallback cb, std::int32_t s)
      : kind(k), text(std::move(t)), context(c), callback(cb), slot(s) {}
  std::int32_t kind;
  std::string text;
  void* context;
  QueryBarCallback callback;
  std::int32_t slot;
  std::int32_t textWidth = 0, left = kFallbackEdge, buttonWidth = kQueryBarsFallbackButtonWidth,
               buttonHeight = kQueryBarsFallbackButtonHeight, height = kQueryBarsFallbackHeight;

  void Build(WindowRef& w) override {
    const ShapeId shape = Shape_LookupName(kQueryBarsButtonShape);
    const std::int32_t y = (height - buttonHeight) / 2;
    auto button = [&](std::int32_t id, std::int32_t x) {
      w.Add({.x = x, .y = y, .width = buttonWidth, .height = buttonHeight, .id = id, .shape = shape,
             .frames = shape >= 0 ? 2 : 0, .soundId = 4, .textId = id == kQueryBarsOk ? kQueryBarsOkCaption : kQueryBarsCancelCaption});
    };
    if (kind == 1) button(kQueryBarsOk, textWidth + left);
    if (kind == 2) button(kQueryBarsCancel, textWidth + left);
    if (kind == 3 || kind == 4) {
      button(kQueryBarsOk, textWidth + left);
      button(kQueryBarsCancel, left + buttonWidth + textWidth + 10);
    }
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    const std::int32_t x = w.x(), y = w.y(), width = w.width();
    Native_DrawSprite(kQueryBarsDarkBox, 0, 0, -1, o->plane, kQueryBarsDarkLevel, 0, 0, x, y, x + width, y + height);
    Menu_DrawShapeFile(o, kMiddleShape, 0, 0, 0);
    Menu_DrawShapeFile(o, kLeftShape, 0, 0, 0);
    Menu_DrawShapeFile(o, kRightShape, width, 0, 0);
    std::int32_t leftHeight = height;
    Menu_ShapeSize(kLeftShape, nullptr, &leftHeight);
    Menu_DrawTextDefault(o, text.c_str(), left, (leftHeight - 20) / 2 + 1, width, 20, 0, 0, 1, 2, kAlignLeft,
                         kAlignTop);
  }

  void OnFrame(WindowRef& w) override {
    SceneObject* o = w.object();
    Menu_TrackPress(o);
    o->stateFlags &= ~kQueryBarsFrameStateBits;
    if ((g_InputState.keys & (input_keys::kEnter << 16)) == 0 || !Menu_IsMouseOverElement(o)) return;
    const std::int32_t answer = kind == 1 || kind == 3 ? kQueryBarsOk : kind == 2 ? kQueryBarsCancel : 0;
    if (answer == 0) return;
    Obj_SetActive(o, 0);
    ElementView(o).pressed() = answer;
  }

  bool OnKey(WindowRef&) override { return true; }

  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id != kQueryBarsOk && id != kQueryBarsCancel) return;
    const QueryBarCallback cb = callback;
    void* const ctx = context;
    Dlg_CloseQueryBar(slot);
    if (cb != nullptr) cb(ctx, id);
  }
};

QueryBarBody* QueryBarsBodyOf(SceneObject* bar) { return dynamic_cast<QueryBarBody*>(Menu_GetWindowBody(bar)); }

}  // namespace

SceneObject* Dlg_CreateQueryBar(std::int32_t kind, const char* text, void* context, QueryBarCallback callback,
                                std::int32_t slot) {
  if (!ValidSlot(slot)) return nullptr;
  auto body = std::make_unique<QueryBarBody>(kind, text != nullptr ? text : "", context, callback, slot);
  const bool buttons = kind >= 1 && kind <= 4;
  body->textWidth = Text_MeasureWidth(body->text.c_str(), 0, 0) + (buttons ? 10 : 0);
  Menu_ShapeSize(kQueryBarsButtonShape, &body->buttonWidth, &body->buttonHeight);
  std::int32_t right = kFallbackEdge;
  Menu_ShapeSize(kLeftShape, &body->left, nullptr);
  Menu_ShapeSize(kRightShape, &right, nullptr);
  Menu_ShapeSize(kMiddleShape, nullptr, &body->height);
  std::int32_t content = body->textWidth;
  if (kind == 1 || kind == 2) content += body->buttonWidth;
  if (kind == 3 || kind == 4) content += 2 * body->buttonWidth + 10;
  const std::int32_t width = content + body->left + right;
  std::int32_t screenW = 0, screenH = 0;
  Gfx_GetScreenSize(&screenW, &screenH);
  const WindowLayout layout{.x = (screenW - width) / 2, .y = 0, .width = width, .height = body->height,
                            .plane = kQueryBarsPlane, .framed = false};
  SceneObject* bar = Menu_BuildWindow(layout, std::move(body));
  if (bar != nullptr) g_slots[slot] = Obj_GetHandle(bar);
  return bar;
}

void Dlg_CloseQueryBar(std::int32_t slot) {
  if (!ValidSlot(slot) || g_slots[slot] == 0) return;
  SceneObject* bar = Obj_FromHandle(g_slots[slot]);
  g_slots[slot] = 0;
  if (bar != nullptr && QueryBarsBodyOf(bar) != nullptr && ElementView(bar).lifeState() < MenuWindow_Closing)
    ElementView(bar).lifeState() = MenuWindow_Closing;
}

void Dlg_ClearQueryBars() {
  for (ObjectHandle& h : g_slots) h = 0;
}

SceneObject* Dlg_GetQueryBar(std::int32_t slot) {
  if (!ValidSlot(slot)) return nullptr;
  SceneObject* bar = Obj_FromHandle(g_slots[slot]);
  return QueryBarsBodyOf(bar) != nullptr ? bar : nullptr;
}

bool Dlg_QueryBarTakesEnter() {
  for (std::int32_t slot = 0; slot < kQueryBarSlots; ++slot) {
    SceneObject* bar = Dlg_GetQueryBar(slot);
    if (bar == nullptr || ElementView(bar).lifeState() != MenuWindow_Active) continue;
    const std::int32_t kind = QueryBarsBodyOf(bar)->kind;
    if (kind >= 1 && kind <= 3 && Menu_IsMouseOverElement(bar)) return true;
  }
  return false;
}

SceneObject* Dlg_GetQueryBarButton(std::int32_t slot, std::int32_t button) {
  SceneObject* bar = Dlg_GetQueryBar(slot);
  if (bar == nullptr) return nullptr;
  std::int32_t left = Obj_GetMaximum();  // scripts can relink objects: a looped chain ends too
  for (SceneObject* c = bar->next; c != nullptr && left-- > 0; c = c->next)
    if (Obj_GetParent(c) == bar && Obj_GetKindTag(c) == ElementKind_Button && ElementView(c).id() == button) return c;
  return nullptr;
}
