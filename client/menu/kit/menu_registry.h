#pragma once
// The menu registry: every in-game window is opened, closed and found by its menu id here.
//
// The table keeps at most one open instance per id and enforces which windows may stand side by
// side (the group and flag rules). Window modules hand their open and close functions to
// `Menu_SetWindowFunctions` once (they survive `Menu_Init`), so a window never has to be built
// directly by its caller. Main thread only.

#include <cstdint>

struct SceneObject;

inline constexpr std::int32_t kMenuIdCount = 115;

using MenuOpenFn = void* (*)(void* argument);
using MenuCloseFn = void (*)(void* instance);

enum : std::uint32_t {
  MenuFlag_Replaceable = 1,
  MenuFlag_Blocking = 2,
  MenuFlag_OverBlocking = 4,
};

enum : std::int32_t {
  MenuId_StatusBar = 0, MenuId_ItemMall = 1, MenuId_CharacterStatus = 2, MenuId_Inventory = 3,
  MenuId_Missions = 9, MenuId_SystemMenu = 10, MenuId_TradeOwn = 11, MenuId_TradePartner = 12,
  MenuId_ChatRooms = 13, MenuId_BankStore = 17, MenuId_EquipItem = 20, MenuId_Auction = 22,
  MenuId_NpcService25 = 25, MenuId_Bank = 72, MenuId_Interaction = 73, MenuId_NumberEntry = 74,
  MenuId_MessageBox = 75, MenuId_MessageBoxB = 76, MenuId_FakeMenu = 77, MenuId_NpcDialogue = 79,
  MenuId_Map = 80, MenuId_BattleSkillA = 104, MenuId_BattleSkillB = 105, MenuId_BattleSkillC = 106,
  MenuId_BossInfo = 114,
};

struct MenuSlot {
  void* instance = nullptr;
  MenuOpenFn open = nullptr;
  MenuCloseFn close = nullptr;
  std::int32_t group = 0;
  std::uint32_t flags = 0;
};

// Zeroes the slots and current ids, registers every id, sets the current ids to none.
void Menu_Init();
void Menu_Register(std::int32_t id, MenuOpenFn open, MenuCloseFn close, std::int32_t group, std::uint32_t flags);
void Menu_RegisterAll();
// The window module's own functions for an id; kept across `Menu_Init`. A null close keeps the
// registered one.
void Menu_SetWindowFunctions(std::int32_t id, MenuOpenFn open, MenuCloseFn close);

SceneObject* Menu_Open(std::int32_t id, void* argument);
void Menu_Close(std::int32_t id);
SceneObject* Menu_Get(std::int32_t id);
// The instance as its open function returned it (V38 windows and forms are not scene objects).
void* Menu_GetInstance(std::int32_t id);
std::int32_t Menu_FindId(const void* instance);
std::int32_t Menu_GetGroup(std::int32_t id);
std::int32_t Menu_GetGroupOf(const void* instance);
std::uint32_t* Menu_GetFlags(std::int32_t id);
std::uint32_t* Menu_GetFlagsOf(const void* instance);
std::int32_t Menu_GetCurrentGroup1();
std::int32_t Menu_GetCurrentGroup0();
SceneObject* Menu_GetCurrentGroup1Window();
SceneObject* Menu_GetCurrentGroup0Window();
void Menu_CloseCurrentGroup1();
void Menu_CloseCurrentGroup0();
void Menu_CloseAll();
void Menu_CloseReplaceable();
void Menu_ResetAll();
void Menu_Shutdown();
void Menu_Centre(void* instance, std::int32_t group);
void Menu_DefaultClose(void* instance);
std::int32_t Menu_IsBattleSkillId(std::int32_t id);
void Menu_ClosePictureMenu();
void Menu_ClearChatFlag();
void Menu_ShowRandomTip();
void Win_Mission_Close(void* window);
void Menu_ResetMissionSelection();
// Menu 114 for the boss information window's own code, which alone opens it (Menu_Open refuses
// the id).
SceneObject* Menu_OpenBossInfo(void* argument);
// The missions window's remembered rows (pane 0 active, 1 known), kept while the window is
// closed; both -1 after Menu_ResetMissionSelection.
std::int32_t Menu_GetMissionSelection(std::int32_t pane);
void Menu_SetMissionSelection(std::int32_t pane, std::int32_t row);

// Test support: forget the once-per-process placement of menu 13.
void Menu_ResetChatRoomsPlaced();
