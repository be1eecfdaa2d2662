#pragma once
// Character objects: the process functions of the player's own character (process code 21),
// the other characters (22), simpler characters (23) and lit simple characters (29), and the
// drawing helpers they share: view culling with an edge fade, the status tint, the effect
// scripts and the minimap dots. The own character also runs the server switch (server_switch.h)
// and moves the camera. Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/world/character_motion.h"
#include "engine/objects/scene_object.h"

struct WorldCharacter;

namespace char_objects {
inline constexpr std::uint32_t kHiddenThisFrame = 0x10000000u;  // object: not drawn this frame
inline constexpr std::uint32_t kLastAttacked = 0x800u;           // object: last attacked or cast at
inline constexpr std::uint32_t kLit = 0x1000u;                   // object: lit by the light option
inline constexpr std::uint32_t kRecordHidden = 0x8000000u;       // record: not shown
inline constexpr std::uint32_t kNeverDrawn = 0x10000000u;        // character-flags word / record
inline constexpr std::uint32_t kKeptAttributes = 0xFCF9FFFFu;
inline constexpr std::int32_t kEffectWord = char_words::kEffect;  // effect-script counter (low), wrap (high)
inline constexpr std::int32_t kFadeWord = 8;    // data word: edge-fade level 1..15, 0 opaque
}  // namespace char_objects

// Hides (bit 0x10000000) and fades the object by its distance from the camera: kind 0
// characters, 1 wide map objects (width a, offset b), 2 small objects. 1 only for a character
// that is never drawn, else 0.
std::int32_t World_CullCharacter(SceneObject* object, std::int32_t kind, std::int32_t width, std::int32_t offset);

// The tint word of the record's status bits and the object's last-attacked bit.
std::uint32_t World_CharacterTint(std::uint32_t statusBits, std::uint32_t objectFlags);
// Draws the character tinted (clears the last-attacked bit).
void World_DrawCharacterTinted(SceneObject* object, std::int32_t drawFlags);
// Whether the own figure is drawn with its animation's last frame: a mounted start that still
// turns round (start delay 2 or more) while the leg runs against the way the figure faces.
bool World_ShowsTurnFrame(SceneObject* object);

// The effect script of slot 1..19 and the record word and bit that switch it on (null outside).
struct EffectScriptSlot {
  bool effectWord;  // false: the record's flags word
  std::uint32_t bit;
  const char* script;
};
const EffectScriptSlot* World_EffectScriptSlot(std::int32_t slot);
// Runs the slot the object's counter picks this frame when its bit is set; the slot run, or 0.
std::int32_t World_RunEffectScripts(SceneObject* object);

// What a character's minimap dot looks like (draw false: no dot).
struct MinimapDot {
  bool draw;
  std::uint16_t colour;
  std::int32_t w, h, style;
};
// `ownSoldier`: the object's bit 31; `hidden`: object flag 0x40000000 (kind-6 characters).
MinimapDot World_MinimapDotOf(const WorldCharacter* record, bool dead, bool ownSoldier, bool hidden);
// The dot a character object puts on the minimap this frame (draw false: none).
MinimapDot World_CharacterMinimapDot(SceneObject* object);
void World_DrawMinimapDot(SceneObject* object);
// Whether the own record carries flag 0x1000000 (everybody counts as hostile then).
std::int32_t World_IsOwnFlag24();
// Draws `shape` beside the dot Minimap_AddDot placed last (the minimap's module).
void Minimap_DrawMarkShape(std::int32_t dx, std::int32_t dy, std::int32_t shape);
void Minimap_AddDot(std::int32_t x, std::int32_t y, std::int32_t colour, std::int32_t w, std::int32_t h,
                    std::int32_t style);

// Binds the own record to the own object: the record's object handle, the figure (sprite and
// name), the character flags and the object's owner id. The own object's first frame does it,
// and so does the watch mode when it takes a watched character's record over.
void World_BindOwnObject(SceneObject* object);
void World_OwnCharacterProc(SceneObject* object, std::int32_t flags);
void World_OtherCharacterProc(SceneObject* object, std::int32_t flags);
void World_SimpleCharacterProc(SceneObject* object, std::int32_t flags);
void World_LitCharacterProc(SceneObject* object, std::int32_t flags);

// What a click on a character puts into the chat input: the name (with its id after it when
// asked) for a right click, the whisper form for a left one. `out` always ends in a NUL.
void World_ClickChatText(const WorldCharacter* record, bool rightClick, bool idsAfterNames, char* out,
                         std::size_t size);
// The appear-quiet countdown (frames): the appear handlers run no appear effect while it is
// above 0. Every scene entry sets it (the session reset, 300 frames), the own character counts
// it down each frame and holds it at 120 while its record is hidden.
std::int32_t World_AppearQuietFrames();
void World_SetAppearQuiet(std::int32_t frames);
// The war notices shown since the login screen: the own character's first frame shows the war
// notice only while this is 0, so a login sees it once; the session reset clears it when the
// login scene is entered.
void World_ClearWarNotices();
std::int32_t World_GetWarNotices();
// The first-entry word: 0 until the own character's first frame on the first map after a
// login (which sends the announcement record), then 1. The login screen clears it, so every
// login announces itself once. It lives across scenes.
void World_ClearFirstEntry();
std::int32_t World_GetFirstEntry();
