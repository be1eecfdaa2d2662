#pragma once
// Small objects the world puts over characters and at fixed places of the screen: the stall
// sign over a player who runs a stall, the speech bubble of a spoken chat line, the side marker
// of stages with sides, the turning ring over a character with a timed effect, the target bar
// at the top, the kill badge, and the two duration texts the own character draws. Each is a
// callback object (hud_objects.h) that follows its character by handle and goes when the
// character goes. Main thread only; the module's maps are keyed by handles, which name nothing
// once the pool is reset.

#include <cstdint>
#include <string>

#include "engine/objects/scene_object.h"

// A stall sign (selling and buying parts) over the character; the text (at most 71 bytes) is
// split into two lines by World_SplitStallText.
void World_ShowStallSign(SceneObject* character, const char* text, std::int32_t extra);
// The two lines of a stall text: the first ends before a single-byte character once it holds
// 14 bytes, or before a double-byte character once it holds 13.
void World_SplitStallText(const char* text, std::string* first, std::string* second);
// The character's speech bubble (replacing its previous one); none when the player's object is
// missing or the speaker stands more than 640 pixels above the player.
void World_ShowSpeechBubble(SceneObject* character, const char* text);
// The bubble lines of a text: cut at 32-byte boundaries (never inside a double-byte character),
// at most two.
void World_SplitBubbleText(const char* text, std::string* first, std::string* second);
// The speaker's bubble object, or null.
SceneObject* World_GetSpeechBubble(const SceneObject* character);
// The side marker of stage mode 5, once per character.
void World_AttachStageMarker(SceneObject* character, std::int32_t side);
// The marker's first frame offset for the stage's war kind and the side.
std::int32_t World_StageMarkerOffset(std::int32_t warKind, std::int32_t side);
// A looping effect (kind 3; other kinds attach nothing): the shape shown `height` pixels above
// the object's feet while it stays dizzy, as the ring below; an object that has one gets no other.
void World_AttachEffect(SceneObject* object, std::int32_t shape, std::int32_t kind, std::int32_t height);
// A ring animating over the character while its info has bit 0x02 (object flag 0x1000 marks
// that it has one).
void World_ShowEffectRing(ObjectHandle character, std::int32_t shapeBase, std::int32_t frameCount,
                          std::int32_t frameDelay);
// The target bar (centred at the top, y 42) and the kill badge (x 956 + the HUD's extra width,
// y 158) reading the count the pointer names (the own kill count when null).
SceneObject* Hud_CreateTargetBar();
void Hud_CreateKillBadge(const std::int32_t* killCount);
void Hud_CreateKillBadge();
// What the target bar shows: the id, the name line and the HP value (bit 30 no bar, bit 31
// wide); the list mode.
std::int32_t Hud_GetTargetBarId(const SceneObject* bar);
const char* Hud_GetTargetBarName(const SceneObject* bar);
std::int32_t Hud_GetTargetBarHp(const SceneObject* bar);
std::int32_t Hud_GetTargetListMode();
// Advances the list mode 0 -> 1 -> 2 -> 0, at most once per 600 ms; 1 when it changed.
std::int32_t Hud_StepTargetListMode();

// The own character's two time texts on plane 380: the game clock's first countdown, and its
// second while that one is switched on; "h:mm:ss" in colour 1 over a shadow in colour 9 one
// pixel right and down, centred on x when `centred` is 1, nothing while the count is 0.
// The text is formatted again only when the value changes; Hud_GetTimerText(0 or 1) is the
// last one formatted ("" none).
void Hud_DrawRemainingTime(std::int32_t x, std::int32_t y, std::int32_t centred);
void Hud_DrawSecondTimer(std::int32_t x, std::int32_t y, std::int32_t centred);
const char* Hud_GetTimerText(std::int32_t which);

// The ally panel: the entries of the map-bound block (the server's 4196 and 4197) while its
// presence switch has bit 0x01. An entry's first word holds the portrait's face number (low
// 16 bits) and the gauge kind (high 16 bits), the second its key, the third its value.
inline constexpr std::int32_t kAllyEntries = 8;
struct AllyEntry {
  std::int32_t face, kind;
  std::uint32_t key;
  std::int32_t value;
};
// The entries the panel shows now (at most `max`, and 8); 0 while it is off.
std::int32_t Hud_GetAllyEntries(AllyEntry* out, std::int32_t max);
// Cells 38 pixels apart, four a row, rows 40 pixels apart, from (x, y): the frame (ally frame
// shape + 3), the portrait scaled to 0.684 x 0.571 and a gauge: kind 1 a bar filled to value x
// 36 / 100 pixels (at most 36), any other kind the value in the digit shapes over a full bar.
void Hud_DrawAllyPanel(std::int32_t x, std::int32_t y);
