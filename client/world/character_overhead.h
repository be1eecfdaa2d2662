#pragma once
// What the character objects draw above and below a character in their draw pass: the action
// progress bar, the HP and MP bars, the target mark at the feet of the player's last attack or
// cast target, the name plates and labels with their colours, and the quest-giver marker.
//
// Everything is placed where the character's feet project through the camera
// (Win_View_ProjectPoint), the same point the figure itself is drawn at, so plates and bars
// stay over the figure at every zoom step and camera position; the head lies a sprite height
// above the feet. Characters culled this frame draw nothing here. Main thread only.

#include <cstdint>
#include <string>

#include "engine/objects/scene_object.h"

struct WorldCharacter;

namespace overhead {
inline constexpr std::uint32_t kEnemyColour = 0xC9FFC9FFu;
inline constexpr std::uint32_t kTextColour1 = 1;        // palette entry 1 of the text drawer
inline constexpr std::int32_t kPlane = 379;             // plates, bars and labels
// The mark over talk NPCs: frames 0..3 are this shape and the next three.
inline constexpr const char* kNpcMarkShape = "Shape\\Menu\\Sys\\NpcMark01_01.SHP";
// The frame around a plate's box: this shape for the 169 x 64 box, the next for the 156 x 40 one.
inline constexpr const char* kPlateFrameShape = "Shape\\Menu\\Sys\\Pilot01_01.SHP";
inline constexpr std::int32_t kProgressWidth = 94;
inline constexpr std::int32_t kPartyBarWidth = 98;
inline constexpr std::int32_t kSoldierBarWidth = 75;
inline constexpr std::uint32_t kRecordEndsMarks = 0x30000000u;  // record flags: no plate
inline constexpr std::uint32_t kRecordSideRules = 0x8000u;
inline constexpr std::uint32_t kFlag24 = 0x1000000u;
}  // namespace overhead

// Where the overhead of an object goes this frame: its feet on the screen (draw-list
// coordinates), the head's screen y and the 16.16 scale; false when the point is not drawn.
struct OverheadAnchor {
  std::int32_t x, feetY, headY, scale;
};
bool World_OverheadAnchor(SceneObject* object, OverheadAnchor* out);

// The name and army-name colours of a character's plate: `flagged` for one under the mouse
// or of kind 6 (the plate), else the label rules for player ids.
struct NameColours {
  std::uint32_t name, army;
};
NameColours World_NameColours(SceneObject* object, const WorldCharacter* record, bool flagged);

// The tint of a plate's frame by the record's side word (0: drawn untinted).
std::uint32_t World_PlateFrameTint(std::int32_t side);

// The portrait on a player's plate, drawn by the portrait service of the character windows,
// which registers it at start-up (a world module cannot reach that layer itself). Without
// one the plate has no portrait.
using PlatePortraitFn = void (*)(std::int32_t characterId, const WorldCharacter* record, std::int32_t x,
                                 std::int32_t y, std::int32_t plane);
void World_SetPlatePortraitHook(PlatePortraitFn hook);
PlatePortraitFn World_GetPlatePortraitHook();

// The body of the info tip under an army officer's plate: with `drops` the names of the drop
// list's leading entries whose chance is 1 (two to a line, two blanks apart), else the magic
// attack and defence values of the character record (texts 31037-31052, four to a line, ", "
// apart); lines joined by "#". Empty when the record's character has no drop list.
std::string World_PlateTipText(const WorldCharacter* record, bool drops);

// Pixels of a bar `width` wide filled to part/whole (0 for an empty whole).
std::int32_t World_BarFill(std::int32_t width, std::int32_t part, std::int32_t whole);

// The overhead of one character (draw pass).
void World_DrawOverhead(SceneObject* object);

// The quest-giver marker: frames 0 and 1 of "Shape\Menu\Sys\Mis_Tip00.SHP" for quest state 1,
// 2 and 3 for state 2 (alternating); -1 for no marker. `tick` picks the frame of the pair.
std::int32_t World_QuestMarkerFrame(std::int32_t questState, std::uint32_t tick);
void World_DrawQuestMarker(SceneObject* object);
// The quest state of an object for the player (0 none, 1 quest to take, 2 quest running).
std::int32_t Win_Util_ObjectQuestState(SceneObject* object);
