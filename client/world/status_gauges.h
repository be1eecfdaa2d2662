#pragma once
// What the status bar draws about the player (gauges, numbers, name row, level, experience,
// hot-key page digit) and the two automatic-potion buttons' rules: which items fit them, the
// requests that choose the potion (3087 HP, 3088 MP) and the level of the automatic HP and MP
// skills 257 and 258 (3209), and the level pop-up. Runs inside the status bar's draw pass and
// pressed-id handling. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

inline constexpr int kMsgAutoHpPotion = 3087;
inline constexpr int kMsgAutoMpPotion = 3088;
inline constexpr int kMsgAutoPotionLevel = 3209;
inline constexpr std::int32_t kAutoHpSkill = 257;
inline constexpr std::int32_t kAutoMpSkill = 258;

void Win_StatusBar_DrawGauges(SceneObject* window);
void Win_StatusBar_DrawNameRow(SceneObject* window);
// The pulse the gauges blink with: level 0..16, one step every third status-bar frame.
std::int32_t Win_StatusBar_GaugePulse();
// The experience text of a value in hundredths of a percent: "0.05", "12.34", "1000.00".
void Win_StatusBar_FormatExperience(std::int32_t hundredths, char* out, std::int32_t size);

// How far the game-time strip has slid for a time of day: (t mod 7200) x width / 7200 with
// t = second + 60 minute + 3600 hour + 5400.
std::int32_t Win_StatusBar_TimeStripOffset(std::int32_t hour, std::int32_t minute, std::int32_t second,
                                           std::int32_t width);
// The charge gauge's picture for a current charge in hundredths: current / 500 places after
// "Shape\Menu\SkillBar_1.SHP"; -1 for no charge or without the pictures.
std::int32_t Win_StatusBar_ChargeGaugeShape(std::int32_t current);

// An item fits the HP (MP) button: it exists, its type has 0x20 and not 0x200000, and it adds
// HP (MP).
std::int32_t Win_AutoPotion_IsHpItem(std::int32_t code);
std::int32_t Win_AutoPotion_IsMpItem(std::int32_t code);
// Buttons 51 (HP) and 52 (MP): event 5 presses, 11 presses with the use request; event 100
// draws. `window` is the status bar.
void Win_AutoPotion_OnButton(SceneObject* element, std::int32_t event, std::int32_t buttonId);
// The status bar's pressed handling of the buttons: with `use`, the level pop-up; else a fitting
// dragged item becomes the button's potion (3087/3088 when it differs); the drag ends anyway.
void Win_AutoPotion_OnPressed(SceneObject* window, std::int32_t buttonId, bool use);
// Places one potion button for its toggle skill: at (x, -35) while the skill is on, out of sight
// (y 2000) while it is off; a skill without a toggle leaves the button where it is.
void Win_StatusBar_PlaceToggleButton(SceneObject* button, std::int32_t skill, std::int32_t x);
// The level pop-up of skill 257 or 258 at (x, y): options 1..the learned level.
void Win_AutoPotion_OpenLevelMenu(std::int32_t x, std::int32_t y, std::int32_t skill);
// The status bar's request serial: the hot-key bar's 3193 takes a new one each time and keeps
// it; the potion buttons' 3087/3088 go out with the kept one (a new one before the first 3193).
std::uint32_t Win_StatusBar_TakeSerial();
std::uint32_t Win_StatusBar_Serial();
// A chosen level: 3209 {skill, level} unless it is the current one.
void Win_AutoPotion_ChooseHpLevel(std::int32_t level);
void Win_AutoPotion_ChooseMpLevel(std::int32_t level);
