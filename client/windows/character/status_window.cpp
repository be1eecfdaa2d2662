// The character status window, menu 2 (see status_window.h).

#include "client/windows/character/status_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/widgets.h"
#include "client/pregame/login_server_list.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/rules.h"
#include "client/tables/small_rules.h"
#include "client/windows/character/equip_slots.h"
#include "client/windows/character/portraits.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows the player's record as a menu window, read afresh on every draw, and turns its buttons
// into pending points, requests and other menus. The pending points live outside the window in
// Win_Base_PendingPoints: Win_Base_PointStep changes them, Refresh sets the plus and minus buttons
// from them, Draw previews them and Win_Base_Confirm sends them. A pressed button reaches
// OnPressed by its id, while OnFrame adds the steps of a button held down. Rebirth takes two
// stages: Win_Base_AskRebirth checks and opens a box, and OnRebirthAnswer checks again before it
// sends. A static object registers Win_Base_Open at program start.
constexpr const char* kBaseSprite = "Shape\\Menu\\032base.SHP";
constexpr std::int32_t kFallbackWidth = 540, kFallbackHeight = 560;
constexpr std::uint32_t kAutoPointsOption = 0x4000;
constexpr std::int32_t kBagSlots = 200;
// With these values a held button steps at frames 20, 40 and so on up to 140, turns fast at frame
// 160 without a step, and then steps at 165, 170 and so on.
constexpr std::int32_t kSlowFrames = 20, kSlowSteps = 7, kFastFrames = 5;
// Byte offsets from the start of the own record, two bytes each through OwnWord. They hold only
// while that record keeps its layout.
constexpr std::size_t kValue1689 = 1689, kValue1664 = 1664;

struct SlotPlace {
  std::int32_t kind, x, y;
};
// Kind 14 has no entry here, and kind 13 lies at 3445, 2370, far beyond the fallback size of 540
// by 560. Build skips the quiver's entry when the skill table gives no value for it.
constexpr SlotPlace kSlotPlaces[] = {
    {0, 422, 285},  {1, 422, 323},  {2, 290, 285},  {3, 290, 323},  {4, 356, 205},  {5, 356, 251},
    {6, 356, 415},  {7, 309, 229},  {8, 402, 229},  {9, 356, 289},  {10, 306, 381}, {11, 402, 381},
    {12, 356, 461}, {13, 3445, 2370}, {15, 306, 436}, {16, 402, 436}, {17, 356, 330}, {18, 356, 369},
};

// How long one point button has been held: frames counts since the press or since the change to
// fast, steps counts the slow steps given so far.
struct Repeat {
  std::int32_t frames = 0, steps = 0;
  bool fast = false;
};

// Sums the pending points of the rows other than `except`. Rows count from 1, so 0 leaves none out
// and gives the full total.
std::int32_t PendingSum(std::int32_t except) {
  std::int32_t sum = 0;
  for (std::int32_t r = 1; r <= 6; ++r)
    if (r != except) sum += Win_Base_PendingPoints()[r - 1];
  return sum;
}
std::int32_t Unspent() { return World_GetPlayerFreePoints(); }
// Each point pending on another row lifts this row's limit by two. With base 30 and limit 30 there
// is no room (30 < 30), but one point pending elsewhere makes it 30 < 32, and two points fit. The
// row's own points do not lift its limit.
bool PlusRoom(std::int32_t row) {
  return Win_Base_RowBase(row) + Win_Base_PendingPoints()[row - 1] < Win_Base_RowLimit(row) + 2 * PendingSum(row);
}
std::int32_t OwnWord(std::size_t at) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  // Reads an unsigned little-endian word byte by byte, so `at` needs no alignment. Nothing checks
  // `at` against the record's size; the callers pass fixed offsets.
  const auto* p = reinterpret_cast<const std::uint8_t*>(&gs->own) + at;
  return p[0] | p[1] << 8;
}

// The bag slot holding `item` (0..199), -1 when none.
std::int32_t BagSlotOf(std::int32_t item) {
  // The first match wins when several slots hold the item. Both callers rule out item 0 first, as
  // it means that the rebirth takes no item.
  for (std::int32_t i = 0; i < kBagSlots; ++i) {
    const CarriedItem* c = World_GetBagSlot(i);
    if (c != nullptr && (c->raw[carried::kCode] | c->raw[carried::kCode + 1] << 8) == item) return i;
  }
  return -1;
}

// The format must hold exactly one %lld. The buffer of 32 has room for any 64-bit number, which
// needs at most 20 characters with its sign, plus the leading plus sign Draw may ask for.
std::string Format(const char* format, std::int64_t a) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<long long>(a));
  return text;
}

struct StatusWindow : TradeWindow {
  StatusWindow() : TradeWindow({.drag = true}) {}
  PortraitSlot* portrait = nullptr;
  SceneObject* plus[6] = {};
  SceneObject* minus[6] = {};
  SceneObject* rebirth = nullptr;
  // Indexes 0 to 5 belong to the plus buttons and 6 to 11 to the minus buttons, the same order in
  // OnFrame and RepeatOf.
  Repeat repeats[12];

  // The confirm and reset buttons' captions as the kit draws them (black, red while hot, white
  // while they take no input), the hot red over a black copy one pixel down and right: the
  // buttons' faces are pale under the black caption, where the red alone does not read.
  static void CaptionEvent(SceneObject* button, std::int32_t event, std::int32_t id) {
    const char* text = Menu_GetCaption(button);
    // Only the drawing of a real caption is handled here. Other events must go on to
    // Menu_StorePressedId, or a press on confirm or reset would get lost.
    if (event != ElementEvent_Draw || text == nullptr || text[0] == 0) {
      Menu_StorePressedId(button, event, id);
      return;
    }
    const bool takesInput = Obj_IsActive(button) != 0;
    const bool hot = takesInput && Menu_IsHot(button) != 0;
    const bool low = Menu_IsPressedOrInactive(button) != 0;
    const std::int32_t x = button->collideX1, y = button->collideY1 + (low ? 2 : 0);
    const std::int32_t w = button->collideX2 - button->collideX1, h = button->collideY2 - button->collideY1;
    // The black copy has to be queued before the red text, so that the red lies over it.
    if (hot) Menu_DrawText(button, text, x + 1, y + 1, w, h, 1, 0, 9, 1, 1, 0, low ? 8 : 16);
    Menu_DrawText(button, text, x, y, w, h, 1, 0, !takesInput ? 1u : hot ? 2u : 9u, 1, 1, 0, low ? 8 : 16);
  }

  SceneObject* AddSprite(WindowRef& w, std::int32_t id, const char* file, std::int32_t x, std::int32_t y,
                         std::int32_t frames, std::int32_t width = 0, std::int32_t height = 0, std::int32_t textId = 0) {
    const ShapeId shape = Shape_LookupName(file);
    return w.Add({.x = x, .y = y, .width = width, .height = height, .id = id, .shape = shape, .frames = frames,
                  .callback = textId != 0 ? &CaptionEvent : nullptr, .soundId = 4, .textId = textId});
  }

  void Build(WindowRef& w) override {
    if (const GameState* gs = State_GetGameState()) portrait = Win_Face_GetPortraitShape(Login_GetServerId(), &gs->own);
    // The quiver slot depends on a value read from the skill table while the window is built, so a
    // later change of that value shows only when the window is built again.
    const bool quiver = Tbl_GetMagic289Value(World_GetSkillTable()) != 0;
    for (const SlotPlace& p : kSlotPlaces) {
      if (p.kind == kQuiverKind && !quiver) continue;
      Win_Base_AddEquipSlot(w, p.kind, p.x, p.y);
    }
    // The dress-up button takes its id from the range of the equipment slots, so OnPressed,
    // DrawTips and ToggleDressUp find it under kEquipSlotIdBase + kDressUpKind.
    AddSprite(w, kEquipSlotIdBase + kDressUpKind, "Shape\\Menu\\base_dressup_01.SHP", 428, 481, 2, 52, 52);
    AddSprite(w, kStatusAbility, "Shape\\Menu\\base_abilitynew_01.SHP", 39, 482, 4, 52, 52);
    for (std::int32_t r = 1; r <= 6; ++r) {
      // Rows are 24 pixels apart: row 1 stands at 281 and row 6 at 401. Draw puts the row's texts
      // two pixels lower with the same step, so both must change together.
      const std::int32_t y = 281 + 24 * (r - 1);
      plus[r - 1] = AddSprite(w, kStatusPlusFirst + r - 1, "Shape\\Menu\\base_plus_01.SHP", 237, y, 1);
      minus[r - 1] = AddSprite(w, kStatusMinusFirst + r - 1, "Shape\\Menu\\base_minus_01.SHP", 99, y, 1);
    }
    // Needs the twelve buttons made above, as it enables or disables each of them by the points
    // left.
    Refresh(*this);
    if (Unspent() > 0) {
      AddSprite(w, kStatusConfirm, "Shape\\Menu\\base_reset_01.SHP", 68, 432, 1, 0, 0, 16);
      AddSprite(w, kStatusReset, "Shape\\Menu\\base_reset_01.SHP", 200, 432, 1, 0, 0, 17);
    }
    // An element without a picture (shape -1). It only gives DrawTips an area to test the mouse
    // against; Draw paints the portrait itself.
    w.Add({.x = 60, .y = 68, .width = 51, .height = 59, .id = kStatusPortrait, .shape = -1});
    rebirth = AddSprite(w, kStatusRebirth, "Shape\\Menu\\btnRebirth_02.SHP", 58, 136, 1);
    AddSprite(w, kStatusClose, "Shape\\Menu\\btn06_1.SHP", 497, 34, 1, 18, 18);
  }

  // Static and given the window, so that Win_Base_RefreshPointButtons can run it from outside on
  // the open window.
  static void Refresh(StatusWindow& s) {
    const std::int32_t unspent = Unspent();
    if (unspent <= 0) {
      for (std::int32_t i = 0; i < 6; ++i) {
        Menu_EnableElement(s.plus[i], 0);
        Menu_EnableElement(s.minus[i], 0);
      }
      return;
    }
    // With 5 unspent points and 5 pending, every plus goes off whatever room its row has, while
    // the minus of each row with pending points stays on.
    const bool allSpent = PendingSum(0) >= unspent;
    for (std::int32_t r = 1; r <= 6; ++r) {
      Menu_EnableElement(s.plus[r - 1], !allSpent && PlusRoom(r) ? 1 : 0);
      Menu_EnableElement(s.minus[r - 1], Win_Base_PendingPoints()[r - 1] > 0 ? 1 : 0);
    }
  }

  void Draw(WindowRef& w) override {
    const std::int32_t wx = w.x(), wy = w.y(), plane = w.object()->plane;
    w.Text(Text_GetName(20008), 175, 7, 185, 28, 1, 9);
    Win_Face_DrawPortrait(portrait, wx + 59, wy + 74, 0, 0, plane);
    std::int32_t item = 0;
    const bool reborn = Win_Base_RebirthPossible(&item);
    // Lays a second picture over the portrait while a rebirth is possible, its strength following
    // the pulse level.
    if (reborn) {
      Menu_QueueShape(Shape_GetData(Shape_LookupName("Shape\\Menu\\btnRebirth_01.SHP")), 0x24000000u, wx + 59, wy + 74,
                      plane, 0, 0, 0, 0, static_cast<std::uint32_t>(Win_Util_PulseLevel()));
    }
    auto left = [&](const char* t, std::int32_t x, std::int32_t y, std::int32_t width, std::uint32_t c = 1) {
      w.Text(t, x, y, width, 16, 1, c, kAlignLeft);
    };
    auto centre = [&](const char* t, std::int32_t x, std::int32_t y, std::int32_t width, std::uint32_t c = 1) {
      w.Text(t, x, y, width, 16, 1, c, kAlignCentre);
    };
    left(Text_GetName(20609), 124, 80, 40);
    centre(World_GetPlayerForceName(), 141, 80, 86);
    left(Text_GetName(20610), 216, 80, 40);
    centre(World_GetJobName(World_GetPlayerJob(), World_GetPlayerRebirths()), 243, 80, 86);
    left(Text_GetName(5000119), 332, 80, 80);
    left(Format("%lld", World_GetPlayerRebirths()).c_str(), 422, 80, 40);
    left(Text_GetName(20611), 124, 108, 40);
    left(Format("%lld", World_GetPlayerLevel()).c_str(), 175, 108, 38);
    // The casts to unsigned keep large experience values positive: a value held as -1294967296
    // prints as 3000000000.
    const std::string exp = Format("%lld", static_cast<std::uint32_t>(World_GetPlayerExp())) + "/" +
                            Format("%lld", static_cast<std::uint32_t>(World_GetPlayerNextExp()));
    w.Text(exp.c_str(), 282, 108, 164, 16, 1, 1, kAlignRight);
    left(Text_GetName(20612), 124, 136, 40);
    centre(Format("%lld", World_GetPlayerMerit()).c_str(), 184, 136, 86);
    left(Text_GetName(20613), 299, 136, 40);
    centre(Format("%lld", OwnWord(kValue1689)).c_str(), 364, 136, 86);
    const std::int32_t* pending = Win_Base_PendingPoints();
    const std::int32_t job = World_GetPlayerJob();
    // Points pending on row 5 raise the shown maximum of health by this factor, those on row 4 the
    // maximum of mana by the next one. For job 1, 5 points on row 5 turn a maximum of 1000 into
    // 1050. The current values stay as the record has them.
    const std::int32_t hpFactor = job == 1 ? 10 : job == 2 || job == 5 ? 9 : 8;
    const std::int32_t mpFactor = job == 1 ? 3 : job == 2 || job == 5 ? 6 : 8;
    left(Text_GetName(20614), 54, 205, 40);
    const bool hpRaised = pending[4] > 0, mpRaised = pending[3] > 0;
    centre((Format("%lld", World_GetPlayerHp()) + "/" +
            Format("%lld", World_GetPlayerMaxHp() + (hpRaised ? pending[4] * hpFactor : 0))).c_str(),
           94, 205, 150, hpRaised ? 3 : 1);
    left(Text_GetName(20615), 54, 228, 40);
    centre((Format("%lld", World_GetPlayerMp()) + "/" +
            Format("%lld", World_GetPlayerMaxMp() + (mpRaised ? pending[3] * mpFactor : 0))).c_str(),
           94, 228, 150, mpRaised ? 3 : 1);
    left(Text_GetName(20616), 54, 252, 40);
    centre(Format("%lld", OwnWord(kValue1664)).c_str(), 94, 252, 150);
    std::uint32_t lastColour = 1;
    for (std::int32_t r = 1; r <= 6; ++r) {
      const std::int32_t y = 283 + 24 * (r - 1);
      left(Text_GetName(kAttributeRows[r - 1].labelText), 54, y, 40);
      const std::int32_t base = Win_Base_RowBase(r);
      // Colour 2 marks a base that has reached its limit. Pending points override it with colour
      // 3, and the number then includes them.
      std::uint32_t colour = base < Win_Base_RowLimit(r) ? 1 : 2;
      std::int32_t shown = base;
      if (pending[r - 1] > 0) {
        shown += pending[r - 1];
        colour = 3;
      }
      centre(Format("%lld", shown).c_str(), 138, y, 40, colour);
      // After the loop this holds row 6's colour, which the unspent count below takes when nothing
      // is pending; in that case it can only be 1 or 2.
      lastColour = colour;
      const std::int32_t bonus = Win_Base_RowBonus(r);
      // A negative bonus brings its own minus sign, so only a positive one needs the plus in the
      // format. A bonus of 0 draws nothing.
      if (bonus != 0) centre(Format(bonus > 0 ? "+%lld" : "%lld", bonus).c_str(), 184, y, 40);
    }
    left(Text_GetName(20623), 128, 508, 80);
    const std::int32_t spent = PendingSum(0);
    // Shows what would be left after confirming: 10 unspent with 3 pending reads 7, in colour 2.
    centre(Format("%lld", spent > 0 ? Unspent() - spent : Unspent()).c_str(), 209, 508, 39, spent > 0 ? 2 : lastColour);
    // The dress-up button's picture carries no word: its name stands under it.
    centre(Text_GetName(21096), 428, 535, 52);
    // Set on each draw, so the button follows the player's level and rebirths while the window
    // stays open.
    Menu_EnableElement(rebirth, reborn ? 1 : 0);
    DrawTips(w);
  }

  void DrawTips(WindowRef& w) {
    for (std::int32_t i = 0; i < 6; ++i) {
      for (SceneObject* b : {plus[i], minus[i]}) {
        if (b == nullptr || !Menu_IsMouseOverElement(b)) continue;
        const std::int32_t width = b->collideX2 - b->collideX1;
        // A lower row's tip covers the whole row above it; the line above the first row (體力) stands
        // further up, and the same tip cut it through its words' feet: that tip sits 4 pixels lower.
        const std::int32_t y = b->y - (i == 0 ? 3 : 7);
        Hud_ShowTextLines(b->x, y, width > 0 ? width : 16, Text_GetName(kAttributeRows[i].tipText));
      }
    }
    if (SceneObject* p = w.Find(kStatusPortrait); p != nullptr && Menu_IsMouseOverElement(p))
      Hud_ShowTextIdBlock(w.x() + 191, w.y() + 81, 0, 5000122, {});
    if (SceneObject* d = w.Find(kEquipSlotIdBase + kDressUpKind); d != nullptr && Menu_IsMouseOverElement(d))
      Hud_ShowTextIdAbove(d->x, d->y - 4, 34, 21096);
    if (SceneObject* a = w.Find(kStatusAbility); a != nullptr && Menu_IsMouseOverElement(a))
      Hud_ShowTextIdAbove(a->x + 14, a->y - 4, 34, 20008);
  }

  // Held point buttons repeat: every 20th frame seven times, then every 5th.
  void OnFrame(WindowRef&) override {
    // Runs before the repeats, so the buttons' states match the points as this frame begins.
    // Win_Base_PointStep still checks each step itself, because a step in the loop can use up the
    // last point.
    Refresh(*this);
    for (std::int32_t i = 0; i < 12; ++i) {
      SceneObject* b = i < 6 ? plus[i] : minus[i - 6];
      Repeat& r = repeats[i];
      // Moving off a held button pauses its repeat and keeps its counts; OnPressed is what clears
      // them.
      if (b == nullptr || Menu_IsPressed(b) == 0 || !Menu_IsMouseOverElement(b)) continue;
      const std::int32_t id = ElementView(b).id();
      ++r.frames;
      if (!r.fast) {
        if (r.frames % kSlowFrames != 0) continue;
        if (r.steps < kSlowSteps) {
          ++r.steps;
          Win_Base_PointStep(id);
        } else {
          r.fast = true;
          r.frames = 0;
        }
      } else if (r.frames % kFastFrames == 0) {
        Win_Base_PointStep(id);
      }
    }
  }

  // The right button over an equipment slot takes its item off; elsewhere it closes the window
  // as Esc does.
  bool OnKey(WindowRef& w) override {
    // Answering true keeps the window open; the taking off is not done here. Find gives null for a
    // kind without a slot, such as a quiver that Build left out.
    for (std::int32_t kind = 0; kind <= 18; ++kind) {
      SceneObject* slot = w.Find(kEquipSlotIdBase + kind);
      if (slot != nullptr && Menu_IsMouseOverElement(slot)) return true;
    }
    // The wawa panels fastened to the window take the second button for their slots.
    for (const std::int32_t panel : {kMenuWawaEnhance, kMenuWawaSlots})
      if (SceneObject* p = Menu_Get(panel); p != nullptr && Menu_IsMouseOverElement(p)) return true;
    return false;
  }

  // Maps ids 11 to 16 to 0 to 5 and ids 31 to 36 to 6 to 11. Null tells OnPressed that the id is
  // no point button.
  Repeat* RepeatOf(std::int32_t id) {
    if (id >= kStatusPlusFirst && id < kStatusPlusFirst + 6) return &repeats[id - kStatusPlusFirst];
    if (id >= kStatusMinusFirst && id < kStatusMinusFirst + 6) return &repeats[6 + id - kStatusMinusFirst];
    return nullptr;
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (Repeat* r = RepeatOf(id)) {
      // A short press gets its single step here. Once the fast repeat has begun, the press adds
      // none, so a long hold does not end with an extra point. The counts are then cleared for the
      // next hold.
      if (!r->fast) Win_Base_PointStep(id);
      *r = Repeat{};
      return;
    }
    switch (id) {
      case kStatusConfirm: Win_Base_Confirm(); break;
      case kStatusReset: Win_Base_ClearPendingPoints(); break;
      case kStatusRebirth: Win_Base_AskRebirth(); break;
      case kStatusAbility:
        if (Menu_Get(kMenuAbilityDetails) != nullptr) Menu_Close(kMenuAbilityDetails); else Menu_Open(kMenuAbilityDetails, nullptr);
        break;
      case kEquipSlotIdBase + kDressUpKind: ToggleDressUp(w); break;
      case kStatusClose: w.Close(); break;
      default: break;
    }
  }

  static void ToggleDressUp(WindowRef& w) {
    SceneObject* button = w.Find(kEquipSlotIdBase + kDressUpKind);
    const char* sprite = "Shape\\Menu\\base_dressup_01.SHP";
    // The enhance panel alone decides the direction, and the two panels open and close as a pair.
    if (Menu_Get(kMenuWawaEnhance) != nullptr) {
      Menu_Close(kMenuWawaEnhance);
      Menu_Close(kMenuWawaSlots);
    } else {
      Menu_Open(kMenuWawaSlots, nullptr);
      Menu_Open(kMenuWawaEnhance, nullptr);
      // Asks the registry again, so the button shows its open picture only if the panel really
      // came up.
      if (Menu_Get(kMenuWawaEnhance) != nullptr) sprite = "Shape\\Menu\\base_dressup_03.SHP";
    }
    if (button != nullptr) button->shapeId = button->firstShapeId = Shape_LookupName(sprite);
  }

  void OnDestroy(WindowRef&) override {
    // Gives back the portrait that Build took from Win_Face_GetPortraitShape. The pointer is
    // cleared so that no later use sees the released slot.
    Win_Face_ReleasePortrait(portrait);
    portrait = nullptr;
  }
};

StatusWindow* OpenStatus() {
  SceneObject* w = Menu_Get(kMenuCharacterStatus);
  // The cast gives null when the window behind menu 2 is of another type, so callers test the
  // answer for both cases.
  return w != nullptr ? dynamic_cast<StatusWindow*>(Trade_GetWindow(w)) : nullptr;
}

void OnRebirthAnswer(void*, std::int32_t button) {
  if (button != kMsgBoxOk) return;
  std::int32_t item = 0;
  // Asked again because the record can change while the box is open; this also fetches the item
  // anew.
  if (!Win_Base_RebirthPossible(&item)) return;
  // Starts as all zeros and is sent that way when the rebirth takes no item. The item, its uid,
  // its slot and the character id are filled in only together.
  MsgRebirth m{};
  if (item != 0) {
    const std::int32_t slot = BagSlotOf(item);
    if (slot < 0) return;  // the item left the bag meanwhile
    m.item = static_cast<std::uint16_t>(item);
    if (const std::uint8_t* uid = World_GetItemUid(1, slot)) std::memcpy(m.uid, uid, 8);
    m.bagSlot = static_cast<std::uint32_t>(slot);
    m.characterId = static_cast<std::uint32_t>(World_GetPlayerCharId());
  }
  Win_Base_SendRebirth(m);
}

}  // namespace

bool Win_Base_RebirthPossible(std::int32_t* item) {
  std::int32_t named = 0;
  // The rule table is asked only with a game state present. The item is written as 0 when no
  // rebirth is possible, so a caller never reads an old value, and `item` itself may be null.
  const bool possible = State_GetGameState() != nullptr &&
                        Tbl_GetRebirthRule(World_GetPlayerLevel(), World_GetPlayerRebirths(), &named) != 0;
  if (item != nullptr) *item = possible ? named : 0;
  return possible;
}

bool Win_Base_PointStep(std::int32_t id) {
  std::int32_t* pending = Win_Base_PendingPoints();
  if (id >= kStatusPlusFirst && id < kStatusPlusFirst + 6) {
    const std::int32_t row = id - kStatusPlusFirst + 1;
    // Both limits apply to each step: the total must stay within the unspent points, and the row
    // must have room. The disabled state of the button is not relied on, as held buttons come here
    // too.
    if (PendingSum(0) >= Unspent() || !PlusRoom(row)) return false;
    ++pending[row - 1];
    return true;
  }
  if (id >= kStatusMinusFirst && id < kStatusMinusFirst + 6) {
    const std::int32_t row = id - kStatusMinusFirst + 1;
    // Keeps a row's pending points from falling below 0, which matters because Win_Base_Confirm
    // narrows them to unsigned 16 bits.
    if (pending[row - 1] <= 0) return false;
    --pending[row - 1];
    return true;
  }
  return false;
}

void Win_Base_Confirm() {
  // While the assistant's automatic points are on, nothing is sent and the pending points stay.
  if (g_UpperHooks.assistOptionOn(kAutoPointsOption) != 0) {
    Win_Chat_ShowColouredMessage(os::Big5("請先取消內挂自動加點!").c_str(), 1);
    return;
  }
  MsgStatPoints m{};
  for (std::int32_t i = 0; i < 6; ++i) m.points[i] = static_cast<std::uint16_t>(Win_Base_PendingPoints()[i]);
  m.one = 1;
  // Sending does not clear the pending points here; until something else clears them, Draw goes on
  // showing them.
  Win_Base_SendStatPoints(m);
}

void Win_Base_AskRebirth() {
  std::int32_t item = 0;
  if (!Win_Base_RebirthPossible(&item)) return;
  // A missing item ends in a plain box without a callback, so no request can follow from it.
  if (item != 0 && BagSlotOf(item) < 0) {
    Dlg_ShowMessage(MsgBox_Ok, 1, Text_GetName(5000248), nullptr, nullptr, kMenuCharacterStatus);
    return;
  }
  Dlg_ShowMessage(MsgBox_OkCancel, 1, Text_GetName(5000121), nullptr, &OnRebirthAnswer, kMenuCharacterStatus);
}

void Win_Base_RefreshPointButtons() {
  if (StatusWindow* s = OpenStatus()) StatusWindow::Refresh(*s);
}

std::int16_t* Win_Base_MakeShortPair(std::int16_t* pair, std::int16_t first, std::int16_t second) {
  pair[0] = first;
  pair[1] = second;
  return pair;
}

void* Win_Base_Open(void*) {
  std::int32_t width = kFallbackWidth, height = kFallbackHeight;
  // The size comes from the background picture; the fallback values are the starting ones.
  Menu_ShapeSize(kBaseSprite, &width, &height);
  const WindowLayout layout{.x = 45, .y = 45, .width = width, .height = height, .plane = 396, .framed = false};
  SceneObject* w = Trade_OpenWindow<StatusWindow>(layout);
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName(kBaseSprite);
  return w;
}

void Win_Base_RegisterWindows() { Menu_SetWindowFunctions(kMenuCharacterStatus, &Win_Base_Open, nullptr); }

namespace {
// Menu 2 opens the status window from the start of every program that links the client's
// handlers (the record messages refresh it, so they bring this file along).
struct StatusWindowRegistrar {
  // Runs during static initialisation, whose order between source files C++ leaves open. The
  // registration must therefore not depend on another file's global that is set up at run time.
  StatusWindowRegistrar() { Win_Base_RegisterWindows(); }
};
const StatusWindowRegistrar g_statusWindowRegistrar;
}  // namespace
