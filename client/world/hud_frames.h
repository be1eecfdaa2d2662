#pragma once
// The HUD's party and soldier frames: ten party-member frames along the top left (portrait tinted
// by the member's status, HP and MP bars, small status icons, the member text on hover and the
// member menu on the right button) and ten soldier frames at the top right (portrait, strength
// bar, sign icon, the soldier tip, the store request on the right button and a dragged bag item
// used on the soldier when dropped there). The own character's first frame creates them; they are
// callback objects drawn on plane 392. Also the HUD tip helpers the frames and icons share.
// Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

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

// A multi-line tip ('#' between lines) centred above the rectangle (x, y, w), raised 16 pixels a
// line, on the dialog plane. Nothing for an empty text.
void Hud_ShowTextLines(std::int32_t x, std::int32_t y, std::int32_t w, const char* text);
// The soldier's sign icon at (x, y): nothing while its strength part (u32 at 21) is not 0; the
// first frame when its flag word (76) has 0x4000000, else the second.
void Hud_DrawSoldierIcon(const std::uint8_t* soldier, std::int32_t x, std::int32_t y, std::int32_t plane);
