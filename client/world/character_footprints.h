#pragma once
// Characters' footprints on the walk grid: a standing character marks the cells under it
// (one, two or three cells wide) with the bit of its footprint kind, so that the route search
// of the own soldiers walks around it. Lift before a character moves or a route is searched
// for it, place again after.
//
// The kind is 6 for the player's own soldiers, else the record's occupancy class; the width is the record's size in cells (1 and 2: the cell and its left neighbour,
// 3: left, centre and right; anything else marks nothing). Objects without a character record
// read the shared empty record, which marks nothing. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct WorldCharacter;

// The footprint kind of a character object (6 for the player's own soldiers; 0 without a
// record).
std::int32_t Path_CharacterKind(SceneObject* object);

// At the object's position: place ORs the kind's bit into the footprint cells, lift clears
// every footprint bit (0x7F0000) there.
void Path_PlaceCharacter(SceneObject* object);
void Path_LiftCharacter(SceneObject* object);

// At the object's base position (the scripts' walk-grid move): mark clears the kind's own bit
// (kind 0 clears nothing); test sets it (kind 0 sets the value 4) and answers non-zero for
// widths 1 to 3, else the width itself.
void Path_MarkCharacter(SceneObject* object);
std::int32_t Path_TestCharacter(SceneObject* object);

// Sets `bits` (0x4000 when 0) in every cell whose centre lies in the rectangle (x + left,
// y + top) .. (x + right, y + bottom), ends included; the default clip rectangle (0, 0 and the
// screen size, or at least 1024 x 768) marks nothing.
void Path_MarkRect(std::uint32_t bits, std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top,
                   std::int32_t right, std::int32_t bottom);
// The footprint point of (x, y) into out[0], out[1]: y to its tile centre; x to the start of its
// tile for width kinds 1 and 2, to the tile centre for 3; other kinds leave out unchanged.
void Path_SnapToFootprint(std::int32_t x, std::int32_t y, std::int32_t widthKind, std::int32_t out[2]);

// Where a walker of width 1 goes next on its way to cell (col, row): the end of the first
// straight leg of the route from its cell (the target itself when the way is clear), packed
// column << 16 | row; -1 for no object or when no route of at most 30 points exists. The walk
// mask is extraMask | 0x104000.
std::int32_t Path_NextStepDirection(SceneObject* object, std::int32_t col, std::int32_t row, std::uint32_t extraMask);
