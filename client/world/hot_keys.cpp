// The world's keyboard (see hot_keys.h).

#include "client/world/hot_keys.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "client/itemtext/officer_tips.h"
#include "client/shell/upper_hooks.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/world/player_rules.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/state.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_neighbours.h"
#include "client/world/cursor_skill.h"
#include "client/world/game_state_access.h"
#include "client/world/hotkey_bar.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_calls.h"
#include "client/world/scene_runner.h"
#include "client/world/status_bar.h"
#include "client/world/world_cursor.h"
#include "client/world/world_lookups.h"
#include "client/world/world_objects.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"

namespace {

// Client state bits.
constexpr std::uint32_t kStateOrdersRefused = 0x1000;
constexpr std::uint32_t kStateSwitching = 0x2000;
constexpr std::uint32_t kStateModal = 0x100000;
constexpr std::uint32_t kStateControlHeld = 0x1000000;
constexpr std::uint32_t kStateTransition = 0x80000000u;

// Menus the keys open and close.
constexpr std::int32_t kMenuSoldiers = 5, kMenuArmy = 7, kMenuFriends = 8, kMenuSkillLearn = 4, kMenuKeyGrid = 19,
                       kMenuNpcShop = 18, kMenuStallSetup = 41, kMenuStallView = 42, kMenuStallBuy = 43,
                       kMenuSynthesisPickerB = 46, kMenuAnnouncement = 54, kMenuAssistant = 55, kMenuHelpex = 85, kMenuItemKey = 21,
                       kMenuBaitai = 90, kMenuWideSubtitle = 92, kMenuGenerals = 98, kMenuEightGatesSet = 100,
                       kMenuCharacterStatusB = 108, kMenuCartSide = 112;

// Texts.
constexpr std::int32_t kTextSetting = 20212, kTextPermitExpired = 20872, kTextPermitUntil = 20873,
                       kTextNoStallSlots = 20338, kTextStuckOn = 5005093, kTextStuckOff = 5005092;
constexpr std::int32_t kModeTexts[6] = {20306, 20307, 20308, 20309, 20754, 20755};

constexpr const char* kPartyWords[10] = {"yjdz", "yjuse1", "yjuse2", "gsdz", "gbgsdz",
                                         "kqgw", "gbgw",   "yjbj",   "yjhc", "yjfhhc"};

struct Module {
  HotKeyState s;
  std::int32_t actions = 0;
};
Module g_hot_keys;

bool Down(std::uint32_t vk) { return Plat_IsKeyDown(vk) != 0; }
bool Pressed(std::uint32_t vk) { return Plat_IsKeyPressed(vk) != 0; }
bool AltDown() { return Down(os::VK_LMENU) || Down(os::VK_RMENU) || Down(os::VK_MENU); }
bool CtrlDown() { return Down(os::VK_LCONTROL) || Down(os::VK_RCONTROL) || Down(os::VK_CONTROL); }
bool IsOpen(std::int32_t id) { return Menu_Get(id) != nullptr; }
void CloseIfOpen(std::int32_t id) {
  if (IsOpen(id)) Menu_Close(id);
}

// Absolute difference of two ticks: a lock that started "later" (the clock stepped back)
// still runs out.
std::uint32_t TickDistance(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t d = a - b;
  return d > 0x80000000u ? 0u - d : d;
}
bool LockRuns(std::uint32_t ms, std::uint32_t start) { return ms != 0 && TickDistance(Plat_GetTicks(), start) < ms; }


void ShowFormatted(std::int32_t textId, const char* argument) {
  char line[256];
  Text_FormatSafe(line, sizeof line, Text_GetName(textId), {argument});
  Win_Chat_ShowSystemMessage(line);
}

void SendTeamLine(const char* word) { Msg_SendChatMessage(kTeamChannelBit, word, ""); }

// ---- Esc ----
void EscGeneral() {
  if (IsOpen(MenuId_Map)) {
    Menu_Close(MenuId_Map);
    return;
  }
  // Menu 73 takes the Esc only when it is open; its closer answers 1 either way.
  if (IsOpen(MenuId_Interaction)) {
    Menu_CloseInteractionMenuNow();
    return;
  }
  if (IsOpen(MenuId_Auction)) {
    Menu_Close(MenuId_Auction);
    return;
  }
  if (IsOpen(kMenuAssistant)) {
    Menu_Close(kMenuAssistant);
    return;
  }
  // The exchange cart goes with the bag and the windows beside it.
  if (g_UpperHooks.npcShopIsCart()) {
    g_UpperHooks.resetNpcShopKind();
    Menu_Close(MenuId_Inventory);
    Menu_Close(kMenuNpcShop);
    Menu_Close(kMenuCartSide);
    CloseIfOpen(MenuId_EquipItem);
    return;
  }
  // The help browser stays on Esc (it shares group 1 with the system menu it replaces, so the
  // group's close would take it, and the system menu's toggle would replace it): only a group-0
  // window beside it closes.
  if (Menu_GetCurrentGroup1() == kMenuHelpex && IsOpen(kMenuHelpex)) {
    if (Menu_GetCurrentGroup0() >= 0) Menu_CloseCurrentGroup0();
    return;
  }
  if (Menu_GetCurrentGroup1() >= 0) {
    Menu_CloseCurrentGroup1();
    if (Menu_GetCurrentGroup0() >= 0) Menu_CloseCurrentGroup0();
    return;
  }
  if (Menu_GetCurrentGroup0() >= 0) {
    Menu_CloseCurrentGroup0();
    return;
  }
  if (IsOpen(MenuId_ItemMall)) {
    Menu_Close(MenuId_ItemMall);
    return;
  }
  SceneObject* own = Own();
  if (own != nullptr && World_GetActionCountdown(own) > 1) Msg_SendActionLockRequest();
  else Key_ToggleMenu(MenuId_SystemMenu);
}

void Esc() {
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
  // A shop visit ends on Esc whatever its service: the windows of the visit and the backdrop
  // close and the server hears the leave, as the entrance's close option tells it.
  if (g_UpperHooks.inNpcShopVisit()) {
    g_UpperHooks.escapeNpcShop();
    return;
  }
  if (!StateFlag(kStateModal | kStateControlHeld)) {
    EscGeneral();
    return;
  }
  if (IsOpen(kMenuStallSetup)) {
    Win_Stall_CloseOwn();
    Menu_Close(MenuId_Inventory);
  } else if (IsOpen(kMenuStallBuy)) {
    Win_StallBuy_Leave();
    Menu_Close(MenuId_Inventory);
  } else if (IsOpen(kMenuStallView)) {
    Menu_Close(kMenuStallView);
    Menu_Close(MenuId_Inventory);
  } else if (IsOpen(MenuId_NpcDialogue)) {
    Menu_Close(MenuId_NpcDialogue);
  } else if (Win_Stall_GetState() == 2) {
    EscGeneral();
  }
}

// ---- Alt chords ----
void OpenStallWindow() {
  const std::int32_t state = Win_Stall_GetState();
  if (state == 0) {
    Win_Stall_SetMode(0);
    Menu_Open(kMenuStallSetup, nullptr);
  } else if (state == 2) {
    Menu_Open(kMenuStallView, nullptr);
  }
}

void AltStall() {
  const GameState* gs = State_GetGameState();
  if (State_HasServerFlag1()) {
    const std::int32_t end = gs != nullptr ? gs->stallPermitEnd : 0;
    const std::time_t now = std::time(nullptr);
    if (end != 0 && now >= end) {
      Win_Chat_ShowSystemMessageId(kTextPermitExpired);
      return;
    }
    if (end != 0) {
      const std::time_t t = end;
      std::tm local{};
      localtime_r(&t, &local);
      char line[256];
      Text_FormatSafe(line, sizeof line, Text_GetName(kTextPermitUntil),
                      {local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min});
      Win_Chat_ShowSystemMessage(line);
    }
  } else if (World_CanOpenStall() == 0) {
    Win_Chat_ShowSystemMessageId(kTextNoStallSlots);
    return;
  }
  if (IsOpen(MenuId_Inventory)) {
    if (IsOpen(kMenuStallSetup)) {
      Win_Stall_CloseOwn();
      Menu_Close(kMenuStallSetup);
      Menu_Close(MenuId_Inventory);
    } else if (IsOpen(kMenuStallView)) {
      Menu_Close(kMenuStallView);
      Menu_Close(MenuId_Inventory);
    } else {
      OpenStallWindow();
    }
  } else {
    Menu_Open(MenuId_Inventory, nullptr);
    if (!IsOpen(kMenuStallSetup) && !IsOpen(kMenuStallView) && !IsOpen(kMenuStallBuy)) OpenStallWindow();
  }
}

// The Alt chords; true when the chord ends the frame's key handling.
bool AltChords() {
  struct Toggle {
    char key;
    std::int32_t menu;
  };
  static constexpr Toggle kToggles[] = {
      {'X', MenuId_SystemMenu}, {'A', MenuId_CharacterStatus}, {'E', MenuId_Inventory}, {'S', kMenuSkillLearn},
      {'F', kMenuFriends},      {'C', MenuId_ChatRooms},       {'W', kMenuArmy},        {'D', kMenuSoldiers},
      {'N', kMenuKeyGrid},      {'R', kMenuSynthesisPickerB},  {'B', MenuId_Map},       {'Y', kMenuAnnouncement}};
  // The table's order: X A E S, then Q, F C W D N R, Z, B, V, J, Y, I T H G M L U P.
  for (const Toggle& t : kToggles) {
    if (t.key == 'F' && Pressed('Q')) {
      if (g_UpperHooks.assistOptionOn(0x10)) {
        SendTeamLine("gbbj");
        Win_Chat_ShowColouredMessage(os::Big5("循環挂王模式關").c_str(), 1);
      } else {
        Win_Chat_ShowColouredMessage(os::Big5("循環挂王模式開").c_str(), 1);
        SendTeamLine("kqbj");
      }
      return true;
    }
    if (t.key == 'B' && Pressed('Z')) {
      Win_Chat_CycleChannel();
      return true;
    }
    if (t.key == 'Y') {
      if (Pressed('V')) {
        if (SavedSettings* cfg = Cfg_GetLiveSettings()) cfg->displayOption ^= 1u;
      }
      if (Pressed('J')) AltStall();
    }
    if (Pressed(static_cast<std::uint32_t>(t.key))) {
      Key_ToggleMenu(t.menu);
      return true;
    }
  }
  const bool flag1 = State_HasServerFlag1() != 0;
  if (Pressed('I')) {
    if (!flag1) return false;
    CloseIfOpen(MenuId_Auction);
    Key_ToggleMenu(MenuId_ItemMall);
    return true;
  }
  if (Pressed('T')) {
    if (!flag1) return false;
    CloseIfOpen(MenuId_ItemMall);
    Key_ToggleMenu(MenuId_Auction);
    return true;
  }
  if (Pressed('H')) {
    if (!(State_GetServerFlags() & 2u)) return false;
    Key_ToggleMenu(kMenuAssistant);
    return true;
  }
  if (Pressed('G')) {
    g_UpperHooks.setChatTabBlink();
    return true;
  }
  if (Pressed('M')) {
    if (IsOpen(kMenuHelpex)) Menu_Close(kMenuHelpex);
    else Menu_Open(kMenuHelpex, reinterpret_cast<void*>(std::intptr_t{9}));
    return true;
  }
  // The item key form: no other entry of the client opens it.
  if (Pressed('K')) {
    if (IsOpen(kMenuItemKey)) Menu_Close(kMenuItemKey);
    else Menu_Open(kMenuItemKey, nullptr);
    return true;
  }
  if (Pressed('L')) {
    if (IsOpen(kMenuWideSubtitle)) Menu_Close(kMenuWideSubtitle);
    else Menu_Open(kMenuWideSubtitle, nullptr);
    return true;
  }
  if (Pressed('U')) {
    if (IsOpen(MenuId_ItemMall)) Menu_Close(MenuId_ItemMall);
    else Menu_Open(MenuId_ItemMall, reinterpret_cast<void*>(std::intptr_t{1}));
    return true;
  }
  // The soul card window: no other entry of the client opens it.
  if (Pressed('O')) {
    Key_ToggleMenu(95);
    return true;
  }
  if (Pressed('P')) {
    const bool wasOn = (Assist_FlipSettingsBits(0x01) & 0x01u) != 0;
    Win_Chat_ShowSystemMessageId(wasOn ? kTextStuckOn : kTextStuckOff);
    return true;
  }
  return false;
}

// ---- Ctrl chords ----
void CtrlChords() {
  for (std::int32_t k = 0; k < 10; ++k) {
    const std::uint32_t vk = k == 9 ? '0' : static_cast<std::uint32_t>('1' + k);
    if (!Pressed(vk)) continue;
    if (k != World_GetPlayerFormation() && Win_Soldier_SendSelection(k) != 0)
      ShowFormatted(kTextSetting, ItemText_GetMatrixName(k));
  }
  static constexpr char kModeKeys[6] = {'Q', 'W', 'A', 'S', 'Z', 'X'};
  for (std::int32_t m = 0; m < 6; ++m) {
    if (!Pressed(static_cast<std::uint32_t>(kModeKeys[m])) || m == World_GetSoldierAiMode()) continue;
    Win_Soldier_SendMode(m);
    ShowFormatted(kTextSetting, Text_GetName(kModeTexts[m]));
  }
  // The boss book: the registry refuses its menu to every other opener, and every Alt letter
  // already has a window.
  if (Pressed('B')) g_UpperHooks.toggleBossInfo();
}

// ---- function keys, Tab and Insert ----
void FunctionKeys() {
  const std::int32_t page = Win_StatusBar_GetMode();
  if (page < 0) return;  // the pages exist only while the status bar is open
  for (std::int32_t key = 0; key < kHotKeyCells; ++key) {
    if (g_hot_keys.actions > 0) break;
    const HotKeySlot slot = Win_HotKeyBar_GetSlot(page, key);
    if (slot.id == 0 || slot.kind == 0) continue;
    const std::uint32_t vk = os::VK_F1 + static_cast<std::uint32_t>(key);
    if (slot.kind & 0x01) {
      if (!Down(vk) && !Pressed(vk)) continue;
      World_SetItemUseFirstPress(Pressed(vk));
      Win_Bag_UseItemByCode(slot.id, 4, page * kHotKeyCells + key, -1);
      World_SetItemUseFirstPress(false);
    } else if ((slot.kind & 0x02) && Pressed(vk)) {
      if (World_IsHoldMove()) {
        Key_ClearHotKeyLock();
        if (slot.id != kSkillSwapWeapon) World_EndHoldMove();
      } else if (Key_IsHotKeyLockRunning()) {
        g_hot_keys.s.lastHotKeySkill = slot.id;
        continue;
      }
      g_hot_keys.s.dropLeftClick = true;
      World_SelectSkill(slot.id, slot.level);
      if (g_hot_keys.s.hotKeyLockMs == 0) g_hot_keys.s.hotKeyLockStart = Plat_GetTicks();
      g_hot_keys.s.hotKeyLockMs += 1;
      g_hot_keys.s.lastHotKeySkill = slot.id;
    }
  }
}

// True when a skill that needs a target finds none: the frame's key and click handling ends.
bool TabKey() {
  World_RearmScriptTimer();
  SceneObject* own = Own();
  // The busy state is the object's state flag that the scripts set (native 303), not a draw flag.
  if (own == nullptr || (own->stateFlags & kObjectBusyFlag)) return false;
  std::int32_t level = 0;
  std::int32_t skill = Hud_GetCursorSkill(&level);
  if (skill != 0) {
    g_hot_keys.s.tabSkill = skill;
    g_hot_keys.s.tabLevel = level;
  } else {
    skill = g_hot_keys.s.tabSkill;
    level = g_hot_keys.s.tabLevel;
  }
  std::int32_t target = g_hot_keys.s.currentTarget;
  std::int32_t x = g_hot_keys.s.tabX, y = g_hot_keys.s.tabY;
  SceneObject* object = nullptr;
  if (skill != 0 && Tbl_GetMagicSelectType(skill) != 1) {
    target = 0;
  } else {
    object = target != 0 ? World_FindCharacterObject(target) : nullptr;
    if (object == nullptr) {
      if (skill != 0) return true;
      g_hot_keys.s.currentTarget = 0;
      return false;
    }
    x = World_PosX(object);
    y = World_PosY(object);
  }
  const WorldCharacter* r = World_GetCharacterInfo(own);
  const std::int32_t action = r != nullptr ? r->action : 0;
  if (skill != 0) {
    if (action == 25 || action == 26 || World_GetActionCountdown(own) > 1) return false;
    World_SetCastOrder(target, x, y, skill, level);
    Key_SetOrderLock(kTabOrderLockMs);
    ++g_hot_keys.actions;
    g_hot_keys.s.actAsRightClick = true;
  } else if (action != 9) {
    World_SetAttackOrder(target);
    Key_SetOrderLock(kTabOrderLockMs);
    ++g_hot_keys.actions;
    g_hot_keys.s.dropLeftClick = true;
  }
  return false;
}

}  // namespace

void Key_SetOrderLock(std::uint32_t ms) {
  g_hot_keys.s.orderLockMs = ms;
  g_hot_keys.s.orderLockStart = Plat_GetTicks();
}

const HotKeyState& Key_GetHotKeyState() { return g_hot_keys.s; }

void Key_HandleHotKeys(std::int32_t mouseFlags, SceneObject* window, std::int32_t, std::int32_t) {
  g_hot_keys.s.dropLeftClick = g_hot_keys.s.actAsRightClick = false;
  g_hot_keys.s.endFrame = true;  // every early return ends the frame's handling
  g_hot_keys.actions = 0;
  // 1.
  if (mouseFlags != 0 && window == nullptr && World_GetFollowTarget() != 0) World_SetFollowTarget(0);
  // 2.
  const std::int32_t scene = World_GetSceneState().currentScene;
  if (scene == 0 || scene >= 950) return;
  // 3.
  if (StateFlag(kStateOrdersRefused) && CtrlDown() && Pressed('Q')) {
    Key_ToggleMenu(MenuId_Bank);
    return;
  }
  // 4.
  if (StateFlag(kStateTransition | kStateSwitching)) return;
  // 5.
  SceneObject* own = Own();
  if (own != nullptr && World_GetCharacterState(own) == 20 && World_GetCharacterStep(own) == 2) {
    g_hot_keys.s.dropLeftClick = true;
    Hud_ClearCursorSkill();
  }
  // 6.
  if (Pressed(os::VK_ESCAPE) && !g_InputState.escTaken) {
    Esc();
    return;
  }
  // 7. and 8.
  const bool rightAltPressed = Pressed(os::VK_RMENU);
  if (rightAltPressed) App_SetQuickToggle(App_GetQuickToggle() != 0 ? 0 : 1);
  const bool alt = AltDown() || rightAltPressed;
  if (alt && AltChords()) return;
  // 9.
  if (alt && Pressed(os::VK_OEM_3)) World_SetPendingServerAction();
  // The layout editor's entry: Ctrl+Shift+F12 shows the layout record last clicked.
  if (CtrlDown() && (Down(os::VK_SHIFT) || Down(os::VK_LSHIFT) || Down(os::VK_RSHIFT)) && Pressed(os::VK_F12)) {
    ResEdit_OpenEditor();
    return;
  }
  // 10.
  if (CtrlDown()) CtrlChords();
  // 11.
  World_TickUseCooldown();
  if (g_hot_keys.s.hotKeyLockMs != 0 && !LockRuns(g_hot_keys.s.hotKeyLockMs, g_hot_keys.s.hotKeyLockStart)) g_hot_keys.s.hotKeyLockMs = 0;
  if (g_hot_keys.s.orderLockMs != 0 && !LockRuns(g_hot_keys.s.orderLockMs, g_hot_keys.s.orderLockStart)) g_hot_keys.s.orderLockMs = 0;
  // 12.
  for (std::uint32_t k = 0; k < 4; ++k) {
    if (!Pressed(os::VK_F9 + k)) continue;
    if (static_cast<std::int32_t>(k) != Win_StatusBar_GetMode() && Win_StatusBar_GetMode() >= 0) {
      Win_StatusBar_SetMode(static_cast<std::int32_t>(k));
      if (SavedSettings* cfg = Cfg_GetLiveSettings()) cfg->keyOption = static_cast<std::int32_t>(k);
      Win_StatusBar_StorePage(static_cast<std::int32_t>(k));
    }
    break;
  }
  if (alt) {
    // 13.
    for (std::int32_t d = 0; d < 10; ++d)
      if (Pressed(static_cast<std::uint32_t>('0' + d))) SendTeamLine(kPartyWords[d]);
    // 14.
    if (!Key_IsHotKeyLockRunning()) {
      for (std::int32_t d = 1; d <= 8; ++d) {
        if (!Pressed(static_cast<std::uint32_t>('0' + d))) continue;
        const std::int32_t emote = World_GetAltSlotEmote(d - 1);
        if (emote > 0 && emote != 255) {
          Msg_SendEmote(emote);
          ++g_hot_keys.actions;
        }
      }
    }
  }
  // 15.
  if (!StateFlag(kStateModal | kStateControlHeld)) {
    if (World_GetPlayerHp() != 0) FunctionKeys();
    if (Down(os::VK_TAB) && !Key_IsHotKeyLockRunning() && !LockRuns(g_hot_keys.s.orderLockMs, g_hot_keys.s.orderLockStart)) {
      if (TabKey()) return;
    }
    if (Pressed(os::VK_INSERT) && g_hot_keys.actions == 0 && !Key_IsHotKeyLockRunning() &&
        !LockRuns(g_hot_keys.s.orderLockMs, g_hot_keys.s.orderLockStart)) {
      Msg_SendSite();
      ++g_hot_keys.actions;
    }
  }
  g_hot_keys.s.endFrame = false;
}

void Key_CountAction() { ++g_hot_keys.actions; }

void Key_FinishFrame() {
  if (g_hot_keys.actions > 0) Key_SetHotKeyLock(kHotKeyActionLockMs);
  g_hot_keys.actions = 0;
  World_SetItemUseTarget(nullptr, 0, 0);
}

void Key_ToggleMenu(std::int32_t menuId) {
  if (!IsOpen(menuId)) {
    Menu_Open(menuId, nullptr);
    return;
  }
  Menu_Close(menuId);
  if (menuId == MenuId_CharacterStatus) {
    for (std::int32_t id : {kMenuCharacterStatusB, static_cast<std::int32_t>(MenuId_BattleSkillA), kMenuEightGatesSet,
                            kMenuGenerals})
      CloseIfOpen(id);
  } else if (menuId == MenuId_Inventory) {
    CloseIfOpen(kMenuBaitai);
    CloseIfOpen(kMenuNpcShop);
  }
}

bool Key_IsHotKeyLockRunning() {
  if (g_hot_keys.s.hotKeyLockMs == 0) return false;
  if (LockRuns(g_hot_keys.s.hotKeyLockMs, g_hot_keys.s.hotKeyLockStart)) return true;
  g_hot_keys.s.hotKeyLockMs = 0;
  return false;
}

void Key_ClearHotKeyLock() { g_hot_keys.s.hotKeyLockMs = 0; }

void Key_SetHotKeyLock(std::uint32_t ms) {
  g_hot_keys.s.hotKeyLockMs = ms;
  g_hot_keys.s.hotKeyLockStart = Plat_GetTicks();
}

void World_LimitHotKeyLock(std::int32_t ms) {
  const std::uint32_t limit = ms > 0 ? static_cast<std::uint32_t>(ms) : 0u;
  if (g_hot_keys.s.hotKeyLockMs > limit) g_hot_keys.s.hotKeyLockMs = limit;
}

std::int32_t World_ShortenOrderLockMs() {
  if (g_hot_keys.s.orderLockMs <= 400 && g_hot_keys.s.orderLockMs > 100) g_hot_keys.s.orderLockMs = 100;
  g_hot_keys.s.hotKeyLockMs = 0;
  return static_cast<std::int32_t>(g_hot_keys.s.orderLockMs);
}

void World_ShortenOrderLock() { World_ShortenOrderLockMs(); }

bool World_IsHoldMoveFree() { return World_IsHoldMove() && !Key_IsHotKeyLockRunning(); }

std::int32_t Key_GetLastHotKeySkill() { return g_hot_keys.s.lastHotKeySkill; }
void Key_ForgetHotKeySkill() { g_hot_keys.s.lastHotKeySkill = 0; }

void Key_NoteCast(std::int32_t skill, std::int32_t level, std::int32_t target, std::int32_t x, std::int32_t y) {
  g_hot_keys.s.tabSkill = skill;
  g_hot_keys.s.tabLevel = level;
  g_hot_keys.s.tabTarget = target;
  g_hot_keys.s.tabX = x;
  g_hot_keys.s.tabY = y;
}

std::int32_t World_GetCurrentTarget() { return g_hot_keys.s.currentTarget; }
void World_SetCurrentTarget(std::int32_t id) { g_hot_keys.s.currentTarget = id; }

void Key_ResetHotKeys(bool keepTab) {
  HotKeyState fresh;
  if (keepTab) {
    fresh.tabSkill = g_hot_keys.s.tabSkill;
    fresh.tabLevel = g_hot_keys.s.tabLevel;
    fresh.tabTarget = g_hot_keys.s.tabTarget;
    fresh.tabX = g_hot_keys.s.tabX;
    fresh.tabY = g_hot_keys.s.tabY;
    fresh.currentTarget = g_hot_keys.s.currentTarget;
  }
  g_hot_keys.s = fresh;
  g_hot_keys.actions = 0;
}
