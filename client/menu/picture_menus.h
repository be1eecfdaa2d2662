#pragma once
// Two small V38 windows. The picture menu (menu 77) is a screen-sized window behind the other
// windows that owns one picture object (the shop's backdrop, a pre-game background) and draws
// the shopkeeper figure over it; while it is open the world takes no input (client state
// 0x100000). The resurrection window (menu 78) opens when the player dies: it counts down the
// time left (300 seconds unless told otherwise) and offers resurrection in town or with a
// resurrection item from the bag; when the time is out the client resurrects in town itself.
//
//   Menu_ShowPictureCentred("Spl\\BG_Store.jpg", 1, 394);   // backdrop; closes the previous one
//   Menu_SetShopkeeperFigure(3);                             // figure drawn over it
//   Menu_OpenResurrection();                                 // the player died
// Main thread only.

#include <cstdint>

#include "client/menu/kit/v38_window.h"
#include "engine/objects/scene_object.h"

inline constexpr std::int32_t MenuId_Resurrection = 78;

namespace V38 {

class FakeMenu : public MenuMsgMapping {
 public:
  explicit FakeMenu(ObjectHandle picture) : pictureHandle(picture) {}
  ~FakeMenu() override;
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  MenuPicture figure;
  ObjectHandle pictureHandle = 0;
};

class ResurrectionMenu : public MenuMsgMapping {
 public:
  explicit ResurrectionMenu(std::int32_t seconds);
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  std::int32_t OnTown(std::uint32_t flags = 0);
  std::int32_t OnItem(std::uint32_t flags = 0);
  // Seconds left, rounded up (0 once the count is negative).
  std::int32_t SecondsLeft() const;
  bool ItemLocked() const { return lock != 0 && countdown > lock; }

  SceneObject* townButton = nullptr;
  SceneObject* itemButton = nullptr;
  MenuLabel townCaption, itemCaption, countdownCaption;
  std::int32_t countdown = 18000;  // frames, 60 to a second
  std::int32_t lock = 0;           // frames; the item button waits while the count is above it
  std::uint32_t lastAutoRevive = 0;
  bool autoReviveDone = false;
};

}  // namespace V38

// ---- picture menu ----
// The picture (a file loaded as a picture, or a bank shape when asPicture is 0) as an object at
// (0, 0) on the plane behind a new menu 77: centred when it has the screen's size or the screen
// is at most 1280 x 768, otherwise stretched to the screen.
void Menu_ShowPictureCentred(const char* file, std::int32_t asPicture, std::int32_t plane);
// The same, always stretched to the screen; what Menu_Open(77) returned.
SceneObject* Menu_ShowPictureStretched(const char* file, std::int32_t asPicture, std::int32_t plane);
void* Menu_OpenPictureMenu(void* pictureHandle);
void Menu_ClosePictureMenuWindow(void* menu);
// The shape of "Shape\store\Boss100.SHP" plus max(n, 1); 0 clears (opening menu 77 clears too).
void Menu_SetShopkeeperFigure(std::int32_t n);
std::int32_t Menu_GetShopkeeperFigure();
void Menu_ClearShopkeeperFigure();

// ---- resurrection ----
void* Menu_OpenResurrectionMenu(void* seconds);  // the argument: the seconds as an integer
void Menu_CloseResurrectionMenu(void* menu);
void Menu_OpenResurrection();
void Menu_CloseResurrection();
V38::ResurrectionMenu* Menu_GetResurrectionMenu();
// The first bag slot (0..199) holding a resurrection item whose cooldown is not running; -1.
std::int32_t Menu_FindResurrectionItem();
// 3170 for the bag slot's item (own character id, the item's two words at offsets 4 and 8).
void Menu_SendResurrectWithItem(std::int32_t bagSlot);
void Menu_SendResurrectRequest();
// The open and close functions of menus 77 and 78 (from the V38 registration at boot).
void Menu_RegisterPictureMenus();
