// Character select's draw pass: the three slot panels, the deletion countdown box, the button
// captions, and the announcement buffer the entry fills.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/kit/widgets.h"
#include "client/pregame/char_select.h"
#include "client/pregame/char_select_internal.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/pregame_kit.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/game_state_calls.h"
#include "client/tables/level_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/safe_format.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/objects/controls.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "engine/resource/shape_names.h"

using namespace charsel;

namespace {

// Default plane of the helpers below. The slot panels use it throughout, while the countdown box
// passes the plane of its own object instead.
constexpr std::int32_t kPlane = 396;
constexpr std::int32_t kNoClip = 300000;
constexpr std::uint32_t kHalfTransparent = 0x10000000u;

// A shape of the menu set by name; -1 when the set has no such shape (nothing is drawn then).
std::int32_t ShapeOf(const char* name) { return Shape_LookupName(name); }

// A negative shape is skipped, so callers can pass the result of `ShapeOf` straight in without
// testing it.
void Sprite(std::int32_t shape, std::int32_t x, std::int32_t y, std::uint32_t flags = 0, std::int32_t plane = kPlane) {
  if (shape >= 0) Gfx_DrawShape(flags, x, y, shape, plane, 0);
}

// A shape scaled across to `percent` of its width (0..100); nothing at 0.
void Bar(std::int32_t shape, std::int32_t x, std::int32_t y, std::int32_t percent, std::int32_t plane = kPlane,
         std::uint32_t flags = 0) {
  // Callers may pass more than 100, since the zoom below is capped; the countdown relies on this.
  if (shape < 0 || percent <= 0) return;
  // The zoom is 16.16 fixed point, with 0x10000 as full width: 50 percent gives 32768. Only the
  // width is scaled, the height stays at 0x10000.
  const std::int32_t zoom = static_cast<std::int32_t>(std::int64_t{std::min(percent, 100)} * 0x10000 / 100);
  Gfx_DrawShapeZoomed(kDrawZoom | flags, x, y, shape, plane, 0, 0, zoom, 0x10000);
}

void Centred(std::int32_t cls, std::int32_t x, std::int32_t y, std::int32_t width, const char* text,
             std::uint32_t colour, std::int32_t level, std::uint32_t flags = 0, std::int32_t plane = kPlane) {
  // Null or empty text draws nothing, so looked-up texts and an empty officer title need no test
  // at the call.
  if (text == nullptr || text[0] == 0) return;
  Text_DrawCenteredFaded(cls, flags, x, y, text, plane, 0, 0, 0, kNoClip, kNoClip, colour, width, level);
}

// Digit sprites right to left, the last digit ending at `rightX`.
void Digits(std::int32_t value, std::int32_t rightX, std::int32_t y, std::int32_t pitch, std::int32_t minDigits,
            bool withDot) {
  const std::int32_t first = ShapeOf("Shape\\Menu\\w0.SHP");
  if (first < 0) return;
  const std::int32_t dot = withDot ? ShapeOf("Shape\\Menu\\w_dot.SHP") : -1;
  // `x` is the left edge of the digit being drawn and starts one pitch left of `rightX`.
  std::int32_t x = rightX - pitch;
  // Negative values are drawn as 0.
  std::uint32_t v = static_cast<std::uint32_t>(std::max(value, 0));
  // Runs until the value is used up and at least `minDigits` digits are drawn. With a minimum of 1
  // a value of 0 still shows one digit; with 3 and the dot, 5 shows as 0.05.
  for (std::int32_t i = 0; v != 0 || i < minDigits; ++i) {
    // The dot goes in after the two lowest digits: 1234 is drawn as 4, 3, dot, 2, 1 and reads
    // 12.34. `x` has already moved on, so adding the pitch back puts the dot 3 pixels left of the
    // previous digit, and the further 5 pixels make room for it.
    if (withDot && i == 2) {
      Sprite(dot, x + pitch - 3, y);
      x -= 5;
    }
    Sprite(Shape_SeriesMember(first, static_cast<std::int32_t>(v % 10)), x, y);
    v /= 10;
    x -= pitch;
  }
}

// Converts a colour with all three inputs in 0..1 to a 5-6-5 word. Hue 0, saturation 0.85,
// lightness 0.5 gives channel limits of 0.925 and 0.075, so red 28, green 4, blue 2, packed as
// 0xE082.
std::uint32_t HslToRgb565(float h, float s, float l) {
  // Each channel is the same ramp between `p` and `q`, read a third of the hue circle apart. `t`
  // is wrapped by one turn at most, so the hue must already lie in 0..1.
  auto channel = [&](float t) {
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
    return p;
  };
  const auto r = static_cast<std::uint32_t>(channel(h + 1.0f / 3) * 31);
  const auto g = static_cast<std::uint32_t>(channel(h) * 63);
  const auto b = static_cast<std::uint32_t>(channel(h - 1.0f / 3) * 31);
  return (r << 11) | (g << 5) | b;
}

}  // namespace

// Multiplies before dividing so the fraction is not lost: 50 of 200 gives 25. The result is
// rounded down, so 1 of 300 gives 0, and a negative part also counts as empty.
std::int32_t CharSel_BarPercent(std::int64_t part, std::int64_t whole) {
  if (whole <= 0 || part <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(part * 100 / whole, 100));
}

std::int32_t CharSel_ExpPercent100(const std::uint8_t* record) {
  if (record == nullptr) return 0;
  // Read as signed, so a stored value with the top bit set counts as negative and yields 0 below.
  const auto exp = static_cast<std::int32_t>(Rd32(record, charrec::kExp));
  const std::int32_t needed = Tbl_GetLevelUpExp(Rd16(record, charrec::kLevel));
  if (needed <= 0 || exp <= 0) return 0;
  // Widened to 64 bits because the product passes the 32-bit range once `exp` exceeds 214748. For
  // example, 1234 of 5000 gives 2468, meaning 24.68 percent; the cap of 10000 is 100 percent.
  return static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(exp) * 10000 / needed, 10000));
}

void CharSel_DeletionCountdown(const std::uint8_t* record, std::int32_t* textId, std::int32_t* count) {
  *textId = 0;
  *count = 0;
  // A text id left at 0 tells the caller there is no countdown to draw.
  if (record == nullptr || !(Rd32(record, charrec::kFlags) & charrec::kFlaggedForDeletion)) return;
  const std::uint32_t seconds = Rd32(record, charrec::kDeleteSeconds);
  // Only the largest fitting unit is reported, rounded down: 90000 seconds gives 1 day, 7199 gives
  // 1 hour, and 59 gives 0 minutes.
  if (seconds >= 86400) {
    *textId = 20464;
    *count = static_cast<std::int32_t>(seconds / 86400);
  } else if (seconds >= 3600) {
    *textId = 20465;
    *count = static_cast<std::int32_t>(seconds / 3600);
  } else {
    *textId = 20467;
    *count = static_cast<std::int32_t>(seconds / 60);
  }
}

void CharSel_DrawSlotPanel(SceneObject* window, std::int32_t n, std::int32_t x, std::int32_t y) {
  if (window == nullptr || n < 0 || n >= kCharSelectSlots) return;
  const CharSelectSlot& slot = (*CharSel_GetSlot(n));
  // An empty slot gets its own frame and ends here, so the record is read only for occupied slots.
  if (!slot.occupied) {
    Sprite(ShapeOf("Shape\\Menu\\charNoDataFrm.shp"), x, y);
    return;
  }
  const std::uint8_t* r = slot.record;
  const bool selected = n == CharSel_GetSelectedSlot();
  // The slots not chosen are dimmed; their texts at three quarters of full level, as at half
  // level a white text's thin strokes stay under 3:1 even against black.
  const std::int32_t level = selected ? 16 : 12;
  const std::uint32_t flags = selected ? 0 : kHalfTransparent;
  Sprite(ShapeOf("Shape\\Menu\\charSelFrm.shp"), x, y, flags);
  Win_Face_DrawPortrait(GetState().portraits[n], x + 11, y + 13, flags, 0, kPlane);

  std::int32_t textId = 0, count = 0;
  CharSel_DeletionCountdown(r, &textId, &count);
  if (textId != 0) {
    char line[128];
    Text_FormatSafe(line, sizeof line, Text_GetName(textId), {count});
    // Placed relative to the window's top rather than the panel's, but in the panel's column, and
    // at full level even when the slot is not chosen.
    Centred(0, x, window->y + 20, 270, line, 2, 16);
  }

  char name[16];
  RecordName(r, name);
  Centred(1, x + 62, y + 13, 122, name, 1, level, flags);
  Centred(1, x + 178, y + 13, 90, slot.officerTitle, 1, level, flags);

  if (const std::uint16_t skill = Rd16(r, charrec::kSkillBar); skill != 0) {
    const std::int32_t bar = ShapeOf("Shape\\Menu\\SkillBar_1.SHP");
    // The bar shapes must follow one another in the bank, one for each 500 points: 1200 picks the
    // third shape, and the text over it shows 12.
    if (bar >= 0) Sprite(bar + skill / 500, x + 67, y + 37, flags);
    State& st = GetState();
    // The hue is shared by all panels and advances once for each panel drawn with a skill value,
    // so the colour cycles faster when several have one. The wrap keeps it below 1, as
    // `HslToRgb565` needs.
    st.hue += 0.004f;
    if (st.hue >= 1.0f) st.hue -= 1.0f;
    Centred(1, x + 67, y + 37, 40, std::to_string(skill / 100).c_str(), HslToRgb565(st.hue, 0.85f, 0.5f), level, flags);
  }
  const std::int32_t dots = Rd16(r, charrec::kSkillFill) / 100;
  const std::int32_t dot = ShapeOf("Shape\\Menu\\Skillfill_one.SHP");
  // One dot for each full 100 points, ten to a row: 1250 gives 12 dots, ten in the first row and
  // two in the row 6 pixels below.
  for (std::int32_t i = 0; i < dots && dot >= 0; ++i) Sprite(dot, x + 113 + 15 * (i % 10), y + 66 + 6 * (i / 10), flags);

  const auto hp = static_cast<std::int32_t>(Rd32(r, charrec::kHp)), hpMax = static_cast<std::int32_t>(Rd32(r, charrec::kHpMax));
  const auto mp = static_cast<std::int32_t>(Rd32(r, charrec::kMp)), mpMax = static_cast<std::int32_t>(Rd32(r, charrec::kMpMax));
  // A maximum of 0 shows an empty bar, whatever the percent byte says.
  // The bars are dimmed with the rest of a slot not chosen, so its dimmed HP and MP texts on them
  // stand out as the chosen slot's do.
  Bar(ShapeOf("Shape\\Menu\\HP_Bar.shp"), x + 20, y + 92, hpMax > 0 ? std::min<std::int32_t>(r[charrec::kHpPercent], 100) : 0,
      kPlane, flags);
  Bar(ShapeOf("Shape\\Menu\\MP_Bar.shp"), x + 20, y + 109, mpMax > 0 ? std::min<std::int32_t>(r[charrec::kMpPercent], 100) : 0,
      kPlane, flags);
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d", hp, hpMax);
  // Drawn first, one pixel right and down, as a shadow; the same text in colour 1 must follow to
  // lie on top. The MP text does the same.
  Centred(1, x + 42, y + 93, 194, text, 9, level, flags);
  Centred(1, x + 41, y + 92, 194, text, 1, level, flags);
  std::snprintf(text, sizeof text, "%d/%d", mp, mpMax);
  Centred(1, x + 42, y + 111, 194, text, 9, level, flags);
  Centred(1, x + 41, y + 110, 194, text, 1, level, flags);

  Digits(Rd16(r, charrec::kLevel), x + 37, y + 137, 7, 1, false);
  const std::int32_t percent100 = CharSel_ExpPercent100(r);
  Bar(ShapeOf("Shape\\Menu\\Lvl_Bar.shp"), x + 46, y + 137, percent100 / 100);
  // The bar above takes whole percents, while the digits keep two decimals: 2468 fills 24 percent
  // and reads 24.68.
  Digits(percent100, x + 244, y + 137, 6, 3, true);

  // The three tables share one index. The first two labels belong to the stage and job rows; the
  // other six stand beside the attribute values, three to a column.
  static const std::int32_t kLabelX[8] = {17, 17, 17, 17, 17, 140, 140, 140};
  static const std::int32_t kLabelY[8] = {206, 237, 268, 299, 330, 268, 299, 330};
  static const std::int32_t kLabels[8] = {20177, 20216, 61, 62, 63, 64, 65, 66};
  for (int i = 0; i < 8; ++i) Centred(1, x + kLabelX[i], y + kLabelY[i], 52, Text_GetName(kLabels[i]), 1, level, flags);
  // A stage without a table record leaves its row blank.
  if (const StageRecord* stage = Tbl_GetStageRecord(Rd16(r, charrec::kStage)))
    Centred(1, x + 72, y + 210, 130, Text_GetName(stage->name), 1, level, flags);
  Centred(1, x + 72, y + 241, 130, World_GetJobName(r[charrec::kJob], r[charrec::kJobVariant]), 1, level, flags);
  // Positions run in the order of `charrec::kAttributes`: the first three values go down the left
  // column, the next three down the right, each 4 pixels below its label's y.
  static const std::int32_t kValueX[6] = {72, 72, 72, 195, 195, 195};
  static const std::int32_t kValueY[6] = {272, 303, 334, 272, 303, 334};
  for (int i = 0; i < 6; ++i)
    Centred(1, x + kValueX[i], y + kValueY[i], 55, std::to_string(Rd16(r, charrec::kAttributes[i])).c_str(), 1, level,
            flags);
}

void CharSel_DrawWindow(SceneObject* window) {
  static const std::int32_t kPanelX[3] = {20, 302, 584};
  // The slot count comes from a byte of the game state and is capped so that it cannot run past
  // `kPanelX`. Without a game state no panel is drawn.
  const std::int32_t usable = std::min<std::int32_t>(
      State_GetGameState() != nullptr ? reinterpret_cast<const std::uint8_t*>(State_GetGameState())[115729] : 0,
      kCharSelectSlots);
  for (std::int32_t n = 0; n < usable; ++n) CharSel_DrawSlotPanel(window, n, window->x + kPanelX[n], window->y + 370);
}

void CharSel_DeleteCountdownProc(SceneObject* object, std::int32_t flags) {
  if (object == nullptr) return;
  // Calls other than the draw pass only set the object's state bits; nothing is drawn in them.
  if (flags != -1) {
    object->stateFlags &= ~kObjFirstFrame;
    object->stateFlags |= kObjDrawCall;
    return;
  }
  const std::int32_t frame = ShapeOf("Shape\\Menu\\CountDownFrm.shp");
  const ShapeImage* image = frame >= 0 ? Shape_Get(frame) : nullptr;
  // Without the frame image a size of 200 by 20 stands in, so the texts and the bar are still laid
  // out around the screen's centre.
  const std::int32_t w = image != nullptr ? image->width : 200, h = image != nullptr ? image->height : 20;
  const std::int32_t cx = (Gfx_GetScreenWidth() - w) / 2, cy = (Gfx_GetScreenHeight() - h) / 2;
  const std::int32_t seconds = std::max(CharSel_GetDeleteSecondsLeft(), 0);
  // Drawn on the plane of the box it belongs to, after the box, so it shows inside it.
  const std::int32_t plane = object->plane;
  Centred(0, cx, cy - 34, w, Text_GetName(73), 1, 16, 0, plane);
  const char* label = Text_GetName(74);
  // A missing label becomes an empty string, because a `std::string` must not be built from null.
  const std::string line = std::string(label ? label : "") + "@2" + std::to_string(seconds);
  Centred(0, cx, cy - 12, w, line.c_str(), 1, 16, 0, plane);
  Sprite(frame, cx, cy + 10, 0, plane);
  // Ten percent for each second: 4 seconds fill 40 percent, and 10 or more show a full bar. Drawn
  // after the frame, one pixel inside it.
  Bar(ShapeOf("Shape\\Menu\\CountDownBar.shp"), cx + 1, cy + 11, seconds * 10, plane);
}

namespace {

std::int32_t CaptionOf(std::int32_t id) {
  switch (id) {
    case CharSelButton_Enter: return 67;
    case CharSelButton_Create: return 68;
    case CharSelButton_Delete: return 69;
    case CharSelButton_Restore: return 20463;
    case CharSelButton_SecPass: return 20650;
    case CharSelButton_Back: return 70;
    // Reached by the portrait buttons: ids from 24 up get text 79, and 21..23 get 72.
    default: return id >= CharSelButton_BuiltinFace0 ? 79 : 72;
  }
}

void Caption(SceneObject* button, std::int32_t id, std::int32_t cls, bool dim) {
  const std::int32_t drop = Menu_IsPressed(button) ? 2 : 0;
  const bool hot = pregamekit::HotFace(button, Menu_IsHot(button) != 0);
  // A highlighted button is never dimmed, even on a slot that is not chosen.
  dim = dim && !hot;
  // `collideX2` and `collideY2` serve as the button's width and height: a 40 pixel button with a
  // 16 pixel line starts its text 12 pixels down, or 14 while pressed.
  Centred(cls, button->x, button->y + (button->collideY2 - Text_LineHeight(cls)) / 2 + drop, button->collideX2,
          Text_GetName(CaptionOf(id)), hot ? 2 : 9, dim ? 8 : 16, dim ? kHalfTransparent : 0);
}

}  // namespace

void CharSel_BottomButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    Caption(button, id, 0, false);
    return;
  }
  Menu_StorePressedId(button, event, id);
}

void CharSel_SlotButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    // Both portrait id ranges map to slots 0..2, so 22 and 25 both mean slot 1. The higher range
    // must be tested first, as 24 less 21 would give slot 3.
    const std::int32_t slot = (id >= CharSelButton_BuiltinFace0 ? id - CharSelButton_BuiltinFace0 : id - CharSelButton_CustomFace0);
    Caption(button, id, 1, slot != CharSel_GetSelectedSlot());
    return;
  }
  Menu_StorePressedId(button, event, id);
}

