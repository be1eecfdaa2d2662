#pragma once
// Characters' footprints on the walk grid: a standing character marks the cells under it
// (one, two or three cells wide) with the bit of its footprint kind, so that the route search
// of the own soldiers walks around it. Lift before a character moves or a route is searched
// for it, place again after.
//
// The kind is 6 for soldiers (ids 7,200,001 to 100,000,000), else the record's occupancy
// class; the width is the record's size in cells (1 and 2: the cell and its left neighbour,
// 3: left, centre and right; anything else marks nothing). Objects without a character record
// read the shared empty record, which marks nothing. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct WorldCharacter;

// The footprint kind of a character record (6 for soldiers).
std::int32_t Path_CharacterKind(const WorldCharacter* record);

// At the object's position: place ORs the kind's bit into the footprint cells, lift clears
// every footprint bit (0x7F0000) there.
void Path_PlaceCharacter(SceneObject* object);
void Path_LiftCharacter(SceneObject* object);

// At the object's base position (the scripts' walk-grid move): mark clears the kind's own bit
// (kind 0 clears nothing); test sets it (kind 0 sets the value 4) and answers non-zero for
// widths 1 to 3, else the width itself.
void Path_MarkCharacter(SceneObject* object);
std::int32_t Path_TestCharacter(SceneObject* object);
