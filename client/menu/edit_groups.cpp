// Edit groups (see edit_groups.h).

#include "client/menu/edit_groups.h"

#include <algorithm>

#include "client/menu/menu_neighbours.h"
#include "client/shell/input_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"

namespace {

// Boxes name their group by an index into this table (their slide-target word), never by a
// pointer kept in a 32-bit word.
std::vector<EditGroup*>& Groups() {
  // Slot 0 stays null so that index 0 can mean "no group": GroupIndex searches from 1 and
  // Menu_GetEditGroupOf refuses 0.
  static std::vector<EditGroup*> table{nullptr};
  return table;
}
EditGroup* g_active = nullptr;

// Returns the group's existing slot, else fills the first freed one, else appends. With {null, A,
// null, B}, a new group gets 2.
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

// Resolves the stored handles afresh on each call and leaves out those that no longer give an
// object. A null group yields an empty list, so callers can loop without their own check.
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
  // Adding size() before subtracting keeps the unsigned index from wrapping below zero: with three
  // boxes, going back from 0 gives (0 + 3 - 1) % 3 = 2. A box not found above counts as index 0.
  i = backwards ? (i + boxes.size() - 1) % boxes.size() : (i + 1) % boxes.size();
  Menu_FocusGroupEdit(g, ElementView(boxes[i]).id());
}

// The window's key callback sees the frame's key before the edit machine; false ends the frame.
bool FilterKey(SceneObject* box, EditGroup* group, std::int32_t id) {
  // The low byte is the character and the next byte the virtual key.
  const std::int32_t key = App_GetFrameKey();
  const std::int32_t ch = key & 0xFF;
  const std::int32_t vk = (key >> 8) & 0xFF;
  // Arrows are tested first and tagged with 0xFEFE in the high half, because 38 and 40 are also
  // the characters '&' and '('. Up therefore arrives as 0xFEFE0026.
  if (vk == 38 || vk == 40) {
    if (group->callback(box, id, static_cast<std::int32_t>(0xFEFE0000u | static_cast<std::uint32_t>(vk))) == 254) {
      App_ResetInput();
      return false;
    }
    return true;
  }
  // These control characters are offered by virtual key, and here only 254 stops them; a 0 does
  // not reject as it does for printable characters.
  if (ch == 8 || ch == 9 || ch == 13 || ch == 22) {
    if (group->callback(box, id, vk) == 254) {
      App_ResetInput();
      return false;
    }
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
  // Keys without a character byte are only reported: the result is ignored, so the callback cannot
  // hold them back. A zero frame key also lands here, as key 0.
  if (ch == 0) group->callback(box, id, vk);
  return true;
}

}  // namespace

// Lets one group at a time use the keyboard. A box that finds another group active marks itself
// waiting and hides its whole group; a later call, once no other group is active, claims the
// keyboard and shows the group again.
void Menu_ActivateEditGroup(SceneObject* box, EditGroup* group) {
  if (box == nullptr || group == nullptr) return;
  if (box->stateFlags & kElemWaitsGroup) {
    if (g_active != nullptr && g_active != group) return;
    g_active = group;
    box->stateFlags &= ~kElemWaitsGroup;
    // -1 keeps the stored focusedId, so focus returns to the box the group last recorded.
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

// Ends the group's life but leaves its boxes alone; their index then resolves to null while the
// slot is empty.
void Menu_FreeEditGroup(void* group) {
  if (group == nullptr) return;
  auto* g = static_cast<EditGroup*>(group);
  auto& t = Groups();
  // The slot is blanked, not erased, since erasing would shift the indexes that boxes of other
  // groups hold.
  std::replace(t.begin(), t.end(), g, static_cast<EditGroup*>(nullptr));
  if (g_active == g) g_active = nullptr;
  Menu_UnregisterUiRecord(g);
  delete g;
}

SceneObject* Menu_AddEditBox(EditGroup* group, SceneObject* owner, std::int32_t definition, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t maxLength, char* buffer,
                             std::int32_t id) {
  if (group == nullptr || owner == nullptr || buffer == nullptr || definition <= 0) return nullptr;
  SceneObject* box = Obj_Create(0, 0, definition, 0);
  if (box == nullptr) return nullptr;
  Obj_SetParent(box, owner);
  Obj_AppendLinked(owner, box, 0);
  // Must be tested before the push_back below, or the first box would not be marked as the chain's
  // start.
  if (group->boxes.empty()) box->stateFlags |= kObjChainStart;
  Obj_SetKindTag(box, ElementKind_EditBox);
  ElementView view(box);
  view.setPos(x, y);
  view.id() = id;
  view.slideTarget() = GroupIndex(group);
  box->collideX2 = width;
  box->collideY2 = 16;
  Obj_InitEditBox(box, id, width, maxLength, buffer, id == group->focusedId ? 1 : 0);
  Obj_SetActive(box, 1);
  Menu_UpdatePosition(box, 0);
  group->boxes.push_back(Obj_GetHandle(box));
  return box;
}

EditGroup* Menu_GetEditGroupOf(const SceneObject* box) {
  if (box == nullptr) return nullptr;
  const std::int32_t i = box->data[5];
  const auto& t = Groups();
  return i > 0 && static_cast<std::size_t>(i) < t.size() ? t[static_cast<std::size_t>(i)] : nullptr;
}

SceneObject* Menu_FindGroupEdit(EditGroup* group, std::int32_t id) {
  for (SceneObject* b : Boxes(group))
    if (ElementView(b).id() == id) return b;
  return nullptr;
}

// Returns the id of the box that had focus, or 0 if none had. focusedId is untouched, so
// Menu_FocusGroupEdit with -1 can undo the hiding.
std::int32_t Menu_HideGroupEdits(EditGroup* group) {
  std::int32_t had = 0;
  for (SceneObject* b : Boxes(group)) {
    if (Obj_EditHasFocus(b)) had = ElementView(b).id();
    Obj_SetActive(b, 0);
  }
  return had;
}

// Also reactivates every box of the group. An id that matches no box leaves them all without
// focus.
void Menu_FocusGroupEdit(EditGroup* group, std::int32_t id) {
  if (group == nullptr) return;
  if (id != -1) group->focusedId = id;
  for (SceneObject* b : Boxes(group)) {
    Obj_SetActive(b, 1);
    Obj_SetEditFocus(b, ElementView(b).id() == group->focusedId ? 1 : 0);
  }
}

void Menu_SetActiveEditGroup(EditGroup* group) { g_active = group; }
EditGroup* Menu_GetActiveEditGroup() { return g_active; }

void Menu_EditBoxProc(SceneObject* box, std::int32_t flags) {
  if (box == nullptr || flags == -1) return;
  if (box->stateFlags & kObjFirstFrame) {
    box->stateFlags &= ~kObjFirstFrame;
    box->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(box, 0);
  Obj_AddHitRect(box);
  if (!Obj_IsActive(box)) return;
  EditGroup* group = Menu_GetEditGroupOf(box);
  const std::int32_t id = ElementView(box).id();
  // The callback must see the key before Obj_ProcessEditBox acts on it; a consumed or refused key
  // ends this box's frame here.
  if (group && group->callback && Obj_EditHasFocus(box) && !FilterKey(box, group, id)) return;
  const std::int32_t r = Obj_ProcessEditBox(box, 0, 8, static_cast<std::int32_t>(0x80000001u));
  if (r == 0) return;
  if (r == -1) {
    Form_PostEditKey(group, id);
    Menu_FocusGroupEdit(group, id);
    return;
  }
  switch (r) {
    case 8:
      if (group && group->callback) group->callback(box, id, 8);
      break;
    case 9:
      if (Obj_EditHasFocus(box)) {
        // The Tab is used up before focus lands on another box, so that box does not act on the
        // same key.
        g_InputState.frameKey = 0;
        MoveFocus(group, box, (g_InputState.keys & 0x600u) != 0);
      }
      break;
    case 13:
    case 141:
      // The parent is deactivated before the callback runs, so the callback can activate it again,
      // for example to keep the window open. Code 141 is reported as 13 too.
      Obj_SetActive(Obj_GetParent(box), 0);
      g_InputState.frameKey = 0;
      if (group && group->callback) group->callback(box, id, 13);
      break;
    case 27:
      g_InputState.frameKey = 0;
      if (group && group->callback) group->callback(box, id, 27);
      break;
    default:
      break;
  }
}
