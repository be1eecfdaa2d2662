// The world's pointer object and the player's clicks (see world_cursor.h).

#include "client/world/world_cursor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/cooldowns.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/character_objects.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/hot_keys.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_calls.h"
#include "client/world/walk_grid.h"
#include "client/world/world.h"
#include "client/world/world_camera.h"
#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"
#include "client/world/world_services.h"
#include "client/world/world_objects.h"
#include "client/tables/item_table.h"
#include "client/tables/state_helpers.h"
#include "engine/draw/draw.h"
#include "engine/draw/ground_projection.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_names.h"

namespace {

// Client state bits the pointer reads.
constexpr std::uint32_t kStateFreeCamera = 0x4000;       // the stage shows the world floor
constexpr std::uint32_t kStateEntering = 0x20000;        // the world is being entered
constexpr std::uint32_t kWorldCursorStateModal = 0x100000;          // a modal interaction holds input
constexpr std::uint32_t kWorldCursorStateControlHeld = 0x1000000;   // a control holds the mouse
constexpr std::uint32_t kStatePointerHidden = 0x4000000;
constexpr std::uint32_t kWorldCursorStateTransition = 0x80000000u;

constexpr std::int32_t kScriptPointer = 10;
constexpr std::int32_t kScriptSkill = 15;
constexpr std::uint32_t kKeepAliveMs = 5000;
constexpr std::int32_t kKeepAliveFlags = 0x2000000;
constexpr std::int32_t kKeyHandlingFlags = 4096;
constexpr std::int32_t kTextFollow = 24172;
constexpr std::int32_t kTextNoPartyTarget = 21354;
constexpr std::int32_t kHighlight = 0x800;          // display flag of the character under the cursor
// Tested against the first data word of the object under the cursor in GroundFrame, where it
// suppresses the hostile and talk cursors.
constexpr std::uint32_t kNotTargeted = 0x8000000u;  // object state-data bit: never a cursor target

// Cursor sets: first frame offset, frame count, delay in frames.
struct CursorSet {
  std::int32_t first, count, delay;
};
// Frames follow one another in a single shape file: set 0 covers 4 to 7, set 2 covers 0 to 3, set
// 5 covers 22 to 27. GroundFrame takes 0 for a hostile target, 1 for an armed skill, 2 while
// holding, 3 for someone to talk to, 4 and 5 for an area skill in and out of range.
constexpr CursorSet kSets[6] = {{4, 4, 6}, {8, 4, 6}, {0, 4, 6}, {12, 4, 10}, {16, 6, 8}, {22, 6, 8}};
// 16.16 scales for area kinds 1 to 8, running from 0x8000 (half size) to 0x2C000 (2.75 times).
// Hud_AreaCursorScale indexes them with the kind minus one.
constexpr std::int32_t kAreaScales[8] = {0x8000, 0xE000, 0x12000, 0x16000, 0x1C000, 0x22000, 0x26000, 0x2C000};

// One animation is shared by all cursor sets, so changing the set restarts it. The name bar and
// mark counters run beside it and are not touched by a set change.
struct Animation {
  std::int32_t set = 0, frame = 0, delay = 0;
  std::int32_t nameBarFrame = 0, nameBarDelay = 0;
  std::int32_t markFrame = 0, markDelay = 0;
};

// State kept between frames. The window and character fields are found anew each frame, while the
// hold, zoom and animation fields carry over; World_ResetCursor puts everything back to these
// defaults.
struct CursorModule {
  ObjectHandle pointer = 0;
  ObjectHandle window = 0;
  std::int32_t characterId = 0;
  ObjectHandle character = 0;
  // Kept past the frame so that the next one can take the highlight flag off the same object.
  ObjectHandle highlighted = 0;  // the object that carries the highlight this frame
  // Set from outside through World_SetCursorTagTarget and not cleared by the frame. The click code
  // uses it when no character lies under the pointer.
  std::int32_t tagId = 0;
  // The mouse's ground point, except in a frame where hold-to-move takes a step: then it is that
  // step's goal.
  std::int32_t worldX = 0, worldY = 0;
  // Hold-to-move.
  bool hold = false;
  std::uint32_t pressTick = 0;
  bool pressed = false;  // the left button went down over the world and is still down
  std::int32_t lastDirection = 0;
  // counter holds the frames until the next regular step, interval is its reload value, and
  // countdown holds the frames before a change of direction may force an early step.
  std::int32_t counter = 0, interval = 30, countdown = 30;
  // In world units: 768 is 12 cells of 64.
  std::int32_t stepLength = 768;
  std::int32_t speed = 0;
  // Zoom drag.
  bool zoom = false;
  std::int32_t zoomStartY = 0, zoomFrames = 0;
  std::int32_t pointerScript = kScriptPointer;
  bool dragShape = false;  // the held thing is drawn instead of the pointer this frame
  // Lasts for one frame: the frame reads it and clears it, so a caller that wants the cursor
  // frozen for longer sets it every frame.
  bool freeze = false;
  std::int32_t clickLock = 0;  // frames in which left clicks on the world do nothing
  std::uint32_t lastKeepAlive = 0;
  bool entering = false;  // the keep-alive's 5 s count from when the entry began
  Animation anim;
};

CursorModule& WorldCursorM() {
  static CursorModule m;
  return m;
}

bool InWorldScene() {
  const std::int32_t scene = World_GetSceneState().currentScene;
  return scene >= 1 && scene <= 949;
}
bool KeyDown(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return Plat_IsKeyDown(a) || Plat_IsKeyDown(b) || Plat_IsKeyDown(c);
}
bool ShiftHeld() { return KeyDown(os::VK_LSHIFT, os::VK_RSHIFT, os::VK_SHIFT); }
bool AltHeld() { return KeyDown(os::VK_LMENU, os::VK_RMENU, os::VK_MENU); }
bool LeftAltHeld() { return Plat_IsKeyDown(os::VK_LMENU) != 0; }

std::int32_t CameraX() { return Gfx_GetCameraX(); }
std::int32_t CameraY() { return Gfx_GetCameraY(); }
// Mouse positions include the engine camera's origin; taking it off gives the screen position that
// the HUD line and the view rows are measured in.
std::int32_t ScreenX() { return g_InputState.mouseX - CameraX(); }
std::int32_t ScreenY() { return g_InputState.mouseY - CameraY(); }
// First screen row that shows ground. Without a world floor no rows are set aside for a horizon
// and the answer is 0.
std::int32_t ViewTop() {
  const ViewRecord* v = Win_View_GetRecord();
  return StateFlag(kStateFreeCamera) && v != nullptr ? v->firstRow : 0;
}

bool WorldCursorIsPlayerId(std::int32_t id) { return id > 0 && id <= 7200000; }

// Reads a 32-bit value at a raw byte offset into the game state, 0 when there is none. The offsets
// used are odd, hence memcpy and not a pointer cast; they depend on the exact layout of GameState,
// so a field added before them shifts what is read.
std::int32_t SideWord(std::size_t offset) {
  std::int32_t v = 0;
  if (const GameState* s = State_GetGameState()) std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(s) + offset, 4);
  return v;
}
// The relation test of a click (kind 0, a hostile act) with the forced-order modifier.
bool Hostile(SceneObject* own, SceneObject* target) {
  // A missing object counts as not hostile, so callers may pass the result of Own() or a handle
  // lookup without testing it.
  if (own == nullptr || target == nullptr) return false;
  return Tbl_CheckRelation(World_GetCharacterInfo(own), World_GetCharacterInfo(target), 0,
                           SideWord(115659) | World_GetOrderModifier(), SideWord(115663), World_GetStageCode()) != 0;
}

// A countdown of 1 already counts as finished, and so does a missing character.
bool ActionRunning(SceneObject* own) { return own != nullptr && World_GetActionCountdown(own) > 1; }
// The own character is busy with a sent action (attack or cast waiting for the server).
bool ActionLocked(SceneObject* own) {
  if (own == nullptr) return false;
  const std::int32_t s = World_GetCharacterState(own);
  return s == charstate::kAttackAction || s == charstate::kCastAction || s == charstate::kAttackSent ||
         s == charstate::kCastSent;
}

// The mouse projected through the view onto the ground (the engine's world point when the
// stage has no floor).
void ProjectMouse(std::int32_t* x, std::int32_t* y) {
  if (!StateFlag(kStateFreeCamera)) {
    *x = g_InputState.mouseX;
    *y = g_InputState.mouseY;
    return;
  }
  // The y starts at kGroundOff, so if the projection leaves the pair untouched the point still
  // reads as off the ground.
  std::int32_t out[2] = {0, kGroundOff};
  Gfx_ProjectRow(ScreenX(), ScreenY(), out, Win_View_GetRecord());
  *x = out[0];
  *y = out[1];
}

// Clears only the flag. While m.pressed stays set, a button still held can begin a new hold, which
// is why the window branch of the frame clears that as well.
void EndHold() { WorldCursorM().hold = false; }

// ---- hold-to-move: one step toward the pointer ----
bool HoldAim(SceneObject* own, std::int32_t* outX, std::int32_t* outY) {
  // Answers true only in a frame that should take a step. The caller then puts the point in place
  // of the mouse's ground point and raises a left click, so a held step runs through the same code
  // as a real click.
  CursorModule& m = WorldCursorM();
  if (m.countdown > 0) --m.countdown;
  const std::int32_t ox = World_PosX(own), oy = World_PosY(own);
  const std::int32_t direction = Obj_Direction256(ox, oy, m.worldX, m.worldY);
  // Directions run round a circle of 256, so the difference is folded to the shorter way: from 250
  // to 4 it is 246, which becomes 10.
  std::int32_t turn = std::abs(direction - m.lastDirection);
  if (turn > 128) turn = 256 - turn;
  // A turn of 12 or more (about 17 degrees) steps early, but only once the countdown has run out;
  // otherwise a pointer swung about would send a request nearly every frame.
  const bool turned = turn >= 12 && m.countdown <= 0;
  if (!turned && --m.counter > 0) return false;
  m.counter = m.interval;
  // Half the interval, at most 30: an interval of 30 lets a turn act after 15 frames.
  m.countdown = std::min(m.interval / 2, 30);
  m.lastDirection = direction;
  std::int32_t dx = 0, dy = 0;
  Obj_PolarToXY(m.stepLength << 16, direction, &dx, &dy);  // 16.16 distance
  const CameraLimits l = Gfx_GetCameraLimits();
  std::int32_t x = ox + dx, y = oy + dy;
  // Clamped only when the map's size is known; with a zero size the upper bound would fall below
  // the lower one.
  if (l.worldW > 0 && l.worldH > 0) {
    x = std::clamp(x, 0, l.worldW - 1);
    y = std::clamp(y, 0, l.worldH - 1);
  }
  // Step around what blocks the point: away from the nearer map edge, else the way it faces.
  const bool facingRight = dx >= 0;
  // One cell right or left per try. Within four cells (256 units) of a map edge the side is turned
  // inward whatever the facing.
  std::int32_t side = facingRight ? 64 : -64;
  if (x < 64 * 4) side = 64;
  else if (l.worldW > 0 && x > l.worldW - 64 * 4) side = -64;
  // Tries at most nine shifts, 576 units in all. After the last one the point is taken as it is,
  // blocked or not.
  for (int i = 0; i < 9 && (Path_GetCellFlags(x, y) & kHoldBlockMask); ++i) x += side;
  *outX = x;
  *outY = y;
  return true;
}

std::int32_t PartnerId() {
  const GameState* s = State_GetGameState();
  return s != nullptr ? s->own.partnerId : 0;
}

// Whether the character under the cursor suits the armed skill's target kind.
bool ValidSkillTarget(std::int32_t skill, SceneObject* own, SceneObject* target) {
  // Used by GroundFrame to decide whether the cursor snaps to the character; the click itself goes
  // through the separate tests in LeftClickBody.
  if (target == nullptr) return false;
  const WorldCharacter* r = World_GetCharacterInfo(target);
  const bool alive = !(r->stateFlags & recflag::kDead);
  const bool isOwn = target == own;
  switch (Tbl_GetMagicTargetType(skill)) {
    case 0:
      return !isOwn && alive && Hostile(own, target);
    case 1:
      return isOwn;
    case 2:
    case 5:
      return isOwn || (alive && Hostile(own, target));
    case 4:
    case 9:
      // Unlike the hostile kinds above there is no test for being alive, so a dead hostile soldier
      // passes.
      return IsSoldierId(r->id) && Hostile(own, target);
    case 7:
      return State_GetPartyIndex(r->id) != 0;
    case 8:
      return !isOwn && PartnerId() != 0 && r->id == PartnerId();
    // Kinds without a case, such as 3, which the click code aims at a point, never pull the cursor
    // onto a character.
    default:
      return false;
  }
}

// ---- the click part ----
void SendWalk(std::int32_t x, std::int32_t y) {
  // While an action is running or waiting for the server the point is only stored as the walk
  // target; otherwise the move is requested at once and counted as an action.
  SceneObject* own = Own();
  if (ActionRunning(own) || ActionLocked(own)) {
    World_SetWalkTarget(x, y);
  } else {
    Msg_RequestMove(x, y);
    Key_CountAction();
  }
}

// Walk to the clicked point, nudged right off a blocked left neighbour (the footprint covers
// the cell and the one left of it).
void GroundWalk(std::int32_t x, std::int32_t y) {
  // If the centre comes out at 160, the cells at 96 and 224 are looked at: with 96 blocked and 224
  // free the walk goes to 224. With both blocked the point stays, since a shift would gain
  // nothing.
  std::int32_t px = Tbl_TileCentre(x, 64);
  const std::int32_t py = Tbl_TileCentre(y, 64);
  if ((Path_GetCellFlags(px - 64, py) & kClickBlockMask) && !(Path_GetCellFlags(px + 64, py) & kClickBlockMask))
    px += 64;
  SendWalk(px, py);
  // A ground walk replaces a walk begun from the minimap, so its target is forgotten.
  Minimap_ClearWalkTarget();
}

// Casts an armed skill or uses an aimed bag item. A target of 0 means the point alone is aimed at,
// and in that case the current target is left as it was.
void CastStep(std::int32_t target, std::int32_t x, std::int32_t y, std::int32_t skill, std::int32_t level) {
  std::int32_t slot = 0;
  const std::int32_t item = World_GetPendingBagItem(&slot);
  if (item == 0) {
    World_SetCastOrder(target, x, y, skill, level);
    if (target != 0) World_SetCurrentTarget(target);
    Hud_ClearCursorSkill();
    return;
  }
  // An aimed bag item: used on the target once nothing else runs.
  SceneObject* own = Own();
  // The use is dropped without a message while the character is locked, the drag is not a bag use
  // or the skill cooldown still runs. LeftClick clears the aimed item afterwards, so the player
  // has to aim again.
  if (ActionLocked(own) || !(static_cast<std::uint32_t>(Hud_GetDragKind()) & kDragBagUse) ||
      !World_IsSkillCooldownOver())
    return;
  // Read before the drag and the skill are cleared, so that the clearing cannot change the answer.
  const bool special = World_IsPendingSpecialUse();
  if (World_IsPendingSoldierMode()) {
    Hud_ClearDrag();
    Hud_ClearCursorSkill();
  }
  // Special uses are not sent from here; LeftClickBody sends them when the click lands on a
  // window.
  if (!special) Win_Bag_UseItem(slot, item, target, x, y);
}

// For a click that has no usable target: a skill aimed at a point is cast there, and otherwise the
// character walks to a free cell near the point. Left Alt or a busy character stops the walk,
// which is not stored for later as SendWalk does.
void NoTargetStep(std::int32_t x, std::int32_t y, std::int32_t skill, std::int32_t level) {
  if (skill != 0 && Tbl_GetMagicSelectType(skill) == 2 && !WorldCursorM().hold) {
    CastStep(0, x, y, skill, level);
    return;
  }
  SceneObject* own = Own();
  if (own == nullptr || LeftAltHeld() || ActionRunning(own) || ActionLocked(own)) return;
  const std::int32_t cell = Path_FindFreeCellToward(own, x >> 6, y >> 6, 0);
  // A negative answer means no free cell, and the click does nothing.
  if (cell < 0) return;
  // Column and row come packed in one word: 0x00050003 is column 5, row 3. A character three cells
  // wide then goes to x 352, others to x 320, and both to y 224.
  const std::int32_t col = cell >> 16, row = cell & 0xFFFF;
  // Snapped to the footprint: the tile's start for the narrow widths, its centre for three.
  const std::int32_t width = World_FootprintWidth(World_GetCharacterInfo(own));
  const std::int32_t sx = width == 3 ? col * 64 + 32 : col * 64;
  Msg_RequestMove(sx, row * 64 + 32);
  Key_CountAction();
}

// An armed skill never turns into a walk here: it is cast at the point, or on the character or
// name tag under the cursor, or the click has no effect.
void GroundStep(std::int32_t x, std::int32_t y, std::int32_t skill, std::int32_t level) {
  if (skill != 0) {
    const std::int32_t type = Tbl_GetMagicSelectType(skill);
    if (type == 2 || Tbl_GetMagicTargetType(skill) == 3) CastStep(0, x, y, skill, level);
    else if (type == 1 && (WorldCursorM().characterId != 0 || WorldCursorM().tagId != 0))
      CastStep(WorldCursorM().characterId != 0 ? WorldCursorM().characterId : WorldCursorM().tagId, x, y, skill, level);
    return;
  }
  if (!LeftAltHeld()) GroundWalk(x, y);
  else Minimap_ClearWalkTarget();
}

bool InChatCorner() {
  // At a height of 768 the corner covers x 0 to 259 and y 622 to 767. Taller screens move its top
  // down by the extra height, to 934 on a 1080-line screen.
  const std::int32_t extra = std::max(0, Gfx_GetScreenHeight() - 768);
  const std::int32_t sx = ScreenX(), sy = ScreenY();
  return sx >= 0 && sx < 260 && sy >= 622 + extra && sy < 622 + extra + 146 + extra;
}

// Sorts one click in a fixed order: free ground, windows, HUD area, then the target. The early
// returns matter, since each later test assumes the earlier ones failed. The own character must
// exist and be lifted from the walk grid by the caller.
void LeftClickBody(SceneObject* window, std::int32_t x, std::int32_t y, SceneObject* own) {
  CursorModule& m = WorldCursorM();
  std::int32_t level = 0;
  const std::int32_t skill = Hud_GetCursorSkill(&level);
  // While a hold is under the hot key lock, this shortcut is skipped and the click falls through
  // to the target steps, which pass no skill during a hold.
  if (!(m.hold && Key_IsHotKeyLockRunning()) && World_IsFreeGroundClick(x, y, window, kClickBlockMask) == 1 &&
      m.characterId == 0) {
    GroundStep(x, y, skill, level);
    return;
  }
  // Windows handle their own clicks, with two exceptions: an armed skill clicked in the chat
  // corner is cast on the player, and a pending special use sends its bag command.
  if (window != nullptr) {
    if (skill != 0 && InChatCorner()) CastStep(World_GetPlayerId(), World_PosX(own), World_PosY(own), skill, level);
    else if (World_IsPendingSpecialUse()) World_SendBagItemCommand();
    return;
  }
  // Clicks below the HUD line or off the ground are the HUD's.
  if (World_IsFreeGroundClick(x, y, nullptr, 0) == 2) return;
  Minimap_ClearWalkTarget();
  // The character under the pointer comes before the name tag; fromTag records which one it was,
  // because only a tag target may need its point moved.
  std::int32_t target = m.characterId;
  bool fromTag = false;
  if (target == 0 && m.tagId != 0) {
    target = m.tagId;
    fromTag = true;
  }
  // Without a skill the kind is -1, so none of the kind tests below can match.
  const std::int32_t kind = skill != 0 ? World_GetCursorTargetKind() : -1;
  bool ownPoint = false;
  if (target != 0 && kind == 7) {
    if (State_GetPartyIndex(target) == 0) {
      Win_Chat_ShowSystemMessageId(kTextNoPartyTarget);
      return;
    }
    // Party skills, like kind 6 below, are aimed at the player's own position although the target
    // id stays the clicked one.
    ownPoint = true;
  } else if (target != 0 && kind == 6) {
    ownPoint = true;
  } else if (target != 0 && kind == 8 && target != PartnerId()) {
    return;
  }
  if (target == 0) {
    // A held button passes no skill, so holding over the world walks and never casts.
    if (m.hold) NoTargetStep(x, y, 0, 0);
    else NoTargetStep(x, y, skill, level);
    return;
  }
  SceneObject* object = World_FindCharacterObject(target);
  if (object == nullptr) return;
  // A target too far away drops the whole click: no walk toward it and no order is kept.
  if (!Path_IsWithinRange(World_PosX(own), World_PosY(own), World_PosX(object), World_PosY(object),
                          kClickTargetRange))
    return;
  // Holding across a character keeps walking instead of attacking whoever passes under the
  // pointer.
  if (m.hold) {
    NoTargetStep(x, y, 0, 0);
    return;
  }
  std::int32_t cx = x, cy = y;
  // While the player stands idle, self, party and partner skills keep their point even for a
  // name-tag target.
  const bool idle = !ActionRunning(own) && !ActionLocked(own) && !(own->stateFlags & kObjectBusyFlag);
  const bool keepsPoint = idle && (kind == 6 || kind == 7 || kind == 8);
  // Three outcomes: the player's position for kinds 6 and 7, the object's position for a name tag,
  // otherwise the clicked point. A tag may lie far from its owner on the screen, so its clicked
  // point would miss.
  if (ownPoint) {
    cx = World_PosX(own);
    cy = World_PosY(own);
  } else if (fromTag && !keepsPoint) {
    cx = World_PosX(object);
    cy = World_PosY(object);
  }
  const bool hostile = Hostile(own, object);
  // A soldier who is not hostile is treated as the ground he stands on, so he does not stop a walk
  // or a point cast.
  if (IsSoldierId(target) && !hostile) {
    GroundStep(x, y, skill, level);
    return;
  }
  if (WorldCursorIsPlayerId(target) && !hostile && skill == 0) {
    if (AltHeld()) {
      World_SetFollowTarget(target);
      char line[256];
      // Zero-filled with 15 bytes copied, so the last byte always ends the string even when the
      // name fills its field.
      char name[16] = {};
      std::memcpy(name, World_GetCharacterInfo(object)->name, 15);
      Text_FormatSafe(line, sizeof line, Text_GetName(kTextFollow), {static_cast<const char*>(name)});
      Win_Chat_ShowSystemMessage(line);
    } else {
      NoTargetStep(x, y, 0, 0);
    }
    return;
  }
  if (!WorldCursorIsPlayerId(target) && !hostile && (World_GetCharacterInfo(object)->stateFlags & 0x10008000u)) {
    NoTargetStep(x, y, skill, level);
    return;
  }
  if (skill != 0) {
    // Skills aimed at a point are sent with target 0 even though a character was clicked.
    const bool pointOnly = Tbl_GetMagicSelectType(skill) == 2 || Tbl_GetMagicTargetType(skill) == 3;
    CastStep(pointOnly ? 0 : target, cx, cy, skill, level);
    return;
  }
  // Left Alt hands the target to the assistant, whose fixed-target slots are not kept here.
  if (LeftAltHeld()) return;
  // What is left is a target that none of the friendly cases above took, clicked without a skill:
  // it becomes both the attack order and the current target.
  World_SetAttackOrder(target);
  World_SetCurrentTarget(target);
  Key_CountAction();
}

// Clears up around LeftClickBody. A click on the world first settles any running drag, then the
// body acts, and afterwards the armed skill and aimed item are dropped whether or not they were
// used.
void LeftClick(SceneObject* window, std::int32_t x, std::int32_t y) {
  Key_ForgetHotKeySkill();
  World_ResetIdleTimer();
  if (window == nullptr) {
    World_ClearSelection();
    // A click that settles a drag goes no further unless a skill is armed, so letting go of an
    // item over the world does not also walk there. An aimed bag item is left alone, as the click
    // is meant for it.
    if (Hud_IsDragging() && World_GetPendingBagItem(nullptr) == 0) {
      // A drag that asks to survive one world click only loses that wish.
      if (Hud_GetDragOptions() & kDragKeepOnWorldClick) Hud_SetDragOptions(Hud_GetDragOptions() & ~kDragKeepOnWorldClick);
      else Hud_DropDrag();
      std::int32_t level = 0;
      if (Hud_GetCursorSkill(&level) == 0) return;
    }
  }
  SceneObject* own = Own();
  if (own == nullptr) return;
  // The own footprint is taken off the walk grid so that it does not block the cell tests of the
  // click. The body returns from many places, so both calls stay here, where the character is
  // always put back.
  Path_LiftCharacter(own);
  LeftClickBody(window, x, y, own);
  Path_PlaceCharacter(own);
  Hud_ClearCursorSkill();
  if (World_GetPendingBagItem(nullptr) != 0) {
    World_DropPendingBagItem();
    Hud_ClearDrag();
  }
  const CursorSkillState& q = World_GetCursorSkillState();
  if (q.queuedItem != 0 && Tbl_UseItemCooldown(q.queuedItem, World_GetPlayerId(), 0) != 0) World_QueueItemUse(0, 0, 0, 0);
}

void RightClick(SceneObject* window) {
  CursorModule& m = WorldCursorM();
  std::int32_t level = 0;
  // Cancelling comes first: an armed skill goes together with its drag and bag item, otherwise a
  // plain drag goes. The rest still runs, so the same press can also start a zoom or open a menu.
  if (Hud_GetCursorSkill(&level) != 0) {
    Hud_ClearCursorSkill();
    Hud_DropDrag();
    World_DropPendingBagItem();
  } else if (Hud_IsDragging()) {
    Hud_DropDrag();
  }
  // Zoom starts only over empty ground; over another player the press opens the target menu
  // instead.
  if (window == nullptr && m.characterId == 0) {
    m.zoom = true;
    m.zoomStartY = ScreenY();
    m.zoomFrames = 0;
  }
  if (window == nullptr && WorldCursorIsPlayerId(m.characterId) && m.characterId != World_GetPlayerId())
    Menu_OpenTargetMenu(g_InputState.mouseX, g_InputState.mouseY, m.characterId, 0);
}

// ---- the frame ----
void MarkWindow(SceneObject* w, bool leftDown, bool leftPressed, bool rightDown, bool rightPressed) {
  // The first bit is set for whichever window lies under the pointer, the others follow the
  // buttons. Bits are only added here, never taken away.
  std::uint32_t bits = 0x2000000u;
  if (leftDown) bits |= 0x1000000u;
  if (leftPressed) bits |= 0x40000u;
  if (rightDown) bits |= 0x800000u;
  if (rightPressed) bits |= 0x20000u;
  w->stateFlags |= bits;
}

SceneObject* WindowUnderPointer() {
  const std::int32_t x = g_InputState.mouseX, y = g_InputState.mouseY;
  // Ordinary hit rectangles win; the priority rectangles are asked only when none of those
  // matches.
  if (HitRect* hit = Obj_FindHitRectAt(x, y, 0, 0, 0, 0)) return Obj_HitRectOwner(hit);
  if (PriorityRect* p = Obj_FindPriorityRectAt(x, y, 0, 0, 0, 0)) return Obj_PriorityRectOwner(p);
  return nullptr;
}

// A player whose name label lies under the pointer (screen coordinates), the newest drawn on
// top winning; dead and never-picked characters are passed over as on the ground.
std::int32_t PickLabelAt(std::int32_t x, std::int32_t y, SceneObject** object) {
  std::int32_t id = 0;
  // The loop does not stop at a match, so the last one in table order wins. Without a match the
  // answer is 0 and the object pointer keeps its value.
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    const CharacterFields* f = World_GetCharacterFields(o);
    if (f == nullptr || !f->labelShown || (o->stateFlags & char_objects::kHiddenThisFrame) != 0) continue;
    if (x < f->labelX1 || x > f->labelX2 || y < f->labelY1 || y > f->labelY2) continue;
    const WorldCharacter* r = World_GetCharacterInfo(o);
    if (r == nullptr || (r->stateFlags & recflag::kDead)) continue;
    if ((World_GetCharacterFlags(o) & charflag::kNeverPicked) || (r->stateFlags & recflag::kNeverPicked)) continue;
    id = f->owner;
    *object = o;
  }
  return id;
}

// Tries up to three ways in turn: the player's own box for skills of kinds 1 and 2, name labels
// when no skill is armed, then the character at the ground point. The first to find someone sets
// the id, the handle and the highlight.
void FindCharacter(SceneObject* own) {
  CursorModule& m = WorldCursorM();
  SceneObject* picked = nullptr;
  std::int32_t level = 0;
  const std::int32_t skill = Hud_GetCursorSkill(&level);
  std::int32_t id = 0;
  const std::int32_t kind = skill != 0 ? Tbl_GetMagicTargetType(skill) : -1;
  if (skill != 0 && (kind == 1 || kind == 2) && own != nullptr) {
    // The mouse's cell centre is tested against the own collision box widened by 16 units on each
    // side: at x 1000 a box from -32 to 32 accepts 952 to 1048.
    const std::int32_t px = Tbl_TileCentre(m.worldX, 64), py = Tbl_TileCentre(m.worldY, 64);
    const std::int32_t ox = World_PosX(own), oy = World_PosY(own);
    if (px >= ox + own->collideX1 - 16 && px <= ox + own->collideX2 + 16 && py >= oy + own->collideY1 - 16 &&
        py <= oy + own->collideY2 + 16) {
      id = World_GetPlayerId();
      picked = own;
    }
  }
  if (picked == nullptr && skill == 0) id = PickLabelAt(g_InputState.mouseX, g_InputState.mouseY, &picked);
  if (picked == nullptr) {
    // The pick mode is 2 for skills of kind 4, 1 for other skills or with Shift held, and 0 for a
    // plain pointer.
    std::int32_t mode = 0;
    if (skill != 0) mode = kind == 4 ? 2 : 1;
    else if (ShiftHeld()) mode = 1;
    id = World_PickCharacterAt(m.worldX, m.worldY, &picked, mode);
  }
  if (id == 0 || picked == nullptr) return;
  m.characterId = id;
  // Stored as a handle, so that later frames and callers look the object up again instead of
  // keeping a pointer to it.
  m.character = Obj_GetHandle(picked);
  m.highlighted = m.character;
  picked->flags |= kHighlight;
}

void FollowMouse(SceneObject* o) {
  o->x = g_InputState.mouseX;
  o->y = g_InputState.mouseY;
}

// One frame in a fixed order: button changes, ground point, window or character under the pointer,
// hold step, keys and clicks, then the choice of what is drawn. Each step reads what the ones
// before it stored, so moving one changes what a click hits.
void WorldCursorRunFrame(SceneObject* o) {
  CursorModule& m = WorldCursorM();
  const InputState& in = g_InputState;
  const bool world = InWorldScene();
  const std::uint32_t now = Plat_GetTicks();
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    FollowMouse(o);
    m.pointerScript = kScriptPointer;
    m.pointer = Obj_GetHandle(o);
  }
  // 1. Keep the connection warm while the world is being entered.
  if (world && StateFlag(kStateEntering)) {
    Msg_SetActionFlags(kKeepAliveFlags);
    // The first frame of the entry only starts the clock, so the first ping goes out five seconds
    // later.
    if (!m.entering) {
      m.entering = true;
      m.lastKeepAlive = now;
    } else if (now - m.lastKeepAlive >= kKeepAliveMs) {
      m.lastKeepAlive = now;
      Msg_SendPingHook();
    }
  } else {
    m.entering = false;
  }
  // 2.
  FollowMouse(o);
  m.window = 0;
  m.characterId = 0;
  m.character = 0;
  // Last frame's highlight goes before a new pick. The object may have gone since, in which case
  // the lookup gives nothing to clear.
  if (SceneObject* lit = Obj_FromHandle(m.highlighted)) lit->flags &= ~static_cast<std::uint32_t>(kHighlight);
  m.highlighted = 0;
  // Outside the world scenes there is no own character, which also keeps a hold from starting.
  SceneObject* own = world ? Own() : nullptr;
  std::int32_t mouseFlags = 0;
  // 3. Left button.
  const bool leftNow = (in.mouse & 0x1u) != 0, leftWent = (in.mouse & 0x10000u) != 0;
  // A press is taken from the press bit or from the button being down when the stored flag says it
  // was up, so either sign is enough. The stored flag keeps a held button from counting as a new
  // press each frame.
  if (leftWent || (leftNow && !(o->stateFlags & kPointerLeftDown))) {
    o->stateFlags |= kPointerLeftDown;
    if (m.hold) Key_ClearHotKeyLock();
    EndHold();
    m.pressTick = now;
    m.pressed = true;
    m.interval = m.countdown = 30;
    mouseFlags |= kKeyLeftClick;
  } else if (leftNow) {
    // Only a press that began over the world and has lasted kHoldToMoveMs becomes a hold; a window
    // under the pointer clears m.pressed.
    if (!m.hold && m.pressed && own != nullptr && now - m.pressTick >= kHoldToMoveMs) {
      m.hold = true;
      // Zero makes the first HoldAim step at once instead of waiting out an interval.
      m.counter = 0;
    }
  } else {
    o->stateFlags &= ~kPointerLeftDown;
    m.pressed = false;
    EndHold();
  }
  // 4. Right button.
  const bool rightNow = (in.mouse & 0x2u) != 0, rightWent = (in.mouse & 0x20000u) != 0;
  if (rightWent || (rightNow && !(o->stateFlags & kPointerRightDown))) {
    o->stateFlags |= kPointerRightDown;
    EndHold();
    mouseFlags |= kKeyRightClick;
  } else if (!rightNow) {
    o->stateFlags &= ~kPointerRightDown;
    m.zoom = false;
  }
  // 5.
  Msg_SetActionFlags(0);
  // Projected before any picking, because the character search, the clicks and the ground cursor
  // all use this point.
  ProjectMouse(&m.worldX, &m.worldY);
  SceneObject* window = nullptr;
  // 6.
  if (StateFlag(kStatePointerHidden)) {
    o->stateFlags |= kObjSkipDrawOnce;
    m.pointerScript = 0;
    EndHold();
  } else {
    // 7. The window under the pointer.
    if (StateFlag(kWorldCursorStateTransition | kWorldCursorStateControlHeld)) {
      EndHold();
    } else if ((window = WindowUnderPointer()) != nullptr) {
      const bool dragging = world && Hud_IsDragging();
      const bool special = world && World_IsPendingSpecialUse();
      // Left bits are held back during a special use, whose click LeftClickBody turns into a bag
      // command. Right bits are held back during a drag, which a right click drops.
      MarkWindow(window, leftNow && !special, leftWent && !special, rightNow && !dragging, rightWent && !dragging);
      m.window = Obj_GetHandle(window);
      // A press that touches a window cannot become a hold-to-move later when the pointer slides
      // off it.
      m.pressed = false;
      EndHold();
    }
    if (world) {
      // 8.
      if (window == nullptr) FindCharacter(own);
      // 9.
      if (m.hold && own != nullptr) {
        // The step's goal replaces the ground point for the rest of the frame, so the click code
        // and the ground cursor both see it.
        std::int32_t ax = 0, ay = 0;
        if (HoldAim(own, &ax, &ay)) {
          m.worldX = ax;
          m.worldY = ay;
          mouseFlags |= kKeyLeftClick;
        }
      }
      // A hit reaction keeps the player's clicks on the world from cutting it short.
      if (m.clickLock > 0) {
        // Counts down in every world frame with the pointer shown, whether or not anything was
        // clicked. Clicks on windows still pass, and hold steps are blocked like real clicks.
        --m.clickLock;
        if (window == nullptr) mouseFlags &= ~kKeyLeftClick;
      }
      // 10.
      Msg_SetActionFlags(kKeyHandlingFlags);
      // Carries out this frame's clicks through LeftClick and RightClick, so the skill and drag
      // state read below is the state after them.
      Key_HandleKeys(mouseFlags, window, m.worldX, m.worldY);
      Minimap_Tick();
      Msg_SetActionFlags(0);
      // 11.
      World_RunQueuedItemUse();
      std::int32_t level = 0;
      m.pointerScript = Hud_GetCursorSkill(&level) != 0 && !StateFlag(kWorldCursorStateModal) ? kScriptSkill : kScriptPointer;
      const std::uint32_t dragKind = static_cast<std::uint32_t>(Hud_GetDragKind());
      if (dragKind & kDragBagUse) {
        // Armed again each frame while the drag lasts. When that fails, the drag, the skill and
        // the pending item go together, so none is left without the others.
        if (World_ArmDraggedBagItem()) {
          m.pointerScript = kScriptSkill;
        } else {
          Hud_ClearDrag();
          Hud_ClearCursorSkill();
          World_DropPendingBagItem();
          m.pointerScript = kScriptPointer;
        }
      } else if (dragKind != 0) {
        // A held thing is drawn in place of the pointer, and the character does not walk
        // meanwhile.
        EndHold();
        m.dragShape = true;
      }
      // Automatic potions wait while a bag item is being aimed.
      if (!StateFlag(kWorldCursorStateModal | kWorldCursorStateControlHeld) &&
          !(World_GetPendingBagItem(nullptr) != 0 && m.pointerScript == kScriptSkill))
        World_RunAutoPotions();
      // Zoom drag: every move past the dead band changes the zoom step.
      if (m.zoom) {
        if (!rightNow) {
          m.zoom = false;
        } else {
          ++m.zoomFrames;
          const std::int32_t y = ScreenY();
          // A drag from row 400 to 390 adds 10 to the zoom step and measures on from 390; moves of
          // up to 4 rows are ignored until they add up.
          if (std::abs(m.zoomStartY - y) > 4) {
            Win_View_SetZoom(Win_View_GetZoomStep() + (m.zoomStartY - y));
            m.zoomStartY = y;
          }
        }
      }
    }
  }
  // 12. What is drawn: the pointer over windows and the HUD, the ground cursor over the world.
  if (m.dragShape) {
    m.dragShape = false;
    o->stateFlags |= kObjSkipDrawOnce;
    Hud_DrawDragShape(400);
  }
  if (o->frameCount > 1 && m.pointerScript == kScriptPointer)
    o->shapeId = o->firstShapeId + ((in.mouse & 0x1u) ? 1 : 0);
  // Taken and cleared before the return below, so a freeze asked for outside the world does not
  // linger.
  const bool frozen = m.freeze;
  m.freeze = false;
  if (!world || frozen || StateFlag(kWorldCursorStateModal | kWorldCursorStateControlHeld)) return;
  std::int32_t level = 0;
  const bool armed = Hud_GetCursorSkill(&level) != 0;
  if (window == nullptr) {
    const std::int32_t sy = ScreenY();
    // The zoom arrows wait for the tenth frame of the drag, so a short right click does not flash
    // them. Halving set 2's frames 0 to 3 gives arrow frames 0 and 1.
    if (m.zoom && m.zoomFrames > 9) {
      o->stateFlags |= kObjSkipDrawOnce;
      Hud_DrawZoomCursor(Hud_GetCursorFrame(2) / 2);
    } else if (sy >= ViewTop() && sy < World_HudLine()) {
      o->stateFlags |= kObjSkipDrawOnce;
      World_DrawGroundCursor(m.worldX, m.worldY);
    } else if (armed) {
      // World_DrawGroundCursor steps the animations itself; beyond the ground rows they are
      // stepped here so the armed cursor keeps moving.
      Hud_StepCursorAnimations();
    }
  } else if (armed) {
    if (const ShapeId base = Shape_LookupName("SHAPE\\Rect01_01.SHP"); base >= 0)
      Gfx_DrawShapeZoomed(0, g_InputState.mouseX, g_InputState.mouseY, base + Hud_GetCursorFrame(1), 400, 0, 0,
                          0x8000, 0x8000);
  }
}

}  // namespace

// ---- public ----

void World_PointerProc(SceneObject* object, std::int32_t flags) {
  // The values -1 and -2 do nothing and -3 only records the handle; other values run a frame.
  if (object == nullptr || flags == -1 || flags == -2) return;
  if (flags == -3) {
    WorldCursorM().pointer = Obj_GetHandle(object);
    return;
  }
  WorldCursorRunFrame(object);
}

// Hot keys go first because they can drop the left click, turn the input into a right click or end
// the frame. Ending it skips the clicks and Key_FinishFrame too.
void Key_HandleKeys(std::int32_t mouseFlags, SceneObject* window, std::int32_t worldX, std::int32_t worldY) {
  Key_HandleHotKeys(mouseFlags, window, worldX, worldY);
  const HotKeyState& keys = Key_GetHotKeyState();
  if (keys.endFrame) return;
  if (keys.dropLeftClick) mouseFlags &= ~kKeyLeftClick;
  if (keys.actAsRightClick) mouseFlags |= kKeyRightClick;
  if (!StateFlag(kWorldCursorStateModal | kWorldCursorStateControlHeld)) {
    if (mouseFlags & kKeyLeftClick) LeftClick(window, worldX, worldY);
    if (mouseFlags & kKeyRightClick) RightClick(window);
  } else if (!StateFlag(kWorldCursorStateModal)) {
    // Potions keep working while a control holds the mouse, a case in which the pointer frame
    // leaves them out.
    World_RunAutoPotions();
  }
  Key_FinishFrame();
}

bool World_IsHoldMove() { return WorldCursorM().hold; }
void World_EndHoldMove() {
  WorldCursorM().hold = false;
  WorldCursorM().pressTick = 0;
}

std::int32_t World_HudLine() {
  // Up to 768 lines the HUD begins at row 620; above that it keeps 148 rows at the bottom, so 1080
  // gives 932.
  const std::int32_t h = Gfx_GetScreenHeight();
  return h <= 768 ? 620 : h - 148;
}

// Answers 2 when the point is not the world's to handle, 1 for a free cell and 0 for a cell
// blocked under the mask. With a mask of 0 only 1 and 2 can come back, which LeftClickBody uses to
// test the area alone.
std::int32_t World_IsFreeGroundClick(std::int32_t x, std::int32_t y, SceneObject* window, std::uint32_t mask) {
  const std::int32_t sy = ScreenY();
  if (StateFlag(kWorldCursorStateControlHeld) || window != nullptr || sy < ViewTop() || sy > World_HudLine() || y < -1000)
    return 2;
  return (Path_GetCellFlags(x, y) & mask) ? 0 : 1;
}

void World_FreezePointer() { WorldCursorM().freeze = true; }

void World_SetHoldStep(std::int32_t speed) {
  CursorModule& m = WorldCursorM();
  // An unchanged speed leaves the running timers alone, so this can be called repeatedly without
  // delaying the next step.
  if (speed <= 0 || speed == m.speed) return;
  m.speed = speed;
  // Twelve cells up to speed 89, one more for each 30 above 60, and sixteen from 180 on: speed 120
  // gives 14 cells, or 896 units.
  m.stepLength = speed < 60 ? 768 : speed <= 180 ? ((speed - 60) / 30 + 12) * 64 : 1024;
  const std::int32_t frames = 20 * m.stepLength / speed;
  // The next step comes 20 frames before the current one should run out, within 6 to 40 frames.
  // Speed 120 gives 149 frames and an interval of 40; speed 400 gives 51 and 31.
  m.interval = frames < 26 ? 6 : std::min(frames - 20, 40);
  // Shortens a long wait, so a new speed shows within a few frames.
  if (m.counter > 5) m.counter = 5;
  m.countdown = std::min(m.interval / 2, 30);
}

void World_SetOwnWalkSpeed(std::int32_t speed) { World_SetHoldStep(speed); }

HoldStep World_GetHoldStep() {
  const CursorModule& m = WorldCursorM();
  return HoldStep{m.speed, m.stepLength, m.interval, m.countdown, m.counter};
}

// Handles are looked up at the time of the call, so the window and character pointers are null
// once their objects are gone and should not be kept.
CursorState World_GetCursorState() {
  const CursorModule& m = WorldCursorM();
  return CursorState{m.worldX,      m.worldY,  Obj_FromHandle(m.window), m.characterId, Obj_FromHandle(m.character),
                     m.tagId,       m.hold,    m.zoom,                   m.zoomStartY,  m.zoomFrames,
                     m.pointerScript};
}

void World_SetCursorTagTarget(std::int32_t id) { WorldCursorM().tagId = id; }

// Also forgets the pointer's handle, which World_PointerProc records again on a first frame or a
// -3 call.
void World_ResetCursor() { WorldCursorM() = CursorModule{}; }
// What a world click leaves running: the press that may still turn into hold-to-move, a running
// hold-to-move and the click lock. The session reset forgets them, so a button held across a
// scene change walks nowhere in the new scene.
void Win_Util_ForgetClickEffect() {
  CursorModule& m = WorldCursorM();
  m.hold = false;
  m.pressed = false;
  m.clickLock = 0;
}
void World_SetClickLock(std::int32_t frames) { WorldCursorM().clickLock = frames > 0 ? frames : 0; }
std::int32_t World_GetClickLock() { return WorldCursorM().clickLock; }

// ---- the ground cursor ----

namespace {

// The ground cursor's frame for the point, and where it is drawn: a valid target of the armed
// skill under the cursor pulls the cursor onto the target.
std::int32_t GroundFrame(std::int32_t x, std::int32_t y, std::int32_t* scale, std::int32_t* drawX,
                         std::int32_t* drawY) {
  const CursorModule& m = WorldCursorM();
  if (scale) *scale = 0x10000;
  *drawX = x;
  *drawY = y;
  // Points outside the map answer -1 before any skill or character is looked at.
  if (!Win_View_InMapBounds(x, y)) return -1;
  std::int32_t level = 0;
  const std::int32_t skill = Hud_GetCursorSkill(&level);
  SceneObject* own = Own();
  SceneObject* under = Obj_FromHandle(m.character);
  if (skill == 0) {
    if (under != nullptr && !(static_cast<std::uint32_t>(under->data[0]) & kNotTargeted)) {
      if (under != own && Hostile(own, under)) return Hud_GetCursorFrame(0);
      const WorldCharacter* r = World_GetCharacterInfo(under);
      // Kind 6 gets the talk cursor only when it has something to say; otherwise it gets the plain
      // frame 0.
      if (r->kind == 6) return World_IsTalkNpc(under) ? Hud_GetCursorFrame(3) : 0;
    }
    if (under == nullptr || m.characterId == 0) {
      if (m.hold) return Hud_GetCursorFrame(2);
      return (Path_GetCellFlags(x, y) & path::kWall) ? -1 : 0;
    }
    return 0;
  }
  // An area skill shows whether the point lies within its reach.
  const std::int32_t area = Tbl_GetMagicEffectRange(skill);
  // The skill's range is counted in cells and turned into world units by 64. Range picks set 4 or
  // 5, while the area alone picks the scale.
  auto areaFrame = [&](std::int32_t px, std::int32_t py) {
    const bool inRange =
        own != nullptr && Path_IsWithinRange(World_PosX(own), World_PosY(own), px, py, Tbl_GetMagicAttackRange(skill) * 64);
    if (scale) *scale = Hud_AreaCursorScale(area);
    return Hud_GetCursorFrame(inRange ? 4 : 5);
  };
  if (Tbl_GetMagicSelectType(skill) == 2 && area > 0) return areaFrame(x, y);
  // The cursor jumps to the target's position, and an area skill then measures its range to that
  // position instead of the mouse's point.
  if (Tbl_GetMagicSelectType(skill) == 1 && under != nullptr && ValidSkillTarget(skill, own, under)) {
    *drawX = World_PosX(under);
    *drawY = World_PosY(under);
    if (area > 0) return areaFrame(*drawX, *drawY);
  }
  // Other armed cases share set 1, so a character who is no valid target looks the same as empty
  // ground.
  return Hud_GetCursorFrame(1);
}

}  // namespace

std::int32_t World_GroundCursorFrame(std::int32_t x, std::int32_t y, std::int32_t* scale) {
  std::int32_t dx = 0, dy = 0;
  return GroundFrame(x, y, scale, &dx, &dy);
}

void World_DrawGroundCursor(std::int32_t x, std::int32_t y) {
  if (!StateFlag(kStateFreeCamera)) return;
  std::int32_t scale = 0x10000, px = x, py = y;
  const std::int32_t frame = GroundFrame(x, y, &scale, &px, &py);
  const ShapeId base = Shape_LookupName("SHAPE\\Rect01_01.SHP");
  if (base >= 0 && base + frame >= 0) {
    // Drawn where the point projects, as the characters standing on it are.
    std::int32_t at[2] = {0, 0};
    // A zero scale means the point projects nowhere on the screen, and nothing is drawn.
    if (Win_View_ProjectPoint(px, py, 0, at) > 0) {
      Gfx_DrawShapeZoomed(0, at[0], at[1], base + frame, 5, 10, 0, scale, scale);
      Gfx_DrawShapeZoomed(0, at[0], at[1], base + frame, 379, 6, 0, scale, scale);
    }
  }
  // Stepped even when the shape is missing or the point is not drawn, so the name bar and mark
  // animations keep time.
  Hud_StepCursorAnimations();
}

void Hud_SetCursorSet(std::int32_t set) {
  Animation& a = WorldCursorM().anim;
  a.set = std::clamp(set, 0, 5);
  a.frame = 0;
  a.delay = kSets[a.set].delay;
}

// Asking for another set switches to it and restarts it, so reading two sets in turn within a
// frame would hold both at their first frame. Set 3 at its third frame answers 14; a set outside 0
// to 5 answers 0 and changes nothing.
std::int32_t Hud_GetCursorFrame(std::int32_t set) {
  Animation& a = WorldCursorM().anim;
  if (set < 0 || set > 5) return 0;
  if (set != a.set) Hud_SetCursorSet(set);
  return kSets[a.set].first + a.frame;
}

// Meant to run once per frame, as delays count calls: a delay of 6 changes the frame on every
// sixth call. The name bar moves every 22 calls and the target mark every 6, each through four
// frames.
void Hud_StepCursorAnimations() {
  Animation& a = WorldCursorM().anim;
  if (--a.delay <= 0) {
    a.delay = kSets[a.set].delay;
    a.frame = (a.frame + 1) % kSets[a.set].count;
  }
  if (++a.nameBarDelay >= 22) {
    a.nameBarDelay = 0;
    a.nameBarFrame = (a.nameBarFrame + 1) & 3;
  }
  if (++a.markDelay >= 6) {
    a.markDelay = 0;
    a.markFrame = (a.markFrame + 1) & 3;
  }
}

std::int32_t Hud_GetNameBarFrame() { return WorldCursorM().anim.nameBarFrame; }
// Answers 8 to 11.
std::int32_t Hud_GetTargetMarkFrame() { return WorldCursorM().anim.markFrame + 8; }

std::int32_t Hud_AreaCursorScale(std::int32_t areaKind) {
  // Kind 3 gives 0x12000, or 1.125 times; kinds outside 1 to 8 are drawn at normal size.
  return areaKind >= 1 && areaKind <= 8 ? kAreaScales[areaKind - 1] : 0x10000;
}

void Hud_DrawZoomCursor(std::int32_t frame) {
  const ShapeId arrow = Shape_LookupName("Shape\\Menu\\Sys\\UpDownArrow01.SHP");
  if (arrow < 0) return;
  Gfx_DrawShape(0, g_InputState.mouseX, g_InputState.mouseY, arrow + std::max(0, frame), 380, 0);
}
