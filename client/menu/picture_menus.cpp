// The picture menu and the resurrection window (see picture_menus.h).

#include "client/menu/picture_menus.h"

#include <algorithm>
#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/cooldowns.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

// Runs two windows that the menu registry opens and closes by number: a screen-sized backdrop that
// owns a picture object, and the countdown shown to a dead player. A picture is built first, then
// its handle travels through Menu_Open as the open argument and ends in the window, whose
// destructor destroys it. The figure drawn over the backdrop lives in a shared variable that
// opening a backdrop clears, so it has to be set afterwards. The countdown runs in frames inside
// OnFrame, which also decides when to send a resurrection message without a click.
std::int32_t Assist_IsOptionOn(std::uint32_t bits);
std::int32_t Assist_GetReviveDelay();
void Assist_RequestRevive();

namespace {

constexpr std::uint32_t kModal = 0x100000u;
constexpr std::int32_t kPicturePlane = 394;
constexpr std::int32_t kResurrectCode = 3020, kResurrectItemCode = 3170;
constexpr std::uint32_t kAutoItemOption = 0x400;
constexpr std::int32_t kBagSlots = 200;

std::int32_t g_figure = 0;  // shopkeeper figure shape, 0 none
V38::ResurrectionMenu* g_resurrection = nullptr;

// Margin that centres a layout of the design size: 1280 against 1024 gives 128, and a smaller
// screen such as 800 gives 0 instead of a negative offset.
std::int32_t ScreenOffset(std::int32_t size, std::int32_t design) { return std::max(0, (size - design) / 2); }

// The picture object of a file, placed (or stretched) over the screen; 0 when none was made.
ObjectHandle MakePicture(const char* file, std::int32_t asPicture, std::int32_t plane, bool mayCentre) {
  Menu_ClosePictureMenu();
  const ObjectHandle h = Native_CreateTextObject(0, 0, file, asPicture, plane);
  SceneObject* o = Obj_FromHandle(h);
  if (o == nullptr) return 0;
  std::int32_t w = 0, hgt = 0;
  Native_GetObjectSize(h, &w, &hgt);
  const std::int32_t sw = Gfx_GetScreenWidth(), sh = Gfx_GetScreenHeight();
  // Centring needs no scaling, so it is taken when the picture fits exactly or the screen is at
  // most 1280 x 768. There a larger picture gets a negative position and loses about the same
  // strip on both sides.
  if (mayCentre && ((w == sw && hgt == sh) || (sw <= 1280 && sh <= 768))) {
    Native_MoveTextObject(h, (sw - w) / 2, (sh - hgt) / 2);
    return h;
  }
  w = std::max(w, 1);
  hgt = std::max(hgt, 1);
  if (w != sw || hgt != sh) {
    o->flags |= 0x8000000u;
    // 16.16 fixed point, aimed one pixel past the screen so that the rounded-down quotient leaves
    // no bare edge. A width of 1024 on a 1920 screen gives 1921 * 65536 / 1024 = 122944, a little
    // over the exact 122880.
    o->zoomX = static_cast<std::int32_t>(((static_cast<std::int64_t>(sw) << 16) + 0x10000) / w);
    o->zoomY = mayCentre ? static_cast<std::int32_t>((static_cast<std::int64_t>(sh + 1) << 16) / hgt)
                         : static_cast<std::int32_t>(((static_cast<std::int64_t>(sh) << 16) + 0x10000) / hgt);
  }
  return h;
}

// Takes over the picture h. Once the menu is open its window owns the object; if no instance
// exists afterwards, the handle is destroyed here. A handle of 0 still opens the menu, with
// nothing to destroy later.
SceneObject* OpenWithPicture(ObjectHandle h) {
  SceneObject* opened = Menu_Open(MenuId_FakeMenu, reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)));
  // A refused menu leaves no picture behind.
  if (Menu_GetInstance(MenuId_FakeMenu) == nullptr && h != 0) Native_DestroyObject(h);
  return opened;
}

std::uint32_t ReadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

namespace V38 {

// ---- picture menu ----

FakeMenu::~FakeMenu() {
  // Releases what OnCreate and OnFrame raised; without it the world would stay without input after
  // the backdrop is gone.
  App_ClearStateFlags(kModal);
  if (pictureHandle != 0) Native_DestroyObject(pictureHandle);
}

std::int32_t FakeMenu::OnCreate() {
  App_SetStateFlags(kModal);
  SetSize(Gfx_GetScreenWidth(), Gfx_GetScreenHeight());
  return 1;
}

std::int32_t FakeMenu::OnFrame(std::uint32_t) {
  // Raised again on each frame, so a clear made elsewhere while the backdrop is open lasts no
  // longer than the next frame.
  App_SetStateFlags(kModal);
  return 1;
}

std::int32_t FakeMenu::Draw(std::uint32_t) {
  if (g_figure == 0) return 1;
  figure.shape = g_figure;
  MenuPicture::DrawChain(&figure, object());
  return 1;
}

// ---- resurrection ----

ResurrectionMenu::ResurrectionMenu(std::int32_t seconds) {
  townCaption.Init();
  itemCaption.Init();
  countdownCaption.Init();
  // A value of 0 or less keeps the defaults, 18000 frames and no lock. With 300 the count is 18000
  // and the lock 17400, so the item button waits for the first 600 frames, ten seconds.
  if (seconds > 0) {
    countdown = 60 * seconds;
    lock = 60 * seconds - 600;
  }
}

std::int32_t ResurrectionMenu::OnCreate() {
  SetBackground("Shape\\Menu\\numFrm.SHP", true);
  const std::int32_t sprite = Shape_LookupName("Shape\\Menu\\Btn05_1.SHP");
  ButtonDesc d;
  d.shape = sprite;
  d.frames = 2;
  d.soundId = 4;
  d.x = 23;
  d.y = 61;
  d.id = 1;
  if (sprite < 0) {
    d.width = 70;
    d.height = 24;
  }
  townButton = AddButton(d);
  d.x = 103;
  d.id = 2;
  itemButton = AddButton(d);
  townCaption.textId = 5000124;
  itemCaption.textId = 20162;
  for (MenuLabel* l : {&townCaption, &itemCaption}) {
    l->FitToShape(sprite);
    l->font = 1;
  }
  auto caption = [](MenuLabel* label) {
    return [label](SceneObject* e, std::int32_t, std::int32_t) {
      // Drawn from a copy, because the 2 pixel shift for a pressed button would otherwise add up
      // from draw to draw. The stored label is captured by address, so it has to stay where it is
      // while the buttons exist.
      MenuLabel l = *label;
      l.colour = Menu_IsHot(e) ? 2u : 9u;
      l.y += Menu_IsPressedOrInactive(e) ? 2 : 0;
      l.DrawText(e, Text_GetName(l.textId));
      return 1;
    };
  };
  RegisterChild(townButton, Click(&ResurrectionMenu::OnTown), caption(&townCaption));
  RegisterChild(itemButton, Click(&ResurrectionMenu::OnItem), caption(&itemCaption));
  // Sized to the background picture: the window's own bounds are not set yet here.
  countdownCaption.width = 180;
  countdownCaption.height = 90;
  countdownCaption.FitToShape(Shape_LookupName("Shape\\Menu\\numFrm.SHP"));
  countdownCaption.height -= 20;
  countdownCaption.font = 1;
  countdownCaption.colour = 9;
  return 1;
}

std::int32_t ResurrectionMenu::SecondsLeft() const {
  if (countdown < 0) return 0;
  // 18000 gives 300 and 17999 still gives 300, so the number drops when a whole second has gone:
  // 17940 is the first count to show 299.
  return countdown / 60 + (countdown % 60 != 0 ? 1 : 0);
}

std::int32_t ResurrectionMenu::Draw(std::uint32_t) {
  char text[128];
  Text_FormatSafe(text, sizeof text, Text_GetName(20119), {SecondsLeft()});
  countdownCaption.DrawText(object(), text);
  return 1;
}

std::int32_t ResurrectionMenu::OnTown(std::uint32_t) {
  Menu_SendResurrectRequest();
  Menu_Close(MenuId_Resurrection);
  return 1;
}

std::int32_t ResurrectionMenu::OnItem(std::uint32_t) {
  const std::int32_t slot = Menu_FindResurrectionItem();
  if (slot >= 0) Menu_SendResurrectWithItem(slot);
  // Back with the time left and a fresh item lock, until the server's resurrection closes it.
  std::intptr_t seconds = countdown / 60;
  Menu_Close(MenuId_Resurrection);
  Menu_Open(MenuId_Resurrection, reinterpret_cast<void*>(seconds));
  return 1;
}

std::int32_t ResurrectionMenu::OnFrame(std::uint32_t) {
  // The count runs on to -30 before the client acts, so the window stands at 0 for about half a
  // second and a click in that time still counts.
  if (countdown < -29) {
    OnTown();
    return 1;
  }
  --countdown;
  const std::int32_t slot = Menu_FindResurrectionItem();
  const bool usable = slot >= 0 && !ItemLocked();
  if (itemButton != nullptr) Obj_SetActive(itemButton, usable ? 1 : 0);
  // The option waits until 295 seconds are left, five seconds into a full count; a window opened
  // with a lock waits for that too.
  if (usable && Assist_IsOptionOn(kAutoItemOption) && SecondsLeft() <= 295) {
    Menu_SendResurrectWithItem(slot);
    Menu_Close(MenuId_Resurrection);
    return 1;
  }
  const std::int32_t delay = Assist_GetReviveDelay();
  // Measured against a full count of 300: a delay of 10 fires once 290 seconds or fewer are left.
  if (delay > 0 && Menu_GetInstance(MenuId_Resurrection) != nullptr && SecondsLeft() <= 300 - delay) {
    const std::uint32_t now = Plat_GetTicks();
    // Repeats at most once per 1000 ticks while the window stays open. The unsigned difference
    // survives the tick counter wrapping, and since 0 means no request yet, a tick of 0 is stored
    // as 1.
    if (lastAutoRevive == 0 || now - lastAutoRevive >= 1000) {
      lastAutoRevive = now == 0 ? 1 : now;
      Assist_RequestRevive();
      char text[128];
      Text_FormatSafe(text, sizeof text, os::Big5("達到<=%d秒,復活回城!").c_str(), {300 - delay});
      Win_Chat_ShowColouredMessage(text, 1);
    }
  }
  return 1;
}

}  // namespace V38

void Menu_ShowPictureCentred(const char* file, std::int32_t asPicture, std::int32_t plane) {
  OpenWithPicture(MakePicture(file, asPicture, plane, true));
}

SceneObject* Menu_ShowPictureStretched(const char* file, std::int32_t asPicture, std::int32_t plane) {
  return OpenWithPicture(MakePicture(file, asPicture, plane, false));
}

void* Menu_OpenPictureMenu(void* picture) {
  Menu_ClearShopkeeperFigure();
  auto* w = V38::Make<V38::FakeMenu>(static_cast<ObjectHandle>(reinterpret_cast<std::uintptr_t>(picture)));
  w->plane = kPicturePlane;
  if (w->Show(ScreenOffset(Gfx_GetScreenWidth(), 1024), ScreenOffset(Gfx_GetScreenHeight(), 768)) == 0) {
    w->pictureHandle = 0;  // the caller forgets the picture itself
    V38::DeleteWindow(w);
    return nullptr;
  }
  return w;
}

void Menu_ClosePictureMenuWindow(void* menu) { Menu_CloseV38Window(menu); }

void Menu_SetShopkeeperFigure(std::int32_t n) {
  g_figure = Shape_LookupName("Shape\\store\\Boss100.SHP");
  if (g_figure < 0) {
    g_figure = 0;
    return;
  }
  // With a base shape of 500, n = 3 gives 503, while 0 or a negative n gives 501.
  g_figure += std::max(n, 1);
}
std::int32_t Menu_GetShopkeeperFigure() { return g_figure; }
void Menu_ClearShopkeeperFigure() { g_figure = 0; }

void* Menu_OpenResurrectionMenu(void* seconds) {
  Menu_Close(MenuId_MessageBox);
  Menu_Close(MenuId_NumberEntry);
  auto* w = V38::Make<V38::ResurrectionMenu>(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(seconds)));
  if (w->Show(0, 0) == 0) {
    V38::DeleteWindow(w);
    return nullptr;
  }
  std::int32_t bw = 180, bh = 90;
  Menu_ShapeSize("Shape\\Menu\\numFrm.SHP", &bw, &bh);
  w->SetPos((Gfx_GetScreenWidth() - bw) / 2, (Gfx_GetScreenHeight() - bh) / 2 - 300);
  g_resurrection = w;
  return w;
}

void Menu_CloseResurrectionMenu(void* menu) {
  if (menu == g_resurrection) g_resurrection = nullptr;
  Menu_CloseV38Window(menu);
}

void Menu_OpenResurrection() { Menu_Open(MenuId_Resurrection, nullptr); }
void Menu_CloseResurrection() { Menu_Close(MenuId_Resurrection); }
V38::ResurrectionMenu* Menu_GetResurrectionMenu() {
  return Menu_GetInstance(MenuId_Resurrection) != nullptr ? g_resurrection : nullptr;
}

std::int32_t Menu_FindResurrectionItem() {
  for (std::int32_t slot = 0; slot < kBagSlots; ++slot) {
    const std::int32_t code = World_GetItemIdAt(1, slot);
    if (code <= 0 || World_GetItemCountAt(1, slot) < 1) continue;
    const ItemRecord* r = Tbl_GetItemRecord(code);
    if (r == nullptr || r->resurrect == 0) continue;
    if (Tbl_UseItemCooldown(code, World_GetPlayerCharId(), 0) != 0) continue;
    return slot;
  }
  return -1;
}

void Menu_SendResurrectWithItem(std::int32_t bagSlot) {
  const CarriedItem* item = World_GetBagSlot(bagSlot);
  if (item == nullptr) return;
  // The 26 bytes: item code in 0 to 1, the item's two words in 2 to 9, slot in 10 to 13, character
  // id in 14 to 17, and zeros in 18 to 25. The fields are packed and unaligned, hence memcpy.
  std::uint8_t p[26] = {};
  const std::uint16_t code = static_cast<std::uint16_t>(World_GetItemIdAt(1, bagSlot));
  const std::uint32_t w4 = ReadU32(item->raw + 4), w8 = ReadU32(item->raw + 8);
  const std::uint32_t slot = static_cast<std::uint32_t>(bagSlot);
  const std::uint32_t id = static_cast<std::uint32_t>(World_GetPlayerCharId());
  std::memcpy(p, &code, 2);
  std::memcpy(p + 2, &w4, 4);
  std::memcpy(p + 6, &w8, 4);
  std::memcpy(p + 10, &slot, 4);
  std::memcpy(p + 14, &id, 4);
  Net_SendMessage(0, 0, kResurrectItemCode, p, sizeof p, 0);
}

void Menu_SendResurrectRequest() {
  const std::uint32_t id = static_cast<std::uint32_t>(World_GetPlayerCharId());
  Net_SendMessage(0, 0, kResurrectCode, &id, 4, 0);
}

void Menu_RegisterPictureMenus() {
  Menu_SetWindowFunctions(MenuId_FakeMenu, &Menu_OpenPictureMenu, &Menu_ClosePictureMenuWindow);
  Menu_SetWindowFunctions(MenuId_Resurrection, &Menu_OpenResurrectionMenu, &Menu_CloseResurrectionMenu);
}
