// The menu registry (see menu_registry.h).

#include "client/menu/kit/menu_registry.h"

#include "client/menu/kit/common_dialogs.h"
#include "client/menu/kit/menu_neighbours.h"
#include "client/menu/kit/v38_window.h"
#include "client/menu/kit/window_elements.h"
#include "client/shell/boot_services.h"
#include "client/tables/client_utils.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"

namespace {

// Opens, closes and finds windows by id, and decides which of them may be open together. Group and
// flags come from a constant table, the open and close functions from the window modules through
// `g_functions`; `Menu_RegisterAll` joins both into the slots of `g_table`. `Menu_Open` makes the
// current window of the newcomer's group give way, runs the open function and stores the instance,
// and `Menu_Close` empties the slot before running the close function. Groups 0, 1 and 5 each
// track one current window; the other groups track none. Opening or closing initialises the table
// on first use, while the lookups read it as it stands.
struct Registration {
  std::int32_t id;
  std::int32_t group;
  std::uint32_t flags;
  std::int32_t ownClose;  // 1: the owner's close function once it is given
};

// Group and flags of every registered id; ids 40, 91, 94, 107, 112 and 113 stay unregistered.
constexpr Registration kRegistrations[] = {
    {0, 3, 2, 0},   {1, 4, 0, 1},   {2, 1, 1, 0},   {3, 0, 1, 0},   {4, 1, 1, 0},   {5, 1, 1, 1},
    {6, 0, 1, 0},   {7, 1, 1, 1},   {8, 1, 1, 1},   {9, 1, 1, 1},   {10, 1, 1, 1},  {11, 1, 2, 1},
    {12, 0, 2, 1},  {13, 5, 0, 0},  {14, 5, 2, 1},  {15, 5, 2, 1},  {16, 5, 6, 1},  {17, 5, 6, 1},
    {18, 5, 2, 0},  {19, 0, 1, 0},  {20, 0, 2, 0},  {21, 1, 1, 0},  {22, 4, 0, 0},  {23, 0, 0, 0},
    {24, 4, 4, 0},  {25, 5, 2, 0},  {26, 5, 2, 0},  {27, 5, 2, 0},  {28, 5, 2, 0},  {29, 5, 2, 0},
    {30, 0, 2, 0},  {31, 5, 2, 0},  {32, 5, 2, 0},  {33, 5, 2, 0},  {34, 0, 2, 0},  {35, 5, 2, 0},
    {36, 5, 2, 0},  {37, 0, 2, 0},  {38, 5, 2, 0},  {39, 5, 2, 0},  {41, 1, 2, 0},  {42, 1, 1, 0},
    {43, 1, 2, 0},  {44, 1, 2, 0},  {45, 0, 2, 1},  {46, 0, 1, 1},  {47, 5, 2, 0},  {48, 5, 2, 0},
    {49, 5, 2, 0},  {50, 5, 2, 0},  {51, 5, 2, 0},  {52, 5, 2, 0},  {53, 5, 2, 0},  {54, 0, 1, 0},
    {55, 4, 1, 1},  {56, 1, 1, 0},  {57, 1, 1, 0},  {58, 1, 1, 0},  {59, 1, 1, 0},  {60, 1, 1, 0},
    {61, 1, 1, 0},  {62, 1, 1, 0},  {63, 5, 2, 0},  {64, 5, 2, 0},  {65, 5, 2, 0},  {66, 5, 2, 0},
    {67, 5, 2, 0},  {68, 5, 2, 0},  {69, 5, 2, 0},  {70, 5, 2, 0},  {71, 5, 2, 0},  {72, 1, 1, 0},
    {72, 1, 1, 0},  {73, 6, 0, 1},  {74, 4, 4, 0},  {75, 4, 6, 0},  {76, 4, 6, 0},  {77, 5, 4, 1},
    {78, 5, 4, 1},  {79, 1, 4, 1},  {80, 7, 4, 1},  {81, 6, 0, 0},  {82, 4, 0, 0},  {83, 5, 1, 0},
    {84, 5, 0, 0},  {85, 1, 1, 0},  {86, 1, 1, 0},  {87, 4, 1, 0},  {88, 4, 1, 0},  {89, 3, 2, 0},
    {90, 4, 1, 0},  {92, 3, 1, 0},  {93, 1, 2, 0},  {95, 1, 1, 1},  {96, 0, 1, 0},  {97, 5, 2, 0},
    {98, 0, 1, 0},  {99, 0, 0, 0},  {100, 0, 1, 0}, {101, 0, 0, 0}, {102, 1, 1, 0}, {103, 1, 1, 0},
    {104, 0, 1, 0}, {105, 0, 1, 0}, {106, 1, 1, 0}, {108, 0, 1, 0}, {109, 1, 1, 0}, {110, 1, 1, 0},
    {111, 1, 1, 0}, {114, 0, 1, 0},
};

// Kept apart from `MenuTable` so that the reset in `Menu_Init` cannot wipe what the modules handed
// in. A null `open` makes `Menu_Open` return null for that id.
struct WindowFunctions {
  MenuOpenFn open = nullptr;
  MenuCloseFn close = nullptr;
};

// `Menu_Init` replaces this whole struct, so a field added here goes back to its default unless it
// is carried over there, as `chatRoomsPlaced` is.
struct MenuTable {
  MenuSlot slots[kMenuIdCount];
  // The group's most recently opened window, or -1. An older window of the group without the
  // replaceable flag can still be open while a newer one is recorded here.
  std::int32_t currentGroup1 = -1;
  std::int32_t currentGroup0 = -1;
  std::int32_t currentGroup5 = -1;
  std::int32_t chatRoomsPlaced = 0;
  bool initialised = false;
};

MenuTable g_table;
WindowFunctions g_functions[kMenuIdCount];  // given by the window modules; whole process

// The unsigned cast covers negative ids with one comparison: -1 becomes 4294967295, which is not
// below 115. Callers may therefore pass the "none" value -1 without testing it first.
bool InRange(std::int32_t id) { return static_cast<std::uint32_t>(id) < static_cast<std::uint32_t>(kMenuIdCount); }

// Callers that open a box before the game main routine's `Menu_Init` (tests, early dialogs)
// still find the registrations.
void EnsureInit() {
  if (!g_table.initialised) Menu_Init();
}

bool Has(std::uint32_t flags, std::uint32_t bit) { return (flags & bit) != 0; }

// Consulted in the shared branch of groups 5 and 7 alone, so listing an id of another group here
// would not centre it.
bool CentredNpcWindow(std::int32_t id) {
  return (id >= 25 && id <= 29) || (id >= 31 && id <= 33) || id == 35 || id == 36 || (id >= 38 && id <= 40) ||
         (id >= 47 && id <= 52) || (id >= 63 && id <= 71) || id == 97 || id == 112;
}

// Flag 2 of the current window refuses a newcomer without flag 4; flag 1 lets it be replaced.
// Returns false when refused.
bool GiveWayInGroup(std::int32_t current, std::uint32_t newFlags) {
  // A stale or empty current id counts as no obstacle. Example in group 0: with menu 12 (flags 2)
  // open, menu 3 (flags 1) is refused; with menu 3 open, menu 6 closes it and takes its place.
  if (current < 0 || !InRange(current) || g_table.slots[current].instance == nullptr) return true;
  const std::uint32_t flags = g_table.slots[current].flags;
  if (Has(flags, MenuFlag_Blocking) && !Has(newFlags, MenuFlag_OverBlocking)) return false;
  // The old window goes before the new one's open function runs, so it stays closed even if that
  // function then returns null.
  if (Has(flags, MenuFlag_Replaceable)) Menu_Close(current);
  return true;
}

}  // namespace

void Menu_Init() {
  // Carried across the reset because menu 13 is placed once per process, not once per
  // initialisation.
  const std::int32_t placed = g_table.chatRoomsPlaced;
  // Drops the instance pointers without running a close function, so windows that should end
  // properly must be closed before this.
  g_table = MenuTable{};
  g_table.chatRoomsPlaced = placed;
  // Set before registering, so that an `EnsureInit` reached from a registration function does not
  // start `Menu_Init` again.
  g_table.initialised = true;
  Menu_RegisterAll();
  g_table.currentGroup1 = -1;
  g_table.currentGroup0 = -1;
  g_table.currentGroup5 = -1;
}

// Overwrites the functions, group and flags but leaves `instance` alone, so registering an id
// again does not lose its open window.
void Menu_Register(std::int32_t id, MenuOpenFn open, MenuCloseFn close, std::int32_t group, std::uint32_t flags) {
  if (!InRange(id)) return;
  MenuSlot& s = g_table.slots[id];
  s.open = open;
  s.close = close;
  s.group = group;
  s.flags = flags;
}

void Menu_RegisterAll() {
  // The framework's own dialogs are there from the start-up on.
  Dlg_RegisterCommonDialogs();
  Win_Trade_RegisterWindows();
  Form_RegisterWindows();
  // Copies the functions known so far into the slots. Ids whose module has not called
  // `Menu_SetWindowFunctions` yet get a null open function and are patched when it does.
  for (const Registration& r : kRegistrations) {
    const WindowFunctions& f = g_functions[r.id];
    MenuCloseFn close = f.close ? f.close : &Menu_DefaultClose;
    // The missions window has two sub-windows that the default close would leave open, so its
    // fallback is its own close function.
    if (r.id == MenuId_Missions && !f.close) close = &Win_Mission_Close;
    Menu_Register(r.id, f.open, close, r.group, r.flags);
  }
}

void Menu_SetWindowFunctions(std::int32_t id, MenuOpenFn open, MenuCloseFn close) {
  if (!InRange(id)) return;
  g_functions[id] = WindowFunctions{open, close};
  // Before the first initialisation storing in `g_functions` is enough, since `Menu_RegisterAll`
  // reads it later. Afterwards the live slot has to be changed too, or the new functions would
  // wait for the next `Menu_Init`.
  if (g_table.initialised) {
    g_table.slots[id].open = open;
    if (close) g_table.slots[id].close = close;
  }
}

namespace {
bool g_bossInfoDoor = false;  // set only while Menu_OpenBossInfo opens menu 114
}  // namespace

SceneObject* Menu_OpenBossInfo(void* argument) {
  // The flag must cover just this call: it goes down again whether or not the open succeeded, so a
  // later plain `Menu_Open` of the id is refused.
  g_bossInfoDoor = true;
  SceneObject* w = Menu_Open(MenuId_BossInfo, argument);
  g_bossInfoDoor = false;
  return w;
}

// Returns null for every refusal as well as for a failed open. An id that is already open is also
// refused, so a caller wanting the existing window must use `Menu_Get`.
SceneObject* Menu_Open(std::int32_t id, void* argument) {
  EnsureInit();
  if (!InRange(id) || (id == MenuId_BossInfo && !g_bossInfoDoor)) return nullptr;
  MenuSlot& slot = g_table.slots[id];
  if (slot.instance != nullptr) return nullptr;
  if ((id == MenuId_ItemMall || id == MenuId_Auction) && State_InTempStage()) return nullptr;
  if (slot.open == nullptr) return nullptr;
  const std::uint32_t flags = slot.flags;

  // A blocking NPC window blocks every group.
  const std::int32_t g5 = g_table.currentGroup5;
  // With menu 25 (group 5, flags 2) open, the inventory (flags 1) is refused although it is in
  // group 0, while message box 75 (flags 6) carries the over-blocking bit and passes.
  if (InRange(g5) && g_table.slots[g5].instance && Has(g_table.slots[g5].flags, MenuFlag_Blocking) &&
      !Has(flags, MenuFlag_OverBlocking))
    return nullptr;

  void* instance = nullptr;
  switch (slot.group) {
    case 1:
      if (!GiveWayInGroup(g_table.currentGroup1, flags)) return nullptr;
      instance = slot.open(argument);
      // The current id changes only after a successful open, so a failed one does not make an
      // unopened window current.
      if (instance) {
        g_table.currentGroup1 = id;
        Menu_Centre(instance, 1);
      }
      break;
    case 0: {
      const std::int32_t cur = g_table.currentGroup0;
      // The inventory may stand beside a battle skill window instead of replacing it, so the
      // give-way rule is skipped for this pair.
      const bool docked = id == MenuId_Inventory && InRange(cur) && g_table.slots[cur].instance &&
                          Menu_IsBattleSkillId(cur);
      if (!docked && !GiveWayInGroup(cur, flags)) return nullptr;
      instance = slot.open(argument);
      if (instance) {
        Menu_Centre(instance, 0);
        if (docked) {
          if (Obj_GetHandle(static_cast<SceneObject*>(instance)) != 0) {
            auto* w = static_cast<SceneObject*>(instance);
            std::int32_t width = 0;
            Menu_GetRect(w, nullptr, nullptr, &width, nullptr);
            if (width > 0) {
              // Moves the docked inventory left by its own width plus a gap of 6: at x 400 with
              // width 300 it lands at 94, and at x 200 it would be -106 and is held at 0.
              std::int32_t x = Menu_GetX(w) - width - 6;
              Menu_SetPos(w, x < 0 ? 0 : x, Menu_GetY(w));
            }
          }
        } else {
          // A docked inventory is not recorded, so the battle skill window remains the group's
          // current one and `Menu_CloseCurrentGroup0` closes that.
          g_table.currentGroup0 = id;
        }
      }
      break;
    }
    case 5:
    case 7:
      // Group 7 shares the opening code but neither replaces a group 5 window nor becomes current.
      // A blocking window has been dealt with above, so just the replaceable flag is tested here.
      if (slot.group == 5 && InRange(g5) && g_table.slots[g5].instance &&
          Has(g_table.slots[g5].flags, MenuFlag_Replaceable))
        Menu_Close(g5);
      instance = slot.open(argument);
      if (instance) {
        if (id == MenuId_ChatRooms) {
          // Only the first opening is shifted to the screen's centre; later ones stay where the
          // open function puts them.
          if (g_table.chatRoomsPlaced == 0) {
            g_table.chatRoomsPlaced = 1;
            Menu_Centre(instance, slot.group);
          }
        } else if (CentredNpcWindow(id)) {
          Menu_Centre(instance, slot.group);
        }
        if (slot.group == 5) g_table.currentGroup5 = id;
      }
      break;
    default:
      // Groups 3, 4 and 6 stand beside whatever is open: nothing gives way and no current id is
      // kept.
      instance = slot.open(argument);
      if (instance && id == MenuId_ItemMall) Menu_Centre(instance, slot.group);
      break;
  }
  // Filled after the open function returns, so while that function runs `Menu_Get` still gives
  // null for this id and `Menu_FindId` cannot find the window.
  g_table.slots[id].instance = instance;
  return static_cast<SceneObject*>(instance);
}

void Menu_Close(std::int32_t id) {
  EnsureInit();
  // The bank store cannot outlast the inventory. It goes first, followed by its close message, and
  // this happens even when the inventory itself is not open.
  if (id == MenuId_Inventory && g_table.slots[MenuId_BankStore].instance != nullptr) {
    Menu_Close(MenuId_BankStore);
    Form_SendBankStoreClose();
  }
  if (!InRange(id)) return;
  MenuSlot& slot = g_table.slots[id];
  void* instance = slot.instance;
  if (instance == nullptr) return;
  // Emptied before the close function runs, so a nested `Menu_Close` of the same id stops at the
  // null test above instead of closing twice.
  slot.instance = nullptr;
  if (slot.close) slot.close(instance);
  if (id == g_table.currentGroup1)
    g_table.currentGroup1 = -1;
  else if (id == g_table.currentGroup0)
    g_table.currentGroup0 = -1;
  else if (id == g_table.currentGroup5)
    g_table.currentGroup5 = -1;
}

SceneObject* Menu_Get(std::int32_t id) { return static_cast<SceneObject*>(Menu_GetInstance(id)); }

void* Menu_GetInstance(std::int32_t id) { return InRange(id) ? g_table.slots[id].instance : nullptr; }

std::int32_t Menu_FindId(const void* instance) {
  // Empty slots hold null, so without this test a null instance would match the first closed
  // window.
  if (instance == nullptr) return -1;
  for (std::int32_t id = 0; id < kMenuIdCount; ++id)
    if (g_table.slots[id].instance == instance) return id;
  return -1;
}

std::int32_t Menu_GetGroup(std::int32_t id) { return InRange(id) ? g_table.slots[id].group : -1; }
std::int32_t Menu_GetGroupOf(const void* instance) { return Menu_GetGroup(Menu_FindId(instance)); }
// Points into the live slot: a change takes effect at the next rule check and lasts until the id
// is registered again.
std::uint32_t* Menu_GetFlags(std::int32_t id) { return InRange(id) ? &g_table.slots[id].flags : nullptr; }
std::uint32_t* Menu_GetFlagsOf(const void* instance) { return Menu_GetFlags(Menu_FindId(instance)); }
std::int32_t Menu_GetCurrentGroup1() { return g_table.currentGroup1; }
std::int32_t Menu_GetCurrentGroup0() { return g_table.currentGroup0; }
SceneObject* Menu_GetCurrentGroup1Window() { return Menu_Get(g_table.currentGroup1); }
SceneObject* Menu_GetCurrentGroup0Window() { return Menu_Get(g_table.currentGroup0); }
// With no current window this passes -1, which `Menu_Close` ignores.
void Menu_CloseCurrentGroup1() { Menu_Close(g_table.currentGroup1); }
void Menu_CloseCurrentGroup0() { Menu_Close(g_table.currentGroup0); }

void Menu_CloseAll() {
  for (std::int32_t id = 0; id < kMenuIdCount; ++id) Menu_Close(id);
}

// Can also close the bank store, which lacks the replaceable flag, because closing the inventory
// takes it along.
void Menu_CloseReplaceable() {
  for (std::int32_t id = 0; id < kMenuIdCount; ++id)
    if (Has(g_table.slots[id].flags, MenuFlag_Replaceable)) Menu_Close(id);
}

void Menu_ResetAll() {
  // Cleared first, so close functions that ask for a current window during the sweep are told
  // there is none.
  g_table.currentGroup1 = g_table.currentGroup0 = g_table.currentGroup5 = -1;
  Menu_CloseAll();
}

void Menu_Shutdown() {
  EnsureInit();
  // Every window ends with its destroy step before the scene's objects go.
  Menu_DestroyAllWindows();
  Menu_ResetAll();
  Menu_ClosePictureMenu();
  Dlg_ClearQueryBars();
  Hud_BeginDrag(0, 0, 0, 0, 0);
  Menu_FreeAllTracked();
  Form_DestroyAll();
  ResEdit_FreeLayouts();
  Menu_ShowRandomTip();
}

void Menu_Centre(void* instance, std::int32_t) {
  auto* w = static_cast<SceneObject*>(instance);
  if (w == nullptr || Obj_GetHandle(w) == 0) return;
  // Window positions are laid out for 1024 x 768, and half the extra screen is added: 1920 x 1080
  // gives 448 and 156. The shift is relative, so a second call would move the window again.
  // Smaller screens give no shift.
  std::int32_t dx = (Gfx_GetScreenWidth() - 1024) / 2;
  std::int32_t dy = (Gfx_GetScreenHeight() - 768) / 2;
  if (dx < 0) dx = 0;
  if (dy < 0) dy = 0;
  Menu_SetPos(w, Menu_GetX(w) + dx, Menu_GetY(w) + dy);
}

void Menu_DefaultClose(void* instance) {
  if (instance == nullptr) return;
  // A V38 window registered without its own close function is not a scene object.
  if (V38::MenuWindow* w = V38::FindWindow(instance)) {
    w->Close();
    return;
  }
  // Marks the object as closing and does not free it here, so it can outlive its registry slot.
  ElementView(static_cast<SceneObject*>(instance)).lifeState() = MenuWindow_Closing;
}

std::int32_t Menu_IsBattleSkillId(std::int32_t id) { return id >= 104 && id <= 106 ? 1 : 0; }
void Menu_ClosePictureMenu() { Menu_Close(MenuId_FakeMenu); }
void Menu_ClearChatFlag() { Form_SetChatCloseFlag(0); }

void Menu_ShowRandomTip() { Win_Chat_ShowSystemMessage(Text_GetName(App_RandomRange(5000151, 5000200))); }

void Win_Mission_Close(void* window) {
  if (window == nullptr) return;
  auto* w = static_cast<SceneObject*>(window);
  ElementView view(w);
  view.lifeState() = MenuWindow_Closing;
  // The first two free words hold the sub-windows' handles. They are resolved through the object
  // pool, and a handle that yields no object is skipped.
  for (std::int32_t i = 0; i < 2; ++i) {
    if (SceneObject* sub = Obj_FromHandle(static_cast<ObjectHandle>(view.freeWord(i))))
      ElementView(sub).lifeState() = MenuWindow_Closing;
  }
}

namespace {
// Both rows start at 0, whereas a reset sets them to -1. They are stored in 16 bits, so a row must
// not exceed 32767.
std::int16_t g_missionSelection[2] = {0, 0};
}  // namespace

void Menu_ResetMissionSelection() { g_missionSelection[0] = g_missionSelection[1] = -1; }
std::int32_t Menu_GetMissionSelection(std::int32_t pane) { return pane == 0 || pane == 1 ? g_missionSelection[pane] : -1; }
void Menu_SetMissionSelection(std::int32_t pane, std::int32_t row) {
  if (pane == 0 || pane == 1) g_missionSelection[pane] = static_cast<std::int16_t>(row);
}

void Menu_ResetChatRoomsPlaced() { g_table.chatRoomsPlaced = 0; }
