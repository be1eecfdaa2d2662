#pragma once
// Map levels and the camera over them.
//
// A level is four files named from "DATA\LEVEL" and the level number (Res_FormatLevelName):
// `.obs` object templates (Res_LoadObjectDefinitions), `.ico` tile set, `.wrd` world cells and
// `.bin` events. The engine keeps one loaded level; each loader replaces its own earlier data
// and Gfx_FreeLevel releases all three. The camera is the world position of the view's top
// left; it is clamped so that the view never leaves the world.
//
// Every count, size and offset of the files is checked against the file before use: a bad
// file is refused with -1 (nothing of it is kept, the earlier data of that kind is gone) and
// Res_LevelProblem() tells what was wrong. Loaders show nothing. Main thread only.

#include <cstddef>
#include <cstdint>

struct ShapeImage;
struct SceneObject;

#pragma pack(push, 1)
// File headers (little-endian).
struct TileSetHeader {
  char magic[4];        // "ICON"
  uint8_t unused[8];
  int32_t tileSize;     // tiles are s x s pixels
  int32_t tileCount;
};
struct WorldMapHeader {
  char magic[4];        // "WORL"
  uint8_t unused[8];
  int32_t width;        // in tiles
  int32_t height;
  int32_t cellBytes;
};
struct LevelEventsHeader {
  char magic[4];        // "EVEF"
  int32_t eventCount;
  int32_t groupCount;
  int32_t groupTableOffset;  // from the file start
};
// One event; the 192 data bytes belong to the scene, which gets the record whole.
struct LevelEvent {
  int32_t level;        // the event belongs to this level and every higher one
  int32_t objectCode;   // bit 31: the low 31 bits are a group number
  int32_t x, y;
  uint8_t data[192];
};
// One member of a group (after the group's u32 member count).
struct LevelGroupMember {
  int32_t objectCode;   // bit 31 flags the member
  int32_t x, y;
};
#pragma pack(pop)
static_assert(sizeof(TileSetHeader) == 20 && offsetof(TileSetHeader, tileSize) == 12);
static_assert(sizeof(WorldMapHeader) == 24 && offsetof(WorldMapHeader, cellBytes) == 20);
static_assert(sizeof(LevelEventsHeader) == 16 && offsetof(LevelEventsHeader, groupTableOffset) == 12);
static_assert(sizeof(LevelEvent) == 208 && offsetof(LevelEvent, data) == 16);
static_assert(sizeof(LevelGroupMember) == 12);

// Caps on what a level may ask for.
inline constexpr int32_t kLevelMaxTileSize = 1024;
inline constexpr int32_t kLevelMaxTiles = 65536;
inline constexpr int32_t kLevelMaxCellBytes = 16;
inline constexpr uint32_t kLevelMaxFileBytes = 256u << 20;

// "%s%03d.ext" below level 1000, "%s_%04d.ext" from 1000 on. False when it does not fit.
bool Res_FormatLevelName(char* out, size_t size, const char* stem, int32_t level, const char* ext);

// What the last refused level file was refused for ("" after a success).
const char* Res_LevelProblem();

int Gfx_LoadTileSet(const char* name, int is555, int32_t defaultTileSize);
int Gfx_LoadWorldMap(const char* name);
int Res_LoadLevelEvents(const char* name);
void Gfx_FreeLevel();

// Event walks (in file order, events of `level` or below).
// kind: 1 member flagged, 2 after a flagged member of the group, 0 otherwise; event is the
// record for an object event and for a group's first member, null for the other members.
using LevelEventCallback = void (*)(int32_t x, int32_t y, int32_t objectCode, int32_t kind,
                                    const LevelEvent* event);
void Res_ForEachLevelEvent(int32_t level, LevelEventCallback callback);
void Res_ForEachGroupMember(const LevelEvent* event, uint32_t group, LevelEventCallback callback);
using LevelObjectCallback = void (*)(SceneObject* first, const LevelEvent* event);
void Res_ForEachLevelEventObject(int32_t level, LevelObjectCallback callback);
SceneObject* Res_CreateGroupObjects(const LevelEvent* event, uint32_t group);
int32_t Res_LevelEventCount();
int32_t Res_LevelGroupCount();

// The loaded grid: null (and -1 sizes) without a world map.
const uint8_t* Gfx_GetWorldCells(int32_t* width, int32_t* height, int32_t* cellBytes);
int32_t Gfx_GetTileSize();
int32_t Gfx_GetTileCount();

// Camera.
void Gfx_SetCamera(int32_t x, int32_t y);
void Gfx_MoveCamera(int32_t dx, int32_t dy);
void Gfx_GetCamera(int32_t* x, int32_t* y);
// The camera's top-left in world pixels: what a pointer's screen position needs added to
// become a world position (and a window's world position less to become its screen one).
int32_t Gfx_GetCameraX();
int32_t Gfx_GetCameraY();
void Gfx_SetViewSize(int32_t w, int32_t h);
struct CameraLimits {
  int32_t worldW, worldH;     // pixels; 0 before a world map
  int32_t maxX, maxY;         // largest camera position
  int32_t centreX, centreY;   // centre limits
  int32_t halfW, halfH;       // half view size
};
CameraLimits Gfx_GetCameraLimits();

// Tile helpers.
int32_t Gfx_GetCellAt(int32_t x, int32_t y);  // -1 outside the map
const ShapeImage* Gfx_GetTileShape(int32_t cell);
const ShapeImage* Gfx_GetTileAt(int32_t x, int32_t y);
// Queues (columns + 2) x (rows + 2) tiles from the camera rounded down to twice the tile size,
// wrapping around the world's edges. The number queued.
int32_t Gfx_DrawTiles(int32_t columns, int32_t rows, int32_t plane, uint32_t flags, uint32_t colour);
// Writes the tiles under cells (cellX, cellY) .. + (columns, rows) into `dst`, every 4th
// (shift 2) or 8th (shift 3) pixel of each tile; cells outside the map are left alone.
void Gfx_RenderTileMap(uint16_t* dst, int32_t pitchPixels, int32_t cellX, int32_t cellY,
                       int32_t columns, int32_t rows, int32_t shift);

// Geometry helpers of the glides.
long double Gfx_PointAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double Gfx_PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t Gfx_IntSqrt(uint32_t n);
