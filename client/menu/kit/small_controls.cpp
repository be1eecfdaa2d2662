// Scroll bars, check boxes, labels and the descriptor dispatch of the widget kit (see
// small_controls.h).

#include "client/menu/kit/small_controls.h"

#include <string>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/widgets.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_defs.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

std::int32_t FirstBarDefinition(std::int32_t plane, bool vertical) {
  if (plane >= 397) return vertical ? 140 : 144;
  if (plane < 395) return vertical ? 124 : 135;
  return vertical ? 120 : 131;
}

SceneObject* AddBar(SceneObject* owner, std::int32_t step, std::int32_t length, std::int32_t page,
                    std::int32_t* position, std::int32_t track, std::int32_t topOffset, std::int32_t arrowGap,
                    std::int32_t x, std::int32_t y, bool vertical) {
  if (owner == nullptr) return nullptr;
  const std::int32_t first = FirstBarDefinition(owner->plane, vertical);
  if (Obj_GetDefinition(first) == nullptr) Menu_InstallScrollBarDefinitions();
  ScrollBarLayout l;
  l.barDefinition = first;
  l.thumbDefinition = first + 1;
  l.backArrowDefinition = first + 2;
  l.forwardArrowDefinition = first + 3;
  l.arrowPitch = arrowGap;
  l.backArrowOffset = topOffset;
  l.length = length;
  l.position = position ? *position : 0;
  l.page = page;
  l.track = track;
  l.step = step;
  l.callback = &Menu_ScrollBarHandler;
  l.resultSlot = position;
  SceneObject* bar = vertical ? Obj_CreateScrollBar(owner, x, y, &l) : Obj_CreateScrollBarH(owner, x, y, &l);
  if (bar != nullptr) Obj_SetScrollAlwaysVisible(bar);
  return bar;
}

struct LabelRecord {
  std::string text;
  std::int32_t width = 0, height = 0;
  std::int32_t horizontal = 0, vertical = 0;
  std::uint32_t colour = 9;
  std::int32_t font = 1;
};

void DrawLabel(SceneObject* label, std::int32_t event, std::int32_t) {
  if (event != ElementEvent_Draw) return;
  auto* r = Menu_ControlRecord<LabelRecord>(label);
  if (r == nullptr) return;
  Menu_DrawTextDefault(label, r->text.c_str(), 0, 0, r->width, r->height, r->font, 0, r->colour, 2, r->horizontal,
                       r->vertical);
}

std::int32_t ShapeWidth(const char* file, std::int32_t* height) {
  const ShapeId id = Shape_LookupName(file);
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  if (id < 0 || !Shape_GetInfo(id, &hx, &hy, &w, &h)) {
    // Without the menu shapes the box is drawn as a plain square of the font's size.
    w = h = 16;
  }
  if (height) *height = h;
  return w;
}

}  // namespace

void Menu_InstallScrollBarDefinitions() {
  struct Range {
    std::int32_t first, plane;
  };
  constexpr Range kRanges[] = {{120, 396}, {124, 394}, {140, 397}, {131, 396}, {135, 394}, {144, 397}};
  bool made = false;
  for (const Range& r : kRanges) {
    for (std::int32_t i = 0; i < 4; ++i) {
      if (Obj_GetDefinition(r.first + i) != nullptr) continue;
      SceneObject* t = Obj_NewDefinition(r.first + i, 0);
      if (t == nullptr) return;
      t->plane = r.plane;
      t->processCode = i == 0 ? kProcScrollBar : i == 1 ? kProcScrollThumb : kProcScrollArrow;
      t->shapeId = -1;
      t->firstShapeId = i == 1 ? -2 : -1;  // a thumb without an end cap to draw
      made = true;
    }
  }
  if (made) Obj_CommitBaseDefinitions();
}

SceneObject* Menu_AddScrollBar(SceneObject* owner, std::int32_t step, std::int32_t length, std::int32_t page,
                               std::int32_t* position, std::int32_t track, std::int32_t topOffset,
                               std::int32_t arrowGap, std::int32_t x, std::int32_t y) {
  return AddBar(owner, step, length, page, position, track, topOffset, arrowGap, x, y, true);
}

SceneObject* Menu_AddHScrollBar(SceneObject* owner, std::int32_t step, std::int32_t length, std::int32_t page,
                                std::int32_t* position, std::int32_t track, std::int32_t topOffset,
                                std::int32_t arrowGap, std::int32_t x, std::int32_t y) {
  return AddBar(owner, step, length, page, position, track, topOffset, arrowGap, x, y, false);
}

std::int32_t Menu_ScrollBarHandler(SceneObject* bar, std::int32_t event) {
  if (bar == nullptr) return 0;
  if (event == kBarThumbGrabbed) ClientStateFlags |= kUiBusyFlag;
  if (event == kBarThumbReleased) App_ClearStateFlags(kUiBusyFlag);
  if (event >= kBarSet && event <= kBarThumbReleased && event != kBarThumbGrabbed) {
    if (std::int32_t* slot = Obj_GetResultSlot(bar)) *slot = Obj_GetValue(bar);
  }
  return 0;
}

// ---- check boxes ----

CheckBoxRecord* Menu_GetCheckBox(const SceneObject* box) {
  if (box == nullptr) return nullptr;
  return Menu_ControlRecord<CheckBoxRecord>(box);
}

void Menu_CheckBoxToggle(SceneObject*, CheckBoxRecord* r) {
  if (r != nullptr && r->value != nullptr) *r->value ^= r->mask;
}

void Menu_DrawCheckBox(SceneObject* box, CheckBoxRecord* r) {
  if (box == nullptr || r == nullptr) return;
  std::int32_t boxHeight = 0;
  const std::int32_t boxWidth = ShapeWidth("Shape\\Menu\\checkBG3.SHP", &boxHeight);
  const std::int32_t x = box->x + box->collideX1, y = box->y + box->collideY1;
  if (!Menu_DrawShapeFile(box, "Shape\\Menu\\checkBG3.SHP", box->collideX1, box->collideY1, 0)) {
    Menu_FillBox(x, y, x + boxWidth, y + boxHeight, box->plane, 0x8410, kFillSolid);
    Menu_FillBox(x + 1, y + 1, x + boxWidth - 1, y + boxHeight - 1, box->plane, 0x0000, kFillSolid);
  }
  if (r->value != nullptr && (*r->value & r->mask) != 0 &&
      !Menu_DrawShapeFile(box, "Shape\\Menu\\check2.SHP", box->collideX1 + 3, box->collideY1 + 4, 0))
    Menu_FillBox(x + 4, y + 4, x + boxWidth - 4, y + boxHeight - 4, box->plane, 0xFFE0, kFillSolid);
  const char* label = r->text ? r->text : r->label > 0 ? Text_GetName(r->label) : nullptr;
  Menu_DrawTextDefault(box, label, box->collideX1 + boxWidth + 5, box->collideY1,
                       box->collideX2 - box->collideX1 - boxWidth - 5, boxHeight, r->font, 0, 9, 2, 0, 0);
}

void Menu_CheckBoxHandler(SceneObject* box, std::int32_t event, std::int32_t id) {
  CheckBoxRecord* r = Menu_GetCheckBox(box);
  if (r == nullptr) return;
  if (event == ElementEvent_Click) {
    if (r->toggle) r->toggle(box, r);
    if (r->result) *r->result = id;
  } else if (event == ElementEvent_Draw) {
    if (r->draw) r->draw(box, r);
  }
}

namespace {

SceneObject* BuildCheckBox(std::int32_t x, std::int32_t y, SceneObject* owner, std::int32_t id, std::int32_t* result,
                           std::int32_t* value, std::int32_t mask, std::int32_t label, const char* text,
                           std::int32_t font, std::int32_t centre, std::int32_t* outWidth) {
  if (owner == nullptr) return nullptr;
  std::int32_t boxHeight = 0;
  const std::int32_t boxWidth = ShapeWidth("Shape\\Menu\\checkBG3.SHP", &boxHeight);
  const char* labelText = text ? text : label > 0 ? Text_GetName(label) : "";
  const std::int32_t width = boxWidth + Text_MeasureWidth(labelText ? labelText : "", font, 0) + 5;
  if (centre) y -= (boxHeight - Menu_FontSize(font)) / 2;
  ButtonDesc d;
  d.owner = owner;
  d.x = x;
  d.y = y;
  d.width = width;
  d.height = boxHeight;
  d.id = id;
  d.frames = 1;
  d.soundId = 4;
  d.callback = &Menu_CheckBoxHandler;
  SceneObject* box = Menu_AddButton(d);
  if (box == nullptr) return nullptr;
  box->collideX1 = box->collideY1 = 0;
  box->collideX2 = width;
  box->collideY2 = boxHeight;
  CheckBoxRecord r;
  r.result = result;
  r.value = value;
  r.mask = mask;
  r.label = label;
  r.text = text;
  r.font = font;
  r.toggle = &Menu_CheckBoxToggle;
  r.draw = &Menu_DrawCheckBox;
  ElementView(box).slideTarget() = Menu_UiRecordHandle(Menu_NewWindowRecord(owner, r));
  if (outWidth) *outWidth = width;
  return box;
}

}  // namespace

SceneObject* Menu_CreateCheckBox(std::int32_t x, std::int32_t y, SceneObject* owner, std::int32_t id,
                                 std::int32_t* result, std::int32_t* value, std::int32_t mask, std::int32_t label,
                                 std::int32_t font, std::int32_t centre, std::int32_t* outWidth) {
  return BuildCheckBox(x, y, owner, id, result, value, mask, label, nullptr, font, centre, outWidth);
}

// ---- labels ----

SceneObject* Menu_AddTextLabel(const TextLabelRecord& t) {
  if (t.owner == nullptr || t.text == nullptr || t.text[0] == 0) return nullptr;
  LabelRecord r;
  r.text = t.text;
  r.width = t.width > 0 ? t.width : Text_MeasureWidth(t.text, t.font, 0);
  r.height = t.height > 0 ? t.height : Menu_FontSize(t.font);
  r.horizontal = t.horizontal;
  r.vertical = t.vertical;
  r.colour = t.colour;
  r.font = t.font;
  ButtonDesc d;
  d.owner = t.owner;
  d.x = t.x;
  d.y = t.y;
  d.width = r.width;
  d.height = r.height;
  d.id = t.id;
  d.callback = &DrawLabel;
  SceneObject* label = Menu_AddButton(d);
  if (label == nullptr) return nullptr;
  label->collideX1 = label->collideY1 = 0;
  label->collideX2 = r.width;
  label->collideY2 = r.height;
  if (t.outWidth) *t.outWidth = r.width;
  ElementView(label).slideTarget() = Menu_UiRecordHandle(Menu_NewWindowRecord(t.owner, std::move(r)));
  Menu_EnableElement(label, 0);
  return label;
}

// ---- one description, any control ----

SceneObject* Menu_AddControl(SceneObject* owner, const ControlDesc& desc) {
  if (owner == nullptr) return nullptr;
  ControlDesc d = desc;
  d.owner = owner;
  const char* text = d.text ? d.text : d.textId > 0 ? Text_GetName(d.textId) : nullptr;
  switch (d.kind) {
    case ControlKind::Button:
    case ControlKind::PlainButton:
      return Menu_AddButton(d);
    case ControlKind::Label: {
      TextLabelRecord t;
      t.owner = owner;
      t.x = d.x;
      t.y = d.y;
      t.width = d.width;
      t.height = d.height;
      t.horizontal = d.alignX;
      t.vertical = d.alignY;
      t.colour = d.colour;
      t.font = d.font;
      t.id = d.id;
      t.text = text;
      t.outWidth = d.outWidth;
      return Menu_AddTextLabel(t);
    }
    case ControlKind::CheckBox:
      return BuildCheckBox(d.x, d.y, owner, d.id, d.result ? d.result : &ElementView(owner).pressed(), d.value,
                           d.mask, d.textId, d.text, d.font, d.centre ? 1 : 0, d.outWidth);
    case ControlKind::EditBox: {
      EditBoxDesc e;
      e.group = d.group;
      e.x = d.x;
      e.y = d.y;
      e.id = d.id;
      e.colour = d.colour;
      e.maxChars = d.maxChars;
      e.caretColour = d.caretColour;
      e.buffer = d.buffer;
      e.width = d.width;
      e.height = d.height > 0 ? d.height : 16;
      return Menu_CreateEditBox(owner, e, d.editFlags);
    }
    case ControlKind::FramedEditBox:
      return Menu_AddFramedEditBox(owner, d.x, d.y, d.group, d.id, d.font, d.maxChars, d.buffer, nullptr,
                                   d.outWidth);
    case ControlKind::CellGrid: {
      ListOptionRecord* r = Menu_AddCellGrid(owner, d.scrollBar ? 1 : 0, d.position, d.x, d.y, d.columns, d.rows,
                                             d.rowCount, d.listId, d.width, d.height,
                                             d.callback ? d.callback : &Menu_StorePressedId, d.areaDraw,
                                             d.outWidth, d.outHeight);
      if (d.outRecord) *d.outRecord = r;
      return r ? r->firstCell : nullptr;
    }
    case ControlKind::ScrollBar:
      return Menu_AddScrollBar(owner, d.step, d.length, d.page, d.position, d.track, d.topOffset, d.arrowGap, d.x,
                               d.y);
    case ControlKind::HScrollBar:
      return Menu_AddHScrollBar(owner, d.step, d.length, d.page, d.position, d.track, d.topOffset, d.arrowGap,
                                d.x, d.y);
  }
  return nullptr;
}
