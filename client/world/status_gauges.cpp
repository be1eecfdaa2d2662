// The status bar's gauges and the automatic-potion buttons (see status_gauges.h).

#include "client/world/status_gauges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/status_bar.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_names.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/draw_requests.h"
#include "client/script/script_host.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/world/chat_frame.h"
#include "client/world/player_rules.h"
#include "client/world/floating_notice.h"
#include "client/world/shape_name_memo.h"

// Draws the moving parts of the status bar each frame and runs its two automatic-potion buttons.
// The drawing functions read the own character from the game state and place everything relative
// to the bar's window, with the extra screen width added for the parts on the right. One blink
// level, stepped by the gauge drawing, is shared by whatever flashes. A potion button works in two
// steps: its callback leaves its id in the bar's pressed word and notes the kind of click, and the
// later press handler turns that into a level menu or a request for the dragged item. Chosen
// potions and levels are only sent from here, and the display follows what the world state
// reports.
struct PortraitSlot;
void Win_Face_DrawPortrait(PortraitSlot* portrait, std::int32_t x, std::int32_t y, std::uint32_t flags,
                           std::int32_t value, std::int32_t plane);

namespace {

// A triangle wave: level climbs from 0 to 16 and falls back, one step every third frame, so a
// whole blink takes 96 frames.
struct Pulse {
  std::int32_t frames = 0, level = 0;
  bool rising = true;
};
Pulse g_status_gauges_pulse;
// Set by event 11 and cleared by event 5 in Win_AutoPotion_OnButton. It carries the kind of click
// over to Win_AutoPotion_OnPressed, because the pressed word holds only the button id.
std::int32_t g_usePending = 0;
// The gauges look their pictures up every frame.
ShapeNameMemo g_gaugePictures;

// Must run once per frame, since every call counts as a frame. The direction turns at the ends,
// which keeps level within 0..16.
void StepPulse() {
  if (++g_status_gauges_pulse.frames % 3 != 0) return;
  g_status_gauges_pulse.level += g_status_gauges_pulse.rising ? 1 : -1;
  if (g_status_gauges_pulse.level >= 16) g_status_gauges_pulse.rising = false;
  if (g_status_gauges_pulse.level <= 0) g_status_gauges_pulse.rising = true;
}

// Whole percent, rounded down and held to 0..100. A maximum of zero or less gives 0 instead of a
// division by zero, and the 64-bit product cannot overflow for 32-bit inputs.
std::int32_t Percent(std::int64_t value, std::int64_t max) {
  if (max <= 0) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value * 100 / max, 0, 100));
}

// The copy in colour 9, one pixel down and right, has to come first so that the text in colour 1
// lies over it.
void Shadowed(SceneObject* w, const char* text, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  Menu_DrawText(w, text, x + 1, y + 1, width, height, 2, 0, 9, 0, 0, 4, 16);
  Menu_DrawText(w, text, x, y, width, height, 2, 0, 1, 0, 0, 4, 16);
}

std::uint32_t g_status_gauges_serial = 0;

// Sends nothing when the level is already the current one, comparing only the low byte of the
// stored level. The payload is two 16-bit values, the skill and then the level, and each request
// takes a fresh serial.
void SendLevel(std::int32_t skill, std::int32_t level) {
  if (level == (World_GetSkillLevel(skill) & 0xFF)) return;
  std::uint8_t payload[4];
  const auto s = static_cast<std::uint16_t>(skill), l = static_cast<std::uint16_t>(level);
  std::memcpy(payload, &s, 2);
  std::memcpy(payload + 2, &l, 2);
  World_SendRequestSerial(Net_NextSerial(), kMsgAutoPotionLevel, payload, sizeof payload, 0);
}

// The game-time strip: a picture that slides left as the day goes by, wrapped within its half
// width, under the fixed scale.
void DrawTimeStrip(SceneObject* w, std::int32_t extra, std::int32_t hour, std::int32_t minute, std::int32_t second) {
  const std::int32_t strip = g_gaugePictures.Find("Shape\\Menu\\time_bar.shp");
  std::int32_t width = 0, height = 0;
  if (strip < 0 || !Menu_ShapeSize("Shape\\Menu\\time_bar.shp", &width, &height)) return;
  const std::int32_t d = Win_StatusBar_TimeStripOffset(hour, minute, second, width);
  const std::int32_t left = w->x + extra + 736, top = w->y + 64;
  auto draw = [&](std::int32_t x) {
    Native_DrawSprite(kDrawOwnClip, x, top, strip, w->plane, 0, 0x10000, 0x10000, left, top, left + width / 2,
                      top + height);
  };
  // The clip window is half the picture wide. With a width of 200 and an offset of 150, the first
  // copy ends 50 pixels into the 100 pixel window, so a second copy starts there to fill the rest.
  // Up to half the width, one copy covers the window.
  draw(left - d);
  if (d > width / 2) draw(left - d + width);
  Menu_DrawShapeFile(w, "Shape\\Menu\\time_scale.shp", extra + 736, 64, 0);
}

// The skill charge in hundredths: the numbered gauge picture of the current value, its number
// and one pip per whole point; full gauges blink with the pulse.
void DrawCharge(SceneObject* w, std::int32_t current, std::int32_t maximum) {
  std::uint32_t colour = 0xF800;
  std::int32_t font = 1;
  const bool full = current > 0 && current >= maximum;
  if (current > 0) {
    const std::int32_t shape = Win_StatusBar_ChargeGaugeShape(current);
    if (shape >= 0) {
      if (!full) {
        // The gauge shows the part of the current point: 250 fills it to 50 percent. An exact
        // multiple such as 300 has remainder 0 and is shown as 100, otherwise a just completed
        // point would look empty.
        const std::int32_t fill = current % 100 != 0 ? current % 100 : 100;
        Menu_DrawShape(w, shape, 67, 40, 0, 0, 0, fill, 100);
      } else {
        Gfx_DrawShape(kDrawLevel, w->x + 67, w->y + 40, shape, w->plane, static_cast<std::uint32_t>(g_status_gauges_pulse.level));
      }
    }
    colour = full ? 0xFFC1 : 0xFFFF;
    // A maximum of ten points or more has two digits and takes font 2.
    font = maximum / 100 < 10 ? 1 : 2;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%d/%d", current / 100, maximum / 100);
  // Drawn twice, one pixel apart, to thicken the figures.
  Menu_DrawText(w, text, 67, 51, 40, 20, font, 0, colour, 0, 0, 4, 16);
  Menu_DrawText(w, text, 68, 51, 40, 20, font, 0, colour, 0, 0, 4, 16);
  const std::int32_t bg = g_gaugePictures.Find("Shape\\Menu\\SkillBg_one.SHP");
  const std::int32_t pip = g_gaugePictures.Find("Shape\\Menu\\Skillfill_one.SHP");
  // Ten pips to a row, 15 pixels apart, with rows 6 pixels apart: pip 12 lands at (144, 75)
  // relative to the bar.
  auto at = [&](std::int32_t k, std::int32_t* x, std::int32_t* y) {
    *x = w->x + 114 + 15 * (k % 10);
    *y = w->y + 69 + 6 * (k / 10);
  };
  std::int32_t x, y;
  for (std::int32_t k = 0; bg >= 0 && k < maximum / 100; ++k) {
    at(k, &x, &y);
    Gfx_DrawShape(0, x, y, bg, w->plane, 0);
  }
  for (std::int32_t k = 0; pip >= 0 && k < current / 100; ++k) {
    at(k, &x, &y);
    if (full)
      Gfx_DrawShape(kDrawLevel, x, y, pip, w->plane, static_cast<std::uint32_t>(g_status_gauges_pulse.level));
    else
      Gfx_DrawShape(0, x, y, pip, w->plane, 0);
  }
}

}  // namespace

// Replaces the kept serial, so later calls of Win_StatusBar_Serial return this one.
std::uint32_t Win_StatusBar_TakeSerial() { return g_status_gauges_serial = Net_NextSerial(); }

// Zero means no serial has been kept yet, and then one is taken. Potion choices therefore share a
// serial until Win_StatusBar_TakeSerial is called again.
std::uint32_t Win_StatusBar_Serial() {
  return g_status_gauges_serial != 0 ? g_status_gauges_serial : Win_StatusBar_TakeSerial();
}

std::int32_t Win_StatusBar_GaugePulse() { return g_status_gauges_pulse.level; }

// 1234 becomes "12.34" and 5 becomes "0.05". Negative input is written as "0.00". The size must be
// that of the buffer, as snprintf cuts longer text to fit it.
void Win_StatusBar_FormatExperience(std::int32_t hundredths, char* out, std::int32_t size) {
  const std::int32_t v = std::max(0, hundredths);
  std::snprintf(out, static_cast<std::size_t>(size), "%d.%02d", v / 100, v % 100);
}

void Win_StatusBar_DrawGauges(SceneObject* w) {
  if (w == nullptr) return;
  // Stepped before the game state is checked, so the blink goes on while there is no state to
  // draw.
  StepPulse();
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  const OwnCharacter& own = gs->own;
  const std::int32_t extra = Win_Hud_GetExtraWidth();
  if (PortraitSlot* portrait = Win_StatusBar_GetPortrait()) Win_Face_DrawPortrait(portrait, w->x + 11, w->y + 17, 0, 0, w->plane);
  // The game time is stored seconds first, so the hour is element 2.
  DrawTimeStrip(w, extra, gs->gameTime[2], gs->gameTime[1], gs->gameTime[0]);
  Menu_DrawShapeFileClipped(w, "Shape\\Menu\\HP_Bar.shp", 19, 95, 0, 0, 0, Percent(own.hp, own.maxHp), 100);
  Menu_DrawShapeFileClipped(w, "Shape\\Menu\\MP_Bar.shp", 19, 112, 0, 0, 0, Percent(own.mp, own.maxMp), 100);
  // The current charge is read from own.rank and its maximum from own.statusValue, both in
  // hundredths of a point.
  DrawCharge(w, own.rank, own.statusValue);
  // Level: right to left, the last digit at (37, 141).
  const std::int32_t firstDigit = g_gaugePictures.Find("Shape\\Menu\\w0.SHP");
  if (firstDigit >= 0) Menu_DrawDigits(firstDigit, w->x + 37, w->y + 141, w->plane, own.level);
  // Experience: the bar, then the percentage in hundredths.
  const std::int32_t hundredths = own.nextLevelExp > 0
                                      ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                            std::int64_t{own.exp} * 10000 / own.nextLevelExp, 0, 10000))
                                      : 0;
  // The bar takes whole percent while the text keeps the hundredths: 50 of 800 experience gives
  // 625, a bar at 6 percent and the text "6.25".
  Menu_DrawShapeFileClipped(w, "Shape\\Menu\\Lvl_Bar.shp", 46, 141, 0, 0, 0, hundredths / 100, 100);
  char text[16];
  Win_StatusBar_FormatExperience(hundredths, text, sizeof text);
  Text_DrawRight(2, 0, w->x + 251, w->y + 139, w->plane, text, 1);
  // The hot-key page digit.
  const std::int32_t b0 = g_gaugePictures.Find("Shape\\Menu\\b0.SHP");
  // Pages count from 0 but the series member is page + 1, so page 0 shows member 1.
  if (b0 >= 0) Menu_DrawShape(w, Shape_SeriesMember(b0, Win_StatusBar_GetPage() + 1), extra + 740, 35, 0, 0, 0, 100, 100);
}

// The chat ring's flag governs only the name and officer title. The map name and the HP and MP
// figures are drawn regardless, the figures over the place of the bars from
// Win_StatusBar_DrawGauges.
void Win_StatusBar_DrawNameRow(SceneObject* w) {
  if (w == nullptr) return;
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  const OwnCharacter& own = gs->own;
  if (Win_Chat_GetRing().nameRowFlag != 0) {
    // The length is bounded by the array because a name that fills it has no terminating zero.
    const std::string name(own.head.name, strnlen(own.head.name, sizeof own.head.name));
    const std::uint32_t colour = Tbl_GetGradeColor(own.head.unknown118[2]);
    Menu_DrawText(w, name.c_str(), 66, 17, 115, 18, 1, 0, colour != 0 ? colour : 1u, 0, 0, 4, 16);
    if (const char* title = State_GetOwnOfficerTitle()) Menu_DrawText(w, title, 184, 17, 79, 18, 1, 0, 1, 0, 0, 4, 16);
  }
  if (const StageRecord* stage = Tbl_GetStageRecord(State_GetOwnMap())) {
    Menu_DrawShapeFile(w, "Shape\\Menu\\txtBG2.SHP", 0, -24, 0);
    Menu_DrawText(w, Text_GetName(stage->name), 0, -24, 270, 27, 1, 0, 1, 0, 1, 4, 16);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", own.hp, own.maxHp);
  Shadowed(w, text, 18, 95, 238, 16);
  std::snprintf(text, sizeof text, "%d/%d", own.mp, own.maxMp);
  Shadowed(w, text, 18, 112, 238, 16);
}

// One full slide takes 7200 seconds of game time, shifted by 5400: 0:30:00 gives offset 0 and
// 1:00:00 a quarter of the width. The result stays in 0..width - 1.
std::int32_t Win_StatusBar_TimeStripOffset(std::int32_t hour, std::int32_t minute, std::int32_t second,
                                           std::int32_t width) {
  if (width <= 0) return 0;
  const std::int64_t t = std::int64_t{second} + 60 * std::int64_t{minute} + 3600 * std::int64_t{hour} + 5400;
  // The second remainder brings a negative time back into 0..7199.
  const std::int64_t m = ((t % 7200) + 7200) % 7200;
  return static_cast<std::int32_t>(m * width / 7200);
}

// The picture changes every five points: 499 still gives the first, 500 the next. This relies on
// the series having consecutive ids. -1 means there is nothing to draw.
std::int32_t Win_StatusBar_ChargeGaugeShape(std::int32_t current) {
  const std::int32_t first = g_gaugePictures.Find("Shape\\Menu\\SkillBar_1.SHP");
  if (first < 0 || current <= 0) return -1;
  return first + current / 500;
}

// Returns 1 for a known item with type bit 0x20 set, bit 0x200000 clear and a non-zero addHp; a
// code without a record gives 0.
std::int32_t Win_AutoPotion_IsHpItem(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r != nullptr && (r->type & 0x20u) && !(r->type & 0x200000u) && r->addHp != 0 ? 1 : 0;
}

// Same type test as for HP, but addMp must be above zero.
std::int32_t Win_AutoPotion_IsMpItem(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r != nullptr && (r->type & 0x20u) && !(r->type & 0x200000u) && r->addMp > 0 ? 1 : 0;
}

// Events 5 and 11 only record the click for the bar to act on later; event 100 draws the button.
// Id 51 is HP and any other id is treated as MP.
void Win_AutoPotion_OnButton(SceneObject* element, std::int32_t event, std::int32_t buttonId) {
  if (element == nullptr) return;
  if (event == 5 || event == 11) {
    if (SceneObject* bar = Obj_GetParent(element)) ElementView(bar).pressed() = buttonId;
    g_usePending = event == 11 ? 1 : 0;
    return;
  }
  if (event != 100) return;
  const bool hp = buttonId == 51;
  const char* picture = hp ? "Shape\\Menu\\autoHP.shp" : "Shape\\Menu\\autoMP.shp";
  std::int32_t w = 0, h = 0;
  Menu_ShapeSize(picture, &w, &h);
  const std::int32_t shape = Shape_LookupName(picture);
  if (shape >= 0) Gfx_DrawShape(kDrawLevel, element->x, element->y, shape, element->plane, 8);
  const std::int32_t item = hp ? World_GetAutoHpPotion() : World_GetAutoMpPotion();
  if (item != 0) {
    const std::int32_t count = World_CountBagItem(item);
    const std::int32_t icon = ItemText_GetItemShape(item);
    // A chosen potion that has run out keeps its icon, drawn with a different flag, so the choice
    // stays visible.
    if (icon > 0) Menu_DrawShape(element, icon, 1, 1, count == 0 ? 0x10000000u : 0u, 0, 0, 100, 100);
    Menu_DrawItemCount(element, element->y, element->plane, count, item);
  }
  // Everything below is for hovering only: a box whose colour tells whether the dragged item would
  // be accepted, and a tip that depends on whether a potion is set.
  if (!Menu_IsMouseInRect(element->x, element->y, w, h)) return;
  const bool fits = Hud_GetDragKind() == 1 &&
                    (hp ? Win_AutoPotion_IsHpItem(Hud_GetDragId()) : Win_AutoPotion_IsMpItem(Hud_GetDragId())) != 0;
  Menu_FillBox(element->x, element->y, element->x + w, element->y + h, element->plane, fits ? 0x0400u : 0x8000u);
  if (item == 0)
    Hud_ShowTextIdAbove(element->x, element->y - 25, w, hp ? 20777 : 20778);
  else
    Hud_ShowTextIdAbove(element->x, element->y - 5, w, 20776);
}

void Win_StatusBar_PlaceToggleButton(SceneObject* button, std::int32_t skill, std::int32_t x) {
  if (button == nullptr) return;
  const std::int32_t toggle = World_GetSkillToggle(skill);
  if (toggle < 0) return;  // stays where the bar put it
  // Any state other than 1 moves the button to y 2000, far below the bar, rather than removing it.
  Menu_SetPos(button, x, toggle == 1 ? -35 : 2000);
  Menu_UpdatePosition(button, 0);
}

// Clearing the pending mark matters: left set, the next plain press would open the level menu
// instead of taking the dragged item. The menu path leaves a drag alone, while the other path ends
// it even if the item was refused.
void Win_AutoPotion_OnPressed(SceneObject* window, std::int32_t buttonId, bool use) {
  const bool hp = buttonId == 51;
  if (use || g_usePending) {
    g_usePending = 0;
    if (window != nullptr)
      Win_AutoPotion_OpenLevelMenu(window->x + Win_Hud_GetExtraWidth() + (hp ? 932 : 958), window->y - 205,
                                   hp ? kAutoHpSkill : kAutoMpSkill);
    return;
  }
  if (Hud_GetDragKind() == 1) {
    const std::int32_t code = Hud_GetDragId();
    const bool fits = hp ? Win_AutoPotion_IsHpItem(code) : Win_AutoPotion_IsMpItem(code);
    const std::int32_t current = hp ? World_GetAutoHpPotion() : World_GetAutoMpPotion();
    // No request goes out for an unsuitable item or for the potion already set.
    if (code != 0 && fits && code != current) {
      const auto c = static_cast<std::uint16_t>(code);
      World_SendRequestSerial(Win_StatusBar_Serial(), hp ? kMsgAutoHpPotion : kMsgAutoMpPotion, &c, sizeof c, 0);
    }
  }
  Hud_ClearDrag();
}

void Win_AutoPotion_OpenLevelMenu(std::int32_t x, std::int32_t y, std::int32_t skill) {
  const std::int32_t learned = (skill == kAutoHpSkill || skill == kAutoMpSkill) ? World_GetLearnedSkillLevel(skill) : 0;
  // With 16 pixels per option the lower edge stays at y + 160: five levels start at y + 80, ten at
  // y. Any skill other than the two automatic ones counts as level 0 and gets no options.
  V38::InteractionMenu* menu = Menu_OpenInteractionMenu(x, y - 16 * learned + 160, 64, 16, 0);
  if (menu == nullptr) return;
  const std::int32_t current = World_GetSkillLevel(skill) & 0xFF;
  for (std::int32_t i = 1; i <= learned; ++i) {
    const char* text = Text_GetName(20765 + i);
    // The first character marks the chosen level; the others show without it.
    const char* caption = text;
    if (i != current && text != nullptr && text[0] != 0)
      caption = text + ((static_cast<unsigned char>(text[0]) >= 0x81 && text[1] != 0) ? 2 : 1);
    // A first byte of 0x81 or more is taken as the start of a two-byte character, so both bytes
    // are skipped. The check on the second byte keeps the caption from starting beyond the
    // terminating zero.
    Menu_AddInteractionOption(menu, caption, skill == kAutoHpSkill ? &Win_AutoPotion_ChooseHpLevel : &Win_AutoPotion_ChooseMpLevel,
                              i);
  }
}

// The menu hands back only the level, so each skill has its own callback to supply the skill.
void Win_AutoPotion_ChooseHpLevel(std::int32_t level) { SendLevel(kAutoHpSkill, level); }
void Win_AutoPotion_ChooseMpLevel(std::int32_t level) { SendLevel(kAutoMpSkill, level); }
