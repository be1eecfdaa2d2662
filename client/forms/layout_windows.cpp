// Layout windows and their controls (see layout_windows.h).

#include "client/forms/layout_windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "client/forms/id_sets.h"
#include "client/itemtext/item_tip.h"
#include "client/itemtext/skill_text.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_layout.h"
#include "client/tables/magic_table.h"
#include "client/world/drag_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"

namespace {

// Turns layout records into live menu windows and runs them. ResEdit_CreateWindow copies the class
// record, builds LayoutControls from the records after it and registers the finished LayoutWindow
// in the list behind Built(). From then on Layout_WindowProc serves the window and
// Layout_ControlProc its elements; both look their entry up by SceneObject address, so an
// unregistered window is reported and left alone. A click first changes the control's fields, then
// the bound functions run, and the ResEdit_ functions read and write those same fields. Freeing a
// window's entry ends the life of the LayoutControl pointers handed out for it.
constexpr const char* kWindowsSource = "client/forms/layout_windows.cpp";
constexpr const char* kCheckBoxShape = "Shape\\Menu\\checkBG3.SHP";
constexpr const char* kCheckMarkShape = "Shape\\Menu\\check2.SHP";
constexpr const char* kSlotShape = "Shape\\Menu\\iconBG.SHP";
constexpr const char* kComboArrowShape = "Shape\\Menu\\ScrollDn01.SHP";
constexpr const char* kSlotDigitShape = "Shape\\Menu\\s0.SHP";
// Items of a closed combo stay alive and are parked at this y, so opening and closing a combo just
// moves elements.
constexpr std::int32_t kClosedItemY = -1000;
constexpr std::uint32_t kPressedThisFrame = 0x1000000u;

// One built window: its entry first, then every control it owns.
struct LayoutWindow {
  LayoutControl entry;
  // Sole owner of the controls; the next, firstItem and root links are plain pointers into it.
  // Controls sit on the heap one by one, so those links survive the vector growing.
  std::vector<std::unique_ptr<LayoutControl>> owned;
};

struct LayoutWindows {
  // Held by pointer because controls keep the address of their window's entry in root, which must
  // not move when the list grows or shrinks.
  std::vector<std::unique_ptr<LayoutWindow>> windows;  // in order of building
  bool selected = false;
  // Has a meaning only while selected is true; clearing the selection leaves the old bytes here.
  LayoutRecord selection;
  const SceneObject* selectionWindow = nullptr;  // the window whose record or control it is
};

LayoutWindows& Built() {
  static LayoutWindows built;
  return built;
}

void Report() { RESEDIT_ASSERT_HERE(kWindowsSource); }

// Works for a window entry as well as for a control, since an entry's root is itself. The record
// is copied, and the window is remembered so that Layout_FreeWindow can drop the selection with
// it.
void Select(const LayoutControl* control) {
  LayoutWindows& b = Built();
  b.selected = true;
  b.selection = control->record;
  b.selectionWindow = control->root ? control->root->element : nullptr;
}

// Visits the controls in build order, with a combo's items right after the combo; the window entry
// itself is not visited. The next link is read after fn returns, so fn must not free or relink the
// control it is given.
template <class Fn>
void ForEachControl(LayoutControl* windowEntry, Fn fn) {
  for (LayoutControl* c = windowEntry ? windowEntry->next : nullptr; c != nullptr; c = c->next) {
    fn(c);
    for (LayoutControl* item = c->firstItem; item != nullptr; item = item->next) fn(item);
  }
}

LayoutWindow* WindowOf(const SceneObject* window) {
  for (auto& w : Built().windows)
    if (w->entry.element == window) return w.get();
  return nullptr;
}

void CallOnCreate(LayoutControl* control) {
  if (LayoutControlFn fn = ResEdit_ControlCallback(LayoutKey::OnCreate, control->record.onCreate)) fn(control);
}

void CallOnClick(LayoutControl* control) {
  if (LayoutControlFn fn = ResEdit_ControlCallback(LayoutKey::OnClick, control->record.onClick)) fn(control);
}

// Folds a failed lookup to -1, the value the button code here uses for "no shape".
std::int32_t ShapeOfFile(const char* file) {
  const ShapeId id = Shape_FindByName(file);
  return id < 0 ? -1 : static_cast<std::int32_t>(id);
}

// Gives layout buttons the same callback; Layout_ControlProc later works out from the element
// which control was meant, so nothing else has to be stored in the element.
SceneObject* AddLayoutButton(SceneObject* window, std::int32_t x, std::int32_t y, std::uint32_t id, std::int32_t width,
                             std::int32_t height, std::int32_t shape, std::int32_t frames) {
  ControlDesc d;
  d.x = x;
  d.y = y;
  d.id = static_cast<std::int32_t>(id);
  d.width = width;
  d.height = height;
  d.soundId = 4;
  d.shape = shape;
  d.frames = frames;
  return Menu_CreateButton(window, d, &Layout_ControlProc);
}

// The combo record of a combo item (the record with the ID in its Parent), null when none.
const LayoutRecord* ComboRecordOf(const LayoutRecord& windowRecord, std::uint32_t parent) {
  return parent == 0 ? nullptr : ResEdit_FindControlRecord(&windowRecord, parent);
}

// Builds the items named in the combo's child list and chains them from firstItem. It runs before
// the combo joins the window's own chain, so an item's OnCreate cannot yet find its combo with
// Layout_FindControl.
void Layout_BuildComboItems(LayoutWindow& w, LayoutControl* combo) {
  const bool sized = (combo->record.style & RBSTYLE_WIDTH_HEIGHT) != 0;
  LayoutControl** tail = &combo->firstItem;
  for (std::int32_t i = 0; i < kLayoutChildMax; ++i) {
    const std::uint32_t id = combo->record.child[i];
    // Empty child slots are skipped rather than ending the list, so gaps are allowed.
    if (id == 0) continue;
    const LayoutRecord* record = ResEdit_FindControlRecord(&w.entry.record, id);
    if (record == nullptr) {
      Report();
      continue;
    }
    auto item = std::make_unique<LayoutControl>();
    item->record = *record;
    // The link back to the combo is set here whatever the file's Parent says; ComboOf depends on
    // it to get from a clicked item to its combo.
    item->record.parent = ResEdit_RecordId(combo->record);
    item->root = &w.entry;
    if (record->custom != CUSTOM_COMBO_CHILD) {
      // A child of the wrong kind still joins the chain but with a null element, which is why the
      // loops over items test element first.
      Report();
    } else {
      item->element = AddLayoutButton(w.entry.element, sized ? combo->record.x : 0, sized ? kClosedItemY : 0, id,
                                       sized ? combo->record.width : 0, sized ? combo->record.height : 0, -1,
                                       combo->record.shapeNumber);
    }
    *tail = item.get();
    tail = &item->next;
    // Taken before the move below, which leaves item empty.
    LayoutControl* built = item.get();
    w.owned.push_back(std::move(item));
    CallOnCreate(built);
  }
}

// One control of the window from its record; null when its element cannot be made.
std::unique_ptr<LayoutControl> BuildControl(LayoutWindow& w, const LayoutRecord& record) {
  auto c = std::make_unique<LayoutControl>();
  c->record = record;
  c->root = &w.entry;
  SceneObject* window = w.entry.element;
  const std::uint32_t id = ResEdit_RecordId(record);
  switch (record.custom) {
    case CUSTOM_CHECKBOX: {
      std::int32_t h = 0, bw = 0, t = 0, unused = 0;
      Menu_ShapeSize(kCheckBoxShape, &bw, &h);
      Menu_CheckBoxFontSize(2, &t, &unused);
      // Covers box, gap and title so that a click on the text counts too: a box 20 wide with a
      // title of 60 gives 20 + 60 + 5 = 85.
      const std::int32_t width = bw + Text_MeasureWidth(record.titleText, 2, 0) + 5;
      // Moves the button up by half the difference so box and text line share a centre: with h 20
      // and t 12 it starts 4 above record.y.
      c->element = AddLayoutButton(window, record.x, record.y - (h - t) / 2, id, width, h, -1, 0);
      break;
    }
    case CUSTOM_DROPBOX:
      c->element = AddLayoutButton(window, record.x, record.y, id, 0, 0, ShapeOfFile(kSlotShape), 1);
      break;
    case CUSTOM_STATIC:
      // Returns early because a static text has no element and the null check at the end would
      // discard it; Layout_DrawStatics paints it from the window's draw call.
      return c;
    default: {
      std::int32_t x = record.x, y = record.y, width = record.width, height = record.height;
      if (record.custom == CUSTOM_COMBO_CHILD) {
        const LayoutRecord* combo = ComboRecordOf(w.entry.record, record.parent);
        // A combo child whose Parent is 0 or matches no record is left out of the window's chain
        // here; its combo builds it through the child list instead.
        if (combo == nullptr) return nullptr;
        if (combo->style & RBSTYLE_WIDTH_HEIGHT) {
          width = combo->width;
          height = combo->height;
          // Starts out of view, like the items of a closed combo.
          x = y = -1000;
        }
      }
      const std::int32_t shape = (record.style & RBSTYLE_SHAPE) ? ShapeOfFile(record.shape) : -1;
      // Without the size style the button gets 0 by 0 and its extent is left to the shape. Combo
      // children are exempt, as this would wipe the size just taken from their combo.
      if ((record.style & RBSTYLE_WIDTH_HEIGHT) == 0 && record.custom != CUSTOM_COMBO_CHILD) width = height = 0;
      c->element = AddLayoutButton(window, x, y, id, width, height, shape, record.shapeNumber);
      if (c->element != nullptr && record.custom == CUSTOM_COMBO) {
        ResEdit_SetComboText(c.get(), record.titleText);
        // The items need the combo's record and the window element, both set by now; a combo whose
        // element failed gets no items.
        Layout_BuildComboItems(w, c.get());
      }
      break;
    }
  }
  if (c->element == nullptr) return nullptr;
  return c;
}

// Walks the loaded list from the class record on and appends the controls in file order. Records
// that give no control are skipped without breaking the chain, because tail moves only after a
// successful build.
void Layout_BuildControls(LayoutWindow& w) {
  LayoutControl** tail = &w.entry.next;
  for (const LayoutRecord* r = w.entry.record.next; r != nullptr; r = r->next) {
    std::unique_ptr<LayoutControl> c = BuildControl(w, *r);
    if (c == nullptr) continue;
    LayoutControl* built = c.get();
    *tail = built;
    tail = &built->next;
    w.owned.push_back(std::move(c));
    CallOnCreate(built);
  }
}

// Destroys the window's entry and its controls, so pointers to them end here. The window is
// matched by address alone and an unknown one changes nothing, which lets the destroy step and
// Layout_WindowProc both call it.
void Layout_FreeWindow(const SceneObject* window) {
  LayoutWindows& b = Built();
  if (b.selectionWindow == window && window != nullptr) Layout_ClearSelection();
  for (auto it = b.windows.begin(); it != b.windows.end(); ++it) {
    if ((*it)->entry.element == window) {
      b.windows.erase(it);
      return;
    }
  }
}

void Layout_FreeWindowStep(SceneObject* window) { Layout_FreeWindow(window); }

// Serves windows and controls alike. The size comes from Menu_GetRect but the position from the
// element's own x and y. The title is centred vertically: height 40 with a line height of 12
// starts it 14 down.
void Layout_DrawDecor(SceneObject* element, const LayoutRecord& record) {
  if (element == nullptr) return;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  Menu_GetRect(element, &x, &y, &w, &h);
  x = element->x;
  y = element->y;
  if (record.attrib & RBATTRIB_SHOW_WORKRANGE) {
    Menu_FillBox(x, y, x + w, y + h, element->plane, ResEdit_ColourTo565(record.color), kFillBlend);
    Menu_DrawFrameCorners(x, y, x + w, y + h, element->plane);
  }
  if (record.attrib & RBATTRIB_SHOW_TITLE)
    Text_DrawCenteredFaded(1, 0, x, y + (h - Text_LineHeight(1)) / 2, record.titleText, element->plane, 0, x, y,
                           x + w, y + h, 0xFFFF, w, 16);
}

void Layout_DrawStatics(LayoutWindow& w) {
  SceneObject* window = w.entry.element;
  for (LayoutControl* c = w.entry.next; c != nullptr; c = c->next) {
    if (c->record.custom != CUSTOM_STATIC) continue;
    // Record positions are relative to the window, so the text follows a window that is moved.
    const std::int32_t x = window->x + c->record.x, y = window->y + c->record.y;
    Text_DrawFaded(c->record.font, 0, x, y, c->record.titleText, window->plane, 0, window->x, window->y,
                   window->x + 3000, window->y + 3000, ResEdit_ColourTo565(c->record.color), 16);
  }
}

// The combo a combo or combo item belongs to (itself when its Parent is 0).
LayoutControl* ComboOf(LayoutControl* control) {
  if (control->record.parent == 0) return control;
  LayoutControl* combo = Layout_FindControl(control->root, control->record.parent);
  if (combo == nullptr) Report();
  return combo;
}

void CloseCombo(LayoutControl* combo) {
  for (LayoutControl* item = combo->firstItem; item != nullptr; item = item->next)
    if (item->element != nullptr) Menu_SetPos(item->element, Menu_GetX(item->element), kClosedItemY);
  combo->value = 0;
}

// Handles a click on the combo or on one of its items. Open combos of the window are closed first,
// so at most one is open afterwards; a click on an open combo therefore just closes it.
void ClickCombo(LayoutControl* control) {
  LayoutControl* combo = ComboOf(control);
  if (combo == nullptr) return;
  // Read before the loop below, because CloseCombo resets value to 0.
  const bool wasOpen = combo->value != 0;
  ForEachControl(control->root, [](LayoutControl* c) {
    if (c->record.custom == CUSTOM_COMBO && c->value != 0) CloseCombo(c);
  });
  if (!wasOpen) {
    combo->value = 1;
    std::int32_t i = 0;
    for (LayoutControl* item = combo->firstItem; item != nullptr && i < kLayoutChildMax; item = item->next, ++i)
      if (item->element != nullptr)
        Menu_SetPos(item->element, combo->record.x, combo->record.y + combo->record.height * (i + 1));
  }
  if (control != combo) {
    ResEdit_SetComboText(combo, control->record.titleText);
    // Text and selection are set before the combo's OnClick, so the bound function sees the new
    // choice. The item's own OnClick follows from Layout_ControlProc.
    combo->selected = static_cast<std::int32_t>(ResEdit_RecordId(control->record));
    CallOnClick(combo);
  }
}

// The param bits add up: a drag has to pass each test whose bit is set, and a slot with none of
// them takes what ClickSlot offers. With both magic bits set, a skill needs flags 1 and 2
// together, so 3 passes and 1 fails.
bool SlotAccepts(const LayoutControl* slot, std::uint32_t kind, std::int32_t id) {
  const std::uint32_t param = slot->record.param;
  const bool skill = (kind & kDragSkill) != 0;
  const bool item = (kind & kDragItem) != 0;
  if ((param & PARAM_ONLY_SKILL) && !skill) return false;
  if ((param & PARAM_ONLY_ITEM) && !item) return false;
  if (param & (PARAM_ONLY_GEN_MAGIC | PARAM_ONLY_SUPER)) {
    const MagicRecord* magic = skill ? Tbl_GetMagicRecord(id) : nullptr;
    // Items end here as well, since they have no magic record; a slot with a magic bit refuses
    // them.
    if (magic == nullptr) return false;
    const std::uint32_t flags = static_cast<std::uint32_t>(magic->switchable);
    if ((param & PARAM_ONLY_GEN_MAGIC) && (flags & 1u) == 0) return false;
    if ((param & PARAM_ONLY_SUPER) && (flags & 2u) == 0) return false;
  }
  if (param & PARAM_ONLY_KEY) {
    // param2 holds the set's key as decimal text; the letter then tells the set lookup whether id
    // is an item or a skill.
    const std::uint32_t key = static_cast<std::uint32_t>(std::strtoul(slot->record.param2, nullptr, 10));
    if (!ResEdit_InParamSet(key, item ? 'i' : 'm', id)) return false;
  }
  return true;
}

// With an item or skill on the cursor this drops it into the slot, replacing what was there;
// otherwise it lifts the slot's content back onto the cursor.
void ClickSlot(LayoutControl* slot) {
  const std::uint32_t kind = static_cast<std::uint32_t>(Hud_GetDragKind());
  if (kind & (kDragItem | kDragSkill)) {
    const std::int32_t id = Hud_GetDragId();
    // A refused drag stays on the cursor and the slot keeps its content.
    if (!SlotAccepts(slot, kind, id)) return;
    std::int32_t dx = 0, dy = 0;
    // The drag's details must be read before Hud_ClearDrag below.
    slot->slot = LayoutSlotContent{Hud_GetDragSlot(), id, Hud_GetDragExtra(), Hud_GetDragShape(&dx, &dy)};
    slot->selected = Hud_GetDragSource();
    slot->value = static_cast<std::int32_t>(kind);
    Hud_ClearDrag();
    return;
  }
  if (slot->value == 0) return;
  // Copied first, because the slot is emptied before the new drag begins. Source and source slot
  // go back as they came, so the drag looks as it did when it was dropped.
  const LayoutSlotContent content = slot->slot;
  const std::int32_t heldKind = slot->value, source = slot->selected;
  slot->value = 0;
  slot->selected = 0;
  slot->slot = LayoutSlotContent{};
  Hud_BeginDrag(heldKind, source, content.slot, content.id, content.extra);
}

void DrawControl(LayoutControl* c) {
  SceneObject* e = c->element;
  std::int32_t rx = 0, ry = 0, w = 0, h = 0;
  Menu_GetRect(e, &rx, &ry, &w, &h);
  const std::int32_t x = e->x, y = e->y;
  switch (c->record.custom) {
    case CUSTOM_CHECKBOX:
      Menu_DrawShapeFile(e, kCheckBoxShape, 0, 0, 0);
      if (c->value) Menu_DrawShapeFile(e, kCheckMarkShape, 3, 4, 0);
      Menu_DrawTextDefault(e, c->record.titleText, 18, 0, 500, h, 2, 0, 9, 2, kAlignLeft, 4);
      break;
    case CUSTOM_DROPBOX:
      // Leaves the switch, not the function: an empty slot still gets its frame and title from
      // Layout_DrawDecor.
      if (c->value == 0) break;
      if (c->slot.sprite >= 0) Menu_DrawShape(e, c->slot.sprite, 2, 2, 0, 0, 0, 100, 100);
      if (c->value & static_cast<std::int32_t>(kDragItem)) {
        if (Menu_IsMouseOverElement(e)) ItemText_ShowItemCodeTip(x + w / 2, y, h, c->slot.id, 1);
      } else if (c->value & static_cast<std::int32_t>(kDragSkill)) {
        // For a skill, extra is drawn as a number unless it is 1: 3 shows a 3, 1 shows nothing. A
        // kind with neither the item nor the skill bit shows just its sprite, without a tip.
        if (c->slot.extra != 1)
          Menu_DrawDigits(ShapeOfFile(kSlotDigitShape), x + 27, y + 24, e->plane, c->slot.extra);
        if (Menu_IsMouseOverElement(e)) ItemText_ShowSkillTip(x, y, 64, c->slot.id, c->slot.extra);
      }
      break;
    case CUSTOM_COMBO:
    case CUSTOM_COMBO_CHILD: {
      Menu_DrawFramedBox(x, y, x + w, y + h, e->plane);
      const std::uint32_t colour = Menu_IsHot(e) ? 2 : 1;
      if (c->record.custom == CUSTOM_COMBO) {
        Menu_DrawText(e, c->text, 7, 0, w - 7, h, 1, 0, colour, 0, kAlignLeft, 4, 16);
        Menu_DrawShapeFile(e, kComboArrowShape, w - 17, 0, 0);
      } else {
        Menu_DrawText(e, c->record.titleText, 0, 0, w, h, 1, 0, colour, 0, kAlignCentre, 4, 16);
      }
      break;
    }
    default:
      break;
  }
  Layout_DrawDecor(e, c->record);
}

LayoutControl* FindIn(LayoutControl* windowEntry, const SceneObject* element) {
  LayoutControl* found = nullptr;
  ForEachControl(windowEntry, [&](LayoutControl* c) {
    if (found == nullptr && c->element == element) found = c;
  });
  return found;
}

// Reports a null or wrong control but does not stop the caller, so callers test for null
// themselves.
void Expect(const LayoutControl* control, std::uint32_t kind) {
  if (control == nullptr || control->record.custom != kind) Report();
}

}  // namespace

// Order matters: the old entry goes first, then the controls are built, and registration comes
// last. While the controls' OnCreate functions run, Layout_FindWindow therefore does not know this
// window yet and Layout_ControlProc would report its elements.
SceneObject* ResEdit_CreateWindow(const char* className, SceneObject* window) {
  const LayoutRecord* record = ResEdit_FindClass(className);
  if (record == nullptr) {
    Report();
    return window;
  }
  if (window == nullptr) {
    const std::int32_t plane = record->plane ? static_cast<std::int32_t>(record->plane) : kLayoutDefaultPlane;
    window = Menu_CreateWindow(record->x, record->y, plane, &Layout_WindowProc);
    if (window == nullptr) return nullptr;
  }
  Layout_FreeWindow(window);  // a window is built once; a second build starts afresh
  auto w = std::make_unique<LayoutWindow>();
  w->entry.element = window;
  // Pointing root at itself lets Select and the lookups treat the window like a control.
  w->entry.root = &w->entry;
  w->entry.record = *record;
  const ShapeId shape = record->shape[0] ? Shape_FindByName(record->shape) : -1;
  window->shapeId = shape;
  window->firstShapeId = shape;
  Obj_FitHitRectToShape(window, record->width, record->height);
  Layout_BuildControls(*w);
  // Runs once the other controls exist, so that an opened list lies above controls created after
  // its combo.
  ForEachControl(&w->entry, [](LayoutControl* c) {
    if (c->record.custom != CUSTOM_COMBO) return;
    for (LayoutControl* item = c->firstItem; item != nullptr; item = item->next) {
      if (item->element == nullptr)
        Report();
      else
        Obj_BringToFront(item->element);
    }
  });
  // Ties the entry to the window's life, so destroying the window by another route also frees it.
  Menu_SetDestroyStep(window, &Layout_FreeWindowStep);
  Built().windows.push_back(std::move(w));
  return window;
}

// With flags -1 this is the draw call: static texts, then decoration, then the window's OnMain.
// Other calls are process steps, where flags holds state bits.
void Layout_WindowProc(SceneObject* window, std::int32_t flags) {
  LayoutWindow* w = WindowOf(window);
  if (w == nullptr) {
    Report();
    return;
  }
  // Refers into the entry, so it must not be read after main has run on a destroy, as the entry
  // may be gone by then.
  const LayoutRecord& record = w->entry.record;
  LayoutWindowFn main = ResEdit_WindowMain(record.onMain);
  if (flags == -1) {
    Layout_DrawStatics(*w);
    Layout_DrawDecor(window, record);
    if (main) main(window, -1);
    return;
  }
  const std::uint32_t state = static_cast<std::uint32_t>(flags);
  // The window's OnCreate waits for this first step, so it comes after those of its controls,
  // which ran during the build.
  if (state & kObjFirstFrame) {
    if (record.attrib & RBATTRIB_AUTO_ONDRAW) {
      window->stateFlags &= ~kObjFirstFrame;
      window->stateFlags |= kObjDrawCall;
    }
    CallOnCreate(&w->entry);
  }
  // Changes the window's stored bits; the press test below uses the copy in state and still sees
  // the press.
  if (record.attrib & RBATTRIB_CLEAR_MOUSEVAL) window->stateFlags &= ~kCtlMouseBits;
  const std::int32_t life = ElementView(window).lifeState();
  // A press that went to one of its controls selects that control instead (its click does).
  if (life == MenuWindow_Active && (state & kPressedThisFrame) && !(state & kCtlChildInput)) Select(&w->entry);
  if (life == MenuWindow_Destroy) {
    if (main) main(window, flags);  // destroys the window, whose destroy step frees the entry
    // Covers a window without OnMain or one whose OnMain did not destroy it; if the destroy step
    // already freed the entry, this finds nothing.
    Layout_FreeWindow(window);
    return;
  }
  if (main) main(window, flags);
}

// On a click the order is select, change the control, OnClick, then OnMain. A check box going from
// 0 to 1 thus already reads 1 in its OnClick. OnMain also gets draw and other events.
void Layout_ControlProc(SceneObject* element, std::int32_t event, std::int32_t id) {
  LayoutWindow* w = WindowOf(Obj_GetParent(element));
  LayoutControl* c = w ? FindIn(&w->entry, element) : nullptr;
  if (w == nullptr || c == nullptr) {
    Report();
    return;
  }
  if (event == ElementEvent_Click) {
    Select(c);
    switch (c->record.custom) {
      case CUSTOM_CHECKBOX: c->value = c->value ? 0 : 1; break;
      case CUSTOM_DROPBOX: ClickSlot(c); break;
      case CUSTOM_COMBO:
      case CUSTOM_COMBO_CHILD: ClickCombo(c); break;
      default: break;
    }
    CallOnClick(c);
  } else if (event == ElementEvent_Draw) {
    DrawControl(c);
  }
  if (LayoutElementFn main = ResEdit_ElementMain(c->record.onMain)) main(element, event, id);
}

LayoutControl* Layout_FindWindow(const SceneObject* window) {
  LayoutWindow* w = WindowOf(window);
  return w ? &w->entry : nullptr;
}

LayoutControl* Layout_FindElement(const SceneObject* element) {
  for (auto& w : Built().windows)
    if (LayoutControl* c = FindIn(&w->entry, element)) return c;
  return nullptr;
}

// When IDs repeat, the first match in ForEachControl order wins. The window's own ID is not
// considered.
LayoutControl* Layout_FindControl(LayoutControl* windowEntry, std::uint32_t id) {
  LayoutControl* found = nullptr;
  ForEachControl(windowEntry, [&](LayoutControl* c) {
    if (found == nullptr && ResEdit_RecordId(c->record) == id) found = c;
  });
  return found;
}

std::vector<LayoutControl*> Layout_BuiltWindows() {
  std::vector<LayoutControl*> entries;
  for (auto& w : Built().windows) entries.push_back(&w->entry);
  return entries;
}

const LayoutRecord* ResEdit_GetLayout(const LayoutControl* control) { return control ? &control->record : nullptr; }

void ResEdit_SetCheck(LayoutControl* control, std::int32_t on) {
  Expect(control, CUSTOM_CHECKBOX);
  // Stores 0 or 1 whatever is passed, so 5 reads back as 1.
  if (control) control->value = on ? 1 : 0;
}

std::int32_t ResEdit_GetCheck(LayoutControl* control) {
  Expect(control, CUSTOM_CHECKBOX);
  return control ? control->value : 0;
}

void ResEdit_SetSlot(LayoutControl* control, std::int32_t kind, std::int32_t id, std::int32_t extra) {
  Expect(control, CUSTOM_DROPBOX);
  if (control == nullptr) return;
  // Stays -1 for a kind not listed below, and DrawControl then draws no sprite.
  std::int32_t sprite = -1;
  switch (kind) {
    case kDragItem:
    case kDragItemB:
    case kDragItemC: sprite = ItemText_GetItemShape(id); break;
    case kDragSkill: sprite = ItemText_GetMagicShape(id); break;
    case kDragShape: sprite = id; break;
    case kDragSymbol: sprite = Win_AltKey_SymbolShape(id); break;
    case kDragNpcFace: sprite = Win_Face_GetNpcPortraitShape(id); break;
    default: break;
  }
  control->value = kind;
  control->slot.id = id;
  control->slot.extra = extra;
  control->slot.sprite = sprite;
}

// Each output may be null if it is not wanted. An empty slot or a null control gives zeros,
// whatever id the slot last held.
void ResEdit_GetSlot(LayoutControl* control, std::int32_t* kind, std::int32_t* id, std::int32_t* extra) {
  Expect(control, CUSTOM_DROPBOX);
  const bool filled = control != nullptr && control->value != 0;
  if (kind) *kind = filled ? control->value : 0;
  if (id) *id = filled ? control->slot.id : 0;
  if (extra) *extra = filled ? control->slot.extra : 0;
}

void ResEdit_SetComboText(LayoutControl* control, const char* text) {
  Expect(control, CUSTOM_COMBO);
  if (control == nullptr) return;
  if (text == nullptr) text = "";
  if (std::strlen(text) >= kLayoutTextMax) Report();
  // Longer texts are cut to kLayoutTextMax characters, which with the terminator fills the buffer
  // exactly.
  std::snprintf(control->text, sizeof control->text, "%.*s", static_cast<int>(kLayoutTextMax), text);
}

// Searches records, not built controls: the combo's own, then those after it in the loaded list.
// An earlier record is not found, and its own ID brings back the combo's title. Unlike a click,
// this calls no OnClick. Returns 1 on success; on 0 the combo is unchanged.
std::int32_t ResEdit_SelectComboItem(LayoutControl* combo, std::uint32_t id) {
  if (combo == nullptr) return 0;
  const LayoutRecord* found = nullptr;
  if (ResEdit_RecordId(combo->record) == id) found = &combo->record;
  for (const LayoutRecord* r = combo->record.next; found == nullptr && r != nullptr; r = r->next)
    if (ResEdit_RecordId(*r) == id) found = r;
  if (found == nullptr) return 0;
  char title[kLayoutTextMax + 1];
  // Copies a fixed size whatever the title's length, so titleText must be at least kLayoutTextMax
  // + 1 bytes.
  std::memcpy(title, found->titleText, sizeof title);
  ResEdit_SetComboText(combo, title);
  combo->selected = static_cast<std::int32_t>(id);
  return 1;
}

// Takes the combo or one of its items and answers the chosen item's ID, 0 while nothing is chosen.
std::uint32_t ResEdit_GetComboSelection(LayoutControl* control) {
  if (control == nullptr) return 0;
  if (control->record.custom != CUSTOM_COMBO && control->record.custom != CUSTOM_COMBO_CHILD) Report();
  LayoutControl* combo = ComboOf(control);
  return combo ? static_cast<std::uint32_t>(combo->selected) : 0;
}

void ResEdit_GetComboText(LayoutControl* control, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  // Emptied first, so the early returns below leave a valid empty string.
  buffer[0] = 0;
  if (control == nullptr) return;
  if (control->record.custom != CUSTOM_COMBO && control->record.custom != CUSTOM_COMBO_CHILD) Report();
  LayoutControl* combo = ComboOf(control);
  if (combo == nullptr) return;
  std::strncpy(buffer, combo->text, size - 1);
  buffer[size - 1] = 0;
}

// Frees the entries but destroys no scene objects; a window process that still ran afterwards
// would report and return.
void ResEdit_FreeLayouts() {
  Built().windows.clear();
  Layout_ClearSelection();
}

// One window with a button and a combo of three items gives 1 window, 2 controls and 5 in all.
void ResEdit_GetCounts(std::int32_t* windows, std::int32_t* controls, std::int32_t* all) {
  std::int32_t top = 0, every = 0;
  for (auto& w : Built().windows) {
    for (LayoutControl* c = w->entry.next; c != nullptr; c = c->next) ++top;
    ForEachControl(&w->entry, [&](LayoutControl*) { ++every; });
  }
  if (windows) *windows = static_cast<std::int32_t>(Built().windows.size());
  if (controls) *controls = top;
  if (all) *all = every;
}

// Points at the one shared copy, which the next press or click overwrites.
const LayoutRecord* Layout_GetSelection() { return Built().selected ? &Built().selection : nullptr; }

void Layout_ClearSelection() {
  Built().selected = false;
  Built().selectionWindow = nullptr;
}

void Layout_RefreshOpenWindows(const std::vector<LayoutRecord*>& windows) {
  for (auto& w : Built().windows) {
    const LayoutRecord* fresh = nullptr;
    // No early exit, so with duplicate class IDs the last one in the new list wins; case is
    // ignored.
    for (const LayoutRecord* r : windows)
      if (strncasecmp(r->id, w->entry.record.id, sizeof r->id) == 0) fresh = r;
    if (fresh == nullptr) {
      // The old list is about to go: the copies keep their values but no link into it.
      Report();
      w->entry.record.next = nullptr;
      ForEachControl(&w->entry, [](LayoutControl* c) { c->record.next = nullptr; });
      continue;
    }
    // Replaces records but leaves elements where they are. Static texts and combo lists, which are
    // placed from their records, follow the new values at the next draw or opening.
    w->entry.record = *fresh;
    ForEachControl(&w->entry, [&](LayoutControl* c) {
      const LayoutRecord* r = ResEdit_FindControlRecord(fresh, ResEdit_RecordId(c->record));
      if (r == nullptr) {
        Report();
        c->record.next = nullptr;
        return;
      }
      // The file's Parent may be 0 for an item. Taking that over would make ComboOf treat the item
      // as its own combo, so the ID set during the build is put back.
      const std::uint32_t parent = c->record.parent;
      c->record = *r;
      if (parent != 0) c->record.parent = parent;  // an item keeps its combo
    });
  }
}
