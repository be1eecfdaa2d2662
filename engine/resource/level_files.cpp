// Map levels (tile set, world cells, events) and the camera over them.

#include "engine/resource/level_files.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"

namespace {

// Tile t of size s has its pixels at t * s * s, but its image differs in length with its runs and
// is found through shapeAt. Pointers handed out by Gfx_GetTileShape lead into `shapes` and end
// with the set.
struct TileSet {
  std::vector<uint16_t> pixels;             // tile after tile, row by row
  std::vector<uint8_t> shapes;              // one ShapeImage with its runs per tile
  std::vector<size_t> shapeAt;              // offset of each tile's image in `shapes`
};

// Cells lie row by row without padding, so cell (cx, cy) starts at byte (cy * width + cx) *
// cellBytes.
struct WorldMap {
  int32_t width = -1, height = -1, cellBytes = 0;
  std::vector<uint8_t> cells;
};

// Tiles, world and events are loaded separately, and each loader empties its own part first and
// fills it only on success. World sizes and limits are in pixels; the max and centre fields are
// derived by ComputeLimits and are stale until it runs.
struct LevelState {
  std::unique_ptr<TileSet> tiles;
  int32_t tileSize = 64;
  std::unique_ptr<WorldMap> world;
  std::vector<uint8_t> events;              // the events file whole, checked at load
  std::string problem;
  int32_t camX = 0, camY = 0;
  int32_t worldW = 0, worldH = 0;
  int32_t maxX = 0, maxY = 0, centreX = 0, centreY = 0;
  int32_t halfW = 0, halfH = 0;
};

LevelState g_level;

// The constant -1 lets a loader record the problem and return in one statement;
// LevelFilesReadWhole compares it with 0 to obtain false.
int Refuse(const char* name, const char* why) {
  g_level.problem = std::string(name ? name : "") + ": " + why;
  return -1;
}

// Reads a whole file through the engine's file layer (loose file first, then the archives).
// False with the problem set when it cannot be opened, is too large or cannot be read whole.
bool LevelFilesReadWhole(const char* name, std::vector<uint8_t>* out) {
  if (!name) return Refuse(name, "no file name") == 0;
  const char* resolved = Plat_ResolvePath(name);
  std::string path = resolved ? resolved : name;
  const PackFileHandle h = Pak_OpenFile(path.c_str(), 0);
  if (h == -1) return Refuse(name, "cannot be opened") == 0;
  const uint32_t size = Pak_GetFileSize(h);
  bool ok = false;
  if (size == 0xFFFFFFFFu || size > kLevelMaxFileBytes) {
    Refuse(name, "file too large");
  } else {
    // Running out of memory is caught here so that control still reaches the close below and the
    // handle is not left open.
    try {
      out->assign(size, 0);
      // An empty file succeeds without a read; the loaders then turn it down as shorter than their
      // header.
      ok = size == 0 || Pak_ReadFile(h, out->data(), size) == static_cast<int32_t>(size);
      if (!ok) Refuse(name, "cannot be read whole");
    } catch (const std::bad_alloc&) {
      Refuse(name, "out of memory");
    }
  }
  Pak_CloseFile(h);
  return ok;
}

// Copies the bytes because offsets taken from a file need not be aligned for T, which must be
// trivially copyable.
template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline int32_t Clamp0(int64_t v) { return v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v)); }

// Has to run after each change of the world or screen size. A world of 6400 by 3200 on a 640 by
// 480 screen gives a maximum of 5760, 2720 and a centre limit of 6080, 2960. A world smaller than
// the screen gives a maximum of 0 rather than a negative one.
void ComputeLimits() {
  LevelState& L = g_level;
  const int64_t sw = Gfx_GetScreenWidth(), sh = Gfx_GetScreenHeight();
  L.maxX = Clamp0(int64_t(L.worldW) - sw);
  L.maxY = Clamp0(int64_t(L.worldH) - sh);
  L.centreX = Clamp0(int64_t(L.worldW) - sw / 2);
  L.centreY = Clamp0(int64_t(L.worldH) - sh / 2);
}

// The cell word: up to four bytes, little-endian, zero-extended.
inline uint32_t CellWord(const uint8_t* p, int32_t cellBytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, cellBytes < 4 ? size_t(cellBytes) : 4u);
  return v;
}

// Res_LoadLevelEvents stores a file only after checking all of it, so finding a whole header here
// means that records and groups are in bounds as well.
bool EventsLoaded() { return g_level.events.size() >= sizeof(LevelEventsHeader); }
LevelEventsHeader EventsHead() { return Load<LevelEventsHeader>(g_level.events.data()); }

// The members of a group checked at load: (count, first member) or count 0.
const uint8_t* GroupMembers(uint32_t group, uint32_t* count) {
  *count = 0;
  // The header is read without a test, so callers check EventsLoaded first.
  const LevelEventsHeader h = EventsHead();
  if (group >= uint32_t(h.groupCount)) return nullptr;
  const uint8_t* base = g_level.events.data();
  const size_t table = size_t(h.groupTableOffset);
  // Group offsets count from the start of the table, not of the file. With the table at 1000,
  // group 3 has its entry at 1012; an offset of 40 there puts the member count at 1040 and the
  // first member at 1044.
  const uint32_t off = Load<uint32_t>(base + table + size_t(group) * 4);
  const uint8_t* at = base + table + off;
  *count = Load<uint32_t>(at);
  return at + 4;
}

}  // namespace

bool Res_FormatLevelName(char* out, size_t size, const char* stem, int32_t level, const char* ext) {
  if (!out || size == 0 || !stem || !ext) return false;
  // Stem "map" and extension "dat" give "map007.dat" for level 7 and "map_1200.dat" for level
  // 1200.
  const int n = level < 1000 ? std::snprintf(out, size, "%s%03d.%s", stem, level, ext)
                             : std::snprintf(out, size, "%s_%04d.%s", stem, level, ext);
  // A name that was cut short could match some other file, so it is replaced by an empty string.
  if (n < 0 || size_t(n) >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

const char* Res_LevelProblem() { return g_level.problem.c_str(); }

// ---- tile set ----

int Gfx_LoadTileSet(const char* name, int is555, int32_t defaultTileSize) {
  LevelState& L = g_level;
  // The old set goes before the new file is read, so after a failure there are no tiles and the
  // tile size is the caller's default.
  L.tiles.reset();
  L.tileSize = defaultTileSize;
  std::vector<uint8_t> file;
  if (!LevelFilesReadWhole(name, &file)) return -1;
  if (file.size() < sizeof(TileSetHeader)) return Refuse(name, "shorter than the tile set header");
  const TileSetHeader h = Load<TileSetHeader>(file.data());
  if (std::memcmp(h.magic, "ICON", 4) != 0) return Refuse(name, "not a tile set (magic is not ICON)");
  // These bounds come before the multiplications below, which rely on a positive size and a count
  // that is not negative.
  if (h.tileSize <= 0 || h.tileSize > kLevelMaxTileSize) return Refuse(name, "tile size out of range");
  if (h.tileCount < 0 || h.tileCount > kLevelMaxTiles) return Refuse(name, "tile count out of range");
  const size_t s = size_t(h.tileSize), n = size_t(h.tileCount);
  const size_t tilePixels = s * s;
  // Dividing the bytes present avoids a product that could overflow, and the size test above keeps
  // the subtraction from wrapping. A tile of 32 by 32 takes 2048 bytes, so 10240 bytes after the
  // header allow five tiles.
  if ((file.size() - sizeof(TileSetHeader)) / 2 / tilePixels < n)
    return Refuse(name, "tile pixels run past the end of the file");
  auto set = std::unique_ptr<TileSet>(new (std::nothrow) TileSet);
  if (!set) return Refuse(name, "out of memory");
  try {
    set->pixels.resize(n * tilePixels);
    if (n > 0) std::memcpy(set->pixels.data(), file.data() + sizeof(TileSetHeader), n * tilePixels * 2);
    // Converted before the runs are counted, so that the count, the built images and
    // Gfx_RenderTileMap all work from the same values.
    if (is555)
      for (uint16_t& p : set->pixels) p = Gfx_Rgb565To555(p);
    // Room for exactly the runs each tile has, so a busy tile cannot overrun its neighbours.
    set->shapeAt.resize(n);
    // The first pass only measures. With 2 and 5 runs, the second image begins after one header
    // and 2 runs, and the total is two headers and 7 runs. The buffer is sized once, before any
    // image is written.
    size_t total = 0;
    for (size_t t = 0; t < n; ++t) {
      set->shapeAt[t] = total;
      const int32_t runs = Shape_CountRuns(set->pixels.data() + t * tilePixels, h.tileSize, h.tileSize,
                                           h.tileSize, 0);
      total += size_t(kShapeHeaderBytes) + size_t(runs) * kShapeRunBytes;
    }
    set->shapes.resize(total);
  } catch (const std::bad_alloc&) {
    return Refuse(name, "out of memory");
  }
  for (size_t t = 0; t < n; ++t) {
    // A tile may use the room up to the next tile's offset, and the last one up to the end of the
    // buffer.
    const size_t end = t + 1 < n ? set->shapeAt[t + 1] : set->shapes.size();
    if (!Shape_BuildFromPixels(set->pixels.data() + t * tilePixels, h.tileSize, h.tileSize, h.tileSize,
                               set->shapes.data() + set->shapeAt[t], 0, 0, 0, end - set->shapeAt[t]))
      return Refuse(name, "tile runs do not fit");
  }
  // Up to this point L.tiles is empty, so a half-built set is never visible.
  L.tiles = std::move(set);
  L.tileSize = h.tileSize;
  L.problem.clear();
  return 0;
}

int32_t Gfx_GetTileSize() { return g_level.tileSize; }
int32_t Gfx_GetTileCount() { return g_level.tiles ? static_cast<int32_t>(g_level.tiles->shapeAt.size()) : 0; }

// ---- world map ----

int Gfx_LoadWorldMap(const char* name) {
  LevelState& L = g_level;
  // Cleared and recomputed before reading, so a failed load leaves a world of size 0 with limits
  // of 0. The camera position itself stays until the next Gfx_SetCamera.
  L.world.reset();
  L.worldW = L.worldH = 0;
  ComputeLimits();
  std::vector<uint8_t> file;
  if (!LevelFilesReadWhole(name, &file)) return -1;
  if (file.size() < sizeof(WorldMapHeader)) return Refuse(name, "shorter than the world map header");
  const WorldMapHeader h = Load<WorldMapHeader>(file.data());
  if (std::memcmp(h.magic, "WORL", 4) != 0) return Refuse(name, "not a world map (magic is not WORL)");
  if (h.width < 0 || h.height < 0) return Refuse(name, "negative map size");
  if (h.cellBytes <= 0 || h.cellBytes > kLevelMaxCellBytes) return Refuse(name, "cell size out of range");
  const uint64_t bytes = uint64_t(h.width) * uint64_t(h.height) * uint64_t(h.cellBytes);
  // Cell lookups elsewhere test only the column and row; this check is what keeps the resulting
  // byte offset inside the grid. A grid of width or height 0 passes.
  if (bytes > file.size() - sizeof(WorldMapHeader)) return Refuse(name, "cell grid runs past the end of the file");
  // The pixel size uses the tile size in force now and is not updated by a later Gfx_LoadTileSet,
  // so the tile set has to be loaded first.
  const int64_t ww = int64_t(h.width) * L.tileSize, wh = int64_t(h.height) * L.tileSize;
  // With tiles of 64 pixels this admits up to 16777215 cells along a side.
  if (ww > INT32_MAX / 2 || wh > INT32_MAX / 2) return Refuse(name, "world too large");
  auto map = std::unique_ptr<WorldMap>(new (std::nothrow) WorldMap);
  if (!map) return Refuse(name, "out of memory");
  try {
    map->cells.assign(file.begin() + sizeof(WorldMapHeader), file.begin() + sizeof(WorldMapHeader) + bytes);
  } catch (const std::bad_alloc&) {
    return Refuse(name, "out of memory");
  }
  map->width = h.width;
  map->height = h.height;
  map->cellBytes = h.cellBytes;
  L.world = std::move(map);
  // Each successful load puts the half view back to that of 640 by 480, so a different
  // Gfx_SetViewSize must follow the load.
  L.halfW = 320;
  L.halfH = 240;
  L.worldW = static_cast<int32_t>(ww);
  L.worldH = static_cast<int32_t>(wh);
  ComputeLimits();
  L.problem.clear();
  return 0;
}

const uint8_t* Gfx_GetWorldCells(int32_t* width, int32_t* height, int32_t* cellBytes) {
  // The returned cells still belong to the map and are valid until the next Gfx_LoadWorldMap or
  // Gfx_FreeLevel.
  const WorldMap* w = g_level.world.get();
  if (width) *width = w ? w->width : -1;
  if (height) *height = w ? w->height : -1;
  if (cellBytes) *cellBytes = w ? w->cellBytes : 0;
  return w ? w->cells.data() : nullptr;
}

// ---- events ----

int Res_LoadLevelEvents(const char* name) {
  LevelState& L = g_level;
  L.events.clear();
  L.events.shrink_to_fit();
  std::vector<uint8_t> file;
  if (!LevelFilesReadWhole(name, &file)) return -1;
  if (file.size() < sizeof(LevelEventsHeader)) return Refuse(name, "shorter than the events header");
  const LevelEventsHeader h = Load<LevelEventsHeader>(file.data());
  if (std::memcmp(h.magic, "EVEF", 4) != 0) return Refuse(name, "not an events file (magic is not EVEF)");
  const uint64_t size = file.size();
  // The sign is tested first, because a negative count would become a huge unsigned number in the
  // cast.
  if (h.eventCount < 0 || uint64_t(h.eventCount) * sizeof(LevelEvent) > size - sizeof(LevelEventsHeader))
    return Refuse(name, "event records run past the end of the file");
  if (h.groupCount < 0) return Refuse(name, "negative group count");
  // Without groups the table offset is not checked, and GroupMembers does not use it either, since
  // any group number is then out of range.
  if (h.groupCount > 0) {
    const uint64_t table = uint32_t(h.groupTableOffset);
    if (h.groupTableOffset < 0 || table + uint64_t(h.groupCount) * 4 > size)
      return Refuse(name, "group table runs past the end of the file");
    for (int32_t g = 0; g < h.groupCount; ++g) {
      // Added in 64 bits, so an offset close to 4 GB cannot wrap around to a position that seems
      // valid.
      const uint64_t at = table + Load<uint32_t>(file.data() + table + uint64_t(g) * 4);
      if (at + 4 > size) return Refuse(name, "group offset past the end of the file");
      const uint64_t members = Load<uint32_t>(file.data() + at);
      // The test before this one guarantees at + 4 <= size, so the subtraction cannot go below
      // zero.
      if (members * sizeof(LevelGroupMember) > size - at - 4)
        return Refuse(name, "group members run past the end of the file");
    }
  }
  L.events = std::move(file);
  L.problem.clear();
  return 0;
}

int32_t Res_LevelEventCount() { return EventsLoaded() ? EventsHead().eventCount : 0; }
int32_t Res_LevelGroupCount() { return EventsLoaded() ? EventsHead().groupCount : 0; }

void Res_ForEachGroupMember(const LevelEvent* event, uint32_t group, LevelEventCallback callback) {
  if (!event || !callback || !EventsLoaded()) return;
  uint32_t count;
  const uint8_t* m = GroupMembers(group, &count);
  if (!m || count == 0) return;
  // Members are placed relative to the first one, which lands on the event itself. For an event at
  // (1000, 500), a first member at (200, 100) and another at (232, 90), the latter comes out at
  // (1032, 490).
  const LevelGroupMember first = Load<LevelGroupMember>(m);
  bool flaggedBefore = false;
  for (uint32_t i = 0; i < count; ++i) {
    const LevelGroupMember g = Load<LevelGroupMember>(m + size_t(i) * sizeof(LevelGroupMember));
    const bool flagged = (uint32_t(g.objectCode) & 0x80000000u) != 0;
    // Unflagged members count as 0 before the first flagged one and as 2 after it: flags no, yes,
    // no, yes give kinds 0, 1, 2, 1.
    const int32_t kind = flagged ? 1 : (flaggedBefore ? 2 : 0);
    flaggedBefore = flaggedBefore || flagged;
    const int32_t x = static_cast<int32_t>(int64_t(event->x) + (int64_t(g.x) - first.x));
    const int32_t y = static_cast<int32_t>(int64_t(event->y) + (int64_t(g.y) - first.y));
    // Only the first member carries the event pointer, so a callback can tell one event's group
    // from the next.
    callback(x, y, static_cast<int32_t>(uint32_t(g.objectCode) & 0x7FFFFFFFu), kind, i == 0 ? event : nullptr);
  }
}

namespace {
// The pointer given to `fn` leads straight into the loaded file, so a callback must not load or
// free events during the walk.
template <typename Fn>
void WalkEvents(int32_t level, Fn fn) {
  if (!EventsLoaded()) return;
  const LevelEventsHeader h = EventsHead();
  const uint8_t* at = g_level.events.data() + sizeof(LevelEventsHeader);
  for (int32_t i = 0; i < h.eventCount; ++i) {
    const auto* e = reinterpret_cast<const LevelEvent*>(at + size_t(i) * sizeof(LevelEvent));
    if (e->level <= level) fn(e);
  }
}
}  // namespace

void Res_ForEachLevelEvent(int32_t level, LevelEventCallback callback) {
  if (!callback) return;
  WalkEvents(level, [&](const LevelEvent* e) {
    const uint32_t code = uint32_t(e->objectCode);
    // The top bit says that the rest is a group number: 0x80000003 stands for group 3, while
    // 0x00000003 is object code 3.
    if (code & 0x80000000u) {
      Res_ForEachGroupMember(e, code & 0x7FFFFFFFu, callback);
    } else {
      callback(e->x, e->y, e->objectCode, 0, e);
    }
  });
}

SceneObject* Res_CreateGroupObjects(const LevelEvent* event, uint32_t group) {
  if (!event || !EventsLoaded()) return nullptr;
  uint32_t count;
  const uint8_t* m = GroupMembers(group, &count);
  if (!m || count == 0) return nullptr;
  const LevelGroupMember first = Load<LevelGroupMember>(m);
  // `head` is the first object that could be created and `prev` the latest; each new object is
  // linked behind `prev`.
  SceneObject* head = nullptr;
  SceneObject* prev = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const LevelGroupMember g = Load<LevelGroupMember>(m + size_t(i) * sizeof(LevelGroupMember));
    const int32_t x = static_cast<int32_t>(int64_t(event->x) + (int64_t(g.x) - first.x));
    const int32_t y = static_cast<int32_t>(int64_t(event->y) + (int64_t(g.y) - first.y));
    SceneObject* o = Obj_Create(x, y, static_cast<int32_t>(uint32_t(g.objectCode) & 0x7FFFFFFFu), 0);
    // A member that cannot be created is left out and the chain joins its neighbours. Positions
    // are unaffected, since they refer to the first member in the file.
    if (!o) continue;
    if (uint32_t(g.objectCode) & 0x80000000u) o->stateFlags |= kObjChainStart;
    if (prev) Obj_AddToChain(prev, o);
    if (!head) head = o;
    prev = o;
  }
  return head;
}

void Res_ForEachLevelEventObject(int32_t level, LevelObjectCallback callback) {
  // Objects are created even when there is no callback. A group is reported once, by the head of
  // its chain.
  WalkEvents(level, [&](const LevelEvent* e) {
    const uint32_t code = uint32_t(e->objectCode);
    SceneObject* o = (code & 0x80000000u) ? Res_CreateGroupObjects(e, code & 0x7FFFFFFFu)
                                          : Obj_Create(e->x, e->y, e->objectCode, 0);
    if (o && callback) callback(o, e);
  });
}

void Gfx_FreeLevel() {
  // The tile size, half view and camera position survive this call; pointers to cells, tile images
  // and events do not.
  LevelState& L = g_level;
  L.events.clear();
  L.events.shrink_to_fit();
  L.world.reset();
  L.tiles.reset();
  L.worldW = L.worldH = 0;
  ComputeLimits();
}

// ---- camera ----

void Gfx_SetCamera(int32_t x, int32_t y) {
  LevelState& L = g_level;
  // The limits are never negative, so the result lies in 0..maxX and 0..maxY, and a world smaller
  // than the screen holds the camera at 0.
  if (x > L.maxX) x = L.maxX;
  if (x < 0) x = 0;
  if (y > L.maxY) y = L.maxY;
  if (y < 0) y = 0;
  L.camX = x;
  L.camY = y;
  Gfx_SetViewOrigin(x, y);
}

void Gfx_MoveCamera(int32_t dx, int32_t dy) {
  // Summed in 64 bits and held to the int32 range, so a large step stops at the world's edge
  // instead of wrapping to the opposite side.
  const int64_t x = int64_t(g_level.camX) + dx, y = int64_t(g_level.camY) + dy;
  Gfx_SetCamera(x > INT32_MAX ? INT32_MAX : (x < INT32_MIN ? INT32_MIN : int32_t(x)),
                y > INT32_MAX ? INT32_MAX : (y < INT32_MIN ? INT32_MIN : int32_t(y)));
}

void Gfx_GetCamera(int32_t* x, int32_t* y) {
  if (x) *x = g_level.camX;
  if (y) *y = g_level.camY;
}

int32_t Gfx_GetCameraX() { return g_level.camX; }
int32_t Gfx_GetCameraY() { return g_level.camY; }

void Gfx_SetViewSize(int32_t w, int32_t h) {
  // The halves do not enter the limits, which follow the screen size; they are kept for
  // Gfx_GetCameraLimits. The recomputation picks up a screen size changed in the meantime.
  g_level.halfW = w / 2;
  g_level.halfH = h / 2;
  ComputeLimits();
}

CameraLimits Gfx_GetCameraLimits() {
  const LevelState& L = g_level;
  return CameraLimits{L.worldW, L.worldH, L.maxX, L.maxY, L.centreX, L.centreY, L.halfW, L.halfH};
}

// ---- tile helpers ----

int32_t Gfx_GetCellAt(int32_t x, int32_t y) {
  const WorldMap* w = g_level.world.get();
  const int32_t s = g_level.tileSize;
  // Negative positions are refused before dividing, because -1 / 64 is 0 and would hit the first
  // cell.
  if (!w || s <= 0 || x < 0 || y < 0) return -1;
  const int32_t cx = x / s, cy = y / s;
  if (cx >= w->width || cy >= w->height) return -1;
  // With tiles of 64 pixels, a map 100 cells wide and two-byte cells, (130, 70) is column 2 of row
  // 1: cell 102, byte 204.
  const size_t at = (size_t(cy) * size_t(w->width) + size_t(cx)) * size_t(w->cellBytes);
  return static_cast<int32_t>(CellWord(w->cells.data() + at, w->cellBytes));
}

const ShapeImage* Gfx_GetTileShape(int32_t cell) {
  const TileSet* t = g_level.tiles.get();
  // The tile number is the low twelve bits of the cell word, so 0x1005 means tile 5. The higher
  // bits are ignored here.
  const uint32_t n = uint32_t(cell) & 0xFFFu;
  if (!t || n >= t->shapeAt.size()) return nullptr;
  return reinterpret_cast<const ShapeImage*>(t->shapes.data() + t->shapeAt[n]);
}

const ShapeImage* Gfx_GetTileAt(int32_t x, int32_t y) {
  const int32_t cell = Gfx_GetCellAt(x, y);
  // Without this test -1 would be masked to tile number 4095.
  return cell == -1 ? nullptr : Gfx_GetTileShape(cell);
}

int32_t Gfx_DrawTiles(int32_t columns, int32_t rows, int32_t plane, uint32_t flags, uint32_t colour) {
  const WorldMap* w = g_level.world.get();
  const int32_t s = g_level.tileSize;
  if (!w || !g_level.tiles || s <= 0 || w->width <= 0 || w->height <= 0 || columns < 0 || rows < 0) return 0;
  // Drawing starts at a multiple of two tiles at or before the camera: with tiles of 64 and camX
  // 200 it starts at 128. The start can lie almost two tiles back, which is why the loops run two
  // columns and two rows further than asked.
  const int32_t step = 2 * s;
  const int32_t x0 = g_level.camX - g_level.camX % step, y0 = g_level.camY - g_level.camY % step;
  DrawCommand c;
  c.flags = flags;
  c.plane = plane;
  c.colour = colour;
  int32_t queued = 0;
  for (int32_t j = 0; j < rows + 2; ++j) {
    const int64_t wy = int64_t(y0) + int64_t(j) * s;
    // Rows past the edge wrap round, so the map repeats: in a map 50 cells high, row 53 shows row
    // 3. Adding the height before the second remainder keeps a negative row in range too.
    const int32_t cy = static_cast<int32_t>(((wy / s) % w->height + w->height) % w->height);
    for (int32_t i = 0; i < columns + 2; ++i) {
      const int64_t wx = int64_t(x0) + int64_t(i) * s;
      const int32_t cx = static_cast<int32_t>(((wx / s) % w->width + w->width) % w->width);
      const size_t at = (size_t(cy) * size_t(w->width) + size_t(cx)) * size_t(w->cellBytes);
      const ShapeImage* img = Gfx_GetTileShape(static_cast<int32_t>(CellWord(w->cells.data() + at, w->cellBytes)));
      if (!img || img->runCount == 0) continue;
      // The position is in world pixels and is not wrapped with the cell; the view origin is
      // passed on separately by Gfx_SetCamera.
      c.x = static_cast<int32_t>(wx);
      c.y = static_cast<int32_t>(wy);
      c.shape = img;
      if (Gfx_AddDrawCommand(&c)) ++queued;
    }
  }
  return queued;
}

void Gfx_RenderTileMap(uint16_t* dst, int32_t pitchPixels, int32_t cellX, int32_t cellY, int32_t columns,
                       int32_t rows, int32_t shift) {
  const WorldMap* w = g_level.world.get();
  const TileSet* t = g_level.tiles.get();
  const int32_t s = g_level.tileSize;
  if (!dst || !w || !t || s <= 0 || (shift != 2 && shift != 3)) return;
  // Takes one pixel out of each block, without averaging. The side rounds up, so a size of 30 with
  // shift 2 gives 8 pixels, the last read from 28, still inside the tile.
  const int32_t every = 1 << shift, side = (s + every - 1) / every;
  for (int32_t r = 0; r < rows; ++r) {
    const int64_t cy = int64_t(cellY) + r;
    // Unlike in Gfx_DrawTiles, cells outside the map are skipped, and their part of `dst` keeps
    // its contents.
    if (cy < 0 || cy >= w->height) continue;
    for (int32_t c = 0; c < columns; ++c) {
      const int64_t cx = int64_t(cellX) + c;
      if (cx < 0 || cx >= w->width) continue;
      const size_t at = (size_t(cy) * size_t(w->width) + size_t(cx)) * size_t(w->cellBytes);
      const uint32_t n = CellWord(w->cells.data() + at, w->cellBytes) & 0xFFFu;
      if (n >= t->shapeAt.size()) continue;
      const uint16_t* tile = t->pixels.data() + size_t(n) * size_t(s) * size_t(s);
      for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
          dst[(size_t(r) * side + y) * size_t(pitchPixels) + size_t(c) * side + x] =
              tile[size_t(y * every) * size_t(s) + size_t(x * every)];
    }
  }
}

// ---- geometry ----

long double Gfx_PointAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The result is in radians, from -pi to pi; (0, 0) to (0, 5) gives pi / 2. The differences are
  // taken in 64 bits because they may not fit in 32.
  return std::atan2(static_cast<long double>(int64_t(y2) - y1), static_cast<long double>(int64_t(x2) - x1));
}

double Gfx_PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

int32_t Gfx_IntSqrt(uint32_t n) {
  // The floating-point root is only a first guess; the loops settle it so that r * r <= n < (r +
  // 1) * (r + 1), giving 4 for 24 and 5 for 25. `r` is 64 bits wide because for the largest n,
  // with root 65535, the square of 65536 does not fit in 32.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return static_cast<int32_t>(r);
}
