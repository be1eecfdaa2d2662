// The shortcut window, menu 23 (see auction_forms.h).

#include <cstdint>

#include "client/forms/auction_forms.h"
#include "client/forms/form_questions.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/eight_gates_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"

namespace {

struct GuidePosition {
  std::int32_t x, y;
  const char* sprite;
  std::int32_t tip;
};
constexpr GuidePosition kGuidePositions[10] = {
    {6, 5, "Shape\\Menu\\newmenusp01.SHP", 20839},     {40, 5, "Shape\\Menu\\newmenuts01.SHP", 21177},
    {74, 5, "Shape\\Menu\\newmenuds01.SHP", 24501},    {108, 5, "Shape\\Menu\\newmenucs01.SHP", 5000115},
    {142, 5, "Shape\\Menu\\newmenubt01.SHP", 5005309}, {6, 41, "Shape\\Menu\\newmenuoh01.SHP", 21491},
    {40, 41, "Shape\\Menu\\newmenufs01.SHP", 5005115}, {74, 41, "Shape\\Menu\\newmenufam01.SHP", 5000413},
    {108, 41, "Shape\\Menu\\newmenuks01.SHP", 5005418}, {142, 41, "Shape\\Menu\\newmenulb01.SHP", 5005498},
};

constexpr const char* kGuideBoard = "Shape\\Menu\\newmenu02.SHP";
constexpr std::int32_t kGuideMenuNpcShop = 18, kGuideMenuEightGates = 100;
constexpr std::int32_t kGuideGateItems[2] = {26117, 26126};

void GuideToggle(std::int32_t menu, void* argument) {
  if (Menu_Get(menu) != nullptr)
    Menu_Close(menu);
  else
    Menu_Open(menu, argument);
}

void GuideGateAnswer(void*, std::int32_t button) {
  if (button != 1) return;
  std::int32_t held = 0;
  for (std::int32_t code : kGuideGateItems) held += World_CountBagItem(code);
  if (held <= 0) {
    Win_Chat_ShowSystemMessageId(20555);
    return;
  }
  Auction_Send(Auction_EncodeUseSpecialItem());
}

void GuideEightGatesCheck() {
  const OwnCharacter* own = World_GetOwnCharacter();
  if (own == nullptr) return;
  const std::uint16_t level = own->level;
  const bool opened = World_GetEightGatesLevel(1, 0) == 0xFF || World_GetEightGatesFlag() != 0;
  if (level >= 140 && opened) {
    GuideToggle(kGuideMenuEightGates, nullptr);
    return;
  }
  if (opened) {
    Win_Chat_ShowSystemMessageId(5005085);
    return;
  }
  Win_Chat_ShowSystemMessageId(5005084);
  const char* question = Text_GetName(5000409);
  Dlg_ShowMessage(3, 1, question != nullptr ? question : "", nullptr, &GuideGateAnswer, -1);
  Menu_Open(kGuideMenuEightGates, nullptr);
}

}  // namespace

void Form_AuctionGuideCommand(std::int32_t command) {
  static std::int32_t zero = 0;
  // The mall's open argument is its mode as a value (1 the score shop), not a pointer to it.
  static void* const mallItems = nullptr;
  static void* const mallScores = reinterpret_cast<void*>(std::intptr_t{1});
  switch (command) {
    case 0:
      Menu_Close(MenuId_Auction);
      GuideToggle(MenuId_ItemMall, mallItems);
      break;
    case 1:
      Menu_Close(MenuId_ItemMall);
      GuideToggle(MenuId_Auction, &zero);
      break;
    case 2:
      Menu_Close(MenuId_Auction);
      GuideToggle(MenuId_ItemMall, mallScores);
      break;
    case 3: {
      // The NPC shop with the equipment item window beside it; the item window comes only with
      // the shop, so a shop that cannot open leaves both shut.
      static std::int32_t shopArgument[3] = {15, 0, 0};
      if (Menu_Get(kGuideMenuNpcShop) != nullptr) {
        Menu_Close(kGuideMenuNpcShop);
      } else if (Menu_Open(kGuideMenuNpcShop, shopArgument) != nullptr) {
        static TradeSideRequest itemWindowRequest{};
        Menu_Open(MenuId_EquipItem, &itemWindowRequest);
      }
      break;
    }
    case 5: GuideEightGatesCheck(); break;
    case 6: GuideToggle(104, &zero); break;
    case 7: GuideToggle(98, &zero); break;
    case 8: GuideToggle(109, &zero); break;
    case 9: GuideToggle(110, &zero); break;
    default: break;
  }
  Menu_Close(MenuId_AuctionGuide);
}

void hForm_AuctionGuide::OnShown() {
  const std::int32_t first = Auction_PointsMode() ? 0 : 2;
  const char* caption = Text_GetName(1);
  for (std::int32_t n = 0; first + n <= 9; ++n) {
    const GuidePosition& p = kGuidePositions[n];
    auto* b = new hButton(this);
    b->Create(p.x, p.y, p.sprite, 2);
    b->id = first + n;
    b->SetCaption(caption != nullptr ? caption : "");
    buttons_[n] = b;
  }
}

void hForm_AuctionGuide::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message == kFormButton) Form_AuctionGuideCommand(static_cast<std::int32_t>(wparam));
}

void hForm_AuctionGuide::OnCloseKey() {
  Menu_Close(MenuId_AuctionGuide);
}

void hForm_AuctionGuide::Paint() {
  DrawShapeByName(0, 0, kGuideBoard);
  SceneObject* w = window();
  if (w != nullptr)
    for (std::int32_t n = 0; n < 10; ++n) {
      hButton* b = buttons_[n];
      if (b == nullptr || b->object() == nullptr || Menu_IsHot(b->object()) == 0) continue;
      const GuidePosition& p = kGuidePositions[n];
      // Every tip hangs above the window, over its icon's column: the window lies above the tips'
      // plane, and a lower row's tip at its own row would fall on the window's picture, unseen.
      Hud_ShowTextIdAbove(w->x + p.x + 14, w->y + kGuidePositions[0].y - 4, 34, p.tip);
    }
  hForm::Paint();
}

void* Form_OpenAuctionGuide(void*) {
  auto* form = new hForm_AuctionGuide();
  // The window is the size of the picture its Paint draws, which holds the two rows of buttons
  // (the last ones end at 174, 73).
  std::int32_t width = 180, height = 76;
  Menu_ShapeSize(kGuideBoard, &width, &height);
  // Above the ordinary form plane, over the status bar.
  SceneObject* w = Form_OpenPlaced(form, {.x = 750, .y = 658, .width = width, .height = height});
  if (w != nullptr) w->plane = 400;
  return w;
}
