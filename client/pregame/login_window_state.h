#pragma once
// The login window's own record and the pieces the login window and the line pop-up share
// (internal to client/pregame). One login window per process, so one record.

#include <cstdint>
#include <vector>

#include "client/menu/kit/control_desc.h"
#include "client/pregame/login.h"
#include "client/pregame/pregame_messages.h"

struct EditGroup;

// A window or control known by its object handle (null once it is gone).
struct LoginRef {
  ObjectHandle handle = 0;
};
SceneObject* Login_RefObject(const LoginRef& r);
LoginRef Login_MakeRef(SceneObject* o);

struct LoginRow {
  char text[32] = {};
  bool disabled = false;
};

struct LoginWindowState {
  LoginRef window;
  std::uint32_t serial = static_cast<std::uint32_t>(-1);
  std::int32_t selectedServer = -1;
  std::int32_t page = 1;
  std::int32_t listPosition = 0;
  bool remember = false;
  LoginRef box;
  bool boxOpen = false;
  std::int32_t boxAnswer = 0;
  LoginRef popup;
  std::int32_t popupResult = 0;  // 0 open, 1 line chosen, 2 cancelled
  std::int32_t chosenLine = 1;
  bool firstFrame = false;
  std::int32_t slotCounter = 0;
  std::int32_t fetchSlot = 0;
  bool foundCharacter = false;
  bool handedOver = false;
  std::int32_t frameShape = -1;
  std::uint8_t savedReply[pregame::kLoginResultBytes] = {};
  EditGroup* editGroup = nullptr;
  std::vector<LoginRow> rows;
};
LoginWindowState& Login_State();

// The window's draw pass (login_cells.cpp).
void Login_DrawWindow(SceneObject* window);

// Drawing helpers of the login screens: positions relative to the 1024 x 768 design origin,
// shapes by bank name (a missing one draws nothing), darkening boxes and texts clipped to their
// boxes.
namespace logindraw {
std::int32_t ScreenWidth();
std::int32_t ScreenHeight();
std::int32_t OriginX();
std::int32_t OriginY();
bool FrameSize(std::int32_t shape, std::int32_t* w, std::int32_t* h);
void DrawShape(const char* file, std::int32_t x, std::int32_t y, std::int32_t plane, std::uint32_t flags = 0,
               std::uint32_t effect = 0);
void DarkBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane,
             std::uint32_t level);
void TextIn(std::int32_t cls, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text,
            std::int32_t plane, std::uint32_t colour, bool centred);
}  // namespace logindraw

// The pop-up's side: close it at once (controls and window), or start its slide-out.
void Login_ClosePopupNow(SceneObject* popup);
void Login_StartPopupSlideOut(SceneObject* popup);
// Closes whatever pop-up is open (also one opened without the login window).
void Login_CloseOpenPopup();

// A button of the login window or the line pop-up with the click sound (a plain one without),
// its sprite's two frames, and the given size, or with `sizeFromSprite` its sprite's size when
// the game has the sprite.
SceneObject* Login_AddButton(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                             std::int32_t id, const char* sprite, bool plain, ElementCallback callback,
                             bool sizeFromSprite);
