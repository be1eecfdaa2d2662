// The status bar's gauges and the automatic-potion buttons (see status_gauges.h).

#include "client/world/status_gauges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/interaction_menu.h"
#include "client/menu/menu_draw.h"
#include "client/menu/window_elements.h"
#include "client/shell/input_state.h"
#include "client/shell/text_layout.h"
#include "client/shell/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/status_bar.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_names.h"

namespace {

struct Pulse {
  std::int32_t frames = 0, level = 0;
  bool rising = true;
};
Pulse g_pulse;
std::int32_t g_usePending = 0;

void StepPulse() {
  if (++g_pulse.frames % 3 != 0) return;
  g_pulse.level += g_pulse.rising ? 1 : -1;
  if (g_pulse.level >= 16) g_pulse.rising = false;
  if (g_pulse.level <= 0) g_pulse.rising = true;
}

std::int32_t Percent(std::int64_t value, std::int64_t max) {
  if (max <= 0) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value * 100 / max, 0, 100));
}

void Shadowed(SceneObject* w, const char* text, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  Menu_DrawText(w, text, x + 1, y + 1, width, height, 2, 0, 9, 0, 0, 4, 16);
  Menu_DrawText(w, text, x, y, width, height, 2, 0, 1, 0, 0, 4, 16);
}

void SendLevel(std::int32_t skill, std::int32_t level) {
  if (level == (World_GetSkillLevel(skill) & 0xFF)) return;
  std::uint8_t payload[4];
  const auto s = static_cast<std::uint16_t>(skill), l = static_cast<std::uint16_t>(level);
  std::memcpy(payload, &s, 2);
  std::memcpy(payload + 2, &l, 2);
  World_SendRequest(kMsgAutoPotionLevel, payload, sizeof payload, 0);
}

}  // namespace

std::int32_t Win_StatusBar_GaugePulse() { return g_pulse.level; }

void Win_StatusBar_FormatExperience(std::int32_t hundredths, char* out, std::int32_t size) {
  const std::int32_t v = std::max(0, hundredths);
  std::snprintf(out, static_cast<std::size_t>(size), "%d.%02d", v / 100, v % 100);
}

void Win_StatusBar_DrawGauges(SceneObject* w) {
  if (w == nullptr) return;
  StepPulse();
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  const OwnCharacter& own = gs->own;
  const std::int32_t extra = Win_Hud_GetExtraWidth();
  Menu_DrawShapeFileClipped(w, "Shape\\Menu\\HP_Bar.shp", 19, 95, 0, 0, 0, Percent(own.hp, own.maxHp), 100);
  Menu_DrawShapeFileClipped(w, "Shape\\Menu\\MP_Bar.shp", 19, 112, 0, 0, 0, Percent(own.mp, own.maxMp), 100);
  // Level: right to left, the last digit at (37, 141).
  const std::int32_t firstDigit = Shape_LookupName("Shape\\Menu\\w0.SHP");
  if (firstDigit >= 0) Menu_DrawDigits(firstDigit, w->x + 37, w->y + 141, w->plane, own.level);
  // Experience: the bar, then the percentage in hundredths.
  const std::int32_t hundredths = own.nextLevelExp > 0
                                      ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                            std::int64_t{own.exp} * 10000 / own.nextLevelExp, 0, 10000))
                                      : 0;
  Menu_DrawShapeFileClipped(w, "Shape\\Menu\\Lvl_Bar.shp", 46, 141, 0, 0, 0, hundredths / 100, 100);
  char text[16];
  Win_StatusBar_FormatExperience(hundredths, text, sizeof text);
  Text_DrawRight(2, 0, w->x + 251, w->y + 139, w->plane, text, 1);
  // The hot-key page digit.
  const std::int32_t b0 = Shape_LookupName("Shape\\Menu\\b0.SHP");
  if (b0 >= 0) Menu_DrawShape(w, b0 + Win_StatusBar_GetPage() + 1, extra + 740, 35, 0, 0, 0, 100, 100);
}

void Win_StatusBar_DrawNameRow(SceneObject* w) {
  if (w == nullptr) return;
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  const OwnCharacter& own = gs->own;
  const std::string name(own.head.name, strnlen(own.head.name, sizeof own.head.name));
  Menu_DrawText(w, name.c_str(), 66, 17, 115, 18, 1, 0, 1, 0, 0, 4, 16);
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", own.hp, own.maxHp);
  Shadowed(w, text, 18, 95, 238, 16);
  std::snprintf(text, sizeof text, "%d/%d", own.mp, own.maxMp);
  Shadowed(w, text, 18, 112, 238, 16);
}

std::int32_t Win_AutoPotion_IsHpItem(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r != nullptr && (r->type & 0x20u) && !(r->type & 0x200000u) && r->addHp != 0 ? 1 : 0;
}

std::int32_t Win_AutoPotion_IsMpItem(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r != nullptr && (r->type & 0x20u) && !(r->type & 0x200000u) && r->addMp > 0 ? 1 : 0;
}

void Win_AutoPotion_OnButton(SceneObject* element, std::int32_t event, std::int32_t buttonId) {
  if (element == nullptr) return;
  if (event == 5 || event == 11) {
    if (SceneObject* bar = Obj_GetParent(element)) ElementView(bar).pressed() = buttonId;
    g_usePending = event == 11 ? 1 : 0;
    return;
  }
  if (event != 100) return;
  const bool hp = buttonId == 51;
  Menu_DrawShapeFile(element, hp ? "Shape\\Menu\\autoHP.shp" : "Shape\\Menu\\autoMP.shp", 0, 0, 0);
  const std::int32_t item = hp ? World_GetAutoHpPotion() : World_GetAutoMpPotion();
  if (item != 0) {
    const std::int32_t icon = ItemText_GetItemShape(item);
    if (icon > 0) Menu_DrawShape(element, icon, 1, 1, World_CountBagItem(item) == 0 ? 0x10000000u : 0u, 0, 0, 100, 100);
  }
}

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
    if (code != 0 && fits && code != current) {
      const auto c = static_cast<std::uint16_t>(code);
      World_SendRequest(hp ? kMsgAutoHpPotion : kMsgAutoMpPotion, &c, sizeof c, 0);
    }
  }
  Hud_ClearDrag();
}

void Win_AutoPotion_OpenLevelMenu(std::int32_t x, std::int32_t y, std::int32_t skill) {
  const std::int32_t learned = (skill == kAutoHpSkill || skill == kAutoMpSkill) ? World_GetLearnedSkillLevel(skill) : 0;
  V38::InteractionMenu* menu = Menu_OpenInteractionMenu(x, y - 16 * learned + 160, 64, 16, 0);
  if (menu == nullptr) return;
  const std::int32_t current = World_GetSkillLevel(skill) & 0xFF;
  for (std::int32_t i = 1; i <= learned; ++i) {
    const char* text = Text_GetName(20765 + i);
    // The first character marks the chosen level; the others show without it.
    const char* caption = text;
    if (i != current && text != nullptr && text[0] != 0)
      caption = text + ((static_cast<unsigned char>(text[0]) >= 0x81 && text[1] != 0) ? 2 : 1);
    Menu_AddInteractionOption(menu, caption, skill == kAutoHpSkill ? &Win_AutoPotion_ChooseHpLevel : &Win_AutoPotion_ChooseMpLevel,
                              i);
  }
}

void Win_AutoPotion_ChooseHpLevel(std::int32_t level) { SendLevel(kAutoHpSkill, level); }
void Win_AutoPotion_ChooseMpLevel(std::int32_t level) { SendLevel(kAutoMpSkill, level); }
