// Window elements and the window driver (see window_elements.h).

#include "client/menu/kit/window_elements.h"

#include <cstdlib>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/world/hud_objects.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/resource/level_files.h"

namespace {

// Bit 31 of the word that Obj_GetActiveWord gives. Menu_SetPressedCode keeps it apart from the
// press code stored in the other 31 bits.
constexpr std::uint32_t kActiveBit = 0x80000000u;
constexpr std::uint32_t kSliding = kElemHot;  // on windows the hot bit means sliding
// Fills the whole 16-bit row half of a press code, so row 65535 can't be told from no row.
constexpr std::int32_t kNoRow = 0xFFFF;

// Hi and Lo split a packed pair into signed halves. The cast to int16 restores the sign, which
// places left of or above the screen need: 0xFFF60014 gives Hi -10 and Lo 20.
std::int32_t Hi(std::int32_t packed) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) >> 16); }
std::int32_t Lo(std::int32_t packed) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) & 0xFFFFu); }

// One slot of the clean-up registry. A null record marks the slot as free, and owner 0 means that
// no window owns the record, so only its own free or Menu_FreeAllUiRecords ends it.
struct UiRecord {
  void* record = nullptr;
  std::int32_t kind = 0;
  ObjectHandle owner = 0;
  UiRecordFreer freer = nullptr;
};

// Lists and edit groups have fixed free functions; any other kind uses the freer stored with it,
// and without one the record is only forgotten. The unregister at the end just compares the
// pointer value, so it may follow the free, and it does nothing when the slot has been cleared
// already.
void FreeEntry(const UiRecord& e) {
  if (e.kind == kUiRecordList)
    Menu_FreeListData(e.record);
  else if (e.kind == kUiRecordEditGroup)
    Menu_FreeEditGroup(e.record);
  else if (e.freer != nullptr)
    e.freer(e.record);
  Menu_UnregisterUiRecord(e.record);
}

ObjectHandle OwnerHandle(SceneObject* owner) {
  if (owner == nullptr) return 0;
  // Controls hand their records to their window, the head of their link chain.
  SceneObject* window = owner;
  // The bound of 64 steps ends the climb if parent links form a loop; an object that is its own
  // parent counts as the head.
  for (std::int32_t guard = 0; guard < 64; ++guard) {
    SceneObject* parent = Obj_GetParent(window);
    if (parent == nullptr || parent == window) break;
    window = parent;
  }
  return Obj_GetHandle(window);
}

// A step waiting to run when its window ends. Window, handle and pool generation together identify
// the window, because the address alone may come back for another object.
struct DestroyStep {
  SceneObject* window = nullptr;
  ObjectHandle handle = 0;      // tells a live window from a slot the pool has reused
  std::uint32_t generation = 0; // and from a slot of a later pool
  WindowDestroyStep step = nullptr;
};
std::vector<DestroyStep>& Steps() {
  static std::vector<DestroyStep> steps;
  return steps;
}
// The handle must still lead to the same object in the same pool. Code that may have closed a
// window asks this before it touches the window again.
bool StillLive(const DestroyStep& d) {
  return d.handle != 0 && d.generation == Obj_GetPoolGeneration() && Obj_FromHandle(d.handle) == d.window;
}

struct UiRecords {
  std::vector<UiRecord> entries;
  // Index of the lowest free slot, or the size of entries when all are taken.
  // Menu_RegisterUiRecord moves it up past used slots and Menu_UnregisterUiRecord moves it back
  // down.
  std::size_t nextFree = 0;
};
UiRecords g_records;

}  // namespace

SceneObject* Menu_CreateWindow(std::int32_t x, std::int32_t y, std::int32_t plane,
                               void (*process)(SceneObject*, std::int32_t)) {
  // The object is made at 0, 0, and its real place goes into the position word through setPos.
  // Menu_UpdatePosition later works out the object's own x and y from that word.
  SceneObject* w = Hud_CreateObject(0, 0, nullptr, plane, process);
  if (w == nullptr) return nullptr;
  w->stateFlags |= kObjChainStart;
  Obj_ResetInputState(w);
  // Without a parent the window is the head of its chain. OwnerHandle stops its climb here, and
  // Menu_DestroyWindow accepts only such objects.
  Obj_SetParent(w, nullptr);
  Obj_SetActive(w, 1);
  ElementView view(w);
  view.lifeState() = MenuWindow_Opening;
  view.setPos(x, y);
  Menu_SetPressedCode(w, 0, kNoRow);
  return w;
}

// Turns the stored place into world coordinates. A child adds it to its parent's x and y, so the
// parent has to be updated first; a window, or any element with absolute set, adds the camera. A
// window at 300 with the camera at 1000 gets x 1300, and its button at 20 gets 1320. It has to run
// again whenever the camera or the parent moves.
void Menu_UpdatePosition(SceneObject* element, std::int32_t absolute) {
  if (element == nullptr) return;
  ElementView view(element);
  SceneObject* parent = Obj_GetParent(element);
  if (absolute == 0 && parent != nullptr) {
    element->x = parent->x + view.x();
    element->y = parent->y + view.y();
  } else {
    std::int32_t cx = 0, cy = 0;
    Gfx_GetCamera(&cx, &cy);
    element->x = view.x() + cx;
    element->y = view.y() + cy;
  }
}

std::int32_t Menu_GetX(SceneObject* element) { return element ? ElementView(element).x() : 0; }
std::int32_t Menu_GetY(SceneObject* element) { return element ? ElementView(element).y() : 0; }
void Menu_SetPos(SceneObject* element, std::int32_t x, std::int32_t y) {
  if (element) ElementView(element).setPos(x, y);
}
void Menu_SetElementPos(SceneObject* element, std::int32_t x, std::int32_t y) { Menu_SetPos(element, x, y); }

// Puts the window at the start point at once and stores both ends of the path, the start being
// also where Menu_SlideOut returns to. Each coordinate is read back from 16 bits, so it must lie
// within -32768 to 32767.
void Menu_SetSlide(SceneObject* window, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (window == nullptr) return;
  ElementView view(window);
  window->stateFlags |= kSliding;
  view.setPos(x1, y1);
  view.slideStart() = ElementView::Pack(x1, y1);
  view.slideTarget() = ElementView::Pack(x2, y2);
}

// Moves one step towards the target and returns 1 once there. A window without a slide counts as
// arrived, so Menu_RunWindow shows it on its first update pass. The sliding flag stays set on
// arrival, since Menu_SlideOut tests the same flag.
std::int32_t Menu_SlideIn(SceneObject* window, std::int32_t mode) {
  if (window == nullptr || !(window->stateFlags & kSliding)) return 1;
  ElementView view(window);
  std::int32_t nx = view.x(), ny = view.y();
  const std::int32_t tx = Hi(view.slideTarget()), ty = Lo(view.slideTarget());
  bool arrived;
  // The two engine calls report arrival in opposite ways: Obj_MoveToward with 0, Obj_StepToward
  // with a value other than 0.
  if (mode == 0)
    arrived = Obj_MoveToward(view.x(), view.y(), tx, ty, 128, 2, &nx, &ny) == 0;
  else
    arrived = Obj_StepToward(view.x(), view.y(), tx, ty, 128, 32, &nx, &ny) != 0;
  view.setPos(nx, ny);
  return arrived ? 1 : 0;
}

std::int32_t Menu_SlideOut(SceneObject* window) {
  if (window == nullptr || !(window->stateFlags & kSliding)) return 1;
  ElementView view(window);
  std::int32_t nx = view.x(), ny = view.y();
  const bool arrived =
      Obj_MoveToward(view.x(), view.y(), Hi(view.slideStart()), Lo(view.slideStart()), 96, 0, &nx, &ny) == 0;
  view.setPos(nx, ny);
  return arrived ? 1 : 0;
}

// Keeps one step for each live window: a second call for the same window replaces the step.
// Menu_RunWindow relies on this, as it registers its step again on every update pass.
void Menu_SetDestroyStep(SceneObject* window, WindowDestroyStep step) {
  if (window == nullptr || step == nullptr) return;
  const ObjectHandle handle = Obj_GetHandle(window);
  if (handle == 0) return;
  std::vector<DestroyStep>& steps = Steps();
  const std::uint32_t generation = Obj_GetPoolGeneration();
  for (DestroyStep& d : steps) {
    if (d.window == window && d.handle == handle && d.generation == generation) {
      d.step = step;
      return;
    }
  }
  // Entries of windows that went without a destroy (an older pool) make room.
  std::erase_if(steps, [](const DestroyStep& d) { return !StillLive(d); });
  steps.push_back({window, handle, generation, step});
}

void Menu_RunDestroyStep(SceneObject* window) {
  if (window == nullptr) return;
  std::vector<DestroyStep>& steps = Steps();
  for (std::size_t i = 0; i < steps.size();) {
    if (steps[i].window != window) {
      ++i;
      continue;
    }
    // A copy, because the erase below shifts the entries and would leave a reference pointing at
    // another window's step.
    const DestroyStep d = steps[i];
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
    // The index stays as it is: after the erase the next entry stands at i, and it may belong to
    // the live window at this address.
    if (!StillLive(d)) continue;  // an older window at the same address
    // Forgotten first: a step that destroys windows of its own never runs twice.
    d.step(window);
    return;
  }
}

namespace {
// Ends every live window that has a step, the first registered first, with `end` (which runs
// the step); steps may end further windows (their pop-ups), and each runs once.
template <class End>
void EndWindowsWithSteps(End end) {
  // The front is read afresh each round because a step may add or remove entries. `end` has to
  // take its entry off the list, which Menu_RunDestroyStep does; the bound of 4096 rounds stops
  // steps that keep opening new windows.
  for (std::int32_t guard = 0; guard < 4096 && !Steps().empty(); ++guard) {
    const DestroyStep d = Steps().front();
    if (!StillLive(d)) {
      Steps().erase(Steps().begin());
      continue;
    }
    end(d);
  }
  Steps().clear();
}
}  // namespace

void Menu_DestroyAllWindows() {
  EndWindowsWithSteps([](const DestroyStep& d) {
    // The step runs while the window is still registered and whole. Menu_Close may then end the
    // window itself, hence the test before the last destroy.
    Menu_RunDestroyStep(d.window);
    if (const std::int32_t id = Menu_FindId(d.window); id >= 0) Menu_Close(id);
    if (StillLive(d)) Menu_DestroyWindow(d.window);
  });
}

void Menu_EndWindowsWithPool() {
  // Nothing is closed or destroyed here: the pool takes every object, and a step must still
  // find its window's objects and records as they were.
  EndWindowsWithSteps([](const DestroyStep& d) {
    // The step comes before the records are freed because it may use them: the driver's DestroyOp
    // reads the window's body from its record.
    Menu_RunDestroyStep(d.window);
    Menu_FreeWindowRecords(d.window);
  });
}

// Counts live windows only; entries of windows that are gone can stay in the list until a new
// window registers a step.
std::int32_t Menu_CountDestroySteps() {
  std::int32_t n = 0;
  for (const DestroyStep& d : Steps()) n += StillLive(d) ? 1 : 0;
  return n;
}

void Menu_DestroyWindow(SceneObject* window) {
  // The busy flag is cleared before the checks, so even a call with null or with a child control
  // releases it.
  App_ClearStateFlags(kUiBusyFlag);
  if (window == nullptr || Obj_GetParent(window) != nullptr) return;
  // The order matters. The step may still read the records, and the records are found by the
  // window's handle, so both must be done before the object goes.
  Menu_RunDestroyStep(window);
  Menu_FreeWindowRecords(window);
  Obj_DestroyLinked(window, 0);
}

std::int32_t Menu_TrackPress(SceneObject* element) {
  if (element == nullptr) return 0;
  if (element->stateFlags & kElemSkipDrag) {
    element->stateFlags &= ~0x1868000u;
    return 0;
  }
  // The engine's drag writes its offset into the word this kit keeps the window's own data in
  // (a driven window's record handle); the offset belongs in the position word.
  ElementView view(element);
  // Saved before the drag call and put back after it whatever the result, or the window would lose
  // the handle that leads to its record.
  const std::int32_t windowData = view.windowData();
  const std::int32_t dragged = Obj_TrackDrag(element);
  if (dragged == 2) view.position() = view.windowData();
  view.windowData() = windowData;
  // Result 1 marks the element pressed and the interface busy. Result 2 counts as a press only if
  // this element was marked before. Result 3 ends the press, and the busy flag is cleared only by
  // the element that was marked, so a press held elsewhere is left alone.
  switch (dragged) {
    case 1:
      element->stateFlags |= kElemPressed;
      ClientStateFlags |= kUiBusyFlag;
      return 1;
    case 2:
      return (element->stateFlags & kElemPressed) ? 1 : 0;
    case 3:
      if (element->stateFlags & kElemPressed) {
        element->stateFlags &= ~kElemPressed;
        App_ClearStateFlags(kUiBusyFlag);
      }
      return 0;
    default:
      return 0;
  }
}

// The high half of each input word holds what went down this frame. The right button counts only
// while the left one is up; Esc counts regardless of the mouse.
bool Menu_IsCloseKeyPressed() {
  const std::uint32_t m = g_InputState.mouse;
  const bool rightWentDown = (m & (2u << 16)) != 0 && (m & 1u) == 0;
  const bool escWentDown = (g_InputState.keys & (input_keys::kEsc << 16)) != 0;
  return rightWentDown || escWentDown;
}

// Only Esc is used up here. A right press returns true as well but stays in the input state, so
// later code in the same frame still sees it.
bool Menu_TakeCloseKey() {
  if (!Menu_IsCloseKeyPressed()) return false;
  // One Esc, one step: the window that closes on it takes it from the world's Esc order, which
  // would otherwise act on the same press (and open the system menu again as it closes).
  if (g_InputState.keys & (input_keys::kEsc << 16)) {
    g_InputState.keys &= ~(input_keys::kEsc << 16);
    g_InputState.escTaken = true;
  }
  return true;
}

// Unlike Menu_TakeCloseKey, this leaves the right button out, for callers that should react to Esc
// alone.
bool Menu_TakeEscKey() {
  if ((g_InputState.keys & (input_keys::kEsc << 16)) == 0) return false;
  g_InputState.keys &= ~(input_keys::kEsc << 16);
  g_InputState.escTaken = true;
  return true;
}

// Packs the list id into the high half and the row into the low half, leaving the active bit as it
// was. List 3, row 5 gives 0x00030005. Since bit 31 is not part of the code, a list id has 15
// usable bits.
void Menu_SetPressedCode(SceneObject* element, std::int32_t listId, std::int32_t row) {
  std::int32_t* word = Obj_GetActiveWord(element);
  if (word == nullptr) return;
  const std::uint32_t code = (static_cast<std::uint32_t>(listId) << 16) | (static_cast<std::uint32_t>(row) & 0xFFFFu);
  *word = static_cast<std::int32_t>((static_cast<std::uint32_t>(*word) & kActiveBit) | (code & ~kActiveBit));
}

// The rectangle is in world coordinates, from the object's x and y plus its hit box. Null outputs
// are skipped, and a null element leaves all outputs unwritten, so callers check the element
// first.
void Menu_GetRect(SceneObject* element, std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) {
  if (element == nullptr) return;
  if (x) *x = element->x + element->collideX1;
  if (y) *y = element->y + element->collideY1;
  if (width) *width = element->collideX2 - element->collideX1;
  if (height) *height = element->collideY2 - element->collideY1;
}

std::int32_t Menu_IsPressed(const SceneObject* element) { return element && (element->stateFlags & kElemPressed) ? 1 : 0; }
std::int32_t Menu_IsHot(const SceneObject* element) { return element && (element->stateFlags & kElemHot) ? 1 : 0; }
// An inactive element counts as pressed, while null gives 0.
std::int32_t Menu_IsPressedOrInactive(const SceneObject* element) {
  if (element == nullptr) return 0;
  return Menu_IsPressed(element) || !Obj_IsActive(element) ? 1 : 0;
}

// The mode takes the high 16 bits of name word 4; the low 16 bits keep what they held.
void Menu_SetPressMode(SceneObject* element, std::int32_t mode) {
  if (element == nullptr) return;
  const std::int32_t word = Obj_GetNameWord(element, 4);
  Obj_SetNameWord(element, 4, static_cast<std::int32_t>((static_cast<std::uint32_t>(mode) << 16) |
                                                        (static_cast<std::uint32_t>(word) & 0xFFFFu)));
}

// Both edges count as inside: x 10 with width 20 accepts 10 to 30, which is 21 positions.
bool Menu_IsMouseInRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  const std::int32_t mx = g_InputState.mouseX, my = g_InputState.mouseY;
  return mx >= x && my >= y && mx <= x + width && my <= y + height;
}

bool Menu_IsMouseOverElement(SceneObject* element) {
  if (element == nullptr) return false;
  std::int32_t x, y, w, h;
  Menu_GetRect(element, &x, &y, &w, &h);
  return Menu_IsMouseInRect(x, y, w, h);
}

// The parent must be active and carry the mouse-over flag too, so a control does not react through
// a window that the mouse is not on.
bool Menu_IsMouseOverChild(SceneObject* element) {
  if (element == nullptr) return false;
  SceneObject* parent = Obj_GetParent(element);
  if (parent == nullptr || !Obj_IsActive(parent) || !(parent->stateFlags & kElemMouseOver)) return false;
  return Menu_IsMouseOverElement(element);
}

// Runs one pass of a window. Flags of -1 only draw and change no state; any other value is an
// update pass that moves the window through its life states, at most one stage per pass by itself.
// Returns the state, or -1 when the window is null or has just been destroyed and must not be used
// again.
std::int32_t Menu_RunWindow(SceneObject* window, std::int32_t flags, const WindowOps& ops) {
  if (window == nullptr) return -1;
  ElementView view(window);
  if (flags == -1) {
    if (ops.draw) ops.draw(window);
    return view.lifeState();
  }
  if (ops.onDestroy) Menu_SetDestroyStep(window, ops.onDestroy);
  if (window->stateFlags & kObjFirstFrame) {
    window->stateFlags &= ~kObjFirstFrame;
    window->stateFlags |= kObjDrawCall;
  }
  // Done before the state is handled, so a slide step taken below reaches the object's x and y on
  // the next update pass.
  Menu_UpdatePosition(window, 0);
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(window, ops.slideMode)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(window, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active:
      // An active state with an inactive object means that a control was pressed: the press goes
      // to onPressed instead of the keys being read.
      if (Obj_IsActive(window)) {
        if (ops.onKey) {
          ops.onKey(window);
        } else if (Menu_TakeCloseKey()) {
          const std::int32_t id = Menu_FindId(window);
          if (id >= 0)
            Menu_Close(id);
          else
            view.lifeState() = MenuWindow_Closing;
        }
      } else {
        const std::int32_t pressed = view.pressed();
        // Cleared before the handler runs, so the same press is not delivered twice.
        view.pressed() = 0;
        if (ops.onPressed) ops.onPressed(window, pressed);
        // A handler that closed the window has changed its state, and then it must stay inactive
        // while it slides out.
        if (view.lifeState() == MenuWindow_Active) Obj_SetActive(window, 1);
      }
      break;
    case MenuWindow_Closing:
      if (Menu_SlideOut(window)) view.lifeState() = MenuWindow_Destroy;
      break;
    case MenuWindow_Destroy:
    // An unknown state value ends the window as well.
    default:
      // Runs before Menu_Close so that the step still finds the window registered.
      // Menu_DestroyWindow asks for the step again, but the entry has been removed by then.
      Menu_RunDestroyStep(window);
      // A window that ends while still registered gives its slot back.
      if (const std::int32_t id = Menu_FindId(window); id >= 0) Menu_Close(id);
      Menu_DestroyWindow(window);
      return -1;
  }
  // Reached in every state except the destroyed one, so a sliding window adds its hit rectangle
  // too.
  Obj_AddHitRect(window);
  return view.lifeState();
}

// ---- clean-up registry ----

void Menu_RegisterUiRecord(void* record, std::int32_t kind) {
  if (record == nullptr) return;
  UiRecords& r = g_records;
  // The registry starts with 20 slots and grows by 20. Slots never move or shrink away, because
  // Menu_UiRecordHandle gives out positions as handles.
  if (r.entries.empty()) r.entries.resize(20);
  if (r.nextFree >= r.entries.size()) r.entries.resize(r.entries.size() + 20);
  r.entries[r.nextFree] = UiRecord{record, kind, 0, nullptr};
  while (r.nextFree < r.entries.size() && r.entries[r.nextFree].record != nullptr) ++r.nextFree;
}

void Menu_UnregisterUiRecord(void* record) {
  if (record == nullptr) return;
  UiRecords& r = g_records;
  for (std::size_t i = 0; i < r.entries.size(); ++i) {
    if (r.entries[i].record == record) {
      r.entries[i] = UiRecord{};
      // Keeps nextFree at the lowest gap: with 7 as the next free slot, freeing slot 3 makes 3 the
      // next one used.
      if (i < r.nextFree) r.nextFree = i;
      return;
    }
  }
}

void Menu_FreeAllUiRecords() {
  // Each free unregisters its record, so walk a copy.
  const std::vector<UiRecord> entries = g_records.entries;
  for (const UiRecord& e : entries)
    if (e.record != nullptr) FreeEntry(e);
}

// Hands the record over to the registry: it is freed by `freer` together with the window at the
// head of the owner's chain. With a null owner it stays until Menu_FreeAllUiRecords.
void Menu_RegisterOwnedRecord(void* record, SceneObject* owner, UiRecordFreer freer) {
  if (record == nullptr) return;
  Menu_RegisterUiRecord(record, kUiRecordOwned);
  for (UiRecord& e : g_records.entries) {
    if (e.record == record) {
      e.freer = freer;
      e.owner = OwnerHandle(owner);
      return;
    }
  }
  // The registry could not take it: nothing would ever free it.
  if (freer != nullptr) freer(record);
}

// Has no effect on a record that isn't registered; a null owner detaches the record from its
// window.
void Menu_SetUiRecordOwner(void* record, SceneObject* owner) {
  if (record == nullptr) return;
  for (UiRecord& e : g_records.entries)
    if (e.record == record) e.owner = OwnerHandle(owner);
}

void Menu_FreeWindowRecords(SceneObject* window) {
  const ObjectHandle owner = Obj_GetHandle(window);
  // Handle 0 is also the owner value of records without a window, so going on would free all of
  // those.
  if (owner == 0) return;
  const std::vector<UiRecord> entries = g_records.entries;
  for (const UiRecord& e : entries)
    if (e.record != nullptr && e.owner == owner) FreeEntry(e);
}

// The handle is the slot index plus 1, which leaves 0 for "no record": the record in slot 0 has
// handle 1. It fits in a window's data word, where a pointer might not.
std::int32_t Menu_UiRecordHandle(const void* record) {
  if (record == nullptr) return 0;
  for (std::size_t i = 0; i < g_records.entries.size(); ++i)
    if (g_records.entries[i].record == record) return static_cast<std::int32_t>(i + 1);
  return 0;
}

// Gives null for 0, a negative handle, one past the last slot or one whose slot holds another
// kind. The caller casts the result by the kind it asked for, so the kind must match.
void* Menu_UiRecordFromHandle(std::int32_t handle, std::int32_t kind) {
  if (handle <= 0 || static_cast<std::size_t>(handle) > g_records.entries.size()) return nullptr;
  const UiRecord& e = g_records.entries[static_cast<std::size_t>(handle - 1)];
  return e.kind == kind ? e.record : nullptr;
}

// Counts free slots too; Menu_UiRecordCount gives only those in use.
std::int32_t Menu_UiRecordCapacity() { return static_cast<std::int32_t>(g_records.entries.size()); }
std::int32_t Menu_UiRecordCount() {
  std::int32_t n = 0;
  for (const UiRecord& e : g_records.entries) n += e.record != nullptr;
  return n;
}
