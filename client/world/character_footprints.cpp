// Characters' footprints on the walk grid (see character_footprints.h).

#include "client/world/character_footprints.h"

#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/presence_neighbours.h"
#include "client/world/walk_grid.h"
#include "engine/draw/draw.h"

namespace {

constexpr std::int32_t kSoldierKind = 6;
constexpr std::int32_t kFirstSoldierId = 7200001;
constexpr std::int32_t kLastSoldierId = 100000000;

const WorldCharacter* RecordOf(SceneObject* object) {
  return object != nullptr ? World_GetCharacterInfo(object) : nullptr;
}

// The cells of a footprint at pixel (x, y): first column and count.
std::int32_t CellCount(std::int32_t widthMode) { return widthMode == 1 || widthMode == 2 ? 2 : widthMode == 3 ? 3 : 0; }

void ForEachCell(std::int32_t x, std::int32_t y, std::int32_t widthMode, std::uint32_t bits, bool set) {
  const std::int32_t n = CellCount(widthMode);
  // Rounded toward zero, as the footprint cell of a character is defined.
  const std::int64_t col = (std::int64_t{x} + 5) / 64, row = (std::int64_t{y} + 5) / 64;
  if (row < INT32_MIN || row > INT32_MAX) return;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int64_t c = col - 1 + i;
    if (c < INT32_MIN || c > INT32_MAX) continue;
    if (set)
      Path_SetCellBits(static_cast<std::int32_t>(c), static_cast<std::int32_t>(row), bits);
    else
      Path_ClearCellBits(static_cast<std::int32_t>(c), static_cast<std::int32_t>(row), bits);
  }
}

}  // namespace

namespace {
// The kind of the object whose record `r` is (each footprint step reads the record once).
std::int32_t KindOf(SceneObject* object, const WorldCharacter* r) {
  if (r->id >= kFirstSoldierId && r->id <= kLastSoldierId) {
    // The player's own soldiers share one kind, so that their moves can step around each
    // other; the soldier list may name one after its object was made.
    std::int32_t index = -1;
    if ((World_GetCharacterFlags(object) & kCharFlagOwnSoldier) || World_FindSoldierByObject(object, &index) != nullptr)
      return kSoldierKind;
  }
  return r->occupancyClass;
}
}  // namespace

std::int32_t Path_CharacterKind(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  return r == nullptr ? 0 : KindOf(object, r);
}

void Path_PlaceCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return;
  Path_PlaceFootprint(object->x, object->y, KindOf(object, r), r->sizeCells);
}

void Path_LiftCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return;
  Path_RemoveFootprint(object->x, object->y, KindOf(object, r), r->sizeCells);
}

void Path_MarkCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return;
  const std::int32_t kind = KindOf(object, r);
  if (kind == 0) return;
  ForEachCell(object->baseX, object->baseY, r->sizeCells, Path_FootprintBit(kind), false);
}

std::int32_t Path_TestCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return 0;
  ForEachCell(object->baseX, object->baseY, r->sizeCells, Path_FootprintBit(KindOf(object, r)), true);
  return CellCount(r->sizeCells) != 0 ? 1 : r->sizeCells;
}

namespace {
// The first tile centre at or after v, and the last at or before v.
std::int64_t CentreFrom(std::int64_t v) {
  std::int64_t c = v - 32;
  c = (c >= 0 ? (c + 63) / 64 : -((-c) / 64)) * 64 + 32;
  return c;
}
std::int64_t CentreUpTo(std::int64_t v) {
  std::int64_t c = v - 32;
  c = (c >= 0 ? c / 64 : -((-c + 63) / 64)) * 64 + 32;
  return c;
}
}  // namespace

void Path_MarkRect(std::uint32_t bits, std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top,
                   std::int32_t right, std::int32_t bottom) {
  // The default clip rectangle of objects that have none of their own marks nothing.
  if (left == 0 && top == 0 &&
      ((right == Gfx_GetScreenWidth() && bottom == Gfx_GetScreenHeight()) || (right >= 1024 && bottom >= 768)))
    return;
  if (bits == 0) bits = 0x4000;
  const std::int64_t x1 = CentreFrom(std::int64_t{x} + left), x2 = CentreUpTo(std::int64_t{x} + right);
  const std::int64_t y1 = CentreFrom(std::int64_t{y} + top), y2 = CentreUpTo(std::int64_t{y} + bottom);
  // A rectangle larger than any map is a broken definition, not a wall.
  if (x2 - x1 > (std::int64_t{1} << 22) || y2 - y1 > (std::int64_t{1} << 22)) return;
  for (std::int64_t cy = y1; cy <= y2; cy += 64)
    for (std::int64_t cx = x1; cx <= x2; cx += 64) {
      const std::int64_t col = (cx - 32) / 64, row = (cy - 32) / 64;
      if (col < 0 || row < 0 || col > INT32_MAX || row > INT32_MAX) continue;
      Path_SetCellBits(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row), bits);
    }
}

void Path_SnapToFootprint(std::int32_t x, std::int32_t y, std::int32_t widthKind, std::int32_t out[2]) {
  if (out == nullptr) return;
  const std::int32_t tileX = static_cast<std::int32_t>((std::int64_t{x} / 64) * 64);
  const std::int32_t centreY = static_cast<std::int32_t>((std::int64_t{y} / 64) * 64 + 32);
  if (widthKind == 1 || widthKind == 2) {
    out[0] = tileX;
    out[1] = centreY;
  } else if (widthKind == 3) {
    out[0] = tileX + 32;
    out[1] = centreY;
  }
}
