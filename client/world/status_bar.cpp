// The status bar (see status_bar.h).

#include "client/world/status_bar.h"

#include "client/world/minimap.h"
#include "client/world/status_gauges.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/itemtext/label_boxes.h"
#include "client/itemtext/officer_tips.h"
#include "client/itemtext/tip_cache.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/shell/upper_hooks.h"
#include "client/shell/input_state.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_neighbours.h"
#include "client/world/game_state_access.h"
#include "client/world/hotkey_bar.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/shape_name_memo.h"
#include "client/world/system_menu.h"
#include "client/world/world_lookups.h"
#include "client/world/world_rules.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kStatusBarPlane = 397;
constexpr std::int32_t kBarTop = 611;
constexpr std::int32_t kBarHeight = 157;
constexpr std::int32_t kStateWaitPopup = 11;
constexpr std::int32_t kRowsX = 274, kRowsTop = 12, kRowsBottom = 131, kRowPitch = 17, kRowsShown = 7;
constexpr std::int32_t kEditX = 297, kEditY = 137, kEditHeight = 16;
constexpr std::int32_t kChatEditId = 1;
constexpr std::uint32_t kLinkColour = 2047;  // an item link in a chat row
constexpr std::int32_t kMenuChatLog = 89, kMenuTalk = 92, kMenuMap = 80, kMenuItemMallB = 23;
constexpr std::int32_t kMenuItemMall = 90, kMenuPlayerData = 99, kMenuCharacter = 2;
constexpr std::uint32_t kPrefixColour = 0xA514;
constexpr std::int32_t kPlayerDataButton = 22;
constexpr std::int32_t kItemMallButton = 21;
constexpr std::int32_t kAutoHpButton = 51, kAutoMpButton = 52;

struct Layout {
  std::int32_t extraWidth = 0, extraWidth2 = 0, extraHeight = 0;
};
Layout g_status_bar_layout;

struct Bar {
  SceneObject* window = nullptr;
  std::int32_t page = 0;
  std::int32_t useRequest = 0;
  PortraitSlot* portrait = nullptr;
  EditGroup* group = nullptr;  // the chat edit group (freed with the bar)
  ObjectHandle edit = 0;       // its one edit box, built behind the bar
  SceneObject* popup = nullptr;
  SceneObject* scrollBar = nullptr;  // built behind the window, dies with it
  std::vector<ObjectHandle> features;  // the feature buttons, in table order (die with the window)
  ObjectHandle hpButton = 0, mpButton = 0;  // the automatic-potion buttons 51 and 52
  std::int32_t frames = 0;
};
Bar g_bar;

// A button of the bar: id, x (+ extra width when `shifted`), y, size, picture under
// "Shape\Menu\" (null: none, a caption is drawn on it).
struct ButtonArea {
  std::int32_t id, x, y, width, height;
  bool shifted;
  const char* picture;
};
constexpr ButtonArea kButtons[] = {
    {11, 272, 137, 20, 17, false, nullptr}, {12, 688, 137, 20, 17, true, nullptr},
    {13, 665, 137, 20, 17, true, nullptr},  {14, 711, 137, 20, 17, true, "talkBtn.SHP"},
    {40, 737, 86, 6, 38, true, nullptr},    {42, 736, 15, 10, 9, true, "HK_U1.shp"},
    {41, 736, 47, 10, 9, true, "HK_D1.shp"},
};
constexpr std::int32_t kClickSound = 4;  // the standard click

constexpr StatusBarFeature kFeatures[] = {
    {21, "itemMallBtn1.SHP", "itemMallBtn2.SHP", 24508, 1}, {22, "plrDataBtn1.SHP", "plrDataBtn2.SHP", 20226, 2},
    {23, "itemBtn1.SHP", "itemBtn2.SHP", 20227, 3},         {24, "skillBtn1.SHP", "skillBtn2.SHP", 20228, 4},
    {25, "soldierBtn1.SHP", "soldierBtn2.SHP", 20229, 5},   {26, "teamBtn1.SHP", "teamBtn2.SHP", 20230, 7},
    {27, "friendBtn1.SHP", "friendBtn2.SHP", 20231, 8},     {28, "missionBtn1.SHP", "missionBtn2.SHP", 20232, 9},
    {29, "systemBtn1.SHP", "systemBtn2.SHP", 20233, 10},
};
constexpr std::int32_t kFeatureX = 747, kFeatureStep = 29, kFeatureY = 128, kFeatureSize = 27;


bool StatusBarIsOpen(std::int32_t menu) { return Menu_GetInstance(menu) != nullptr; }

void Toggle(std::int32_t menu) {
  if (StatusBarIsOpen(menu))
    Menu_Close(menu);
  else
    Menu_Open(menu, nullptr);
}

// Relative rectangle of a button id.
bool AreaOf(std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* w, std::int32_t* h) {
  for (const ButtonArea& b : kButtons) {
    if (b.id != id) continue;
    *x = b.x + (b.shifted ? g_status_bar_layout.extraWidth : 0);
    *y = b.y;
    *w = b.width;
    *h = b.height;
    return true;
  }
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kFeatures)); ++i) {
    if (kFeatures[i].id != id) continue;
    *x = kFeatureX + g_status_bar_layout.extraWidth + kFeatureStep * i;
    *y = kFeatureY;
    *w = *h = kFeatureSize;
    return true;
  }
  return false;
}

std::int32_t ButtonAt(std::int32_t dx, std::int32_t dy) {
  auto hit = [&](std::int32_t id) {
    std::int32_t x, y, w, h;
    return AreaOf(id, &x, &y, &w, &h) && dx >= x && dy >= y && dx < x + w && dy < y + h;
  };
  for (const ButtonArea& b : kButtons)
    if (hit(b.id)) return b.id;
  for (const StatusBarFeature& f : kFeatures)
    if (hit(f.id)) return f.id;
  return 0;
}

std::int32_t RowsWidth() { return 8 * Win_Chat_GetRing().wrapWidth; }

bool InSelection(const ChatLineRing& r, std::int32_t i) {
  if (r.selectionFirst < 0 || r.selectionLast < 0) return false;
  if (r.selectionFirst <= r.selectionLast) return i >= r.selectionFirst && i <= r.selectionLast;
  return i >= r.selectionFirst || i <= r.selectionLast;  // the selection wraps past 99
}

// Ring index of shown row r, or -1 when that row is empty (below the newest of an unwrapped ring).
std::int32_t RowIndex(const ChatLineRing& r, std::int32_t row) {
  if (r.count == 0 || r.oldest < 0) return -1;
  const std::int32_t unreduced = r.oldest + r.scroll + row;
  if (unreduced < 0) return -1;
  if (r.oldest <= r.newest && unreduced > r.newest) return -1;
  return unreduced % kChatRows;
}

void SelectRow(ChatLineRing& r, std::int32_t i) {
  const ChatLine& line = r.lines[static_cast<std::size_t>(i)];
  std::int32_t first = i - line.lineIndex;
  if (first < 0) first += kChatRows;
  r.selectionFirst = first;
  r.selectionLast = (first + line.lastLineIndex) % kChatRows;
}

std::string StatusBarOwnName() {
  const GameState* gs = State_GetGameState();
  if (!gs) return "";
  return std::string(gs->own.head.name, strnlen(gs->own.head.name, sizeof gs->own.head.name));
}

// A click on an already selected message takes it into the input.
void TakeRowIntoInput(const ChatLine& line) {
  ChatLineRing& r = Win_Chat_GetRing();
  char out[kChatInputBytes];
  const std::string name(line.senderName, strnlen(line.senderName, sizeof line.senderName));
  if (!name.empty() && name != StatusBarOwnName()) {
    Text_FormatSafe(out, sizeof out, "%c%s ", {static_cast<std::int32_t>('"'), name.c_str()});
  } else {
    Text_FormatSafe(out, 92, "%s%s", {r.input, line.text});
  }
  Win_StatusBar_SetChatInput(out);
}

void ClickRows(std::int32_t dy, bool second) {
  ChatLineRing& r = Win_Chat_GetRing();
  const std::int32_t row = (dy - kRowsTop) / kRowPitch;
  const std::int32_t i = RowIndex(r, row);
  if (second) {
    std::int32_t id = 0;
    std::string name;
    if (i >= 0) {
      SelectRow(r, i);
      const ChatLine& line = r.lines[static_cast<std::size_t>(i)];
      id = line.senderId;
      name.assign(line.senderName, strnlen(line.senderName, sizeof line.senderName));
    }
    Menu_OpenChatSenderMenu(g_InputState.mouseX, g_InputState.mouseY, id, name.c_str());
    return;
  }
  if (i < 0) return;
  if (InSelection(r, i))
    TakeRowIntoInput(r.lines[static_cast<std::size_t>(i)]);
  else
    SelectRow(r, i);
}

void ShowHistory(std::int32_t index) {
  const char* text = index < 0 ? "" : State_GetRecentName(index);
  Win_StatusBar_SetChatInput(text ? text : "");
}

void StepHistory(bool older) {
  ChatLineRing& r = Win_Chat_GetRing();
  if (older) {
    const char* next = State_GetRecentName(r.historyIndex + 1);
    if (next != nullptr && next[0] != '\0') ++r.historyIndex;
  } else if (r.historyIndex >= 0) {
    --r.historyIndex;
  }
  ShowHistory(r.historyIndex);
}

SceneObject* ChatEdit() { return g_bar.window != nullptr ? Obj_FromHandle(g_bar.edit) : nullptr; }

// Input of the active bar: clicks on buttons, rows and the input row, the wheel, the history
// keys and the chat edit box.
void TakeInput(SceneObject* window) {
  const std::int32_t dx = g_InputState.mouseX - window->x;
  const std::int32_t dy = g_InputState.mouseY - window->y;
  const std::uint32_t wentDown = g_InputState.mouse >> 16;
  const bool inRows = dx > kRowsX && dx < kRowsX + RowsWidth() && dy > kRowsTop && dy < kRowsBottom;
  // The hot-key cells: the first button drops, swaps or picks up; the second uses.
  for (std::int32_t cell = kHotKeyFirstCell; (wentDown & 3u) && cell < kHotKeyFirstCell + kHotKeyCells; ++cell) {
    std::int32_t x, y, w, h;
    if (Win_HotKeyBar_CellRect(cell, g_status_bar_layout.extraWidth, &x, &y, &w, &h) && dx >= x && dy >= y && dx < x + w &&
        dy < y + h) {
      Win_HotKeyBar_OnPressedCell(cell, g_bar.page, (wentDown & 1u) == 0);
      return;
    }
  }
  if (wentDown & 1u) {
    if (ButtonAt(dx, dy) != 0) return;  // the button itself takes the click
    if (inRows) ClickRows(dy, false);
    if (dx >= 295 && dx <= 698 && dy >= 138 && dy <= 152 && g_bar.group != nullptr) {
      Menu_SetActiveEditGroup(g_bar.group);
      // A box left waiting while another group held the keyboard takes it back at once.
      if (SceneObject* edit = ChatEdit()) Menu_ActivateEditGroup(edit, g_bar.group);
      Menu_FocusGroupEdit(g_bar.group, kChatEditId);
    }
  } else if (wentDown & 2u) {
    if (inRows)
      ClickRows(dy, true);
    else if (dx >= 64 && dx <= 184 && dy >= 21 && dy <= 37)
      Win_Chat_GetRing().nameRowFlag ^= 1;
  }
  if (inRows && g_InputState.wheel != 0) {
    if (g_bar.scrollBar != nullptr) {
      Obj_ScrollByInput(g_bar.scrollBar, 1);
    } else {
      Win_Chat_GetRing().scroll -= g_InputState.wheel;
      Win_StatusBar_SyncChatScroll();
    }
  }
  // The edit box types and sends through its group (Win_Chat_SendInput); the bar walks the
  // history while the box has the keyboard.
  SceneObject* edit = ChatEdit();
  if (edit == nullptr || !Obj_IsActive(edit) || !Obj_EditHasFocus(edit)) return;
  const std::uint32_t keysDown = g_InputState.keys >> 16;
  if (keysDown & input_keys::kUp) StepHistory(true);
  if (keysDown & input_keys::kDown) StepHistory(false);
}

void StatusBarOnKey(SceneObject*) {}  // the bar never closes on the close key

void StatusBarOnDestroy(SceneObject* window) {
  if (g_bar.window != window) return;  // an older bar that outlived a reopen owns nothing here
  if (g_bar.portrait) Win_Face_ReleasePortrait(g_bar.portrait);
  g_bar.portrait = nullptr;
  g_bar.edit = 0;
  if (Menu_GetHomeEditGroup() == g_bar.group) Menu_SetHomeEditGroup(nullptr);
  g_bar.group = nullptr;  // freed with the bar's records
  g_bar.scrollBar = nullptr;
  if (g_bar.popup != nullptr && (g_bar.popup->stateFlags & kObjLive)) Menu_DestroyWindow(g_bar.popup);
  Menu_CloseInteractionMenu();
  g_bar = Bar{};
}

const WindowOps kStatusBarOps{nullptr, &Win_StatusBar_OnPressed, &StatusBarOnKey, &StatusBarOnDestroy, 0};

// The bar looks its pictures up every frame.
ShapeNameMemo g_pictures;

ShapeId StatusBarPicture(const char* name) { return g_pictures.Find("Shape\\Menu\\", name); }

// The bar's buttons and the nine feature buttons, built with the widget kit behind the bar:
// they show the pressed look, play the click and act on release.
void BuildButtons(SceneObject* w) {
  auto add = [&](std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                 ShapeId shape) {
    ButtonDesc d;
    d.owner = w;
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    d.id = id;
    d.shape = shape;
    d.frames = 1;
    d.soundId = kClickSound;
    d.callback = &Win_StatusBar_OnButton;
    return Menu_AddButton(d);
  };
  std::int32_t x, y, width, height;
  for (const ButtonArea& b : kButtons)
    if (AreaOf(b.id, &x, &y, &width, &height)) add(b.id, x, y, width, height, b.picture ? StatusBarPicture(b.picture) : -1);
  // The automatic-potion buttons: the picture is drawn by their own draw pass (translucent).
  for (const bool hp : {true, false}) {
    std::int32_t pw = 0, ph = 0;
    Menu_ShapeSize(hp ? "Shape\\Menu\\autoHP.shp" : "Shape\\Menu\\autoMP.shp", &pw, &ph);
    ButtonDesc d;
    d.owner = w;
    d.x = g_status_bar_layout.extraWidth + (hp ? 984 : 946);
    d.y = -38;
    d.width = pw;
    d.height = ph;
    d.id = hp ? kAutoHpButton : kAutoMpButton;
    d.soundId = kClickSound;
    d.callback = &Win_AutoPotion_OnButton;
    SceneObject* b = Menu_AddButton(d);
    Menu_SetPressMode(b, 2);
    (hp ? g_bar.hpButton : g_bar.mpButton) = b != nullptr ? Obj_GetHandle(b) : 0;
  }
  g_bar.features.clear();
  for (const StatusBarFeature& f : kFeatures) {
    SceneObject* button = nullptr;
    if (AreaOf(f.id, &x, &y, &width, &height)) {
      const bool block = f.id == kItemMallButton && State_HasServerFlag1();
      button = (block ? &Win_StatusBar_AddFeatureButtonB : &Win_StatusBar_AddFeatureButton)(
          w->x + x, w->y + y, w, StatusBarPicture(f.pictureOff), StatusBarPicture(f.pictureOn), f.id);
    }
    g_bar.features.push_back(button ? Obj_GetHandle(button) : 0);
  }
}

// A feature button shows its "on" picture while its window is open.
void UpdateFeatureLooks() {
  for (std::size_t i = 0; i < g_bar.features.size() && i < std::size(kFeatures); ++i) {
    SceneObject* b = Obj_FromHandle(g_bar.features[i]);
    if (b == nullptr) continue;
    const StatusBarFeature& f = kFeatures[i];
    b->firstShapeId = b->shapeId = StatusBarPicture(StatusBarIsOpen(f.litMenu) ? f.pictureOn : f.pictureOff);
  }
}

const char* FramePicture(std::int32_t width) {
  if (width == 1280) return "statusFrm02.SHP";
  if (width == 1360 || width == 1366 || width == 1400 || width == 1440 || width == 1600 || width == 1680 ||
      width == 1920)
    return "statusFrm03.SHP";
  return "statusFrm.SHP";
}

void StatusBarDrawText(SceneObject* w, std::int32_t x, std::int32_t y, const char* text, std::uint32_t colour,
              std::uint32_t flags = 0) {
  Text_Draw(1, flags, w->x + x, w->y + y, text, kStatusBarPlane, 0, 0, 0, 300000, 300000, colour);
}

void DrawRows(SceneObject* w) {
  const ChatLineRing& r = Win_Chat_GetRing();
  if (g_UpperHooks.layoutChatLines(w, 276, kRowsTop, RowsWidth())) return;
  for (std::int32_t row = 0; row < kRowsShown; ++row) {
    const std::int32_t i = RowIndex(r, row);
    if (i < 0) continue;
    const ChatLine& line = r.lines[static_cast<std::size_t>(i)];
    const std::int32_t y = kRowsTop + row * kRowPitch;
    const std::uint32_t colour = static_cast<std::uint32_t>(line.colour);
    if (InSelection(r, i)) {
      const std::int32_t height = i == r.selectionLast ? kRowPitch - 1 : kRowPitch;
      Menu_FillBox(w->x + 275, w->y + y, w->x + 275 + RowsWidth() + 2, w->y + y + height, kStatusBarPlane,
                   Win_Util_PulseColour());
    }
    // A row with an item link shows it by the item's name, and its tooltip under the mouse.
    const std::string raw(line.text, strnlen(line.text, sizeof line.text));
    const bool link = g_UpperHooks.hasItemLink(raw.c_str()) != 0;
    const std::string shown = link ? g_UpperHooks.itemLinkDisplayText(raw.c_str()) : raw;
    const std::uint32_t textColour = link ? kLinkColour : colour;
    if (link && Menu_IsMouseInRect(w->x + 276, w->y + y, RowsWidth(), kRowPitch))
      g_UpperHooks.itemLinkTooltip(g_InputState.mouseX, g_InputState.mouseY, raw.c_str());
    // A row is one line: a "#" in it (the party channel's mark, which a tip names) is shown,
    // never taken as a line break that would lay the rest over the next row.
    if (line.prefixLength == 0 || line.lineIndex != 0) {
      StatusBarDrawText(w, 276, y, shown.c_str(), textColour, kTextHashDrawn);
      continue;
    }
    const std::size_t n = std::min<std::size_t>(line.prefixLength, shown.size());
    const std::string prefix(shown, 0, n);
    StatusBarDrawText(w, 276, y, prefix.c_str(), kPrefixColour, kTextHashDrawn);
    StatusBarDrawText(w, 276 + 8 * static_cast<std::int32_t>(n), y, shown.c_str() + n, textColour, kTextHashDrawn);
  }
}

void DrawButtons(SceneObject* w) {
  const ChatLineRing& r = Win_Chat_GetRing();
  const std::int32_t ch = r.channel >= 0 && r.channel < kChatChannels ? r.channel : 0;
  // Palette colours: 1 white, 2 light red.
  const std::int32_t hover = Obj_IsActive(w) ? ButtonAt(g_InputState.mouseX - w->x, g_InputState.mouseY - w->y) : 0;
  std::int32_t x, y, bw, bh;
  if (AreaOf(11, &x, &y, &bw, &bh))
    StatusBarDrawText(w, x + 2, y + 1, TextOf(r.channels[static_cast<std::size_t>(ch)].shortNameId),
             hover == 11 ? static_cast<std::uint32_t>(r.channels[static_cast<std::size_t>(ch)].colour) : 1u);
  if (AreaOf(12, &x, &y, &bw, &bh)) StatusBarDrawText(w, x + 2, y + 1, TextOf(38), hover == 12 ? 2u : 1u);
  if (AreaOf(13, &x, &y, &bw, &bh)) {
    const std::uint32_t idle = Win_ChatRoom_IsJoined() ? static_cast<std::uint32_t>(r.channels[5].colour) : 1u;
    StatusBarDrawText(w, x + 2, y + 1, TextOf(20064), hover == 13 ? 2u : idle);
  }
  // Unallocated attribute points: the player-data button's picture is drawn again over it at
  // the pulse level until its window is opened.
  for (const StatusBarFeature& f : kFeatures) {
    if (f.id != kPlayerDataButton || StatusBarIsOpen(f.litMenu) || World_GetPlayerFreePoints() <= 0) continue;
    const ShapeId shape = StatusBarPicture(f.pictureOff);
    if (shape >= 0 && AreaOf(f.id, &x, &y, &bw, &bh))
      Gfx_DrawShape(kDrawLevel, w->x + x, w->y + y, shape, kStatusBarPlane, static_cast<std::uint32_t>(Win_Util_PulseLevel()));
  }
}

// A tip area of the bar: relative rectangle (x shifted by the extra width when `shifted`), the
// text id and what fills it.
enum class TipValue { None, OwnName, Hp, Mp, Level, Exp, Charge, GameTime };
struct TipArea {
  std::int32_t x, y, width, height;
  bool shifted;
  std::int32_t text;
  TipValue value;
};
constexpr TipArea kTips[] = {
    {63, 18, 122, 18, false, 20455, TipValue::OwnName}, {20, 91, 230, 16, false, 20451, TipValue::Hp},
    {20, 110, 230, 16, false, 20452, TipValue::Mp},     {25, 138, 15, 9, false, 20453, TipValue::Level},
    {43, 138, 170, 9, false, 20454, TipValue::Exp},     {737, 13, 12, 50, true, 20237, TipValue::None},
    {715, 139, 18, 16, true, 24500, TipValue::None},   {60, 40, 204, 33, false, 20235, TipValue::Charge},
    {736, 58, 278, 23, true, 20238, TipValue::GameTime},
};

// Where the own officer title's tooltip shows (relative, inclusive).
constexpr struct {
  std::int32_t x1, y1, x2, y2;
} kOfficerTip = {187, 15, 260, 33};

// The tip text of a button at the point, or 0.
std::int32_t ButtonTip(std::int32_t id) {
  switch (id) {
    case 11: return 20236;
    case 12: return 20240;
    case 13: return 20225;
    case 40: return 20239;
    case 21: return State_HasServerFlag1() ? 20838 : 24508;
    default:
      for (const StatusBarFeature& f : kFeatures)
        if (f.id == id) return f.tipText;
      return 0;
  }
}

// The frame picture, whole or in the pieces a wide screen needs: the picture is narrower than
// those screens, so its right end is drawn again further right (and, at 1920, its middle too).
void DrawFrame(SceneObject* w) {
  const ShapeId frame = StatusBarPicture(FramePicture(Gfx_GetScreenWidth()));
  if (frame < 0) return;
  StatusBarFrameCopy copies[kStatusBarFrameCopies];
  const std::int32_t n = Win_StatusBar_FrameCopies(Gfx_GetScreenWidth(), copies);
  for (std::int32_t i = 0; i < n; ++i) {
    const StatusBarFrameCopy& c = copies[i];
    if (c.visibleFrom == 0 && c.visibleTo == 0) {
      Gfx_DrawShape(0, w->x + c.x, w->y, frame, kStatusBarPlane, 0);
      continue;
    }
    Gfx_DrawShapeClipped(0, w->x + c.x, w->y, frame, kStatusBarPlane, 0, 0x10000, 0x10000, w->x + c.visibleFrom, w->y,
                         w->x + c.visibleTo, w->y + kBarHeight);
  }
}

// A hover tip of the bar beside the pointer, in the light box of the HUD's one-line tips (bare
// words would lie on the bar's frame and buttons, which nothing keeps them apart from), kept on
// the screen (the system button's tip would run past the right edge), on the tips' plane: the
// feature buttons are objects of their own, drawn after the bar, and would cover a tip drawn on
// the bar's plane.
void DrawBarTip(std::int32_t x, std::int32_t y, const char* text) {
  constexpr std::uint32_t kTipInk = 9;  // black, as the HUD's label boxes write
  const std::int32_t width = Text_MeasureWidth(text, 1, 0);
  // The box reaches 2 pixels past the words on every side.
  x = std::clamp(x, 3, std::max(3, Gfx_GetScreenWidth() - width - 3));
  y = std::clamp(y, 2, std::max(2, Gfx_GetScreenHeight() - Text_LineHeight(1) - 3));
  ItemText_DrawLabelBox(1, 0, x + width / 2, y, text, kTipPlane, kTipInk);
}

void StatusBarDraw(SceneObject* w) {
  DrawFrame(w);
  Win_StatusBar_DrawGauges(w);
  Win_StatusBar_DrawNameRow(w);
  Minimap_DrawPicture();
  DrawRows(w);
  DrawButtons(w);
  for (std::int32_t cell = kHotKeyFirstCell; cell < kHotKeyFirstCell + kHotKeyCells; ++cell)
    Win_HotKeyBar_OnCell(w, 100, cell, g_bar.page, g_status_bar_layout.extraWidth);
  if (Obj_IsActive(w) && ElementView(w).lifeState() == MenuWindow_Active) {
    const std::int32_t dx = g_InputState.mouseX - w->x, dy = g_InputState.mouseY - w->y;
    const std::string tip = Win_StatusBar_TipAt(dx, dy);
    if (!tip.empty()) DrawBarTip(w->x + dx + 12, w->y + dy - 20, tip.c_str());
    // The own officer title's tooltip, above its place on the bar.
    if (dx >= kOfficerTip.x1 && dx <= kOfficerTip.x2 && dy >= kOfficerTip.y1 && dy <= kOfficerTip.y2)
      ItemText_ShowOfficerTip(w->x + (kOfficerTip.x1 + kOfficerTip.x2) / 2, w->y + kOfficerTip.y1,
                              kOfficerTip.y2 - kOfficerTip.y1 + 1, World_GetPlayerOfficerCode(), kOfficerTipHonour);
  }
}

struct Registrar {
  Registrar() {
    Menu_SetWindowFunctions(MenuId_StatusBar, &Win_StatusBar_OpenForMenu, nullptr);
    Win_System_Register();  // the system button's window
  }
};
const Registrar g_registrar;

}  // namespace

// ---- layout ----

void Win_Hud_LayoutForScreen() {
  std::int32_t w = Gfx_GetScreenWidth(), h = Gfx_GetScreenHeight();
  if (w <= 0) w = 1024;
  if (h <= 0) h = 768;
  g_status_bar_layout.extraWidth = g_status_bar_layout.extraWidth2 = std::max(0, w - 1024);
  g_status_bar_layout.extraHeight = std::max(0, h - 768);
  struct Row {
    std::int32_t width, wrap, input;
  };
  static constexpr Row kRows[] = {{1280, 86, 625},  {1360, 96, 711},   {1366, 96, 711},  {1400, 101, 745},
                                  {1440, 106, 785}, {1600, 126, 945},  {1680, 136, 1025}, {1920, 166, 1265}};
  ChatLineRing& r = Win_Chat_GetRing();
  r.wrapWidth = 54;
  r.inputWidth = 365;
  for (const Row& row : kRows) {
    if (row.width != w) continue;
    r.wrapWidth = row.wrap;
    r.inputWidth = row.input;
  }
}

std::int32_t Win_Hud_GetExtraWidth() { return g_status_bar_layout.extraWidth; }
std::int32_t Win_Hud_GetExtraWidth2() { return g_status_bar_layout.extraWidth2; }
std::int32_t Win_Hud_GetExtraHeight() { return g_status_bar_layout.extraHeight; }

// ---- opening ----

SceneObject* Win_StatusBar_Open() {
  Win_Hud_LayoutForScreen();
  SceneObject* w = Menu_CreateWindow(0, kBarTop + g_status_bar_layout.extraHeight, kStatusBarPlane, &Win_StatusBar_Process);
  if (w == nullptr) return nullptr;
  const std::int32_t screenWidth = std::max(Gfx_GetScreenWidth(), 1024);
  w->collideX1 = 0;
  w->collideY1 = 4;
  w->collideX2 = screenWidth;
  w->collideY2 = kBarHeight;
  g_bar = Bar{};
  g_bar.window = w;
  // The bar's state ends with the bar, also when a scene change takes it without a close.
  Menu_SetDestroyStep(w, &StatusBarOnDestroy);
  if (const GameState* gs = State_GetGameState()) g_bar.portrait = Win_Face_GetPortraitShape(g_UpperHooks.loginServerId(), &gs->own);

  Win_Chat_InitChannels();
  ChatLineRing& r = Win_Chat_GetRing();
  if (r.channel < 0) r.channel = 0;
  Win_StatusBar_SyncChatScroll();
  Menu_UpdatePosition(w, 0);
  g_bar.scrollBar = Menu_AddScrollBar(w, 1, r.count, kRowsShown, &r.scroll, 95, 0, 16, 715 + g_status_bar_layout.extraWidth, 8);
  BuildButtons(w);

  // The chat input: an edit group whose key callback sends a typed line on Enter (the edit
  // box's id is the callback's event type, 1 for a key).
  g_bar.group = Menu_CreateEditGroup(kChatEditId, &Win_Chat_SendInput);
  Menu_SetUiRecordOwner(g_bar.group, w);
  EditBoxDesc desc;
  desc.group = g_bar.group;
  desc.x = kEditX;
  desc.y = kEditY;
  desc.id = kChatEditId;
  desc.colour = 0xFFFF;
  desc.maxChars = kChatInputMax;
  desc.buffer = r.input;
  desc.width = r.inputWidth;
  desc.height = kEditHeight;
  g_bar.edit = Obj_GetHandle(Menu_CreateEditBox(w, desc, 0));
  // The keyboard rests with the chat input: a window's box takes it and gives it back here.
  Menu_SetHomeEditGroup(g_bar.group);

  Menu_Close(kMenuChatLog);
  Menu_Open(kMenuChatLog, Win_StatusBar_GetChatScrollBar());
  if (StatusBarIsOpen(kMenuTalk)) {
    Menu_Close(kMenuTalk);
    Menu_Open(kMenuTalk, nullptr);
  }
  return w;
}

void* Win_StatusBar_OpenForMenu(void*) { return Win_StatusBar_Open(); }

void Win_StatusBar_Process(SceneObject* window, std::int32_t flags) {
  if (window == nullptr) return;
  ElementView view(window);
  if (flags == -1) {
    StatusBarDraw(window);
    return;
  }
  ++g_bar.frames;
  Menu_KeepOnScreen(window);
  if (window->stateFlags & kObjFirstFrame) {
    // The bar draws from its first frame on, also while the connection keeps it inactive.
    window->stateFlags &= ~kObjFirstFrame;
    window->stateFlags |= kObjDrawCall;
    Win_StatusBar_PlaceToggleButtons();
  }
  if (view.lifeState() == kStateWaitPopup) {
    Menu_UpdatePosition(window, 0);
    if (g_bar.popup == nullptr || !(g_bar.popup->stateFlags & kObjLive) ||
        ElementView(g_bar.popup).lifeState() == MenuWindow_Destroy) {
      g_bar.popup = nullptr;
      view.lifeState() = MenuWindow_Show;
    }
    return;
  }
  UpdateFeatureLooks();
  // Without the game-server connection the bar takes no input; closing still runs.
  if (!Net_IsConnected() && view.lifeState() < MenuWindow_Closing) {
    Obj_SetActive(window, 0);
    Menu_UpdatePosition(window, 0);
    return;
  }
  if (view.lifeState() == MenuWindow_Active && Obj_IsActive(window)) {
    // While another window's edit group holds the keyboard the chat box waits, and takes it
    // back once that group is gone.
    if (SceneObject* edit = ChatEdit()) Menu_ActivateEditGroup(edit, g_bar.group);
    TakeInput(window);
  }
  Menu_RunWindow(window, flags, kStatusBarOps);
}

// ---- pressed ids ----

void Win_StatusBar_OnPressed(SceneObject* window, std::int32_t id) {
  const bool flag1 = State_HasServerFlag1() != 0;
  switch (id) {
    case 11:
      g_bar.popup = Win_ChatChannels_Open(kStatusBarPlane + 1);
      if (g_bar.popup != nullptr && window != nullptr) ElementView(window).lifeState() = kStateWaitPopup;
      break;
    case 12: Menu_OpenRecentChatMenu(); break;
    case 13: Toggle(MenuId_ChatRooms); break;
    case 14: Toggle(kMenuTalk); break;
    case 40: Toggle(kMenuMap); break;
    case 42:
      Win_StatusBar_SetMode(std::max(0, g_bar.page - 1));
      Win_StatusBar_StorePage(g_bar.page);
      break;
    case 41:
      Win_StatusBar_SetMode(std::min(3, g_bar.page + 1));
      Win_StatusBar_StorePage(g_bar.page);
      break;
    case kAutoHpButton:
    case kAutoMpButton: Win_AutoPotion_OnPressed(window, id, false); break;
    case 21:
      if (flag1) {
        if (StatusBarIsOpen(kMenuItemMallB)) {
          Menu_Close(kMenuItemMallB);
        } else {
          if (!State_InTempStage()) Menu_Open(kMenuItemMallB, nullptr);
          if (State_GetServerMode() != 0) Menu_Close(kMenuPlayerData);
        }
      } else {
        Toggle(kMenuItemMall);
      }
      break;
    case 22:
      if (State_GetServerMode() != 0) {
        if (StatusBarIsOpen(kMenuPlayerData)) {
          Menu_Close(kMenuPlayerData);
        } else {
          Menu_Open(kMenuPlayerData, nullptr);
          Menu_Close(kMenuItemMallB);
        }
      } else {
        Toggle(kMenuCharacter);
      }
      break;
    default:
      for (const StatusBarFeature& f : kFeatures)
        if (f.id == id && id >= 23) Toggle(f.litMenu);
      break;
  }
}

// ---- services ----

void Win_StatusBar_SetMode(std::int32_t page) {
  if (g_bar.window == nullptr || page < 0 || page > 3) return;
  g_bar.page = page;
}

void Win_StatusBar_StorePage(std::int32_t page) {
  SavedSettings* cfg = Cfg_GetLiveSettings();
  const std::int32_t slot = World_GetSelectedCharSlot();
  if (cfg == nullptr || page < 0 || page > 3) return;
  // No character chosen yet: there is no slot to remember the page for.
  if (slot < 0 || slot >= static_cast<std::int32_t>(sizeof cfg->chat)) return;
  cfg->chat[slot] = static_cast<std::uint8_t>(page);
}

void Win_StatusBar_RestoreSavedPage() {
  const SavedSettings* cfg = Cfg_GetLiveSettings();
  const std::int32_t slot = World_GetSelectedCharSlot();
  if (cfg == nullptr || slot < 0 || slot >= static_cast<std::int32_t>(sizeof cfg->chat)) return;
  // A damaged settings file may hold any byte: SetMode keeps only pages 0..3.
  Win_StatusBar_SetMode(cfg->chat[slot]);
}

std::int32_t Win_StatusBar_FrameCopies(std::int32_t screenWidth, StatusBarFrameCopy* out) {
  if (out == nullptr) return 0;
  if (screenWidth == 1360) {
    out[0] = {0, 0, 683};
    out[1] = {-6, 677, screenWidth};
    return 2;
  }
  if (screenWidth == 1400 || screenWidth == 1440 || screenWidth == 1600 || screenWidth == 1680 ||
      screenWidth == 1920) {
    out[0] = {0, 0, 765};
    out[1] = {screenWidth - 1366, screenWidth - 931, screenWidth};
    if (screenWidth != 1920) return 2;
    out[2] = {330, 765, 1095};
    return 3;
  }
  out[0] = {0, 0, 0};
  return 1;
}

std::int32_t Win_StatusBar_GetMode() { return g_bar.window ? g_bar.page : -1; }
std::int32_t Win_StatusBar_GetFrameCounter() { return g_bar.frames; }

void Win_StatusBar_SetChatInput(const char* text) {
  if (SceneObject* edit = ChatEdit()) Obj_SetEditText(edit, text ? text : "");
}

void Win_StatusBar_SetChatInputPrefixed(const char* text) {
  char out[kChatInputBytes];
  // The result is cut to 91 bytes, on a character boundary.
  Text_FormatSafe(out, sizeof out, "%s%s", {Win_Chat_GetRing().input, text ? text : ""});
  Win_StatusBar_SetChatInput(out);
}

void Win_StatusBar_ClearChatInput() {
  if (SceneObject* edit = ChatEdit()) Obj_SetEditText(edit, "");
}

SceneObject* Win_StatusBar_GetChatEdit() { return ChatEdit(); }
EditGroup* Win_StatusBar_GetChatEditGroup() { return g_bar.window != nullptr ? g_bar.group : nullptr; }
SceneObject* Win_StatusBar_GetChatScrollBar() { return g_bar.window ? g_bar.scrollBar : nullptr; }

void Win_StatusBar_SyncChatScroll() {
  ChatLineRing& r = Win_Chat_GetRing();
  r.scroll = std::clamp(r.scroll, 0, std::max(0, r.count - kRowsShown));
  if (g_bar.window != nullptr && g_bar.scrollBar != nullptr) Obj_SetScroll(g_bar.scrollBar, r.count, r.scroll, kRowsShown, 1, 0);
}

void Win_StatusBar_ReloadPortrait() {
  const GameState* gs = State_GetGameState();
  if (g_bar.window == nullptr || gs == nullptr || gs->own.head.faceId != 0) return;
  if (g_bar.portrait) Win_Face_ReleasePortrait(g_bar.portrait);
  g_bar.portrait = Win_Face_GetPortraitShape(g_UpperHooks.loginServerId(), &gs->own);
}

void Win_StatusBar_PlaceToggleButtons() {
  if (g_bar.window == nullptr) return;
  Win_StatusBar_PlaceToggleButton(Obj_FromHandle(g_bar.hpButton), kAutoHpSkill, g_status_bar_layout.extraWidth + 946);
  Win_StatusBar_PlaceToggleButton(Obj_FromHandle(g_bar.mpButton), kAutoMpSkill, g_status_bar_layout.extraWidth + 984);
}

SceneObject* Win_StatusBar_GetPotionButton(std::int32_t id) {
  if (g_bar.window == nullptr) return nullptr;
  return Obj_FromHandle(id == kAutoHpButton ? g_bar.hpButton : id == kAutoMpButton ? g_bar.mpButton : 0);
}

std::int32_t Win_StatusBar_GetPage() { return g_bar.page; }

PortraitSlot* Win_StatusBar_GetPortrait() { return g_bar.window ? g_bar.portrait : nullptr; }

void Win_StatusBar_OnButton(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event != ElementEvent_Click) return;
  if (SceneObject* owner = Obj_GetParent(button)) ElementView(owner).pressed() = id;
}

namespace {
SceneObject* AddFeature(std::int32_t x, std::int32_t y, SceneObject* window, ShapeId off, std::int32_t id,
                        bool blockTip) {
  if (window == nullptr) return nullptr;
  ButtonDesc d;
  d.owner = window;
  d.x = x - window->x;
  d.y = y - window->y;
  d.width = d.height = kFeatureSize;
  d.id = id;
  d.shape = off;
  d.frames = 1;
  d.soundId = kClickSound;
  d.callback = &Win_StatusBar_OnButton;
  SceneObject* b = Menu_AddButton(d);
  if (b != nullptr) ElementView(b).freeWord(2) = blockTip ? 1 : 0;
  return b;
}
}  // namespace

SceneObject* Win_StatusBar_AddFeatureButton(std::int32_t x, std::int32_t y, SceneObject* window, ShapeId off,
                                            ShapeId on, std::int32_t id) {
  (void)on;  // the bar switches the picture while the button's window is open
  return AddFeature(x, y, window, off, id, false);
}

SceneObject* Win_StatusBar_AddFeatureButtonB(std::int32_t x, std::int32_t y, SceneObject* window, ShapeId off,
                                             ShapeId on, std::int32_t id) {
  (void)on;
  return AddFeature(x, y, window, off, id, true);
}

const StatusBarFeature* Win_StatusBar_Features(std::int32_t* count) {
  if (count) *count = static_cast<std::int32_t>(std::size(kFeatures));
  return kFeatures;
}

bool Win_StatusBar_ButtonRect(std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                              std::int32_t* height) {
  if (g_bar.window == nullptr) return false;
  std::int32_t rx, ry, w, h;
  if (!AreaOf(id, &rx, &ry, &w, &h)) return false;
  if (x) *x = g_bar.window->x + rx;
  if (y) *y = g_bar.window->y + ry;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

std::string Win_StatusBar_TipAt(std::int32_t dx, std::int32_t dy) {
  if (const std::int32_t id = ButtonAt(dx, dy)) {
    const std::int32_t text = ButtonTip(id);
    return text ? TextOf(text) : "";
  }
  const GameState* gs = State_GetGameState();
  for (const TipArea& t : kTips) {
    const std::int32_t x = t.x + (t.shifted ? g_status_bar_layout.extraWidth : 0);
    if (dx < x || dy < t.y || dx >= x + t.width || dy >= t.y + t.height) continue;
    if (t.value == TipValue::GameTime && Menu_GetInstance(kMenuItemMallB) != nullptr) continue;
    // The tip texts come from the text table: they are filled with their one value and nothing else.
    char out[256];
    const char* format = TextOf(t.text);
    switch (t.value) {
      case TipValue::None: Text_FormatSafe(out, sizeof out, format, std::span<const FormatArg>{}); break;
      case TipValue::OwnName: Text_FormatSafe(out, sizeof out, format, {StatusBarOwnName().c_str()}); break;
      case TipValue::Hp: Text_FormatSafe(out, sizeof out, format, {gs ? gs->own.hp : 0}); break;
      case TipValue::Mp: Text_FormatSafe(out, sizeof out, format, {gs ? gs->own.mp : 0}); break;
      case TipValue::Level: Text_FormatSafe(out, sizeof out, format, {gs ? std::int32_t{gs->own.level} : 0}); break;
      case TipValue::Exp: Text_FormatSafe(out, sizeof out, format, {gs ? gs->own.exp : 0}); break;
      case TipValue::Charge:
        // The percentage of the skill point being charged.
        Text_FormatSafe(out, sizeof out, format, {gs ? std::int32_t{gs->own.rank} % 100 : 0});
        break;
      case TipValue::GameTime:
        Text_FormatSafe(out, sizeof out, format,
                        {gs ? gs->gameTime[2] : 0, gs ? gs->gameTime[1] : 0, gs ? gs->gameTime[0] : 0});
        break;
    }
    return out;
  }
  return "";
}
