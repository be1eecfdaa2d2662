// Edit groups (see edit_groups.h).

#include "client/menu/kit/edit_groups.h"

#include <algorithm>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_neighbours.h"
#include "client/menu/kit/widgets.h"
#include "client/tables/text_layout.h"
#include "client/shell/input_state.h"
#include "engine/objects/control_fields.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"

namespace {

// Boxes name their group by an index into this table (their slide-target word), never by a
// pointer kept in a 32-bit word.
std::vector<EditGroup*>& Groups() {
  static std::vector<EditGroup*> table{nullptr};
  return table;
}
// The one group whose focused box takes the typed keys, and the group they go back to when it
// lets them go (the chat input, while the status bar is up).
EditGroup* g_active = nullptr;
EditGroup* g_home = nullptr;

// A box takes keys only while its group holds the keyboard (any focused box while nobody does:
// the screens before the world have no chat input to share them with).
bool HoldsKeys(const EditGroup* group) { return g_active == nullptr || g_active == group; }

std::int32_t GroupIndex(EditGroup* g) {
  auto& t = Groups();
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] == g) return static_cast<std::int32_t>(i);
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] == nullptr) {
      t[i] = g;
      return static_cast<std::int32_t>(i);
    }
  t.push_back(g);
  return static_cast<std::int32_t>(t.size() - 1);
}

std::vector<SceneObject*> Boxes(EditGroup* g) {
  std::vector<SceneObject*> out;
  if (g == nullptr) return out;
  for (ObjectHandle h : g->boxes)
    if (SceneObject* b = Obj_FromHandle(h)) out.push_back(b);
  return out;
}

void MoveFocus(EditGroup* g, SceneObject* from, bool backwards) {
  const std::vector<SceneObject*> boxes = Boxes(g);
  if (boxes.empty()) return;
  auto it = std::find(boxes.begin(), boxes.end(), from);
  std::size_t i = it == boxes.end() ? 0 : static_cast<std::size_t>(it - boxes.begin());
  i = backwards ? (i + boxes.size() - 1) % boxes.size() : (i + 1) % boxes.size();
  Menu_FocusGroupEdit(g, ElementView(boxes[i]).id());
}

// The window's key callback sees the frame's key before the edit machine; false ends the frame.
// `delivered` names the Backspace or Enter the callback already saw (0 none), so that the edit
// machine's own report of that key does not reach the window a second time in the same frame.
bool FilterKey(SceneObject* box, EditGroup* group, std::int32_t id, std::int32_t* delivered) {
  const std::int32_t key = App_GetFrameKey();
  const std::int32_t ch = key & 0xFF;
  const std::int32_t vk = (key >> 8) & 0xFF;
  if (vk == 38 || vk == 40) {
    if (group->callback(box, id, static_cast<std::int32_t>(0xFEFE0000u | static_cast<std::uint32_t>(vk))) == 254) {
      App_ResetInput();
      return false;
    }
    return true;
  }
  if (ch == 8 || ch == 9 || ch == 13 || ch == 22) {
    if (group->callback(box, id, vk) == 254) {
      App_ResetInput();
      return false;
    }
    if (ch == 8 || ch == 13) *delivered = ch;
    return true;
  }
  if (ch >= 32) {
    const std::int32_t r = group->callback(box, id, ch);
    if (r == 254) return false;
    if (r == 0) {
      g_InputState.frameKey = 0;
      if (ch > 128) Plat_ReadKey();  // drop the trail byte of a refused double-byte character
      return false;
    }
    return true;
  }
  if (ch == 0) group->callback(box, id, vk);
  return true;
}

}  // namespace

void Menu_ActivateEditGroup(SceneObject* box, EditGroup* group) {
  if (box == nullptr || group == nullptr) return;
  // A window's group that keeps the keyboard takes it from the chat input.
  if (group != g_home && g_active == g_home) g_active = group;
  if (box->stateFlags & kElemWaitsGroup) {
    if (g_active != nullptr && g_active != group) return;
    g_active = group;
    box->stateFlags &= ~kElemWaitsGroup;
    Menu_FocusGroupEdit(group, -1);
    Form_PostEditKey(group, ElementView(box).id());
  } else if (g_active != nullptr && g_active != group) {
    box->stateFlags |= kElemWaitsGroup;
    Menu_HideGroupEdits(group);
  }
}

EditGroup* Menu_CreateEditGroup(std::int32_t focusedId, EditKeyCallback callback) {
  auto* g = new EditGroup{focusedId, callback, {}};
  GroupIndex(g);
  Menu_RegisterUiRecord(g, 1);
  return g;
}

void Menu_FreeEditGroup(void* group) {
  if (group == nullptr) return;
  auto* g = static_cast<EditGroup*>(group);
  auto& t = Groups();
  std::replace(t.begin(), t.end(), g, static_cast<EditGroup*>(nullptr));
  if (g == g_home) g_home = nullptr;
  if (g_active == g) g_active = g_home;
  Menu_UnregisterUiRecord(g);
  delete g;
}

SceneObject* Menu_CreateEditBox(SceneObject* owner, const EditBoxDesc& d, std::int32_t flags) {
  if (d.group == nullptr || owner == nullptr || d.buffer == nullptr) return nullptr;
  SceneObject* box = Menu_NewControl(owner, d.definition, &Menu_EditBoxProc);
  if (box == nullptr) return nullptr;
  EditGroup* group = d.group;
  if (group->boxes.empty()) box->stateFlags |= kObjChainStart;
  Menu_SetUiRecordOwner(group, owner);
  Obj_SetKindTag(box, ElementKind_EditBox);
  ElementView view(box);
  view.setPos(d.x, d.y);
  view.id() = d.id;
  view.slideTarget() = GroupIndex(group);
  view.slideStart() = static_cast<std::int32_t>(d.caretColour);
  view.freeWord(0) = static_cast<std::int32_t>(d.colour);
  view.freeWord(1) = flags;
  box->collideX1 = box->collideY1 = 0;
  box->collideX2 = d.width;
  box->collideY2 = d.height;
  const std::int32_t cell = (flags & kEditSmallFont) ? 6 : 8;
  std::int32_t visible = d.width / cell;
  if (visible > d.maxChars) visible = d.maxChars;
  Obj_InitEditBox(box, d.id, visible, d.maxChars, d.buffer, 0);
  Obj_SetActive(box, 1);
  Menu_UpdatePosition(box, 0);
  group->boxes.push_back(Obj_GetHandle(box));
  Menu_FocusGroupEdit(group, group->focusedId);
  return box;
}

SceneObject* Menu_AddEditBox(EditGroup* group, SceneObject* owner, std::int32_t definition, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t maxLength, char* buffer,
                             std::int32_t id) {
  EditBoxDesc d;
  d.group = group;
  d.x = x;
  d.y = y;
  d.id = id;
  d.maxChars = maxLength;
  d.buffer = buffer;
  d.width = width;
  d.definition = definition;
  SceneObject* box = Menu_CreateEditBox(owner, d, 0);
  // The visible width of this older form counts characters, not pixels.
  if (box != nullptr) Obj_InitEditBox(box, id, width, maxLength, buffer, id == group->focusedId ? 1 : 0);
  return box;
}

namespace {

struct EditFrameRecord {
  EditGroup* group = nullptr;
  std::int32_t editId = 0;
  AreaDrawFn draw = nullptr;
};

}  // namespace

void Menu_EditFrameProc(SceneObject* frame, std::int32_t flags) {
  if (frame == nullptr) return;
  auto* r = Menu_ControlRecord<EditFrameRecord>(frame);
  if (flags == -1) {
    if (r != nullptr && r->draw != nullptr) r->draw(frame, nullptr);
    return;
  }
  if (frame->stateFlags & kObjFirstFrame) {
    frame->stateFlags &= ~kObjFirstFrame;
    frame->stateFlags |= kObjDrawCall;
  }
  const std::uint32_t s = frame->stateFlags;
  frame->stateFlags &= ~0x3868000u;
  Menu_UpdatePosition(frame, 0);
  if (r != nullptr && Obj_IsActive(frame) && (s & kCtlLeftDown)) {
    std::int32_t x, y, w, h;
    Menu_GetRect(frame, &x, &y, &w, &h);
    const std::int32_t mx = g_InputState.mouseX, my = g_InputState.mouseY;
    if (mx > x && my > y && mx < x + w && my < y + h) {
      Menu_SetActiveEditGroup(r->group);
      Menu_FocusGroupEdit(r->group, r->editId);
    }
  }
  Obj_AddHitRect(frame);
}

SceneObject* Menu_AddEditFrame(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, EditGroup* group, std::int32_t editId, AreaDrawFn draw) {
  SceneObject* frame = Menu_NewControl(owner, 0, &Menu_EditFrameProc);
  if (frame == nullptr) return nullptr;
  ElementView view(frame);
  view.setPos(x, y);
  view.slideTarget() = Menu_UiRecordHandle(Menu_NewWindowRecord(owner, EditFrameRecord{group, editId, draw}));
  frame->collideX2 = width;
  frame->collideY2 = height;
  Obj_SetActive(frame, 1);
  Menu_UpdatePosition(frame, 0);
  return frame;
}

SceneObject* Menu_AddFramedEditBox(SceneObject* owner, std::int32_t x, std::int32_t y, EditGroup* group,
                                   std::int32_t id, std::int32_t font, std::int32_t characters, char* text,
                                   AreaDrawFn draw, std::int32_t* outWidth) {
  if (owner == nullptr || group == nullptr || text == nullptr || characters <= 0) return nullptr;
  const std::int32_t fontHeight = Menu_FontSize(font);
  const std::int32_t textWidth = characters * (fontHeight / 2);
  Menu_AddEditFrame(owner, x, y - 2, textWidth + 10, fontHeight + 4, group, id,
                    draw ? draw : [](SceneObject* f, ListOptionRecord*) { Menu_DrawElementFrame(f); });
  EditBoxDesc d;
  d.group = group;
  d.x = x + 5;
  d.y = y;
  d.id = id;
  d.colour = 1;
  d.maxChars = characters;
  d.caretColour = 0xFFFF;
  d.buffer = text;
  d.width = textWidth;
  d.height = fontHeight;
  SceneObject* box = Menu_CreateEditBox(owner, d, font == 2 ? kEditSmallFont : 0);
  if (outWidth) *outWidth = textWidth + 10;
  return box;
}

namespace {
// The caret shows only on the box that takes the typed keys, in the on phase of its blink.
bool CaretShown(SceneObject* box) {
  if (!Obj_IsActive(box) || !Obj_EditHasFocus(box)) return false;
  if (EditGroup* group = Menu_GetEditGroupOf(box); group != nullptr && !HoldsKeys(group)) return false;
  const std::int32_t* blink = Obj_GetEditBlinkCounter(box);
  // The on phase is the counter's first half (phase bit clear), so a key press shows the caret.
  return blink != nullptr && (static_cast<std::uint32_t>(*blink) & 0x80000000u) == 0;
}
}  // namespace

void Menu_DrawEditBox(SceneObject* box) {
  if (box == nullptr || (box->stateFlags & kElemHidden) || box->editText == nullptr) return;
  ElementView view(box);
  const std::int32_t flags = view.freeWord(1);
  const bool small = (flags & kEditSmallFont) != 0;
  const std::int32_t cls = small ? 2 : 1;
  const std::int32_t cell = small ? 6 : 8;
  const std::int32_t room = ctl::VisibleWidth(box);
  if (room < 0) return;
  std::vector<char> buffer(static_cast<std::size_t>(room) + 2, '\0');
  char* visible = buffer.data();
  const std::int32_t width = Obj_GetEditVisibleText(box, visible);
  if (flags & kEditPassword) {
    for (char* p = visible; *p; ++p) *p = '*';
  }
  const std::int32_t x = box->x, y = box->y;
  // The caret goes down before the text: on a full box it rests on the last character, which
  // its half-tone block would otherwise wash out (white on the half-white block read 2.2:1).
  if (CaretShown(box)) {
    std::int32_t caret = 0, selection = 0;
    Obj_GetEditCaret(box, &caret, &selection);
    const bool wide = caret >= 0 && caret < width && (static_cast<unsigned char>(visible[caret]) >= 0x81) &&
                      !(flags & kEditPassword);
    const std::int32_t caretWidth = wide ? 2 * cell + 1 : (2 * cell + 1) / 2;
    const std::int32_t cx = x + caret * cell;
    Menu_FillBox(cx, y, cx + caretWidth, y + (small ? 12 : 15), box->plane,
                 static_cast<std::uint32_t>(view.slideStart()) & 0xFFFFu);
  }
  const std::int32_t textWidth = Text_MeasureWidth(visible, cls, 1);
  Text_Draw(cls, 0x40000000u, x, y, visible, box->plane, 0, x - 1, y - 1, x + textWidth + 2, y + (small ? 16 : 19),
            static_cast<std::uint32_t>(view.freeWord(0)));
}

EditGroup* Menu_GetEditGroupOf(const SceneObject* box) {
  if (box == nullptr) return nullptr;
  const std::int32_t i = ElementView::SlideTargetOf(box);
  const auto& t = Groups();
  return i > 0 && static_cast<std::size_t>(i) < t.size() ? t[static_cast<std::size_t>(i)] : nullptr;
}

SceneObject* Menu_FindGroupEdit(EditGroup* group, std::int32_t id) {
  for (SceneObject* b : Boxes(group))
    if (ElementView(b).id() == id) return b;
  return nullptr;
}

std::int32_t Menu_HideGroupEdits(EditGroup* group) {
  std::int32_t had = 0;
  for (SceneObject* b : Boxes(group)) {
    if (Obj_EditHasFocus(b)) had = ElementView(b).id();
    Obj_SetActive(b, 0);
  }
  return had;
}

void Menu_FocusGroupEdit(EditGroup* group, std::int32_t id) {
  if (group == nullptr) return;
  if (id != -1) group->focusedId = id;
  for (SceneObject* b : Boxes(group)) {
    Obj_SetActive(b, 1);
    Obj_SetEditFocus(b, ElementView(b).id() == group->focusedId ? 1 : 0);
  }
}

void Menu_SetActiveEditGroup(EditGroup* group) { g_active = group != nullptr ? group : g_home; }
void Menu_SetHomeEditGroup(EditGroup* group) {
  if (g_active == g_home || g_active == nullptr) g_active = group;
  g_home = group;
}
EditGroup* Menu_GetHomeEditGroup() { return g_home; }
EditGroup* Menu_GetActiveEditGroup() { return g_active; }

void Menu_EditBoxProc(SceneObject* box, std::int32_t flags) {
  if (box == nullptr) return;
  if (flags == -1) {
    Menu_DrawEditBox(box);
    return;
  }
  if (box->stateFlags & kObjFirstFrame) {
    box->stateFlags &= ~kObjFirstFrame;
    box->stateFlags |= kObjDrawCall;
    if (std::int32_t* blink = Obj_GetEditBlinkCounter(box)) *blink = Obj_MakeCounter(16, 16);
  }
  Menu_UpdatePosition(box, 0);
  Obj_AddHitRect(box);
  if (!Obj_IsActive(box)) return;
  EditGroup* group = Menu_GetEditGroupOf(box);
  const std::int32_t id = ElementView(box).id();
  if (group != nullptr && !HoldsKeys(group)) {
    // A box of a group without the keyboard types nothing; clicking it takes the keyboard
    // (from the chat input or any other box) for it.
    if ((box->stateFlags & kCtlLeftHeld) == 0) {
      box->stateFlags &= ~kCtlMouseBits;
      return;
    }
    Menu_SetActiveEditGroup(group);
  }
  if (Obj_EditHasFocus(box)) Obj_StepCounter(Obj_GetEditBlinkCounter(box), 0);
  std::int32_t delivered = 0;
  if (group && group->callback && Obj_EditHasFocus(box) && !FilterKey(box, group, id, &delivered)) return;
  const std::int32_t cell = (ElementView(box).freeWord(1) & kEditSmallFont) ? 6 : 8;
  const std::int32_t r = Obj_ProcessEditBox(box, 0, cell, static_cast<std::int32_t>(0x80000001u));
  if (r == 0) return;
  if (r == -1) {
    Form_PostEditKey(group, id);
    Menu_FocusGroupEdit(group, id);
    return;
  }
  Obj_ResetCounter(Obj_GetEditBlinkCounter(box));
  switch (r) {
    case 8:
      if (group && group->callback && delivered != 8) group->callback(box, id, 8);
      break;
    case 9:
      if (Obj_EditHasFocus(box)) {
        g_InputState.frameKey = 0;
        MoveFocus(group, box, (g_InputState.keys & 0x600u) != 0);
      }
      break;
    case 13:
    case 141:
      Obj_SetActive(Obj_GetParent(box), 0);
      g_InputState.frameKey = 0;
      if (group && group->callback && delivered != 13) group->callback(box, id, 13);
      break;
    case 27:
      g_InputState.frameKey = 0;
      if (group && group->callback) group->callback(box, id, 27);
      break;
    default:
      break;
  }
}
