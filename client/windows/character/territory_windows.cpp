// The force flag (menu 51) and force song (menu 52) windows, reached from the city information
// window and returning to it (see city_windows.h). Founding a force takes a free flag, a name of
// one character and the founding goods; the song window previews the five songs and sets one.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/tables/state_helpers.h"
#include "client/windows/character/city_windows.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace {

// Runs two windows over the table of forces: one founds a force by choosing a flag and a name, the
// other previews and sets a force's song. Both share their frame, layout and button captions, and
// both read the force entries directly by byte offset. A click only changes `selected`; the OK
// button checks the conditions and sends one request through Win_Base_Send. Nothing here writes to
// a force entry, so what the windows show of the forces changes only when the entries do. The
// typed name and the previewed track are kept outside the window objects.
constexpr std::int32_t kTerritoryOk = 1, kTerritoryBack = 3, kTerritoryClose = 4, kTerritoryListen = 11;
// Cell k has control id 100 + k and stands for force 11 + k, so the 12 cells cover forces 11 to
// 22.
constexpr std::int32_t kFlagName = 5, kFlagFirstCell = 100, kFlagCells = 12, kFirstFoundedForce = 11;
// Row r of the list is song r + 1 in the force entry and in the request, and track 42 + r in the
// music, so the last row plays track 46.
constexpr std::int32_t kSongs = 5, kSongList = 1, kFirstSongTrack = 42;
constexpr std::int64_t kFoundingPrice = 50000000;
constexpr std::int32_t kFoundingItems[3] = {7142, 7143, 7144};
constexpr std::size_t kForceSongAt = 26;
constexpr const char* kTerritoryFrame = "Shape\\Menu\\010Base2.SHP";
constexpr const char* kFlagSprite = "Shape\\Menu\\flag1.SHP";
constexpr std::uint32_t kFlagTint = 0x50000000u;
// The parts are 40 >> 3 = 5, 80 >> 2 = 20 and 200 >> 3 = 25, and 5 << 11 | 20 << 5 | 25 gives
// 0x2A99.
constexpr std::uint32_t kFlagCaret = 0x2A99;  // RGB565 of (40, 80, 200)
constexpr TradeCaption kTerritoryCaptions[] = {{kTerritoryOk, 16}, {kTerritoryBack, 20392}, {kTerritoryListen, 20816}};

// Two bytes of name and the terminator. The edit box writes straight into this buffer, and the
// drawing, the founding request and Win_CityFlag_Name read it, so it must outlast the window.
char g_flagName[3] = {};

std::int32_t TerritoryRead32(const std::uint8_t* at) {
  std::int32_t v;
  // Copied instead of read through a cast pointer, as the entry's bytes need not be aligned for a
  // 32-bit value.
  std::memcpy(&v, at, 4);
  return v;
}
// A founded force exists while its leader word is set.
bool FlagTaken(std::int32_t force) {
  const std::uint8_t* e = State_GetForceEntry(force);
  // The leader word is the first four bytes of the entry. A missing entry also answers false, so
  // callers that must tell it from a free flag test the entry first.
  return e != nullptr && TerritoryRead32(e) != 0;
}

SceneObject* TerritoryOpen(SceneObject* w) {
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName(kTerritoryFrame);
  return w;
}
WindowLayout TerritoryLayout(std::int32_t focusedEdit = 0) {
  std::int32_t width = 400, height = 510;
  Menu_ShapeSize(kTerritoryFrame, &width, &height);
  return {.x = 45, .y = 45, .width = width, .height = height, .framed = false, .focusedEdit = focusedEdit};
}
// Closes the window whose OnPressed is still running, so callers return straight afterwards and
// touch nothing of it.
void TerritoryBackToCity(std::int32_t menu) {
  Menu_Close(menu);
  Menu_Open(MenuId_CityInfo, nullptr);
}

void DrawTintedFlag(SceneObject* window, std::int32_t x, std::int32_t y, std::int32_t force) {
  ShapeImage* flag = Shape_Get(Shape_LookupName(kFlagSprite));
  if (flag == nullptr) return;
  // Force 0 stands for no choice and draws the flag untinted.
  if (force > 0)
    Menu_QueueShape(flag, kFlagTint, x, y, window->plane, 0, 0, 4095, 4095, Tbl_GetCountryColor(force));
  else
    Menu_QueueShape(flag, 0, x, y, window->plane, 0, 0, 4095, 4095);
}

// ---- menu 51: the flag ----

void FlagCellCallback(SceneObject* cell, std::int32_t event, std::int32_t id);

struct FlagWindow : TradeWindow {
  // The chosen cell, 0 to 11, or -1 for none. The force it stands for is this plus
  // kFirstFoundedForce.
  std::int32_t selected = -1;

  void Build(WindowRef& w) override {
    Trade_AddPressedButton(w, 233, 470, kTerritoryOk, kTerritoryCaptions);
    Trade_AddPressedButton(w, 293, 470, kTerritoryBack, kTerritoryCaptions);
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
    std::int32_t cw = 54, ch = 38;
    Menu_ShapeSize(kFlagSprite, &cw, &ch);
    static constexpr std::int32_t kX[4] = {42, 121, 200, 279}, kY[3] = {265, 323, 381};
    // Fills the grid row by row, four cells to a row: k = 6 gives column 2 and row 1, so x 200 and
    // y 323.
    for (std::int32_t k = 0; k < kFlagCells; ++k)
      w.Add({.x = kX[k % 4], .y = kY[k / 4], .width = cw, .height = ch, .id = kFlagFirstCell + k,
             .callback = &FlagCellCallback, .plain = true});
    // The buffer outlives the window, so it is emptied before the edit box is tied to it;
    // otherwise the name of an earlier visit would show.
    g_flagName[0] = '\0';
    // Two bytes fill the box, and then the caret rests on the name's last character: a deep blue
    // block, on which the white name reads (a white caret's half-tone washed it out, 2.2:1).
    w.Add({.x = 302, .y = 200, .width = 16, .height = 16, .id = kFlagName, .kind = ControlKind::EditBox, .colour = 1,
           .buffer = g_flagName, .maxChars = 2, .caretColour = kFlagCaret});
  }

  void Draw(WindowRef& w) override {
    w.Text(Text_GetName(20495), 125, 12, 131, 23, 0, 9);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011title.SHP", 113, 65, 0);
    w.Text(Text_GetName(20546), 113, 65, 152, 25, 1, 1);
    w.Text(Text_GetName(20782), 35, 100, 500, 16, 1, 9, kAlignLeft);
    w.Text(Text_GetName(20786), 51, 125, 300, 16, 1, 9, kAlignLeft);
    char money[32], t[256];
    Trade_FormatMoney(kFoundingPrice, money, sizeof money);
    Text_FormatSafe(t, sizeof t, Text_GetName(20787), {static_cast<const char*>(money)});
    w.Text(t, 51, 150, 300, 16, 1, 9, kAlignLeft);
    // Copies the three names into strings, so that all of them are held at once whatever the next
    // lookup does with its result.
    const std::string a = Text_GetName(Tbl_GetItemNameId(kFoundingItems[0]));
    const std::string b = Text_GetName(Tbl_GetItemNameId(kFoundingItems[1]));
    const std::string c = Text_GetName(Tbl_GetItemNameId(kFoundingItems[2]));
    Text_FormatSafe(t, sizeof t, Text_GetName(20788), {a.c_str(), b.c_str(), c.c_str()});
    w.Text(t, 51, 175, 300, 16, 1, 9, kAlignLeft);
    w.Text(Text_GetName(20783), 35, 200, 400, 16, 1, 9, kAlignLeft);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\edit.SHP", 291, 198, 0);
    w.Text(Text_GetName(20784), 35, 225, 200, 16, 1, 9, kAlignLeft);
    Menu_FillBox(w.x() + 30, w.y() + 255, w.x() + 346, w.y() + 429, w.object()->plane, 0, kFillBlend);
    w.Text(Text_GetName(20785), 35, 461, 200, 16, 1, 9, kAlignLeft);
    // The preview shows the chosen flag, or the plain one, and the typed name goes over it in a
    // box of the same place.
    DrawTintedFlag(w.object(), w.x() + 143, w.y() + 450, selected >= 0 ? selected + kFirstFoundedForce : 0);
    w.Text(g_flagName, 143, 450, 54, 38, 0, 1);
  }

  void DrawFlagCell(SceneObject* cell, std::int32_t k) {
    const std::int32_t force = k + kFirstFoundedForce;
    if (State_GetForceEntry(force) == nullptr) return;
    DrawTintedFlag(cell, cell->x, cell->y, force);
    Menu_DrawTextDefault(cell, State_GetForceName(force), 0, 0, 54, 38, 0, 0, 1, 2, kAlignCentre, 0);
    // The frame of a taken flag goes before that of the selection, so a cell never carries both.
    const char* frame = FlagTaken(force) ? "Shape\\Menu\\flagFrm.SHP" : k == selected ? "Shape\\Menu\\flagFrm2.SHP" : nullptr;
    if (frame != nullptr) Menu_DrawShapeFile(cell, frame, -2, -2, 0);
  }

  void OnFrame(WindowRef& w) override {
    // The area is 36 by 19 while the edit box is 16 by 16, so the edit group also becomes active
    // from a little beside the box.
    if ((g_InputState.mouse & (3u << 16)) != 0 && Menu_IsMouseInRect(w.x() + 292, w.y() + 199, 36, 19))
      Menu_SetActiveEditGroup(w.editGroup());
    if (SceneObject* box = w.Find(kFlagName)) Menu_ActivateEditGroup(box, w.editGroup());
  }

  std::int32_t OnEditKey(WindowRef& w, std::int32_t, std::int32_t key) override {
    return Win_CityFlag_NameKeyFilter(w.object(), kFlagName, key);
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kTerritoryBack || id == kTerritoryClose) {
      TerritoryBackToCity(MenuId_TerritoryFlag);
      return;
    }
    if (id != kTerritoryOk) return;
    // The conditions are tested in a fixed order, and the first that fails ends the attempt: army
    // level, money, goods, name, then flag. The first three and a name in use give a chat message;
    // an empty name or no chosen flag just returns.
    if (World_GetArmyLevel() < 10) {
      Win_Chat_ShowSystemMessageId(20789);
      return;
    }
    if (static_cast<std::int64_t>(World_GetPlayerMoney()) < kFoundingPrice) {
      Win_Chat_ShowSystemMessageId(20038);
      return;
    }
    // One of each item is enough, but all three must be in the bag.
    for (const std::int32_t item : kFoundingItems)
      if (World_CountBagItem(item) <= 0) {
        Win_Chat_ShowSystemMessageId(20790);
        return;
      }
    if (g_flagName[0] == '\0') return;
    // Compares with forces 1 to 4 as well as 11 to 22, so a new name cannot repeat that of a force
    // outside the grid either.
    for (const std::int32_t force : {1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}) {
      const char* used = World_GetForceName(force);
      // The first three bytes of the name, its terminator included when it is shorter.
      char have[3] = {};
      // Bytes beyond a short name stay 0. A force named AB gives A, B, 0 and matches the typed AB,
      // while ABCD gives A, B, C and does not. A null or empty name matches nothing, because the
      // typed name is not empty by now.
      if (used != nullptr) std::memcpy(have, used, std::min<std::size_t>(std::strlen(used) + 1, sizeof have));
      if (std::memcmp(have, g_flagName, 3) == 0) {
        Win_Chat_ShowSystemMessageId(20791);
        return;
      }
    }
    if (selected < 0 || selected >= kFlagCells) return;
    MsgTerritoryFlagSet m{};
    m.force = selected + kFirstFoundedForce;
    std::memcpy(m.name, g_flagName, sizeof m.name);
    Win_Base_Send(static_cast<std::uint16_t>(kMsgTerritoryFlagSet), Net_NextSerial(), &m, sizeof m);
    // After founding, the player leaves the shop altogether; Back and Close return to the city
    // window instead.
    Menu_Close(MenuId_TerritoryFlag);
    Menu_LeaveNpcShop();
  }
};

FlagWindow* FlagOpen() {
  SceneObject* w = Menu_Get(MenuId_TerritoryFlag);
  // The cast is unchecked, so menu 51 must be opened by Win_CityFlag_Open and nothing else.
  return w != nullptr ? static_cast<FlagWindow*>(Trade_GetWindow(w)) : nullptr;
}

void FlagCellCallback(SceneObject* cell, std::int32_t event, std::int32_t id) {
  FlagWindow* f = FlagOpen();
  // Ignores a cell whose parent is not the window now open as menu 51, since the drawing and the
  // selection work on that window.
  if (f == nullptr || Obj_GetParent(cell) != Menu_Get(MenuId_TerritoryFlag)) return;
  const std::int32_t k = id - kFlagFirstCell;
  if (k < 0 || k >= kFlagCells) return;
  if (event == ElementEvent_Draw) {
    f->DrawFlagCell(cell, k);
    return;
  }
  if (event != ElementEvent_Click) return;
  // Goes through the public function, so a click obeys the same rules as a selection made from
  // outside.
  Win_CityFlag_Select(k);
}

// ---- menu 52: the song ----

std::int32_t g_songPreviewed = 0;  // track being previewed, 0 none

std::int32_t PlayerForceSong() {
  const std::uint8_t* e = State_GetForceEntry(World_GetPlayerForce());
  // The byte counts songs from 1, and 0 also stands for a missing entry, so it equals no row's
  // number.
  return e != nullptr ? e[kForceSongAt] : 0;
}

void PlayTrackLooping(std::int32_t track) {
  Snd_StopMusic();
  Snd_PlayMusic(track, 1, nullptr, 1);
}

struct SongWindow : TradeWindow {
  std::int32_t selected = -1;
  // How many of the forces 11 to 22 use each song. Counted once in Build, so the numbers stand
  // still while the window is open.
  std::int32_t counts[kSongs] = {};
  TradeList list;

  void Build(WindowRef& w) override {
    Trade_AddPressedButton(w, 233, 470, kTerritoryOk, kTerritoryCaptions);
    Trade_AddPressedButton(w, 293, 470, kTerritoryBack, kTerritoryCaptions);
    Trade_AddPressedButton(w, 40, 470, kTerritoryListen, kTerritoryCaptions);
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
    for (std::int32_t force = kFirstFoundedForce; force < kFirstFoundedForce + kFlagCells; ++force) {
      const std::uint8_t* e = State_GetForceEntry(force);
      // Bytes outside 1 to 5 are left out, which keeps the index inside the array; song 3 adds to
      // counts[2].
      if (e != nullptr && e[kForceSongAt] >= 1 && e[kForceSongAt] <= kSongs) ++counts[e[kForceSongAt] - 1];
    }
    // Cells 20 high: the grid adds a pixel between rows, so the rows keep their 21-pixel pitch and
    // the list ends above the buttons at y 470.
    list.Build(w, kSongList, 28, 126, 1, 16, 307, 20, kSongs);
  }

  void Draw(WindowRef& w) override {
    w.Text(Text_GetName(20495), 125, 12, 131, 23, 0, 9);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011title.SHP", 113, 65, 0);
    w.Text(Text_GetName(20781), 113, 65, 152, 25, 1, 1);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\songListBG1.SHP", 24, 100, 0);
    // The 16 strips lie 21 pixels apart, from y 124 to 439, the same pitch as the list's rows; a
    // change to one needs the other.
    for (std::int32_t i = 0; i < 16; ++i) Menu_DrawShapeFile(w.object(), "Shape\\Menu\\songListBG2.SHP", 24, 124 + 21 * i, 0);
    w.Text(Text_GetName(20817), 28, 104, 40, 19, 1, 9);
    w.Text(Text_GetName(20818), 70, 104, 172, 19, 1, 9);
    w.Text(Text_GetName(20819), 244, 104, 90, 19, 1, 9);
    Menu_DrawShapeFileInRect(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 339, 116, 0, 339, 116, 354, 449);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    // Cells past the fifth song stay empty, and this test also guards counts[row] below.
    if (row < 0 || row >= kSongs) return;
    // Drawn before the texts so that the pulsing bar lies behind them.
    if (row == selected) Menu_FillBox(cell->x, cell->y, cell->x + 306, cell->y + 18, cell->plane, Win_Util_PulseColour());
    // The colour of the force's present song wins over that of a pressed cell.
    const std::uint32_t colour = row + 1 == PlayerForceSong() ? 7 : Menu_IsCellPressed(cell) != 0 ? 5 : 1;
    char t[16];
    std::snprintf(t, sizeof t, "%d", row + 1);
    Menu_DrawTextDefault(cell, t, 0, 0, 40, 19, 1, 0, colour, 2, kAlignCentre, 0);
    Menu_DrawTextDefault(cell, Text_GetName(20796 + row), 42, 0, 172, 19, 1, 0, colour, 2, kAlignCentre, 0);
    std::snprintf(t, sizeof t, "%d", counts[row]);
    Menu_DrawTextDefault(cell, t, 216, 0, 90, 19, 1, 0, colour, 2, kAlignCentre, 0);
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event == ElementEvent_Click && row >= 0 && row < kSongs) selected = row;
  }

  void OnFrame(WindowRef& w) override { list.Wheel(w); }

  void OnPressed(WindowRef&, std::int32_t id) override {
    switch (id) {
      case kTerritoryListen:
        // Asking for the track already being previewed does nothing, so the music does not start
        // over. Row 2 plays track 44.
        if (selected >= 0 && selected < kSongs && selected + kFirstSongTrack != g_songPreviewed) {
          g_songPreviewed = selected + kFirstSongTrack;
          PlayTrackLooping(g_songPreviewed);
        }
        return;
      case kTerritoryOk:
        // Sends only when the player's force has an entry and the choice differs from its present
        // song. The window stays open, and the highlighted song changes once the entry does.
        if (selected >= 0 && selected < kSongs && State_GetForceEntry(World_GetPlayerForce()) != nullptr &&
            selected + 1 != PlayerForceSong()) {
          const std::int32_t song = selected + 1;
          Win_Base_Send(static_cast<std::uint16_t>(kMsgTerritorySongSet), Net_NextSerial(), &song, 4);
        }
        return;
      case kTerritoryBack:
      case kTerritoryClose: {
        // Leaving puts the shop's own music back in place of a preview. A service without a track
        // (0) leaves the music as it is.
        const std::int32_t track = World_GetServiceMusic(Win_NpcShop_GetServiceType());
        if (track != 0) PlayTrackLooping(track);
        TerritoryBackToCity(MenuId_TerritorySong);
        return;
      }
      default:
        return;
    }
  }
};

SongWindow* SongOpen() {
  SceneObject* w = Menu_Get(MenuId_TerritorySong);
  return w != nullptr ? static_cast<SongWindow*>(Trade_GetWindow(w)) : nullptr;
}

}  // namespace

std::int32_t Win_CityFlag_NameKeyFilter(SceneObject* window, std::int32_t, std::int32_t key) {
  if (key == 13 || key == 141) {
    // Enter is stored as a press of the OK button, so it passes through the same checks in
    // OnPressed. The 0 keeps the key out of the name.
    if (window != nullptr) ElementView(window).pressed() = kTerritoryOk;
    return 0;
  }
  static constexpr char kRefused[] = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";
  // The test for key > 0 matters because strchr also finds the terminator and would report a match
  // for 0. Codes from 128 up pass, as the bytes of a two-byte character need; letters, digits and
  // signs not listed, such as the hyphen, pass too.
  if (key > 0 && key < 128 && std::strchr(kRefused, key) != nullptr) return 0;
  return 1;
}

const char* Win_CityFlag_Name() { return g_flagName; }

void Win_CityFlag_Select(std::int32_t slot) {
  FlagWindow* f = FlagOpen();
  if (f == nullptr || slot < 0 || slot >= kFlagCells) return;
  // Tested before FlagTaken, which would call a missing entry free.
  if (State_GetForceEntry(slot + kFirstFoundedForce) == nullptr) return;
  // A click on a taken flag keeps the earlier selection; the window is still made active below.
  if (!FlagTaken(slot + kFirstFoundedForce)) f->selected = slot;
  if (SceneObject* w = Menu_Get(MenuId_TerritoryFlag)) Obj_SetActive(w, 1);
}
std::int32_t Win_CityFlag_Selected() {
  const FlagWindow* f = FlagOpen();
  return f != nullptr ? f->selected : -1;
}
void Win_CitySong_Select(std::int32_t row) {
  // Out-of-range rows are dropped, so `selected` stays at -1 or a valid row.
  if (SongWindow* s = SongOpen(); s != nullptr && row >= 0 && row < kSongs) s->selected = row;
}
std::int32_t Win_CitySong_Previewed() { return g_songPreviewed; }

void* Win_CityFlag_Open(void*) { return TerritoryOpen(Trade_OpenWindow<FlagWindow>(TerritoryLayout(kFlagName))); }
void* Win_CitySong_Open(void*) {
  // Forgets the track of an earlier visit, or Listen would refuse to play that same track again.
  g_songPreviewed = 0;
  return TerritoryOpen(Trade_OpenWindow<SongWindow>(TerritoryLayout()));
}
