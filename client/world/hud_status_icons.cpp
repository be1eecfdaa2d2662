// The HUD's status icons (see hud_status_icons.h).

#include "client/itemtext/item_tip.h"
#include "client/world/hud_status_icons.h"

#include <algorithm>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/officer_tips.h"
#include "client/menu/kit/menu_draw.h"
#include "client/script/script_host.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/dismantle_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/stage_table.h"
#include "client/world/character_creation.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/pulse.h"
#include "client/world/scene_runner.h"
#include "client/world/status_bar.h"
#include "client/world/walk_grid.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"
#include "engine/platform/byte_reader.h"

// Draws the icon strips of the HUD and the tips that appear when an icon is hovered. For the own
// character, a layout step turns the state and effect words into a list of places, and the drawing
// step paints each one, steady or pulsing, then advances the shared blink word and adds the
// carried items and the cell position. Stage effects and member frames have their own strips. The
// blink word and the side of the position box persist between calls in one module state, which
// Hud_ResetStatusIcons restores.
void Win_Bag_UseItemInSlot(std::int32_t slot, std::int32_t item);
void Win_Bag_SendSlotAction(std::int32_t slot);

namespace {

constexpr std::uint32_t kHudStatusIconsDim = 0x10000000u;  // the half-tint draw: greyed, or tinted by the colour
constexpr std::int32_t kIconSize = 25;
constexpr std::int32_t kStep = 30;
constexpr std::int32_t kDigitPlane = 398;
constexpr std::uint32_t kRightButtonDown = 0x20000u;

// Byte offsets in the game state that the strips read.
constexpr std::size_t kStateHighlight = 2672;   // u32: second-row state bits that blink
constexpr std::size_t kEffectHighlight = 2676;  // u32: second-row effect bits that blink
constexpr std::size_t kLeaderBonus = 2706;      // u16
constexpr std::size_t kLeaderBase = 2718;       // i16
constexpr std::size_t kInsigniaItem = 6983;     // u16
constexpr std::size_t kTimedItem = 7001;        // a carried item; its first u16 is the code
constexpr std::size_t kOfferedItem = 105;       // u16 in the own record
constexpr std::int32_t kDefaultInsignia = 5054;

struct HudStatusIconsModule {
  // The low 16 bits count down, bits 16 to 27 hold the reload value and bit 31 is the current
  // frame. With 16 in both halves the frame flips on every sixteenth step.
  std::uint32_t blink = 16u | (16u << 16);
  std::int32_t positionLayout = 0;  // 0 right, 1 left
};
HudStatusIconsModule g_hud_status_icons;

// Fields are read through this byte view with the LoadLe helpers because some offsets, such as
// 6983 and 7001, are odd and cannot be read as aligned words.
const std::uint8_t* Bytes(const GameState* gs) { return reinterpret_cast<const std::uint8_t*>(gs); }

// Shift for rows laid out for a 768-pixel height, keeping them at the same distance from the
// bottom: a height of 1080 gives 312, and 768 or less gives 0.
std::int32_t Y0() { return std::max(0, Gfx_GetScreenHeight() - 768); }

// One icon of a strip: which word its bit belongs to (effect or state), the bit, and the icon's
// first frame within the sheet.
struct RowBit {
  bool effect;
  std::uint32_t bit;
  std::int32_t offset;
};
constexpr RowBit kFirstRowState[] = {{false, 0x1, 12}, {false, 0x2, 2},  {false, 0x4, 10},
                                     {false, 0x8, 4},  {false, 0x10, 20}, {false, 0x20, 8}};
constexpr RowBit kSecondRowEffect[] = {
    {true, 0x80000000u, 64}, {true, 0x20000000u, 66}, {true, 0x2000000u, 74}, {true, 0x1000000u, 76}};

struct TipBit {
  std::uint32_t bit;
  std::int32_t text;
};
// Order matters: Hud_StatusTipText returns the text of the first entry whose bit is set.
constexpr TipBit kStateTips[] = {{0x1, 21153},     {0x2, 21154},     {0x4, 21155},     {0x8, 21156},
                                 {0x10, 21157},    {0x20, 21158},    {0x40, 21167},    {0x80, 21166},
                                 {0x4000, 21165},  {0x20000, 21159}, {0x40000, 21164}, {0x80000, 21163},
                                 {0x100000, 21162}, {0x400000, 21161}, {0x800000, 21160}};
constexpr TipBit kEffectTips[] = {
    {0x1000000, 21497}, {0x2000000, 21498}, {0x8000000, 21309}, {0x20000000, 21169}, {0x80000000u, 21168}};

// A missing text becomes an empty string, so callers can join results without checking for null.
std::string HudStatusIconsTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// The icon's shape in the sheet on the current blink frame (-1 without the sheet).
std::int32_t IconShape(std::int32_t offset) {
  const std::int32_t base = Shape_LookupName(kStatusIconSheet);
  if (base < 0) return -1;
  // Each icon takes two neighbouring frames, which is why the offsets in the tables are even; bit
  // 31 of the blink word selects the second.
  return base + offset + ((g_hud_status_icons.blink & 0x80000000u) ? 1 : 0);
}

void DrawIcon(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t shape, std::uint32_t colour) {
  if (shape >= 0) Native_DrawSprite(flags, x, y, shape, kHudIconPlane, colour, 0x10000, 0x10000, 0, 0, 0, 0);
}

bool RightButtonWentDown() { return (g_InputState.mouse & kRightButtonDown) != 0; }

// The cell position in the HUD digits 6 pixels apart with the separator between; the text
// starts at x.
void DrawPosition(std::int32_t x, std::int32_t y, std::int32_t cellX, std::int32_t cellY, std::int32_t separator) {
  const std::int32_t digit0 = Shape_LookupName("Shape\\Menu\\s0.SHP");
  auto number = [&](std::int32_t v) {
    // Negative cells print as 0, and PositionTextWidth clamps the same way so that the measured
    // and drawn widths agree.
    const std::string s = std::to_string(std::max(0, v));
    for (const char c : s) {
      if (digit0 >= 0) Gfx_DrawShape(0, x, y, Shape_SeriesMember(digit0, c - '0'), kDigitPlane, 0);
      x += 6;
    }
  };
  number(cellX);
  Gfx_DrawShape(0, x, y, separator, kDigitPlane, 0);
  x += 6;
  number(cellY);
}

// Six pixels per character, the 1 being the separator: cells 12 and 105 give 6 * (2 + 3 + 1) = 36.
std::int32_t PositionTextWidth(std::int32_t cellX, std::int32_t cellY) {
  return 6 * static_cast<std::int32_t>(std::to_string(std::max(0, cellX)).size() +
                                       std::to_string(std::max(0, cellY)).size() + 1);
}

void DrawCellPosition(const WorldCharacter& own) {
  const std::int32_t separator = Shape_LookupName(kPositionSeparator);
  if (separator < 0) return;
  const std::int32_t xe = Win_Hud_GetExtraWidth(), y0 = Y0();
  const std::int32_t cellX = own.x / 64, cellY = own.y / 64;
  // This call also updates the remembered side, so it has to come before the box is placed.
  const std::int32_t layout = Hud_PositionLayout(cellX, Path_GetGridWidth());
  const std::int32_t width = Hud_PositionBoxWidth(own.x, own.y);
  std::int32_t boxX, textX;
  if (layout == 1) {
    boxX = xe + 764;
    textX = xe + 766;
  } else {
    // On this side the right ends are fixed, the text's at extra + 1002 and the box's at extra +
    // 1004, so longer numbers grow to the left.
    textX = xe + 1002 - PositionTextWidth(cellX, cellY);
    boxX = xe + 1004 - width;
  }
  Menu_FillBox(boxX, y0 + 723, boxX + width, y0 + 734, kDigitPlane, 0);
  DrawPosition(textX, y0 + 725, cellX, cellY, separator);
}

// The timed carried item, the title insignia and the offered item on the right of the HUD.
void DrawCarriedIcons(GameState* gs) {
  const std::uint8_t* bytes = Bytes(gs);
  const WorldCharacter& own = gs->own.head;
  const std::int32_t xe = Win_Hud_GetExtraWidth(), y0 = Y0();
  const std::int32_t timed = LoadLe16(bytes + kTimedItem);
  const bool limitless = gs->timeLimit == 0xFFFF;
  bool dimAfter = false;
  if (timed != 0) {
    // The base is signed and the bonus unsigned: a stored base of 0xFFFB (-5) with a bonus of 20
    // gives 15, and an item that needs 16 is then tinted with 0xF800.
    const std::int32_t leadership = static_cast<std::int16_t>(LoadLe16(bytes + kLeaderBase)) +
                                    static_cast<std::int32_t>(LoadLe16(bytes + kLeaderBonus));
    std::uint32_t flags = 0, colour = 0;
    if (limitless) {
      flags = kHudStatusIconsDim;
    } else if (Tbl_GetItemLeaderUse(timed) > leadership) {
      flags = kHudStatusIconsDim;
      colour = 0xF800;
    }
    const std::int32_t x = xe + 985, y = y0 + 540;
    DrawIcon(flags, x, y, ItemText_GetItemShape(timed), colour);
    // The icons after the timed item are dimmed while that item is present and the time limit is
    // not 0xFFFF; with 0xFFFF the timed item itself is greyed instead.
    dimAfter = !limitless;
    if (Hud_IsFrameHovered(x, y, kIconSize, kIconSize, 0, 0)) {
      // The record starts at an odd offset, so it is copied into an aligned local before the tip
      // reads it.
      CarriedItem item;
      std::memcpy(&item, bytes + kTimedItem, sizeof item);
      ItemText_ShowItemTip(x + 12, y, kIconSize, &item);
      if (RightButtonWentDown()) {
        // A negative slot means the click does nothing.
        const std::int32_t slot = World_FindFreeBagSlot();
        if (slot >= 0) Win_Bag_UseItemInSlot(slot, 0);
      }
    }
  }
  // The timed item owns the rightmost place; when there is one, the insignia and the offered item
  // move 36 pixels left.
  const std::int32_t x = timed != 0 ? xe + 949 : xe + 985;
  const std::uint32_t afterFlags = dimAfter ? kHudStatusIconsDim : 0;
  if (own.titleCode != 0) {
    std::int32_t insignia = LoadLe16(bytes + kInsigniaItem);
    if (insignia == 0) insignia = kDefaultInsignia;
    const std::int32_t y = y0 + 540;
    DrawIcon(afterFlags, x, y, ItemText_GetItemShape(insignia), 0);
    if (Hud_IsFrameHovered(x, y, kIconSize, kIconSize, 0, 0))
      ItemText_ShowOfficerTip(x + 12, y, kIconSize, own.titleCode, kOfficerTipOther);
  }
  const std::int32_t offered = LoadLe16(reinterpret_cast<const std::uint8_t*>(&own) + kOfferedItem);
  if (offered != 0) {
    const ItemRecord* r = Tbl_GetItemRecord(offered);
    const std::int32_t y = y0 + 503;
    // A code without an item record still gets an icon, the default insignia, but neither a tip
    // nor a click action.
    DrawIcon(afterFlags, x, y, ItemText_GetItemShape(r != nullptr ? offered : kDefaultInsignia), 0);
    if (Hud_IsFrameHovered(x, y, kIconSize, kIconSize, 0, 0)) {
      // The item's first use parameter names the title it grants.
      if (r != nullptr) ItemText_ShowOfficerTip(x + 12, y, kIconSize, r->itemUseParam1, kOfficerTipOther);
      // Only items with this type bit react to the right button.
      if (r != nullptr && (r->type & 0x10000000u) && RightButtonWentDown()) {
        const std::int32_t slot = World_FindFreeBagSlot();
        if (slot >= 0) Win_Bag_SendSlotAction(slot);
      }
    }
  }
}

// Kinds that name a stage effect, with their group text (0: none).
bool StageEffectName(std::int32_t kind, std::int32_t* name, std::int32_t* group) {
  *group = 0;
  // This range and the next share the same eight names and differ only in the group text: kinds 10
  // and 19 both give 24036, with groups 24042 and 24043. Kind 16 lies between them and has no
  // name.
  if (kind >= 8 && kind <= 15) {
    *name = 24034 + kind - 8;
    *group = 24042;
    return true;
  }
  if (kind >= 17 && kind <= 24) {
    *name = 24034 + kind - 17;
    *group = 24043;
    return true;
  }
  static constexpr struct {
    std::int32_t kind, name, group;
  } kNames[] = {{27, 24031, 0}, {28, 24032, 0}, {29, 24024, 0}, {33, 24025, 0},     {34, 24026, 0},
                {56, 24027, 0}, {57, 24029, 0}, {58, 5000007, 0}, {76, 20020, 24031}, {77, 20019, 24031}};
  for (const auto& n : kNames)
    if (n.kind == kind) {
      *name = n.name;
      *group = n.group;
      return true;
    }
  // The name is left unset here, so callers must test the result before using it.
  return false;
}

}  // namespace

// Zero for the first colour means there is none yet, so the second is returned unchanged.
// Otherwise only the low 16 bits of each take part, as 16-bit pixels.
std::uint32_t Hud_AverageColour(std::uint32_t a, std::uint32_t b) {
  if (a == 0) return b;
  return Gfx_AveragePixels(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
}

// Returns the level the icon is shown at: 0 when its bit is clear, 16 when steady, otherwise the
// pulse level. The result is the same when the shape is missing and nothing is drawn.
std::int32_t Hud_DrawBlinkIcon(std::uint32_t status, std::uint32_t highlight, std::uint32_t bit, std::int32_t x,
                               std::int32_t y, std::int32_t shape, std::int32_t plane) {
  if (!(status & bit)) return 0;
  if (highlight & bit) {
    // Half the pulse on top of a floor of 4 keeps a highlighted icon from fading out fully: a
    // pulse of 10 gives 9.
    const std::int32_t level = 4 + Win_Util_PulseLevel() / 2;
    if (shape >= 0) Native_DrawSprite(kDrawLevel, x, y, shape, plane, static_cast<std::uint32_t>(level), 0x10000, 0x10000, 0, 0, 0, 0);
    return level;
  }
  if (shape >= 0) Native_DrawSprite(0, x, y, shape, plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
  return 16;
}

// Fills the places without drawing. The count includes places beyond the capacity, so a null
// buffer can be used to measure, and a caller must clamp the result before reading its array.
std::int32_t Hud_LayoutOwnStatusIcons(std::uint32_t state, std::uint32_t effect, StatusIconPlace* out,
                                      std::int32_t capacity) {
  std::int32_t n = 0;
  auto put = [&](bool isEffect, std::uint32_t bit, std::int32_t offset, std::int32_t x, std::int32_t y, bool hl) {
    if (n < capacity && out != nullptr) out[n] = StatusIconPlace{isEffect, bit, offset, x, y, hl};
    ++n;
  };
  const std::int32_t y0 = Y0(), xe = Win_Hud_GetExtraWidth();
  // First row, to the right from x 17: six state bits, then fifteen effect bits.
  std::int32_t x = 17;
  for (const RowBit& b : kFirstRowState)
    if (state & b.bit) {
      put(false, b.bit, b.offset, x, y0 + 569, false);
      // The position moves only for a set bit, so icons pack without gaps: state 0x5 puts its two
      // icons at 17 and 47.
      x += kStep;
    }
  for (std::int32_t i = 0; i < 15; ++i)
    if (effect & (1u << i)) {
      // Effect bits 0 to 14 use sheet offsets 34 to 62, two frames each, ending just before the 64
      // where the second-row effects begin.
      put(true, 1u << i, 34 + 2 * i, x, y0 + 569, false);
      x += kStep;
    }
  // Second row, to the left from x extra + 920; 0x400000 and 0x100000 together share one icon.
  x = xe + 920;
  // When both bits are set, the merged entry replaces the two single ones, whose bits become 0 in
  // the table below.
  const bool both = (state & 0x500000u) == 0x500000u;
  const RowBit second[] = {{false, 0x20000, 0},
                           {false, 0x800000, 28},
                           {false, both ? 0x500000u : 0u, 6},
                           {false, both ? 0u : 0x400000u, 14},
                           {false, both ? 0u : 0x100000u, 22},
                           {false, 0x80000, 18},
                           {false, 0x40000, 16},
                           {false, 0x4000, 24},
                           {false, 0x80, 30},
                           {false, 0x40, 32}};
  // Entries with bit 0 are switched off and must be skipped explicitly, since the full-match test
  // would hold for them in any state. The full match makes the merged icon need both bits.
  for (const RowBit& b : second)
    if (b.bit != 0 && (state & b.bit) == b.bit) {
      put(false, b.bit, b.offset, x, y0 + 597, true);
      x -= kStep;
    }
  for (const RowBit& b : kSecondRowEffect)
    if (effect & b.bit) {
      put(true, b.bit, b.offset, x, y0 + 597, true);
      x -= kStep;
    }
  // This icon has a fixed place that ignores the extra width, takes no part in the packing and
  // never pulses.
  if (effect & 0x8000000u) put(true, 0x8000000u, 72, 283, y0 + 597, false);
  return n;
}

void Hud_DrawOwnStatusIcons(SceneObject* own) {
  GameState* gs = State_GetGameState();
  if (own == nullptr || gs == nullptr) return;
  const WorldCharacter& r = gs->own.head;
  const std::uint8_t* bytes = Bytes(gs);
  const std::uint32_t stateHighlight = LoadLe32(bytes + kStateHighlight);
  const std::uint32_t effectHighlight = LoadLe32(bytes + kEffectHighlight);
  StatusIconPlace places[48];
  // At most 34 places can arise from the tables, so 48 is enough; the clamp keeps the loop inside
  // the array if more icons are added.
  const std::int32_t n = std::min<std::int32_t>(Hud_LayoutOwnStatusIcons(r.stateFlags, r.effectWord, places, 48), 48);
  for (std::int32_t i = 0; i < n; ++i) {
    const StatusIconPlace& p = places[i];
    std::uint32_t highlight = 0;
    if (p.highlightable) {
      const std::uint32_t word = p.effect ? effectHighlight : stateHighlight;
      // The merged icon pulses only when both of its bits are highlighted; 0x400000 alone leaves
      // it steady.
      if ((word & p.bit) == p.bit) highlight = p.bit;
    }
    // The place's own bit is passed as the status because the layout has already tested it.
    Hud_DrawBlinkIcon(p.bit, highlight, p.bit, p.x, p.y, IconShape(p.offset), kHudIconPlane);
    if (Hud_IsFrameHovered(p.x, p.y, kIconSize, kIconSize, 0, 0))
      Hud_ShowStatusTip(p.effect ? 0 : p.bit, p.effect ? p.bit : 0, p.x, p.y);
  }
  // Stepped once after the whole strip, so that all icons of one pass show the same frame. A
  // second call per frame would double the blink rate.
  Hud_StepBlinkWord();
  DrawCarriedIcons(gs);
  DrawCellPosition(r);
}

// Shows nothing unless the current stage has an effect record. Mode 1 gives the buff icon, mode 2
// the debuff icon and mode 3 both.
void Hud_DrawStageEffectIcons(SceneObject* own) {
  if (own == nullptr) return;
  const StageRecord* stage = Tbl_GetStageRecord(World_GetStageCode());
  if (stage == nullptr) return;
  const std::int32_t effectCode = stage->specialEffect;
  const StageEffectRecord* e = Tbl_GetStageEffectRecord(effectCode);
  if (e == nullptr) return;
  const std::int32_t mode = e->effectMode;
  const std::int32_t h = Gfx_GetScreenHeight();
  // The row sits 174 pixels above the bottom edge but never higher than 594, its place at a height
  // of 768; a height of 1080 gives 906.
  const std::int32_t y = h <= 768 ? 594 : h - 174;
  auto icon = [&](const char* name, std::int32_t x, std::int32_t kind) {
    DrawIcon(0, x, y, Shape_LookupName(name), 0);
    if (Hud_IsFrameHovered(x, y, kIconSize, kIconSize, 0, 0))
      Hud_ShowTextLines(x, y, kIconSize, Hud_StageEffectTipText(effectCode, kind).c_str());
  };
  if (mode == 1 || mode == 3) icon(kStageBuffIcon, 347, 1);
  // Alone, the debuff icon takes the first place; beside the buff icon it moves 30 pixels right.
  if (mode == 2 || mode == 3) icon(kStageDebuffIcon, mode == 3 ? 377 : 347, 2);
}

void Hud_DrawMemberStatusIcons(SceneObject* character, SceneObject* frame, const std::uint8_t* soldier) {
  if (character == nullptr || frame == nullptr) return;
  const WorldCharacter* r = World_GetCharacterInfo(character);
  if (r == nullptr) return;
  const std::int32_t base = Shape_LookupName(kMemberIconSheet);
  if (base < 0) return;
  // With soldier data the icons stand closer together and nearer the top of the frame.
  const std::int32_t step = soldier != nullptr ? 7 : 9;
  const std::int32_t y = frame->y + (soldier != nullptr ? 36 : 52);
  std::int32_t x = frame->x + 2;
  // The index in this list is also the frame in the member sheet, so the order must follow the
  // sheet.
  static constexpr std::uint32_t kBits[4] = {0x40000, 0x400000, 0x800000, 0x20000};
  for (std::int32_t i = 0; i < 4; ++i) {
    if (r->stateFlags & kBits[i]) Gfx_DrawShape(0, x, y, base + i, kHudFramePlane, 0);
    // Advances for clear bits too: unlike the own strip, each icon keeps its own column.
    x += step;
  }
  if (r->stateFlags & 0x100000u) {
    const bool bright = soldier != nullptr && (LoadLe32(soldier + 15) & 0x100000u);
    // Soldier data with the same bit set at byte 15 brightens the icon by 6. The cap holds the sum
    // at full level: a pulse of 14 gives 4 + 7 + 6 = 17, drawn as 16.
    const std::int32_t level = std::min(16, 4 + Win_Util_PulseLevel() / 2 + (bright ? 6 : 0));
    Gfx_DrawShape(kDrawLevel, x, y, base + 4, kHudFramePlane, static_cast<std::uint32_t>(level));
  }
}

// Returns the text for one icon, so the first match wins: the merged pair, then the state bits,
// then the effect bits. The pair must be tested first, or its single entries would answer for it.
std::string Hud_StatusTipText(std::uint32_t status, std::uint32_t effect) {
  if ((status & 0x500000u) == 0x500000u) return HudStatusIconsTextOf(21161) + "#" + HudStatusIconsTextOf(21162);
  for (const TipBit& t : kStateTips)
    if (status & t.bit) return HudStatusIconsTextOf(t.text);
  // Each of these effects has two consecutive texts, joined by #: bit 3 uses 21117 and 21118.
  for (std::int32_t i = 0; i < 15; ++i)
    if (effect & (1u << i)) return HudStatusIconsTextOf(21111 + 2 * i) + "#" + HudStatusIconsTextOf(21112 + 2 * i);
  for (const TipBit& t : kEffectTips)
    if (effect & t.bit) return HudStatusIconsTextOf(t.text);
  return "";
}

void Hud_ShowStatusTip(std::uint32_t status, std::uint32_t effect, std::int32_t x, std::int32_t y) {
  const std::string text = Hud_StatusTipText(status, effect);
  if (!text.empty()) Hud_ShowTextLines(x, y, kIconSize, text.c_str());
}

// Lists the stage effect's bonuses of one sign, joined by #. Kind 1 keeps the positive values and
// any other kind the negative ones; zero values and kinds without a name are left out.
std::string Hud_StageEffectTipText(std::int32_t code, std::int32_t kind) {
  const StageEffectRecord* e = Tbl_GetStageEffectRecord(code);
  if (e == nullptr) return "";
  std::string out;
  for (const BonusPair16& p : e->effects) {
    // Read as signed 16 bits, so that a stored 0xFFFB counts as -5 and lands among the negative
    // ones.
    const std::int32_t value = static_cast<std::int16_t>(p.value);
    if (kind == 1 ? value <= 0 : value >= 0) continue;
    std::int32_t name = 0, group = 0;
    if (!StageEffectName(p.kind, &name, &group)) continue;
    if (!out.empty()) out += "#";
    out += HudStatusIconsTextOf(kind == 1 ? 5005082 : 5005083) + HudStatusIconsTextOf(name) + (group != 0 ? HudStatusIconsTextOf(group) : "");
  }
  return out;
}

std::uint32_t Hud_GetBlinkWord() { return g_hud_status_icons.blink; }

// Counts down and, on reaching zero, reloads the count and flips the frame bit: 0x00100001 becomes
// 0x80100010. A reload value of 0 would flip on every call.
void Hud_StepBlinkWord() {
  std::uint32_t count = g_hud_status_icons.blink & 0xFFFFu;
  if (count > 0) --count;
  if (count == 0) {
    // The mask leaves out the frame bit, which would otherwise end up in the count.
    count = (g_hud_status_icons.blink >> 16) & 0xFFFu;
    g_hud_status_icons.blink ^= 0x80000000u;
  }
  // Only the low half is replaced, preserving the reload value and the frame bit just flipped.
  g_hud_status_icons.blink = (g_hud_status_icons.blink & 0xFFFF0000u) | (count & 0xFFFFu);
}

// The side changes only in the outer thirds of the map, so the box does not jump back and forth
// around one boundary. With 300 cells, 200 and above give 1, 100 and below give 0, and anything
// between keeps the last side, as does a map width of 0.
std::int32_t Hud_PositionLayout(std::int32_t cellX, std::int32_t mapCells) {
  if (mapCells > 0) {
    if (3 * cellX >= 2 * mapCells) g_hud_status_icons.positionLayout = 1;
    else if (3 * cellX <= mapCells) g_hud_status_icons.positionLayout = 0;
  }
  return g_hud_status_icons.positionLayout;
}

// Gives six pixels per digit, with the separator counted in the x part. World position (6400, 640)
// is cell (100, 10): 24 + 12 = 36, the same as PositionTextWidth.
std::int32_t Hud_PositionBoxWidth(std::int32_t worldX, std::int32_t worldY) {
  const std::int32_t wx = worldX < 640 ? 12 : worldX <= 6399 ? 18 : worldX < 64000 ? 24 : 30;
  const std::int32_t wy = worldY < 640 ? 6 : worldY <= 6399 ? 12 : 18;
  return wx + wy;
}

void Hud_ResetStatusIcons() { g_hud_status_icons = HudStatusIconsModule{}; }
