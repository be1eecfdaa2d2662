// Character objects: processes, culling, tint, effect scripts and minimap dots (see
// character_objects.h).

#include "client/world/character_objects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/net/message.h"
#include "client/net/session.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "client/shell/saved_settings.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/small_rules.h"
#include "client/tables/relation.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/world/character_actions.h"
#include "client/world/character_creation.h"
#include "client/world/character_footprints.h"
#include "client/world/character_motion.h"
#include "client/world/character_overhead.h"
#include "client/world/character_overlays.h"
#include "client/world/character_table.h"
#include "client/world/game_clock.h"
#include "client/world/hud_frames.h"
#include "client/world/hud_status_icons.h"
#include "client/world/leaderboards.h"
#include "client/world/level_pictures.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/server_switch.h"
#include "client/world/world.h"
#include "client/world/world_camera.h"
#include "client/world/world_requests.h"
#include "client/world/world_services.h"
#include "client/tables/text_layout.h"
#include "engine/draw/draw.h"
#include "engine/draw/ground_projection.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/motion.h"
#include "engine/objects/shape_scripts.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

void World_InitCharacterMotion(SceneObject* object);
std::int32_t World_UpdateCharacterState(SceneObject* object, std::int32_t other);
void World_DestroyCharacterObject(SceneObject* object, std::int32_t id);
void Net_LoseConnection(std::int32_t reason);
void Win_Chat_ShowSystemMessage(const char* text);
void Win_StatusBar_SetChatInput(const char* text);
void Win_StatusBar_RestoreSavedPage();
std::int32_t State_GetPartyIndex(std::int32_t id);

void Msg_SendAnnouncement();
void Msg_StepCharacterQueries();
void State_SetGameTime(std::int32_t value, std::int32_t fromClock);

namespace {

using namespace char_objects;

constexpr std::uint32_t kAfterDraw = kObjDrawCall;
constexpr std::uint32_t kWorldEntryAnnounced = 0x20000u;
constexpr std::int32_t kCharacterObjectsInitReadyCode = 3003;
constexpr std::int32_t kEffectWrap = 60;
constexpr std::int32_t kSceneEntryQuiet = 300, kHiddenOwnQuiet = 120;
constexpr std::size_t kStageModeFiveWord = 115679, kForcePkStageWord = 115683;
constexpr std::int32_t kForcePkText = 24292;
constexpr std::uint32_t kRightClicked = 0x40000u, kLeftClicked = 0x20000u;
constexpr std::uint32_t kNpcTalkRuns = 0x100000u;  // client state: a modal sequence holds the input
constexpr std::uint32_t kDevIdsAfterNames = 0x200u;
constexpr std::uint32_t kDevTableCount = 0x400u;
constexpr std::int32_t kTimerY = 118, kTimerGap = 18, kAllyPanelX = 4, kAllyPanelY = 112;
constexpr std::uint32_t kOwnClicksTaken = 0x1000u;  // client state: the own figure takes clicks
constexpr std::int32_t kOwnRequestFlags = 4096;     // action flags of the own frame's requests
constexpr std::size_t kWarWord = 115659;
constexpr std::int32_t kLastPlayerIdForLight = 7200000, kLastSoldierIdForLight = 100000000;
constexpr std::size_t kArmyNameByte = 62;  // record: first byte of the army name
constexpr std::int32_t kWarStartText = 24251;
constexpr std::int32_t kPkZoneEnterText = 24249;
constexpr std::int32_t kPkZoneLeaveText = 24250;

struct ObjectsState {
  std::int32_t appearQuiet = kSceneEntryQuiet;
  std::int32_t pkZone = 0;
  std::uint32_t initReadyTick = 0;
  std::int32_t firstEntry = 0;  // 1 once this login's first map has announced itself
  std::int32_t warNotices = 0;  // war notices shown since the login screen
};
ObjectsState g_objs;

constexpr EffectScriptSlot kEffectSlots[19] = {
    {false, 0x80000u, "scFastAttackEffect"},
    {false, 0x2000u, "scEnhanceMagicEffect"},
    {true, 0x1u, "scEffect2_NoMove"},
    {true, 0x2u, "scEffect2_NoUseItem"},
    {true, 0x4u, "scEffect2_NoBless"},
    {true, 0x8u, "scEffect2_ReduceDefense"},
    {true, 0x10u, "scEffect2_ReduceAttackPower"},
    {true, 0x20u, "scEffect2_ReduceMagicPower"},
    {true, 0x40u, "scEffect2_ReduceItemAddHP"},
    {true, 0x80u, "scEffect2_ReduceGenAddHP"},
    {true, 0x100u, "scEffect2_ReduceHitRatio"},
    {true, 0x200u, "scEffect2_ReduceSpecialHit"},
    {true, 0x400u, "scEffect2_ReduceGenHit"},
    {true, 0x800u, "scEffect2_SpecialLostHP"},
    {true, 0x1000u, "scEffect2_GenLostMP"},
    {true, 0x80000000u, "scEffect2_HelpAddAttackPower"},
    {true, 0x20000000u, "scEffect2_HelpAddMagicPower"},
    {true, 0x2000000u, "scEffect2_HelpReduceSuperPower"},
    {true, 0x1000000u, "scEffect2_HelpReduceGenMagicPower"},
};

std::uint32_t EffectWordOf(const WorldCharacter* r) { return r->effectWord; }

const WorldCharacter* OwnRecord() {
  const GameState* g = State_GetGameState();
  return g ? &g->own.head : nullptr;
}

std::int32_t GameWord(std::size_t offset) {
  const GameState* g = State_GetGameState();
  if (g == nullptr) return 0;
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(g) + offset, 4);
  return v;
}

bool IsDead(const WorldCharacter* r) { return r->action == 27 || r->action == 28; }

// One edge-fade step per 16 pixels beyond the side margin and the far edge, per 8 below the near edge.
std::int32_t FadeLevel(std::int32_t dx, std::int32_t dy, std::int32_t e, std::int32_t f, std::int32_t g) {
  std::int32_t o = 16;
  const std::int32_t ax = std::abs(dx);
  if (ax > e) o = std::min(o, 16 - (ax - e) / 16);
  if (dy > g) o = std::min(o, 16 - (dy - g) / 16);
  if (dy < f) o = std::min(o, 16 - (f - dy) / 8);
  return o;
}

void Hide(SceneObject* o) { o->stateFlags |= kHiddenThisFrame; }

// The row scale, clamped; -1 when missing.
std::int32_t ClampedScale(std::int32_t s) { return s < 0 ? -1 : s < 0x8000 ? 0x8000 : s > 0x80000 ? 0x80000 : s; }

void AdvanceEffectCounter(SceneObject* o) {
  std::uint32_t w = static_cast<std::uint32_t>(o->data[kEffectWord]);
  std::uint32_t wrap = w >> 16;
  if (wrap == 0) wrap = kEffectWrap;
  const std::uint32_t n = ((w & 0xFFFF) + 1) % wrap;
  o->data[kEffectWord] = static_cast<std::int32_t>((wrap << 16) | n);
}

// Draw pass of the other characters: the quest marker (process 22 only), effect scripts,
// overhead, the figure and the minimap dot.
void DrawPass(SceneObject* o) {
  if ((o->processCode & 0xFFFF) == 22) World_DrawQuestMarker(o);
  World_RunEffectScripts(o);
  World_DrawOverhead(o);
  World_DrawCharacterTinted(o, 0);
  World_DrawMinimapDot(o);
}

void OwnDrawPass(SceneObject* o) {
  World_DrawOverhead(o);
  World_RunEffectScripts(o);
  Hud_DrawOwnStatusIcons(o);
  Hud_DrawStageEffectIcons(o);
  if (DevFlags & kDevTableCount) {
    char line[32];
    std::snprintf(line, sizeof line, "ObjTbl=%d", World_GetCharacterTableCount());
    Text_Draw(1, 0, 10, 200, line, 393, 0, 0, 0, 300000, 300000, 1);
  }
  if (o->aux != 0 && World_ShowsTurnFrame(o)) {
    // Only this drawing shows the turn frame; the animation itself runs on untouched.
    const std::uint32_t shown = o->aux;
    o->aux = static_cast<std::uint32_t>(o->firstShapeId + std::max<std::int32_t>(o->frameCount, 1) - 1);
    World_DrawCharacterTinted(o, 0);
    o->aux = shown;
  } else {
    World_DrawCharacterTinted(o, 0);
  }
  World_DrawMinimapDot(o);
  // The time texts under the target bar's list, the ally panel under the party frames.
  const std::int32_t mid = Gfx_GetScreenWidth() / 2;
  Hud_DrawRemainingTime(mid, kTimerY, 1);
  Hud_DrawSecondTimer(mid, kTimerY + kTimerGap, 1);
  Hud_DrawAllyPanel(kAllyPanelX, kAllyPanelY);
  Assist_Tick();
}

void BindOwnRecord(SceneObject* o) {
  GameState* g = State_GetGameState();
  if (g == nullptr) return;
  World_BindOwnObject(o);
  auto* bytes = reinterpret_cast<std::uint8_t*>(g);
  std::int32_t pending;
  std::memcpy(&pending, bytes + 115655, 4);
  if (pending != 0) {
    std::memcpy(bytes + 115651, &pending, 4);
    std::memset(bytes + 115655, 0, 4);
  }
}

void SetGameWord(std::size_t offset, std::int32_t value) {
  if (GameState* g = State_GetGameState()) std::memcpy(reinterpret_cast<std::uint8_t*>(g) + offset, &value, 4);
}

// Whether the stage plays by stage mode 5, and the notice of a forced-PK stage entered anew.
void NoteStage() {
  const std::int32_t code = World_GetSceneState().currentScene;
  const StageRecord* stage = Tbl_GetStageRecord(code);
  SetGameWord(kStageModeFiveWord, stage != nullptr && stage->stageMode == 5 ? 1 : 0);
  if (stage == nullptr || !(stage->flags & kStageForcePk)) {
    SetGameWord(kForcePkStageWord, 0);
    return;
  }
  if (GameWord(kForcePkStageWord) == code) return;
  Win_Chat_ShowSystemMessage(Text_GetName(kForcePkText));
  SetGameWord(kForcePkStageWord, code);
}

// The player-killing zone of the stage: entering and leaving it each say so once.
void StepPkZone(const SceneObject* o) {
  const StageRecord* stage = Tbl_GetStageRecord(World_GetSceneState().currentScene);
  if (stage == nullptr) return;
  std::int32_t inside;
  switch (stage->stageMode) {
    case 2:
    case 3: inside = Tbl_InPkZone(o->x, stage); break;
    case 5: inside = Tbl_InPkZoneByKind(o->x, stage); break;
    default: return;
  }
  inside = inside != 0 ? 1 : 0;
  if (inside == g_objs.pkZone) return;
  g_objs.pkZone = inside;
  Win_Chat_ShowSystemMessage(Text_GetName(inside != 0 ? kPkZoneEnterText : kPkZoneLeaveText));
}

void OwnFirstFrame(SceneObject* o) {
  World_InitCharacterMotion(o);
  o->stateFlags &= ~kObjFirstFrame;
  o->stateFlags |= kAfterDraw;
  o->data[kEffectWord] = kEffectWrap << 16;
  o->baseHeight = 0;
  g_objs.pkZone = 0;
  if (!Net_IsConnected() && !(ClientStateFlags & client_state::kInWorld)) {
    ClientStateFlags |= client_state::kInWorld;
    Net_LoseConnection(0);
  }
  State_SetGameTime(Win_Util_GetGameClock(), 1);
  BindOwnRecord(o);
  if (CharacterFields* f = World_GetCharacterFields(o)) {
    f->owner = OwnRecord() ? OwnRecord()->id : 0;
    f->ownHandle = Obj_GetHandle(o);
  }
  World_ClearSelection();
  World_SetLastActionHold(0);
  if (!(ClientStateFlags & client_state::kInWorld)) {
    const std::int32_t id = OwnRecord() ? OwnRecord()->id : 0;
    Net_SendMessage(0, 0, kCharacterObjectsInitReadyCode, &id, 4, 0);
    ClientStateFlags |= kWorldEntryAnnounced;
    g_objs.initReadyTick = Plat_GetTicks();
  }
  World_ResetServerSwitch();
  Hud_CreateMemberFrames();
  Hud_CreateLeaderboards();
  Win_StatusBar_RestoreSavedPage();
  if (g_objs.firstEntry == 0) {
    g_objs.firstEntry = 1;
    Msg_SendAnnouncement();
  }
  if (Tbl_IsDesertStage(World_GetStageCode()))
    Script_CallFunction(0, "scEffect_Desert", {static_cast<std::int32_t>(Obj_GetHandle(o)), 0, 0, 0});
  NoteStage();
  if (GameWord(kWarWord) != 0 && g_objs.warNotices == 0) {
    ++g_objs.warNotices;
    Win_Chat_ShowSystemMessage(Text_GetName(kWarStartText));
  }
}

// A right click puts the character's name into the chat input, a left click the whisper form.
void HandleClicks(SceneObject* o, std::uint32_t clicks) {
  if ((ClientStateFlags & kNpcTalkRuns) || !(clicks & (kRightClicked | kLeftClicked))) return;
  const WorldCharacter* r = Shape_GetSpriteOwner(o);
  if (r == nullptr) return;
  char text[64];
  World_ClickChatText(r, (clicks & kRightClicked) != 0, (DevFlags & kDevIdsAfterNames) != 0, text, sizeof text);
  Win_StatusBar_SetChatInput(text);
}

// The light round a character's feet on the light map (shown only below full daylight).
void DrawCharacterLight(SceneObject* o) {
  std::int32_t at[2] = {0, 0};
  if (Win_View_ProjectPoint(o->x, o->y, o->baseHeight, at) > 0) Tbl_DrawLight(at[0], at[1] - 32, 0x14000, 2);
}

// Which other characters the player's light option lights: the player's soldiers and party
// members with bit 1, other soldiers with bit 4, other player-like figures with bit 2; the rest
// (monsters) always. Talk NPCs carry no light.
bool LightOptionLights(SceneObject* o, const WorldCharacter* r) {
  if (r == nullptr || World_IsTalkNpc(o) || (o->flags & 0x40000000u)) return false;
  const std::uint32_t option = App_GetLightOption();
  if ((World_GetCharacterFlags(o) & kCharFlagOwnSoldier) || State_GetPartyIndex(r->id) > 0) return (option & 1u) != 0;
  if (r->id > kLastPlayerIdForLight && r->id <= kLastSoldierIdForLight) return (option & 4u) != 0;
  if (r->bodyCode == 0 || r->transformCode != 0) return (option & 2u) != 0;
  return true;
}

// Motion and the state machine, then the culling; the sprite steps only when visible.
void UpdateCharacter(SceneObject* o, std::int32_t other) {
  const std::int32_t code = o->processCode & 0xFFFF;
  const WorldCharacter* rec = Shape_GetSpriteOwner(o);
  // A never-drawn simple character stands on no cell and is easier to click.
  const bool floating = (code == 23 || code == 29) && rec != nullptr && (rec->stateFlags & kNeverDrawn);
  Path_LiftCharacter(o);
  Obj_UpdateMotion3D(o);
  if (!floating) Path_PlaceCharacter(o);
  World_UpdateCharacterState(o, other);
  World_UpdateHitBox(o, floating ? 256 : 0);
  const std::uint32_t clicks = o->stateFlags & (kRightClicked | kLeftClicked);
  o->stateFlags &= kKeptAttributes;
  if (other != 0 && (o->processCode & 0xFFFF) == 22) HandleClicks(o, clicks);
  o->plane = World_PlaneOfY(o->y);
  const WorldCharacter* r = Shape_GetSpriteOwner(o);
  World_CullCharacter(o, 0, 0, 0);
  const bool hidden = (o->stateFlags & kHiddenThisFrame) != 0;
  if (!hidden || (r != nullptr && (r->stateFlags & kRecordHidden))) Shape_UpdateCharacterSprite(o);
  if (hidden) return;
  if (code == 22) {
    if (LightOptionLights(o, r)) DrawCharacterLight(o);
    return;
  }
  // Simple characters: officers of an army are lit; lit ones carry their light.
  if (r != nullptr && reinterpret_cast<const std::uint8_t*>(r)[kArmyNameByte] != 0 && r->officerCode > 1)
    o->stateFlags |= kLit;
  if (o->stateFlags & kLit) DrawCharacterLight(o);
}

}  // namespace

void World_BindOwnObject(SceneObject* o) {
  GameState* g = State_GetGameState();
  if (g == nullptr || o == nullptr) return;
  WorldCharacter& own = g->own.head;
  own.objectHandle = static_cast<std::int32_t>(Obj_GetHandle(o));
  own.action = 255;
  // The own character is often the first character bound in a run: the sprites must read its
  // record through the world's layout. The bind replays the stand: with "no action" in the
  // record a plain bind would find the action unchanged and leave the figure without frames
  // until the first walk.
  if (!World_IsCharacterSpriteAccessInstalled()) World_InstallCharacterSpriteAccess();
  Shape_BindCharacter(o, &own, 1);
  std::size_t n = 0;
  while (n < sizeof own.name && own.name[n] != '\0' && n + 1 < sizeof o->name) ++n;
  std::memcpy(o->name, own.name, n);
  o->name[n] = '\0';
  State_ApplyCharacterFlags(&own);
  if (CharacterFields* f = World_GetCharacterFields(o)) f->owner = own.id;
}

namespace {
// The inverse scale of the depth-table row the object's feet are drawn on (its point lifted by
// its base height), -1 when the view shows no such row.
std::int32_t FeetRowScale(const SceneObject* o, const ViewRecord* view) {
  if (view == nullptr) return -1;
  const std::int32_t projected = Gfx_ProjectScale(0, o->y, view);
  if (projected <= 0) return -1;
  std::int32_t feet[2] = {0, 0};
  Gfx_ProjectPoint(o->x, o->y, o->baseHeight, projected, feet, view);
  if (feet[0] == kGroundOff) return -1;
  return Gfx_RowScale(0, feet[1]);
}
}  // namespace

std::int32_t World_CullCharacter(SceneObject* o, std::int32_t kind, std::int32_t a, std::int32_t b) {
  if (o == nullptr) return 0;
  o->stateFlags &= ~kHiddenThisFrame;  // decided afresh every frame
  const ViewRecord* view = Win_View_GetRecord();
  const ViewCulling c = Win_View_GetCulling();
  const std::int32_t dx = Win_View_GetCameraX() - o->x, dy = Win_View_GetCameraY() - o->y;
  const std::int32_t W = c.halfWidth;
  const std::int32_t* M = c.margins;
  std::int64_t m = 0;
  std::int32_t e = 0, f = -400, g = 2100;
  bool fade = true;
  if (kind == 0) {
    WorldCharacter* r = Shape_GetSpriteOwner(o);
    if (r != nullptr && (r->stateFlags & kRecordHidden)) {
      Hide(o);
      return 0;
    }
    if (World_GetCharacterFlags(o) & kNeverDrawn) {
      if (r != nullptr) r->stateFlags |= kRecordHidden;
      Hide(o);
      return 1;
    }
    // A dead-lying character is measured at its ground point (none hides it); the others by the
    // scale of the row their feet are drawn on, which a character standing above the ground
    // (its base height) lifts towards the horizon.
    const bool lying = r != nullptr && IsDead(r);
    std::int32_t scale = ClampedScale(lying ? Gfx_ScaleAtPoint(o->x, o->y, view) : FeetRowScale(o, view));
    if (scale < 0) {
      if (lying || dy >= 0) {
        Hide(o);
        return 0;
      }
      scale = 0x8000;
    }
    m = std::int64_t(scale) * W / 65536;
    e = 2000;
  } else if (kind == 2) {
    const std::int32_t scale = Gfx_ScaleAtPoint(o->x, o->y, view);
    if (scale < 0 || std::abs(dx) > 2000 || dy > 2100 || dy < -400) {
      Hide(o);
      return 0;
    }
    m = std::int64_t(ClampedScale(scale)) * W / 65536;
    fade = false;
  } else {
    const std::uint32_t cf = World_GetCharacterFlags(o);
    const std::int32_t z = o->zoomX;
    const bool backdrop = (cf & 0x40000000u) != 0;
    if (!backdrop && z >= 0x60000) {
      Hide(o);
      return 0;
    }
    std::int32_t scale = ClampedScale(Gfx_ScaleAtPoint(o->x, o->y, view));
    if (scale < 0) {
      if (dy >= 0) {
        Hide(o);
        return 0;
      }
      scale = 0x8000;
    }
    if (backdrop) {
      const std::int32_t e0 = dy > 1700 ? M[1] : dy <= 1200 ? 0 : M[2];
      const std::int32_t s = dx < 0 ? b : a - b;
      m = std::min<std::int64_t>(M[3] + e0 + 2256, (std::int64_t(scale) * (M[3] + W + e0) >> 16) + std::int64_t(s) * z / 65536);
      e = e0 + M[3] + 1744 + (dx < 0 ? b - a : 0);
      f = -600;
      g = 2900;
    } else {
      m = std::min<std::int64_t>(M[0] + a / 2 + 2256, std::int64_t(scale) * (W + M[0] + a / 2) >> 16);
      e = M[0] + a / 2 + 1744;
      g = 4200;
    }
  }
  if (std::abs(dx) > m || (dy < 0 && f - dy > 128) || (dy >= 0 && dy - g > 256)) {
    Hide(o);
    return 0;
  }
  if (fade) {
    const std::int32_t level = FadeLevel(dx, dy, e, f, g);
    if (level <= 0) {
      o->data[kFadeWord] = 0;
      Hide(o);
      return 0;
    }
    o->data[kFadeWord] = level >= 16 ? 0 : level;
  }
  return 0;
}

std::uint32_t World_CharacterTint(std::uint32_t statusBits, std::uint32_t objectFlags) {
  constexpr std::uint16_t kColours[6] = {0x16C0, 0xECC7, 0xFA05, 0x43DC, 0xBB9C, 0xAA7B};
  bool any = false;
  std::uint16_t tint = 0;
  auto add = [&](std::uint16_t c) {
    tint = any ? Gfx_AveragePixels(tint, c) : c;
    any = true;
  };
  for (int i = 0; i < 6; ++i)
    if (statusBits & (1u << i)) add(kColours[i]);
  if (objectFlags & kLastAttacked) add(0xAA7B);
  if (!any) return (objectFlags & kLastAttacked) ? 0x80000000u : 0u;
  return tint;
}

bool World_ShowsTurnFrame(SceneObject* o) {
  const CharacterFields* f = World_GetCharacterFields(o);
  const WorldCharacter* r = f != nullptr ? Shape_GetSpriteOwner(o) : nullptr;
  if (r == nullptr || World_GetStartDelay(o) < 2) return false;
  const std::int32_t vx = f->velocity.vx;
  if (vx == 0 || r->facing < 1 || r->facing > 8) return false;
  // The same sides as the figure's mirroring: angles 65-191 face left.
  const std::int32_t angle = Shape_DirectionAngle(r->facing);
  const bool facesLeft = angle >= 65 && angle <= 191;
  const bool facesRight = angle < 64 || angle > 192;
  return (facesLeft && vx > 0) || (facesRight && vx < 0);
}

void World_DrawCharacterTinted(SceneObject* o, std::int32_t drawFlags) {
  if (o == nullptr || (o->stateFlags & kHiddenThisFrame)) return;
  const WorldCharacter* r = Shape_GetSpriteOwner(o);
  const std::uint32_t status = r ? r->stateFlags & 0x3Fu : 0u;
  const std::uint32_t tint = World_CharacterTint(status, o->stateFlags);
  const std::uint32_t high = World_GetCharacterFlags(o) & 0xFFFF0000u;
  // The feet stand where the ground point projects, so the figure, the drawn ground and a
  // click on it agree.
  std::int32_t at[2] = {0, 0};
  const std::int32_t scale = Win_View_ProjectPoint(o->x, o->y, o->baseHeight, at);
  if (scale > 0)
    Shape_DrawCharacterAt(o, static_cast<std::int32_t>(static_cast<std::uint32_t>(drawFlags) | high), tint, at[0],
                          at[1], scale);
  o->stateFlags &= ~kLastAttacked;
}

const EffectScriptSlot* World_EffectScriptSlot(std::int32_t slot) {
  return (slot >= 1 && slot <= 19) ? &kEffectSlots[slot - 1] : nullptr;
}

std::int32_t World_RunEffectScripts(SceneObject* o) {
  if (o == nullptr) return 0;
  const WorldCharacter* r = Shape_GetSpriteOwner(o);
  const std::int32_t slot = o->data[kEffectWord] & 0xFFFF;
  AdvanceEffectCounter(o);
  const EffectScriptSlot* s = World_EffectScriptSlot(slot);
  if (r == nullptr || s == nullptr) return 0;
  const std::uint32_t word = s->effectWord ? EffectWordOf(r) : r->stateFlags;
  if (!(word & s->bit)) return 0;
  Script_CallFunction(0, s->script, {static_cast<std::int32_t>(Obj_GetHandle(o)), o->x, o->y, 0});
  return slot;
}

MinimapDot World_MinimapDotOf(const WorldCharacter* r, bool dead, bool ownSoldier, bool hidden) {
  MinimapDot none{false, 0, 0, 0, 0};
  if (r == nullptr) return none;
  const WorldCharacter* own = OwnRecord();
  const bool war = GameWord(115659) != 0;
  const bool ownFlag24 = World_IsOwnFlag24() != 0;
  const bool hostile = ownFlag24 || (r->stateFlags & 0x1000000u) || (war && own != nullptr && r->force != own->force);
  if (r->bodyCode == 0 || r->transformCode != 0) {
    if ((r->stateFlags & 0x9000000u) == 0x9000000u) return none;
    if (State_GetPartyIndex(r->id) > 0) return {true, 0x02BB, 4, 4, 2};
    if (r->stateFlags & 0x400u) return {true, static_cast<std::uint16_t>(dead ? 0xD380 : 0xFC20), 4, 4, 0};
    const bool sideHostile = !war && GameWord(115679) != 0 && own != nullptr && r->side != own->side;
    if (hostile || sideHostile) return {true, static_cast<std::uint16_t>(dead ? 0x981A : 0xCA9F), 4, 4, 0};
    return {true, static_cast<std::uint16_t>(dead ? 0x1098 : 0x633E), 4, 4, 0};
  }
  if (ownSoldier) return {true, 0x06DA, 3, 3, 2};
  if (r->kind == 6) return hidden ? none : MinimapDot{true, 0xFD5A, 4, 4, 2};
  if (hostile) return {true, static_cast<std::uint16_t>(dead ? 0x981A : 0xCA9F), 2, 2, 2};
  return none;
}

MinimapDot World_CharacterMinimapDot(SceneObject* o) {
  const MinimapDot none{false, 0, 0, 0, 0};
  if (o == nullptr) return none;
  const WorldCharacter* r = Shape_GetSpriteOwner(o);
  if (r == nullptr) return none;
  if (o->processCode == 21) return {true, 0x16C0, 5, 5, 2};
  if ((o->processCode & 0xFFFF) == 23 || (o->processCode & 0xFFFF) == 29) {
    if (IsDead(r) || (r->stateFlags & kNeverDrawn)) return none;
    return {true, static_cast<std::uint16_t>((r->stateFlags & 0x8000u) ? 0xCE59 : 0xD900), 3, 3, 0};
  }
  return World_MinimapDotOf(r, IsDead(r), (World_GetCharacterFlags(o) & kCharFlagOwnSoldier) != 0,
                            (o->stateFlags & 0x40000000u) != 0);
}

void World_DrawMinimapDot(SceneObject* o) {
  const MinimapDot d = World_CharacterMinimapDot(o);
  if (!d.draw) return;
  Minimap_AddDot(o->x, o->y, d.colour, d.w, d.h, d.style);
  // A party member's number stands beside its dot.
  const WorldCharacter* r = Shape_GetSpriteOwner(o);
  const std::int32_t member = r != nullptr && (o->processCode & 0xFFFF) != 21 ? State_GetPartyIndex(r->id) : 0;
  const ShapeId digits = member > 0 ? Shape_LookupName("Shape\\Menu\\s0.SHP") : -1;
  if (digits >= 0) Minimap_DrawMarkShape(1, 5, Shape_SeriesMember(digits, member));
}

std::int32_t World_IsOwnFlag24() {
  const WorldCharacter* own = OwnRecord();
  return own != nullptr && (own->stateFlags & 0x1000000u) ? 1 : 0;
}

void World_OwnCharacterProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    OwnDrawPass(o);
    return;
  }
  if (flags == -2 || flags == -3) return;  // the object save and restore passes
  if (o->stateFlags & kObjFirstFrame) OwnFirstFrame(o);
  World_StepServerSwitch();
  World_TickTargetHolds();
  Path_LiftCharacter(o);
  Obj_UpdateMotion3D(o);
  Path_PlaceCharacter(o);
  // The requests the orders send this frame carry the own frame's action flags.
  Msg_SetActionFlags(kOwnRequestFlags);
  World_UpdateCharacterState(o, 0);
  Msg_SetActionFlags(0);
  Win_Util_TickGameClock();
  // The queued character queries: the stall peeks of the characters in view.
  Msg_StepCharacterQueries();
  World_UpdateHitBox(o, 0);
  if (g_objs.appearQuiet > 0) --g_objs.appearQuiet;
  StepPkZone(o);
  if (ClientStateFlags & kOwnClicksTaken) {
    const std::uint32_t clicks = o->stateFlags & (kRightClicked | kLeftClicked);
    o->stateFlags &= kKeptAttributes;
    HandleClicks(o, clicks);
  }
  Win_View_ScrollTo(o->x, o->y + 56);
  o->plane = World_PlaneOfY(o->y);
  const WorldCharacter* r = Shape_GetSpriteOwner(o);
  if (r != nullptr && (r->stateFlags & kRecordHidden)) g_objs.appearQuiet = kHiddenOwnQuiet;
  World_CullCharacter(o, 0, 0, 0);
  const bool hidden = (o->stateFlags & kHiddenThisFrame) != 0;
  if (!hidden || (r != nullptr && (r->stateFlags & kRecordHidden))) Shape_UpdateCharacterSprite(o);
  if (!hidden) DrawCharacterLight(o);
  if (hidden) {
    // A culled figure gets no draw pass this frame, but the player's own status strips and the
    // stage's buffs belong to the HUD and stay on the screen.
    Hud_DrawOwnStatusIcons(o);
    Hud_DrawStageEffectIcons(o);
    Minimap_AddDot(o->x, o->y, 0x16C0, 5, 5, 0);
  }
}

namespace {
// The frame of a character other than the player's own: the draw pass, the first-frame set-up,
// destruction when marked, else one update. True when the character was updated.
bool RunOtherCharacterFrame(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return false;
  if (flags == -1) {
    DrawPass(o);
    return false;
  }
  if (flags == -2 || flags == -3) return false;  // the object save and restore passes
  if (o->stateFlags & kObjFirstFrame) {
    World_InitCharacterMotion(o);
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kAfterDraw;
  }
  if (o->stateFlags & char_fields::kDestroyMark) {
    const WorldCharacter* r = Shape_GetSpriteOwner(o);
    World_DestroyCharacterObject(o, r ? r->id : 0);
    return false;
  }
  UpdateCharacter(o, 1);
  return true;
}
}  // namespace

void World_OtherCharacterProc(SceneObject* o, std::int32_t flags) {
  if (!RunOtherCharacterFrame(o, flags)) return;
  if (o->stateFlags & kHiddenThisFrame) World_DrawMinimapDot(o);
  else o->stateFlags |= kLit;
}

void World_SimpleCharacterProc(SceneObject* o, std::int32_t flags) { RunOtherCharacterFrame(o, flags); }

void World_LitCharacterProc(SceneObject* o, std::int32_t flags) {
  if (o != nullptr && flags != -1) o->stateFlags |= kLit;
  World_SimpleCharacterProc(o, flags);
}

std::int32_t World_AppearQuietFrames() { return g_objs.appearQuiet; }
void World_SetAppearQuiet(std::int32_t frames) { g_objs.appearQuiet = frames > 0 ? frames : 0; }
void World_ClearFirstEntry() { g_objs.firstEntry = 0; }
void World_ClearWarNotices() { g_objs.warNotices = 0; }
std::int32_t World_GetWarNotices() { return g_objs.warNotices; }
std::int32_t World_GetFirstEntry() { return g_objs.firstEntry; }

void World_ClickChatText(const WorldCharacter* r, bool rightClick, bool idsAfterNames, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return;
  out[0] = '\0';
  if (r == nullptr) return;
  // The name field need not end inside its 15 bytes; a double-byte character is kept whole.
  char name[sizeof r->name + 1] = {};
  std::size_t n = 0;
  while (n < sizeof r->name && r->name[n] != '\0') {
    const auto lead = static_cast<unsigned char>(r->name[n]);
    const std::size_t step = (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
    if (n + step > sizeof r->name || (step == 2 && r->name[n + 1] == '\0')) break;
    n += step;
  }
  std::memcpy(name, r->name, n);
  if (!rightClick) std::snprintf(out, size, "%c%s ", '"', name);
  else if (idsAfterNames) std::snprintf(out, size, "%s %d", name, r->id);
  else std::snprintf(out, size, "%s", name);
}
