#pragma once
// The walk grid of the current map and the route search over it.
//
// Every map has a grid of 64-pixel cells (a pixel goes to its cell by an arithmetic shift right
// by 6), one 32-bit word per cell in row-major order. The low 12 bits are the level's terrain
// data and are never changed here; 0x4000 is a wall (also what any cell outside the grid reads
// as), 0x100000 blocked for walking, and bits 16 to 22 hold the footprints of the characters
// standing there, so that the route search of owned soldiers can walk around other characters.
//
// The route search floods a 61 x 61 cell window around the walker breadth first, then walks
// back from the target along the falling distance, smoothing the corners by line of sight. The
// result is at most 30 cells, the one nearest the target first, the start never among them; the
// client sends them to the server as a move request's waypoints and the server decides the real
// movement.
//
// The grid belongs to whoever installs it (Path_SetGrid) and must outlive its use here; every
// query bounds its column and row, so any value (from the server or the pointer) is a safe
// index. Searches share one set of module buffers and allocate nothing. Main thread only.

#include <cstdint>

namespace path {
inline constexpr std::uint32_t kWall = 0x4000;
inline constexpr std::uint32_t kBlocked = 0x100000;
inline constexpr std::uint32_t kFootprints = 0x7F0000;
inline constexpr std::uint32_t kTerrain = 0xFFF;
// Always part of a search's walk mask.
inline constexpr std::uint32_t kWalkMask = kBlocked | kWall;
// The extra mask of owned soldiers' moves: the footprints of kinds 1 to 4, 6 and 7.
inline constexpr std::uint32_t kSoldierMask = 0x6F0000;
// What a stand must be free of for the reachable-cell search.
inline constexpr std::uint32_t kStandMask = kFootprints | kWall;
inline constexpr int kCellShift = 6;
inline constexpr int kCellSize = 64;
inline constexpr int kMaxRoutePoints = 30;
inline constexpr int kRouteBufferCount = 20;
inline constexpr int kWindow = 61;  // search window side, start at (30, 30)
}  // namespace path

// Direction codes between neighbouring cells (y grows downward); 0 is no direction.
enum PathDirection : std::int32_t {
  kDirNone = 0,
  kDirEast = 1,
  kDirSouthEast = 2,
  kDirSouth = 3,
  kDirSouthWest = 4,
  kDirWest = 5,
  kDirNorthWest = 6,
  kDirNorth = 7,
  kDirNorthEast = 8,
};

// One route point: a grid cell.
struct PathPoint {
  std::int32_t col;
  std::int32_t row;
};
static_assert(sizeof(PathPoint) == 8);

// A route of up to 30 points (240 bytes), as the route buffer and each pooled buffer hold it.
struct PathRoute {
  PathPoint points[path::kMaxRoutePoints];
};
static_assert(sizeof(PathRoute) == 240);

// Makes the search buffers ready; a later call only frees the route pool's slots.
void Path_AllocSearchBuffers();

// Installs the grid of the current level (null or a non-positive size: no grid, every cell
// reads as a wall). The cells are not copied.
void Path_SetGrid(std::uint32_t* cells, std::int32_t width, std::int32_t height);
// Installs a module-owned copy of the loaded level's world cells (each cell's little-endian word,
// its low 12 bits the tile); no level clears the grid. Returns the number of cells.
std::int32_t Path_SetGridFromLevel();

// Cell reads: the cell's word, 0x4000 outside the grid (negative pixels are outside).
std::uint32_t Path_GetCell(std::int32_t col, std::int32_t row);
// The grid's width in cells (0 without a grid).
std::int32_t Path_GetGridWidth();
// Its height in cells (0 without a grid).
std::int32_t Path_GetGridHeight();
std::uint32_t Path_GetCellFlags(std::int32_t x, std::int32_t y);

// Cell writes; cells outside the grid are left alone and the low 12 bits never change.
void Path_SetCellBits(std::int32_t col, std::int32_t row, std::uint32_t bits);
void Path_ClearCellBits(std::int32_t col, std::int32_t row, std::uint32_t bits);
void Path_ReplaceCellUpperBits(std::int32_t col, std::int32_t row, std::uint32_t bits);
void Path_SetCellBitsAtPixel(std::int32_t x, std::int32_t y, std::uint32_t bits);
void Path_ClearCellBitsAtPixel(std::int32_t x, std::int32_t y, std::uint32_t bits);
void Path_ReplaceCellUpperBitsAtPixel(std::int32_t x, std::int32_t y, std::uint32_t bits);

// The bit a footprint of `kind` sets: kinds 1 to 10 1 << (kind + 15), kind 0 the value 4, any
// other kind 1 << 22.
std::uint32_t Path_FootprintBit(std::int32_t kind);
// Footprint of a character standing at pixel (x, y): cell ((x + 5) / 64, (y + 5) / 64) and its
// left neighbour in width modes 1 and 2, plus its right neighbour in mode 3; other modes mark
// nothing. Place sets the kind's bit, remove clears all of 0x7F0000.
void Path_PlaceFootprint(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t widthMode);
void Path_RemoveFootprint(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t widthMode);

// The cell and its left neighbour (and in mode 3 its right one) have none of 0x104000.
bool Path_IsCellFree(std::int32_t col, std::int32_t row, std::int32_t widthMode);
// Whether a walker of the current search may step into (col, row) going `direction`.
bool Path_CanEnter(std::int32_t col, std::int32_t row, std::int32_t direction);
// Direction code from cell (x1, y1) to cell (x2, y2); 0 for the same cell.
std::int32_t Path_DirectionBetween(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Searches a route between two cells. `mode` 0 (or only its sign bit) smooths the route by line
// of sight, any other value records every step; a negative mode floods in four directions only.
// The walk mask is extraMask | 0x104000. Returns the number of points left in the route buffer
// (Path_GetRoute), 0 when the target is blocked, is the start, lies out of reach or needs more
// than 30 points.
std::int32_t Path_FindRoute(std::int32_t startCol, std::int32_t startRow, std::int32_t targetCol,
                            std::int32_t targetRow, std::int32_t mode, std::uint32_t extraMask,
                            std::int32_t widthMode);
// The route buffer of the last search (valid up to its returned count).
const PathRoute& Path_GetRoute();
// Whether the straight line between two cells is walkable for the current search.
bool Path_LineClear(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);
// Drops the route's points before the first (from the target end) whose cells are free for the
// width; returns the number left.
std::int32_t Path_TrimRoute(std::int32_t count, PathPoint* route, std::int32_t widthMode);
// min(count, max), where a max of 0 or above 30 counts as 30.
std::int32_t Path_LimitCount(std::int32_t count, std::int32_t max);

// The nearest free cell around a pixel, ring by ring while ring < rings; 1 with the cell's
// centre pixel, or 0.
std::int32_t Path_FindFreeCellSpiral(std::int32_t x, std::int32_t y, std::int32_t rings,
                                     std::int32_t* outX, std::int32_t* outY, std::int32_t widthMode);
// |dx| and |dy| at most 40000 and dx * dx + dy * dy <= r * r.
bool Path_IsWithinRange(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::int32_t r);
// The same with r = max(cells, 3) * 64.
bool Path_IsWithinCells(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::int32_t cells);
// The orders' reach test: Path_IsWithinCells as 0/1.
std::int32_t Path_InReach(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t range);
// Whether the stand at the centre of (x, y)'s tile and the tile left of it (mode 3 also the one
// right of it, mode 4 the one four tiles right) have no bit of mask.
bool Path_IsStandFree(std::int32_t x, std::int32_t y, std::int32_t widthMode, std::uint32_t mask);
// The free stand nearest to (fromX, fromY) within max(radiusCells, 3) * 64 - 32 pixels of
// (x, y); 1 with its pixel in out[0], out[1], or 0.
std::int32_t Path_FindReachableCellNear(std::int32_t x, std::int32_t y, std::int32_t fromX,
                                        std::int32_t fromY, std::int32_t radiusCells,
                                        std::int32_t widthMode, std::int32_t* out);

// The pool of 20 route buffers: take gives the first free one (or null), return frees the slot
// of a pool buffer (anything else is ignored), reset frees all.
PathRoute* Path_TakeRouteBuffer();
void Path_ReturnRouteBuffer(PathRoute* buffer);
void Path_ResetRouteBuffers();
