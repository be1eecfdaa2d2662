// The ability details window, menu 108: the player's derived combat values, resistances and
// rates beside the status window, with the status window's pending attribute points already
// applied (colour 3) so the player sees their effect before confirming. It keeps no state and
// recomputes every value each frame.

#include "client/windows/character/ability_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/character/status_window.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "engine/resource/shape_names.h"

namespace {

// Turns the player's own record into fifteen shown values and two blocks of bare numbers, and
// draws them in a window with one close button. Win_BaseAbility_Value does the arithmetic: it
// reads the record by byte offset, adds what the pending points bring and marks raised values with
// colour 3. Draw calls it for 1 to 15 and pairs the answers by position with kAbilityRows, then
// prints the lower blocks straight from the record. A static registrar hands Win_BaseAbility_Open
// to the menu code before main runs.
constexpr const char* kAbilitySprite = "Shape\\Menu\\base_ability.SHP";
constexpr std::int32_t kAbilityClose = 4;

const std::uint8_t* AbilityOwn() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? reinterpret_cast<const std::uint8_t*>(&gs->own) : nullptr;
}
// The offset counts from the start of the own record and is not range checked, so callers must
// stay inside it. Without a game state the answer is 0.
std::int32_t AbilityU8(std::size_t at) {
  const std::uint8_t* o = AbilityOwn();
  return o != nullptr ? o[at] : 0;
}
// Joins two bytes low first, so odd offsets such as 77 need no aligned read: bytes 0x34, 0x12 give
// 0x1234.
std::int32_t AbilityU16(std::size_t at) {
  const std::uint8_t* o = AbilityOwn();
  return o != nullptr ? o[at] | o[at + 1] << 8 : 0;
}
// Base plus bonus of attribute row r (1..6), as the record holds them: the job-4 correction
// belongs to the status window's row, not to the derived values.
std::int32_t AbilityTotal(std::int32_t r) { return Win_Base_RowBase(r) + Win_Base_RowRecordBonus(r); }

// The format must take exactly one 32-bit integer; the percent forms write "%%" to print the sign
// itself.
AbilityValue AbilityPlain(std::int32_t v, const char* format = "%d") {
  char t[32];
  std::snprintf(t, sizeof t, format, v);
  return {t, 1};
}
AbilityValue AbilityRaised(std::int32_t v, const char* format = "%d") {
  AbilityValue a = AbilityPlain(v, format);
  a.colour = 3;
  return a;
}

}  // namespace

// The values V1..V15 of the window with the pending points p(1)..p(6) (index 0..5) applied.
AbilityValue Win_BaseAbility_Value(std::int32_t n, const std::int32_t* p);

AbilityValue Win_BaseAbility_Value(std::int32_t n, const std::int32_t* p) {
  // Item code 0 skips the table and leaves the type mask 0, so neither weapon case of value 1 can
  // apply.
  const std::uint32_t weapon = AbilityU16(77) != 0 ? Tbl_GetItemType(AbilityU16(77)) : 0;
  // Halfway between the two stored bounds, rounded down: 100 and 131 give 115. Values 1 and 3 both
  // start from it.
  const std::int32_t attack = (AbilityU16(1915) + AbilityU16(1917)) >> 1;
  switch (n) {
    case 1:
      // For these weapon types four points of p[0] are worth one: 10 pending add 2, while 3 add
      // nothing and leave the value in colour 1.
      if ((weapon & 0x09800000u) && p[0] / 4 >= 1) return AbilityRaised(attack + p[0] / 4);
      // Each share is cut to a whole number before adding, so p[0] = 15 and p[2] = 7 add 1 + 1 =
      // 2.
      if ((weapon & 0x02400000u) && (p[0] / 8 > 0 || p[2] / 4 > 0)) return AbilityRaised(attack + p[0] / 8 + p[2] / 4);
      return AbilityPlain(attack);
    case 2: return AbilityPlain(AbilityU16(1919));
    case 3: {
      // The eight percentages are summed first and applied once. Attack 115 at level 42 gives f =
      // 115 + 10 = 125; a sum of 30 then adds 3750 / 100 = 37, for 162. These are the same eight
      // bytes that Draw lists at offset 1939.
      const std::int32_t f = attack + World_GetPlayerLevel() / 4;
      std::int32_t sum = 0;
      for (std::size_t i = 0; i < 8; ++i) sum += AbilityU8(1939 + i);
      return AbilityPlain(f + sum * f / 100);
    }
    case 4: return AbilityPlain(AbilityU8(1927));
    case 5: return p[2] >= 501 ? AbilityRaised(AbilityU8(1908) + p[2] / 500) : AbilityPlain(AbilityU8(1908));
    case 6: return AbilityPlain(AbilityU8(5372));
    case 7: {
      // Recorded totals and pending points are divided separately, so their remainders never
      // combine. Totals 45 and 23 give 22 + 4 = 26; pending p[1] = 3 and p[3] = 4 add 1 + 0, for
      // 27.
      const std::int32_t l = AbilityTotal(2) / 2, o = AbilityTotal(4) / 5;
      if (p[1] / 2 > 0 || p[3] / 5 > 0) return AbilityRaised(o + p[3] / 5 + p[1] / 2 + l);
      return AbilityPlain(o + l);
    }
    // A single step, not a slope: a total of 499 shows +0%, 500 and above +10%.
    case 8: return AbilityPlain(AbilityTotal(2) / 100 < 5 ? 0 : 10, "+%d%%");
    case 9: {
      const std::int32_t b = AbilityU8(1709);
      // Colour 3 needs at least one share to reach a whole point: p[3] = 9, p[4] = 7 and p[1] = 3
      // change nothing, while 10, 16 and 4 add 1 + 2 + 1 = 4.
      if (p[3] / 10 > 0 || p[4] / 8 > 0 || p[1] / 4 > 0) return AbilityRaised(b + p[3] / 10 + p[4] / 8 + p[1] / 4);
      return AbilityPlain(b);
    }
    case 10: return AbilityPlain(AbilityU8(1711));
    case 11: {
      const std::int32_t s = AbilityTotal(1), q = p[0] / 500;
      if (q < 1) return AbilityPlain(s / 100 < 5 ? 0 : 10, "+%d%%");
      // Each full 500 pending adds 10%, on top of the 10% a total of 500 already earns: total 620
      // with 500 pending shows +20%, total 300 with 500 pending +10%.
      return AbilityRaised((s / 100 > 4 ? q + 1 : q) * 10, "+%d%%");
    }
    case 12: return AbilityPlain(AbilityU8(1710) + (AbilityTotal(2) / 100 > 4 ? 10 : 0), "+%d%%");
    case 13: return AbilityPlain(AbilityU8(1712), "-%d%%");
    case 14: return AbilityPlain(AbilityTotal(5) / 100 < 5 ? 0 : 20, "-%d%%");
    case 15: {
      const std::int32_t v = AbilityU16(1913);
      // The cap applies to the raised value: 995 with 700 pending would be 1002 and shows 1000.
      // The plain value is shown as stored.
      if (p[2] >= 101) return AbilityRaised(std::min(1000, v + p[2] / 100));
      return AbilityPlain(v);
    }
    default: return {};
  }
}

namespace {

struct AbilityRow {
  std::int32_t label, labelX, labelY, valueX, valueY, valueWidth;
};
// Row i shows value i + 1, so the order here must follow the cases of Win_BaseAbility_Value;
// moving a row puts its label beside another value. The rows fill three columns of six, six and
// three, 25 pixels apart.
constexpr AbilityRow kAbilityRows[15] = {
    {20635, 45, 122, 126, 122, 42},     {20636, 45, 147, 126, 147, 42},     {5005246, 45, 172, 126, 172, 44},
    {24033, 45, 197, 126, 197, 42},     {24024, 45, 222, 126, 222, 42},     {5005255, 45, 247, 126, 247, 44},
    {5005248, 195, 122, 288, 122, 44},  {5005249, 195, 147, 288, 147, 44},  {5005225, 195, 172, 288, 172, 44},
    {5005224, 195, 197, 288, 197, 44},  {5005253, 195, 222, 288, 222, 44},  {5005250, 195, 247, 288, 247, 44},
    {5005251, 355, 122, 428, 122, 44},  {5005254, 355, 147, 428, 147, 44},  {24030, 355, 172, 428, 172, 44},
};

struct AbilityWindow : TradeWindow {
  AbilityWindow() : TradeWindow({.drag = true}) {}
  void Build(WindowRef& w) override {
    w.Add({.x = 497, .y = 34, .width = 18, .height = 18, .id = kAbilityClose,
           .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1, .soundId = 4});
  }
  void Draw(WindowRef& w) override {
    w.Text(Text_GetName(20008), 175, 7, 185, 28, 1, 9);
    w.Text(Text_GetName(5005245), 210, 70, 185, 28, 1, 9);
    const std::int32_t* p = Win_Base_PendingPoints();
    for (std::int32_t i = 0; i < 15; ++i) {
      const AbilityRow& r = kAbilityRows[i];
      w.Text(Text_GetName(r.label), r.labelX, r.labelY, 80, 16, 1, 1, kAlignLeft);
      const AbilityValue v = Win_BaseAbility_Value(i + 1, p);
      w.Text(v.text.c_str(), r.valueX, r.valueY, r.valueWidth, 16, 1, v.colour);
    }
    w.Text(Text_GetName(5005256), 45, 285, 185, 28, 1, 1, kAlignLeft);
    w.Text(Text_GetName(5005257), 195, 285, 185, 28, 1, 1, kAlignLeft);
    w.Text(Text_GetName(5005258), 340, 285, 185, 28, 1, 1, kAlignLeft);
    char t[16];
    // Two columns of eight share each line, from y = 310 down to 310 + 25 * 7 = 485. Label ids and
    // record offsets both advance with i, so the two runs must stay in step.
    for (std::int32_t i = 0; i < 8; ++i) {
      const std::int32_t y = 310 + 25 * i;
      w.Text(Text_GetName(5005226 + i), 30, y, 60, 16, 1, 1);
      std::snprintf(t, sizeof t, "%d", AbilityU8(1939 + static_cast<std::size_t>(i)));
      w.Text(t, 97, y, 28, 16, 1, 1);
      w.Text(Text_GetName(5005234 + i), 180, y, 60, 16, 1, 1);
      std::snprintf(t, sizeof t, "%d", AbilityU8(1930 + static_cast<std::size_t>(i)));
      w.Text(t, 246, y, 28, 16, 1, 1);
    }
    // The offsets follow the order of the labels from 5005259, not the order in the record: the
    // second label, 5005260, goes with offset 1703.
    constexpr std::size_t kRates[6] = {1707, 1703, 1706, 1708, 1704, 1705};
    for (std::int32_t i = 0; i < 6; ++i) {
      const std::int32_t y = 310 + 25 * i;
      w.Text(Text_GetName(5005259 + i), 340, y, 80, 16, 1, 1, kAlignLeft);
      std::snprintf(t, sizeof t, "%d", AbilityU8(kRates[i]));
      w.Text(t, 426, y + 1, 44, 16, 1, 1);
    }
  }
  // Keeps the status window's point buttons current from this window's frame step as well.
  void OnFrame(WindowRef&) override { Win_Base_RefreshPointButtons(); }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kAbilityClose) w.Close();
  }
};

}  // namespace

void* Win_BaseAbility_Open(void*) {
  // These sizes are handed to Menu_ShapeSize as starting values, and the layout takes whatever
  // they hold afterwards.
  std::int32_t width = 540, height = 560;
  Menu_ShapeSize(kAbilitySprite, &width, &height);
  const WindowLayout layout{.x = 568, .y = 45, .width = width, .height = height, .plane = 396, .framed = false};
  SceneObject* w = Trade_OpenWindow<AbilityWindow>(layout);
  // A failed open answers null and must not be written to. Both shape fields get the same
  // background shape.
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName(kAbilitySprite);
  return w;
}

namespace {
// Registration is a side effect of constructing the global below, so Menu_SetWindowFunctions has
// to work during static initialisation, when globals of other source files may not be constructed
// yet.
struct AbilityWindowRegistrar {
  AbilityWindowRegistrar() { Menu_SetWindowFunctions(kMenuAbilityDetails, &Win_BaseAbility_Open, nullptr); }
};
const AbilityWindowRegistrar g_abilityWindowRegistrar;

}  // namespace
