#include "tools/ui_probe/probe.h"
#include "tools/ui_probe/probe_gamble.h"
#include "tools/ui_probe/probe_quiz.h"
#include "tools/ui_probe/probe_contrast.h"
#include "tools/ui_probe/probe_text.h"
#include "tools/ui_probe/finding_rules.h"
#include "tools/ui_probe/probe_states.h"
#include "tools/ui_probe/probe_visible.h"
#include "tools/ui_probe/probe_world.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <deque>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "client/tables/carried_items.h"
#include "client/world/game_state_access.h"
#include "client/tables/cooldowns.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/hotkey_bar.h"
#include "client/world/status_bar.h"
#include "client/assistant/auto_login.h"
#include "client/assistant/settings.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/world/util_format.h"
#include "client/menu/widget_gallery.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/common_dialogs.h"
#include "client/menu/number_entry.h"
#include "client/menu/kit/v38_window.h"
#include "client/pregame/char_create.h"
#include "client/pregame/char_select.h"
#include "client/pregame/components/wnd_char_select.h"
#include "client/pregame/components/wnd_secpass.h"
#include "client/pregame/law_window.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/login.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/secpass_boxes.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/problem_reports.h"
#include "client/shell/server_list.h"
#include "client/shell/startup.h"
#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/carried_items.h"
#include "client/itemtext/item_icons.h"
#include "client/world/hud_objects.h"
#include "client/world/map_objects.h"
#include "client/world/stage_layers.h"
#include "client/world/state_blocks.h"
#include "client/tables/state_helpers.h"
#include "client/tables/cooldowns.h"
#include "client/script/script_host.h"
#include "client/world/game_state_access.h"
#include "client/tables/own_state_words.h"
#include "client/windows/trade/mall_draw.h"
#include "client/windows/trade/mall_state.h"
#include "client/tables/state.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/windows/trade/stall.h"
#include "client/world/character_overlays.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/scene_runner.h"
#include "client/world/server_switch.h"
#include "client/world/start_screen.h"
#include "client/world/system_menu.h"
#include "client/shell/saved_settings.h"
#include "engine/image/image.h"
#include "engine/sound/sound.h"
#include "client/world/orders.h"
#include "client/world/presence_messages.h"
#include "client/world/pulse.h"
#include "client/world/player_view.h"
#include "client/world/walk_grid.h"
#include "client/world/watch_mode.h"
#include "client/world/world_camera.h"
#include "client/world/world_cursor.h"
#include "client/world/world.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/draw/ground_projection.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "tools/ui_probe/client_run.h"
#include "tools/ui_probe/fake_server.h"
#include "tools/ui_probe/input_sweep.h"
#include "tools/ui_probe/fault_window.h"
#include "tools/ui_probe/probe_components.h"
#include "tools/ui_probe/probe_form.h"
#include "tools/ui_probe/probe_mail.h"
#include "tools/ui_probe/probe_layouts.h"
#include "tools/ui_probe/probe_assist.h"
#include "tools/ui_probe/probe_objects.h"
#include "tools/ui_probe/road_peer.h"
#include "tools/ui_probe/scenario.h"
#include "client/script/native_services.h"
#include "client/script/script_host.h"
#include "client/world/hud_notices.h"
#include "client/world/world_effects.h"
#include "tools/ui_probe/test_window.h"
#include "tools/ui_probe/v38_window.h"
#include "tools/common/sample_soul.h"
#include "tools/samplegame/sample_game.h"
#include "tools/serverlist/serverlist_tool.h"
#include "tools/testpeer/login_server.h"
#include "tools/samplegame/sample_assist.h"
#include "tools/testpeer/assist_house.h"
#include "tools/testpeer/sample_road.h"
#include "tools/windemo/screen_png.h"

namespace uiprobe {

namespace fs = std::filesystem;

namespace {

// The probe's own windows, by the name `register` gives them. A window of another module that
// the probe should open under a menu id of the scenario's choosing is one more row.
struct NamedWindow {
  const char* name;
  MenuOpenFn open;
  MenuCloseFn close = nullptr;  // null: the registry's default
};
void* OpenGallery(void*) { return Menu_OpenWidgetGallery(); }
// The user-agreement window over a short agreement; its answer lands in g_agreementResult.
std::int32_t g_agreementResult = -1;
void* OpenAgreement(void*) {
  static const std::string text = os::Big5("第一條　記得常常更換密碼。#第二條　不要把帳號和密碼告訴任何人。#第三條　祝你旅途愉快。");
  g_agreementResult = -1;
  return Login_ShowLawWindow(&g_agreementResult, text.c_str());
}
const NamedWindow kWindows[] = {
    {"test", &OpenTestWindow},
    {"gallery", &OpenGallery},
    {"agreement", &OpenAgreement},
    {"v38list", &OpenV38ListWindow, &Menu_CloseV38Window},
    {"form", &OpenProbeForm},
    {"faults", &OpenFaultWindow},
    {"clean", &OpenCleanWindow},
};

std::int64_t PlayerCell(bool x) {
  const SceneObject* o = Obj_FromHandle(World_GetPlayerHandle());
  return o == nullptr ? -1 : (x ? o->x : o->y) / 64;
}

// The last point the scenario clicked on the screen (-1 before the first click) and the world
// view as it stood then.
std::int32_t g_lastClickX = -1, g_lastClickY = -1;
ViewRecord g_clickView{};
bool g_clickOnFloor = false;

void RememberClick(std::int32_t x, std::int32_t y) {
  g_lastClickX = x;
  g_lastClickY = y;
  g_clickView = *Win_View_GetRecord();
  g_clickOnFloor = (ClientStateFlags & client_state::kFreeCamera) != 0;
}

bool PlayerDrawnFeet(std::int32_t out[2]);

// Where the own character's feet were drawn on the screen in the last frame.
std::int64_t PlayerFeet(bool x) {
  std::int32_t at[2];
  if (!PlayerDrawnFeet(at)) return -30000;
  return x ? at[0] : at[1];
}

// Where the last frame's draw list put the own character's body (its feet, the hot spot), in
// screen pixels; false when the body was not queued.
bool PlayerDrawnFeet(std::int32_t out[2]) {
  const SceneObject* o = Obj_FromHandle(World_GetPlayerHandle());
  if (o == nullptr || o->aux == 0) return false;
  const ShapeImage* body = Shape_Get(static_cast<ShapeId>(o->aux));
  if (body == nullptr) return false;
  for (std::int32_t p = 0; p <= static_cast<std::int32_t>(Gfx_GetHighestPlane()); ++p)
    for (const DrawListEntry* e = Gfx_GetPlaneHead(p); e != nullptr; e = e->next)
      if (e->shape == body) {
        out[0] = e->x;
        out[1] = e->y;
        return true;
      }
  return false;
}

// 1 when the own character is drawn standing on its ground point: the screen point of its
// drawn feet, turned back into the ground through the view (as a click there would be), lies
// within one cell of where the character is.
std::int64_t PlayerOnGround() {
  const SceneObject* o = Obj_FromHandle(World_GetPlayerHandle());
  std::int32_t feet[2];
  if (o == nullptr || !PlayerDrawnFeet(feet)) return 0;
  std::int32_t ground[2] = {0, kGroundOff};
  if (ClientStateFlags & client_state::kFreeCamera) {
    Gfx_ProjectRow(feet[0], feet[1], ground, Win_View_GetRecord());
  } else {
    ground[0] = feet[0] + Gfx_GetCameraX();
    ground[1] = feet[1] + Gfx_GetCameraY();
  }
  return std::abs(ground[0] - o->x) <= 64 && std::abs(ground[1] - o->y) <= 64 ? 1 : 0;
}

// 1 when the own character's feet stand within one cell of the last click as the screen showed
// it when clicked: the click lies inside the screen box of the ground cells around the
// character's ground point, projected through the view of that moment.
std::int64_t PlayerNearClick() {
  const SceneObject* o = Obj_FromHandle(World_GetPlayerHandle());
  if (o == nullptr || g_lastClickX < 0 || !g_clickOnFloor) return 0;
  std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  for (const std::int32_t dx : {-64, 64})
    for (const std::int32_t dy : {-64, 64}) {
      std::int32_t at[2];
      const std::int32_t scale = Gfx_ProjectScale(0, o->y + dy, &g_clickView);
      if (scale <= 0) return 0;
      Gfx_ProjectPoint(o->x + dx, o->y + dy, 0, scale, at, &g_clickView);
      left = std::min(left, at[0]);
      right = std::max(right, at[0]);
      top = std::min(top, at[1]);
      bottom = std::max(bottom, at[1]);
    }
  return g_lastClickX >= left && g_lastClickX <= right && g_lastClickY >= top && g_lastClickY <= bottom ? 1 : 0;
}

std::int64_t ArrivedCharacters() {
  std::int64_t n = 0;
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    const CharacterFields* f = o != nullptr ? World_GetCharacterFields(o) : nullptr;
    if (f == nullptr || (f->legTargetX == 0 && f->legTargetY == 0) || World_GetCharacterState(o) != 0) continue;
    if (World_PosX(o) == f->legTargetX && World_PosY(o) == f->legTargetY) ++n;
  }
  return n;
}

// A field of a character slot's record (slot -1: the creation record), 0 when there is none.
std::int64_t SlotWord(std::int32_t slot, std::int32_t offset, std::int32_t width) {
  const std::uint8_t* record = slot < 0 ? CharCreate_GetRecord() : nullptr;
  if (slot >= 0) {
    const CharSelectSlot* s = CharSel_GetSlot(slot);
    record = s != nullptr ? s->record : nullptr;
  }
  if (record == nullptr) return 0;
  std::uint32_t v = 0;
  std::memcpy(&v, record + offset, static_cast<std::size_t>(width));
  return v;
}

// ---- icon: one carried item's icon drawn every frame (with its tint or glow) ------------------
struct ProbeIcon {
  CarriedItem item{};
  std::int32_t x = 0, y = 0;
};
ProbeIcon g_icon;

void ProbeIconProc(SceneObject*, std::int32_t flags) {
  if (flags != -1) ItemText_DrawItemIcon(&g_icon.item, g_icon.x, g_icon.y, 396);
}

bool ShowProbeIcon(std::int32_t code, std::int32_t level, std::int32_t flags, std::int32_t x, std::int32_t y,
                   std::string* why) {
  g_icon = ProbeIcon{};
  const auto c = static_cast<std::uint16_t>(code), f = static_cast<std::uint16_t>(flags);
  std::memcpy(g_icon.item.raw + carried::kCode, &c, 2);
  std::memcpy(g_icon.item.raw + carried::kFlags, &f, 2);
  if (level != 0) {
    const std::uint16_t kind = 26;
    const auto value = static_cast<std::int16_t>(level);
    std::memcpy(g_icon.item.raw + carried::kExtraPairs, &kind, 2);
    std::memcpy(g_icon.item.raw + carried::kExtraPairs + 2, &value, 2);
  }
  g_icon.x = x;
  g_icon.y = y;
  if (Hud_CreateObject(0, 0, nullptr, 396, &ProbeIconProc) == nullptr) {
    *why = "icon: no free object";
    return false;
  }
  return true;
}

// The road passer-by's health percentage or action; -1 while it has no object in view.
std::int64_t FoeRecordByte(bool action) {
  constexpr std::int32_t kRoadFoe = 100000001;  // testpeer's passer-by
  SceneObject* o = World_FindCharacterObject(kRoadFoe);
  const WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
  if (r == nullptr) return -1;
  return action ? r->action : r->hpPercent;
}

// The map objects' draws since the probe last looked, kept per kind: 1 when one was drawn
// (counts would depend on how many frames a wait ran).
MapObjectFrameCounts& MapCounts() {
  static MapObjectFrameCounts kept;
  const MapObjectFrameCounts now = World_TakeMapObjectCounts();
  kept.plates += now.plates;
  kept.tips += now.tips;
  kept.marks += now.marks;
  return kept;
}
std::int64_t TakeDrawn(std::int32_t MapObjectFrameCounts::*field) {
  MapObjectFrameCounts& k = MapCounts();
  const bool drawn = k.*field > 0;
  k.*field = 0;
  return drawn ? 1 : 0;
}

// Live objects running a process code.
std::int64_t CountProcess(std::int32_t code) {
  std::int64_t n = 0;
  for (std::int32_t i = 0; i <= Obj_GetMaximum(); ++i) {
    const SceneObject* o = Obj_GetSlot(i);
    if (o != nullptr && (o->stateFlags & kObjLive) && (o->processCode & 0xFFFF) == code) ++n;
  }
  return n;
}

// The step of component window `id` (child 1: its second-password input window, 2: its change
// window); -1 while the window is missing or not active.
std::int64_t ComponentStep(std::int32_t id, int child) {
  KMWnd::CWndMenuBase* w = WndMgr_GetWindow(id);
  if (child != 0) {
    auto* select = dynamic_cast<CWndMenuCharSelect*>(w);
    w = select == nullptr ? nullptr
        : child == 1      ? static_cast<KMWnd::CWndMenuBase*>(select->GetInputWindow())
                          : static_cast<KMWnd::CWndMenuBase*>(select->GetChangeWindow());
  }
  if (w == nullptr || w->GetLifeState() != KMWnd::life_state::kActive) return -1;
  return w->GetStep();
}

// The GameState fields `dump state` can show. A field a later scenario needs is one more row.
struct StateField {
  const char* name;
  std::int64_t (*read)(const GameState& gs);
};
const StateField kStateFields[] = {
    {"own.x", [](const GameState& gs) -> std::int64_t { return gs.own.head.x; }},
    {"own.y", [](const GameState& gs) -> std::int64_t { return gs.own.head.y; }},
    {"own.hp", [](const GameState& gs) -> std::int64_t { return gs.own.hp; }},
    {"own.mp", [](const GameState& gs) -> std::int64_t { return gs.own.mp; }},
    {"own.level", [](const GameState& gs) -> std::int64_t { return gs.own.level; }},
    {"own.money", [](const GameState& gs) -> std::int64_t { return gs.own.money; }},
    {"own.action", [](const GameState& gs) -> std::int64_t {
       SceneObject* o = Obj_FromHandle(static_cast<ObjectHandle>(gs.own.head.objectHandle));
       return o != nullptr ? World_GetCharacterInfo(o)->action : -1;
     }},
    {"own.exp", [](const GameState& gs) -> std::int64_t { return gs.own.exp; }},
    {"login.step", [](const GameState&) -> std::int64_t { return Login_GetWindowState(Login_GetWindow()); }},
    {"charsel.step", [](const GameState&) -> std::int64_t { return CharSel_GetStep(); }},
    {"charsel.chosen", [](const GameState&) -> std::int64_t { return CharSel_GetSelectedCharId(); }},
    // The component windows' steps (-1 while the window is missing or not active).
    {"kcharsel.step", [](const GameState&) -> std::int64_t { return ComponentStep(10005, 0); }},
    {"kcreate.step", [](const GameState&) -> std::int64_t { return ComponentStep(10006, 0); }},
    {"ksecpass.step", [](const GameState&) -> std::int64_t { return ComponentStep(10005, 1); }},
    {"kchangepass.step", [](const GameState&) -> std::int64_t { return ComponentStep(10005, 2); }},
    {"switch.phase", [](const GameState&) -> std::int64_t { return World_GetServerSwitchPhase(); }},
    {"scene.requested", [](const GameState&) -> std::int64_t { return World_GetSceneState().requestedScene; }},
    {"scene.current", [](const GameState&) -> std::int64_t { return World_GetSceneState().currentScene; }},
    {"characters", [](const GameState&) -> std::int64_t { return World_GetCharacterTableCount(); }},
    // Characters standing at the end of a walk they were given (idle on their leg's target).
    {"characters.arrived", [](const GameState&) -> std::int64_t { return ArrivedCharacters(); }},
    {"lostbox", [](const GameState&) -> std::int64_t { return Net_GetLostBox() != nullptr ? 1 : 0; }},
    // The player's own character object where it stands (-1 without one), in 64-pixel cells.
    {"player.cellx", [](const GameState&) -> std::int64_t { return PlayerCell(true); }},
    {"player.celly", [](const GameState&) -> std::int64_t { return PlayerCell(false); }},
    {"player.feetx", [](const GameState&) -> std::int64_t { return PlayerFeet(true); }},
    {"player.feety", [](const GameState&) -> std::int64_t { return PlayerFeet(false); }},
    {"player.nearclick", [](const GameState&) -> std::int64_t { return PlayerNearClick(); }},
    {"player.onground", [](const GameState&) -> std::int64_t { return PlayerOnGround(); }},
    // The client state flags, the system menu's pending request and the sound volumes.
    {"flags", [](const GameState&) -> std::int64_t { return ClientStateFlags; }},
    {"system.pending", [](const GameState&) -> std::int64_t { return Win_System_GetPendingState(); }},
    {"system.musicbar", [](const GameState&) -> std::int64_t { return Win_System_GetVolumePosition(0); }},
    {"system.effectbar", [](const GameState&) -> std::int64_t { return Win_System_GetVolumePosition(1); }},
    {"volume.music", [](const GameState&) -> std::int64_t { return Snd_GetMusicVolume(); }},
    {"volume.effect", [](const GameState&) -> std::int64_t { return Snd_GetEffectVolume(); }},
    // The health percentage (-1 without one) and the action of the road's passer-by, the one
    // the player fights.
    {"foe.hp", [](const GameState&) -> std::int64_t { return FoeRecordByte(false); }},
    {"foe.action", [](const GameState&) -> std::int64_t { return FoeRecordByte(true); }},
    // The force holding the current map, the kingdom words and player force 11's word, and
    // whether the player's cooldown of group 1 runs.
    {"mapforce", [](const GameState&) -> std::int64_t { return State_GetMapForce(); }},
    {"force.1", [](const GameState&) -> std::int64_t { return State_GetForceValue(1); }},
    {"force.11", [](const GameState&) -> std::int64_t { return State_GetForceValue(11); }},
    {"cooldown.1", [](const GameState&) -> std::int64_t {
       return Tbl_TestCooldown(World_GetPlayerId(), 1, Plat_GetTicks()) != 0 ? 1 : 0;
     }},
    // The global use cool-down running (1), the item whose hot-key use waits for it and the bag item
    // armed on the pointer for a target (0: none).
    {"use.cooling", [](const GameState&) -> std::int64_t { return World_IsSkillCooldownOver() ? 0 : 1; }},
    {"use.queued", [](const GameState&) -> std::int64_t { return World_GetCursorSkillState().queuedItem; }},
    {"use.armed", [](const GameState&) -> std::int64_t { return World_GetPendingBagItem(nullptr); }},
    {"magiceffects", [](const GameState&) -> std::int64_t { return Native_GetMagicEffectCount(); }},
    // The mall card draw's animation phase (0 none, 1 flash, 2 card backs, 3 reveal) and its cards.
    {"mall.drawphase", [](const GameState&) -> std::int64_t { return Win_MallDraw_Phase(); }},
    {"mall.drawcards", [](const GameState&) -> std::int64_t { return Win_MallDraw_Result().count; }},
    // The item mall's storage cells holding goods (0..10).
    {"mall.storage",
     [](const GameState&) -> std::int64_t {
       std::int64_t n = 0;
       for (std::int32_t i = 0; i < kMallStorageSlots; ++i) n += Win_Mall_StorageEntry(i)->item != 0 ? 1 : 0;
       return n;
     }},
    // The start screen's picture shown now: -1 the agreement, 3 or 1 a logo, 0 none.
    {"start.picture", [](const GameState&) -> std::int64_t { return World_GetStartScreenPicture(); }},
    {"create.step", [](const GameState&) -> std::int64_t { return CharCreate_GetStep(); }},
    {"create.free", [](const GameState&) -> std::int64_t { return SlotWord(-1, 1687, 2); }},
    {"secpass.step", [](const GameState&) -> std::int64_t { return CharSel_GetSecPassChangeStep(); }},
    {"secpass.state", [](const GameState&) -> std::int64_t { return CharSel_GetSecPassState(); }},
    {"slot0.id", [](const GameState&) -> std::int64_t { return SlotWord(0, 8, 4); }},
    {"slot1.id", [](const GameState&) -> std::int64_t { return SlotWord(1, 8, 4); }},
    {"slot2.id", [](const GameState&) -> std::int64_t { return SlotWord(2, 8, 4); }},
    {"slot0.stamp", [](const GameState&) -> std::int64_t { return SlotWord(0, 110, 4); }},
    {"slot1.stamp", [](const GameState&) -> std::int64_t { return SlotWord(1, 110, 4); }},
    {"slot2.stamp", [](const GameState&) -> std::int64_t { return SlotWord(2, 110, 4); }},
    {"agreement.result", [](const GameState&) -> std::int64_t { return g_agreementResult; }},
    {"watch.on", [](const GameState&) -> std::int64_t { return (ClientStateFlags & kWatchModeFlag) != 0 ? 1 : 0; }},
    // What the map objects drew since the last look: shop name plates, shop map tips, marks.
    {"map.plates", [](const GameState&) -> std::int64_t { return TakeDrawn(&MapObjectFrameCounts::plates); }},
    {"map.tips", [](const GameState&) -> std::int64_t { return TakeDrawn(&MapObjectFrameCounts::tips); }},
    {"map.marks", [](const GameState&) -> std::int64_t { return TakeDrawn(&MapObjectFrameCounts::marks); }},
    // The backdrop's layer objects in the scene.
    {"backdrop.layers", [](const GameState&) -> std::int64_t { return CountProcess(kLayerProcessCode); }},
    {"shopsigns", [](const GameState&) -> std::int64_t { return CountProcess(kShopSignProcessCode); }},
    {"chat.rows", [](const GameState&) -> std::int64_t { return Win_Chat_GetRing().count; }},
};

// The virtual clock moves a whole frame period (60 a second) each frame, so every frame is due.
constexpr std::uint32_t kFrameMs = 16;
constexpr std::int32_t kConnectFrames = 600;
// The pointer object marks the control under it after the controls ran, so a control sees a
// button change a frame late: a click holds each state two frames.
constexpr std::int32_t kClickFrames = 2;
constexpr std::int32_t kQuitFrames = 600;
constexpr std::int32_t kWaitFileSeconds = 300;

// A command expands into steps run between frames.
struct Step {
  enum Kind { kAction, kFrames, kUntil } kind = kAction;
  std::function<bool(std::string*)> action;  // kAction: false with a reason fails the run
  std::function<bool()> until;               // kUntil: true once the wait is over
  std::int32_t frames = 0;                   // kFrames: frames to run; kUntil: the limit
  std::string what;                          // kUntil: what it waits for
  // kUntil: a wall-clock limit instead of a frame count (waits on other programs).
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct Runner {
  RunOptions options;
  fs::path scenarioDir;
  std::vector<Command> script;
  std::size_t next = 0;
  int line = 0;
  std::deque<Step> steps;
  FakeServer server;
  std::vector<testpeer::Message> sent;  // read from the client since the last `dump sent`
  std::uint32_t lastSerial = 0;          // serial of the last message read
  std::uint32_t buttons = 0;  // MK_* bits held
  std::int32_t mouseX = 0, mouseY = 0;
  bool finished = false;
  std::int32_t framesSinceFinish = 0;
  bool quitRequested = false;
  // `switch`: the server switch stepped once a frame as the own character's process does, and
  // the phases it went through.
  bool switching = false;
  std::vector<std::int32_t> switchPhases;
  // `road`: testpeer's sample road on its own thread, and how much of its transcript is dumped.
  std::unique_ptr<RoadPeer> road;
  std::size_t roadDumped = 0;
  // `road` under `startscreen`: the login window is reopened on the road once the start screen is over.
  bool roadLoginPending = false;
  // `waitroad` without a count: how many times each word set was waited for, so a repeated
  // wait asks for the next such line instead of matching the first one again.
  std::map<std::string, std::size_t> roadWaits;
  // The visibility check taken at every dump and at the end: each finding once, first seen first.
  std::vector<vis::Finding> visible;
  std::set<std::string> visibleSeen;
  std::set<std::string> windowsShot;  // the windows this run has taken a screenshot of
  bool tipsSwept = false;  // the pointer has rested on each control before the summary
  bool statesSwept = false;  // and each state of each open window has been shown
  std::vector<std::string> statesShown;  // "window: state" of each state shown so
  RunResult result;
};
Runner* g_runner = nullptr;

// ---- transcript ------------------------------------------------------------------------------

// Whether a finding line names one of the windows: "menu ID" or "menu ID Class" before its
// colon, or a class among `names`.
bool FindingOfWindows(const std::string& line, const std::vector<std::int32_t>& menus,
                      const std::vector<std::string>& names) {
  const std::string window = line.substr(0, line.find(':'));
  for (const std::int32_t id : menus) {
    const std::string menu = "menu " + std::to_string(id);
    if (window == menu || window.rfind(menu + " ", 0) == 0) return true;
  }
  for (const std::string& name : names) {
    const std::size_t at = window.find(name);
    if (at != std::string::npos && (at == 0 || window[at - 1] == ' ') &&
        (at + name.size() == window.size() || window[at + name.size()] == ' '))
      return true;
  }
  return false;
}

void Emit(const std::string& text) {
  g_runner->result.transcript += text;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// A finding is kept once per fault: its key leaves out the rectangles and the contrast measured
// ("*"), which move with a bobbing tab or an animated backdrop from one dump to the next.
std::string FindingKey(const std::string& line) {
  std::string key;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t j = i;
    auto digits = [&] {
      const std::size_t at = j;
      if (j < line.size() && line[j] == '-') ++j;
      while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
      return j > at && std::isdigit(static_cast<unsigned char>(line[j - 1]));
    };
    // N,N-N,N
    if ((i == 0 || line[i - 1] == ' ') && digits() && j < line.size() && line[j] == ',' && (++j, digits()) &&
        j < line.size() && line[j] == '-' && (++j, digits()) && j < line.size() && line[j] == ',' && (++j, digits())) {
      key += '*';
      i = j;
      continue;
    }
    key += line[i++];
  }
  if (const std::size_t at = key.find(": text contrast "); at != std::string::npos) {
    std::size_t end = at + 16;
    while (end < key.size() && std::isdigit(static_cast<unsigned char>(key[end]))) ++end;
    key.replace(at + 16, end - at - 16, "*");
  }
  // The pixel rules' figures (a contrast ratio, the share of strokes shown or on a control) move
  // with a pulsing cell behind a text, and with them whether it is faint or hidden.
  static const std::regex kFigures(R"re((: contrast )[0-9.]+:1|(: )[0-9]+% of [0-9]+( stroke pixels)|(: )[0-9]+%( on it))re");
  key = std::regex_replace(key, kFigures, "$1$2$4*$3$5");
  for (const char* rule : {": text faint \"", ": text hidden \""})
    if (const std::size_t at = key.find(rule); at != std::string::npos) key.replace(at, std::strlen(rule), ": text faint or hidden \"");
  return key;
}

// The visibility check on the last frame, its new findings kept (windows only: the world's and
// the HUD's texts move with the road's timing).
// `state` names the state of a window the frame shows when the scenario's own steps did not lead
// there ("tab 2", "tip button id 4"): it ends the lines of the findings first seen in it.
// The window's name as a file name: letters and digits, the rest underscores.
std::string WindowShotName(const std::string& window) {
  std::string name;
  for (const char c : window) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + ".png";
}

// A screenshot of each open window not yet shot, for the reader of the check's findings. Taken
// before the check, whose second renders may leave the back surface without a text.
void ShootWindowsNow() {
  Runner& r = *g_runner;
  if (r.options.windowShotsDir.empty()) return;
  std::vector<std::string> fresh;
  for (const vis::Window& w : OpenWindowsNow())
    if (r.windowsShot.insert(w.name).second) fresh.push_back(w.name);
  if (fresh.empty()) return;
  std::error_code ec;
  const fs::path dir(r.options.windowShotsDir);
  fs::create_directories(dir, ec);
  void* pixels = nullptr;
  std::int32_t pitch = 0, w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0 || pixels == nullptr) return;
  for (const std::string& name : fresh) {
    const fs::path path = dir / WindowShotName(name);
    if (fs::exists(path, ec)) continue;
    // Written aside and renamed, so a run in parallel never reads half a file.
    const fs::path part = path.string() + "." + std::to_string(::getpid()) + ".part";
    if (screenpng::WriteScreen(part.string(), static_cast<const std::uint16_t*>(pixels), pitch, w, h,
                               Gfx_IsRgb555() != 0))
      fs::rename(part, path, ec);
    fs::remove(part, ec);
  }
  Gfx_UnlockBackSurface();
}

void NoteVisibility(bool pixelRulesOnly = false, const std::string& state = {}) {
  Runner& r = *g_runner;
  ShootWindowsNow();
  for (vis::Finding& f : CheckVisibleNow(true)) {
    if (pixelRulesOnly && f.kind != vis::Kind::Text && f.kind != vis::Kind::Stray && f.kind != vis::Kind::Scroll) continue;
    // A finding the check's own table allows is no fault: it is not recorded.
    if (JudgeFinding(f.line) == FindingVerdict::Allowed) continue;
    std::string key = FindingKey(f.line);
    if (!r.visibleSeen.insert(key).second) continue;
    // With the road's server answering in real time the frame a dump falls on varies from run to
    // run by a frame or two, and with it where a sliding tab row or a scrolling notice stands and
    // the contrast measured over a pulsing cell: road runs keep each fault by its key, which leaves
    // those out (`check visible` shows a road frame's rectangles).
    if (r.road) f.line = std::move(key);
    if (!state.empty()) f.line += " [" + state + "]";
    r.visible.push_back(std::move(f));
  }
}

// The scenario's findings, once at its end: a mend or a regression shows as a golden diff.
void EmitVisibility() {
  Runner& r = *g_runner;
  // The states of the windows the check saw besides those the scenario's steps showed.
  if (!r.statesShown.empty()) {
    std::string states = "== window states: " + std::to_string(r.statesShown.size()) + " shown\n";
    for (const std::string& s : r.statesShown) states += s + "\n";
    Emit(states);
  }
  // On the road the order faults are first seen in follows the server's timing too.
  if (r.road)
    std::stable_sort(r.visible.begin(), r.visible.end(),
                     [](const vis::Finding& a, const vis::Finding& b) { return a.line < b.line; });
  std::int32_t count[vis::kKinds] = {};
  for (const vis::Finding& f : r.visible) ++count[static_cast<int>(f.kind)];
  std::string out = "== visibility: " + std::to_string(r.visible.size()) + " findings (";
  for (int k = 0; k < vis::kKinds; ++k)
    out += std::string(k ? ", " : "") + vis::KindName(static_cast<vis::Kind>(k)) + " " + std::to_string(count[k]);
  out += ")\n";
  for (const vis::Finding& f : r.visible) out += f.line + "\n";
  Emit(out);
  // Every finding fails the run (after the golden is written or compared), but those of the
  // windows still being mended, which the golden records.
  for (const vis::Finding& f : r.visible)
    if (JudgeFinding(f.line) == FindingVerdict::Fails) r.result.checkFailures.push_back("visibility: " + f.line);
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
  std::string out;
  char b[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    out += b;
  }
  return out;
}

// With the road's server answering in real time the frame a dump falls on varies from run to
// run, so those dumps carry no frame number.
std::string Header(const std::string& what) {
  if (g_runner != nullptr && g_runner->road) return "== " + what + "\n";
  return "== " + what + " (frame " + std::to_string(ProbeFrame()) + ")\n";
}

// Big5 text of the client as UTF-8 for the reader, quoted.
std::string Quoted(const char* big5) { return "\"" + os::Big5ToUtf8(big5 ? big5 : "") + "\""; }

std::string DescribeObject(SceneObject* o) {
  std::ostringstream s;
  const std::int32_t kind = Obj_GetKindTag(o);
  const std::int32_t menu = Menu_FindId(o);
  ElementView view(o);
  // On the road the server's pushes meet the frames as the clock has them, so how many objects
  // were made before this one differs from run to run: the slot is left out there.
  if (g_runner != nullptr && g_runner->road != nullptr)
    s << "slot - ";
  else
    s << "slot " << Obj_GetSlotIndex(o) << " ";
  if (kind == ElementKind_Button) {
    s << "button";
  } else if (kind == ElementKind_EditBox) {
    s << "edit";
  } else if (kind == ElementKind_ListCell) {
    s << "cell";
  } else if (o->definition == kDefProbePointer) {
    s << "pointer";
  } else if ((o->stateFlags & kObjChainStart) && Obj_GetParent(o) == nullptr && menu >= 0) {
    s << "window";
  } else {
    s << "object";
  }
  // Edit boxes and cells keep values of their own where other objects keep their definition.
  if (kind != ElementKind_EditBox && kind != ElementKind_ListCell) s << " def=" << o->definition;
  s << " plane=" << o->plane << " at " << o->x << "," << o->y;
  if (o->collideX2 != o->collideX1 || o->collideY2 != o->collideY1)
    s << " size " << (o->collideX2 - o->collideX1) << "x" << (o->collideY2 - o->collideY1);
  if (menu >= 0) s << " menu=" << menu << " state=" << LifeStateName(view.lifeState());
  if (kind == ElementKind_Button || kind == ElementKind_EditBox || kind == ElementKind_ListCell)
    s << " id=" << view.id();
  s << " active=" << (Obj_IsActive(o) ? 1 : 0);
  if (kind == ElementKind_Button)
    s << " pressed=" << Menu_IsPressed(o) << " hot=" << Menu_IsHot(o);
  if (kind == ElementKind_EditBox) {
    char text[256] = {};
    Obj_CopyEditText(o, text, sizeof text);
    s << " focus=" << (Obj_EditHasFocus(o) ? 1 : 0) << " text=" << Quoted(text);
  }
  return s.str();
}

// True when `window` is among the object's owners (controls, and the controls of sub-windows).
bool BelongsTo(SceneObject* o, SceneObject* window) {
  for (std::int32_t depth = 0; o != nullptr && depth < 16; ++depth) {
    o = Obj_GetParent(o);
    if (o == window) return true;
  }
  return false;
}

bool ParseInt(const std::string& word, std::int32_t* out);

// Every live object in plane order, or only one open menu's window and the controls behind it.
bool DumpObjects(const std::vector<std::string>& args, std::string* error) {
  std::string out;
  if (!args.empty()) {
    std::int32_t id = -1;
    if (args.size() > 1 || !ParseInt(args[0], &id) || id < 0 || id >= kMenuIdCount) {
      *error = "dump objects takes no menu id or one of 0.." + std::to_string(kMenuIdCount - 1);
      return false;
    }
    SceneObject* w = Menu_Get(id);
    // A V38 window is an instance of its class; its window object heads its objects.
    if (V38::MenuWindow* v = V38::FindWindow(Menu_GetInstance(id))) w = v->object();
    out = Header("objects of menu " + args[0]);
    if (w == nullptr || Obj_GetHandle(w) == 0) {
      out += "menu " + args[0] + " is not open\n";
    } else {
      out += DescribeObject(w) + "\n";
      for (SceneObject* o = w->next; o != nullptr && BelongsTo(o, w); o = o->next) out += DescribeObject(o) + "\n";
    }
    Emit(out);
    return true;
  }
  out = Header("objects");
  std::int32_t cursor = 0;
  for (;;) {
    SceneObject* o = nullptr;
    std::int32_t nextCursor = 0;
    if (!Obj_EnumPlaneLists(cursor, 4095, &nextCursor, &o)) break;
    if (o != nullptr && (o->stateFlags & kObjLive)) out += DescribeObject(o) + "\n";
    cursor = nextCursor;
    if (cursor == 0) break;
  }
  Emit(out);
  return true;
}

bool DumpDraw(const std::vector<std::string>& args, std::string* error) {
  std::int32_t first = 0, last = static_cast<std::int32_t>(Gfx_GetHighestPlane());
  if (args.size() == 2) {
    first = std::atoi(args[0].c_str());
    last = std::atoi(args[1].c_str());
  } else if (!args.empty()) {
    *error = "dump draw takes no plane or FIRST LAST";
    return false;
  }
  std::string out = Header("draw list, planes " + std::to_string(first) + " to " + std::to_string(last));
  char line[256];
  for (std::int32_t p = std::max(first, 0); p <= last && p <= static_cast<std::int32_t>(Gfx_GetHighestPlane()); ++p) {
    for (const DrawListEntry* e = Gfx_GetPlaneHead(p); e != nullptr; e = e->next) {
      std::snprintf(line, sizeof line, "plane %d at %d,%d flags=%08x colour=%08x aux=%u clip=%d,%d,%d,%d",
                    p, e->x, e->y, e->flags, e->colour, e->aux, e->clipX1, e->clipY1, e->clipX2, e->clipY2);
      out += line;
      if (e->shape != nullptr) out += " shape " + std::to_string(e->shape->width) + "x" + std::to_string(e->shape->height);
      out += "\n";
    }
  }
  Emit(out);
  return true;
}

// The texts the last frame drew on planes FIRST..LAST (all planes without them), those that
// start inside X1,Y1..X2,Y2 when a box is given.
bool DumpDrawnTexts(const std::vector<std::string>& args, std::string* error) {
  std::int32_t v[6] = {0, static_cast<std::int32_t>(Gfx_GetHighestPlane()), 0, 0, 1 << 20, 1 << 20};
  if (args.size() != 0 && args.size() != 2 && args.size() != 6) {
    *error = "dump text takes no plane, FIRST LAST or FIRST LAST X1 Y1 X2 Y2";
    return false;
  }
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!ParseInt(args[i], &v[i])) {
      *error = "dump text: bad number " + args[i];
      return false;
    }
  std::string title = "texts drawn, planes " + std::to_string(v[0]) + " to " + std::to_string(v[1]);
  if (args.size() == 6) title += " in " + args[2] + "," + args[3] + " to " + args[4] + "," + args[5];
  // On the road the frame a dump falls on varies with the server's timing, and with it what lies
  // over a text: its marks are left to `check visible` there, as the closing findings are.
  Emit(Header(title) + DescribeDrawnTexts(v[0], v[1], v[2], v[3], v[4], v[5], !g_runner->road));
  return true;
}

// Moves what the fake server read into the sent list; the last serial is what `reply` answers.
void CollectSent() {
  Runner& r = *g_runner;
  for (testpeer::Message& m : r.server.TakeReceived()) {
    r.lastSerial = m.serial;
    r.sent.push_back(std::move(m));
  }
}

bool DumpSent() {
  Runner& r = *g_runner;
  std::string error;
  r.server.Poll(&error);
  CollectSent();
  std::string out = Header("sent, " + std::to_string(r.sent.size()) + " messages");
  for (const testpeer::Message& m : r.sent)
    out += "code=" + std::to_string(m.code) + " serial=" + std::to_string(m.serial) + " len=" +
           std::to_string(m.payload.size()) + (m.packed ? " packed" : "") + " " + Hex(m.payload.data(), m.payload.size()) +
           "\n";
  r.sent.clear();
  Emit(out);
  return true;
}

// The chat ring's rows from the oldest, with the sending channel and the input line.
bool DumpChat() {
  const ChatLineRing& r = Win_Chat_GetRing();
  std::string out = Header("chat, " + std::to_string(r.count) + " rows");
  out += "channel " + std::to_string(r.channel) + " input " + Quoted(r.input) + "\n";
  char head[96];
  for (std::int32_t i = 0; i < r.count && r.oldest >= 0; ++i) {
    const ChatLine& l = r.lines[static_cast<std::size_t>((r.oldest + i) % kChatRows)];
    std::snprintf(head, sizeof head, "row %d colour=%04x part %u/%u sender=%d prefix=%u ", i,
                  static_cast<unsigned>(l.colour), l.lineIndex + 1u, l.lastLineIndex + 1u, l.senderId, l.prefixLength);
    out += head;
    out += "name=" + Quoted(std::string(l.senderName, strnlen(l.senderName, sizeof l.senderName)).c_str()) +
           " text=" + Quoted(std::string(l.text, strnlen(l.text, sizeof l.text)).c_str()) + "\n";
  }
  Emit(out);
  return true;
}

std::int32_t FocusedEditId() {
  EditGroup* g = Menu_GetActiveEditGroup();
  if (g == nullptr) return 0;
  for (ObjectHandle h : g->boxes)
    if (SceneObject* b = Obj_FromHandle(h); b != nullptr && Obj_EditHasFocus(b)) return ElementView(b).id();
  return 0;
}

// ---- dump characters: the world character table, one line a character -----------------------
// Id, walk cell, base position, state/step word, the leg it walks (kind, start, target, frames
// left, speed), the server's action code, the body code (the character kind) and the name shown. Table order, which is the order they entered.
bool DumpCharacters() {
  std::string out = Header("characters, " + std::to_string(World_GetCharacterTableCount()) + " in the table");
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    const CharacterFields* f = o != nullptr ? World_GetCharacterFields(o) : nullptr;
    const WorldCharacter* rec = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
    if (o == nullptr || f == nullptr) {
      out += "handle " + std::to_string(h) + " gone\n";
      continue;
    }
    const std::int32_t x = World_PosX(o), y = World_PosY(o);
    out += "id " + std::to_string(f->owner) + " cell " + std::to_string(x >> path::kCellShift) + "," +
           std::to_string(y >> path::kCellShift) + " at " + std::to_string(x) + "," + std::to_string(y) + " state " +
           std::to_string(World_GetCharacterState(o)) + "/" + std::to_string(World_GetCharacterStep(o)) + " leg " +
           std::to_string(World_GetLegKind(o)) + " " + std::to_string(f->legStartX) + "," + std::to_string(f->legStartY) +
           " -> " + std::to_string(f->legTargetX) + "," + std::to_string(f->legTargetY) + " frames " +
           std::to_string(f->legFrames) + " speed " + std::to_string(f->speed) + " action " +
           std::to_string(rec != nullptr ? rec->action : 255) + " kind " +
           std::to_string(rec != nullptr ? rec->bodyCode : 0) + " name \"" +
           os::Big5ToUtf8(std::string_view(o->name, strnlen(o->name, sizeof o->name))) + "\"\n";
  }
  Emit(out);
  return true;
}

bool DumpState(const std::vector<std::string>& args, std::string* error) {
  const SceneState& scene = World_GetSceneState();
  std::string out = Header("state");
  out += "scene " + std::to_string(scene.currentScene) + " level " + std::to_string(scene.currentLevel) + "\n";
  out += "menus open:";
  for (std::int32_t id = 0; id < kMenuIdCount; ++id)
    if (Menu_GetInstance(id) != nullptr) out += " " + std::to_string(id);
  out += "\ncurrent group0 " + std::to_string(Menu_GetCurrentGroup0()) + " group1 " +
         std::to_string(Menu_GetCurrentGroup1()) + "\n";
  out += "connected " + std::to_string(Net_IsConnected()) + "\n";
  out += "edit focus " + std::to_string(FocusedEditId()) + "\n";
  out += "pointer " + std::to_string(g_InputState.mouseX) + "," + std::to_string(g_InputState.mouseY) + "\n";
  const GameState* gs = State_GetGameState();
  for (const std::string& name : args) {
    const StateField* field = nullptr;
    for (const StateField& f : kStateFields)
      if (name == f.name) field = &f;
    if (field == nullptr) {
      *error = "no state field " + name + " (fields: " + StateFieldNames() + ")";
      return false;
    }
    out += name + " " + (gs ? std::to_string(field->read(*gs)) : std::string("-")) + "\n";
  }
  Emit(out);
  return true;
}

// The HUD's passing things: the marquee's text position, the notice queues, the floating lines
// and the damage numbers (text, digit set, screen place, whether drawn this frame).
bool DumpHud() {
  std::string out = Header("hud");
  if (SceneObject* m = Hud_GetMarquee())
    out += "marquee text x " + std::to_string(Hud_GetMarqueeTextX()) + " plane " + std::to_string(m->plane) + "\n";
  else
    out += "marquee none\n";
  out += "queued notices " + std::to_string(Hud_NoticeQueueLength()) + " character notices " +
         std::to_string(Hud_CharacterNoticeQueueLength()) + "\n";
  SceneObject* lines[16] = {};
  const std::int32_t n = Hud_GetFloatingLines(lines, 16);
  for (std::int32_t i = 0; i < n; ++i) out += "floating line y " + std::to_string(lines[i]->data[1]) + "\n";
  std::vector<std::pair<std::int32_t, SceneObject*>> numbers;
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    if (o != nullptr && (o->stateFlags & kObjLive) && o->callback == &World_DamageNumberProc)
      numbers.push_back({World_DamageNumberSerial(o), o});
  }
  std::sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [serial, o] : numbers)
    out += std::string("damage \"") + World_DamageNumberText(o) + "\" set " + std::to_string(World_DamageNumberKind(o)) +
           " at " + std::to_string(o->x) + "," + std::to_string(o->y) + (World_DamageNumberVisible(o) ? " drawn" : " hidden") +
           "\n";
  Emit(out);
  return true;
}

bool DumpJpeg(const std::string& name, bool readable, std::string* error) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::int32_t w = 0, h = 0;
  if (!in.good() && bytes.empty()) {
    *error = "cannot read " + name;
    return false;
  }
  if (!Img_GetJpegSize(bytes.data(), static_cast<std::int32_t>(bytes.size()), &w, &h) || w <= 0 || h <= 0) {
    *error = name + " is not a JPEG";
    return false;
  }
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(w) * h);
  if (!Img_DecodeJpeg(0, 0, pixels.data(), w, kJpegOut565)) {
    *error = name + " does not decode";
    return false;
  }
  // How much of the picture is lit, in terms that survive the JPEG's loss: an all-black shot
  // is a failed one.
  std::size_t lit = 0;
  for (const std::uint16_t p : pixels) {
    const int r = (p >> 11) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
    lit += (r + g + b) > 30;
  }
  const std::size_t litTenths = pixels.empty() ? 0 : lit * 10 / pixels.size();
  Emit(Header("jpeg") + name + " " + std::to_string(w) + "x" + std::to_string(h) + ", lit " +
       std::to_string(litTenths * 10) + "% or more\n" + DescribeShotCaption(pixels.data(), w, h, readable));
  return true;
}

bool Screenshot(const std::string& name, std::string* error) {
  fs::path path(name);
  if (path.is_relative()) path = fs::path(g_runner->options.shotsDir) / path;
  void* pixels = nullptr;
  std::int32_t pitch = 0, w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0 || pixels == nullptr) {
    *error = "the screen cannot be read";
    return false;
  }
  const bool ok = screenpng::WriteScreen(path.string(), static_cast<const std::uint16_t*>(pixels), pitch, w, h,
                                         Gfx_IsRgb555() != 0);
  Gfx_UnlockBackSurface();
  if (!ok) {
    *error = "cannot write " + path.string();
    return false;
  }
  Emit(Header("screenshot") + fs::path(name).filename().string() + " " + std::to_string(w) + "x" + std::to_string(h) +
       "\n");
  return true;
}

// ---- input -----------------------------------------------------------------------------------

struct KeyName {
  const char* name;
  std::uint32_t vk;
  std::uint32_t scan;
  std::int32_t character;  // typed with the key, 0 none
};
const KeyName kKeys[] = {
    {"tab", os::VK_TAB, 0x0F, 9},        {"enter", os::VK_RETURN, 0x1C, 13}, {"esc", os::VK_ESCAPE, 0x01, 27},
    {"backspace", os::VK_BACK, 0x0E, 8}, {"space", os::VK_SPACE, 0x39, 0},   {"shift", os::VK_SHIFT, 0x2A, 0},
    {"ctrl", os::VK_CONTROL, 0x1D, 0},   {"alt", os::VK_MENU, 0x38, 0},      {"left", os::VK_LEFT, 0x4B, 0},
    {"right", os::VK_RIGHT, 0x4D, 0},    {"up", os::VK_UP, 0x48, 0},         {"down", os::VK_DOWN, 0x50, 0},
    {"home", os::VK_HOME, 0x47, 0},      {"end", os::VK_END, 0x4F, 0},       {"pageup", os::VK_PRIOR, 0x49, 0},
    {"pagedown", os::VK_NEXT, 0x51, 0},  {"delete", os::VK_DELETE, 0x53, 0}, {"insert", os::VK_INSERT, 0x52, 0},
    {"printscreen", os::VK_SNAPSHOT, 0x37, 0},
};

bool FindKey(const std::string& word, KeyName* out) {
  std::string w = word;
  std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const KeyName& k : kKeys)
    if (w == k.name) {
      *out = k;
      return true;
    }
  if (w.size() >= 2 && w[0] == 'f' && std::isdigit(static_cast<unsigned char>(w[1]))) {
    const int n = std::atoi(w.c_str() + 1);
    if (n >= 1 && n <= 12) {
      *out = KeyName{"f", os::VK_F1 + static_cast<std::uint32_t>(n - 1), 0, 0};
      return true;
    }
  }
  if (w.size() == 1 && std::isalnum(static_cast<unsigned char>(w[0]))) {
    *out = KeyName{"", static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(w[0]))), 0, 0};
    return true;
  }
  char* end = nullptr;
  const long vk = std::strtol(w.c_str(), &end, 0);
  if (!w.empty() && *end == 0 && vk > 0 && vk < 256) {
    *out = KeyName{"", static_cast<std::uint32_t>(vk), 0, 0};
    return true;
  }
  return false;
}

void Post(std::uint32_t id, std::uint32_t wparam, std::int32_t lparam) { os::PostMsg(os::Msg{id, wparam, lparam}); }

void PostKey(const KeyName& k, bool down) {
  Post(down ? os::WM_KEYDOWN : os::WM_KEYUP, k.vk, os::MakeKeyParam(k.scan, false, false, !down, !down));
  if (down && k.character != 0) Post(os::WM_CHAR, static_cast<std::uint32_t>(k.character), os::MakeKeyParam(k.scan, false, false, false, false));
}

void PostMove(std::int32_t x, std::int32_t y) {
  g_runner->mouseX = x;
  g_runner->mouseY = y;
  Post(os::WM_MOUSEMOVE, g_runner->buttons, os::MakePointParam(x, y));
}

void PostButton(bool right, bool down) {
  Runner& r = *g_runner;
  const std::uint32_t bit = right ? os::MK_RBUTTON : os::MK_LBUTTON;
  r.buttons = down ? (r.buttons | bit) : (r.buttons & ~bit);
  const std::uint32_t id = right ? (down ? os::WM_RBUTTONDOWN : os::WM_RBUTTONUP)
                                 : (down ? os::WM_LBUTTONDOWN : os::WM_LBUTTONUP);
  Post(id, r.buttons, os::MakePointParam(r.mouseX, r.mouseY));
}

// ---- commands --------------------------------------------------------------------------------

bool ParseInt(const std::string& word, std::int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end != 0) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

Step Action(std::function<bool(std::string*)> fn) {
  Step s;
  s.kind = Step::kAction;
  s.action = std::move(fn);
  return s;
}
Step Frames(std::int32_t n) {
  Step s;
  s.kind = Step::kFrames;
  s.frames = n;
  return s;
}
Step Until(std::string what, std::function<bool()> fn, std::int32_t limit) {
  Step s;
  s.kind = Step::kUntil;
  s.until = std::move(fn);
  s.frames = limit;
  s.what = std::move(what);
  return s;
}

void AddConnectSteps(std::deque<Step>& out) {
  out.push_back(Action([](std::string* error) {
    Runner& r = *g_runner;
    if (Net_IsConnected() && r.server.HasClient()) return true;
    if (Net_Connect("127.0.0.1", r.server.port()) <= 0) {
      *error = "the client could not open its connection to the fake server";
      return false;
    }
    return true;
  }));
  out.push_back(Until("the client's connection to the fake server",
                      [] { return Net_IsConnected() != 0 && g_runner->server.HasClient(); }, kConnectFrames));
}

bool ReadPayload(const std::string& word, testpeer::Bytes* out, std::string* error) {
  std::string hex = word;
  if (word == "-") {
    out->clear();
    return true;
  }
  if (!word.empty() && word[0] == '@') {
    const fs::path path = g_runner->scenarioDir / word.substr(1);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *error = "cannot read " + path.string();
      return false;
    }
    hex.clear();
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t hash = line.find('#');
      hex += (hash == std::string::npos ? line : line.substr(0, hash)) + " ";
    }
  }
  std::vector<unsigned char> bytes;
  if (!ParseHex(hex, &bytes)) {
    *error = "bad hex payload " + (word.size() > 40 ? word.substr(0, 40) + "..." : word);
    return false;
  }
  if (bytes.size() > static_cast<std::size_t>(kNetMaxMessagePayload)) {
    *error = "a payload holds at most " + std::to_string(kNetMaxMessagePayload) + " bytes";
    return false;
  }
  out->assign(bytes.begin(), bytes.end());
  return true;
}

bool Bad(const Command& c, std::string* error) {
  if (error->empty()) *error = "bad arguments to " + c.name;
  return false;
}

// ---- the server switch -------------------------------------------------------------------------

// `switch TICKET SCENE X Y`: the fake server sends the switch record (4006) naming itself as the
// next game server; once the client kept it, the switch runs once a frame until it is through
// or gives up, reconnecting to the fake server, which the scenario answers with `reply`.
// `sweep MENU...`: the input sweep over each window (input_sweep.h), planned when its turn comes
// and played as clicks, keys and frames; its transcript is dumped and its findings fail the run.
Step SweepStep(const sweep::Op& op) {
  switch (op.kind) {
    case sweep::Op::kClick:
    case sweep::Op::kRightClick: {
      const bool right = op.kind == sweep::Op::kRightClick;
      return Action([x = op.x, y = op.y, right](std::string*) {
        PostMove(x, y);
        PostButton(right, true);
        return true;
      });
    }
    case sweep::Op::kType:
      return Action([text = op.text](std::string*) {
        for (unsigned char ch : text) Post(os::WM_CHAR, ch, os::MakeKeyParam(0, false, false, false, false));
        return true;
      });
    case sweep::Op::kCheck:
      return Action([fn = op.check](std::string*) {
        fn();
        return true;
      });
    case sweep::Op::kFrames:
    default: return Frames(op.count);
  }
}

// The ops go in front of the steps still to run, in their order.
void PlaySweepOps(const std::vector<sweep::Op>& ops) {
  std::vector<Step> steps;
  for (const sweep::Op& op : ops) {
    if (op.kind == sweep::Op::kPlan) {
      steps.push_back(Action([plan = op.plan](std::string*) {
        PlaySweepOps(plan());
        return true;
      }));
      continue;
    }
    if (op.kind == sweep::Op::kEsc || op.kind == sweep::Op::kBackspace) {
      // Each press held over a frame, as a player's key is.
      KeyName k{};
      FindKey(op.kind == sweep::Op::kEsc ? "esc" : "backspace", &k);
      for (std::int32_t i = 0; i < std::max(1, op.count); ++i)
        for (const bool down : {true, false}) {
          steps.push_back(Action([k, down](std::string*) {
            PostKey(k, down);
            return true;
          }));
          steps.push_back(Frames(1));
        }
      continue;
    }
    steps.push_back(SweepStep(op));
    // A press is released after the frames a click takes; typing gets its frames.
    if (op.kind == sweep::Op::kClick || op.kind == sweep::Op::kRightClick) {
      steps.push_back(Frames(kClickFrames));
      steps.push_back(Action([right = op.kind == sweep::Op::kRightClick](std::string*) {
        PostButton(right, false);
        return true;
      }));
      steps.push_back(Frames(kClickFrames));
    } else if (op.kind == sweep::Op::kType) {
      steps.push_back(Frames(3));
    }
  }
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) g_runner->steps.push_front(std::move(*it));
}

void SweepControlTips(std::deque<Step>& steps, bool asked);
void SweepWindowStates(std::deque<Step>& steps, bool asked);

bool ExpandSweep(const Command& c, std::deque<Step>& out, std::string* error) {
  // `sweep states`: the tips and the states of every open window now, as at a scenario's end; on
  // the road too, for a scenario whose road has settled with its windows open (what lies under
  // the pointer is then the windows', whatever the server's timing).
  if (c.args.size() == 1 && c.args[0] == "states") {
    out.push_back(Action([](std::string*) {
      std::deque<Step> steps;
      SweepControlTips(steps, true);
      SweepWindowStates(steps, true);
      g_runner->steps.insert(g_runner->steps.begin(), std::make_move_iterator(steps.begin()),
                             std::make_move_iterator(steps.end()));
      return true;
    }));
    return true;
  }
  // `sweep open`: every window open at that moment but the status bar and its chat log and the
  // shop's backdrop, which are the world's frame rather than windows.
  const bool allOpen = c.args.size() == 1 && c.args[0] == "open";
  std::vector<std::int32_t> menus;
  for (const std::string& word : allOpen ? std::vector<std::string>{} : c.args) {
    std::int32_t id = 0;
    if (!ParseInt(word, &id) || id < 0 || id >= kMenuIdCount) return Bad(c, error);
    menus.push_back(id);
  }
  if (menus.empty() && !allOpen) return Bad(c, error);
  const int line = c.line;
  out.push_back(Action([menus, allOpen](std::string*) {
    std::vector<std::int32_t> chosen = menus;
    if (allOpen)
      for (std::int32_t id = 0; id < kMenuIdCount; ++id)
        if (id != 0 && id != 77 && id != 89 && Menu_GetInstance(id) != nullptr) chosen.push_back(id);
    std::vector<sweep::Op> ops;
    for (const std::int32_t menu : chosen) {
      sweep::Op plan;
      plan.kind = sweep::Op::kPlan;
      plan.plan = [menu] { return sweep::Plan(menu); };
      ops.push_back(plan);
    }
    PlaySweepOps(ops);
    return true;
  }));
  out.push_back(Action([line](std::string*) {
    std::vector<std::string> findings;
    const std::string text = sweep::TakeReport(&findings);
    Emit(Header("sweep, " + std::to_string(findings.size()) + " findings") + text);
    for (const std::string& f : findings) g_runner->result.checkFailures.push_back("line " + std::to_string(line) + ": " + f);
    return true;
  }));
  return true;
}

bool ExpandSwitch(const Command& c, std::deque<Step>& out, std::string* error) {
  std::int32_t ticket = 0, scene = 0, x = 0, y = 0;
  if (c.args.size() != 4 || !ParseInt(c.args[0], &ticket) || !ParseInt(c.args[1], &scene) ||
      !ParseInt(c.args[2], &x) || !ParseInt(c.args[3], &y)) {
    *error = "switch needs TICKET SCENE X Y";
    return false;
  }
  AddConnectSteps(out);
  out.push_back(Action([ticket, scene, x, y](std::string* why) {
    ServerSwitchRecord record{};
    record.ticket = ticket;
    record.scene = scene;
    record.entryX = x;
    record.entryY = y;
    std::memcpy(record.address, "127.0.0.1", 10);
    record.port = g_runner->server.port();
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return g_runner->server.Send(4006, 0, testpeer::Bytes(p, p + sizeof record), false, why);
  }));
  out.push_back(Until("the switch record kept", [] { return (ClientStateFlags & client_state::kInWorld) != 0; },
                      kConnectFrames));
  out.push_back(Action([](std::string*) {
    World_ResetServerSwitch();
    g_runner->switching = true;
    g_runner->switchPhases = {World_GetServerSwitchPhase()};
    return true;
  }));
  return true;
}

void StepSwitch() {
  Runner& r = *g_runner;
  if (!r.switching) return;
  World_StepServerSwitch();
  const std::int32_t phase = World_GetServerSwitchPhase();
  if (phase != r.switchPhases.back()) r.switchPhases.push_back(phase);
  if (phase == server_switch::kDone || phase == server_switch::kGivenUp) r.switching = false;
}

// Every text, shape, sound and picture the run asked for and the game directory lacks.
// A text file of the game directory (the client's own logs) with the directory's path written
// GAMEDIR and the file handles it names written h=# (their numbers are the process's).
bool DumpGameFile(const std::vector<std::string>& args, std::string* error) {
  if (args.size() != 1 || args[0].find("..") != std::string::npos) {
    *error = "dump gamefile takes one name inside the game directory";
    return false;
  }
  std::string dir = os::CurrentDir();  // the client runs in its game directory
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::ifstream in(dir + args[0], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, dir.size(), dir) == 0) {
      out += "GAMEDIR/";
      i += dir.size();
    } else if (text.compare(i, 2, "h=") == 0 && i + 2 < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += "h=#";
      for (i += 2; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      }
    } else if (text[i] == '\r') {
      ++i;
    } else {
      out += text[i++];
    }
  }
  Emit(Header("gamefile " + args[0]) + out);
  return true;
}

bool DumpMissing() {
  const std::vector<std::string> missing = Res_GetMissing();
  std::string out = Header("missing resources, " + std::to_string(missing.size()));
  for (const std::string& m : missing) out += m + "\n";
  Emit(out);
  return true;
}

bool DumpSwitch() {
  const Runner& r = *g_runner;
  std::string out = Header("server switch") + "phases";
  for (std::int32_t p : r.switchPhases) out += " " + std::to_string(p);
  const SceneState& scene = World_GetSceneState();
  out += std::string(r.switching ? " (running)" : "") + "\nrequested scene " + std::to_string(scene.requestedScene) +
         " level " + std::to_string(scene.requestedLevel) + "\n";
  Emit(out);
  return true;
}

// ---- the player's hands: hot-key slots, the held thing, cooldowns ----
// `hotkey SLOT KIND ID LEVEL`: the own record's hot-key slot 0..31 holds it (as the character
// record brings it); `drag KIND SOURCE SLOT ID EXTRA`: a window picks something up;
// `cooldown SKILL`: the skill's group cooldown starts for the player (as the server's answer to
// a cast starts it); `hands`: the armed skill, the held thing, the page's slots and the shade
// step over each (-1 none).
bool ExpandHands(const Command& c, std::deque<Step>& out, std::string* error) {
  const auto& a = c.args;
  std::int32_t v[5] = {};
  auto ints = [&](std::size_t n) {
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (!ParseInt(a[i], &v[i])) return false;
    return true;
  };
  if (c.name == "hotkey") {
    if (!ints(4) || v[0] < 0 || v[0] >= kHotKeyPages * kHotKeyCells) {
      *error = "hotkey needs SLOT (0..31) KIND ID LEVEL";
      return false;
    }
    out.push_back(Action([slot = v[0], kind = v[1], id = v[2], level = v[3]](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      std::uint8_t* e = gs->own.hotKeys + 4 * slot;
      const auto code = static_cast<std::uint16_t>(id);
      e[0] = static_cast<std::uint8_t>(kind);
      std::memcpy(e + 1, &code, 2);
      e[3] = static_cast<std::uint8_t>(level);
      return true;
    }));
    return true;
  }
  if (c.name == "drag") {
    if (!ints(5)) {
      *error = "drag needs KIND SOURCE SLOT ID EXTRA";
      return false;
    }
    out.push_back(Action([k = v[0], s = v[1], sl = v[2], id = v[3], ex = v[4]](std::string*) {
      Hud_BeginDrag(k, s, sl, id, ex);
      return true;
    }));
    return true;
  }
  if (c.name == "bag") {
    if (!(ints(3) || ints(4)) || v[0] < 0 || v[0] >= 200) {
      *error = "bag needs SLOT (0..199) ITEM COUNT [LEVEL]";
      return false;
    }
    if (a.size() == 3) v[3] = 0;
    out.push_back(Action([slot = v[0], item = v[1], count = v[2], level = v[3]](std::string* why) {
      CarriedItem* c = World_GetBagSlot(slot);
      if (c == nullptr) {
        *why = "no game state";
        return false;
      }
      auto* bytes = reinterpret_cast<std::uint8_t*>(c);
      std::memset(bytes, 0, sizeof(CarriedItem));
      const auto code = static_cast<std::uint16_t>(item), n = static_cast<std::uint16_t>(count);
      std::memcpy(bytes + carried::kCode, &code, 2);
      std::memcpy(bytes + carried::kCount, &n, 2);
      const std::uint32_t number = 0x1000u + static_cast<std::uint32_t>(slot);  // its item number
      std::memcpy(bytes + carried::kIdLow, &number, 4);
      if (level > 0) {  // an enhanced item: extra pair 0 is kind 26 with the level
        const std::uint16_t pair[2] = {26, static_cast<std::uint16_t>(level)};
        std::memcpy(bytes + carried::kExtraPairs, pair, 4);
      }
      return true;
    }));
    return true;
  }
  if (c.name == "bagslots") {
    if (!ints(1) || v[0] < 0 || v[0] > 200) {
      *error = "bagslots needs N (0..200)";
      return false;
    }
    out.push_back(Action([n = v[0]](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      gs->own.bagSlots = static_cast<std::uint8_t>(n);
      return true;
    }));
    return true;
  }
  if (c.name == "cooldown") {
    if (!ints(1)) {
      *error = "cooldown needs SKILL";
      return false;
    }
    out.push_back(Action([skill = v[0]](std::string*) {
      Tbl_UseMagicCooldown(skill, World_GetPlayerId(), 1);
      return true;
    }));
    return true;
  }
  out.push_back(Action([](std::string*) {
    std::int32_t level = 0;
    const std::int32_t skill = Hud_GetCursorSkill(&level);
    const DragState& d = Hud_GetDragState();
    const std::int32_t page = Win_StatusBar_GetMode();
    std::string text = Header("hands") + "cursor skill " + std::to_string(skill) + " level " + std::to_string(level) +
                       "\ndrag kind " + std::to_string(d.kind) + " source " + std::to_string(d.source) + " slot " +
                       std::to_string(d.slot) + " id " + std::to_string(d.id) + " extra " + std::to_string(d.extra) +
                       "\npage " + std::to_string(page) + "\n";
    for (std::int32_t k = 0; page >= 0 && k < kHotKeyCells; ++k) {
      const HotKeySlot s = Win_HotKeyBar_GetSlot(page, k);
      const std::int32_t shade =
          s.id != 0 && (s.kind == 1 || s.kind == 2) ? Tbl_GetCooldownShadeFor(s.kind == 2 ? 1 : 0, s.id, Plat_GetTicks()) : -1;
      text += "F" + std::to_string(k + 1) + " kind " + std::to_string(s.kind) + " id " + std::to_string(s.id) +
              " level " + std::to_string(s.level) + " shade " + std::to_string(shade) + "\n";
    }
    Emit(text);
    return true;
  }));
  return true;
}

// ---- the world cursor: the own character's place, the cursor's findings, soldiers' commands ----
// `own ID X Y [WEAPON]`: the game state's own character gets the id, stands at (X, Y) (the fake
// server sends no character list) and carries the weapon item (game-state word 2897); `cursor`:
// dumps what the pointer found this frame; `soldier ID TARGET`: the character ID becomes an own
// soldier and is commanded to attack TARGET; `attack ID` and `cast SKILL LEVEL ID`: the player's
// orders, as a click on a character or a skill on a target gives them.
bool ExpandCursor(const Command& c, std::deque<Step>& out, std::string* error) {
  const auto& a = c.args;
  std::int32_t id = 0, x = 0, y = 0;
  if (c.name == "attack" || c.name == "cast") {
    std::int32_t skill = 0, level = 0, target = 0;
    const bool cast = c.name == "cast";
    if (cast ? (a.size() != 3 || !ParseInt(a[0], &skill) || !ParseInt(a[1], &level) || !ParseInt(a[2], &target))
             : (a.size() != 1 || !ParseInt(a[0], &target))) {
      *error = cast ? "cast needs SKILL LEVEL ID" : "attack needs ID";
      return false;
    }
    out.push_back(Action([cast, skill, level, target](std::string*) {
      const std::int32_t refused = cast ? World_SetCastOrder(target, 0, 0, skill, level) : World_SetAttackOrder(target);
      Emit(Header("order") + (cast ? "cast " + std::to_string(skill) + " level " + std::to_string(level) + " on "
                                   : std::string("attack ")) +
           std::to_string(target) + (refused ? " refused\n" : "\n"));
      return true;
    }));
    return true;
  }
  if (c.name == "own") {
    std::int32_t weapon = 0;
    if ((a.size() != 3 && a.size() != 4) || !ParseInt(a[0], &id) || !ParseInt(a[1], &x) || !ParseInt(a[2], &y) ||
        (a.size() == 4 && !ParseInt(a[3], &weapon))) {
      *error = "own needs ID X Y [WEAPON]";
      return false;
    }
    out.push_back(Action([id, x, y, weapon](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      gs->own.head.id = id;
      gs->own.head.x = x;
      gs->own.head.y = y;
      gs->own.head.sizeCells = 1;
      // A living character: the hot keys and the companion AI need hit points.
      if (gs->own.maxHp == 0 || gs->own.hp == 0) gs->own.hp = gs->own.maxHp = 100;
      // Of the sample game's first job: the item use checks the job an item allows.
      if (World_GetPlayerJob() == 0) World_SetPlayerJob(1);
      const auto w = static_cast<std::uint16_t>(weapon);
      std::memcpy(reinterpret_cast<std::uint8_t*>(gs) + 2897, &w, 2);
      if (SceneObject* o = Obj_FromHandle(World_GetPlayerHandle())) World_SetCharacterPosition(o, x, y);
      return true;
    }));
    return true;
  }
  // `busy 1|0`: the own character object's busy state, as the scripts set it (native 303).
  if (c.name == "busy") {
    if (a.size() != 1 || !ParseInt(a[0], &id)) return Bad(c, error);
    out.push_back(Action([on = id != 0](std::string* why) {
      SceneObject* o = Obj_FromHandle(World_GetPlayerHandle());
      if (o == nullptr) {
        *why = "no own character object";
        return false;
      }
      if (on) o->stateFlags |= 0x400u;
      else o->stateFlags &= ~0x400u;
      return true;
    }));
    return true;
  }
  if (c.name == "soldier") {
    if (a.size() != 2 || !ParseInt(a[0], &id) || !ParseInt(a[1], &x)) {
      *error = "soldier needs ID TARGET";
      return false;
    }
    out.push_back(Action([id, target = x](std::string* why) {
      SceneObject* o = World_FindCharacterObject(id);
      if (o == nullptr) {
        *why = "no character " + std::to_string(id) + " in view";
        return false;
      }
      const std::int32_t taken = World_OrderSoldierAttack(o, target);
      Emit(Header("soldier command") + "soldier " + std::to_string(id) + " attack " + std::to_string(target) +
           (taken ? " taken\n" : " refused\n"));
      return true;
    }));
    return true;
  }
  out.push_back(Action([](std::string*) {
    const CursorState s = World_GetCursorState();
    std::string text = Header("cursor") + "world " + std::to_string(s.worldX) + "," + std::to_string(s.worldY) +
                       " window " + (s.window ? std::to_string(s.window->definition) : std::string("none")) +
                       " character " + std::to_string(s.characterId) + " hold " + (s.holdToMove ? "on" : "off") +
                       " zoom " + (s.zoomDrag ? "on" : "off") + " step " + std::to_string(Win_View_GetZoomStep()) +
                       "\norders attack " + std::to_string(World_GetCastOrder().pendingAttack) + " active " +
                       std::to_string(World_GetActiveAttackTarget()) + "\n";
    Emit(text);
    return true;
  }));
  return true;
}

// Turns one command into its steps; false with a reason for a command that cannot run.
// Reopens the login window on a server.ini listing one server at 127.0.0.1:`port` (with its
// status probe on the same port when `status`).
bool ReopenLoginOn(int port, bool status, std::string* error) {
  std::error_code ec;
  const fs::path ini = fs::temp_directory_path(ec) / ("ui_probe-server-" + std::to_string(getpid()) + ".ini");
  serverlist::Entry e;
  e.name = os::Big5("探針伺服器");
  e.ip = "127.0.0.1";
  e.port = port;
  e.id = 1;
  e.serverId = 1;
  e.withPsIp = status;
  if (status) {
    e.psIp = "127.0.0.1";
    e.psPort = port;
  }
  if (!serverlist::WriteFile(ini.string(), {e})) {
    *error = "cannot write " + ini.string();
    return false;
  }
  if (g_Startup.componentWindows) {
    // The component login screen reads the shell's list: the list is read anew and the screen
    // starts over on it.
    KMWnd::CWndMenuBase* window = WndMgr_GetWindow(10004);
    const bool read = Cfg_LoadServerList(ini.string().c_str()) > 0;
    fs::remove(ini, ec);
    if (window == nullptr || !read) {
      *error = window == nullptr ? "the road needs the component login window 10004 shown" : "cannot read " + ini.string();
      return false;
    }
    window->Restart();
    return true;
  }
  Login_ForgetWindowsForTests();
  Login_SetServerIniPath(ini.string().c_str());
  const bool opened = Login_ShowLoginWindow() != nullptr;
  Login_SetServerIniPath("");
  fs::remove(ini, ec);
  if (!opened) *error = "the login window could not be made";
  return opened;
}

// ---- the sample road: testpeer's own server in the probe -------------------------------------
// The road's server runs in real time on its own thread while the client's frames run on the
// virtual clock: each frame of a wait on it waits for the server to have answered what the
// client sent, so the client's timers (the login deadline, reply time-outs) never run ahead of
// a slow server's answers. Only while the server has a timed push to come (it keeps real time)
// does a frame's worth of wall time pass each frame; else the frames follow one another.
// Without the road (or once it is stopped), a wait lets a frame's worth of wall time pass each
// frame.
constexpr int kRoadWaitSeconds = 60;

std::optional<const StateField*> FindStateField(const std::string& name) {
  for (const StateField& f : kStateFields)
    if (name == f.name) return &f;
  return std::nullopt;
}

constexpr std::int32_t kTipFrames = 4;  // a control's tip shows within three frames of the pointer resting
constexpr std::int32_t kStateFrames = 6;  // a tab's page or an opened list is drawn whole by then

// A window's tips are part of it: before the summary the pointer rests on each control of the open
// windows in turn and the visibility check judges the frame with its tip; then it goes back. Not
// while a button is held (that would drag) or the client is quitting, nor on the road, where the
// server's timing decides from run to run what lies under the pointer when, unless the scenario
// asks for it (`sweep states`, once the road has settled and its windows are its own).
void SweepControlTips(std::deque<Step>& steps, bool asked) {
  Runner& r = *g_runner;
  if ((r.road && !asked) || r.buttons != 0 || (ClientStateFlags & client_state::kQuit) || !r.result.error.empty()) return;
  const std::int32_t x0 = r.mouseX, y0 = r.mouseY;
  const vis::Rect screen{0, 0, Gfx_GetScreenWidth(), Gfx_GetScreenHeight()};
  for (const vis::Window& w : OpenWindowsNow()) {
    if (w.parked) continue;
    for (const vis::Control& c : w.controls) {
      const vis::Rect on = vis::Intersect(c.rect, screen);
      if (!c.clickable || c.openList || on.empty()) continue;
      const std::int32_t x = (on.x1 + on.x2) / 2, y = (on.y1 + on.y2) / 2;
      steps.push_back(Action([x, y](std::string*) {
        PostMove(x, y);
        return true;
      }));
      steps.push_back(Frames(kTipFrames));
      // The tip is judged as the texts are; where hover-only drawing lies is left to the frames
      // the scenario itself judges.
      steps.push_back(Action([state = "tip " + c.name + " of " + w.name](std::string*) {
        NoteVisibility(true, state);
        return true;
      }));
    }
  }
  if (steps.empty()) return;
  steps.push_back(Action([x0, y0](std::string*) {
    PostMove(x0, y0);
    return true;
  }));
  steps.push_back(Frames(kTipFrames));
}

// A control by its name and place: a control a tab or a page brings is not among those before.
std::string ControlPlace(const vis::Control& c) {
  return c.name + " " + std::to_string(c.rect.x1) + "," + std::to_string(c.rect.y1) + "-" + std::to_string(c.rect.x2) +
         "," + std::to_string(c.rect.y2);
}

// Closes every menu open now that was not open before (`before`, the menus then open).
void CloseMenusOpenedSince(const std::vector<std::int32_t>& before) {
  for (std::int32_t id = 0; id < kMenuIdCount; ++id)
    if (Menu_GetInstance(id) != nullptr && std::find(before.begin(), before.end(), id) == before.end()) Menu_Close(id);
}

// One state's turn (probe_states.h): its state control clicked, the frame judged (its findings'
// lines end in the state's name), the states under it planned on the window as it stands then and
// their turns run in their place, then back as the state says and every menu the click opened
// closed; the window must then be as it was before the click (a way back that does not bring it
// back fails the run: the states after it would be judged on another page). A control that is
// gone by its turn (its window closed) is passed over.
std::vector<Step> StateTurn(const WindowState& state, std::int32_t depth) {
  struct Turn {
    bool shown = false;  // the state control was clicked
    bool back = false;   // and the way back
    std::vector<std::int32_t> open;  // the menus open before the click
    std::string before;  // the window then (WindowStateSignature)
    std::size_t line = 0;  // its line among the states shown
    std::set<std::string> controls;  // the window's controls then, by name and place
    std::set<std::string> windows;   // the windows open then, by name
  };
  auto turn = std::make_shared<Turn>();
  auto press = [](const WindowState& state, bool home) {
    std::int32_t x = 0, y = 0;
    if (!StateControlCentre(state, home, &x, &y)) return false;
    PostMove(x, y);
    PostButton(false, true);
    return true;
  };
  std::vector<Step> steps;
  steps.push_back(Action([state, turn, press](std::string*) {
    for (std::int32_t id = 0; id < kMenuIdCount; ++id)
      if (Menu_GetInstance(id) != nullptr) turn->open.push_back(id);
    const std::vector<vis::Window> windows = OpenWindowsNow();
    turn->before = WindowStateSignature(windows, state.key);
    for (const vis::Window& w : windows) turn->windows.insert(w.name);
    if (const vis::Window* w = FindStateWindow(windows, state.key))
      for (const vis::Control& c : w->controls) turn->controls.insert(ControlPlace(c));
    turn->shown = press(state, false);
    return true;
  }));
  steps.push_back(Frames(kClickFrames));
  steps.push_back(Action([turn](std::string*) {
    if (turn->shown) PostButton(false, false);
    return true;
  }));
  steps.push_back(Frames(kStateFrames));
  steps.push_back(Action([state, turn, depth](std::string*) {
    if (!turn->shown) return true;
    const std::vector<vis::Window> windows = OpenWindowsNow();
    const vis::Window* w = FindStateWindow(windows, state.key);
    turn->line = g_runner->statesShown.size();
    g_runner->statesShown.push_back((w != nullptr ? w->name : state.window) + ": " + state.label);
    NoteVisibility(false, state.label + " of " + (w != nullptr ? w->name : state.window));
    if (w == nullptr) return true;
    std::vector<Step> under;
    // The tips of the controls a tab or a page brings (not there before the click) are part of it.
    if (state.kind <= StateKind::Page) {
      const vis::Rect screen{0, 0, Gfx_GetScreenWidth(), Gfx_GetScreenHeight()};
      for (const vis::Control& c : w->controls) {
        const vis::Rect on = vis::Intersect(c.rect, screen);
        if (!c.clickable || c.openList || on.empty() || turn->controls.count(ControlPlace(c)) != 0) continue;
        const std::int32_t x = (on.x1 + on.x2) / 2, y = (on.y1 + on.y2) / 2;
        under.push_back(Action([x, y](std::string*) {
          PostMove(x, y);
          return true;
        }));
        under.push_back(Frames(kTipFrames));
        under.push_back(Action([tip = "tip " + c.name + " of " + w->name + " in " + state.label](std::string*) {
          NoteVisibility(true, tip);
          return true;
        }));
      }
    }
    // The states under this one, each judged and left before this one is.
    // A tab that shows its page as a window of its own (the assistant's pages) plans that window's
    // states under it too.
    if (depth + 1 < kMaxStateDepth) {
      for (const WindowState& s : PlanStatesUnder(*w, state))
        for (Step& step : StateTurn(s, depth + 1)) under.push_back(std::move(step));
      if (state.kind <= StateKind::Page)
        for (const vis::Window& page : windows)
          if (turn->windows.count(page.name) == 0 && WindowKey(page.name) != state.key)
            for (const WindowState& s : PlanStatesUnder(page, state))
              for (Step& step : StateTurn(s, depth + 1)) under.push_back(std::move(step));
    }
    g_runner->steps.insert(g_runner->steps.begin(), std::make_move_iterator(under.begin()),
                           std::make_move_iterator(under.end()));
    return true;
  }));
  steps.push_back(Action([state, turn, press](std::string*) {
    if (!turn->shown) return true;
    CloseMenusOpenedSince(turn->open);
    if (state.back == WindowState::kClickHome) turn->back = press(state, true);
    else if (state.back == WindowState::kClickAgain) turn->back = press(state, false);
    return true;
  }));
  steps.push_back(Frames(kClickFrames));
  steps.push_back(Action([turn](std::string*) {
    if (turn->back) PostButton(false, false);
    return true;
  }));
  steps.push_back(Frames(kStateFrames));
  // A window the way back opened (a tab that opens the bag beside its window) goes too; then the
  // window must be as it was.
  steps.push_back(Action([state, turn](std::string*) {
    if (!turn->shown) return true;
    CloseMenusOpenedSince(turn->open);
    return true;
  }));
  steps.push_back(Frames(kClickFrames));
  steps.push_back(Action([state, turn](std::string*) {
    if (!turn->shown) return true;
    const std::string after = WindowStateSignature(OpenWindowsNow(), state.key);
    if (after == turn->before) return true;
    g_runner->statesShown[turn->line] += " (NOT BACK)";
    g_runner->result.checkFailures.push_back("window states: " + state.window + " is not back from " + state.label +
                                               (state.back == WindowState::kClickHome ? " by " + state.home : std::string()) +
                                               " (before: " + turn->before + "; after: " + after + ")");
    return true;
  }));
  return steps;
}

// Every state of every open window, each window's in turn (StateTurn). As the tips, not on the
// road (unless the scenario asks, `sweep states`) nor while a button is held.
void SweepWindowStates(std::deque<Step>& steps, bool asked) {
  Runner& r = *g_runner;
  if ((r.road && !asked) || r.buttons != 0 || (ClientStateFlags & client_state::kQuit) || !r.result.error.empty()) return;
  const std::int32_t x0 = r.mouseX, y0 = r.mouseY;
  const std::vector<WindowState> states = PlanWindowStates(OpenWindowsNow());
  for (const WindowState& state : states)
    for (Step& step : StateTurn(state, 0)) steps.push_back(std::move(step));
  if (states.empty()) return;
  steps.push_back(Action([x0, y0](std::string*) {
    PostMove(x0, y0);
    return true;
  }));
  steps.push_back(Frames(kTipFrames));
}

Step RoadUntil(std::string what, std::function<bool()> fn) {
  Step s = Until(std::move(what), [fn = std::move(fn)] {
    // Settled before the check, so a wait that ends has seen everything the client sent by then:
    // a check between two messages of one frame would end it with half of them handled.
    RoadPeer* road = g_runner->road.get();
    const bool realTime = road == nullptr || !road->Serving() || road->Settle();
    if (fn()) return true;
    if (realTime) std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    return false;
  }, 0);
  s.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRoadWaitSeconds);
  return s;
}

// road | roadstop | waitroad WORD... | waitstate FIELD VALUE | dump road [CODE...] | dump roadbytes
// CODE. False with an empty error when the command is none of these.
bool ExpandRoad(const Command& c, std::deque<Step>& out, std::string* error) {
  const std::vector<std::string>& a = c.args;
  if (c.name == "road") {
    // "road relogin": the game directory's server.ini names the road too, so the login window
    // that scene 0 makes again after a logout logs in on the road.
    // "road auction": the account has server option flag 1 (the auction and the shortcut window).
    // "road stall": flag 1 too (the stall slots), and the passer-by keeps its stall (its stall
    // flag, property kind 11, once it comes into view). "road gates": the first character at
    // level 140 with its battle skills and eight gates kept. "road city": the city-management NPC
    // in view, the first character in force 1 (sample_road.h). "road org": the organisation and
    // organisation-war NPCs in view, the first character at level 49 with merit and money. "road
    // cards": flag 1 and the first character's incarnation cards kept (sample_road.h). "road
    // stallkeeper": flag 1 and a player who keeps a stall, standing up and right of the start.
    if (a.size() > 1 ||
        (a.size() == 1 && a[0] != "relogin" && a[0] != "auction" && a[0] != "stall" && a[0] != "stallkeeper" && a[0] != "gates" &&
                           a[0] != "city" && a[0] != "mall" && a[0] != "mallfull" && a[0] != "org" &&
                           a[0] != "cards" && a[0] != "players" && a[0] != "draw" && a[0] != "assist" &&
                           a[0] != "soul" && a[0] != "wawa" && a[0] != "services" && a[0] != "player"))
      return Bad(c, error);
    const bool relogin = a.size() == 1 && a[0] == "relogin";
    std::string extra = a.size() == 1 && a[0] == "auction" ? "server-flags 1\n" : "";
    if (a.size() == 1 && a[0] == "stall") extra = "server-flags 3\nafter 3003 send 4022 hex:010000000b00000001e1f50500040000\n";
    if (a.size() == 1 && a[0] == "stallkeeper") extra = "server-flags 3\n" + testpeer::SampleRoadStallKeeperDirectives();
    if (a.size() == 1 && a[0] == "gates") extra = "server-flags 1\n" + testpeer::SampleRoadGateText();
    if (a.size() == 1 && a[0] == "city") extra = testpeer::SampleRoadCityDirectives();
    // "road mall": flag 1 (the item mall) and 1000 mall points.
    if (a.size() == 1 && a[0] == "mall") extra = "server-flags 1\naccount-value 1000\n";
    // "road mallfull": the mall's road whose storage answer is followed by fifteen goods.
    if (a.size() == 1 && a[0] == "mallfull")
      extra = "server-flags 1\naccount-value 1000\n" + testpeer::SampleRoadMallFullStorageText();
    if (a.size() == 1 && a[0] == "org") extra = testpeer::SampleRoadOrgDirectives();
    if (a.size() == 1 && a[0] == "cards") extra = "server-flags 1\n" + testpeer::SampleRoadCardText();
    // "road players": the job-board keeper in view and the 12 active missions (player_house.h).
    if (a.size() == 1 && a[0] == "players") extra = testpeer::SampleRoadPlayerDirectives();
    // "road draw": flag 1, 1000 mall points, the draw tickets and the draw house.
    if (a.size() == 1 && a[0] == "draw") extra = "server-flags 1\naccount-value 1000\n" + testpeer::SampleRoadDrawText();
    // "road assist": the assistant's road for the first character (assist_house.h): poisoned by
    // its first cast, hurt by its first attack, the visitor it may invite, the chief's "gsdz".
    if (a.size() == 1 && a[0] == "assist") extra = testpeer::SampleRoadAssistText(testpeer::kRoadCharacterIds[0]);
    // "road soul": the first character's soul cards, crystals and charm, its equipment book kept,
    // and money for the merges (sample_road.h).
    if (a.size() == 1 && a[0] == "soul")
      extra = "server-flags 1\n" + testpeer::SampleRoadSoulText() + "record " +
              std::to_string(testpeer::kRoadCharacterIds[0]) + " money " + std::to_string(sample_soul::kRoadMoney) + "\n";
    // "road wawa": the first character's wawa items in its bag and its wawa slots kept.
    if (a.size() == 1 && a[0] == "wawa") extra = testpeer::SampleRoadWawaText();
    // "road services": the service NPC and the ferryman in view, the first character with the
    // money and the bag their services work on, server mode 1 (sample_road.h).
    if (a.size() == 1 && a[0] == "services") extra = testpeer::SampleRoadServiceDirectives();
    // "road player": the road the README's player walks (testpeer serving the sample game).
    if (a.size() == 1 && a[0] == "player") extra = testpeer::SamplePlayerRoadExtras();
    out.push_back(Action([relogin, extra](std::string* why) {
      Runner& r = *g_runner;
      if (!r.road) r.road = std::make_unique<RoadPeer>(extra);
      if (r.road->port() == 0) {
        *why = "the sample road's server cannot listen on 127.0.0.1";
        return false;
      }
      if (relogin && !samplegame::WriteServerList(".", static_cast<std::uint16_t>(r.road->port()))) {
        *why = "cannot write server.ini in the game directory";
        return false;
      }
      // Under `startscreen` the login window opened now would lie over the agreement and take
      // its clicks, and the logos would never come: the road's login waits until they are over.
      if (!World_IsStartScreenOver()) {
        r.roadLoginPending = true;
        return true;
      }
      return ReopenLoginOn(r.road->port(), true, why);
    }));
    out.push_back(Frames(1));
    return true;
  }
  if (c.name == "roadstop") {
    if (!a.empty()) return Bad(c, error);
    out.push_back(Action([](std::string* why) {
      if (!g_runner->road) {
        *why = "roadstop without road";
        return false;
      }
      g_runner->road->Stop();
      return true;
    }));
    return true;
  }
  if (c.name == "waitroad") {
    if (a.empty()) return Bad(c, error);
    // "waitroad N WORD...": until N lines hold the words (a message the road has seen before).
    // Without N, the k-th wait for the same words waits for the k-th such line.
    std::size_t times = 0, first = 0;
    if (std::int32_t n = 0; a.size() > 1 && ParseInt(a[0], &n)) {
      if (n < 1) return Bad(c, error);
      times = static_cast<std::size_t>(n);
      first = 1;
    }
    std::vector<std::string> words;
    std::string what;
    for (std::size_t i = first; i < a.size(); ++i) {
      words.push_back(" " + a[i] + " ");
      what += (what.empty() ? "" : " ") + a[i];
    }
    if (times > 1) what += " (" + std::to_string(times) + " times)";
    // Each wait is started when its step is reached: the deadline is set then.
    out.push_back(Action([words, what, times](std::string* why) {
      if (!g_runner->road) {
        *why = "waitroad without road";
        return false;
      }
      const std::size_t need = times != 0 ? times : ++g_runner->roadWaits[what];
      const std::string shown = times == 0 && need > 1 ? what + " (" + std::to_string(need) + " times)" : what;
      g_runner->steps.push_front(RoadUntil("the road's server to log \"" + shown + "\"",
                                           [words, need] { return g_runner->road->Count(words) >= need; }));
      return true;
    }));
    return true;
  }
  if (c.name == "waitstate") {
    std::int32_t value = 0;
    if (a.size() != 2 || !ParseInt(a[1], &value) || !FindStateField(a[0])) return Bad(c, error);
    const StateField* field = *FindStateField(a[0]);
    out.push_back(Action([field, value](std::string*) {
      g_runner->steps.push_front(RoadUntil(std::string(field->name) + " to be " + std::to_string(value), [field, value] {
        const GameState* gs = State_GetGameState();
        return gs != nullptr && field->read(*gs) == value;
      }));
      return true;
    }));
    return true;
  }
  if (c.name == "waittext") {
    // Frames run until a text the last frame drew holds TEXT: a wait for what the player sees.
    if (a.size() != 1 || a[0].empty()) return Bad(c, error);
    const std::string text = a[0];
    out.push_back(Action([text](std::string*) {
      g_runner->steps.push_front(RoadUntil("\"" + text + "\" to be drawn", [text] {
        return DescribeDrawnTexts(0, static_cast<std::int32_t>(Gfx_GetHighestPlane()), 0, 0, 1 << 20, 1 << 20).find(text) !=
               std::string::npos;
      }));
      return true;
    }));
    return true;
  }
  if (c.name == "waitsettled") {
    // Frames run until menu ID is open and has come to rest: shown or active, no longer sliding in.
    std::int32_t id = -1;
    if (a.size() != 1 || !ParseInt(a[0], &id) || id < 0 || id >= kMenuIdCount) return Bad(c, error);
    out.push_back(Action([id](std::string*) {
      g_runner->steps.push_front(RoadUntil("menu " + std::to_string(id) + " to settle", [id] {
        auto* w = static_cast<SceneObject*>(Menu_GetInstance(id));
        if (w == nullptr || !(w->stateFlags & kObjLive)) return false;
        const std::int32_t life = ElementView(w).lifeState();
        return (life == MenuWindow_Show || life == MenuWindow_Active) && !(w->stateFlags & kElemHot);
      }));
      return true;
    }));
    return true;
  }
  if (c.name == "waitstill") {
    // Frames run until the box's pixels stay the same over a few frames: what slides or fades in
    // by the clock (the chat's tabs, a fade) has come to rest, however slowly the frames ran.
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (a.size() != 4 || !ParseInt(a[0], &x1) || !ParseInt(a[1], &y1) || !ParseInt(a[2], &x2) || !ParseInt(a[3], &y2) ||
        x2 <= x1 || y2 <= y1)
      return Bad(c, error);
    out.push_back(Action([x1, y1, x2, y2](std::string*) {
      constexpr int kStillFrames = 10;
      auto last = std::make_shared<std::vector<std::uint16_t>>();
      auto still = std::make_shared<int>(0);
      g_runner->steps.push_front(RoadUntil("the box to be still", [=] {
        void* p = nullptr;
        std::int32_t pitch = 0, w = 0, h = 0;
        Gfx_GetScreenSize(&w, &h);
        if (Gfx_LockBackSurface(&p, &pitch) != 0 || p == nullptr) return false;
        std::vector<std::uint16_t> now;
        for (std::int32_t y = std::max(y1, 0); y < std::min(y2, h); ++y) {
          const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(p) + y * pitch);
          now.insert(now.end(), row + std::clamp(x1, 0, w), row + std::clamp(x2, 0, w));
        }
        Gfx_UnlockBackSurface();
        *still = now == *last ? *still + 1 : 0;
        *last = std::move(now);
        return *still >= kStillFrames;
      }));
      return true;
    }));
    return true;
  }
  // "dump roadbytes CODE": every message CODE the road received, its payload in hex.
  if (c.name == "dump" && a.size() == 2 && a[0] == "roadbytes") {
    std::int32_t code = 0;
    if (!ParseInt(a[1], &code) || code <= 0 || code > 0xFFFF) return Bad(c, error);
    out.push_back(Action([code](std::string* why) {
      Runner& r = *g_runner;
      if (!r.road) {
        *why = "dump roadbytes without road";
        return false;
      }
      if (r.road->Serving()) r.road->Settle();
      const auto payloads = r.road->ReceivedPayloads(static_cast<unsigned>(code));
      std::string text;
      for (const auto& p : payloads)
        text += "recv " + std::to_string(code) + " len=" + std::to_string(p.size()) + " " + Hex(p.data(), p.size()) + "\n";
      Emit(Header("road received " + std::to_string(code) + ", " + std::to_string(payloads.size()) + " messages") + text);
      return true;
    }));
    return true;
  }
  if (c.name == "dump" && !a.empty() && a[0] == "road") {
    std::vector<std::string> codes;
    for (std::size_t i = 1; i < a.size(); ++i) codes.push_back(" " + a[i] + " ");
    out.push_back(Action([codes](std::string* why) {
      Runner& r = *g_runner;
      if (!r.road) {
        *why = "dump road without road";
        return false;
      }
      if (r.road->Serving()) r.road->Settle();
      const std::vector<std::string> lines = r.road->Transcript();
      std::string text;
      std::size_t shown = 0;
      for (std::size_t i = r.roadDumped; i < lines.size(); ++i) {
        const std::string line = WithoutSerialAndConnection(lines[i]);
        bool wanted = codes.empty();
        for (const std::string& code : codes) wanted = wanted || (" " + line + " ").find(code) != std::string::npos;
        if (!wanted || line.rfind("accept", 0) == 0 || line.rfind("closed", 0) == 0) continue;
        text += line + "\n";
        ++shown;
      }
      r.roadDumped = lines.size();
      Emit(Header("road, " + std::to_string(shown) + " lines") + text);
      return true;
    }));
    return true;
  }
  return false;
}

bool Expand(const Command& c, std::deque<Step>& out, std::string* error) {
  const auto& a = c.args;
  const auto need = [&](std::size_t n) {
    if (a.size() >= n) return true;
    *error = c.name + " needs " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
    return false;
  };
  std::int32_t x = 0, y = 0, n = 0;
  if (c.name == "register") {
    if (!need(2) || !ParseInt(a[0], &n)) return Bad(c, error);
    for (const NamedWindow& w : kWindows)
      if (a[1] == w.name) {
        Menu_SetWindowFunctions(n, w.open, w.close);
        return true;
      }
    *error = "no probe window " + a[1];
    return false;
  }
  if (c.name == "open" || c.name == "close") {
    if (!need(1) || !ParseInt(a[0], &n)) return Bad(c, error);
    const bool open = c.name == "open";
    // `open ID WORD...`: the window gets a block of those 32-bit words as its argument (a shop
    // entrance's service pair, for instance).
    auto words = std::make_shared<std::vector<std::uint32_t>>();
    for (std::size_t i = 1; open && i < a.size(); ++i) {
      std::int32_t v = 0;
      if (!ParseInt(a[i], &v)) return Bad(c, error);
      words->push_back(static_cast<std::uint32_t>(v));
    }
    out.push_back(Action([open, n, words](std::string*) {
      if (open) {
        void* argument = words->empty() ? nullptr : words->data();
        const bool ok = Menu_Open(n, argument) != nullptr || Menu_GetInstance(n) != nullptr;
        LogEvent("open " + std::to_string(n) + (ok ? "" : " refused"));
      } else {
        Menu_Close(n);
        LogEvent("close " + std::to_string(n));
      }
      return true;
    }));
    return true;
  }
  if (c.name == "startscreen") {
    // The client runs its start screen (RunScenario); nothing to do here.
    return true;
  }
  if (c.name == "settings") {
    // The saved settings: written as at shutdown, read back as at start-up, or the live sound
    // volumes zeroed (so a read shows what the file kept).
    if (!need(1)) return false;
    const std::string what = a[0];
    if (what != "save" && what != "load" && what != "zero") return Bad(c, error);
    out.push_back(Action([what](std::string*) {
      if (what == "save") Cfg_SaveSettings();
      if (what == "load") Cfg_LoadSettings();
      if (what == "zero") {
        Snd_SetMusicVolume(0);
        Snd_SetEffectVolume(0);
      }
      return true;
    }));
    return true;
  }
  if (c.name == "jpeg") {
    // A JPEG file (relative to the game directory) decoded by the client's own reader; with
    // "readable", whether its date caption reads (a still scene: the screen is compared).
    if (!need(1) || (a.size() > 1 && a[1] != "readable")) return false;
    const std::string name = a[0];
    const bool readable = a.size() > 1;
    // The key reaches a real window's client through its X server, so on a busy machine the shot
    // can come frames later than the step after it: wait for the file (written whole, by rename).
    out.push_back(Action([name, readable](std::string*) {
      g_runner->steps.push_front(Action([name, readable](std::string* why) { return DumpJpeg(name, readable, why); }));
      g_runner->steps.push_front(RoadUntil(name + " to be written", [name] {
        std::error_code ec;
        return fs::is_regular_file(name, ec);
      }));
      return true;
    }));
    return true;
  }
  if (c.name == "kmwnd") {
    // The client runs with the word (RunScenario); the scenario goes on once the window is up.
    // With the start screen the agreement (10003) comes first.
    out.push_back(Until("the component window 10003 or 10004",
                        [] { return WndMgr_GetWindow(10004) != nullptr || WndMgr_GetWindow(10003) != nullptr; }, 600));
    out.push_back(Action([](std::string*) {
      LogEvent(WndMgr_GetWindow(10004) != nullptr ? "kmwnd window 10004 shown" : "kmwnd window 10003 shown");
      return true;
    }));
    return true;
  }
  if (c.name == "component") {
    std::int32_t w = 0, h = 0;
    if (!need(6) || !ParseInt(a[2], &x) || !ParseInt(a[3], &y) || !ParseInt(a[4], &w) || !ParseInt(a[5], &h))
      return Bad(c, error);
    std::uint32_t mask = 0x38;
    if (a.size() > 6) {
      char* end = nullptr;
      mask = static_cast<std::uint32_t>(std::strtoul(a[6].c_str(), &end, 16));
      if (end == nullptr || *end != 0) return Bad(c, error);
    }
    const std::string name = a[0], parent = a[1];
    out.push_back(Action([=](std::string* why) { return AddProbeComponent(name, parent, x, y, w, h, mask, why); }));
    return true;
  }
  if (c.name == "widgets") {
    if (!need(2) || !ParseInt(a[0], &x) || !ParseInt(a[1], &y)) return Bad(c, error);
    out.push_back(Action([=](std::string* why) { return AddWidgetGallery(x, y, why); }));
    return true;
  }
  if (c.name == "entry") {
    if (a.size() >= 2 && a[0] == "type") {
      const std::string text = a[1];
      out.push_back(Action([=](std::string* why) { return EntryCommand("type", text, 0, why); }));
      return true;
    }
    if (!need(2) || !ParseInt(a[1], &n)) return Bad(c, error);
    if (a[0] == "key" || a[0] == "select" || a[0] == "scroll") {
      const std::string verb = a[0];
      out.push_back(Action([=](std::string* why) { return EntryCommand(verb, "", n, why); }));
      return true;
    }
    if (!ParseInt(a[0], &x)) return Bad(c, error);
    y = n;
    out.push_back(Action([=](std::string* why) { return AddEntryPanel(x, y, why); }));
    return true;
  }
  if (c.name == "window") {
    std::int32_t id = 0, flag = 0;
    if (!need(2) || !ParseInt(a[1], &id)) return Bad(c, error);
    const std::string verb = a[0];
    std::string text;
    if (verb == "msg") {
      if (!need(3)) return Bad(c, error);
      text = a[2];
    } else if (a.size() > 2 && !ParseInt(a[2], &flag)) {
      return Bad(c, error);
    }
    out.push_back(Action([=](std::string* why) { return WindowCommand(verb, id, flag, text, why); }));
    return true;
  }
  if (c.name == "waitwindow") {
    // "waitwindow ID STEP": frames run until component window ID is in the step (-1: gone).
    std::int32_t id = 0, step = 0;
    if (!need(2) || !ParseInt(a[0], &id) || !ParseInt(a[1], &step)) return Bad(c, error);
    out.push_back(RoadUntil("window " + a[0] + " in step " + a[1], [id, step] { return WindowStep(id) == step; }));
    return true;
  }
  if (c.name == "comp") {
    std::int32_t first = 0, second = 0;
    if (!need(2) || (a.size() > 2 && !ParseInt(a[2], &first)) || (a.size() > 3 && !ParseInt(a[3], &second)))
      return Bad(c, error);
    const std::string name = a[0], verb = a[1];
    out.push_back(Action([=](std::string* why) { return ComponentCommand(name, verb, first, second, why); }));
    return true;
  }
  if (c.name == "frames") {
    const bool background = a.size() == 2 && a[1] == "background";
    if (!need(1) || !ParseInt(a[0], &n) || n < 0 || (a.size() > 1 && !background)) {
      *error = "frames needs a count";
      return false;
    }
    // `frames N background`: the client's window is behind another for those frames, so they
    // take the client's own background pass: every object runs and queues its drawing as in
    // the front, but no frame is put on the screen (most of a frame's work). For long waits
    // that only count frames; the headless clock moves on by the client's background sleeps.
    // (The SDL2 window keeps its real focus.)
    if (background) out.push_back(Action([](std::string*) {
      os::headless::SetForeground(false);
      return true;
    }));
    out.push_back(Frames(n));
    if (background) out.push_back(Action([](std::string*) {
      os::headless::SetForeground(true);
      return true;
    }));
    return true;
  }
  if (c.name == "background") {
    // `background on|off`: the frames between run with the window behind another, as `frames N
    // background` does, for waits (waitroad, waitstate) that last many frames.
    if (!need(1) || (a[0] != "on" && a[0] != "off")) return Bad(c, error);
    const bool on = a[0] == "on";
    out.push_back(Action([on](std::string*) {
      os::headless::SetForeground(!on);
      return true;
    }));
    return true;
  }
  if (c.name == "move") {
    if (!need(2) || !ParseInt(a[0], &x) || !ParseInt(a[1], &y)) return Bad(c, error);
    out.push_back(Action([x, y](std::string*) {
      PostMove(x, y);
      return true;
    }));
    return true;
  }
  if (c.name == "down" || c.name == "up") {
    const bool right = !a.empty() && a[0] == "right";
    const bool down = c.name == "down";
    out.push_back(Action([right, down](std::string*) {
      PostButton(right, down);
      return true;
    }));
    return true;
  }
  if (c.name == "click") {
    if (!need(2) || !ParseInt(a[0], &x) || !ParseInt(a[1], &y)) return Bad(c, error);
    const bool right = a.size() > 2 && a[2] == "right";
    out.push_back(Action([x, y, right](std::string*) {
      PostMove(x, y);
      PostButton(right, true);
      RememberClick(x, y);
      return true;
    }));
    out.push_back(Frames(kClickFrames));
    out.push_back(Action([right](std::string*) {
      PostButton(right, false);
      return true;
    }));
    out.push_back(Frames(kClickFrames));
    return true;
  }
  // A tap: the press and the release both arrive before the next frame (a touchpad's
  // tap-to-click, a remote desktop).
  if (c.name == "tap") {
    if (!need(2) || !ParseInt(a[0], &x) || !ParseInt(a[1], &y)) return Bad(c, error);
    out.push_back(Action([x, y](std::string*) {
      PostMove(x, y);
      PostButton(false, true);
      PostButton(false, false);
      RememberClick(x, y);
      return true;
    }));
    out.push_back(Frames(kClickFrames));
    return true;
  }
  if (c.name == "wheel") {
    if (!need(3) || !ParseInt(a[0], &x) || !ParseInt(a[1], &y) || !ParseInt(a[2], &n)) return Bad(c, error);
    out.push_back(Action([x, y, n](std::string*) {
      PostMove(x, y);
      const std::uint32_t delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(n * os::WHEEL_DELTA));
      Post(os::WM_MOUSEWHEEL, delta << 16 | g_runner->buttons, os::MakePointParam(x, y));
      return true;
    }));
    out.push_back(Frames(1));
    return true;
  }
  if (c.name == "keydown" || c.name == "keyup" || c.name == "key") {
    KeyName k{};
    if (!need(1)) return false;
    if (!FindKey(a[0], &k)) {
      *error = "unknown key " + a[0];
      return false;
    }
    if (c.name != "keyup")
      out.push_back(Action([k](std::string*) {
        PostKey(k, true);
        return true;
      }));
    if (c.name == "key") out.push_back(Frames(1));
    if (c.name != "keydown")
      out.push_back(Action([k](std::string*) {
        PostKey(k, false);
        return true;
      }));
    if (c.name == "key") out.push_back(Frames(1));
    return true;
  }
  if (c.name == "type") {
    if (!need(1)) return false;
    const std::string big5 = os::Big5(a[0]);
    out.push_back(Action([big5](std::string*) {
      for (unsigned char ch : big5) Post(os::WM_CHAR, ch, os::MakeKeyParam(0, false, false, false, false));
      return true;
    }));
    out.push_back(Frames(static_cast<std::int32_t>(big5.size()) + 1));
    return true;
  }
  if (c.name == "switch") return ExpandSwitch(c, out, error);
  if (c.name == "sweep") return ExpandSweep(c, out, error);
  if (c.name == "pulsereset") {  // the highlight pulse from its start: pulsing draws on known levels
    out.push_back(Action([](std::string*) {
      Win_Util_ResetPulse();
      return true;
    }));
    return true;
  }
  if (c.name == "magiceffects") {  // the running-magic-effect count set to N
    if (!need(1) || !ParseInt(a[0], &n) || n < 0) return Bad(c, error);
    out.push_back(Action([n](std::string*) {
      Native_ResetMagicEffects();
      for (std::int32_t i = 0; i < n; ++i) Native_CountMagicEffect();
      return true;
    }));
    return true;
  }
  if (c.name == "icon") {  // icon ITEM LEVEL FLAGS X Y
    std::int32_t code = 0, level = 0, flags = 0;
    if (a.size() != 5 || !ParseInt(a[0], &code) || !ParseInt(a[1], &level) || !ParseInt(a[2], &flags) ||
        !ParseInt(a[3], &x) || !ParseInt(a[4], &y))
      return Bad(c, error);
    out.push_back(Action([=](std::string* why) { return ShowProbeIcon(code, level, flags, x, y, why); }));
    return true;
  }
  if (c.name == "war") {
    // The own map is STAGE, the war is on and its second word is 1: the war leaderboard shows
    // when STAGE is a war stage.
    if (!need(1) || !ParseInt(a[0], &n) || n < 0) return Bad(c, error);
    out.push_back(Action([n](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      State_SetOwnMap(n);
      gs->warSwitch = 1;
      const std::int32_t one = 1;
      std::memcpy(reinterpret_cast<std::uint8_t*>(gs) + 115663, &one, sizeof one);
      return true;
    }));
    return true;
  }
  if (c.name == "money") {
    if (!need(1) || !ParseInt(a[0], &n) || n < 0) return Bad(c, error);
    out.push_back(Action([n](std::string* why) {
      if (State_GetGameState() == nullptr) {
        *why = "no game state";
        return false;
      }
      World_SetPlayerMoney(static_cast<std::uint32_t>(n));
      return true;
    }));
    return true;
  }
  if (c.name == "own" || c.name == "busy" || c.name == "cursor" || c.name == "soldier" || c.name == "attack" || c.name == "cast")
    return ExpandCursor(c, out, error);
  if (c.name == "hit") {
    // What the combat handlers do with a hit: the damage number over the victim (natives 302).
    std::int32_t id = 0, amount = 0, flags = 0;
    if ((a.size() != 2 && a.size() != 3) || !ParseInt(a[0], &id) || !ParseInt(a[1], &amount) ||
        (a.size() == 3 && !ParseInt(a[2], &flags))) {
      *error = "hit needs ID AMOUNT [FLAGS]";
      return false;
    }
    out.push_back(Action([id, amount, flags](std::string* why) {
      SceneObject* o = World_FindCharacterObject(id);
      if (o == nullptr) {
        *why = "no character " + std::to_string(id) + " in view";
        return false;
      }
      Native_ShowDamageNumber(Obj_GetHandle(o), amount, flags);
      return true;
    }));
    return true;
  }
  if (c.name == "status") {
    // The own record's state flags and effect word, as the server's character updates set them.
    std::int32_t state = 0, effect = 0;
    if (a.size() != 2 || !ParseInt(a[0], &state) || !ParseInt(a[1], &effect)) {
      *error = "status needs STATE EFFECT";
      return false;
    }
    out.push_back(Action([state, effect](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      gs->own.head.stateFlags = static_cast<std::uint32_t>(state);
      gs->own.head.effectWord = static_cast<std::uint32_t>(effect);
      return true;
    }));
    return true;
  }
  if (c.name == "soldierslot") {
    // A soldier place as the soldier list brings it: its character code, strength and strength
    // percent (no card, no world object).
    std::int32_t place = 0, code = 0, strength = 0, percent = 0;
    if (a.size() != 4 || !ParseInt(a[0], &place) || !ParseInt(a[1], &code) || !ParseInt(a[2], &strength) ||
        !ParseInt(a[3], &percent) || place < 0 || place > 9) {
      *error = "soldierslot needs PLACE (0..9) CODE STRENGTH PERCENT";
      return false;
    }
    out.push_back(Action([place, code, strength, percent](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      std::uint8_t* r = gs->soldiers[place];
      std::memset(r, 0, sizeof gs->soldiers[place]);
      const auto c16 = static_cast<std::uint16_t>(code);
      const auto hp = static_cast<std::uint32_t>(strength);
      std::memcpy(r + 72, &c16, 2);
      std::memcpy(r + 21, &hp, 4);
      std::memcpy(r + 25, &hp, 4);
      gs->soldierFlags[place] = static_cast<std::uint8_t>(percent);
      return true;
    }));
    return true;
  }
  if (c.name == "stall") {
    // What the stall messages do for a player who opens a stall: its stall flag set and the
    // sign with the stall's name shown over it.
    std::int32_t id = 0;
    if (a.size() != 2 || !ParseInt(a[0], &id)) {
      *error = "stall needs ID \"TEXT\"";
      return false;
    }
    const std::string big5 = os::Big5(a[1]);
    out.push_back(Action([id, big5](std::string* why) {
      SceneObject* o = World_FindCharacterObject(id);
      WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
      if (r == nullptr) {
        *why = "no character " + std::to_string(id) + " in view";
        return false;
      }
      r->stateFlags |= char_flags::kStall;
      World_ShowStallSign(o, big5.c_str(), 0);
      return true;
    }));
    return true;
  }
  if (c.name == "visit") {
    // The own character uses the stall sign of character ID (as a click on the sign does once
    // the character has walked there): the visit request and menu 43.
    std::int32_t id = 0;
    if (a.size() != 1 || !ParseInt(a[0], &id)) {
      *error = "visit needs ID";
      return false;
    }
    out.push_back(Action([id](std::string*) {
      Win_StallBuy_OpenFor(id);
      return true;
    }));
    return true;
  }
  if (c.name == "hotkey" || c.name == "drag" || c.name == "cooldown" || c.name == "hands" || c.name == "bag" ||
      c.name == "bagslots")
    return ExpandHands(c, out, error);
  if (c.name == "connect") {
    if (a.size() == 1 && a[0] == "road") {
      // The default connection straight to testpeer's sample road, as the login leaves it (for
      // the component windows, which have no C-style login window to open).
      out.push_back(Action([](std::string* why) {
        Runner& r = *g_runner;
        if (!r.road) r.road = std::make_unique<RoadPeer>();
        if (r.road->port() == 0) {
          *why = "the sample road's server cannot listen on 127.0.0.1";
          return false;
        }
        if (Net_Connect("127.0.0.1", r.road->port()) <= 0) {
          *why = "the client could not open its connection to the sample road";
          return false;
        }
        return true;
      }));
      out.push_back(Until("the client's connection to the sample road", [] { return Net_IsConnected() == 1; },
                          kConnectFrames));
      return true;
    }
    if (!a.empty()) return Bad(c, error);
    AddConnectSteps(out);
    return true;
  }
  if (c.name == "qvconfig") {
    // The starter's file in the game directory with one ticked entry, taken by the client's own
    // start-up step, as a client the starter started takes it.
    std::int32_t line = 1, charnum = 1;
    if (a.size() < 2 || a.size() > 5 || (a.size() > 2 && !ParseInt(a[2], &line)) ||
        (a.size() > 3 && !ParseInt(a[3], &charnum)))
      return Bad(c, error);
    std::string text = "[setting]\r\nusername=" + a[0] + "\r\npassword=" + a[1] + "\r\nline=" +
                       std::to_string(line) + "\r\nauto_login=1\r\ncharnum=" + std::to_string(charnum) +
                       "\r\nauto_attk=0\r\nbind_pid=0\r\n";
    if (a.size() > 4) text += "protect_password=" + a[4] + "\r\n";
    out.push_back(Action([text](std::string* why) {
      std::ofstream f(kQvConfigFile, std::ios::binary | std::ios::trunc);
      f << text;
      if (!f.flush()) {
        *why = "cannot write qvconfig.ini in the game directory";
        return false;
      }
      f.close();
      if (Assist_ReadQvConfigIn(".", static_cast<std::int32_t>(getpid())) < 0) {
        *why = "the client took no entry of qvconfig.ini";
        return false;
      }
      return true;
    }));
    return true;
  }
  if (c.name == "skilllevel") {
    // The learned level of a skill in the game state, as the server's skill list leaves it.
    std::int32_t magic = 0, level = 0;
    if (a.size() != 2 || !ParseInt(a[0], &magic) || !ParseInt(a[1], &level) || magic < 0 || magic >= 2003 ||
        level < 0 || level > 255)
      return Bad(c, error);
    out.push_back(Action([magic, level](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      gs->learnedSkillLevels[magic] = static_cast<std::uint8_t>(level);
      gs->skillLevels[magic] = static_cast<std::uint8_t>(level);
      return true;
    }));
    return true;
  }
  if (c.name == "boss") {
    // The boss book's index has no file: COUNT boss records of character CODE named by text NAMEID.
    std::int32_t code = 0, name = 0, count = 1;
    if ((a.size() != 2 && a.size() != 3) || !ParseInt(a[0], &code) || !ParseInt(a[1], &name) ||
        (a.size() == 3 && !ParseInt(a[2], &count)) || code <= 0 || code > 65535 || count < 1 || count > 5000)
      return Bad(c, error);
    out.push_back(Action([code, name, count](std::string*) {
      CharacterRecord character;
      character.code = static_cast<std::uint16_t>(code);
      character.name = name;
      character.level = 60;
      Tbl_PutCharacterRecord(character);
      for (std::int32_t i = 0; i < count; ++i) {
        ArmyRecord boss;
        boss.boss = static_cast<std::uint32_t>(code);
        boss.spawnCount = 1;
        boss.spawns[0].stage = 1;
        Tbl_PutArmyRecord(boss);
      }
      return true;
    }));
    return true;
  }
  if (c.name == "generals") {
    // The own character owns the general codes named (1..6400); no server message tells them.
    std::vector<std::int32_t> codes;
    for (const std::string& word : a) {
      std::int32_t code = 0;
      if (!ParseInt(word, &code) || code < 1 || code > 6400) return Bad(c, error);
      codes.push_back(code);
    }
    out.push_back(Action([codes](std::string*) {
      std::uint8_t* bits = State_GetOwnedGeneralBits();
      for (std::int32_t code : codes) bits[(code - 1) / 8] |= static_cast<std::uint8_t>(1u << ((code - 1) % 8));
      return true;
    }));
    return true;
  }
  if (c.name == "merit") {
    // The player's merit points, as the record leaves them.
    std::int32_t merit = 0;
    if (a.size() != 1 || !ParseInt(a[0], &merit) || merit < 0 || merit > 65535) return Bad(c, error);
    out.push_back(Action([merit](std::string* why) {
      if (State_GetGameState() == nullptr) {
        *why = "no game state";
        return false;
      }
      World_SetPlayerMerit(merit);
      return true;
    }));
    return true;
  }
  if (c.name == "servermode") {
    // The server mode the login reply leaves (0: the soldier window without tabs).
    std::int32_t mode = 0;
    if (a.size() != 1 || !ParseInt(a[0], &mode)) return Bad(c, error);
    out.push_back(Action([mode](std::string*) {
      State_SetServerMode(mode);
      return true;
    }));
    return true;
  }
  if (c.name == "level") {
    // The player's level and rebirth count, as the record leaves them.
    std::int32_t level = 0, rebirths = 0;
    if (a.empty() || a.size() > 2 || !ParseInt(a[0], &level) || (a.size() == 2 && !ParseInt(a[1], &rebirths)) ||
        rebirths < 0 || rebirths > 255)
      return Bad(c, error);
    out.push_back(Action([level, rebirths](std::string* why) {
      GameState* gs = State_GetGameState();
      if (gs == nullptr) {
        *why = "no game state";
        return false;
      }
      World_SetPlayerLevel(level);
      gs->own.rebirthCount = static_cast<std::uint8_t>(rebirths);
      return true;
    }));
    return true;
  }
  if (c.name == "assistprofile") {
    // A profile of this run's game directory for the character NAME, made by the record's own
    // code as a player's settings window leaves it: the defaults of a load, the automatic
    // reconnection on and the wanted line LINE. Character select loads it.
    std::int32_t line = 0;
    if (a.size() != 2 || !ParseInt(a[1], &line)) return Bad(c, error);
    const std::string name = a[0];
    out.push_back(Action([name, line](std::string* why) {
      const AssistSettings kept = Assist_Settings();
      AssistSettings& s = Assist_Settings();
      Assist_SetProfileDefaults(s);
      s.optionWord |= kAssistReconnectOption;
      s.wantedLine = line;
      const bool written = Assist_SaveProfileIn(".", samplegame::kSampleServerId, os::Big5(name).c_str());
      s = kept;
      if (!written) *why = "cannot write the assistant profile of " + name + " in the game directory";
      return written;
    }));
    return true;
  }
  if (c.name == "huntprofile") {
    // The sample game's profile of Gamma fighting with the sample skill (skill set 1), for the
    // character NAME in this run's game directory; character select loads it.
    if (a.size() != 1) return Bad(c, error);
    const std::string name = a[0];
    out.push_back(Action([name](std::string* why) {
      const bool written = samplegame::WriteHuntingProfile(".", os::Big5(name).c_str());
      if (!written) *why = "cannot write the hunting profile of " + name + " in the game directory";
      return written;
    }));
    return true;
  }
  if (c.name == "campprofile") {
    // The sample game's profile of Gamma with boss camping on instead of the strip's hunt, for
    // the character NAME in this run's game directory; character select loads it.
    if (a.size() != 1) return Bad(c, error);
    const std::string name = a[0];
    out.push_back(Action([name](std::string* why) {
      const bool written = samplegame::WriteCampingProfile(".", os::Big5(name).c_str());
      if (!written) *why = "cannot write the camping profile of " + name + " in the game directory";
      return written;
    }));
    return true;
  }
  if (c.name == "fightprofile") {
    // The assistant profile of the road's assistant scenarios for the character NAME in this
    // run's game directory: "cure" keeps the self-buff list's cure of the poison, "invite" the
    // automatic party invitations, "revive" the revival of fallen players (sample_assist.h);
    // character select loads it.
    if (a.empty() || a.size() > 4) return Bad(c, error);
    bool cure = false, invite = false, revive = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
      if (a[i] == "cure") cure = true;
      else if (a[i] == "invite") invite = true;
      else if (a[i] == "revive") revive = true;
      else return Bad(c, error);
    }
    const std::string name = a[0];
    out.push_back(Action([name, cure, invite, revive](std::string* why) {
      const bool written = samplegame::WriteRoadAssistProfile(".", os::Big5(name).c_str(), cure, invite, revive);
      if (!written) *why = "cannot write the assistant profile of " + name + " in the game directory";
      return written;
    }));
    return true;
  }
  if (c.name == "nologin") {
    // Scene 0 opens the login window; scenarios about other windows close it first so its
    // edit group and objects stay out of their dumps.
    out.push_back(Action([](std::string*) {
      Login_ForgetWindowsForTests();
      Menu_Close(81);  // the soft keyboard the login window opened goes with it
      return true;
    }));
    out.push_back(Frames(1));
    return true;
  }
  if (c.name == "loginserver") {
    // The login window scene 0 opens reads the game directory's server.ini, which names the
    // sample server. This reopens it on a list of the fake server alone, without a status port
    // (no probe connection to meet the fake server first), so its login road reaches the probe.
    out.push_back(Action([](std::string* error) { return ReopenLoginOn(g_runner->server.port(), false, error); }));
    out.push_back(Frames(1));
    return true;
  }
  if (ExpandRoad(c, out, error)) return true;
  if (!error->empty()) return false;
  if (c.name == "box") {
    // The message box 75 or 76: its kind and lines; with an answer, the button that gives it is
    // pressed the way a click presses it.
    std::int32_t answer = 0;
    if (!need(1) || !ParseInt(a[0], &n) || (n != 75 && n != 76) || (a.size() > 1 && !ParseInt(a[1], &answer)))
      return Bad(c, error);
    const bool answers = a.size() > 1;
    out.push_back(Action([n, answer, answers](std::string*) {
      std::string text = Header("box " + std::to_string(n));
      if (Dlg_GetMessageKind(n) < 0) {
        text += "not open\n";
      } else {
        std::string lines;
        for (std::int32_t i = 0; i < kMsgLines && Dlg_GetMessageLine(i)[0] != '\0'; ++i)
          lines += (i > 0 ? "\n" : "") + std::string(Dlg_GetMessageLine(i));
        text += "kind " + std::to_string(Dlg_GetMessageKind(n)) + " text " + Quoted(lines.c_str()) + "\n";
        // A box takes input from its second frame: the press waits for it.
        if (answers)
          g_runner->steps.push_front(Until("box " + std::to_string(n) + " to take input", [n, answer] {
            if (!Dlg_PressMessageButton(n, answer)) return false;
            Emit("answered " + std::to_string(answer) + "\n");
            return true;
          }, 10));
      }
      Emit(text);
      return true;
    }));
    out.push_back(Frames(answers ? 3 : 0));  // the press, the box's answer, its owner's step
    return true;
  }
  if (c.name == "msgbox") {
    // A message box of the probe's own: "msgbox 75|76 KIND TEXT" opens it without a connection,
    // its answer going to the probe's answer word; "msgbox answer" dumps that word.
    static std::int32_t answerWord = 0;
    if (a.size() == 1 && a[0] == "answer") {
      out.push_back(Action([](std::string*) {
        Emit(Header("msgbox answer") + "answer word " + std::to_string(answerWord) + "\n");
        return true;
      }));
      return true;
    }
    std::int32_t kind = 0;
    if (!need(3) || !ParseInt(a[0], &n) || (n != 75 && n != 76) || !ParseInt(a[1], &kind)) return Bad(c, error);
    const std::string big5 = os::Big5(a[2]);
    out.push_back(Action([n, kind, big5](std::string* error) {
      answerWord = 0;
      const MessageBoxRequest r{.kind = kind, .colour = 1, .needsConnection = 0, .text = big5.c_str(),
                                .result = &answerWord};
      if (Dlg_OpenMessageBox(n, r) == nullptr) *error = "the message box could not be opened";
      LogEvent("msgbox " + std::to_string(n) + " kind " + std::to_string(kind));
      return error->empty();
    }));
    return true;
  }
  // ---- the menu kit's dialogs and the V38 list window ----
  if (c.name == "numentry") {
    // "numentry MIN MAX INITIAL": the number entry with a callback the event log records;
    // "numentry dump": its range and field.
    if (a.size() == 1 && a[0] == "dump") {
      out.push_back(Action([](std::string*) {
        std::int32_t lo = 0, hi = 0;
        std::string text = Header("numentry");
        if (Dlg_GetNumberEntryRange(&lo, &hi))
          text += "range " + std::to_string(lo) + " to " + std::to_string(hi) + " field " +
                  Quoted(Dlg_GetNumberEntryText()) + "\n";
        else
          text += "not open\n";
        Emit(text);
        return true;
      }));
      return true;
    }
    std::int32_t lo = 0, hi = 0, initial = 0;
    if (!need(3) || !ParseInt(a[0], &lo) || !ParseInt(a[1], &hi) || !ParseInt(a[2], &initial)) return Bad(c, error);
    out.push_back(Action([lo, hi, initial](std::string* why) {
      const NumberEntryCallback cb = [](void*, std::int32_t button, std::int32_t value) {
        LogEvent("number entry answered (" + std::to_string(button) + ", " + std::to_string(value) + ")");
      };
      if (Dlg_ShowNumberEntryCb(lo, hi, initial, 0, nullptr, cb, -1) == nullptr) *why = "no number entry";
      return why->empty();
    }));
    return true;
  }
  if (c.name == "mail") {
    // "mail dump": the mail forms and the backup files.
    if (!need(1) || a[0] != "dump") return Bad(c, error);
    out.push_back(Action([](std::string*) {
      Emit(Header("mail") + DescribeMailForms());
      return true;
    }));
    return true;
  }
  if (c.name == "form") {
    // "form dump": forms, listeners, the question, the probe form's lines; "form destroyall";
    // "form ask number|confirm": the probe form asks as its buttons do.
    if (!need(1)) return false;
    if (a[0] == "ask") {
      if (!need(2) || (a[1] != "number" && a[1] != "confirm")) return Bad(c, error);
      const bool number = a[1] == "number";
      out.push_back(Action([number](std::string* why) {
        if (!AskFromProbeForm(number)) *why = "the probe form is not open";
        return why->empty();
      }));
      return true;
    }
    if (a[0] != "dump" && a[0] != "destroyall") return Bad(c, error);
    const bool dump = a[0] == "dump";
    out.push_back(Action([dump](std::string*) {
      if (dump)
        Emit(Header("forms") + DescribeForms());
      else
        DestroyAllForms();
      return true;
    }));
    return true;
  }
  if (c.name == "layout") {
    // "layout dump": the layout windows with their controls and the editor's selection.
    if (!need(1) || a[0] != "dump") return Bad(c, error);
    out.push_back(Action([](std::string*) {
      Emit(Header("layouts") + DescribeLayouts());
      return true;
    }));
    return true;
  }
  if (c.name == "assist") {
    // "assist mark": a snapshot of the assistant's settings; "assist diff NAME": the bytes of
    // NAME's saved profile that differ from it.
    if (a.size() == 1 && a[0] == "mark") {
      out.push_back(Action([](std::string*) {
        AssistMarkSettings();
        return true;
      }));
      return true;
    }
    if (a.size() != 2 || a[0] != "diff") return Bad(c, error);
    const std::string name = a[1];
    out.push_back(Action([name](std::string*) {
      Emit(Header("assistant profile") + AssistProfileDiff(name));
      return true;
    }));
    return true;
  }
  if (c.name == "namebox") {
    // "namebox open ANSWER": menu 24 with a callback that logs and answers ANSWER; "namebox dump".
    if (!need(1)) return false;
    if (a[0] == "dump") {
      out.push_back(Action([](std::string*) {
        Emit(Header("name box") + DescribeNameBox());
        return true;
      }));
      return true;
    }
    if (a[0] != "open" || !need(2) || !ParseInt(a[1], &n)) return Bad(c, error);
    out.push_back(Action([n](std::string* why) {
      if (!OpenNameBox(n)) *why = "the name box did not open";
      return why->empty();
    }));
    return true;
  }
  if (c.name == "softkey") {
    // "softkey TEXT": each character clicked on the soft keyboard (menu 81) where its key is.
    if (!need(1)) return false;
    for (const char ch : a[0]) {
      std::int32_t id = 0;
      if (ch >= '0' && ch <= '9') id = 100 + (ch - '0');
      else if (ch >= 'a' && ch <= 'z') id = 110 + (ch - 'a');
      else if (ch >= 'A' && ch <= 'Z') id = 110 + (ch - 'A');
      if (id == 0) {
        *error = std::string("the soft keyboard has no key ") + ch;
        return false;
      }
      out.push_back(Action([id](std::string* why) {
        SceneObject* board = Menu_Get(81);
        SceneObject* key = nullptr;
        for (SceneObject* o = board != nullptr ? board->next : nullptr; o != nullptr && BelongsTo(o, board); o = o->next)
          if (Obj_GetKindTag(o) == ElementKind_Button && ElementView(o).id() == id) key = o;
        if (key == nullptr) {
          *why = "the soft keyboard is not open";
          return false;
        }
        const std::int32_t x = key->x - Gfx_GetCameraX() + (key->collideX2 - key->collideX1) / 2;
        const std::int32_t y = key->y - Gfx_GetCameraY() + (key->collideY2 - key->collideY1) / 2;
        PostMove(x, y);
        PostButton(false, true);
        return true;
      }));
      out.push_back(Frames(kClickFrames));
      out.push_back(Action([](std::string*) {
        PostButton(false, false);
        return true;
      }));
      out.push_back(Frames(kClickFrames));
    }
    return true;
  }
  if (c.name == "contrast") {
    // "contrast softkeys": whether the soft keyboard's digit captions stand out on the screen.
    // "contrast texts X1 Y1 X2 Y2": how much of each text starting in the box the screen shows.
    if (need(5) && a[0] == "texts") {
      std::int32_t box[4] = {};
      for (int k = 0; k < 4; ++k)
        if (!ParseInt(a[1 + k], &box[k])) return Bad(c, error);
      out.push_back(Action([box](std::string*) {
        Emit(Header("text strokes") + DescribeTextStrokes(box[0], box[1], box[2], box[3]));
        return true;
      }));
      return true;
    }
    if (!need(1) || a[0] != "softkeys") return Bad(c, error);
    out.push_back(Action([](std::string*) {
      Emit(Header("contrast") + DescribeSoftKeyContrast());
      return true;
    }));
    return true;
  }
  if (c.name == "party" || c.name == "minimap") {
    if (!need(1) || a[0] != "dump") return Bad(c, error);
    const bool party = c.name == "party";
    out.push_back(Action([party](std::string*) {
      Emit(party ? Header("party") + DescribeParty() : Header("minimap") + DescribeMinimap());
      return true;
    }));
    return true;
  }
  if (c.name == "quiz") {
    if (!need(1) || a[0] != "dump") return Bad(c, error);
    out.push_back(Action([](std::string*) {
      Emit(Header("wheel and quiz") + DescribeWheelAndQuiz());
      return true;
    }));
    return true;
  }
  if (c.name == "gamble") {
    if (!need(1) || a[0] != "dump") return Bad(c, error);
    out.push_back(Action([](std::string*) {
      Emit(Header("gambling") + DescribeGambleWindows());
      return true;
    }));
    return true;
  }
  if (c.name == "v38") {
    // "v38 rows COUNT EXTENT" | "v38 dump" | "v38 point up|thumb|down" (the pointer moves there).
    if (!need(1)) return false;
    if (a[0] == "dump") {
      out.push_back(Action([](std::string*) {
        Emit(Header("v38 list") + DescribeV38ListWindow());
        return true;
      }));
      return true;
    }
    if (a[0] == "rows") {
      std::int32_t count = 0, extent = 0;
      if (!need(3) || !ParseInt(a[1], &count) || !ParseInt(a[2], &extent)) return Bad(c, error);
      out.push_back(Action([count, extent](std::string* why) {
        if (!SetV38ListRows(count, extent)) *why = "the v38 list window is not open";
        return why->empty();
      }));
      out.push_back(Frames(1));
      return true;
    }
    if (a[0] == "point") {
      if (!need(2) || (a[1] != "up" && a[1] != "thumb" && a[1] != "down")) return Bad(c, error);
      const std::int32_t control = a[1] == "up" ? 0 : a[1] == "thumb" ? 1 : 2;
      out.push_back(Action([control](std::string* why) {
        std::int32_t x = 0, y = 0;
        if (!V38BarPoint(control, &x, &y)) {
          *why = "the v38 list window is not open";
          return false;
        }
        PostMove(x - Gfx_GetCameraX(), y - Gfx_GetCameraY());
        return true;
      }));
      return true;
    }
    return Bad(c, error);
  }
  if (c.name == "charselpress") {
    // A button of character select pressed as a click presses it.
    if (a.size() != 1 || !ParseInt(a[0], &n)) return Bad(c, error);
    out.push_back(Action([n](std::string*) {
      CharSel_Press(n);
      return true;
    }));
    return true;
  }
  if (c.name == "now") {
    // The client's local dates (the screenshot's caption) read this second since 1970, not the
    // wall clock, so what they draw is the same on every run.
    std::int32_t seconds = 0;
    if (a.size() != 1 || !ParseInt(a[0], &seconds) || seconds < 0) return Bad(c, error);
    out.push_back(Action([seconds](std::string*) {
      Win_Util_PinNowForTest(seconds);
      return true;
    }));
    return true;
  }
  if (c.name == "timezone") {
    // The local time the client's logs and dates are written in.
    if (a.size() != 1) return Bad(c, error);
    const std::string zone = a[0];
    out.push_back(Action([zone](std::string*) {
      setenv("TZ", zone.c_str(), 1);
      tzset();
      return true;
    }));
    return true;
  }
  if (c.name == "devflags") {
    // The developer commands' debug-bit word.
    if (a.size() != 1 || !ParseInt(a[0], &n)) return Bad(c, error);
    out.push_back(Action([n](std::string*) {
      DevFlags = static_cast<std::uint32_t>(n);
      return true;
    }));
    return true;
  }
  if (c.name == "charselect") {
    // Character select as the login leaves it: three sample characters fetched, the first chosen.
    // "empty N" leaves slot N empty and chooses it; "same" gives slot 2 the first character's id.
    // "component" opens the component window 10005 instead (run with kmwnd first).
    std::int32_t empty = -1;
    bool same = false, component = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == "empty" && i + 1 < a.size() && ParseInt(a[i + 1], &empty) && empty >= 0 && empty < kCharSelectSlots) {
        ++i;
      } else if (a[i] == "same") {
        same = true;
      } else if (a[i] == "component") {
        component = true;
      } else {
        return Bad(c, error);
      }
    }
    out.push_back(Action([empty, same, component](std::string* error) {
      const testpeer::ScenarioCharacter sample[kCharSelectSlots] = {
          {1001, "Alpha", 0, 100, 200}, {1002, "Beta", 0, 300, 400}, {1003, "Gamma", 0, 500, 600}};
      std::string text = Header("charselect");
      for (std::int32_t i = 0; i < kCharSelectSlots; ++i) {
        testpeer::ScenarioCharacter character = sample[i];
        if (same && i == 2) character.id = sample[0].id;
        if (i == empty) {
          CharSel_ClearSlot(i);
          text += "slot " + std::to_string(i) + " empty\n";
          continue;
        }
        const testpeer::Bytes record = testpeer::MakeCharacterRecord(character);
        CharSelectSlot* slot = CharSel_GetSlot(i);
        if (slot == nullptr || record.size() != static_cast<std::size_t>(kCharRecordBytes)) {
          *error = "a sample character record does not fit the slot";
          return false;
        }
        CharSel_ClearSlot(i);
        slot->characterId = character.id;
        std::memcpy(slot->record, record.data(), record.size());
        text += "slot " + std::to_string(i) + " id " + std::to_string(character.id) + " " + sample[i].name + "\n";
      }
      if (GameState* gs = State_GetGameState()) reinterpret_cast<std::uint8_t*>(gs)[offsetof(GameState, mallValues)] = 3;
      CharSel_SetSecPassState(1);
      CharSel_SetSelectedSlot(empty >= 0 ? empty : 0);
      if (component) {
        if (WndMgr_Show(10005, 1) == 0) {
          *error = "the component character-select window could not be made";
          return false;
        }
      } else if (CharSel_ShowSelectWindow() == nullptr) {
        *error = "the character-select window could not be made";
        return false;
      }
      Emit(text);
      return true;
    }));
    out.push_back(Frames(1));
    return true;
  }
  if (c.name == "scene") {
    std::int32_t level = 0;
    if (!need(1) || !ParseInt(a[0], &n) || n < 0 || (a.size() > 1 && !ParseInt(a[1], &level))) return Bad(c, error);
    out.push_back(Action([n, level](std::string*) {
      World_RequestScene(n, level);
      return true;
    }));
    // Entered once the runner runs the scene and the fade-in is over.
    out.push_back(Until("scene " + a[0], [n] {
      return (ClientStateFlags & client_state::kChangeScene) == 0 && World_GetSceneState().currentScene == n &&
             Gfx_GetFadeState() == 0;
    }, kConnectFrames));
    return true;
  }
  // ---- objdef: an object definition the game data lacks (the sample game defines none) ----------
  // A permanent template numbered N that runs process PROCESS and has no shape, as the game's
  // definition text would make it; an existing number is left as it is.
  if (c.name == "objdef") {
    std::int32_t process = 0;
    if (!need(2) || !ParseInt(a[0], &n) || n < 0 || n >= kObjDefinitionCount || !ParseInt(a[1], &process) ||
        process < 0)
      return Bad(c, error);
    out.push_back(Action([n, process](std::string* why) {
      if (Obj_GetDefinition(n) != nullptr) return true;
      SceneObject* d = Obj_NewDefinition(n, 0);
      if (d == nullptr) {
        *why = "no room for object definition " + std::to_string(n);
        return false;
      }
      d->processCode = process;
      d->shapeId = -1;
      Obj_CommitBaseDefinitions();
      return true;
    }));
    return true;
  }
  if (c.name == "waitsent") {
    std::int32_t limit = kConnectFrames;
    if (!need(1) || !ParseInt(a[0], &n) || n < 0 || n > 0xFFFF || (a.size() > 1 && !ParseInt(a[1], &limit)))
      return Bad(c, error);
    out.push_back(Until("message " + a[0] + " from the client", [n] {
      for (const testpeer::Message& m : g_runner->sent)
        if (m.code == n) return true;
      return false;
    }, limit));
    return true;
  }
  if (c.name == "feed" || c.name == "reply") {
    const bool reply = c.name == "reply";
    if (!need(2) || !ParseInt(a[0], &n) || n < 0 || n > 0xFFFF) {
      *error = c.name + " needs a message code and a payload";
      return false;
    }
    testpeer::Bytes payload;
    if (!ReadPayload(a[1], &payload, error)) return false;
    std::uint32_t serial = 0;
    bool packed = false;
    for (std::size_t i = 2; i < a.size(); ++i) {
      std::int32_t v = 0;
      if (a[i] == "packed") {
        packed = true;
      } else if (!reply && a[i].rfind("serial=", 0) == 0 && ParseInt(a[i].substr(7), &v)) {
        serial = static_cast<std::uint32_t>(v);
      } else {
        *error = c.name + " does not know " + a[i];
        return false;
      }
    }
    if (!reply) AddConnectSteps(out);
    const auto code = static_cast<std::uint16_t>(n);
    out.push_back(Action([code, serial, payload, packed, reply](std::string* why) {
      return g_runner->server.Send(code, reply ? g_runner->lastSerial : serial, payload, packed, why);
    }));
    return true;
  }
  if (c.name == "dump") {
    if (!need(1)) return false;
    const std::string what = a[0];
    const std::vector<std::string> rest(a.begin() + 1, a.end());
    if (what != "objects" && what != "draw" && what != "sent" && what != "state" && what != "events" &&
        what != "chat" && what != "characters" && what != "switch" && what != "missing" && what != "components" &&
        what != "windows" && what != "hud" && what != "title" && what != "gamefile" && what != "text") {
      *error = "dump knows objects, draw, sent, state, events, chat, characters, switch, missing, components, windows, hud, "
               "title, gamefile and text";
      return false;
    }
    out.push_back(Action([what, rest](std::string* why) {
      NoteVisibility();
      if (what == "objects") return DumpObjects(rest, why);
      if (what == "draw") return DumpDraw(rest, why);
      if (what == "text") return DumpDrawnTexts(rest, why);
      if (what == "sent") return DumpSent();
      if (what == "state") return DumpState(rest, why);
      if (what == "chat") return DumpChat();
      if (what == "characters") return DumpCharacters();
      if (what == "switch") return DumpSwitch();
      if (what == "missing") return DumpMissing();
      if (what == "windows") {
        Emit(Header("windows") + DumpWindows());
        return true;
      }
      if (what == "hud") return DumpHud();
      if (what == "title") {
        Emit(Header("title") + os::Big5ToUtf8(os::headless::State().title_big5) + "\n");
        return true;
      }
      if (what == "gamefile") return DumpGameFile(rest, why);
      if (what == "components") {
        std::int32_t id = 0;
        if (!rest.empty() && ParseInt(rest[0], &id)) {
          Emit(Header("components " + rest[0]) + DumpWindowComponents(id));
          return true;
        }
        Emit(Header("components") + DumpComponents());
        return true;
      }
      Emit(Header("events") + TakeEvents());
      return true;
    }));
    return true;
  }
  if (c.name == "screenshot") {
    if (!need(1)) return false;
    const std::string name = a[0];
    out.push_back(Action([name](std::string* why) {
      NoteVisibility();
      return Screenshot(name, why);
    }));
    return true;
  }
  if (c.name == "waitfile") {
    if (!need(1)) return false;
    std::int32_t seconds = kWaitFileSeconds;
    if (a.size() > 1 && (!ParseInt(a[1], &seconds) || seconds <= 0)) return Bad(c, error);
    fs::path path(a[0]);
    if (path.is_relative()) path = fs::path(g_runner->options.shotsDir) / path;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Step s = Until("the file " + path.string(), [path] { return fs::exists(path); }, 0);
    s.deadline = deadline;
    out.push_back(std::move(s));
    return true;
  }
  if (c.name == "check") {
    const bool clean = !a.empty() && a[0] == "clean";
    if (a.empty() || (a[0] != "visible" && !clean)) {
      *error = "check knows visible and clean";
      return false;
    }
    // The menus named after the word: each said open or closed before the findings, so a road
    // that no longer reaches a window shows in the transcript beside what the window drew.
    // `check clean` names the windows that must pass: each listed menu open and no finding of
    // theirs by the placement rules (a word that is not a number names a window by its class, for
    // a form that is no menu); the run goes on and fails at its end, listing every such finding.
    std::vector<std::int32_t> menus;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < a.size(); ++i) {
      std::int32_t id = 0;
      if (ParseInt(a[i], &id)) {
        if (id < 0 || id >= kMenuIdCount) return Bad(c, error);
        menus.push_back(id);
      } else if (clean) {
        names.push_back(a[i]);
      } else {
        return Bad(c, error);
      }
    }
    const int line = c.line;
    out.push_back(Action([menus, names, clean, line](std::string*) {
      const std::vector<vis::Finding> found = CheckVisibleNow(false);
      std::string text = Header(std::string(clean ? "clean, " : "visible, ") + std::to_string(found.size()) + " findings");
      std::vector<std::string>& failures = g_runner->result.checkFailures;
      const std::string at = "line " + std::to_string(line) + ": ";
      for (const std::int32_t id : menus) {
        const bool open = Menu_GetInstance(id) != nullptr;
        text += "menu " + std::to_string(id) + (open ? " open\n" : " closed\n");
        if (clean && !open) failures.push_back(at + "menu " + std::to_string(id) + " is not open");
      }
      for (const vis::Finding& f : found) {
        text += f.line + "\n";
        // What the pixel rules find (texts, stray texts and tips, sizeless scroll bars) is kept in
        // the transcript, and so in the golden, as every scenario's summary is; the placement rules
        // fail the run.
        const bool placement = f.kind == vis::Kind::Outside || f.kind == vis::Kind::Overlap || f.kind == vis::Kind::Offscreen;
        // The pixel rules' findings fail it too, but those the check's table allows and those of
        // windows still being mended (kept in the transcript).
        const bool fails = placement || JudgeFinding(f.line) == FindingVerdict::Fails;
        if (clean && fails && FindingOfWindows(f.line, menus, names)) failures.push_back(at + f.line);
      }
      Emit(text);
      return true;
    }));
    return true;
  }
  if (c.name == "quit") {
    out.push_back(Action([](std::string*) {
      g_runner->next = g_runner->script.size();
      return true;
    }));
    return true;
  }
  *error = "unknown command " + c.name;
  return false;
}

// The run ends with every window closed and gone, so the records windows own are freed by
// their owners (the client's quit leaves open windows to the process end); then the client quits.
void Finish() {
  Runner& r = *g_runner;
  if (r.finished) return;
  r.finished = true;
  r.steps.clear();
  Menu_CloseAll();
  // The component windows (and the probe's components in them) go while the probe still runs.
  if (g_Startup.componentWindows) WndMgr_Shutdown();
}

void Fail(const std::string& why) {
  Runner& r = *g_runner;
  if (r.result.error.empty()) r.result.error = "line " + std::to_string(r.line) + ": " + why;
  Finish();
}

void RunSteps();

// Once per pass of the scene runner, after the frame.
void Pass() {
  AfterFrame();
  SetInPass(true);
  RunSteps();
  SetInPass(false);
}

void RunSteps() {
  Runner& r = *g_runner;
  if (os::IsHeadless()) os::headless::Advance(kFrameMs);
  std::string error;
  if (!r.server.Poll(&error)) Fail(error);
  CollectSent();
  StepSwitch();
  if (r.finished) {
    ++r.framesSinceFinish;
    if (!r.quitRequested && (TrackedWindowCount() == 0 || r.framesSinceFinish > kQuitFrames)) {
      r.quitRequested = true;
      r.framesSinceFinish = 0;
      World_RequestQuit();
    }
    // The quit fades the screen out first; a fade that never ends must not hold the run.
    if (r.quitRequested && r.framesSinceFinish > kQuitFrames) {
      Gfx_StopFade();
      ClientStateFlags |= client_state::kQuit;
    }
    return;
  }
  if (r.roadLoginPending && World_IsStartScreenOver()) {
    r.roadLoginPending = false;
    if (std::string why; !ReopenLoginOn(r.road->port(), true, &why)) {
      Fail(why);
      return;
    }
  }
  for (;;) {
    if (r.steps.empty()) {
      if (r.next >= r.script.size()) {
        if (!r.tipsSwept) {
          r.tipsSwept = true;
          // The scenario's own last frame first: what it shows needs no state's name.
          NoteVisibility();
          SweepControlTips(r.steps, false);
          if (!r.steps.empty()) continue;
        }
        if (!r.statesSwept) {
          r.statesSwept = true;
          SweepWindowStates(r.steps, false);
          if (!r.steps.empty()) continue;
        }
        EmitVisibility();
        r.result.ok = r.result.error.empty();
        Finish();
        return;
      }
      const Command& c = r.script[r.next++];
      r.line = c.line;
      std::string why;
      if (!Expand(c, r.steps, &why)) {
        Fail(why);
        return;
      }
      continue;
    }
    Step& s = r.steps.front();
    if (s.kind == Step::kFrames) {
      if (s.frames > 0) {
        --s.frames;
        return;
      }
      r.steps.pop_front();
    } else if (s.kind == Step::kUntil) {
      if (s.until()) {
        r.steps.pop_front();
      } else if (s.deadline ? std::chrono::steady_clock::now() >= *s.deadline : s.frames-- <= 0) {
        Fail("gave up waiting for " + s.what);
        return;
      } else {
        return;
      }
    } else {
      Step taken = std::move(s);
      r.steps.pop_front();
      std::string why;
      if (!taken.action(&why)) {
        Fail(why);
        return;
      }
    }
  }
}

// `include FILE` (relative to the scenario) stands for the commands of FILE, so scenarios share
// a road's first steps. One level: an included file includes nothing.
bool ExpandIncludes(const fs::path& dir, std::vector<Command>* script, std::string* error) {
  std::vector<Command> out;
  for (const Command& c : *script) {
    if (c.name != "include") {
      out.push_back(c);
      continue;
    }
    const fs::path file = dir / (c.args.empty() ? std::string() : c.args[0]);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Command> part;
    std::string why;
    if (c.args.size() != 1 || !in) why = "cannot read " + file.string();
    else if (!ParseScenario(text.str(), &part, &why)) why = file.filename().string() + ": " + why;
    for (const Command& p : part)
      if (p.name == "include") why = file.filename().string() + " includes another file";
    if (!why.empty()) {
      *error = "line " + std::to_string(c.line) + ": " + why;
      return false;
    }
    out.insert(out.end(), part.begin(), part.end());
  }
  *script = std::move(out);
  return true;
}

}  // namespace


std::string StateFieldNames() {
  std::string out;
  for (const StateField& f : kStateFields) out += (out.empty() ? "" : " ") + std::string(f.name);
  return out;
}

RunResult RunScenario(const RunOptions& options) {
  static Runner runner;
  Runner& r = runner;
  g_runner = &r;
  r.options = options;
  r.scenarioDir = fs::absolute(fs::path(options.scenarioPath)).parent_path();
  if (r.options.shotsDir.empty()) r.options.shotsDir = fs::current_path().string();
  r.options.shotsDir = fs::absolute(r.options.shotsDir).string();

  std::ifstream in(options.scenarioPath, std::ios::binary);
  if (!in) {
    r.result.error = "cannot read " + options.scenarioPath;
    return r.result;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!ParseScenario(text.str(), &r.script, &r.result.error) || !ExpandIncludes(r.scenarioDir, &r.script, &r.result.error))
    return r.result;
  if (r.server.Listen() == 0) {
    r.result.error = "the fake server cannot listen on 127.0.0.1";
    return r.result;
  }

  ClientRunOptions run;
  run.gameDir = options.gameDir;
  run.sdl2 = options.sdl2;
  run.slotStem = "QV_UI_PROBE_" + std::to_string(getpid()) + "_";
  run.pass = &Pass;
  // `kmwnd` first: the client runs with the component pre-game windows instead of the C-style
  // ones (never both in one run).
  // The start screen (agreement and logos) runs only when the scenario asks for it.
  bool startScreen = false;
  for (const Command& c : r.script) startScreen = startScreen || c.name == "startscreen";
  World_SetStartScreenShown(!startScreen);
  for (std::size_t i = 0; i < r.script.size(); ++i) {
    if (r.script[i].name != "kmwnd") continue;
    if (i != 0) {
      r.result.error = "line " + std::to_string(r.script[i].line) + ": kmwnd must be the first command";
      return r.result;
    }
    run.commandLine = "kmwnd";
  }
  StartVisibilityWatch();
  if (std::string why = RunClientInProcess(run); !why.empty()) {
    r.result.error = why;
    return r.result;
  }

  if (!r.finished && r.result.error.empty())
    r.result.error = "the client ended at frame " + std::to_string(ProbeFrame()) + " before the scenario did";
  if (r.result.error.empty() && r.next < r.script.size()) r.result.error = "the scenario did not run to its end";
  // The road's server checks the header of every request it receives: a wrong one fails the run.
  if (r.result.error.empty() && r.road)
    for (const std::string& line : r.road->Transcript())
      if (line.rfind("error ", 0) == 0 && line.find(" header ") != std::string::npos) {
        r.result.error = "the road's server saw a wrong request header: " + line;
        break;
      }
  r.result.ok = r.result.error.empty();
  return r.result;
}

}  // namespace uiprobe
