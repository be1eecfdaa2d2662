// Form buttons, texts and number buttons (see form_widgets.h).

#include "client/forms/form_widgets.h"

#include <algorithm>
#include <cstring>

#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/pulse.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Creates the clickable elements behind buttons and text boxes, routes their events back to the
// widgets and draws them. Create builds an element on the host window and records it in its
// class's registry; the kit then calls that class's callback, and Dispatch looks the widget up and
// runs OnClick, OnSecondClick or Draw. Clicks travel on as form messages to another widget.
// Buttons draw from the geometry of their element, texts from their own fields plus the window's
// position. No event reaches a widget before its Create has succeeded or after its destructor has
// taken it out of the registry.
void Hud_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane);

namespace {

constexpr std::uint32_t kButtonHighlight = 0x24000000u;
constexpr std::uint32_t kButtonClipFlag = 0x1000000u;
constexpr std::uint32_t kTextZoomFlag = 0x8000000u;

// The registry is built on the first call, so it does not depend on the order in which statics of
// different files are initialised.
ElementRegistry<hButton>& Buttons() {
  static ElementRegistry<hButton> r;
  return r;
}
ElementRegistry<hText>& Texts() {
  static ElementRegistry<hText> r;
  return r;
}

// A click element on the host window: a button of the menu kit without the pressed-word
// hand-off, reporting to `callback`, with the second mouse button enabled.
SceneObject* MakeElement(hObject* widget, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         std::int32_t shape, std::int32_t frames, ElementCallback callback) {
  SceneObject* window = widget->HostWindow();
  if (window == nullptr) return nullptr;
  ButtonDesc d;
  d.x = x;
  d.y = y;
  d.width = width;
  d.height = height;
  d.soundId = 4;
  d.shape = shape;
  d.frames = frames;
  SceneObject* e = Menu_CreateButton(window, d, callback);
  if (e == nullptr) return nullptr;
  Menu_SetPressMode(e, 1);
  return e;
}

// An element event to the widget of the element: clicks of either button and the draw pass.
template <class Widget>
void Dispatch(const ElementRegistry<Widget>& registry, SceneObject* element, std::int32_t event) {
  // An element whose widget has already left the registry finds nothing, so a late event is
  // dropped instead of reaching a destroyed object.
  Widget* w = registry.Find(element);
  if (w == nullptr) return;
  // The widget is not touched again once its handler returns; keep it so, because a click handler
  // may end up releasing the widget.
  if (event == ElementEvent_Click)
    w->OnClick();
  else if (event == ElementEvent_RightClick)
    w->OnSecondClick();
  else if (event == ElementEvent_Draw)
    w->Draw();
}

void DrawShapeOn(SceneObject* e, std::int32_t shape, std::uint32_t flags, std::uint32_t level) {
  if (e == nullptr || shape < 0) return;
  Native_DrawSprite(flags, e->x, e->y, shape, e->plane, level, 0, 0, 0, 0, 0, 0);
}

}  // namespace

// ---- hButton ----

hButton::hButton(hObject* parent, hObject* owner_) : hObject(parent), owner(owner_) {}

hButton::~hButton() { Buttons().RemoveWidget(this); }

// The shape is stored before the element exists because Show copies it back into the element
// later. OnCreated runs last, when object() and the registry entry are both in place; on failure
// it is not called and the button stays unregistered.
SceneObject* hButton::Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             std::int32_t shapeId, std::int32_t frames) {
  shape = shapeId;
  SceneObject* e = MakeElement(this, x, y, width, height, shapeId, frames, &Button_ElementProc);
  if (e == nullptr) return nullptr;
  SetObject(e);
  Buttons().Add(e, this);
  OnCreated();
  return e;
}

SceneObject* hButton::Create(std::int32_t x, std::int32_t y, const char* shapeFile, std::int32_t frames) {
  return Create(x, y, 0, 0, shapeFile != nullptr ? Shape_FindByName(shapeFile) : -1, frames);
}

// A call on a hidden button is dropped entirely: the new shape is not even remembered, and
// Show(true) brings back the former one. To change the picture of a hidden button, show it first.
void hButton::SetShape(std::int32_t shapeId) {
  if (!shown()) return;
  shape = shapeId;
  if (SceneObject* e = object()) e->shapeId = shapeId;
}

void hButton::SetShape(const char* shapeFile) { SetShape(shapeFile != nullptr ? Shape_FindByName(shapeFile) : -1); }

// Hiding puts -1 into the element only; the picture's id stays in shape, from which showing
// restores it.
void hButton::Show(bool on) {
  SceneObject* e = object();
  Obj_SetActive(e, on ? 1 : 0);
  if (on) {
    flags |= kShown;
    if (e != nullptr) e->shapeId = shape;
  } else {
    flags &= static_cast<std::uint8_t>(~kShown);
    if (e != nullptr) e->shapeId = -1;
  }
  // The item key form's pages share their place: a hidden page's buttons must not take clicks.
  hitBox_.Set(e, on);
}

hButton* hButton::Find(const SceneObject* element) { return Buttons().Find(element); }

void StowedHitBox::Set(SceneObject* e, bool on) {
  if (e == nullptr) return;
  // The stowed flag lets Show be called twice with the same value. Hiding a box of 10, 20, 50, 40
  // saves those numbers and zeroes the element; a second hide must not save again, or the zeros
  // would replace them. Showing writes the saved box back, overwriting a box set in the meantime.
  if (!on && !stowed) {
    box[0] = e->collideX1, box[1] = e->collideY1, box[2] = e->collideX2, box[3] = e->collideY2;
    e->collideX1 = e->collideY1 = e->collideX2 = e->collideY2 = 0;
    stowed = true;
  } else if (on && stowed) {
    e->collideX1 = box[0], e->collideY1 = box[1], e->collideX2 = box[2], e->collideY2 = box[3];
    stowed = false;
  }
}

// The complement is computed as an int, so it is cut back to a byte first. With kShown and kPulse
// set, flags is 6; masking with 0xFB leaves 2, and the button stays shown.
void hButton::SetPulse(bool on) { flags = on ? (flags | kPulse) : (flags & static_cast<std::uint8_t>(~kPulse)); }
void hButton::SetHighlight(bool on) {
  flags = on ? (flags | kHighlight) : (flags & static_cast<std::uint8_t>(~kHighlight));
}

void hButton::SetPos(std::int32_t x, std::int32_t y) {
  if (SceneObject* e = object()) ElementView(e).setPos(x, y);
}

// Without an element the button's own part counts as 0, 0. The absolute form adds the position of
// the receiver's window, which is the owner's when there is one, else the parent's. Either output
// pointer may be null.
void hButton::GetPos(std::int32_t* x, std::int32_t* y, bool absolute) {
  std::int32_t px = 0, py = 0;
  if (SceneObject* e = object()) {
    px = ElementView(e).x();
    py = ElementView(e).y();
  }
  if (absolute) {
    hObject* o = Receiver();
    if (SceneObject* w = o != nullptr ? o->HostWindow() : nullptr) {
      px += ElementView(w).x();
      py += ElementView(w).y();
    }
  }
  if (x) *x = px;
  if (y) *y = py;
}

std::int32_t hButton::GetPlane() {
  SceneObject* e = object();
  return e != nullptr ? e->plane : 0;
}

void hButton::OnClick() {
  if (!shown()) return;
  // The state flips before the message goes out, so a receiver that reads it from the sender sees
  // the new value. Any value other than 0 turns into 0.
  if (style == kCheckBox) state = state == 0 ? 1 : 0;
  if (hObject* r = Receiver()) r->OnMessage(this, kFormButton, id, 1);
}

// Unlike the first button, this leaves the state of a check box alone.
void hButton::OnSecondClick() {
  if (!shown()) return;
  if (hObject* r = Receiver()) r->OnMessage(this, kFormButton, id, 0);
}

void hButton::Draw() {
  SceneObject* e = object();
  if (!shown() || e == nullptr) return;
  const std::int32_t ex = e->x + e->collideX1, ey = e->y + e->collideY1;
  // The pulse and steady highlights light the button's picture: drawn over the caption they
  // would wash it out at the top of each pulse (a blinking chat tab's name), so they go first.
  if (flags & kPulse) DrawShapeOn(e, e->shapeId, kButtonHighlight, static_cast<std::uint32_t>(Win_Util_PulseLevel()));
  if (flags & kHighlight) DrawShapeOn(e, e->shapeId, kButtonHighlight, 10u);
  if (!caption.empty() && style == kCaptionCentred) {
    Menu_DrawButtonLabel(e, 1, caption.c_str());
  } else if (!caption.empty() && style == kCaptionBeside) {
    Button_DrawCaptionBeside(e, caption.c_str(), captionX, captionY);
  }
  if (style == kCheckBox) {
    Menu_DrawShapeFile(e, "Shape\\Menu\\checkBG3.SHP", e->collideX1, e->collideY1, 0);
    // Only state 1 draws the tick; any other value looks unticked.
    if (state == 1) Menu_DrawShapeFile(e, "Shape\\Menu\\check2.SHP", e->collideX1 + 3, e->collideY1 + 3, 0);
    if (!caption.empty())
      Text_DrawFaded(1, 0, ex + 20, ey, caption.c_str(), e->plane, 0, ex + 20, ey, ex + 20 + 640, ey + 40, 9u, 16);
  }
}

// The caption starts 5 pixels right of the hit box and a quarter of its height down. A box 40 by
// 20 at 100, 50 with no offsets puts it at 145, 55, or 145, 57 while pressed. The right limit
// allows 8 pixels per byte, not per character: four bytes end at 145 + 32 + 1 = 178.
void Button_DrawCaptionBeside(SceneObject* e, const char* caption, std::int32_t offsetX, std::int32_t offsetY) {
  if (e == nullptr || caption == nullptr) return;
  const bool down = Menu_IsPressedOrInactive(e) != 0;
  const std::int32_t ew = e->collideX2 - e->collideX1, eh = e->collideY2 - e->collideY1;
  const std::int32_t ex = e->x + e->collideX1, ey = e->y + e->collideY1;
  const std::int32_t tx = ex + ew + offsetX + 5;
  const std::int32_t ty = ey + eh / 4 + offsetY + (down ? 2 : 0);
  const auto bytes = static_cast<std::int32_t>(std::strlen(caption));
  Text_DrawFaded(1, kCaptionShadow, tx, ty, caption, e->plane, 0, ex, ey, tx + 8 * bytes + 1, ty + 33,
                 Menu_IsHot(e) ? 2u : 9u, down ? 8 : 16);
}

// Derived buttons such as hNumberButton arrive here too, since they register through
// hButton::Create; the virtual calls then pick their own handlers.
void Button_ElementProc(SceneObject* element, std::int32_t event, std::int32_t) { Dispatch(Buttons(), element, event); }

// ---- hText ----

hText::hText(hObject* parent, hObject* owner_) : hObject(parent), owner(owner_) {}

hText::~hText() { Texts().RemoveWidget(this); }

// The box is kept in the widget because Draw works from these fields, not from the element.
// Changing them later moves the drawing but not the area that takes clicks.
SceneObject* hText::Create(std::int32_t x_, std::int32_t y_, std::int32_t width_, std::int32_t height_) {
  x = x_;
  y = y_;
  width = width_;
  height = height_;
  SceneObject* e = MakeElement(this, x, y, width, height, -1, 0, &Text_ElementProc);
  if (e == nullptr) return nullptr;
  SetObject(e);
  Texts().Add(e, this);
  return e;
}

void hText::SetShape(const char* shapeFile, std::int32_t offsetX, std::int32_t offsetY, std::int32_t zx,
                     std::int32_t zy) {
  background = shapeFile != nullptr ? Shape_FindByName(shapeFile) : -1;
  backgroundX = offsetX;
  backgroundY = offsetY;
  zoomX = zx;
  zoomY = zy;
}

// Only an explicit owner is told; a text does not fall back to its parent as a button does.
void hText::OnClick() {
  if (owner != nullptr) owner->OnMessage(this, kFormRowClick, kFormAccepted, 0);
}

namespace {
constexpr std::int32_t kTextFrameInsetX = 2, kTextFrameInsetY = 3;
}  // namespace

void hText::Draw() {
  if (!visible) return;
  SceneObject* window = HostWindow();
  if (window == nullptr) return;
  // A box with no size takes one from its caption at the first visible draw and keeps it: five
  // bytes in size class 2 give 60 by 12. A longer caption set afterwards does not widen it, so set
  // the caption first or reset both sizes to 0.
  if (width == 0 && height == 0) {
    const auto bytes = static_cast<std::int32_t>(caption.size());
    if (sizeClass == 0) width = 20 * bytes, height = 20;
    if (sizeClass == 1) width = 16 * bytes, height = 16;
    if (sizeClass == 2) width = 12 * bytes, height = 12;
  }
  // These are screen coordinates for the sprite and the frame; Menu_DrawText is given the window
  // and takes x and y relative to it.
  const std::int32_t sx = window->x + x, sy = window->y + y;
  // Every window gives its text's picture a zoom of 0: the picture at its own size (a zoom of 0
  // taken as it stands would shrink it to nothing, and a white value would lie on the bare board).
  const std::int32_t zx = zoomX != 0 ? zoomX : 0x10000, zy = zoomY != 0 ? zoomY : 0x10000;
  if (background >= 0)
    Native_DrawSprite(kButtonClipFlag | kTextZoomFlag, sx + backgroundX, sy + backgroundY, background, window->plane, 0,
                      zx, zy, sx, sy, sx + width, sy + height);
  // A framed box keeps its text inside the frame: the edges (2 pixels, the top one a pixel
  // down) are drawn over it and would cut the top of a text placed at the box's top.
  const std::int32_t inX = frame ? kTextFrameInsetX : 0, inY = frame ? kTextFrameInsetY : 0;
  // The inset comes off both sides but only off the top. A framed box of 60 by 12 leaves 56 by 9,
  // and the height is then raised to the font size if that is larger, so that a low box still has
  // room for one line.
  Menu_DrawText(window, caption.c_str(), x + inX, y + inY, std::max(0, width - 2 * inX), std::max(height - inY, Menu_FontSize(sizeClass)),
                sizeClass, drawFlags, colour, lineGap, alignX, alignY, brightness);
  if (frame) Menu_DrawFrameCorners(sx, sy, sx + width, sy + height, window->plane);
}

void Text_ElementProc(SceneObject* element, std::int32_t event, std::int32_t) { Dispatch(Texts(), element, event); }

// ---- hNumberButton ----

hNumberButton::hNumberButton(hObject* owner_) : hButton(owner_, owner_) {}

// The base draws first, so the icon and the cross lie over the button's picture. It returns early
// for a hidden button, but only from itself, hence the second check here.
void hNumberButton::Draw() {
  hButton::Draw();
  SceneObject* e = object();
  if (e == nullptr || !shown()) return;
  const std::int32_t x = e->x + e->collideX1, y = e->y + e->collideY1;
  const std::int32_t w = e->collideX2 - e->collideX1, h = e->collideY2 - e->collideY1;
  // The item is borrowed and read again at each draw, so whoever sets it must clear it before the
  // item goes away. The count is drawn only with an item, and only from 2 upwards.
  if (const auto* carried = static_cast<const CarriedItem*>(item)) {
    if (count > 1) Menu_DrawDigits(Shape_FindByName("Shape\\Menu\\s0.SHP"), x + 27, y + 24, e->plane, count);
    Hud_DrawItemIcon(carried, x, y, e->plane);
    std::uint16_t code = 0;
    // The item code is the first two bytes of the raw record, copied out so that the read does not
    // depend on alignment. A code without a table record shows no tip.
    std::memcpy(&code, carried->raw, sizeof code);
    if (Menu_IsMouseInRect(x, y, w, h) && Tbl_GetItemRecord(code) != nullptr) ItemText_ShowItemTip(x + 17, y, 34, carried);
  }
  // The cross does not depend on the item, so an empty button can carry one; coming last, it
  // covers the icon.
  if (cross)
    Native_DrawSprite(kButtonClipFlag, x, y, Shape_FindByName("Shape\\Menu\\x.SHP"), e->plane, 0x8000, 0, 0, x, y, x + w,
                      y + h);
}

// ---- button tables ----

void Form_BuildButtons(hObject* form, std::span<const FormButtonRow> rows) {
  for (const FormButtonRow& r : rows) {
    auto* b = new hButton(form);
    b->Create(r.x, r.y, r.shape, r.frames);
    b->id = r.id;
    b->style = r.style;
    // Text id 0 leaves the caption empty, and Draw then skips the label.
    if (r.captionText != 0) b->SetCaption(Text_GetName(r.captionText));
  }
}

// Counts only buttons whose Create succeeded, derived classes included.
std::size_t Form_ButtonEntries() { return Buttons().Size(); }
std::size_t Form_TextEntries() { return Texts().Size(); }
