// The NPC shop entrance (see shop_entrance.h).

#include "client/menu/shop_entrance.h"

#include <algorithm>
#include <cstring>

#include "client/shell/upper_hooks.h"
#include "client/menu/army_cache.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/npc_menu.h"
#include "client/menu/picture_menus.h"
#include "client/menu/text_items.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/shop_tables.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/orders.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_runner.h"
#include "client/world/text_helpers.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

// Runs the talk window of an NPC shop. An entrance message from the server selects a kind, stores
// its pair of type and shop code, puts up the backdrop and music and opens the window, which
// builds its title and options from that stored state. Options open a service, ask for a
// confirmation or send a message. The waiting and hidden fields lock the options until an answer
// or another window releases them. A visit ends through Menu_LeaveNpcShop, which takes down the
// backdrop, brings back the stage music and tells the server.
void Win_Synthesis_OpenFor(std::int32_t shopCode);
void Win_CityPurchase_OpenFor(std::int32_t shopCode);

namespace {

constexpr const char* kShopEntranceOptionSprite = V38::kTalkOptionSprite;
constexpr std::int32_t kShopEntranceFallbackOptionW = 200, kShopEntranceFallbackOptionH = 30;
constexpr std::int32_t kCloseOptionText = 20098, kDefaultText = 20077, kNoMoneyText = 20480;
constexpr std::int32_t kBackdropPlane = 394;
constexpr std::int32_t kEntranceHiddenShift = 6000;  // the hidden entrance's place, right of any screen

// Message codes: kInfo is received, the others are sent.
enum : int {
  kLeaveShop = 3072, kOption = 3089, kConfirmA = 3095, kConfirmB = 3096, kCityActionB = 3150,
  kGetCityData = 3164, kQueryA = 3169, kQueryB = 3176, kQueryC = 3187, kQueryD = 3268, kOptionB = 3236,
  kOptionC = 3238, kEntranceRequest = 3158, kBankStoreQuery = 3136, kInfo = 4159,
};

// One row per entrance message: code, kind.
constexpr std::int32_t kEntranceCodes[kShopEntranceKinds][2] = {
    {4048, 1}, {4049, 2}, {4050, 3}, {4065, 4}, {4066, 5}, {4073, 6}, {4125, 7}, {4135, 8}, {4153, 9}, {4167, 10}};

struct EntranceState {
  // Type and shop code from the last message of each kind, indexed by kind 1 to 10; row 0 stays
  // unused. Menus opened from an option can receive a pointer to their row, so the table has to
  // outlive the entrance window.
  std::uint32_t pairs[kShopEntranceKinds + 1][2] = {};
  std::int32_t kind = 0;
  MusicResumeRecord resume{};
  std::int32_t priceContext = 0;
  bool visiting = false;  // an entrance message put the backdrop up; no leave since
};
EntranceState g;
V38::EnterBaseShopMenu* g_window = nullptr;
// A deep red (RGB565 0xA000) with the palette's dark shadow, as a colour word of its own.
constexpr std::uint32_t kHotOptionColour = 0x2800A000u;

std::uint32_t Type() { return g.kind > 0 ? g.pairs[g.kind][0] : 0; }
std::int32_t Code() { return g.kind > 0 ? static_cast<std::int32_t>(g.pairs[g.kind][1]) : 0; }
std::int32_t KindCode(std::int32_t kind) { return static_cast<std::int32_t>(g.pairs[kind][1]); }

void Send4(int code, std::uint32_t value) { Net_SendMessage(0, 0, code, &value, 4, 0); }

void ChatText(std::int32_t textId, std::int32_t number) {
  char line[256];
  Text_FormatSafe(line, sizeof line, Text_GetName(textId), {number});
  if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
}

void CloseEntrance() { Menu_Close(MenuId_ShopEntrance); }

void StartMusic(std::int32_t type) {
  // The record of the interrupted music is kept for Menu_RestoreMusic. If none comes back, the
  // earlier record stays, and a track of 0 or less leaves the shop silent.
  if (const MusicResumeRecord* r = Snd_StopMusic()) g.resume = *r;
  const std::int32_t track = World_GetServiceMusic(type);
  if (track > 0) Snd_PlayMusic(track, 1, nullptr, 1);
}

std::int32_t CityForce(const std::uint8_t* city) { return city != nullptr ? city[4] : 0; }
// The city data starts with the four-byte army id, followed at offset 4 by the force byte that
// CityForce reads.
std::uint32_t CityArmy(const std::uint8_t* city) {
  std::uint32_t id = 0;
  if (city != nullptr) std::memcpy(&id, city, 4);
  return id;
}
bool HasHomeCity() { return World_GetPlayerCityId() > 0 && World_GetPlayerCity() != nullptr; }

// The player must have a home city held by a member force other than the player's own force,
// and lead the army when in one.
bool CityTest() {
  const std::uint8_t* city = World_GetPlayerCity();
  // No home city, or a force that is not a member, fails without a word; the two refusals below
  // explain themselves in the chat.
  if (!HasHomeCity() || !World_IsForceMember(CityForce(city))) return false;
  if (CityForce(city) == World_GetPlayerForce()) {
    Win_Chat_ShowSystemMessageId(20500);
    return false;
  }
  if (World_GetArmyId() != 0 && !World_IsArmyLeader()) {
    Win_Chat_ShowSystemMessageId(20501);
    return false;
  }
  return true;
}

void OnConfirmA(void*, std::int32_t button) {
  // Unlocks the options whatever the button was; AskConfirmation locked them.
  Menu_ClearShopEntrance();
  if (button != 1) return;
  Send4(kConfirmA, 0);
  Win_Chat_ShowSystemMessageId(20257);
}

void OnConfirmB(void*, std::int32_t button) {
  Menu_ClearShopEntrance();
  if (button == 1) Send4(kConfirmB, 0);
}

void OnPriceAnswer(void* context, std::int32_t button) {
  Menu_ClearShopEntrance();
  // The city test is made again, because city, force or army may have changed while the question
  // stood open.
  if (button != 1 || !CityTest()) return;
  // The context is no pointer to data but the shop code of kind 8, packed by ShopEntrance_OnInfo.
  Send4(kCityActionB, static_cast<std::uint32_t>(reinterpret_cast<std::intptr_t>(context)));
  // Looked up again rather than remembered, since the window may have closed while the box was
  // open. OnClose ends the whole visit.
  if (V38::EnterBaseShopMenu* w = Menu_GetShopEntrance()) w->OnClose();
}

void AskConfirmation(std::int32_t textId, FormatArg arg, MessageBoxCallback callback, void* context) {
  char text[256];
  Text_FormatSafe(text, sizeof text, Text_GetName(textId), {arg});
  // Locks the options until the callback runs, so a callback passed here has to call
  // Menu_ClearShopEntrance whatever the button.
  Menu_SetShopEntranceWaiting(1);
  Menu_ShowMessageBox1(text, callback, context, MsgBox_OkCancel, 1);
}

}  // namespace

namespace V38 {

EnterBaseShopMenu::EnterBaseShopMenu() {
  nameLabel.Init();
  greetingLabel.Init();
  optionStyle.Init();
}

std::int32_t EnterBaseShopMenu::OnCreate() {
  wideFrame = 1;
  BuildFrame();
  optionShape = LayOutTalkWindow(faceFrame, portrait, nameLabel, greetingLabel, optionStyle);
  // The labels' own red reads under 3:1 on the frame's slate: the keeper's name stands out in
  // yellow, the greeting reads in white.
  nameLabel.colour = 5;
  greetingLabel.colour = 1;
  if (!Menu_ShapeSize(kShopEntranceOptionSprite, &optionWidth, &optionHeight)) {
    optionWidth = kShopEntranceFallbackOptionW;
    optionHeight = kShopEntranceFallbackOptionH;
  }
  Menu_Close(18);
  Menu_Close(MenuId_EquipItem);
  options_.clear();
  // Has to be set before BuildOptions: ShopEntrance_SetShop fills in the portrait, name and
  // greeting through this pointer, and the layout below measures the first two.
  g_window = this;
  BuildOptions();
  // Added last and outside BuildOptions, so a shop without services still offers a way out.
  AddOption(kCloseOptionText, [this] { OnClose(); });
  // The name beside the portrait, as wide as its text; the greeting under it.
  const ShapeImage* face = portrait.shape >= 0 ? Shape_Get(portrait.shape) : nullptr;
  const std::int32_t pw = face != nullptr ? face->width : 0;
  // A portrait 100 wide puts the name at 155; without one it starts at 55. The greeting shares
  // that left edge.
  nameLabel.x = nameLabel.homeX = 45 + pw + 10;
  nameLabel.width = Text_MeasureWidth(nameText.c_str(), nameLabel.font, 0);
  greetingLabel.x = greetingLabel.homeX = nameLabel.x;
  greetingLabel.y = greetingLabel.homeY = 73 + 22;
  // The player stands and waits while talking: no walk, attack or cast runs on under the shop.
  const GameState* state = State_GetGameState();
  if (SceneObject* own = state != nullptr ? World_FindCharacterObject(state->own.head.id) : nullptr) {
    World_SetAttackOrder(0);
    World_SetCastOrder(0, 0, 0, 0, 0);
    World_SetStateWord(own, charstate::kStand, 0);
  }
  World_ClearSelection();
  return 1;
}

void EnterBaseShopMenu::AddOption(std::int32_t textId, std::function<void()> action) {
  ButtonDesc d;
  d.shape = optionShape;
  d.frames = 2;
  d.soundId = 4;
  d.id = static_cast<std::int32_t>(options_.size()) + 1;
  // Options stand 35 apart from 200 down, so the third is at 270; a 200 wide bar centred on 190
  // starts at 90.
  d.x = 190 - optionWidth / 2;
  d.y = 200 + 35 * static_cast<std::int32_t>(options_.size());
  if (optionShape < 0) {
    d.width = optionWidth;
    d.height = optionHeight;
  }
  Option o;
  o.textId = textId;
  o.action = std::move(action);
  o.button = AddButton(d);
  // A failed button leaves no entry, so the next option takes its place and number.
  if (o.button == nullptr) return;
  const std::size_t i = options_.size();
  options_.push_back(std::move(o));
  // The handlers hold the index, not a reference, because the vector may move its entries as
  // options are added.
  RegisterChild(
      options_.back().button, [this, i](std::uint32_t) { return OnOption(i); },
      [this, i](SceneObject* e, std::int32_t, std::int32_t) { return DrawOption(i, e); });
}

void EnterBaseShopMenu::AddMenuOption(std::int32_t textId, std::int32_t menuId) {
  AddOption(textId, nullptr);
  // AddOption may have added nothing; the text id check keeps the menu id from landing on the
  // option before it.
  if (!options_.empty() && options_.back().textId == textId) options_.back().menuId = menuId;
}

// Makes a choice from code while respecting the wait. The window may be gone when OnOption
// returns, so nothing of it is touched afterwards.
bool EnterBaseShopMenu::Choose(std::size_t i) {
  if (i >= options_.size() || waiting != 0) return false;
  OnOption(i);
  return true;
}

std::int32_t EnterBaseShopMenu::OnOption(std::size_t i) {
  if (i >= options_.size()) return 1;
  const Option o = options_[i];  // the action may close (and delete) this window
  if (o.menuId >= 0) {
    // g outlives the window, so the pair handed to the opened menu stays valid after
    // CloseEntrance.
    const std::int32_t kind = g.kind;
    CloseEntrance();
    // A service whose window does not open would leave the player on the backdrop with no
    // way out: the talk ends as the close option ends it, and the server hears of it.
    if (Menu_Open(o.menuId, kind > 0 ? g.pairs[kind] : nullptr) == nullptr) Menu_LeaveNpcShop();
    return 1;
  }
  if (o.action) o.action();
  return 1;
}

std::int32_t EnterBaseShopMenu::DrawOption(std::size_t i, SceneObject* e) {
  MenuLabel l = optionStyle;
  l.width = optionWidth;
  l.height = optionHeight;
  // The bar is pale, so the caption is black and turns a deep red under the pointer: the
  // palette's own red (colour 2) reads under 3:1 on any face black reads on.
  l.colour = Menu_IsHot(e) ? kHotOptionColour : 9u;
  l.y = optionStyle.y + (Menu_IsPressed(e) ? 2 : 0);
  l.DrawText(e, Text_GetName(options_[i].textId));
  return 1;
}

std::int32_t EnterBaseShopMenu::Draw(std::uint32_t flags) {
  SmallBaseMenu::Draw(flags);
  MenuPicture::DrawChain(&faceFrame, object());
  MenuPicture::DrawChain(&portrait, object());
  nameLabel.DrawText(object(), nameText.c_str());
  greetingLabel.DrawText(object(), greetingText.c_str());
  return 1;
}

std::int32_t EnterBaseShopMenu::OnFrame(std::uint32_t) {
  // Applied on each frame, so code elsewhere just changes the two fields and the controls follow
  // at the next frame. Both have to be 0 for input.
  const bool takesInput = waiting == 0 && hidden == 0;
  SetEnabled(takesInput);
  for (const Option& o : options_) Obj_SetActive(o.button, takesInput ? 1 : 0);
  if (closeButton != nullptr) Obj_SetActive(closeButton, takesInput ? 1 : 0);
  return 1;
}

std::int32_t EnterBaseShopMenu::OnClose() {
  // Closes this window, so callers must not use it afterwards.
  Menu_LeaveNpcShop();
  return 1;
}

void EnterBaseShopMenu::BuildOptions() {
  const std::int32_t kind = g.kind;
  const std::int32_t type = static_cast<std::int32_t>(Type());
  const std::int32_t code = Code();
  // Types without a case keep the title the window already has.
  std::int32_t titleId = title.textId;
  switch (kind) {
    case 1: titleId = type == 0 ? 20137 : type == 1 ? 20026 : type == 5 ? 20711 : type == 7 ? 20256
                                   : type == 13 ? 20255 : titleId; break;
    case 2: titleId = 20120; break;
    case 3: case 4: case 5: titleId = 20043; break;
    case 6: titleId = type == 4 ? 20126 : type == 11 ? 20254 : titleId; break;
    case 7: titleId = 20461; break;
    case 8: titleId = 20495; break;
    case 9: titleId = 20594; break;
    case 10: titleId = 20969; break;
    default: break;
  }
  title.textId = titleId;
  // An unknown shop gets no service options; OnCreate then adds the closing one alone.
  if (ShopEntrance_SetShop(code) == 0) return;
  // These helpers capture values and not the window, because CloseEntrance runs first and may
  // delete it. Mode and option go to the shop hook unchanged.
  auto shop = [code](std::int32_t mode, std::int32_t option) {
    return [=] {
      CloseEntrance();
      g_UpperHooks.showNpcShop(mode, option, code);
    };
  };
  auto service = [code](void (*open)(std::int32_t)) {
    return [=] {
      CloseEntrance();
      open(code);
    };
  };
  auto menus = [kind](std::int32_t first, std::int32_t second, const char* command) {
    return [=] {
      CloseEntrance();
      // Both menus get the same argument: the command text when there is one, otherwise the stored
      // pair. A second id of -1 opens one menu.
      void* arg = command != nullptr ? const_cast<char*>(command) : static_cast<void*>(g.pairs[kind]);
      Menu_Open(first, arg);
      if (second >= 0) Menu_Open(second, arg);
    };
  };
  const std::uint8_t* city = World_GetPlayerCity();
  switch (kind) {
    case 1:
      if (type == 0 || type == 1 || type == 7 || type == 13) {
        AddOption(20022, shop(type, 0));
        AddOption(20023, shop(type, 1));
      } else if (type == 5) {
        AddOption(20022, shop(5, 0));
        AddOption(20023, service(g_UpperHooks.openPickList));
        AddOption(5000048, menus(30, 29, "robot_lvup"));
        AddOption(5000049, menus(28, -1, "robot_rename"));
        AddOption(5000050, menus(27, -1, "robot_life"));
      }
      break;
    case 2:
      AddMenuOption(20121, MenuId_FruitGame);
      AddMenuOption(20122, MenuId_DiceGame);
      break;
    case 3:
      AddOption(20145, service(g_UpperHooks.openNpcService25));
      AddOption(20147, service(g_UpperHooks.openNpcService27));
      AddOption(20486, service(g_UpperHooks.openNpcService28));
      AddOption(20148, service(g_UpperHooks.openNpcService29));
      AddOption(20146, service(g_UpperHooks.openNpcService26));
      AddMenuOption(21043, 31);
      if (State_GetServerMode() != 0) AddOption(5000330, service(g_UpperHooks.openNpcServiceHub));
      if (HasHomeCity())
        AddOption(20413, [code] {
          // 5 is the result that lets the player go on; with another one the entrance stays open.
          if (World_CheckCanFoundArmy(1) != 5) return;
          CloseEntrance();
          g_UpperHooks.openNpcService38(code);
        });
      break;
    case 6:
      if (type == 4) {
        AddOption(20127, [] { Menu_SendShopEntranceOn(); });
        AddOption(20130, [] {
          if (World_GetArmyId() == 0) return;
          // Level 3 or higher is needed, and the refusal names that 3.
          if (World_GetArmyLevel() > 2)
            Menu_SendShopEntranceOff();
          else
            ChatText(20415, 3);
        });
        // The mail forms hide the entrance while they are open and show it again when closed.
        AddOption(21067, [] { g_UpperHooks.openSendMail(); });
        AddOption(21068, [] { g_UpperHooks.openRecvMail(); });
      } else if (type == 11) {
        AddOption(20022, shop(11, 0));
        AddOption(20023, shop(11, 1));
        AddOption(20250, [] {
          const StageRecord* stage = Tbl_GetStageRecord(World_GetPlayerCityId());
          if (stage == nullptr) return;
          AskConfirmation(20429, Text_GetName(stage->name), &OnConfirmA, nullptr);
        });
        AddOption(20251, [] {
          // Level 45 makes 450. The sum is checked and shown here, but the message OnConfirmB
          // sends does not carry it.
          const std::int32_t price = 10 * World_GetPlayerLevel();
          if (static_cast<std::int64_t>(World_GetPlayerMoney()) < price) {
            ChatText(kNoMoneyText, price);
            return;
          }
          AskConfirmation(20430, price, &OnConfirmB, nullptr);
        });
        AddMenuOption(20253, 53);
      }
      break;
    case 7:
      AddOption(20469, [code] {
        CloseEntrance();
        g_UpperHooks.showNpcShopWithTabs(8, 0, code);
      });
      AddOption(20023, shop(8, 1));
      AddOption(20470, [code] {
        // Checked before the entrance closes, so a player short of 500 keeps the talk window.
        if (World_GetPlayerMoney() < 500) {
          ChatText(kNoMoneyText, 500);
          return;
        }
        CloseEntrance();
        Win_Synthesis_OpenFor(code);
      });
      AddOption(5000025, menus(3, 93, nullptr));
      break;
    case 8: {
      // Without a home city this kind offers nothing but the closing option.
      if (!HasHomeCity()) break;
      AddMenuOption(20532, 48);
      AddMenuOption(20705, 49);
      AddMenuOption(20721, 50);
      const std::int32_t force = CityForce(city);
      const bool member = World_IsForceMember(force) != 0;
      // A city held by the player's own member force gets the options of this branch; one held by
      // another member force gets the request that CityTest guards; other cities get neither.
      if (force == World_GetPlayerForce() && member) {
        AddOption(20496, service(&Win_CityPurchase_OpenFor));
        AddOption(20642, [] { Send4(kQueryB, static_cast<std::uint32_t>(KindCode(8))); });
        if (CityArmy(city) != 0 && CityArmy(city) == static_cast<std::uint32_t>(World_GetArmyId())) {
          // Needs army level 5 or higher, and the player's army has to be the one named in the
          // city data.
          if (World_GetArmyLevel() > 4) AddOption(20585, [] { Send4(kQueryA, static_cast<std::uint32_t>(KindCode(8))); });
          AddMenuOption(5000318, 97);
        }
      } else if (member) {
        AddOption(20497, [] {
          if (!CityTest()) return;
          // Locked before sending; ShopEntrance_OnInfo either unlocks the options or puts a
          // question whose answer does.
          Menu_SetShopEntranceWaiting(1);
          Send4(kQueryC, static_cast<std::uint32_t>(World_GetPlayerCharId()));
        });
      }
      AddOption(21381, [] { Send4(kQueryD, static_cast<std::uint32_t>(KindCode(8))); });
      break;
    }
    case 9: {
      AddOption(20595, [] {
        const std::uint32_t p[2] = {static_cast<std::uint32_t>(KindCode(9)), 0};
        Net_SendMessage(0, 0, kEntranceRequest, p, sizeof p, 0);
        Menu_SetShopEntranceWaiting(1);
      });
      bool soulSet = false;
      for (std::int32_t c = 1; c <= 80 && !soulSet; ++c) {
        const SoulSetRecord* r = Tbl_GetSoulSetRecord(c);
        // The scan ends at the first record for the player's city. The mapCode test keeps empty
        // records from matching a city id of 0.
        soulSet = r != nullptr && r->mapCode != 0 && r->mapCode == World_GetPlayerCityId();
      }
      if (soulSet) AddMenuOption(20647, 63);
      break;
    }
    case 10:
      AddMenuOption(20974, 70);
      if (World_IsArmyLeader()) {
        AddMenuOption(20970, 65);
        AddMenuOption(20971, 67);
      }
      AddMenuOption(20972, 69);
      AddMenuOption(21018, 71);
      AddOption(20973, [] { Send4(kOptionB, 0); });
      AddOption(21022, [] {
        Menu_SetShopEntranceWaiting(1);
        Send4(kOptionC, 0);
      });
      break;
    // Kinds 4 and 5 have a title above but no options of their own.
    default:
      break;
  }
}

}  // namespace V38

void* Menu_OpenShopEntrance(void*) {
  Menu_CloseCurrentGroup1();
  Menu_CloseCurrentGroup0();
  Menu_Close(MenuId_NumberEntry);
  Menu_Close(MenuId_ChatRooms);
  Menu_CloseNpcMenu();
  // The window keeps its place in a centred 1024 x 768 layout: a screen 1280 wide gives 45 + 128 =
  // 173, a smaller one 45.
  const std::int32_t x = 45 + std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  const std::int32_t y = 45 + std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  return V38::Open<V38::EnterBaseShopMenu>(x, y);
}

void Menu_CloseShopEntrance(void* menu) {
  if (menu == g_window) g_window = nullptr;
  Menu_CloseV38Window(menu);
}

V38::EnterBaseShopMenu* Menu_GetShopEntrance() {
  // The registry decides whether the window is open; g_window alone is set earlier, during
  // OnCreate.
  return Menu_GetInstance(MenuId_ShopEntrance) != nullptr ? g_window : nullptr;
}

void Menu_ClearShopEntrance() { Menu_SetShopEntranceWaiting(0); }

void Menu_SetShopEntranceWaiting(std::int32_t on) {
  if (V38::EnterBaseShopMenu* w = Menu_GetShopEntrance()) w->waiting = on;
}

void Menu_SetShopEntranceHidden(std::int32_t on) {
  V38::EnterBaseShopMenu* w = Menu_GetShopEntrance();
  const std::int32_t hidden = on != 0 ? 1 : 0;
  // The shift below is relative, so a repeated call must do nothing: 173 goes to 6173 and back,
  // while a second hide would go on to 12173.
  if (w == nullptr || w->hidden == hidden) return;
  w->hidden = hidden;
  // Out of sight with its controls, labels and hit rectangle; back to the same place.
  if (SceneObject* o = w->object())
    Menu_SetPos(o, Menu_GetX(o) + (hidden != 0 ? kEntranceHiddenShift : -kEntranceHiddenShift), Menu_GetY(o));
}

void Menu_RestoreMusic(const MusicResumeRecord* record) {
  const std::int32_t music = Tbl_GetStageMusic(World_GetStageCode());
  if (music >= 0) Snd_MusicFade(3, music, record);
}

void Menu_LeaveNpcShop() {
  // Cleared first, so that Menu_InNpcShopVisit already answers no while the windows below are
  // closing.
  g.visiting = false;
  Menu_ClosePictureMenu();
  g_UpperHooks.setShopTalkNpc(-1, -1);
  Menu_Close(MenuId_ShopEntrance);
  Menu_RestoreMusic(&g.resume);
  Send4(kLeaveShop, 0);
}

bool Menu_InNpcShopVisit() { return g.visiting && Menu_GetInstance(MenuId_FakeMenu) != nullptr; }

void Menu_EscapeNpcShop() {
  Hud_CloseFeatureWindows();
  if (g.visiting) Menu_LeaveNpcShop();  // a window's own close may have ended the visit already
}

void Menu_SendShopEntranceOn() { Send4(kOption, 1); }
void Menu_SendShopEntranceOff() { Send4(kOption, 0); }
void Menu_SendBankStoreClose() { Send4(kBankStoreQuery, static_cast<std::uint32_t>(World_GetPlayerCharId())); }

std::int32_t ShopEntrance_SetShop(std::int32_t code) {
  // Uses g_window and not the getter, because this also runs inside OnCreate. Without a window
  // just the figure changes.
  V38::EnterBaseShopMenu* w = g_window;
  const ShopRecord* shop = code > 0 ? Tbl_GetShopRecord(code) : nullptr;
  if (shop == nullptr || shop->code == 0) {
    // Default face and text; the 0 returned makes BuildOptions leave out the services.
    Menu_SetShopkeeperFigure(11);
    if (w != nullptr) {
      w->portrait.shape = Menu_FaceShape(11);
      w->nameText = Text_GetName(kDefaultText);
      w->greetingText = Text_GetName(kDefaultText);
    }
    return 0;
  }
  // The table counts from 100: 103 picks figure 3, and 100 or less ends up as figure 1.
  Menu_SetShopkeeperFigure(shop->bossShp - 100);
  if (w != nullptr) {
    w->portrait.shape = Menu_FaceShape(shop->bossHead - 100);
    w->nameText = std::string(Text_GetName(shop->bossName)) + ":";
    char wrapped[1024] = {};
    Win_Util_WrapText(wrapped, Text_GetName(shop->bossMsg), 28, sizeof wrapped, 0);
    w->greetingText = wrapped;
  }
  return 1;
}

void ShopEntrance_ShowBackdrop(std::int32_t code) {
  const ShopRecord* shop = code > 0 ? Tbl_GetShopRecord(code) : nullptr;
  if (shop == nullptr || shop->code == 0) {
    Menu_ShowPictureCentred("Spl\\BG_Store.jpg", 1, kBackdropPlane);
    return;
  }
  const std::string file = std::string("Spl\\") + shop->shopBg;
  Menu_ShowPictureCentred(file.c_str(), 1, kBackdropPlane);
}

std::int32_t ShopEntrance_CurrentKind() { return g.kind; }
const std::uint32_t* ShopEntrance_Pair(std::int32_t kind) {
  return kind >= 1 && kind <= kShopEntranceKinds ? g.pairs[kind] : nullptr;
}
void ShopEntrance_Reset() { g = EntranceState{}; }

int ShopEntrance_OnEntrance(const std::uint8_t* payload, int length, int, const MessageHeader* header) {
  std::int32_t kind = 0;
  for (const auto& row : kEntranceCodes)
    if (header != nullptr && row[0] == header->code) kind = row[1];
  if (kind == 0) return 0;
  g.kind = kind;
  // Without exactly the two words nothing is opened and the stored pair stays.
  if (length != 8 || payload == nullptr) return 1;
  std::memcpy(g.pairs[kind], payload, 8);
  const std::int32_t type = static_cast<std::int32_t>(g.pairs[kind][0]);
  const std::int32_t code = KindCode(kind);
  // Kinds 2 and 5 report type 2 for talk and music, whatever type the message carried.
  const bool gambling = kind == 2 || kind == 5;
  g_UpperHooks.setShopTalkNpc(code, gambling ? 2 : type);
  if (kind == 1 || kind == 3 || kind == 7) g_UpperHooks.resetNpcShopLists();
  // Has to come before the window opens: a new backdrop clears the figure, which BuildOptions then
  // sets through ShopEntrance_SetShop.
  ShopEntrance_ShowBackdrop(kind == 4 || kind == 5 ? 0 : code);
  g.visiting = true;
  StartMusic(gambling ? 2 : type);
  // Closed first because title and options are built in OnCreate, so an open window would keep
  // those of the previous shop.
  Menu_Close(MenuId_ShopEntrance);
  Menu_Open(MenuId_ShopEntrance, nullptr);
  if (kind == 8) {
    const std::int32_t city = World_GetPlayerCityId();
    Send4(kGetCityData, static_cast<std::uint32_t>(city));
    const std::uint32_t army = CityArmy(World_GetPlayerCity());
    if (army != 0 && Menu_FindArmyEntry(army) == nullptr) {
      // The placeholder entry makes the next lookup succeed, so the army is requested once and not
      // on each entrance.
      Menu_AddArmyEntry(army, "---", "---");
      Map_RequestArmy(army);
    }
  }
  return 1;
}

int ShopEntrance_OnInfo(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (length != 4 || payload == nullptr) return 0;
  std::uint32_t price;
  std::memcpy(&price, payload, 4);
  void* context = reinterpret_cast<void*>(static_cast<std::intptr_t>(KindCode(8)));
  // A price of 0 skips the money test and asks with another text. A refusal also has to end the
  // wait that the option began.
  if (price > 0 && World_GetPlayerMoney() < price) {
    ChatText(kNoMoneyText, static_cast<std::int32_t>(price));
    Menu_ClearShopEntrance();
    return 1;
  }
  if (price > 0)
    AskConfirmation(20499, price, &OnPriceAnswer, context);
  else
    AskConfirmation(20720, 0, &OnPriceAnswer, context);
  return 1;
}

void ShopEntrance_RegisterHandlers() {
  Menu_SetWindowFunctions(MenuId_ShopEntrance, &Menu_OpenShopEntrance, &Menu_CloseShopEntrance);
  // The ten codes share a handler, which tells them apart by the header's code.
  for (const auto& row : kEntranceCodes) Net_RegisterHandler(row[0], &ShopEntrance_OnEntrance, 1);
  Net_RegisterHandler(kInfo, &ShopEntrance_OnInfo, 1);
}
