// The system menu (see system_menu.h).
//
// The board is one driven window; its pages are sets of its controls that are moved out of sight
// (x + 2000) when another page shows, so they follow the board and go with it. The board's process
// wraps the driver's: while a request is pending or the game-server connection is down it keeps
// the board without input, which the driver alone would hand back after every pass.

#include "client/world/system_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/common_dialogs.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/main_window.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/tables/stage_table.h"
#include "client/world/announcement.h"
#include "client/world/game_clock.h"
#include "client/world/hud_objects.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_runner.h"
#include "client/world/util_format.h"
#include "client/world/world.h"
#include "client/world/world_lookups.h"
#include "engine/sound/sound.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"

namespace {

using namespace system_menu;

constexpr std::int32_t kSystemMenuPlane = 396;
constexpr std::int32_t kBoardWidth = 480, kBoardHeight = 520;
constexpr std::int32_t kSystemMenuHidden = 2000;  // added to x of a page's controls while another page shows
// Sizes of the buttons when the game data lacks their pictures (sizes otherwise come from them).
constexpr std::int32_t kPageButtonWidth = 140, kPageButtonHeight = 36;
constexpr std::int32_t kCloseSize = 20;
constexpr std::int32_t kBackWidth = 100, kBackHeight = 28;
constexpr std::int32_t kTabWidth = 203, kTabHeight = 23;
// Menus the system page opens.
constexpr std::int32_t kMenuHelp = 85, kMenu19 = 19, kMenu46 = 46, kSystemMenuMenuAnnouncement = 54, kSystemMenuMenuAssistant = 55,
                       kMenu96 = 96;
constexpr std::int32_t kPlayerToggleCode = 3309;
constexpr std::int32_t kEventRows = 14;
// Waiter words.
constexpr std::int32_t kWaiterState = 0, kWaiterKind = 1;
constexpr std::int32_t kWaiterLayer = 0;


ShapeId SystemMenuPicture(const char* name) { return Shape_LookupName((std::string("Shape\\Menu\\") + name).c_str()); }

void DrawPicture(SceneObject* w, const char* name, std::int32_t x, std::int32_t y) {
  const ShapeId shape = SystemMenuPicture(name);
  if (shape >= 0) Gfx_DrawShape(0, w->x + x, w->y + y, shape, kSystemMenuPlane, 0);
}

// A button of a page; its sprite sets its size unless the game data lacks it.
ControlDesc PageButton(std::int32_t id, std::int32_t x, std::int32_t y, const char* picture, std::int32_t width,
                       std::int32_t height, std::int32_t captionId) {
  ControlDesc d{.x = x, .y = y, .id = id, .soundId = 4, .textId = captionId, .colour = 9};
  d.shape = SystemMenuPicture(picture);
  d.frames = 2;
  if (d.shape < 0) {
    d.width = width;
    d.height = height;
  }
  return d;
}

// Tick boxes of the options page: id, place, label, the word they show and its bit.
enum class TickSource { Player, Display, Quick, Mode, Overhead, MagicEffects, Drawing };
struct OptionTick {
  std::int32_t id, x, y, label;
  TickSource word;
  std::int32_t mask;
};
// Player option ticks are ticked while their bit of the player option word is clear.
constexpr OptionTick kOptionTicks[] = {
    {37, 159, 176, 20194, TickSource::Player, 0x4}, {38, 159, 202, 20195, TickSource::Player, 0x1},
    {39, 159, 228, 20196, TickSource::Player, 0x8}, {36, 303, 176, 20193, TickSource::Player, 0x2},
    {43, 303, 202, 24413, TickSource::Quick, 1},    {44, 303, 228, 24414, TickSource::Overhead, 1},
    {40, 159, 255, 20202, TickSource::Display, 1},
    {41, 303, 255, 20203, TickSource::Display, 2},  {42, 159, 281, 20449, TickSource::Display, 4},
    {48, 159, 469, 20214, TickSource::Mode, 1},     {49, 249, 469, 20215, TickSource::Mode, 2},
    {50, 339, 469, 24419, TickSource::Mode, 4},
    // The two three-way settings: values 1, 2 and 0 (ticks 1, 2, 4).
    {60, 159, 402, 24418, TickSource::MagicEffects, 1}, {61, 249, 402, 20894, TickSource::MagicEffects, 2},
    {62, 339, 402, 20001, TickSource::MagicEffects, 4}, {80, 159, 435, 24418, TickSource::Drawing, 1},
    {81, 249, 435, 20894, TickSource::Drawing, 2},      {82, 339, 435, 20001, TickSource::Drawing, 4},
};
// The three-way settings' value of a tick, and the tick of a value.
std::uint8_t ValueOfTick(std::int32_t mask) { return mask == 1 ? 1 : mask == 2 ? 2 : 0; }
std::int32_t TickOfValue(std::int32_t value) { return value == 1 ? 1 : value == 2 ? 2 : 4; }
// Option-page headings: text and y (on "012title1.SHP" at x 42).
constexpr std::pair<std::int32_t, std::int32_t> kHeadings[] = {
    {20189, 80}, {20190, 111}, {20191, 137}, {24420, 311}, {24422, 402}, {5000427, 435}, {24423, 469}};
constexpr std::int32_t kVolumeSteps = 51, kVolumeTrack = 170, kVolumeUnit = 5;
constexpr std::int32_t kResolutionX = 155, kResolutionY = 311, kResolutionWidth = 112, kResolutionHeight = 20;
constexpr std::int32_t kRowWidth = 112, kRowHeight = 17, kRowsHidden = 3000;
constexpr std::uint32_t kRowHoverColour = 0xFC10;  // light red
constexpr std::int32_t kMaxRows = 128;
constexpr std::uint32_t kServerFlagTimedRow = 1;
constexpr std::int32_t kFontFirst = 31, kFontWidth = 30, kFontHeight = 20;

const OptionTick* FindTick(std::int32_t id) {
  for (const OptionTick& t : kOptionTicks)
    if (t.id == id) return &t;
  return nullptr;
}

// 48 windowed, 49 full screen, 50 the borderless desktop-sized window.
void ApplyWindowMode(std::int32_t id) {
  if (id == 48 && App_IsFullScreen()) App_ToggleFullScreen();
  if (id == 49 && !App_IsFullScreen()) App_ToggleFullScreen();
  if (id != 50) return;
  if (!App_IsDesktopSized()) {
    App_SetBorderless(0);  // a set flag is only cleared
    return;
  }
  const bool on = App_IsBorderless() == 0;
  App_SetBorderless(on ? 1 : 0);
  if (on)
    App_MakeBorderlessTopmost(App_GetMainWindow(), App_IsFullScreen() ? 0 : 1);
  else if (!App_IsFullScreen())
    App_MakeBorderlessTopmost(App_GetMainWindow(), 2);
  App_StoreWindowMode();
}

struct PlacedControl {
  std::int32_t id;
  Page page;
  std::int32_t x, y;
};

struct Board : MenuWindowBody {
  Page page = Page::System;
  std::int32_t pending = 0;  // 0, kStateSent or kStateWaitRefusal
  std::vector<PlacedControl> placed;

  void Place(WindowRef& w, const ControlDesc& d, Page onPage) {
    ControlDesc shown = d;
    if (onPage != page) shown.x += kSystemMenuHidden;
    if (w.Add(shown) != nullptr) placed.push_back({d.id, onPage, d.x, d.y});
  }

  void Build(WindowRef& w) override {
    Place(w, PageButton(kClose, 446, 36, "Btn06_1.SHP", kCloseSize, kCloseSize, 0), page);
    for (const auto& [id, x, caption] : {std::tuple{kSystemTab, 37, 20181}, std::tuple{kOptionsTab, 236, 20182}}) {
      ControlDesc tab{.x = x, .y = 47, .width = kTabWidth, .height = kTabHeight, .id = id, .soundId = 4,
                      .textId = caption, .colour = 9};
      Place(w, tab, page);
    }
    // The system page's column: buttons that are not offered take no row.
    struct Row {
      std::int32_t id, caption;
      bool present;
    };
    const Row rows[] = {
        {kLeaveStage, State_InTempStage() ? 5000001 : 20184, State_InTempStage() != 0},
        {kToLogin, 20185, true},
        {kQuitGame, 20186, true},
        {kHelp, 20187, true},
        {kLaunch19, 20188, true},
        {kLaunch46, 20458, true},
        {kAnnouncement, 20515, true},
        // The assistant belongs to the server's game script (the script switched on opens it to
        // Alt+H, switched off closes it): its button shows while the script is on, not with the
        // chat-notice bit 0x4.
        {kAssistant, 20877, State_IsServerScriptOn() != 0},
        {kLaunch96, 5000144, true},
        {kEventTimes, 24476, true},
    };
    std::int32_t y = kButtonY;
    for (const Row& r : rows) {
      if (!r.present) continue;
      Place(w, PageButton(r.id, kButtonX, y, "Btn13_1.SHP", kPageButtonWidth, kPageButtonHeight, r.caption),
            Page::System);
      y += kButtonPitch;
    }
    Place(w, PageButton(kEventBack, 310, 460, "Btn08_1.SHP", kBackWidth, kBackHeight, 20001), Page::EventTimes);
    BuildOptions(w);
  }

  // ---- the options page ----
  std::int32_t playerTicks = 0;   // bit ticked while the player option bit is clear
  std::int32_t displayTicks = 0;  // the saved display option bits
  std::int32_t quickTick = 0;
  std::int32_t modeTicks = 0;     // 1 windowed, 2 full screen, 4 borderless
  std::int32_t overheadTick = 0;
  std::int32_t magicTicks = 0, drawingTicks = 0;  // 1, 2, 4 for the values 1, 2, 0
  // The volume bars' positions (volume / 5): as the bars show them and as last applied.
  std::int32_t musicPos = 0, effectPos = 0, appliedMusic = 0, appliedEffect = 0;
  ObjectHandle musicBar = 0, effectBar = 0;
  // The resolution list: the modes of its rows and whether they show.
  std::int32_t rowModes[kMaxRows] = {};
  const char* rowNames[kMaxRows] = {};
  std::int32_t rowCount = 0;
  bool rowsShown = false;

  void BuildOptions(WindowRef& w) {
    static const char* const kDigits[] = {"1", "2", "3", "4"};
    constexpr std::int32_t kFontX[] = {158, 193, 228, 264};
    for (std::int32_t v = 0; v < 4; ++v) {
      ControlDesc d = PageButton(kFontFirst + v, kFontX[v], 137, "Btn14_1.SHP", kFontWidth, kFontHeight, 0);
      d.text = kDigits[v];
      Place(w, d, Page::Options);
    }
    for (const OptionTick& t : kOptionTicks) {
      ControlDesc d{.x = t.x, .y = t.y, .id = t.id, .kind = ControlKind::CheckBox, .textId = t.label,
                    .value = TickWord(t.word), .mask = t.mask};
      Place(w, d, Page::Options);
    }
    // The volume bars start at the current volumes.
    musicPos = appliedMusic = std::clamp(Snd_GetMusicVolume() / kVolumeUnit, 0, kVolumeSteps - 1);
    effectPos = appliedEffect = std::clamp(Snd_GetEffectVolume() / kVolumeUnit, 0, kVolumeSteps - 1);
    const std::int32_t shift = page == Page::Options ? 0 : kSystemMenuHidden;
    for (auto [pos, y, handle] : {std::tuple{&musicPos, 80, &musicBar}, std::tuple{&effectPos, 111, &effectBar}}) {
      SceneObject* bar = w.Add({.x = 159 + shift, .y = y, .kind = ControlKind::HScrollBar, .position = pos,
                                .step = 1, .length = kVolumeSteps, .page = 1, .track = kVolumeTrack});
      *handle = Obj_GetHandle(bar);
    }
    // The resolution drop-down and its rows, laid out under it when it is clicked.
    ControlDesc drop{.x = kResolutionX, .y = kResolutionY, .width = kResolutionWidth, .height = kResolutionHeight,
                     .id = kResolution, .plain = true, .soundId = 4};
    Place(w, drop, Page::Options);
    const DisplayModeRow* const* modes = nullptr;
    rowCount = std::min(Dlg_ListDisplayModes(&modes), kMaxRows);
    std::vector<SceneObject*> rows;
    for (std::int32_t k = 0; k < rowCount; ++k) {
      rowModes[k] = modes[k]->mode;
      rowNames[k] = modes[k]->name;
      ControlDesc row{.x = kRowsHidden, .y = 0, .width = kRowWidth, .height = kRowHeight, .id = kResolutionRow + k,
                      .callback = &Win_System_OnDisplayModeRow, .plain = true, .soundId = 4};
      if (SceneObject* r = w.Add(row)) rows.push_back(r);
    }
    Dlg_SetDisplayModeRows(rows.data(), static_cast<std::int32_t>(rows.size()));
    RefreshOptions(w);
  }

  // Each bar's position applied once per change, on the pass after it moved.
  void ApplyVolumes() {
    if (musicPos != appliedMusic) {
      appliedMusic = musicPos;
      Snd_SetMusicVolume(musicPos * kVolumeUnit);
    }
    if (effectPos != appliedEffect) {
      appliedEffect = effectPos;
      Snd_SetEffectVolume(effectPos * kVolumeUnit);
      Snd_PlayEffectByName("WAV\\SelectOK.WAV", 0);
    }
  }

  void ShowRows(bool show) {
    rowsShown = show;
    Dlg_LayoutDisplayModeRows(0);
    if (show) Dlg_LayoutDisplayModeRows(1);
  }

  const char* CurrentResolutionName() const {
    const std::int32_t current = Cfg_GetResolutionIndex();
    for (std::int32_t k = 0; k < rowCount; ++k)
      if (rowModes[k] == current) return rowNames[k];
    for (const DisplayModeRow* r = Dlg_DisplayModeTable(); r->name != nullptr; ++r)
      if (r->mode == current) return r->name;
    return "";
  }

  void OnRow(std::int32_t k) {
    ShowRows(false);
    if (k < 0 || k >= rowCount || rowModes[k] == Cfg_GetResolutionIndex()) return;
    Cfg_SetResolutionIndex(rowModes[k]);
    App_ChangeResolution(rowModes[k]);
  }

  std::int32_t* TickWord(TickSource source) {
    switch (source) {
      case TickSource::Player: return &playerTicks;
      case TickSource::Display: return &displayTicks;
      case TickSource::Quick: return &quickTick;
      case TickSource::Mode: return &modeTicks;
      case TickSource::Overhead: return &overheadTick;
      case TickSource::MagicEffects: return &magicTicks;
      case TickSource::Drawing: return &drawingTicks;
    }
    return nullptr;
  }

  // The ticks and the font buttons from what they show.
  void RefreshOptions(WindowRef& w) {
    playerTicks = ~static_cast<std::int32_t>(World_GetPlayerOptionFlags()) & 0xF;
    const SavedSettings* cfg = Cfg_GetLiveSettings();
    displayTicks = cfg ? cfg->displayOption & 7 : 0;
    overheadTick = cfg ? cfg->overheadBars & 1 : 0;
    magicTicks = TickOfValue(cfg ? cfg->magicEffectDisplay & 3 : 0);
    drawingTicks = TickOfValue(cfg ? cfg->characterDrawing & 3 : 0);
    quickTick = App_GetQuickToggle() != 0 ? 1 : 0;
    modeTicks = (App_IsFullScreen() ? 2 : 1) | (App_IsBorderless() ? 4 : 0);
    UpdateFontButtons(w);
  }

  // The button of the current font variant is disabled: it cannot be chosen again.
  void UpdateFontButtons(WindowRef& w) {
    const std::int32_t current = Text_GetFontVariant(0);
    for (std::int32_t v = 0; v < 4; ++v)
      if (SceneObject* b = w.Find(kFontFirst + v)) Menu_EnableElement(b, v != current ? 1 : 0);
  }

  void OnOption(WindowRef& w, std::int32_t id) {
    if (id >= kFontFirst && id < kFontFirst + 4) {
      Win_System_SetFontVariant(id - kFontFirst);
    } else if (const OptionTick* t = FindTick(id)) {
      switch (t->word) {
        case TickSource::Player: Hud_TogglePlayerOptionFlags(static_cast<std::uint16_t>(t->mask)); break;
        case TickSource::Display:
          if (SavedSettings* cfg = Cfg_GetLiveSettings()) cfg->displayOption ^= static_cast<std::uint8_t>(t->mask);
          break;
        case TickSource::Quick: App_SetQuickToggle(App_GetQuickToggle() != 0 ? 0 : 1); break;
        case TickSource::Mode: ApplyWindowMode(id); break;
        case TickSource::Overhead:
          if (SavedSettings* cfg = Cfg_GetLiveSettings()) cfg->overheadBars ^= 1;
          break;
        case TickSource::MagicEffects:
          if (SavedSettings* cfg = Cfg_GetLiveSettings()) cfg->magicEffectDisplay = ValueOfTick(t->mask);
          break;
        case TickSource::Drawing:
          if (SavedSettings* cfg = Cfg_GetLiveSettings()) cfg->characterDrawing = ValueOfTick(t->mask);
          break;
      }
    }
    RefreshOptions(w);
  }

  void Show(WindowRef& w, Page next) {
    page = next;
    for (const PlacedControl& c : placed) {
      SceneObject* control = w.Find(c.id);
      if (control == nullptr) continue;
      const bool always = c.id == kClose || c.id == kSystemTab || c.id == kOptionsTab;
      Menu_SetElementPos(control, always || c.page == next ? c.x : c.x + kSystemMenuHidden, c.y);
      Menu_UpdatePosition(control, 0);
    }
    const std::int32_t barX = next == Page::Options ? 159 : 159 + kSystemMenuHidden;
    for (auto [handle, y] : {std::pair{musicBar, 80}, std::pair{effectBar, 111}})
      if (SceneObject* bar = Obj_FromHandle(handle)) Obj_SetScrollOrigin(bar, barX, y);
    ShowRows(false);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    const ShapeId frame = SystemMenuPicture("boardBG.SHP");
    if (frame >= 0)
      Gfx_DrawShape(0, o->x, o->y, frame, kSystemMenuPlane, 0);
    else
      Menu_DrawElementFrame(o);
    w.Text(TextOf(20183), 129, 10, 214, 23);
    switch (page) {
      case Page::System: {
        DrawPicture(o, "Board_Sys1.SHP", 27, 43);
        char line[128];
        Text_FormatSafe(line, sizeof line, "%s : %d", {TextOf(20743), g_UpperHooks.loginLine()});
        w.Text(line, 40, 470, 200, 19, 1, 9, kAlignLeft);
        break;
      }
      case Page::Options:
        DrawOptions(w);
        break;
      case Page::EventTimes:
        DrawPicture(o, "Board_Sys1.SHP", 27, 43);
        DrawPicture(o, "011title.SHP", 155, 84);
        w.Text(TextOf(24476), 166, 89, 130, 20);
        for (std::int32_t k = 0; k < kEventRows; ++k) DrawPicture(o, "spec_time_bar_01.SHP", 55, 118 + 24 * k);
        DrawEventRows(w);
        break;
    }
  }

  // The options page's pictures, headings and the drop-down's current resolution.
  void DrawOptions(WindowRef& w) {
    SceneObject* o = w.object();
    DrawPicture(o, "Board_Sys2.SHP", 27, 43);
    for (const auto& [text, y] : kHeadings) {
      DrawPicture(o, "012title1.SHP", 42, y);
      w.Text(TextOf(text), 42, y, 100, 20);
    }
    DrawPicture(o, "HScrollBG.SHP", 159, 80);
    DrawPicture(o, "HScrollBG.SHP", 159, 111);
    DrawPicture(o, "Edit3.shp", 155, 312);
    DrawPicture(o, "ScrollDn01.SHP", 267, 314);
    w.Text(CurrentResolutionName(), kResolutionX + 4, kResolutionY, kResolutionWidth - 24, kResolutionHeight, 1, 9,
           kAlignLeft);
  }

  // The running timed effects, numbered in their order, 24 pixels apart.
  void DrawEventRows(WindowRef& w) {
    const std::int64_t now = Win_Util_GetGameClock() != 0 ? Win_Util_GetGameClock() : std::time(nullptr);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kTimedEffects && n < kEventRows; ++i) {
      char text[256] = {};
      if (!Win_System_EventRowText(i, now, text, sizeof text)) continue;
      const std::int32_t y = 118 + 24 * n;
      char number[12];
      std::snprintf(number, sizeof number, "%d", ++n);
      w.Text(number, 61, y, 40, 20, 1, 9, kAlignLeft);
      w.Text(text, 102, y, 360, 20, 1, 9, kAlignLeft);
    }
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    auto launch = [](std::int32_t menu) {
      if (Menu_GetInstance(menu) == nullptr) Menu_Open(menu, nullptr);
    };
    switch (id) {
      case kClose: w.Close(); return;
      case kSystemTab: Show(w, Page::System); return;
      case kOptionsTab: Show(w, Page::Options); return;
      case kEventTimes: Show(w, Page::EventTimes); return;
      case kEventBack: Show(w, Page::System); return;
      case kToLogin:
      case kQuitGame:
      case kLeaveStage: {
        if (id == kLeaveStage) {
          Win_System_SendStageLeave();
        } else {
          Win_System_SendLogout();
          // The player's own logout ends the starter's automatic login for this run, even before
          // the assistant's first step has marked the entry used.
          g_UpperHooks.autoLoginEntry()->used = 1;
        }
        Win_System_CreateWaiter(id == kLeaveStage ? Waiter::StageLeave : id == kToLogin ? Waiter::Login : Waiter::Quit);
        pending = kStateSent;
        // The send set the busy bits: look at them now, so that a refusal that clears them before
        // the next pass cannot leave the board waiting for a bit that will not come back.
        StepPending();
        Obj_SetActive(w.object(), 0);
        return;
      }
      // Help takes the system menu's place in its group.
      case kHelp: Menu_Open(kMenuHelp, nullptr); return;
      case kLaunch19: launch(kMenu19); return;
      case kLaunch46: launch(kMenu46); return;
      case kAnnouncement: launch(kSystemMenuMenuAnnouncement); return;
      case kAssistant: launch(kSystemMenuMenuAssistant); return;
      case kLaunch96: launch(kMenu96); return;
      case kResolution: ShowRows(!rowsShown); return;
      default:
        if (id >= kResolutionRow && id < kResolutionRow + kMaxRows) {
          OnRow(id - kResolutionRow);
          return;
        }
        OnOption(w, id);
        return;
    }
  }

  // The board follows the pointer while the left button holds it, and stays where it can be
  // grabbed again. (The engine's own drag keeps its grab in the word that holds a driven
  // window's record, so the board tracks the grab itself.)
  bool dragging = false;
  std::int32_t grabX = 0, grabY = 0;
  void OnFrame(WindowRef& w) override {
    ApplyVolumes();
    SceneObject* o = w.object();
    ElementView view(o);
    const bool grabbed = (o->stateFlags & kCtlLeftDown) != 0;
    o->stateFlags &= ~kCtlLeftDown;
    if (grabbed) {
      dragging = true;
      grabX = g_InputState.mouseX - view.x();
      grabY = g_InputState.mouseY - view.y();
      App_SetStateFlags(kUiBusyFlag);
      return;
    }
    if (!dragging) return;
    if ((g_InputState.mouse & 1u) == 0) {
      dragging = false;
      App_ClearStateFlags(kUiBusyFlag);
      return;
    }
    const std::int32_t screenW = Gfx_GetScreenWidth() > 0 ? Gfx_GetScreenWidth() : 1024;
    const std::int32_t screenH = Gfx_GetScreenHeight() > 0 ? Gfx_GetScreenHeight() : 768;
    view.setPos(std::clamp(g_InputState.mouseX - grabX, 100 - w.width(), screenW - 100),
                std::clamp(g_InputState.mouseY - grabY, 100 - w.height(), screenH - 250));
    Menu_UpdatePosition(o, 0);
  }

  // The pending request's states; true while the board stays without input.
  bool StepPending() {
    if (pending == kStateSent) {
      if (ClientStateFlags & client_state::kSceneTransition) pending = kStateWaitRefusal;
      return true;
    }
    if (pending == kStateWaitRefusal) {
      if (ClientStateFlags & kPendingBits) return true;
      pending = 0;  // refused: the server's notice cleared the bits
    }
    return false;
  }
};

const WindowLayout kBoardLayout{.x = kBoardX, .y = kBoardY, .width = kBoardWidth, .height = kBoardHeight,
                                .plane = kSystemMenuPlane, .framed = false};

ObjectHandle g_board = 0;

Board* BoardOf(SceneObject* w) { return static_cast<Board*>(Menu_GetWindowBody(w)); }

SceneObject* OpenBoard() {
  SceneObject* w = Obj_FromHandle(g_board);
  return BoardOf(w) != nullptr ? w : nullptr;
}

void BoardProcess(SceneObject* w, std::int32_t flags) {
  Board* b = BoardOf(w);
  if (flags != -1 && b != nullptr && ElementView(w).lifeState() == MenuWindow_Active &&
      !(w->stateFlags & kObjFirstFrame)) {
    const bool pending = b->StepPending();
    if (pending || !Net_IsConnected()) {
      Obj_SetActive(w, 0);
      ElementView(w).pressed() = 0;
      Menu_UpdatePosition(w, 0);
      Obj_AddHitRect(w);
      return;
    }
  }
  const bool wasActive = flags != -1 && b != nullptr && ElementView(w).lifeState() == MenuWindow_Active;
  Menu_DrivenWindowProc(w, flags);
  // The driver gives input back after a pressed id; a request sent from it keeps it off.
  if (wasActive && b->pending != 0) Obj_SetActive(w, 0);
}

void* OpenForMenu(void*) { return Win_System_Open(); }

// Sends `code` with the own character id after marking the client busy and arming `reply`.
std::uint32_t SendPendingRequest(std::int32_t code, std::int32_t reply) {
  const GameState* gs = State_GetGameState();
  const std::int32_t own = gs ? gs->own.head.id : 0;
  const std::uint32_t serial = Net_NextSerial();
  App_SetStateFlags(kPendingBits);
  App_ClearStateFlags(client_state::kWarnOnConnectionLoss);
  Net_ExpectReply(0, reply, serial, 1);
  Net_SendMessage(0, serial, code, &own, sizeof own, 0);
  return serial;
}

std::int32_t SystemMenuWord(const std::uint8_t* data, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, data + at, sizeof v);
  return v;
}

// One pass of a waiter: poll the reply in state 0, go once the fade is over in state 1.
void RunWaiter(SceneObject* waiter, std::int32_t flags, std::int32_t code,
               bool (*onReply)(const std::uint8_t* data, int length)) {
  if (waiter == nullptr || flags == -1) return;
  std::int32_t& state = waiter->data[kWaiterState];
  if (state == 0) {
    const std::uint8_t* data = nullptr;
    int length = 0;
    if (Net_PollReply(0, code, &data, &length, kReplySeconds) == 1 && data != nullptr && onReply(data, length))
      state = 1;
    return;
  }
  if (Gfx_GetFadeState() == 0) Hud_DestroyObject(waiter);
}

bool Agreed(const std::uint8_t* data, int length) { return length == 4 && SystemMenuWord(data, 0) == 0; }

bool OnQuitReply(const std::uint8_t* data, int length) {
  if (!Agreed(data, length)) return false;
  Net_Disconnect();
  World_RequestQuit();
  return true;
}

bool SystemMenuOnLoginReply(const std::uint8_t* data, int length) {
  if (!Agreed(data, length)) return false;
  World_RequestScene(0, 0);
  return true;
}

bool OnStageLeaveReply(const std::uint8_t* data, int length) {
  if (length != kStageLeaveReplyBytes) return false;
  // The next login presents this pair instead of the account.
  g_UpperHooks.setReloginTicket(static_cast<std::uint32_t>(SystemMenuWord(data, 8)), static_cast<std::uint32_t>(SystemMenuWord(data, 4)));
  Net_Disconnect();
  World_RequestScene(0, 0);
  return true;
}

}  // namespace

SceneObject* Win_System_Open() {
  // The board takes the size of its frame picture, so that its rows below 520 (the tenth page
  // button, the login line) are the board's own; the fixed size serves a game without it.
  WindowLayout layout = kBoardLayout;
  std::int32_t width = 0, height = 0;
  if (Menu_ShapeSize("Shape\\Menu\\boardBG.SHP", &width, &height) && width > 0 && height > 0) {
    layout.width = width;
    layout.height = height;
  }
  SceneObject* w = Menu_OpenWindow<Board>(layout);
  if (w == nullptr) return nullptr;
  w->callback = &BoardProcess;
  g_board = Obj_GetHandle(w);
  return w;
}

void Win_System_Close(void* board) {
  auto* w = static_cast<SceneObject*>(board);
  if (w == nullptr || BoardOf(w) == nullptr) return;
  if (ElementView(w).lifeState() < MenuWindow_Closing) ElementView(w).lifeState() = MenuWindow_Closing;
}

void Win_System_Register() {
  Menu_SetWindowFunctions(MenuId_SystemMenu, &OpenForMenu, &Win_System_Close);
  Win_Announcement_Register();  // one of the menu's pages
}

std::uint32_t Win_System_SendLogout() { return SendPendingRequest(kLogoutCode, kLogoutReply); }
std::uint32_t Win_System_SendStageLeave() { return SendPendingRequest(kStageLeaveCode, kStageLeaveReply); }

void Win_System_WaitQuit(SceneObject* waiter, std::int32_t flags) {
  RunWaiter(waiter, flags, kLogoutReply, &OnQuitReply);
}
void Win_System_WaitLogin(SceneObject* waiter, std::int32_t flags) {
  RunWaiter(waiter, flags, kLogoutReply, &SystemMenuOnLoginReply);
}
void Win_System_WaitStageLeave(SceneObject* waiter, std::int32_t flags) {
  RunWaiter(waiter, flags, kStageLeaveReply, &OnStageLeaveReply);
}

SceneObject* Win_System_CreateWaiter(Waiter kind) {
  HudProcessFn process = kind == Waiter::Quit    ? &Win_System_WaitQuit
                         : kind == Waiter::Login ? &Win_System_WaitLogin
                                                 : &Win_System_WaitStageLeave;
  SceneObject* w = Hud_CreateObject(0, 0, nullptr, kWaiterLayer, process);
  if (w == nullptr) return nullptr;
  w->data[kWaiterState] = 0;
  w->data[kWaiterKind] = static_cast<std::int32_t>(kind);
  return w;
}

void Win_System_FormatEndTime(char* out, std::size_t size, std::int32_t textId1, std::int32_t textId2,
                              std::time_t endTime) {
  if (out == nullptr || size == 0) return;
  std::tm local{};
  if (localtime_r(&endTime, &local) == nullptr) local = std::tm{};
  char suffix[96];
  Text_FormatSafe(suffix, sizeof suffix, "%s:%02d/%02d %02d:%02d",
                  {TextOf(textId2), local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min});
  Text_FormatSafe(out, size, "%s%s", {textId1 != 0 ? TextOf(textId1) : "", suffix});
}

void Hud_TogglePlayerOptionFlags(std::uint16_t mask) {
  const std::uint16_t bits = static_cast<std::uint16_t>(World_GetPlayerOptionFlags() ^ mask);
  World_SetPlayerOptionFlags(bits);
  Net_SendMessage(0, Net_NextSerial(), kPlayerOptionCode, &bits, sizeof bits, 0);
}

void Hud_TogglePlayerToggleBits(std::int32_t mask) {
  std::int32_t bits = World_GetPlayerToggleBits();
  if (mask == 127)
    bits = (World_GetPlayerOptionFlags() & 0x10) != 0 ? 0 : 127;
  else
    bits ^= mask;
  World_SetPlayerToggleBits(bits);
  const auto word = static_cast<std::uint16_t>(bits);
  Net_SendMessage(0, Net_NextSerial(), kPlayerToggleCode, &word, sizeof word, 0);
}

void Win_System_ApplyVolumes(SceneObject* board) {
  if (Board* b = BoardOf(board)) b->ApplyVolumes();
}

void Win_System_DrawOptionsPage(SceneObject* board) {
  if (Board* b = BoardOf(board)) {
    WindowRef ref(board, b);
    b->DrawOptions(ref);
  }
}

void Win_System_UpdateFontButtons(SceneObject* board) {
  if (Board* b = BoardOf(board)) {
    WindowRef ref(board, b);
    b->UpdateFontButtons(ref);
  }
}

void Win_System_SelectFont(std::int32_t variant, SceneObject* board) {
  if (Win_System_SetFontVariant(variant)) Win_System_UpdateFontButtons(board);
}

// A row of the resolution list: drawn on its field with the mode's name, light red under the
// pointer; a click hands its id to the board.
void Win_System_OnDisplayModeRow(SceneObject* row, std::int32_t event, std::int32_t id) {
  if (row == nullptr) return;
  if (event != ElementEvent_Draw) {
    Menu_StorePressedId(row, event, id);
    return;
  }
  Board* b = BoardOf(Obj_GetParent(row));
  const std::int32_t k = id - kResolutionRow;
  if (b == nullptr || k < 0 || k >= b->rowCount) return;
  const ShapeId field = SystemMenuPicture("Edit3.shp");
  if (field >= 0) Gfx_DrawShape(0, row->x, row->y, field, row->plane, 0);
  const bool hovered = (row->stateFlags & (kElemHot | kElemMouseOver)) != 0;
  Menu_DrawTextDefault(row, b->rowNames[k], 4, 0, kRowWidth - 4, kRowHeight, 1, 0, hovered ? kRowHoverColour : 9, 2,
                       kAlignLeft, 0);
}

bool Win_System_EventRowText(std::int32_t row, std::int64_t now, char* out, std::size_t size) {
  if (out == nullptr || size == 0 || row < 0 || row >= kTimedEffects) return false;
  out[0] = '\0';
  // The rows' captions: one or two texts before the end time.
  static constexpr std::int32_t kCaption[kTimedEffects][2] = {
      {14, 0},    {24154, 0}, {24155, 0}, {24156, 0}, {24147, 24154}, {24153, 0}, {24326, 0},
      {24186, 0}, {21084, 0}, {0, 0},     {20481, 0}, {20515, 0},     {20877, 0}};
  if (row == 9) {
    // The stage-entry limit: its remaining duration in units.
    const std::int32_t left = Win_Util_GetCountdown(1);
    if (left == 0) return false;
    char stage[128], units[96];
    Text_FormatSafe(stage, sizeof stage, TextOf(24479), {TextOf(Tbl_GetStageNameId(Win_Util_GetCountdownStage()))});
    Win_Util_FormatDurationUnits(left, 24181, units, sizeof units);
    Text_FormatSafe(out, size, "%s%s%s%s", {stage, TextOf(24180), TextOf(24185), units});
    return true;
  }
  const std::int64_t end = Win_Util_GetEffectEndTime(row);
  if (end == 0) return false;
  if (row == 0) {
    if (State_GetServerFlags() & kServerFlagTimedRow) return false;
  } else if (end <= now) {
    return false;
  }
  char caption[128];
  Text_FormatSafe(caption, sizeof caption, "%s%s", {TextOf(kCaption[row][0]), kCaption[row][1] ? TextOf(kCaption[row][1]) : ""});
  char suffix[128];
  Win_System_FormatEndTime(suffix, sizeof suffix, 0, 24477, static_cast<std::time_t>(end));
  Text_FormatSafe(out, size, "%s%s", {caption, suffix});
  return true;
}

std::int32_t Win_System_GetVolumePosition(std::int32_t which) {
  Board* b = BoardOf(OpenBoard());
  if (b == nullptr) return -1;
  return which == 0 ? b->musicPos : b->effectPos;
}

std::int32_t Win_System_SetFontVariant(std::int32_t variant) {
  if (variant < 0 || variant > 3 || variant == Text_GetFontVariant(0)) return 0;
  Text_SetFontVariant(0, variant);
  Text_SetFontVariant(1, variant);
  Text_ReloadFonts();
  return 1;
}

Page Win_System_GetPage() {
  Board* b = BoardOf(OpenBoard());
  return b ? b->page : Page::System;
}

std::int32_t Win_System_GetPendingState() {
  Board* b = BoardOf(OpenBoard());
  return b ? b->pending : 0;
}

bool Win_System_ControlRect(std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                            std::int32_t* height) {
  SceneObject* w = OpenBoard();
  Board* b = BoardOf(w);
  if (b == nullptr) return false;
  WindowRef ref(w, b);
  SceneObject* c = ref.Find(id);
  if (c == nullptr) return false;
  std::int32_t rx, ry, rw, rh;
  Menu_GetRect(c, &rx, &ry, &rw, &rh);
  if (rx >= w->x + kSystemMenuHidden) return false;
  if (x) *x = rx;
  if (y) *y = ry;
  if (width) *width = rw;
  if (height) *height = rh;
  return true;
}
