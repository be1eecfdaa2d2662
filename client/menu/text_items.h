#pragma once
// Small pieces the V38 windows share: a moving text item (ITEM_TEXT) with its position
// interface (Moveable) and a straight-line mover, the player's data as windows read it, the
// common dialogs opened with their usual settings, the drag state's fields, and the mouse
// movement between frames.
//
//   V38::ITEM_TEXT news;                          // a line sliding from x 400 to x 0
//   news.SetText("...");
//   news.Place(400, 0, 10, 10, 2.0f);
//   while (news.Step() == 0) draw(news.GetX(), news.GetY());   // 1 on arrival, -1 when idle
// Main thread only.

#include <cstdint>

#include "client/menu/kit/message_box.h"
#include "client/menu/number_entry.h"

namespace V38 {

class Moveable {
 public:
  virtual ~Moveable() = default;
  virtual float GetX() = 0;
  virtual float GetY() = 0;
  virtual float GetZ() = 0;
  virtual void SetX(float v) = 0;
  virtual void SetY(float v) = 0;
  virtual void SetZ(float v) = 0;
  virtual void OnArrived(std::int32_t flag) = 0;
};

struct LinearMover {
  Moveable* object = nullptr;
  float stepX = 0, stepY = 0, stepZ = 0;
  float targetX = 0, targetY = 0, targetZ = 0;
  std::int32_t active = 0;

  // Active toward the target at `speed` per frame; inactive when there is no object or it
  // already stands there.
  void Start(Moveable* moved, float x, float y, float z, float speed);
  // -1 inactive; 1 when this step arrived (OnArrived(1) called); 0 otherwise.
  std::int32_t Step();
};

class ITEM_TEXT : public Moveable {
 public:
  static constexpr std::size_t kTextBytes = 512;
  ITEM_TEXT() = default;
  ITEM_TEXT(const ITEM_TEXT& other);
  ITEM_TEXT& operator=(const ITEM_TEXT& other);

  float GetX() override { return x; }
  float GetY() override { return y; }
  float GetZ() override { return z; }
  void SetX(float v) override { x = v; }
  void SetY(float v) override { y = v; }
  void SetZ(float v) override { z = v; }
  void OnArrived(std::int32_t) override {}

  // Copies at most 510 bytes, cut on a character boundary.
  void SetText(const char* t);
  void Place(float startX, float endX, float startY, float endY, float speed);
  std::int32_t Step();

  char text[kTextBytes] = {};
  float x = 0, y = 0, z = 0;
  LinearMover mover;
};

struct MouseTracker {
  std::int32_t prevX = -1, prevY = -1, curX = -1, curY = -1, diffX = 0, diffY = 0;
  void Update();
};

}  // namespace V38

// ---- the player's data ----
const char* Menu_PlayerName();
std::int32_t Menu_PlayerCharId();
std::uint32_t Menu_PlayerMoney();
void Menu_SetPlayerMoney(std::uint32_t amount);
std::int32_t Menu_PlayerBankMoney();
std::int32_t Menu_PlayerBankValue();
// The first word of the bank block (0, and nothing set, when the block is missing).
std::uint32_t Menu_BankedMoney();
void Menu_SetBankedMoney(std::uint32_t amount);

// ---- dialog openers ----
SceneObject* Menu_ShowMessageBox(std::int32_t needsConnection, const char* text, MessageBoxCallback callback,
                                 void* context, std::int32_t kind, std::int32_t colour);
SceneObject* Menu_ShowMessageBox0(const char* text, MessageBoxCallback callback, void* context, std::int32_t kind,
                                  std::int32_t colour);
SceneObject* Menu_ShowMessageBox1(const char* text, MessageBoxCallback callback, void* context, std::int32_t kind,
                                  std::int32_t colour);
SceneObject* Menu_ShowNumberEntry(std::int32_t ownerMenu, std::int32_t minimum, std::int32_t maximum,
                                  std::int32_t initial, NumberEntryCallback callback, void* context);
void Menu_CloseMessageBox();
void Menu_CloseNumberEntry();
// The answer words the openers hand to the dialogs.
std::int32_t Menu_DialogResult();
std::int32_t Menu_DialogValue();

// ---- drag state ----
std::int32_t Menu_GetDragKind();
std::int32_t Menu_GetDragSource();
std::int32_t Menu_GetDragSlot();
std::int32_t Menu_GetDragId();
std::int32_t Menu_GetDragExtra();
void Menu_BeginDrag(std::int32_t kind, std::int32_t source, std::int32_t slot, std::int32_t id, std::int32_t extra);
void Menu_EndDrag();
