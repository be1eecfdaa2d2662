// Characters' footprints on the walk grid (see character_footprints.h).

#include "client/world/character_footprints.h"

#include "client/tables/game_state.h"
#include "client/world/presence_neighbours.h"
#include "client/world/walk_grid.h"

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

std::int32_t Path_CharacterKind(const WorldCharacter* record) {
  if (record == nullptr) return 0;
  if (record->id >= kFirstSoldierId && record->id <= kLastSoldierId) return kSoldierKind;
  return record->occupancyClass;
}

void Path_PlaceCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return;
  Path_PlaceFootprint(object->x, object->y, Path_CharacterKind(r), r->sizeCells);
}

void Path_LiftCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return;
  Path_RemoveFootprint(object->x, object->y, Path_CharacterKind(r), r->sizeCells);
}

void Path_MarkCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return;
  const std::int32_t kind = Path_CharacterKind(r);
  if (kind == 0) return;
  ForEachCell(object->baseX, object->baseY, r->sizeCells, Path_FootprintBit(kind), false);
}

std::int32_t Path_TestCharacter(SceneObject* object) {
  const WorldCharacter* r = RecordOf(object);
  if (r == nullptr) return 0;
  ForEachCell(object->baseX, object->baseY, r->sizeCells, Path_FootprintBit(Path_CharacterKind(r)), true);
  return CellCount(r->sizeCells) != 0 ? 1 : r->sizeCells;
}
