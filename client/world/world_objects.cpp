// Small world services (see world_objects.h).

#include "client/world/world_objects.h"

#include <cstdlib>
#include <cstring>

#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/game_state_access.h"
#include "client/world/world_camera.h"
#include "engine/draw/draw.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_bank.h"

namespace {

// Gives the world, the HUD and the scripts a few separate helpers: view centring, drawing planes,
// a countdown and friend-list rows. Both centring entry points turn their target into an origin
// and hand it to CenterOn, which reads the present origin, picks the next one and writes it back
// under the same floor-stage test. The countdown functions share g_idle: two of them arm it,
// Native_StepCountdown runs it down and Native_IsCountdownExpired reads the flag that step leaves
// behind.
constexpr std::int32_t kIdleUnit = 3600;  // a minute of calls at 60 a second
constexpr std::int32_t kExpired = 8192;
constexpr std::int32_t kTextPartnerNoName = 21374, kTextNoPartner = 21371;
constexpr std::size_t kPartnerNameAt = 9;

// The flag is kept apart from the count, because a count of 0 also describes a timer that was
// never armed.
struct WorldObjectsIdle {
  std::int32_t countdown = 0;
  bool elapsed = false;
};
WorldObjectsIdle g_idle;

bool FloorStage() { return (ClientStateFlags & client_state::kFreeCamera) != 0; }

// The view's origin as the centring measures it: the floor view's camera on a floor stage,
// the engine camera's top-left corner elsewhere.
void Origin(std::int32_t* x, std::int32_t* y) {
  if (FloorStage()) {
    *x = Win_View_GetCameraX();
    *y = Win_View_GetCameraY();
  } else {
    *x = Gfx_GetCameraX();
    *y = Gfx_GetCameraY();
  }
}

// Moves the view's origin to (x, y): a scroll of the floor view, the engine camera elsewhere.
void MoveOrigin(std::int32_t ox, std::int32_t oy, std::int32_t x, std::int32_t y) {
  if (FloorStage()) {
    // The floor view takes a relative scroll, so the origin passed in must be the one it has now.
    Win_View_ScrollBy(x - ox, y - oy);
    Win_View_ApplyScroll();
  } else {
    Gfx_SetCamera(x, y);
  }
}

std::int32_t CenterOn(std::int32_t tx, std::int32_t ty, std::int32_t flags) {
  std::int32_t ox = 0, oy = 0;
  Origin(&ox, &oy);
  // A jump moves the view even when it is already there, and reports arrival at once.
  if (flags & 0x01) {
    MoveOrigin(ox, oy, tx, ty);
    return 1;
  }
  if (ox == tx && oy == ty) return 1;
  const auto word = static_cast<std::uint32_t>(flags);
  // Flags 0x00140002 give speed 20 with the move-toward step; plain 0x02 gives speed 12. The
  // unsigned shift keeps a set top bit from making the speed negative.
  const std::int32_t speed = word > 0xFFFFu ? static_cast<std::int32_t>(word >> 16) : 12;
  std::int32_t nx = ox, ny = oy;
  // The two step functions take speed and the value 4 in opposite order.
  if (flags & 0x02) Obj_MoveToward(ox, oy, tx, ty, speed, 4, &nx, &ny);
  else Obj_StepToward(ox, oy, tx, ty, 4, speed, &nx, &ny);
  MoveOrigin(ox, oy, nx, ny);
  return nx == tx && ny == ty ? 1 : 0;
}

}  // namespace

SceneObject* World_CreateObjectIfFree(std::int32_t x, std::int32_t y, std::int32_t definition, std::int32_t parent,
                                      std::int32_t limit) {
  if (Obj_GetCount() >= limit) return nullptr;
  return Obj_Create(x, y, definition, parent);
}

std::int32_t World_PlaneOfY(std::int32_t y) {
  // With y equal to the camera's y, p is 4328 / 16 = 270 and the plane 276. The clamps join
  // without a gap, since p = 4 gives 10 and p = 373 gives 379.
  const std::int32_t p = (y - Win_View_GetCameraY() + 4328) / 16;
  if (p <= 3) return 10;
  if (p > 373) return 379;
  return p + 6;
}

std::int32_t World_ProjectOffset(std::int32_t base, std::int32_t scale, std::int32_t a, std::int32_t b,
                                 std::int32_t c, std::int32_t d) {
  // The 64-bit sums keep the products from overflowing. Base 100, scale 0x8000, a 10, b 0, c 20, d
  // 40 give first 30 and second 65, so 100 + 15 - 32 - 30 = 53.
  const std::int64_t first = std::int64_t{d} / 2 + a - b;
  const std::int64_t second = std::int64_t{a} / 2 + c + d - b;
  const std::int64_t v = base + ((first * scale) >> 16) - ((second * scale) >> 16) - first;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::int32_t World_CenterCamera(SceneObject* object, std::int32_t flags) {
  // Without an object there is nothing to wait for, so the view counts as arrived.
  if (object == nullptr) return 1;
  std::int32_t hotX = 0, hotY = 0, width = 0, height = 0;
  // A negative shape id leaves the height 0, and the view then aims at the object's own y.
  if (object->shapeId >= 0) Shape_GetInfo(object->shapeId, &hotX, &hotY, &width, &height);
  if (FloorStage()) return CenterOn(object->x, object->y - height / 2, flags);
  // The origin here is the screen's corner: on an 800 by 600 screen, an object at (1000, 900) with
  // height 80 gives (600, 560).
  return CenterOn(object->x - Gfx_GetScreenWidth() / 2, object->y - Gfx_GetScreenHeight() / 2 - height / 2, flags);
}

std::int32_t World_CenterCameraAt(std::int32_t x, std::int32_t y, std::int32_t flags) {
  if (FloorStage()) return CenterOn(x, y, flags);
  return CenterOn(x - Gfx_GetScreenWidth() / 2, y - Gfx_GetScreenHeight() / 2, flags);
}

void World_ResetIdleTimer() {
  g_idle.countdown = (30 + std::rand() % 90) * kIdleUnit;
  g_idle.elapsed = false;
}

void World_RearmScriptTimer() {
  g_idle.countdown = (40 + std::rand() % 20) * kIdleUnit;
  g_idle.elapsed = false;
}

std::int32_t World_GetIdleCountdown() { return g_idle.countdown; }

std::int32_t Native_StepCountdown() {
  // The flag is set on the step from 1 to 0 and stays set until the timer is armed again.
  if (g_idle.countdown > 0 && --g_idle.countdown == 0) g_idle.elapsed = true;
  return g_idle.countdown;
}

std::int32_t Native_IsCountdownExpired() { return g_idle.elapsed ? kExpired : 0; }

std::int32_t World_GetFriendRowId(std::int32_t row) {
  if (row == 0) {
    const GameState* gs = State_GetGameState();
    return gs != nullptr ? gs->own.partnerId : 0;
  }
  return row >= 1 && row <= 80 ? World_GetFriendId(row - 1) : 0;
}

const char* World_GetFriendRowName(std::int32_t row) {
  if (row != 0) return row >= 1 && row <= 80 ? World_GetFriendName(row - 1) : "";
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || gs->own.partnerId == 0) return Text_GetName(kTextNoPartner);
  // The static buffer outlives the call, but the next partner lookup overwrites it. Its extra byte
  // ends a name that fills the whole field.
  static char name[sizeof gs->partner - kPartnerNameAt + 1];
  std::memcpy(name, gs->partner + kPartnerNameAt, sizeof gs->partner - kPartnerNameAt);
  name[sizeof name - 1] = '\0';
  return name[0] != '\0' ? name : Text_GetName(kTextPartnerNoName);
}

std::int32_t World_GetFriendRowValue(std::int32_t row) {
  if (row != 0) return row >= 1 && row <= 80 ? World_GetFriendWord(row - 1) : 0;
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  std::uint16_t v = 0;
  std::memcpy(&v, gs->partner + 2, 2);
  return v;
}
