// The eight-gates windows, their requests and handlers, and the stage time list (see
// eight_gates.h).

#include "client/windows/trade/eight_gates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/windows/trade/synthesis.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/wrong_length.h"
#include "client/pregame/pregame_session.h"
#include "client/tables/text_tables.h"
#include "client/tables/gate_tables.h"
#include "client/tables/stage_table.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/bonus_lines.h"
#include "client/windows/trade/battle_skill.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/eight_gates_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

// Draws the two gate windows and the stage time list, sends their requests and stores what the
// server answers. Presses change one shared state: the shown kind, the selected gate and the
// picker choices. The request functions read that state, check it against money, merit and bag,
// and send item slots as slot + 1. Gate levels change when an answer arrives; the handlers put
// them into the world state, where the next Draw finds them. In the item lists here a position is
// a picker option, 0 means "no item" and -1 fills the unused end.
constexpr std::array<std::int32_t, kGateListLength> kGateItems[kGateLists] = {
    {26117, 26126, -1, -1, -1, -1},
    {0, 26120, 26129, -1, -1, -1},
    {0, 26121, 26130, -1, -1, -1},
    {26118, 26127, 26122, 26131, 26479, 26480},
    {26119, 26128, 26123, 26132, 26481, 26482},
};
// Searched in this order by the timer handler, which stops at the first one found in the bag.
constexpr std::int32_t kOpeningItems[] = {26126, 26117};
constexpr std::int32_t kNoItemText = 21483;

// One state for all windows here; it outlives them, so a gate chosen in the ring is still known
// when the detail window opens.
EightGatesUiState g_gates;
std::int64_t WallSecond() { return static_cast<std::int64_t>(std::time(nullptr)); }
// The upgrade limit reads its time through this pointer, which Win_EightGates_SetClock can
// replace; it must stay callable, so null is turned into the wall clock there.
EightGatesClock g_gateClock = &WallSecond;

// Counts the entries before the first -1: {0, 26120, 26129, -1, ...} has length 3, its leading 0
// being a real choice.
std::int32_t GateListLength(std::int32_t list) {
  std::int32_t n = 0;
  for (std::int32_t item : kGateItems[list]) {
    if (item < 0) break;
    ++n;
  }
  return n;
}

// The list picker `picker` (0..3) shows for the selected gate.
std::int32_t GatePickerList(std::int32_t picker) {
  switch (picker) {
    case 0: return kGateListA;
    case 1: return kGateListB;
    case 2: return kGateListC;
    default: {
      // Picker 3 is the one whose list depends on the gate: levels up to 9, including -1 for an
      // unopened gate or no selection, use list D, and 10 upwards list E. Its list can therefore
      // change while the window stays open.
      const std::int32_t level = Win_EightGates_GateLevel(g_gates.kind, g_gates.selected);
      return level < 10 ? kGateListD : kGateListE;
    }
  }
}

// Low byte first, whatever the byte order of the machine: 0x1234 is written as 34 12. Negative
// numbers arrive here already cast to unsigned.
void GatePut16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void GatePut32(std::uint8_t* p, std::uint32_t v) {
  GatePut16(p, v);
  GatePut16(p + 2, v >> 16);
}

// The item of a list picker, refused with text 5000429 when the bag lacks it: its slot + 1, or
// 0 when refused.
std::int32_t BagSlotOrRefuse(std::int32_t item) {
  // A bag slot counts from 0, so the added 1 keeps slot 0 apart from the refusal value. The sum is
  // also what the request encoders expect, and callers can stop on 0 without a message of their
  // own.
  const std::int32_t slot = Win_Bag_FindItemSlot(item);
  if (slot < 0) {
    Trade_ShowSystemText(5000429, {Trade_ItemName(item)});
    return 0;
  }
  return slot + 1;
}

// Stores money, merit and the levels of one kind from a 3297 or 3299 payload; false when short.
bool StoreGateState(const std::uint8_t* payload, int length, std::int32_t* kindOut) {
  // The 16 bytes are the kind (2), eight levels (8), money (4) and merit (2). Everything is
  // decoded into locals first, so a payload that fails a check leaves the stored state as it was.
  if (!Net_LengthFits(payload, length, 16, false)) return false;
  TradeDecoder d(payload, length, 16);
  const std::int32_t kind = d.U16();
  std::uint8_t levels[8];
  for (std::uint8_t& l : levels) l = d.U8();
  const std::uint32_t money = d.U32();
  const std::int32_t merit = d.U16();
  if (!d.ok()) return false;
  World_SetPlayerMoney(money);
  World_SetPlayerMerit(merit);
  // Money and merit have been stored by now even when the kind is out of range; such a kind just
  // leaves the levels alone. The signed cast turns a byte of 255 into -1, the mark of an unopened
  // gate.
  if (kind >= 1 && kind <= kEightGatesKinds)
    for (std::int32_t g = 0; g < kEightGatesPerKind; ++g)
      World_SetEightGatesLevel(kind, g, static_cast<std::int8_t>(levels[g]));
  *kindOut = kind;
  // A true result means the payload was read in full, not that the kind is valid; callers that use
  // the kind must test its range.
  return true;
}

// ---- the pickers ----

constexpr std::int32_t kPickerHeadWidth = 130, kPickerRowHeight = 20, kParkedX = 3000;

// A drop-down made of one head element and six option elements. The instances are initialised by
// position as {index, headId, x, y}, so these fields must stay first and in this order. The index
// selects the entry of option and item in the shared state that the picker writes.
struct GatePicker {
  std::int32_t index = 0;    // 0..3
  std::int32_t headId = 0;   // 1000, 1100, 1200, 1300
  std::int32_t x = 0, y = 0;
  bool shown = false;

  // All six option elements are created once, even for a shorter list, because a picker's list may
  // grow or shrink later. They wait at x 3000, outside the window, until Show moves them in.
  void Build(WindowRef& w) const {
    // The head's frame is drawn by Draw, under its text.
    w.Add({.x = x, .y = y, .width = kPickerHeadWidth, .height = kPickerRowHeight, .id = headId, .soundId = 4});
    for (std::int32_t k = 0; k < kGateListLength; ++k)
      w.Add({.x = kParkedX, .y = 0, .width = kPickerHeadWidth, .height = 17, .id = headId + 1 + k, .soundId = 4});
  }
  // The head and its options take seven ids in a row, such as 1200..1206; the next picker starts
  // 100 higher, so the ranges do not meet.
  bool Owns(std::int32_t id) const { return id >= headId && id <= headId + kGateListLength; }
  // Locked: picker 1200 above level 14.
  bool Locked() const {
    // From level 15 this picker is neither drawn nor opened, and the upgrade request sends a fixed
    // 1 in its place.
    return headId == 1200 && Win_EightGates_GateLevel(g_gates.kind, g_gates.selected) > 14;
  }
  // Moves the option elements under the head, 17 pixels apart, or back to the parking place.
  // Elements past the list's length stay parked when it opens, so a list of two leaves four of
  // them out of reach.
  void Show(WindowRef& w, bool on) {
    shown = on;
    const std::int32_t n = GateListLength(GatePickerList(index));
    for (std::int32_t k = 0; k < kGateListLength; ++k) {
      SceneObject* option = w.Find(headId + 1 + k);
      if (option == nullptr) continue;
      if (on && k < n)
        Menu_SetElementPos(option, x, y + kPickerRowHeight + 17 * k);
      else
        Menu_SetElementPos(option, kParkedX, 0);
    }
  }
  // The first pixel row below the open list (the head's own bottom while closed).
  std::int32_t ListBottom() const {
    // For a head at y 365 and an open list of six this is 365 + 20 + 102 = 487.
    return y + kPickerRowHeight + (shown ? 17 * GateListLength(GatePickerList(index)) : 0);
  }
  // Whether a row band [top, bottom) lies under this picker's open list.
  bool ListCovers(std::int32_t top, std::int32_t bottom) const {
    // Bands that merely touch do not count: a list ending at 436 leaves a row starting at 436
    // uncovered.
    return shown && top < ListBottom() && bottom > y + kPickerRowHeight;
  }
  // A head under another picker's open list steps aside (its button too) until the list closes.
  void StepAside(WindowRef& w, bool aside) {
    // The flag is kept so that the caller moves a head just when its state changes, and so that
    // Draw skips a head whose element is parked.
    hidden = aside;
    if (SceneObject* head = w.Find(headId)) Menu_SetElementPos(head, aside ? kParkedX : x, aside ? 0 : y);
  }
  bool hidden = false;
  void Draw(WindowRef& w) const {
    if (hidden) return;
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\Edit3.shp", x, y, 0);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ScrollDn01.SHP", x + 112, y, 0);
    // The list a picker shows can change under its choice (picker 1300 at level 10).
    const auto& current = kGateItems[GatePickerList(index)];
    // The stored option is kept when the list changes, so it is clamped to the array and a -1
    // filler is raised to 0, which shows the "no item" text instead of looking up a negative item
    // code.
    const std::int32_t item = std::max(0, current[static_cast<std::size_t>(std::clamp(g_gates.option[index], 0, kGateListLength - 1))]);
    w.Text(item == 0 ? Text_GetName(kNoItemText) : Trade_ItemName(item), x + 4, y + 2, 106, 16, 2, 1, kAlignLeft);
  }
  // The open list, drawn after every picker's head (so over the heads below it) on the window's
  // plane: a solid dark row under each white name (red under the pointer). On the plane above,
  // the rows' translucent boxes lay over their own names.
  void DrawOptions(WindowRef& w) const {
    if (!shown) return;
    const auto& list = kGateItems[GatePickerList(index)];
    for (std::int32_t k = 0; k < GateListLength(GatePickerList(index)); ++k) {
      // The same 17-pixel step as in Show, so each painted row lies on the element that takes its
      // click. Change both together.
      const std::int32_t oy = y + kPickerRowHeight + 17 * k;
      Menu_FillBox(w.x() + x, w.y() + oy, w.x() + x + kPickerHeadWidth - 1, w.y() + oy + 16, w.object()->plane, 0x18E3,
                   kFillSolid);
      const bool over = Menu_IsMouseInRect(w.x() + x, w.y() + oy, kPickerHeadWidth, 17);
      w.Text(list[k] == 0 ? Text_GetName(kNoItemText) : Trade_ItemName(list[k]), x + 4, oy + 1, 122, 16, 2,
             over ? 2 : 1, kAlignLeft);
    }
  }
};

// An open list lies over the heads below it: those step aside (their buttons too) while it is
// open, so no head takes a click meant for a row and no head shows through the rows.
template <std::size_t N>
void StepAsideUnderOpenList(WindowRef& w, GatePicker (&pickers)[N]) {
  // In the detail window the heads stand at y 365, 405 and 445. The list of the first covers
  // 385..436 with three rows, which parks the second head alone; with six rows it reaches 487 and
  // parks both. Run this after every Show, since closing a list is also what brings the heads
  // back.
  for (GatePicker& p : pickers) {
    bool aside = false;
    for (const GatePicker& q : pickers)
      if (&q != &p && q.ListCovers(p.y, p.y + kPickerRowHeight)) aside = true;
    if (aside != p.hidden) p.StepAside(w, aside);
  }
}

// Clicking a head hides the other pickers' options and toggles its own; an option picks.
template <std::size_t N>
bool PickerPress(WindowRef& w, GatePicker (&pickers)[N], std::int32_t id) {
  // The result tells the caller whether the id belonged to a picker, not whether a choice was
  // made: a press on a locked picker also gives true, so the windows do not treat it as one of
  // their own buttons.
  for (GatePicker& p : pickers) {
    if (!p.Owns(id)) continue;
    if (p.Locked()) return true;
    if (id == p.headId) {
      // Read before the loop, which closes every picker including this one; afterwards shown would
      // be false each time and a second press on the head could not close its list.
      const bool open = !p.shown;
      for (GatePicker& other : pickers) other.Show(w, false);
      p.Show(w, open);
    } else {
      // Option ids start one above the head, so 1302 is index 1 of picker 1300.
      Win_EightGates_Choose(p.index, id - p.headId - 1);
      p.Show(w, false);
    }
    StepAsideUnderOpenList(w, pickers);
    return true;
  }
  return false;
}

// ---- menu 100: the ring ----

constexpr std::int32_t kGateX[8] = {189, 142, 247, 202, 172, 232, 102, 272};
constexpr std::int32_t kGateY[8] = {148, 203, 149, 208, 268, 253, 308, 288};
constexpr std::int32_t kGateBtnOpen = 1, kGateBtnClose = 4, kGateBtnItem = 9, kGateBtnSet = 12, kGateBtnPrev = 15,
                       kGateBtnNext = 16, kGateBtnUpgrade = 14, kGateBtnHelp = 13;

// Shows the eight gates of one kind as a ring. The elements from Build mostly take the clicks
// while Draw paints the pictures from the current levels each frame, so a server answer shows up
// without rebuilding the window.
struct EightGatesRing : TradeWindow {
  GatePicker pickers[1] = {{0, 1000, 100, 418}};
  SceneObject* openButton = nullptr;

  void Build(WindowRef& w) override {
    // The gates' pictures (closed or opened) are drawn by Draw.
    for (std::int32_t g = 0; g < 8; ++g)
      w.Add({.x = kGateX[g], .y = kGateY[g], .width = 18, .height = 18, .id = g + 1, .soundId = 4});
    std::int32_t iconW = 34, iconH = 34;
    Menu_ShapeSize("Shape\\Menu\\iconBG.SHP", &iconW, &iconH);
    w.Add({.x = 50, .y = 400, .width = iconW, .height = iconH, .id = kGateBtnItem, .plain = true});
    openButton = Trade_AddPressedButton(w, 150, 460, kGateBtnOpen, kRingCaptions, "Shape\\Menu\\Btn04_1.SHP");
    w.Add({.x = 28, .y = 248, .width = 18, .height = 18, .id = kGateBtnPrev, .soundId = 4});
    w.Add({.x = 328, .y = 248, .width = 18, .height = 18, .id = kGateBtnNext, .soundId = 4});
    w.Add({.x = 318, .y = 60, .width = 18, .height = 18, .id = kGateBtnSet, .plain = true});
    w.Add({.x = 351, .y = 34, .id = kGateBtnClose, .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1,
           .callback = &Menu_StandardClose, .soundId = 4});
    for (GatePicker& p : pickers) p.Build(w);
  }
  static constexpr TradeCaption kRingCaptions[] = {{kGateBtnOpen, 5000373}};

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    const std::int32_t kind = g_gates.kind;
    const std::int32_t tier = Win_EightGates_Tier(kind);
    // Tiers 1..3 pick the overlay at tier - 1. Tier 0, or a timer flag of 0, leaves the plain
    // background the window was opened with.
    if (World_GetEightGatesFlag() != 0 && tier >= 1 && tier <= 3) {
      static const char* const kTierBacks[] = {"Shape\\Menu\\001oh_2-2.SHP", "Shape\\Menu\\001oh_2-3.SHP",
                                               "Shape\\Menu\\001oh_2-4.SHP"};
      Menu_DrawShapeFile(o, kTierBacks[tier - 1], 0, 0, 0);
    }
    w.Text(Text_GetName(5000462 + kind), 95, 7, 190, 20);
    w.Text(Text_GetName(5000372), 0, 375, 380, 20);
    w.Text(Text_GetName(5000410), 20, 50, 300, 16, 2, 9, kAlignLeft);
    w.Text(Text_GetName(5000428), 20, 65, 300, 16, 2, 9, kAlignLeft);
    const std::uint32_t left = World_GetEightGatesSeconds();
    char line[128];
    const char* format = Text_GetName(5000411);
    // Hours, minutes and seconds: 3725 seconds give 1, 2 and 5.
    Text_FormatSafe(line, sizeof line, format != nullptr ? format : "",
                    {left / 3600, left / 60 % 60, left % 60});
    w.Text(line, 50, 95, 280, 16, 2, 9, kAlignLeft);
    for (std::int32_t g = 0; g < 8; ++g) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Menu\\003oh_1-%d.SHP", g + 1);
      // A negative level draws the common closed picture; level 0 already counts as opened and
      // gets the gate's own picture, numbered from 1.
      Menu_DrawShapeFile(o, Win_EightGates_GateLevel(kind, g) < 0 ? "Shape\\Menu\\002oh_1.SHP" : name, kGateX[g],
                         kGateY[g], 0);
    }
    Menu_DrawShapeFile(o, kind == 1 ? "Shape\\Menu\\014Btn1_1-2.SHP" : "Shape\\Menu\\014Btn1_1-1.SHP", 28, 248, 0);
    Menu_DrawShapeFile(o, kind == 5 ? "Shape\\Menu\\014Btn2_2-2.SHP" : "Shape\\Menu\\014Btn2_2-1.SHP", 328, 248, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\005oh_11.SHP", 318, 60, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\iconBG.SHP", 50, 400, 0);
    const std::int32_t item = g_gates.item[0];
    Trade_PaintItemCode(o, item, 52, 402);
    const std::int32_t digits = Shape_LookupName("Shape\\Menu\\s0.SHP");
    if (digits >= 0 && item > 0) Menu_DrawDigits(digits, o->x + 80, o->y + 424, o->plane, World_CountBagItem(item));
    // Two passes, as rows painted in the same pass as the heads could end up beneath a later head.
    for (const GatePicker& p : pickers) p.Draw(w);
    for (const GatePicker& p : pickers) p.DrawOptions(w);
    if (Menu_IsMouseInRect(w.x() + 50, w.y() + 400, 34, 34) && item > 0)
      ItemText_ShowItemCodeTip(w.x() + 67, w.y() + 400, 34, item, 1);
    if (Menu_IsMouseInRect(w.x() + 318, w.y() + 60, 18, 18)) {
      const std::string tip = Win_EightGates_SetTooltip(kind);
      std::int32_t lines = 1;
      // Each "#" starts a further line, so two of them make three lines and a box 24 * 3 + 8 = 80
      // pixels high; the 8 is the gap Win_DrawTipBox keeps above the first line.
      for (char c : tip) lines += c == '#' ? 1 : 0;
      Win_DrawTipBox(w.x() + 318 + 40, w.y() + 60, 24 * lines + 8, 24, tip.c_str());
    }
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (PickerPress(w, pickers, id)) {
      // The open list reaches down over the 開啟 button: the button steps aside while it is open.
      const bool covered = pickers[0].ListCovers(460, 488);
      // (Found by pointer: gate 1's button shares the id.)
      if (openButton != nullptr) Menu_SetElementPos(openButton, covered ? kParkedX : 150, covered ? 0 : 460);
      return;
    }
    if (id >= 1 && id <= 8) {
      // While the detail window is open, a press on any gate closes it rather than switching
      // gates; switching is done with the gate column inside that window.
      if (Menu_Get(kMenuEightGatesSetB) != nullptr) {
        Menu_Close(kMenuEightGatesSetB);
        g_gates.chosenGate = 0;
      } else if (Win_EightGates_GateLevel(g_gates.kind, id - 1) >= 0) {
        g_gates.chosenGate = id;
        Menu_Open(kMenuEightGatesSetB, nullptr);
      } else {
        Win_Chat_ShowSystemMessageId(5000405);
      }
      Win_EightGates_ResetPickers();
      // chosenGate counts from 1 with 0 for none, selected from 0. No choice thus becomes -1, for
      // which the level lookup gives -1 and the upgrade request returns at once.
      g_gates.selected = g_gates.chosenGate - 1;
      return;
    }
    switch (id) {
      case kGateBtnOpen: Win_EightGates_RequestOpen(); break;
      case kGateBtnPrev: Win_EightGates_PreviousKind(); break;
      case kGateBtnNext: Win_EightGates_NextKind(); break;
      default: break;
    }
  }
};

// ---- menu 101: one gate ----

struct EightGatesDetail : TradeWindow {
  // The array runs by picker index, not by height: the last one, 1300, stands topmost at y 365,
  // and its list can lie over the other two heads.
  GatePicker pickers[3] = {{1, 1100, 150, 405}, {2, 1200, 150, 445}, {3, 1300, 150, 365}};
  bool chosenTaken = false;

  void Build(WindowRef& w) override {
    for (std::int32_t g = 0; g < 8; ++g)
      w.Add({.x = 20, .y = 19 + 60 * g, .width = 110, .height = 85, .id = g + 1, .plain = true,
             .textId = 5000383 + g});
    w.Add({.x = 478, .y = 30, .width = 18, .height = 18, .id = kGateBtnHelp, .plain = true});
    Trade_AddPressedButton(w, 400, 450, kGateBtnUpgrade, kDetailCaptions, "Shape\\Menu\\Btn04_1.SHP");
    w.Add({.x = 518, .y = 10, .id = kGateBtnClose, .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1,
           .callback = &Menu_StandardClose, .soundId = 4});
    for (GatePicker& p : pickers) p.Build(w);
  }
  static constexpr TradeCaption kDetailCaptions[] = {{kGateBtnUpgrade, 16}};

  // Writes a record's bonuses downwards from y 70 in steps of 25. A pair of kind 0 ends the list,
  // and a code without a record draws nothing.
  void BonusLines(WindowRef& w, std::int32_t code, std::int32_t x) const {
    const EightGatesRecord* r = Tbl_GetEightGatesRecord(code);
    if (r == nullptr) return;
    std::int32_t y = 70;
    for (const BonusPair16& pair : r->pairs) {
      const std::int32_t kind = pair.kind, value = pair.value;
      if (kind == 0) break;
      std::string line;
      Win_SetEffect_AppendLine(line, kind, value);
      w.Text(line.c_str(), x, y, 170, 20, 2);
      y += 25;
    }
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    // The ring's choice is taken over once, on the first drawn frame. Repeating it each frame
    // would undo a gate picked later in this window's own column.
    if (!chosenTaken) {
      chosenTaken = true;
      if (g_gates.chosenGate >= 1 && g_gates.chosenGate <= 8) g_gates.selected = g_gates.chosenGate - 1;
    }
    const std::int32_t kind = g_gates.kind, gate = g_gates.selected;
    if (gate >= 0 && gate < 8) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Menu\\005oh_%d.SHP", gate + 1);
      Menu_DrawShapeFile(o, name, 18, 15, 0);
    }
    Menu_DrawShapeFile(o, "Shape\\Menu\\005oh_9.SHP", 280, 80, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\005oh_10.SHP", 280, 80, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\005oh_11.SHP", 478, 30, 0);
    const std::int32_t level = Win_EightGates_GateLevel(kind, gate);
    // Record codes run kind by kind, gate by gate, with 20 levels each and 8 * 20 = 160 per kind.
    // Kind 2, gate index 3, level 5 is 160 + 60 + 5 = 225.
    const std::int32_t base = (kind - 1) * 160 + gate * 20;
    auto levelLabel = [&](std::int32_t l, std::int32_t x) {
      char text[96];
      // Levels 11..20 use a second text and count from 1 again, so level 13 is shown as 3 with
      // text 5000392.
      const char* format = Text_GetName(l <= 10 ? 5000391 : 5000392);
      Text_FormatSafe(text, sizeof text, format != nullptr ? format : "", {l <= 10 ? l : l - 10});
      w.Text(text, x, 35, 170, 20);
    };
    if (level > 0) {
      levelLabel(level, 170);
      BonusLines(w, base + level, 170);
    }
    // Level 20 has no next column: base + 21 would already be the first record of the following
    // gate.
    if (gate >= 0 && level < 20) {
      levelLabel(level + 1, 350);
      BonusLines(w, base + level + 1, 350);
    }
    const bool bonus = g_gates.item[1] != 0;
    // The rate already contains the bonus of 10. A table rate of 60 with a bonus item gives 70 for
    // the bar and "60%(+10%)" for the text; a table rate of 100 gives 110, which is why the bar is
    // held to 100.
    const std::int32_t rate = Win_EightGates_ShownRate(level, bonus);
    Menu_DrawShapeFile(o, "Shape\\Menu\\synBarBG.SHP", 150, 330, 0);
    Menu_DrawShapeFileClipped(o, "Shape\\Menu\\synBar.shp", 150, 330, 0, 0, 0, std::min(rate, 100), 100);
    char text[64];
    if (bonus)
      std::snprintf(text, sizeof text, "%d%%(+%d%%)", rate - 10, 10);
    else
      std::snprintf(text, sizeof text, "%d%%", rate);
    // White in the 16-pixel font with a dark shadow: the rate stands on the bar's pale green and
    // on its trough, and the shadow keeps it readable on either.
    Menu_DrawTextDefault(o, text, 150, 330, 200, 16, 1, kCaptionShadow, 1, 2, kAlignCentre, 0);
    // The label stands over the bar: left of it lies the column of gate buttons.
    w.Text(Text_GetName(20462), 150, 312, 90, 16, 2, 9, kAlignLeft);
    // The money and merit boxes right of the pickers' boxes (which take the box picture, up to
    // 160 pixels from x 150), inside the board; their values light, as the pickers' choices.
    constexpr std::int32_t kValueBoxX = 366, kValueLabelX = 314;
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit3.SHP", kValueBoxX, 370, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit3.SHP", kValueBoxX, 405, 0);
    std::snprintf(text, sizeof text, "%u", World_GetPlayerMoney());
    w.Text(Text_GetName(20138), kValueLabelX, 372, 56, 16, 2, 9, kAlignLeft);
    // The values in the 16-pixel font: the small font's thin digits read dim in the slate box.
    w.Text(text, kValueBoxX + 4, 372, 120, 16, 1, 1, kAlignLeft);
    std::snprintf(text, sizeof text, "%u", static_cast<std::uint32_t>(World_GetPlayerMerit()));
    w.Text(Text_GetName(20032), kValueLabelX, 407, 56, 16, 2, 9, kAlignLeft);
    w.Text(text, kValueBoxX + 4, 407, 120, 16, 1, 1, kAlignLeft);
    // The warning steps aside too while an open list lies over it.
    bool warningCovered = false;
    // The warning's text occupies y 470..486, so a list ending at 487 hides it while one ending at
    // 436 does not.
    for (const GatePicker& p : pickers) warningCovered = warningCovered || p.ListCovers(470, 486);
    if (!warningCovered) w.Text(Text_GetName(5000408), 150, 470, 240, 16, 2, 9, kAlignLeft);
    for (const GatePicker& p : pickers)
      if (!p.Locked()) p.Draw(w);
    for (const GatePicker& p : pickers)
      if (!p.Locked()) p.DrawOptions(w);
    if (Menu_IsMouseInRect(w.x() + 478, w.y() + 30, 18, 18)) {
      const char* tip = Text_GetName(5000399);
      // A framed one-line tip 150 left of and 50 above the button, kept on the screen.
      if (tip != nullptr) Win_DrawTipBox(w.x() + 478 - 150, w.y() + 30 - 50, 28, 24, tip);
    }
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (PickerPress(w, pickers, id)) return;
    if (id >= 1 && id <= 8) {
      if (Win_EightGates_GateLevel(g_gates.kind, id - 1) >= 0) {
        // The selection changes first because ResetPickers reads the new gate's level to choose
        // between lists D and E. Open lists are closed and parked heads brought back as well,
        // since the rows on show belong to the former gate.
        g_gates.selected = id - 1;
        for (GatePicker& p : pickers) p.Show(w, false);
        StepAsideUnderOpenList(w, pickers);
        Win_EightGates_ResetPickers();
      } else {
        Win_Chat_ShowSystemMessageId(5000405);
      }
      return;
    }
    if (id == kGateBtnUpgrade) Win_EightGates_RequestUpgrade();
  }
};

// ---- menu 96: the stage time list ----

constexpr std::int32_t kStageList = 1, kStageRows = 14;

// Lists stage times from the shared state, which the opener clears and the data handler fills.
// Cells read it as they are drawn, so an answer that comes after opening needs no refresh call.
struct StageTimesWindow : TradeWindow {
  TradeList list;
  // The synthesis picker (menu 45) opens over the list's place: the list stays put meanwhile.
  StageTimesWindow() : TradeWindow({.drag = true, .dragUnlessOpen = MenuId_SynthesisPickerA}) {}

  void Build(WindowRef& w) override {
    list.Build(w, kStageList, 35, 125, 1, kStageRows, 203, 25, kStageTimeEntries);
    w.Add({.x = 263, .y = 35, .id = kGateBtnClose, .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1,
           .callback = &Menu_StandardClose, .soundId = 4});
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(5000144), 40, 10, 200, 20);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 35, 52, 0);
    w.Text(Text_GetName(5000148), 35, 52, 200, 25, 1, 1);  // white on the dark title plate
    char line[96];
    Text_FormatSafe(line, sizeof line, "%s : %d", {Text_GetName(20743), Login_GetLine()});
    w.Text(line, 35, 90, 200, 20, 2);
    Menu_DrawShapeFile(o, "Shape\\Menu\\listBG10.SHP", 30, 120, 0);
  }
  void OnFrame(WindowRef& w) override {
    // The wheel moves the list just while the pointer is over its area, here a margin around the
    // rows.
    if (Menu_IsMouseInRect(w.x() + 30, w.y() + 133, 224, 354)) list.Wheel(w);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row < 0 || row >= kStageTimeEntries) return;
    const StageTimeEntry& e = g_gates.stages[row];
    // Stage 0 marks an unused entry, so rows the server has not filled stay blank.
    if (e.stage == 0) return;
    const std::int32_t nameId = Tbl_GetStageNameId(static_cast<std::int32_t>(e.stage));
    const char* name = nameId != 0 ? Text_GetName(nameId) : nullptr;
    Menu_DrawTextDefault(cell, name != nullptr ? name : "", 0, 3, 110, 16, 2, 0, 1, 2, kAlignLeft, 0);
    const std::uint32_t seconds = std::max<std::uint32_t>(e.seconds, 1);
    char text[96];
    const char* format = Text_GetName(5000150);
    // Whole hours and minutes with the seconds dropped: 5430 gives 1 and 30, and anything under a
    // minute gives 0 and 0.
    Text_FormatSafe(text, sizeof text, format != nullptr ? format : "", {seconds / 3600, seconds / 60 % 60});
    Menu_DrawTextDefault(cell, text, 110, 3, 93, 16, 2, 0, 1, 2, kAlignLeft, 0);
  }
};

// Opens a window sized to its background picture and sets that picture as the window's shape,
// which is why the standard frame is turned off. The opener is passed in as a Trade_OpenWindow
// instance for the wanted window type. A failed open is handed back as null.
void* GateOpenWith(const char* background, std::int32_t x, std::int32_t y, SceneObject* (*open)(const WindowLayout&)) {
  std::int32_t width = 380, height = 500;
  Menu_ShapeSize(background, &width, &height);
  SceneObject* w = open({.x = x, .y = y, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = Shape_LookupName(background);
  return w;
}

}  // namespace

const std::array<std::int32_t, kGateListLength>& Win_EightGates_List(std::int32_t list) {
  // A list number out of range gives the nearest list instead of reading past the table. The
  // returned row still contains its -1 fillers, so a caller has to stop at the first one.
  return kGateItems[std::clamp(list, 0, kGateLists - 1)];
}

EightGatesUiState& Win_EightGates_State() { return g_gates; }

void Win_EightGates_ResetState() {
  // The picker reset must follow the clearing: it writes the first item of each list, which
  // default values would not contain. The clock pointer lies outside this state and is kept.
  g_gates = EightGatesUiState{};
  Win_EightGates_ResetPickers();
}

// Returns each picker to its first option and stores the matching item. Call it after changing the
// kind or the selected gate, because the list of picker 3 follows that gate's level.
void Win_EightGates_ResetPickers() {
  for (std::int32_t p = 0; p < 4; ++p) {
    g_gates.option[p] = 0;
    g_gates.item[p] = std::max(0, kGateItems[GatePickerList(p)][0]);
  }
}

bool Win_EightGates_Choose(std::int32_t picker, std::int32_t index) {
  if (picker < 0 || picker > 3) return false;
  const std::int32_t list = GatePickerList(picker);
  // Checking against the list's length, not the array's, keeps the -1 fillers from being stored as
  // an item. A refused index leaves the earlier choice in place.
  if (index < 0 || index >= GateListLength(list)) return false;
  // option and item are written together: drawing uses the position, while most bag checks use the
  // item code.
  g_gates.option[picker] = index;
  g_gates.item[picker] = kGateItems[list][static_cast<std::size_t>(index)];
  return true;
}

// -1 stands both for an unopened gate and for a kind or gate out of range, so callers may pass
// selected = -1 or the kind after the last without a check of their own.
std::int32_t Win_EightGates_GateLevel(std::int32_t kind, std::int32_t gate) {
  if (kind < 1 || kind > kEightGatesKinds || gate < 0 || gate >= kEightGatesPerKind) return -1;
  return static_cast<std::int8_t>(World_GetEightGatesLevel(kind, gate));
}

// The weakest gate decides: one gate below 10 gives 0, all at 10 or more 1, all above 14 2, and
// all at 20 3. Seven gates at 20 and one at 12 are still tier 1.
std::int32_t Win_EightGates_Tier(std::int32_t kind) {
  bool all20 = true, allAbove14 = true;
  for (std::int32_t g = 0; g < kEightGatesPerKind; ++g) {
    const std::int32_t l = Win_EightGates_GateLevel(kind, g);
    if (l < 10) return 0;
    all20 = all20 && l >= 20;
    allAbove14 = allAbove14 && l > 14;
  }
  return all20 ? 3 : allAbove14 ? 2 : 1;
}

// Complete means every gate at level 15 or more; an unopened gate, at -1, fails the test too.
bool Win_EightGates_KindComplete(std::int32_t kind) {
  for (std::int32_t g = 0; g < kEightGatesPerKind; ++g)
    if (Win_EightGates_GateLevel(kind, g) <= 14) return false;
  return true;
}

std::int32_t Win_EightGates_ShownRate(std::int32_t level, bool bonusChosen) {
  // The cap applies before the bonus, so the result can reach 110; the detail window relies on
  // this when it subtracts the 10 again for its text.
  return std::min(Tbl_GetEightGatesSuccessRate(level), 100) + (bonusChosen ? 10 : 0);
}

std::array<std::uint8_t, 4> Win_EightGates_EncodeStageTimeRequest(std::uint32_t playerId) {
  std::array<std::uint8_t, 4> m{};
  GatePut32(m.data(), playerId);
  return m;
}

std::array<std::uint8_t, 10> Win_EightGates_EncodePick(std::int32_t kind, std::int32_t gate, std::int32_t slotPlusOne) {
  // Layout: kind in 2 bytes, gate index in 4, slot in 4. The slot keeps its low 16 bits, leaving
  // the upper two bytes of its field 0.
  std::array<std::uint8_t, 10> m{};
  GatePut16(m.data(), static_cast<std::uint32_t>(kind));
  GatePut32(m.data() + 2, static_cast<std::uint32_t>(gate));
  GatePut32(m.data() + 6, static_cast<std::uint32_t>(slotPlusOne) & 0xFFFF);
  return m;
}

std::array<std::uint8_t, 22> Win_EightGates_EncodeUpgrade(const EightGatesUpgrade& u) {
  // Layout: kind in 2 bytes, then five 4-byte fields for gate, level, main, bonus and extra slot,
  // at offsets 2, 6, 10, 14 and 18. The three slots keep their low 16 bits, and each counts from
  // 1.
  std::array<std::uint8_t, 22> m{};
  GatePut16(m.data(), static_cast<std::uint32_t>(u.kind));
  GatePut32(m.data() + 2, static_cast<std::uint32_t>(u.gate));
  GatePut32(m.data() + 6, static_cast<std::uint32_t>(u.level));
  GatePut32(m.data() + 10, static_cast<std::uint32_t>(u.mainSlot) & 0xFFFF);
  GatePut32(m.data() + 14, static_cast<std::uint32_t>(u.bonusSlot) & 0xFFFF);
  GatePut32(m.data() + 18, static_cast<std::uint32_t>(u.extraSlot) & 0xFFFF);
  return m;
}

std::array<std::uint8_t, 2> Win_EightGates_EncodeUseSpecialItem() { return {1, 0}; }

void Win_EightGates_RequestOpen() {
  const std::int32_t kind = g_gates.kind;
  // The lowest unopened gate is asked for, whatever gate is selected: with gates 0 and 1 open the
  // request names gate 2. When all eight are open nothing is sent and no message appears.
  std::int32_t gate = -1;
  for (std::int32_t g = 0; g < kEightGatesPerKind && gate < 0; ++g)
    if (Win_EightGates_GateLevel(kind, g) == -1) gate = g;
  if (gate < 0) return;
  const std::int32_t slot = BagSlotOrRefuse(g_gates.item[0]);
  if (slot == 0) return;
  const auto m = Win_EightGates_EncodePick(kind, gate, slot);
  Trade_SendRequest(kMsgEightGatesPick, m.data(), static_cast<int>(m.size()));
}

void Win_EightGates_RequestUpgrade() {
  const std::int64_t now = g_gateClock();
  // At most one upgrade request per clock second. The time is noted at the very end, after
  // sending, so a refusal for money, merit or a missing item does not block a corrected attempt in
  // the same second.
  if (g_gates.lastUpgrade == now) return;
  const std::int32_t kind = g_gates.kind, gate = g_gates.selected;
  const EightGatesNeedRecord* need = Tbl_GetEightGatesNeedRecord(kind);
  if (need == nullptr || gate < 0 || gate >= kEightGatesPerKind) return;
  const std::int32_t level = Win_EightGates_GateLevel(kind, gate);
  // Compared as unsigned, since the money is a full 32-bit amount; the merit check below is
  // signed.
  if (World_GetPlayerMoney() < static_cast<std::uint32_t>(need->money)) {
    Trade_ShowSystemText(5000395, {static_cast<std::uint32_t>(need->money)});
    return;
  }
  if (World_GetPlayerMerit() < static_cast<std::int32_t>(need->exp)) {
    Trade_ShowSystemText(5000396, {static_cast<std::int32_t>(need->exp)});
    return;
  }
  if (level >= 20) {
    Win_Chat_ShowSystemMessageId(5000404);
    return;
  }
  const auto& mainList = kGateItems[level < 10 ? kGateListD : kGateListE];
  // The main item is worked out afresh from the present level and not taken from item[3]. An
  // answer that lifts the gate from 9 to 10 swaps the list while the window is open, and the
  // stored item would still come from the old one, whereas the picker already shows the new.
  const std::int32_t mainItem = mainList[static_cast<std::size_t>(std::clamp(g_gates.option[3], 0, kGateListLength - 1))];
  EightGatesUpgrade u{.kind = kind, .gate = gate, .level = level};
  if (level < 15) {
    // Item 0 means none was chosen and leaves the slot at its default. For a chosen item, a slot
    // of 0 means the bag lacks it and the refusal text has been shown, so the request ends here.
    if (g_gates.item[2] != 0 && (u.extraSlot = BagSlotOrRefuse(g_gates.item[2])) == 0) return;
  } else {
    // From level 15 the extra picker is locked and no bag check is made for it; the field then
    // carries a fixed 1.
    u.extraSlot = 1;
  }
  if (g_gates.item[1] != 0 && (u.bonusSlot = BagSlotOrRefuse(g_gates.item[1])) == 0) return;
  // Unlike the other two items this one is required. It is checked last, so when several are
  // missing the player is told about the extra or bonus item first.
  if (mainItem <= 0 || (u.mainSlot = BagSlotOrRefuse(mainItem)) == 0) return;
  const auto m = Win_EightGates_EncodeUpgrade(u);
  Trade_SendRequest(kMsgEightGatesUpgrade, m.data(), static_cast<int>(m.size()));
  g_gates.lastUpgrade = now;
}

void Win_EightGates_SetClock(EightGatesClock clock) { g_gateClock = clock != nullptr ? clock : &WallSecond; }

void Win_EightGates_NextKind() {
  const std::int32_t kind = g_gates.kind;
  // The next kind is open when all gates of this one are at 15 or more, or when its own first gate
  // is already opened. The test for the last kind comes first and ends the condition there.
  if (kind >= kEightGatesKinds ||
      (!Win_EightGates_KindComplete(kind) && Win_EightGates_GateLevel(kind + 1, 0) == -1)) {
    Win_Chat_ShowSystemMessageId(5000407);
    return;
  }
  // The detail window is closed before the kind changes, as it would otherwise go on showing a
  // gate of the other kind. Stepping back does the same.
  Menu_Close(kMenuEightGatesSetB);
  g_gates.kind = kind + 1;
  g_gates.chosenGate = 0;
}

void Win_EightGates_PreviousKind() {
  // Going back needs no level check, only a kind above 1; at the first kind the press does
  // nothing.
  if (g_gates.kind < 2) return;
  Menu_Close(kMenuEightGatesSetB);
  --g_gates.kind;
  g_gates.chosenGate = 0;
}

int Win_StageTimes_OnData(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length <= 0) return 0;
  // Whole entries only, and never more than the list holds.
  const std::int32_t entries = std::min(length / 8, kStageTimeEntries);
  // A payload of 20 bytes holds two whole entries, so 16 bytes are decoded and the last 4 ignored.
  // Entries beyond those received keep their values, which is why the window's opener clears the
  // list before asking.
  TradeDecoder d(payload, length, entries * 8);
  for (std::int32_t k = 0; k < entries; ++k) {
    g_gates.stages[k].stage = d.U32();
    g_gates.stages[k].seconds = d.U32();
  }
  return 0;
}

int Win_EightGates_OnState(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::int32_t kind = 0;
  // The result is ignored on purpose of the reply to the protocol: a payload that cannot be read
  // changes nothing and the return value stays 0.
  StoreGateState(payload, length, &kind);
  return 0;
}

int Win_EightGates_OnResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::int32_t kind = 0;
  if (!StoreGateState(payload, length, &kind)) return 0;
  if (kind >= 1 && kind < kEightGatesKinds && Win_EightGates_KindComplete(kind) &&
      Win_EightGates_GateLevel(g_gates.kind + 1, 0) == -1) {
    // The text number follows the kind, 5000473 for kind 1. The last kind is excluded above
    // because no further one follows it.
    const char* text = Text_GetName(5000472 + kind);
    Win_Chat_AddLine(0, nullptr, text != nullptr ? text : "", 63187);
  }
  return 0;
}

int Win_EightGates_OnTimer(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 5, false)) return 0;
  TradeDecoder d(payload, length, 5);
  const std::uint8_t flag = d.U8();
  const std::uint32_t seconds = d.U32();
  if (!d.ok()) return 0;
  // Flag and seconds are stored before the range test below, so the ring's countdown follows
  // messages with more than 300 seconds left as well.
  World_SetEightGatesFlag(flag);
  World_SetEightGatesSeconds(seconds);
  if (seconds < 1 || seconds > 300) return 0;
  // In the last five minutes, holding either opening item sends the use request and ends here, so
  // the reminder below is for players without one. The search is repeated for each such message.
  for (std::int32_t item : kOpeningItems) {
    if (Win_Bag_FindItemSlot(item) >= 0) {
      const auto m = Win_EightGates_EncodeUseSpecialItem();
      Trade_SendRequest(kMsgUseSpecialItem, m.data(), static_cast<int>(m.size()));
      return 0;
    }
  }
  // The reminder appears on whole minutes: 300 seconds gives 5 and 60 gives 1, while 90 gives
  // none.
  if (seconds % 60 == 0) Trade_ShowSystemText(5000425, {seconds / 60});
  return 0;
}

void* Win_EightPiece100_Open(void*) {
  // The ring starts at kind 1 on each opening, and the pickers are reset before the window exists
  // so that its first frame shows valid items.
  g_gates.kind = 1;
  Win_EightGates_ResetPickers();
  return GateOpenWith("Shape\\Menu\\001oh_2-1.SHP", 63, 45, &Trade_OpenWindow<EightGatesRing>);
}

void* Win_EightPiece101_Open(void*) {
  // Kind and gate are left as they are; the ring sets them before it opens this window.
  return GateOpenWith("Shape\\Menu\\board_oh1.SHP", 450, 73, &Trade_OpenWindow<EightGatesDetail>);
}

void* Win_EightGates_Open(void*) {
  void* w = GateOpenWith("Shape\\Menu\\011Frm.SHP", 600, 50, &Trade_OpenWindow<StageTimesWindow>);
  if (w == nullptr) return nullptr;
  // Cleared only once the window is open and before the request goes out, so old rows are not
  // shown while the answer is on its way and a failed open sends nothing.
  std::fill(std::begin(g_gates.stages), std::end(g_gates.stages), StageTimeEntry{});
  const auto m = Win_EightGates_EncodeStageTimeRequest(static_cast<std::uint32_t>(World_GetPlayerId()));
  World_SendRequest(kMsgStageTimeRequest, m.data(), static_cast<int>(m.size()), 0);
  return w;
}

void Win_EightGates_RegisterWindows() {
  // Ties the three menu numbers to their openers; the ring opens the detail window by its number
  // and not by calling the opener.
  Menu_SetWindowFunctions(kMenuStageTimes, &Win_EightGates_Open, nullptr);
  Menu_SetWindowFunctions(kMenuEightGatesSet, &Win_EightPiece100_Open, nullptr);
  Menu_SetWindowFunctions(kMenuEightGatesSetB, &Win_EightPiece101_Open, nullptr);
}


std::string Win_EightGates_SetTooltip(std::int32_t kind) {
  const char* head = Text_GetName(5000400);
  std::string tip = head != nullptr ? head : "";
  for (std::int32_t k = 1; k <= 3; ++k) {
    // Each kind has three set records in a row: kind 1 uses 1..3 and kind 2 uses 4..6. A missing
    // record is skipped and the others still show.
    const EightGatesSetRecord* r = Tbl_GetEightGatesSetRecord(3 * (kind - 1) + k);
    if (r == nullptr) continue;
    char line[128];
    const char* level = Text_GetName(5000401);
    Text_FormatSafe(line, sizeof line, level != nullptr ? level : "", {static_cast<std::int32_t>(r->level)});
    tip += '#';
    tip += line;
    if (r->newExp != 0) {
      const char* exp = Text_GetName(5000402);
      Text_FormatSafe(line, sizeof line, exp != nullptr ? exp : "", {static_cast<std::int32_t>(r->newExp)});
      tip += '#';
      tip += line;
    }
    for (const BonusPair16& pair : r->pairs) {
      const std::int32_t pairKind = pair.kind, value = pair.value;
      if (pairKind == 0) break;
      // A fresh string for each bonus: AppendLine puts no "#" before a line in an empty text, so
      // the one added below is the single break. The ring counts these breaks to size the tip box.
      std::string bonus;
      Win_SetEffect_AppendLine(bonus, pairKind, value);
      tip += '#';
      tip += bonus;
    }
  }
  return tip;
}
