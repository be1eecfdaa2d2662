#pragma once
// Character sprites: one scene object per world character (player, soldier, officer, NPC,
// monster) with the character's record attached. The sprite never draws its own shape
// (shape id -1 between frames); each frame the world steps its animation
// (Shape_UpdateCharacterSprite) and queues a layered picture (Shape_DrawCharacter): back
// item, card aura, mount, bare body, body animation, equipment, weapon and weapon light, each
// layer a frame of its own set at the body's frame offset. Actions are shape-table scripts
// whose number is the definition index of the action's frame set.
//
// The engine does not know the world's record layouts. The attached record is opaque
// (`WorldCharacter`); the game installs CharacterSpriteAccess to read and update the fields
// the sprites use and to answer the record-table questions (character and item records, card
// colours). Without it the attached record is read as a SpriteCharacter (tools and tests).
//
// Sprite words: aux = shown body frame; firstShapeId = first frame of the action set;
// data[1] (obj_Data2) = first shape of the standard set; data[2] (obj_Data3) = second set's
// offset from the body set; data[3] (obj_Data4) = handle of the attached record; score =
// half the standard set; data[13] (obj_DataE) = the night light cache. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct WorldCharacter;

// The fields of a character record the sprites read and write.
struct SpriteCharacter {
  uint32_t flags = 0;         // 0x400 transformed
  uint8_t kind = 0;           // 5 soldier
  uint8_t sex = 1;            // 2 female
  uint8_t direction = 0;      // 1..8; 0 none yet
  uint8_t action = 0;         // 255 none
  uint8_t sizeByte = 1;       // footprint (light sample width)
  int32_t id = 0;             // at most 7,200,000: a player character
  int32_t characterCode = 0;  // body shapes of its own (0 none)
  int32_t officerCode = 0;
  int32_t typeCode = 0;       // size percentage and name
  int32_t mountItem = 0;      // riding when not 0
  int32_t backItem = 0, weapon = 0, headItem = 0, torsoItem = 0, extraItem = 0, furtherItem = 0;
  int32_t cardCode = 0;
  uint16_t colour = 0;        // the record's colour word
};

// What the sprites ask of the game. Every member may be null (the default answer is given).
struct CharacterSpriteAccess {
  // Reads the record's fields (default: the record is a SpriteCharacter).
  void (*read)(const WorldCharacter* record, SpriteCharacter* out) = nullptr;
  // Stores a new action and direction in the record.
  void (*writeAction)(WorldCharacter* record, int32_t action, int32_t direction) = nullptr;
  // Percentage of a character-table code (size; 0 none).
  int32_t (*characterPercent)(int32_t code) = nullptr;
  // Item record: flags (0 unknown item), shape word, first shape of its equipment frames for
  // a sex (0 none), mount action and mount kind (0..3), weapon light 1..11 (0 none).
  uint32_t (*itemFlags)(int32_t code) = nullptr;
  int32_t (*itemShapeWord)(int32_t code) = nullptr;
  int32_t (*itemLayerShape)(int32_t code, int32_t sex) = nullptr;
  int32_t (*mountAction)(int32_t code) = nullptr;
  int32_t (*mountKind)(int32_t code) = nullptr;
  int32_t (*weaponLight)(int32_t code) = nullptr;
  // Rider height adjustment of a mount item (Tbl_GetMountHeight).
  int32_t (*mountHeight)(int32_t mountItem) = nullptr;
  // Card record of a card-collection code: colour 0..5 and its character code; 0 when none.
  int32_t (*cardInfo)(int32_t cardCode, int32_t* colour, int32_t* characterCode) = nullptr;
  // Player-highlight option (1 all characters, 2 only the player's own, else none).
  int32_t (*highlightOption)() = nullptr;
};
void Shape_SetCharacterAccess(const CharacterSpriteAccess& access);
const CharacterSpriteAccess& Shape_GetCharacterAccess();

// Where the layers go: one queued shape (default Gfx_DrawShapeZoomed). Tests and tools
// install a recorder.
using CharacterLayerSink = void (*)(uint32_t flags, int32_t x, int32_t y, int32_t shape, int32_t plane,
                                    uint32_t level, int32_t zoomX, int32_t zoomY);
void Shape_SetLayerSink(CharacterLayerSink sink);

// Binds a record (see the world's appearance), answering the action result, or for the
// replayed start of the three fixed type codes 988..990, code - 988.
int32_t Shape_BindCharacter(SceneObject* sprite, WorldCharacter* record, int32_t start);
// Attaches a record to a sprite without setting the sprite up (Shape_GetSpriteOwner answers it).
// A sprite may also be a record outside the object pool (a window's own figure): its record is
// kept by the sprite's address until Shape_ReleaseSprite, which its owner calls before freeing it.
void Shape_AttachOwner(SceneObject* sprite, WorldCharacter* record);
void Shape_ReleaseSprite(const SceneObject* sprite);
// 1 when the action set changed, else 0.
int32_t Shape_SetCharacterAction(SceneObject* sprite, int32_t action, int32_t direction);
// 1 when the action's animation finished a cycle this frame.
int32_t Shape_UpdateCharacterSprite(SceneObject* sprite);
// Queues the layers. Mode bit 0: night light without a character code; 0x10000 / 0x20000:
// glow (0x20000 negative), 0x80000 as layer glow. extra: overlay colour (low 16 bits) and
// shadow flag (high 16 bits).
void Shape_DrawCharacter(SceneObject* sprite, int32_t mode, uint32_t extra);
// The same with the feet at (x, y) in draw-list coordinates instead of the sprite's own
// position, and every layer's zoom scaled by `scale` (16.16): a character standing on a
// ground seen in perspective is drawn where its ground point projects, at the depth's size.
void Shape_DrawCharacterAt(SceneObject* sprite, int32_t mode, uint32_t extra, int32_t x, int32_t y, int32_t scale);
// Queues a non-character sprite: mode negative mirrors, bit 30 ground shadow, bit 29 translucent.
void Shape_DrawObject(SceneObject* sprite, int32_t mode);
// Queues an object's shape with the night light (nothing extra in full light).
void Shape_DrawObjectEffect(SceneObject* object);
void Shape_SetupSpriteFrames(SceneObject* sprite, int32_t keepFlags);
void Shape_GetCharacterShapes(int32_t bodyPattern, int32_t secondPattern, int32_t sexed, int32_t code,
                              int32_t alternative, int32_t* maleBody, int32_t* maleSecond, int32_t* femaleBody,
                              int32_t* femaleSecond);
int32_t Shape_FindWeaponShapes(int32_t item, int32_t* first, int32_t* count);
int32_t Shape_WeaponKind(int32_t item);
void Shape_SelectWeaponFrames(SceneObject* sprite, WorldCharacter* record);
WorldCharacter* Shape_GetSpriteOwner(SceneObject* sprite);
int32_t Shape_GetSpriteAction(SceneObject* sprite);
void Shape_ResetDrawCounter();
int32_t Shape_GetDrawCount(int32_t lastFrame);
void Shape_GetStandardSet(const WorldCharacter* record, int32_t kind, int32_t* body, int32_t* second);
int32_t Shape_GetMountAction(const WorldCharacter* record);
int32_t Shape_ScaleByLight(int32_t level);
// Computes the standard sets from the definition patterns (after they load).
void Shape_PrepareStandardSets();
// First shape and count of definition pattern `index` formatted for the record.
int32_t Shape_FindCharacterPattern(int32_t index, const WorldCharacter* record, int32_t* count);
