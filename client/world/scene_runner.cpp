// The scene runner (see scene_runner.h): scene entry, the inner loop, the automatic login
// step, leaving, the requests and the backdrop layers.

#include "client/world/scene_runner.h"

#include "client/world/war_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/shell/upper_hooks.h"
#include "client/net/session.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/shell/main_window.h"
#include "client/shell/startup.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/world/character_objects.h"
#include "client/world/frame_loop.h"
#include "client/world/player_view.h"
#include "client/world/scene_calls.h"
#include "engine/draw/draw.h"
#include "engine/platform/heap_pages.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/errors.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/resource/shape_bank.h"
#include "engine/sound/sound.h"

namespace {

// Runs one scene per World_RunScene call: it enters the requested scene, loops until a quit or
// scene change is flagged and the fade is idle, then leaves it. The request functions only set
// client state flags, store the target and start a fade-out; the inner loop notices the flags at
// the top of a pass, and the next entry copies the target into the current scene. Runner state
// sits in one static record that the setters and getters also reach. Entry order matters: the
// level is loaded before its bounds are set, and stage layers and scripts come after the session
// reset.
constexpr std::uint32_t kPending = client_state::kSceneTransition;    // 0x80000000
constexpr std::uint32_t kQuit = client_state::kQuit;                   // 0x40000000
constexpr std::uint32_t kChange = client_state::kChangeScene;          // 0x20000000
constexpr std::uint32_t kDisplayRebuilt = client_state::kPixelFormatChanged;  // 0x400000
constexpr std::uint32_t kSceneRunnerRemakePictures = 0x00200000u;
constexpr std::uint32_t kWorldFloor = client_state::kFreeCamera;       // 0x4000
constexpr std::uint32_t kReconnecting = client_state::kInWorld;        // 0x2000

constexpr std::int32_t kSoftKeyboardMenu = 81;
constexpr std::int32_t kMessageBoxMenu = 75;
constexpr std::int32_t kSecondMessageBoxMenu = 76;
constexpr std::int32_t kLoginFieldChars = 20;
constexpr std::uint32_t kTrimPeriodMs = 10000;
constexpr std::uint32_t kLeaveMusicFadeMs = 4000;

// The runner's whole state between passes and scenes. Windows are held as handles and resolved
// again on use, so the code must cope with a null result.
struct SceneRun {
  SceneState scene{};
  // One frame at 60 a second until the first pass measures one.
  std::uint32_t frameDelta = 16;
  std::uint32_t lastTick = 0;
  std::uint32_t trimTime = 0;
  // Tick at which the next automatic login step is due; 0 means that no delay has been drawn yet.
  std::uint32_t autoLoginTime = 0;
  ObjectHandle loginWindow = 0;
  ObjectHandle linePopup = 0;
  std::int32_t loginWindowKind = 0;
  std::int32_t entryX = -1, entryY = -1;
  // The game main installs the first frame callback; until it does, the runner starts with it.
  WorldFrameFn frameCallback = World_FrameStart;
  WorldFrameFn passHook = nullptr;
  ObjectHandle stageBase = 0;
  // Counts passes down to the start of the stage music. From 1, the first pass leaves 0 and the
  // second reaches -1, which starts the track and leaves the countdown off.
  std::int32_t musicCountdown = -1;  // -1: off
};
// A function-local static is built on first use, so a setter called before the first scene still
// finds the defaults in place.
SceneRun& R() {
  static SceneRun r;
  return r;
}

bool Stopping() { return Plat_IsStopping() != 0; }

// The music fade-out, each wait step pumping messages, stepping the fade and the frame timer,
// bounded by `limitMs` of the tick clock and of the wall clock.
void FadeOutMusic(std::uint32_t limitMs) {
  // Waits in a loop of its own, so it has to step the fade and pump messages itself; the inner
  // loop does neither while this runs. The music is stopped at the end even when a time limit or a
  // platform stop cut the fade short.
  Snd_MusicFade(2, 0, nullptr);
  const std::uint32_t start = Plat_GetTicks();
  const auto wallStart = std::chrono::steady_clock::now();
  while (Snd_IsMusicFading() && !Stopping()) {
    if (Plat_GetTicks() - start >= limitMs) break;
    // A second limit on another clock ends the wait even if the tick clock does not advance.
    if (std::chrono::steady_clock::now() - wallStart >= std::chrono::milliseconds(limitMs)) break;
    Plat_PumpMessages();
    Snd_UpdateMusicFade();
    Plat_FrameTimer(12);
  }
  Snd_StopMusic();
}

// A whole number of seconds in milliseconds: a draw of 3 gives 3000.
std::uint32_t RandomLoginDelay() { return static_cast<std::uint32_t>(App_RandomRange(1, 5)) * 1000u; }

// Copies at most the login boxes' characters of a fixed field that may lack a terminator.
std::string BoundedField(const char* field, std::size_t size) {
  // strnlen stops at the smaller of the field size and 20, so an unterminated field is never read
  // past its end and a longer one is cut to 20 characters.
  const std::size_t n = strnlen(field, std::min<std::size_t>(size, kLoginFieldChars));
  return std::string(field, n);
}

// Runs once per inner-loop pass but acts only when its time is due. It first picks a source for
// the account, the start-up configuration entry or else the assistant's reconnect settings, and
// re-arms the delay. Only then does it press the login window's buttons, as far as the window's
// state allows.
void AutoLoginStep(std::uint32_t now) {
  SceneRun& r = R();
  // The first call only draws the delay; the time then lies ahead, so nothing is due in this pass.
  if (r.autoLoginTime == 0) r.autoLoginTime = now + RandomLoginDelay();
  const bool softKeyboard = Menu_Get(kSoftKeyboardMenu) != nullptr;
  SceneObject* window = Obj_FromHandle(r.loginWindow);
  bool drive = false;
  const QvConfigEntry* entry = g_UpperHooks.autoLoginEntry();
  // The signed difference keeps the test right when the tick counter wraps: due at 0xFFFFFFF0 and
  // now 0x10 gives 32, which counts as due.
  const bool due = static_cast<std::int32_t>(now - r.autoLoginTime) > 0;
  // The configuration entry wins over the assistant, but only while it is unused, set to log in
  // automatically, and both its name and password have at least 6 characters. Otherwise the
  // reconnect branch gets its turn.
  if (due && softKeyboard && entry != nullptr && entry->autoLogin == 1 && entry->used == 0 &&
      strnlen(entry->username, sizeof entry->username) >= 6 && strnlen(entry->password, sizeof entry->password) >= 6) {
    r.autoLoginTime = now + RandomLoginDelay();
    if (window != nullptr)
      g_UpperHooks.setLoginAccountAndPassword(window, BoundedField(entry->username, sizeof entry->username).c_str(),
                                  BoundedField(entry->password, sizeof entry->password).c_str());
    drive = true;
  } else if (due && r.loginWindowKind >= 1 && g_UpperHooks.assistOptionOn(kAssistReconnectOption)) {
    // The delay is drawn again even when the soft keyboard menu is absent, so a login screen that
    // is not ready is tried again later and not on every pass.
    r.autoLoginTime = now + RandomLoginDelay();
    if (softKeyboard) {
      const std::uint8_t* settings = g_UpperHooks.assistSettings();
      if (settings != nullptr && window != nullptr) {
        const auto* account = reinterpret_cast<const char*>(settings + kAssistAccountOffset);
        const auto* password = reinterpret_cast<const char*>(settings + kAssistPasswordOffset);
        g_UpperHooks.setLoginAccountAndPassword(window, BoundedField(account, 20).c_str(), BoundedField(password, 20).c_str());
      }
      drive = true;
    }
  }
  if (!drive) return;
  // Drive the login window as a player would; all four checks run in the same pass.
  if (window != nullptr && g_UpperHooks.loginWindowState(window) == g_UpperHooks.loginShowingMessage &&
      Menu_Get(kMessageBoxMenu) != nullptr) {
    Menu_Close(kMessageBoxMenu);
    g_UpperHooks.setLoginWindowState(window, g_UpperHooks.loginWaitingForInput);
    Obj_SetActive(window, 0);
  }
  // The step above may just have put the window back to waiting for input, so closing a message
  // and pressing the button can happen in one pass. A player handle of 0 is required, so nothing
  // is pressed once a player object exists.
  if (window != nullptr && g_UpperHooks.loginWindowState(window) == g_UpperHooks.loginWaitingForInput && World_GetPlayerHandle() == 0 &&
      softKeyboard) {
    Obj_SetActive(window, 0);
    g_UpperHooks.loginWindowButton(window, 5, 1);
  }
  SceneObject* popup = window != nullptr ? g_UpperHooks.loginLinePopup(window) : nullptr;
  if (popup != nullptr && g_UpperHooks.loginWindowState(window) == g_UpperHooks.loginWaitingForLine && softKeyboard) {
    Obj_SetActive(popup, 0);
    g_UpperHooks.loginPopupButton(popup, 5, 1);
    // Kind 0 switches off the reconnect branch, which needs at least 1, until World_SetLoginWindow
    // registers a window again.
    r.loginWindowKind = 0;
  }
  // This box sends the runner back into scene 0. The fixed 5000 ms replaces the random delay drawn
  // above, so the next attempt waits for the restart.
  if (Menu_Get(kSecondMessageBoxMenu) != nullptr) {
    r.autoLoginTime = now + 5000;
    World_RequestScene(0, 0);
  }
}

// Scene entry; false when the run ends before the inner loop (declined agreement, or a script
// asked for another map).
bool EnterScene() {
  // Moves the request into the current scene first, since the stage lookups, scripts and getters
  // called below read it. A false result skips both the inner loop and LeaveScene.
  SceneRun& r = R();
  SceneState& s = r.scene;
  // The previous values must be saved before the request overwrites the current ones.
  s.previousScene = s.currentScene;
  s.previousLevel = s.currentLevel;
  s.currentScene = s.requestedScene;
  s.currentLevel = s.requestedLevel;
  const std::int32_t scene = s.currentScene;

  Boot_ResetSession();
  r.stageBase = 0;

  World_LoadLevel(s.currentLevel);
  World_PrepareLevel();

  // Every scene, the login screen included, needs a stage record; without one the run ends in a
  // fatal error.
  const StageRecord* stage = Tbl_GetStageRecord(scene);
  if (stage == nullptr) {
    char text[512];
    std::snprintf(text, sizeof text, "%s Level=%d", Text_GetName(21299), scene);
    Plat_FatalError(text);
    return false;
  }
  if (stage->flags & 2) ClientStateFlags |= kWorldFloor;

  // The component windows bring their own agreement and login: the C-style ones stay shut.
  const bool componentWindows = g_Startup.componentWindows;
  if (scene == 0 && (componentWindows ? World_RunComponentAgreement() : World_RunUserAgreement()) == 0) {
    ClientStateFlags |= kQuit;
    return false;
  }

  Obj_Create(0, 0, 100, 0);

  bool skipWorld = false;
  if (scene == 0) {
    World_ResetIdleTimer();
    App_ClearCooldowns(0);
    State_ResetGameState(0);
    App_ResetHistory(0);
    if (componentWindows) g_UpperHooks.showComponentWindow(10004, 1);
    else g_UpperHooks.showLoginWindow();
    // The first map after this login announces the player again.
    World_ClearFirstEntry();
    Script_CallFunction(0, "scBB_SetType", {0, 0, 0, 0});
  } else {
    State_ResetGameState(1);
    // Scene 998 gets no base object, world objects or layers, but it still runs the script call,
    // event placement and fade-in below.
    skipWorld = scene == 998;
  }

  if (!skipWorld) {
    // Definition 113 needs both a floor animation number and the floor flag; a stage with just one
    // of them gets 101.
    const std::int32_t definition = (stage->floorAniNumber != 0 && (ClientStateFlags & kWorldFloor)) ? 113 : 101;
    r.stageBase = Obj_GetHandle(Obj_Create(0, 0, definition, 0));
    if (scene != 0 && (ClientStateFlags & kWorldFloor)) {
      State_MoveGameState();
      Minimap_EnterStage(scene);
      // Scene 500 is entered without being recorded as the character's own map.
      if (scene != 500) State_SetOwnMap(scene);
      Menu_Open(0, nullptr);
      std::int32_t x = 0, y = 0;
      // This uses up any pending entry position, so it must be called just once per entry; the
      // character object and the camera both use the result.
      World_TakeEntryPosition(&x, &y);
      if (Obj_Create(x, y, 110, 0) != nullptr) {
        // The camera aims 56 below the character's entry point: y 400 scrolls to 456.
        Win_View_ScrollTo(x, y + 56);
        Win_View_Update();
      }
      World_ResetWarState();
      Hud_CreateKillBadge();
      Hud_CreateTargetBar();
      World_BuildStageLayers(stage);
      char name[64];
      std::snprintf(name, sizeof name, "%s_%s", "scBB", "Init");
      Script_CallFunction(0, name);
    }
  }

  Script_CallFunction(0, "gsCallProcess", {0, 0, 123, 456});

  // The script calls above may have requested another scene or level. For maps 1 to 949 the entry
  // then stops before events are placed and the fade-in starts, and the next run enters the new
  // target.
  if (scene >= 1 && scene <= 949 &&
      (s.requestedScene != s.currentScene || s.requestedLevel != s.currentLevel))
    return false;

  if (const ShapeImage* picture = Tbl_GetStageImage(scene)) Gfx_SetMaskShape(picture);
  Plat_PumpMessages();

  World_PlaceLevelEvents();

  if (scene == 0) {
    World_ShowFirstLogo(200);
    Snd_PlayMusic(33, 0, nullptr, 0);
    World_ShowSecondLogo(200);
    Snd_StopMusic();
    Snd_SetMusicResume(nullptr);
    State_SetForcedMusic(0);
  }

  Win_View_StartFadeIn(2);

  // Arms the stage music, then looks at what is playing. The right track plays on and the
  // countdown is switched off; another track is faded out first, because the loop starts music
  // only when no track is set.
  r.musicCountdown = 1;
  const std::int32_t playing = Snd_GetMusicTrack();
  if (playing != -1) {
    if (playing == Tbl_GetStageMusic(scene)) r.musicCountdown = -1;
    else FadeOutMusic(kLeaveMusicFadeMs);
  }

  Plat_PumpMessages();
  Gfx_ResetDrawList();
  Plat_SetFrameRate(60);
  World_EndLeaveSplash();
  // Taken last, so the time spent loading does not count in the first frame delta.
  r.lastTick = Plat_GetTicks();
  return true;
}

void RunInnerLoop() {
  SceneRun& r = R();
  bool firstPass = true;
  for (;;) {
    // A request alone does not end the loop: frames go on until the fade-out has finished, so the
    // screen is not cut off halfway.
    if ((ClientStateFlags & (kQuit | kChange)) && Gfx_GetFadeState() == 0) break;
    const std::uint32_t now = Plat_GetTicks();
    r.frameDelta = now >= r.lastTick ? now - r.lastTick : 0xFFFFFFFFu - r.lastTick + now;
    r.lastTick = now;
    // Checked on the first pass only: a scene other than 0 entered without a connection, and
    // without the reconnecting flag, is reported as a lost connection.
    if (firstPass && r.scene.currentScene != 0 && !(ClientStateFlags & kReconnecting) && !Net_IsConnected())
      Net_LoseConnection(0);
    firstPass = false;
    Net_PollGameServer();
    // The due time starts at 0, so the first trim normally comes on the first pass, and later ones
    // at least 10 seconds apart.
    if (static_cast<std::int32_t>(now - r.trimTime) >= 0) {
      g_UpperHooks.assistTrimWorkingSet();
      r.trimTime = now + kTrimPeriodMs;
    }
    AutoLoginStep(now);
    Plat_PumpMessages();
    Plat_UpdateKeyStates();
    // Tested right after the message pump, so no frame runs once the platform is stopping.
    if (Stopping()) break;
    if (r.frameCallback != nullptr) r.frameCallback();
    if (r.passHook != nullptr) r.passHook();
    if (r.musicCountdown >= 0 && --r.musicCountdown < 0) {
      const std::int32_t scene = r.scene.currentScene;
      if (Tbl_GetStageMusic(scene) >= 0 && Snd_GetMusicTrack() == -1) {
        Snd_PlayStageMusic(scene, 1, Snd_GetMusicResume(), 0);
        Snd_SetMusicResume(nullptr);
      }
    }
    // The remake flag lasts one pass. A rebuild seen at the end of a pass sets it, the next frame
    // callback can read it, and this line then clears it.
    ClientStateFlags &= ~kSceneRunnerRemakePictures;
    if (ClientStateFlags & kDisplayRebuilt) {
      ClientStateFlags &= ~kDisplayRebuilt;
      ClientStateFlags |= kSceneRunnerRemakePictures;
    }
  }
}

void LeaveScene() {
  SceneRun& r = R();
  const SceneState& s = r.scene;
  bool keepMusic = false;
  // Going to scene 0 always fades the music. For other targets it plays on when the next stage
  // uses the same track, which EnterScene then recognises.
  if (s.requestedScene != 0) {
    // The splash is for moves to a different scene below 950; entering the same scene again, or a
    // special one, goes without it.
    if (s.requestedScene < 950 && !Stopping() && s.requestedScene != s.currentScene) World_ShowLeaveSplash();
    const std::int32_t playing = Snd_GetMusicTrack();
    keepMusic = playing == -1 || playing == Tbl_GetStageMusic(s.requestedScene);
  }
  if (!keepMusic) FadeOutMusic(kLeaveMusicFadeMs);
  Boot_ResetScripts();
  // Turns a platform stop into the quit flag, so code that tests only the flags sees it too.
  if (Stopping()) ClientStateFlags |= kQuit;
}

void ShowSplashAgain() { Boot_ShowSplash(); }

}  // namespace

// Once a quit is pending the request is refused and the quit bit returned. A pending scene change
// does not block it: the newer target replaces the older one.
std::int32_t World_RequestScene(std::int32_t scene, std::int32_t level) {
  if (ClientStateFlags & kQuit) return static_cast<std::int32_t>(ClientStateFlags & kQuit);
  ClientStateFlags |= kPending | kChange;
  World_SetRequestedScene(scene, level);
  return Win_View_StartFadeOut(2);
}

std::int32_t World_RequestQuit() {
  if (const std::uint32_t pending = ClientStateFlags & (kQuit | kChange)) return static_cast<std::int32_t>(pending);
  ClientStateFlags |= kPending | kQuit;
  return Win_View_StartFadeOut(2);
}

// Entry, loop and leaving run in this order on the calling thread, and the call returns only when
// the scene is over.
void World_RunScene() {
  // A declined agreement or a script asking for another map ends the call at once.
  if (!EnterScene()) return;
  // In the world, what the start-up, the login and the stage's loading left behind is freed by
  // now: the pages it held go back (a client spends its life here, up to twelve on a machine).
  if (World_IsInWorldScene()) plat::ReturnFreeHeapPages();
  std::printf("online: scene %d entered\n", R().scene.currentScene);
  std::fflush(stdout);
  RunInnerLoop();
  LeaveScene();
}

SceneState& World_GetSceneState() { return R().scene; }

void World_SetRequestedScene(std::int32_t scene, std::int32_t level) {
  R().scene.requestedScene = scene;
  R().scene.requestedLevel = level;
}

void World_SetLoginWindow(SceneObject* window, std::int32_t kind) {
  SceneRun& r = R();
  // The window is kept as a handle. The kind is stored whatever its value, and any value from 1 up
  // lets the reconnect branch of AutoLoginStep run.
  if (kind == 1) r.loginWindow = Obj_GetHandle(window);
  else if (kind == 2) r.linePopup = Obj_GetHandle(window);
  r.loginWindowKind = kind;
}

std::int32_t World_GetLoginWindowKind() { return R().loginWindowKind; }
void World_SetAutoLoginTime(std::uint32_t tick) { R().autoLoginTime = tick; }
std::uint32_t World_GetAutoLoginTime() { return R().autoLoginTime; }

// Goes by the current scene, not the requested one, so the answer changes only when EnterScene
// moves the request over.
std::int32_t World_IsInWorldScene() {
  const std::int32_t scene = R().scene.currentScene;
  return scene == 0 || (scene >= 950 && scene <= 999) ? 0 : 1;
}

void World_SetEntryPosition(std::int32_t x, std::int32_t y) {
  R().entryX = x;
  R().entryY = y;
}

void World_TakeEntryPosition(std::int32_t* x, std::int32_t* y) {
  SceneRun& r = R();
  GameState* gs = State_GetGameState();
  std::int32_t outX = gs ? gs->own.head.x : 0, outY = gs ? gs->own.head.y : 0;
  // Both coordinates must be 0 or more, so (0, 0) is a valid entry point and -1 means none. A
  // pending position is used once, then reset, and written to the game state so that later calls
  // return the same place.
  if (r.entryX >= 0 && r.entryY >= 0) {
    outX = r.entryX;
    outY = r.entryY;
    r.entryX = r.entryY = -1;
    if (gs != nullptr) {
      gs->own.head.x = outX;
      gs->own.head.y = outY;
    }
  }
  if (x) *x = outX;
  if (y) *y = outY;
}

// Creates the backdrop from far to near: layer 3, then bg3 on layer 2, bg2 on layer 1, and the bg1
// pieces side by side on layer 0.
void World_BuildStageLayers(const StageRecord* stage) {
  if (stage == nullptr) return;
  const bool drift = stage->moveMode != 0;
  const std::int32_t direction = stage->moveMode == 1 ? 0 : 128;
  SceneObject* far = World_CreateLayerObject(3, 0, World_GetLayerBaseLine(3), 0, 0);
  if (far != nullptr && drift) World_SetLayerDrift(far, direction, 8192, 0);

  std::int32_t hx, hy, w, bg3Height = 0;
  if (stage->bg3 != 0) Shape_GetInfo(stage->bg3, &hx, &hy, &w, &bg3Height);
  // The height of bg3 decides for both middle layers. Without a bg3 the height stays 0, so neither
  // gets the flag; 300 and 380 themselves still qualify.
  const bool yZoom = stage->bg3YZoom != 0 && bg3Height >= 300 && bg3Height <= 380;
  const auto makeLayer = [&](std::int32_t layer, std::int32_t shape) {
    SceneObject* object = World_CreateLayerObject(layer, 0, World_GetLayerBaseLine(layer), shape, 0);
    if (object == nullptr) return;
    if (drift) World_SetLayerDriftKind(object, layer, direction);
    if (yZoom) World_SetLayerFlags(object, 4);
  };
  if (stage->bg3 != 0) makeLayer(2, stage->bg3);
  if (stage->bg2 != 0) makeLayer(1, stage->bg2);

  // Each bg1 piece is created with the width of the whole row, so the widths are added up before
  // the first one is made. Widths 800 and 600 with an empty slot between them give a total of 1400
  // and pieces at x 0 and 800.
  std::int32_t total = 0;
  for (std::int32_t shape : stage->bg1) {
    std::int32_t width = 0, height = 0;
    if (shape != 0 && Shape_GetInfo(shape, &hx, &hy, &width, &height)) total += width;
  }
  std::int32_t x = 0;
  bool first = true;
  for (std::int32_t shape : stage->bg1) {
    if (shape == 0) continue;
    SceneObject* object = World_CreateLayerObject(0, x, World_GetLayerBaseLine(0), shape, total);
    if (object != nullptr && first) object->stateFlags |= kObjChainStart;
    first = false;
    std::int32_t width = 0, height = 0;
    if (Shape_GetInfo(shape, &hx, &hy, &width, &height)) x += width;
  }

  // Modes 1 to 4 become weather kinds 0 to 3; any other mode starts none.
  if (stage->effectMode >= 1 && stage->effectMode <= 4)
    App_StartWeather(stage->effectMode - 1, stage->effectData[0], 0, stage->effectData[1]);
}

void World_PlaceLevelEvents() { Res_ForEachLevelEvent(0, World_LevelEventCallback); }

ObjectHandle World_GetStageBaseObject() { return R().stageBase; }

void World_PrepareLevel() { Win_View_SetBounds(); }

// A map loaded in place (watch mode) takes the new stage's floor flag and stage picture; the
// objects that read them are made by the caller.
void World_ApplyStageRecord(const void* record) {
  // Unlike EnterScene, which only sets the floor flag, this also clears it, because the flag of
  // the map being replaced may still be set.
  const auto* stage = static_cast<const StageRecord*>(record);
  if (stage == nullptr) return;
  if (stage->flags & 2)
    ClientStateFlags |= kWorldFloor;
  else
    ClientStateFlags &= ~kWorldFloor;
  Gfx_SetMaskShape(Tbl_GetStageImage(stage->code));
}
void World_SetFrameCallback(WorldFrameFn callback) { R().frameCallback = callback; }
WorldFrameFn World_GetFrameCallback() { return R().frameCallback; }
void World_SetPassHook(WorldFrameFn hook) { R().passHook = hook; }
void World_RunPassHook() {
  if (R().passHook != nullptr) R().passHook();
}

// Leaves the display toggle hook and the paint refresh set while the next scene loads;
// World_EndLeaveSplash undoes both at the end of a completed entry.
void World_ShowLeaveSplash() {
  App_ClearPaintRefresh();
  Boot_SetSplashNumber(10 + App_RandomRange(0, 4));
  App_SetDisplayToggleHook(ShowSplashAgain);
  Boot_ShowSplash();
  App_SetPaintRefresh();
  Plat_PumpMessages();
}

void World_EndLeaveSplash() {
  App_SetDisplayToggleHook(nullptr);
  App_ClearPaintRefresh();
}

// Restores every default, including World_FrameStart as the frame callback. The boot buffers live
// outside this record and stay allocated.
void World_ResetRunnerForTest() { R() = SceneRun{}; }

std::int32_t World_GetStageCode() { return R().scene.currentScene; }
// The entry a script asks for is the level the scene was requested with.
std::int32_t World_GetStageEntry() { return R().scene.currentLevel; }

// The two work buffers outlive every scene: they are made once at boot and never freed.
namespace {
std::unique_ptr<std::uint8_t[]> g_runnerBootBuffers[2];
constexpr std::size_t kRunnerBootBufferSizes[2] = {20000, 23200};
void AllocRunnerBootBuffer(int which) {
  // A second call keeps the existing buffer, so pointers already handed out stay valid. The
  // trailing parentheses zero the bytes.
  if (!g_runnerBootBuffers[which]) g_runnerBootBuffers[which].reset(new std::uint8_t[kRunnerBootBufferSizes[which]]());
}
}  // namespace

void World_AllocBootBuffer1() { AllocRunnerBootBuffer(0); }
void World_AllocBootBuffer2() { AllocRunnerBootBuffer(1); }
std::uint8_t* World_GetBootBuffer(std::int32_t which, std::size_t* size) {
  // Callers count from 1, the arrays from 0. For a valid number the size is filled in even when
  // the buffer is not allocated yet and the result is null.
  if (which < 1 || which > 2) return nullptr;
  if (size != nullptr) *size = kRunnerBootBufferSizes[which - 1];
  return g_runnerBootBuffers[which - 1].get();
}
std::int32_t World_GetFrameDelta() { return static_cast<std::int32_t>(R().frameDelta); }
void World_SetFrameDeltaForTest(std::uint32_t ms) { R().frameDelta = ms; }

// Test and tool support (player_view.h): the player's id and object are the game
// state's own record (allocated when a test has none), the stage and frame delta the runner's.
void World_SetPlayerForTest(ObjectHandle handle, std::int32_t id) {
  if (State_GetGameState() == nullptr) Tbl_LoadPlayersTable(nullptr);
  GameState* state = State_GetGameState();
  state->own.head.objectHandle = static_cast<std::int32_t>(handle);
  state->own.head.id = id;
}
void World_SetStageForTest(std::int32_t stage) { R().scene.currentScene = stage; }
void World_ResetPlayerViewForTest() {
  R().scene.currentScene = 0;
  R().frameDelta = 16;
  if (GameState* state = State_GetGameState()) {
    state->own.head.objectHandle = 0;
    state->own.head.id = 0;
  }
}
