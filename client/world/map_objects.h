#pragma once
// The objects of a level's object file that are not characters, by process code: 25 scenery
// (animated shapes, pulsing lights, the war flag), 26 signs with a minimap mark, 27 shop signs
// (a sign with a shop name plate over it and the shop's name as a minimap tip), and 28 war
// gates that rise while no war is raised and sink while one is. They are culled like wide
// objects (World_CullCharacter kind 1) and scenery fades out while the player walks behind it.
//
// A map object keeps its world point in its base position and is drawn by its own draw pass
// at the point's projection (the engine never queues its shape itself: the object's mode word
// holds behaviour bits such as 0x4000 "fades when walked behind" that the renderer would read
// as a ground fill). The object's data words, as the level's object definitions give them:
// 1 kind (scenery: 1 war flag, 2 light, 4 static light) or shop code (signs), 2 and 3 the
// light's radius bounds (signs: 2 is the mark-suppression word), 4 the base zoom (with mode
// 0x8000000), 5 the pause between animation loops in milliseconds, 6 the light flags (bit 0:
// random start direction), 7 and 8 the light's step and speed (256 when 0). The rest of an
// object's state lives in a table by pool slot, reset on the object's first frame.
//
// The war-gate chain starts at the first gate; each gate keeps the handle of the next. Main
// thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

inline constexpr std::int32_t kSceneryProcessCode = 25, kSignProcessCode = 26, kShopSignProcessCode = 27,
                              kWarGateProcessCode = 28;
inline constexpr std::int32_t kSignMapColour = 0xD6C0, kShopSignMapColour = 0xDBA0;
inline constexpr std::int32_t kGateTop = 400;
// The three pieces of the shop name plate: left cap, middle (stretched to the text), right cap.
inline constexpr const char* kShopPlateShapes[3] = {"Shape\\Menu\\ShopPlate_1.SHP", "Shape\\Menu\\ShopPlate_2.SHP",
                                                    "Shape\\Menu\\ShopPlate_3.SHP"};

void World_SceneryProc(SceneObject* object, std::int32_t flags);
void World_SignProc(SceneObject* object, std::int32_t flags);
void World_ShopSignProc(SceneObject* object, std::int32_t flags);
void World_WarGateProc(SceneObject* object, std::int32_t flags);

// The first gate of the chain (null when none); every gate of the chain: state 50 at height
// 400 while no war is raised, else state 60 at height 0.
SceneObject* World_FirstWarGate();
void World_ApplyWarStateToGates();
// Forgets the chain (the character table's reset, on every scene change).
void World_ClearWarGates();

// The shop sign's name plate (draw pass), its minimap tip when the mouse is over its mark, and
// the minimap mark of a sign.
void World_DrawShopPlate(SceneObject* object);
void World_ShowShopMapTip(SceneObject* object);
void World_AddObjectMapMark(SceneObject* object, std::int32_t colour);

// What a map object shows (tests and the probe); false for an object that is not one.
struct MapObjectInfo {
  std::uint32_t mode;       // the mode word (behaviour and draw bits)
  std::int32_t level;       // translucency level, 16 opaque
  std::int32_t fadeLevel;   // 255 while not fading behind
  std::int32_t radius;      // a light's radius (16.16 scale of the light sprite)
  std::int32_t baseZoom;    // 0 none
  std::int32_t zoom;        // this frame's zoom
  std::int32_t pause;       // frames between loops (reload) and the running countdown
  std::int32_t pauseLeft;
  std::int32_t gateState;   // war gates: 20 rising, 50 up, 10 falling, 60 down
  std::int32_t height;      // war gates: 0..400
  std::int32_t mapColour;   // signs: the minimap mark's colour
  std::int32_t shape;       // the frame shown
};
bool World_GetMapObjectInfo(const SceneObject* object, MapObjectInfo* out);

// What the map objects drew since the last call (the probe dumps it): shop plates, map tips
// and minimap marks; the counts start again from 0.
struct MapObjectFrameCounts {
  std::int32_t plates = 0, tips = 0, marks = 0;
};
MapObjectFrameCounts World_TakeMapObjectCounts();
