#pragma once
// The HUD's status icons: the strips of the player's own status effects above the bottom bar
// (with their tooltips), the stage's buff and debuff icons, the small status icons of party and
// soldier frames, the timed carried item, the title insignia and the own cell position. The own
// character's draw pass draws them on the HUD planes; the icons are consecutive shapes of one
// icon sheet (`kStatusIconSheet`, two frames per icon that alternate while the blink word runs).
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/objects/scene_object.h"

// The first shape of the icon sheet; an icon is this shape + its offset (+1 on the blink frame).
inline constexpr const char* kStatusIconSheet = "Shape\\Menu\\Sys\\StateIcon_00.SHP";
// The five small icons of the frames (0x40000, 0x400000, 0x800000, 0x20000, then 0x100000).
inline constexpr const char* kMemberIconSheet = "Shape\\Menu\\Sys\\StateMini_1.SHP";
inline constexpr const char* kStageBuffIcon = "Shape\\Menu\\Sys\\StageBuff.SHP";
inline constexpr const char* kStageDebuffIcon = "Shape\\Menu\\Sys\\StageDebuff.SHP";
// The separator between the two numbers of the own cell position.
inline constexpr const char* kPositionSeparator = "Shape\\Menu\\Sys\\PosComma.SHP";
inline constexpr std::int32_t kHudIconPlane = 391;
inline constexpr std::int32_t kHudFramePlane = 392;

// b when a is 0, else the pixel average of a and b (RGB565).
std::uint32_t Hud_AverageColour(std::uint32_t a, std::uint32_t b);
// Draws `shape` at (x, y) on `plane` when `bit` is set in the status word; translucent at
// 4 + pulse / 2 while the highlight word has the bit too. The translucency it used (16 = still,
// 0 = not drawn).
std::int32_t Hud_DrawBlinkIcon(std::uint32_t status, std::uint32_t highlight, std::uint32_t bit, std::int32_t x,
                               std::int32_t y, std::int32_t shape, std::int32_t plane);

// One icon of the own strips as the draw pass places it: the word and bit it shows, its offset in
// the sheet and its screen place.
struct StatusIconPlace {
  bool effect = false;  // the effect word, else the state flags
  std::uint32_t bit = 0;
  std::int32_t offset = 0;
  std::int32_t x = 0, y = 0;
  bool highlightable = false;  // the second row blinks with its highlight word
};
// The icons of the own strips for these words at the current layout, in drawing order; at most
// `capacity` are written, the count is returned.
std::int32_t Hud_LayoutOwnStatusIcons(std::uint32_t stateFlags, std::uint32_t effectWord, StatusIconPlace* out,
                                      std::int32_t capacity);
// The own strips, the timed carried item, the title insignia, the offered item and the cell
// position (the own character's draw pass).
void Hud_DrawOwnStatusIcons(SceneObject* own);
// The stage's buff (mode 1 or 3) and debuff (mode 2 or 3) icons with their tips.
void Hud_DrawStageEffectIcons(SceneObject* own);
// Four small icons (0x40000, 0x400000, 0x800000, 0x20000) in a row, 7 apart on soldier frames and
// 9 on party frames, and a fifth pulsing one for 0x100000 (brighter when the soldier record's own
// status has the bit). `frame` is the frame object the icons stand on; `soldier` its record or null.
void Hud_DrawMemberStatusIcons(SceneObject* character, SceneObject* frame, const std::uint8_t* soldier);

// The tooltip text of one status bit (`status` or `effect` holds it): a name, or a name and a
// description joined by '#'; "" for a bit without a text.
std::string Hud_StatusTipText(std::uint32_t status, std::uint32_t effect);
// Shows that text as a tip above the 25 x 25 icon at (x, y).
void Hud_ShowStatusTip(std::uint32_t status, std::uint32_t effect, std::int32_t x, std::int32_t y);
// The lines of the stage effect tip of `kind` (1 buffs: positive values, 2 debuffs: negative)
// joined by '#'; "" when the stage has none.
std::string Hud_StageEffectTipText(std::int32_t stageEffectCode, std::int32_t kind);

// The blink word: a countdown (low 16 bits) reloaded from bits 16..27; bit 31 flips at each
// reload and selects the second frame of every icon. Stepped once per drawn strip.
std::uint32_t Hud_GetBlinkWord();
void Hud_StepBlinkWord();
// The cell-position box: its layout (0 right, 1 left) for a cell x on a map `mapCells` wide, kept
// between calls as the draw pass keeps it, and the box width for a world position.
std::int32_t Hud_PositionLayout(std::int32_t cellX, std::int32_t mapCells);
std::int32_t Hud_PositionBoxWidth(std::int32_t worldX, std::int32_t worldY);
// A fresh run: blink word 16 frames with reload 16, right layout.
void Hud_ResetStatusIcons();
