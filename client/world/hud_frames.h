#pragma once
// The HUD's party and soldier frames: ten party-member frames along the top left (portrait tinted
// by the member's status, HP and MP bars, small status icons, the member text on hover and the
// member menu on the right button) and ten soldier frames at the top right (portrait, strength
// bar, sign icon, the soldier tip, the store request on the right button and a dragged bag item
// used on the soldier when dropped there). The own character's first frame creates them; they are
// callback objects drawn on plane 392. Also the HUD tip helpers the frames and icons share.
// Main thread only.

#include <cstdint>
#include <initializer_list>

#include "client/tables/safe_format.h"
#include "engine/objects/scene_object.h"

struct CarriedItem;

inline constexpr std::int32_t kPartyFrames = 10;
inline constexpr std::int32_t kSoldierFrames = 10;
inline constexpr const char* kPartyFramePicture = "Shape\\Menu\\Team_frm.SHP";
inline constexpr const char* kPartyHpBar = "Shape\\Menu\\Team_hp01.SHP";
inline constexpr const char* kPartyMpBar = "Shape\\Menu\\Team_hp02.SHP";
inline constexpr const char* kSoldierFramePicture = "Shape\\Menu\\Soldier_frm.SHP";
inline constexpr const char* kSoldierBar = "Shape\\Menu\\Soldier_bar.SHP";
inline constexpr const char* kSoldierSignIcon = "Shape\\Menu\\Sys\\SoldierSign_1.SHP";
inline constexpr std::int32_t kPartyFrameWidth = 52, kPartyFrameHeight = 70;
inline constexpr std::int32_t kSoldierFrameWidth = 36, kSoldierFrameHeight = 46;

// Whether the mouse is over the rectangle with no window above it. While a skill is on the
// cursor, a hovered frame's character (id, 0 none) becomes the cursor's target; `mode` 1 marks a
// soldier, which any skill may aim at, else only skills that aim at characters take it.
std::int32_t Hud_IsFrameHovered(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t id,
                                std::int32_t mode);
void Hud_PartyFrameProc(SceneObject* frame, std::int32_t flags);
void Hud_SoldierFrameProc(SceneObject* frame, std::int32_t flags);
// The ten party frames (x 2 + 54 i, y 2) and ten soldier frames (x 980 - 38 (i mod 5) + the
// world HUD's extra width, y 3 + 48 (i div 5)).
void Hud_CreateMemberFrames();
// The cached portrait of party slot 0..9 (null when none) and the member id it was made for.
const void* Hud_GetPartyPortrait(std::int32_t slot, std::int32_t* memberId);
// Releases every cached party portrait (once per process at the first world entry, and at
// shutdown).
void Hud_ClearPartyPortraits();

// The HUD's tips, on the tip plane (399), centred over the rectangle (x, y, w); nothing for an
// empty text. Texts by number and formats are filled through the one bounded formatter
// (safe_format.h), never read as printf formats.
// A one-line tip box 16 pixels above y.
void Hud_ShowTextAbove(std::int32_t x, std::int32_t y, std::int32_t w, const char* text);
void Hud_ShowTextIdAbove(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t textId);
// A multi-line tip ('#' between lines) raised 16 pixels a line.
void Hud_ShowTextLines(std::int32_t x, std::int32_t y, std::int32_t w, const char* text);
void Hud_ShowTextLines(std::int32_t x, std::int32_t y, std::int32_t w, const char* format,
                       std::initializer_list<FormatArg> args);
void Hud_ShowTextIdBlock(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t textId,
                         std::initializer_list<FormatArg> args);
// The same in the second box style with font 2, raised 16 pixels.
void Hud_ShowTextLines2(std::int32_t x, std::int32_t y, std::int32_t w, const char* format,
                        std::initializer_list<FormatArg> args);
void Hud_ShowTextIdLines2(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t textId,
                          std::initializer_list<FormatArg> args);
// Hud_ShowTextAbove only while the mouse lies inside the rectangle (x, y, w, h).
void Hud_ShowTextIfHovered(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text);
void Hud_ShowTextIdIfHovered(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t textId);

// The blinking list-selection frame (Menu_DrawSelectionFrame, style `blink`: 0 or 1) around an
// object's rectangle, on its plane: 4 pixels left of it and 2 above.
void Hud_DrawSelectionFrameOf(const SceneObject* object, std::int32_t blink);

// The soldier's sign icon at (x, y): nothing while its strength part (u32 at 21) is not 0; the
// first frame when its flag word (76) has 0x4000000, else the second.
void Hud_DrawSoldierIcon(const std::uint8_t* soldier, std::int32_t x, std::int32_t y, std::int32_t plane);
// The same sign over a carried item of the classes 1, 2 or 4 (soldier cards and their kin): the
// first frame when its state bit 0x80 is set, else the second; nothing for null, code 0 or an
// item in use (busy word).
void Hud_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane);
