/*
 * Keeps decoded pictures, addressed by id, in one fixed arena and hands out pointers to them.
 * After Shape_InitBank, Shape_Get looks in the slot table and, on a miss, reads, unpacks and
 * decodes the shape file at the arena's current position. The arena holds two screen shapes, then
 * pinned images, then cached ones; when it is full, recently used cached images slide down and the
 * others are dropped, so earlier pointers to cached images go stale. Dynamic ids hold images that
 * callers build over separate pixels. Further functions expand shape files into plain rectangles
 * outside the arena.
 */
#include "engine/resource/shape_bank.h"

#include "engine/resource/bitmap_font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/errors.h"
#include "engine/platform/packed_block.h"
#include "engine/platform/platform.h"
#include "engine/platform/zeroed_pages.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr int32_t kErrShapeMemory = 10;
constexpr int32_t kErrShapeFile = 11;

// A packed shape file never states more than this (the largest decoded image must fit the
// arena anyway), nor more than zlib's best ratio allows for its packed bytes.
constexpr uint32_t kMaxUnpackedShape = 64u * 1024 * 1024;
constexpr uint64_t kMaxInflateRatio = 1032;
// Pictures expanded into a full rectangle.
constexpr int64_t kMaxExpandedPixels = 64ll * 1024 * 1024;

// One place in the recency list of cached images. Nodes live in a fixed array and link by index,
// with -1 for none. An empty node has a null image and slot -1; such nodes gather at the tail,
// which is where Shape_Touch takes a node for reuse.
struct ListNode {
  ShapeImage* image = nullptr;
  int32_t slot = -1;
  int16_t next = -1;  // towards the tail (less recent)
  int16_t prev = -1;  // towards the head
};

// Each state lists the full pinned set, the entries of the levels below included, so a pop can
// rebuild the slot table from a single state.
struct SavedState {
  std::vector<std::pair<int32_t, ShapeImage*>> entries;  // filled fixed slots
  size_t pinnedOffset = 0;
};

struct PreloadEntry {
  ShapeId first = 0;
  int32_t remaining = 0;
  int32_t perFrame = 0;
  int32_t progress = 0;
};

struct Bank {
  bool ready = false;
  int is555 = 0;
  ShapeImage** slots = nullptr;  // kShapeSlotCount
  int16_t* slotToNode = nullptr; // fixed ids: node + 1, 0 none
  uint8_t* pinnedBits = nullptr; // fixed ids in the pinned set
  ListNode nodes[kShapeListNodes];
  int16_t head = -1, tail = -1;
  uint8_t* readBuffer = nullptr;
  uint8_t* arena = nullptr;
  size_t arenaSize = 0;
  // Byte offsets into the arena, kept so that start <= pinned <= current <= arenaSize. Images
  // between start and pinned belong to pushed states, those between pinned and current are cached.
  // The reserve is an amount, not a position: the free space Shape_RestorePinned tries to leave
  // behind.
  size_t start = 0, current = 0, pinned = 0, reserve = 0;
  uint16_t* blackRow = nullptr;
  uint16_t* whiteRow = nullptr;
  ShapeImage* screenBlack = nullptr;
  ShapeImage* screenWhite = nullptr;
  std::vector<int32_t> cached;   // fixed ids filled as cached shapes since the last restore
  SavedState states[kShapeMaxStates];
  int32_t stateCount = 0;
  PreloadEntry preload[kShapePreloadEntries];
  int32_t preloadCount = 0;
  uint32_t arenaResets = 0;
};

Bank g_bank;

// The id tables (32 MB of slots, 8 MB of node links, the pinned bits) and the arena start as
// zero pages: a bank costs the pages its shapes use, not a clearing pass over tables sized for
// four million ids. Never destroyed: code running at exit may still free the bank.
struct BankPages {
  // The bank holds plain pointers into these four blocks, so freeing the blocks and resetting the
  // bank's pointers must go together, as in Shape_FreeBank.
  plat::ZeroedPages slots, slotToNode, pinnedBits, arena;
};
BankPages& Pages() {
  static BankPages* pages = new BankPages;
  return *pages;
}

// Goes through memcpy because offsets inside a shape file need not be aligned, and neither are
// pixels that follow an odd number of level bytes. The value is taken in the machine's own byte
// order.
inline uint32_t Rd32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t Rd16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Wr16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

inline bool IsFixed(ShapeId id) { return id >= 0 && id < kShapeFixedCount; }
inline bool IsDynamic(ShapeId id) { return id >= kShapeDynamicFirst && id < kShapeSlotCount; }
inline bool InBank(ShapeId id) { return id >= 0 && id < kShapeSlotCount; }

// One bit per fixed id: id 13 is bit 5 of byte 1 (13 >> 3 = 1, 13 & 7 = 5). Dynamic ids and a bank
// without tables count as not pinned.
inline bool IsPinned(ShapeId id) {
  return g_bank.pinnedBits && IsFixed(id) && (g_bank.pinnedBits[id >> 3] >> (id & 7)) & 1;
}
// Checks neither the id nor the table, so callers must pass a fixed id of a bank that has been set
// up.
inline void SetPinned(ShapeId id, bool on) {
  if (on) g_bank.pinnedBits[id >> 3] |= static_cast<uint8_t>(1u << (id & 7));
  else g_bank.pinnedBits[id >> 3] &= static_cast<uint8_t>(~(1u << (id & 7)));
}

// The arena was emptied: its images moved, so the frame's draw requests are stale.
void RaiseFrameReload() {
  ++g_bank.arenaResets;
  Obj_NoteShapeArenaReset();
}

// ---- colour conversion ----

struct PixelMap {
  bool unchanged;
  bool is555;
  const uint16_t* table;  // null when the colour table is not active
};

PixelMap CurrentMap(uint32_t flags) {
  PixelMap m{(flags & kShpDisplayFormat) != 0, g_bank.is555 != 0, nullptr};
  // At brightness 180 the table stays null and colours skip the lookup; at other levels it is
  // applied while decoding. Images already in the arena therefore carry the brightness that was
  // set when they were decoded.
  if (Gfx_GetBrightness() != 180) m.table = Gfx_GetColorTable();
  return m;
}

// The 555 conversion comes before the lookup because the table is indexed by a pixel in the
// display's format. Pixels flagged as already in display format skip both steps.
inline uint16_t Convert565(uint16_t v, const PixelMap& m) {
  if (m.unchanged) return v;
  uint16_t p = m.is555 ? Gfx_Rgb565To555(v) : v;
  return m.table ? m.table[p] : p;
}

// Packs blue, green, red bytes by dropping low bits. For red 200, green 100, blue 50 in 565: 200
// >> 3 = 25, 100 >> 2 = 25, 50 >> 3 = 6, giving 0xCB26. The fourth byte is left to the caller,
// which turns it into a level; the unchanged flag has no effect here, since 32-bit pixels must be
// packed in any case.
inline uint16_t Convert32(const uint8_t* bgra, const PixelMap& m) {
  uint16_t b = bgra[0], g = bgra[1], r = bgra[2];
  uint16_t p = m.is555 ? static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                       : static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  return m.table ? m.table[p] : p;
}

// ---- the recently-used list ----

void ListUnlink(int16_t n) {
  ListNode& node = g_bank.nodes[n];
  if (node.prev >= 0) g_bank.nodes[node.prev].next = node.next;
  else g_bank.head = node.next;
  if (node.next >= 0) g_bank.nodes[node.next].prev = node.prev;
  else g_bank.tail = node.prev;
  node.next = node.prev = -1;
}

void ListPushHead(int16_t n) {
  ListNode& node = g_bank.nodes[n];
  node.prev = -1;
  node.next = g_bank.head;
  if (g_bank.head >= 0) g_bank.nodes[g_bank.head].prev = n;
  g_bank.head = n;
  if (g_bank.tail < 0) g_bank.tail = n;
}

void ListPushTail(int16_t n) {
  ListNode& node = g_bank.nodes[n];
  node.next = -1;
  node.prev = g_bank.tail;
  if (g_bank.tail >= 0) g_bank.nodes[g_bank.tail].next = n;
  g_bank.tail = n;
  if (g_bank.head < 0) g_bank.head = n;
}

void NodeForget(int16_t n) {
  ListNode& node = g_bank.nodes[n];
  // The back link is cleared only if it still names this node. Links are stored as node + 1, so
  // node 0 is stored as 1 and the zero pages the table starts as already mean "no node".
  if (IsFixed(node.slot) && g_bank.slotToNode[node.slot] == n + 1) g_bank.slotToNode[node.slot] = 0;
  node.image = nullptr;
  node.slot = -1;
}

// All nodes empty, chained 0..999 in order.
void ListEmpty() {
  // Also drops the link from each held id to its node, but leaves the slot table alone: images
  // stay reachable through their slots until the caller clears those too.
  for (int16_t i = 0; i < kShapeListNodes; ++i) {
    if (g_bank.slotToNode) NodeForget(i);
    g_bank.nodes[i].prev = static_cast<int16_t>(i - 1);
    g_bank.nodes[i].next = static_cast<int16_t>(i + 1 < kShapeListNodes ? i + 1 : -1);
  }
  g_bank.head = 0;
  g_bank.tail = kShapeListNodes - 1;
}

// ---- slot table and saved states ----

void ClearCachedSlots() {
  // The list of cached ids spares a sweep over the whole slot table. Pinned ids are skipped
  // because their images stay valid when the cached region is given up.
  for (int32_t id : g_bank.cached)
    if (!IsPinned(id)) g_bank.slots[id] = nullptr;
  g_bank.cached.clear();
}

void ClearPinnedSlots() {
  if (g_bank.stateCount == 0) return;
  for (auto& [id, img] : g_bank.states[g_bank.stateCount - 1].entries) {
    g_bank.slots[id] = nullptr;
    SetPinned(id, false);
  }
}

// Images above the pinned position are dropped: the slot table goes back to the pinned set.
void DropCachedShapes() {
  // Carries nothing over, unlike Shape_RestorePinned, so no bytes move and the next image is
  // decoded right at the pinned position.
  ClearCachedSlots();
  ListEmpty();
  g_bank.current = g_bank.pinned;
}

size_t FreeBytes() { return g_bank.arenaSize - g_bank.current; }

// ---- reading shape files ----

enum class LoadResult { kOk, kNoRoom, kMissing, kBad };

// A shape file in memory with its header unpacked. Owns its bytes unless it sits in the
// caller's buffer.
struct FileImage {
  // The destructor frees an owned block, so pass this by reference: a copy would free the same
  // block a second time.
  uint8_t* data = nullptr;
  uint32_t size = 0;
  bool owned = false;
  ~FileImage() {
    if (owned) std::free(data);
  }
};

bool ReadAll(int32_t h, uint8_t* buffer, uint32_t count) {
  // A read may return fewer bytes than asked, so it repeats until the count is reached. A result
  // of 0 or less before that means failure, never a short success.
  uint32_t done = 0;
  while (done < count) {
    int32_t n = Pak_ReadFile(h, buffer + done, count - done);
    if (n <= 0) return false;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

// Unpacks a file whose flag bit 31 is set into a new image (header with bit 31 and the size
// field cleared). False for a bad file.
bool UnpackFile(FileImage& f) {
  if (f.size < kShpHeaderBytes) return false;
  uint32_t flags = Rd32(f.data + 4);
  if (!(flags & kShpPacked)) return true;
  // In a packed file the field at offset 12 holds the unpacked size; in an unpacked one it is the
  // layout. Writing zero there after unpacking therefore also selects the row layout in
  // Shape_DecodeImage.
  uint32_t unpacked = Rd32(f.data + 12);
  uint32_t packed = f.size - kShpHeaderBytes;
  // The stated size is tested before memory is taken for it. With 100 packed bytes the ratio test
  // admits at most 1032 * 100 + 64 = 103264 bytes.
  if (unpacked == 0 || unpacked > kMaxUnpackedShape ||
      unpacked > kMaxInflateRatio * static_cast<uint64_t>(packed) + 64)
    return false;
  auto* out = static_cast<uint8_t*>(std::malloc(size_t(unpacked) + kShpHeaderBytes));
  if (!out) return false;
  std::memcpy(out, f.data, kShpHeaderBytes);
  uint32_t clearedFlags = flags & ~kShpPacked, zero = 0;
  std::memcpy(out + 4, &clearedFlags, 4);
  std::memcpy(out + 12, &zero, 4);
  if (Data_Unpack(out + kShpHeaderBytes, f.data + kShpHeaderBytes, packed, unpacked) != unpacked) {
    std::free(out);
    return false;
  }
  // The old block is released only after unpacking has succeeded, so on each failure path f still
  // owns what it held before.
  if (f.owned) std::free(f.data);
  f.data = out;
  f.size = unpacked + kShpHeaderBytes;
  f.owned = true;
  return true;
}

// Reads the file of a fixed id. maxSize: files at or above it are "no room" (0 = no limit).
LoadResult ReadShapeFile(ShapeId fileId, uint8_t* buffer, uint32_t bufferSize, uint64_t maxSize,
                         FileImage& f, const char** pathOut) {
  // Uses the caller's buffer when the whole file fits and allocates otherwise, with ownership
  // recorded in f. A failed allocation counts as "no room", which lets Shape_Get compact the arena
  // and try again, whereas missing and bad files lead to the fallback.
  const char* path = Shape_GetFilePath(fileId);
  if (pathOut) *pathOut = path;
  if (!path) return LoadResult::kMissing;
  int32_t h = Pak_OpenFile(path, 0);
  if (h == -1) return LoadResult::kMissing;
  uint32_t size = Pak_GetFileSize(h);
  LoadResult r = LoadResult::kOk;
  if (size == 0xFFFFFFFFu) {
    r = LoadResult::kMissing;
  } else if (maxSize && size >= maxSize) {
    r = LoadResult::kNoRoom;
  } else if (size < kShpHeaderBytes) {
    r = LoadResult::kBad;
  } else {
    if (buffer && bufferSize >= size) {
      f.data = buffer;
    } else {
      f.data = static_cast<uint8_t*>(std::malloc(size));
      f.owned = f.data != nullptr;
    }
    if (!f.data) r = LoadResult::kNoRoom;
    else if (!ReadAll(h, f.data, size)) r = LoadResult::kBad;
    f.size = size;
  }
  Pak_CloseFile(h);
  if (r != LoadResult::kOk) return r;
  if (std::memcmp(f.data, "TLHS", 4) != 0) return LoadResult::kBad;
  return UnpackFile(f) ? LoadResult::kOk : LoadResult::kBad;
}

// Decodes at the current position and stores the image in slot `id` as cached or pinned.
LoadResult PlaceImage(ShapeId id, const FileImage& f, bool cache) {
  // Pinning takes effect only while a state is pushed; without one, an uncached load is entered as
  // a cached shape.
  bool pin = !cache && g_bank.stateCount > 0;
  // Pinned images must form one block that ends at the pinned position. Cached shapes above it are
  // in the way and are dropped first; otherwise raising the pinned position would take them into
  // the pinned block as well.
  if (pin && g_bank.current > g_bank.pinned) {
    DropCachedShapes();
    RaiseFrameReload();
  }
  uint8_t* dest = g_bank.arena + g_bank.current;
  uint32_t freeBytes = static_cast<uint32_t>(std::min<size_t>(FreeBytes(), 0xFFFFFFFFu));
  uint32_t used = 0;
  int r = Shape_DecodeImage(f.data, f.size, dest, freeBytes, &used);
  // On failure the current position has not moved and the slot is untouched, so partly written
  // records are simply overwritten by the next image.
  if (r == 0) return LoadResult::kNoRoom;
  if (r < 0) return LoadResult::kBad;
  auto* img = reinterpret_cast<ShapeImage*>(dest);
  g_bank.slots[id] = img;
  g_bank.current += used;
  if (pin) {
    g_bank.states[g_bank.stateCount - 1].entries.emplace_back(id, img);
    SetPinned(id, true);
    g_bank.pinned = g_bank.current;
  } else {
    g_bank.cached.push_back(id);
  }
  return LoadResult::kOk;
}

LoadResult LoadFileInto(ShapeId slotId, ShapeId fileId, bool cache, uint8_t* buffer,
                        uint32_t size, const char** pathOut) {
  FileImage f;
  LoadResult r = ReadShapeFile(fileId, buffer, size, FreeBytes(), f, pathOut);
  if (r != LoadResult::kOk) return r;
  return PlaceImage(slotId, f, cache);
}

// Loads a fixed id; on a missing or bad file the fallback's file goes into this id's slot.
LoadResult LoadIntoBankResult(ShapeId id, bool cache, uint8_t* buffer, uint32_t size) {
  // An id whose slot is already filled counts as success without a second load, so asking for a
  // pinned load does not pin a shape that is already cached.
  if (!g_bank.ready || !IsFixed(id)) return LoadResult::kBad;
  if (id >= Shape_GetNameCount()) {
    Res_NoteMissingId(MissingKind::kShape, id);
    ShapeId fb = Shape_UnknownFallback();
    // The fallback picture is stored under the unknown id itself, so later requests find it in the
    // slot and read no file.
    if (g_bank.slots[id]) return LoadResult::kOk;
    if (!Shape_FallbackEnabled() || fb < 0 || fb >= Shape_GetNameCount()) return LoadResult::kBad;
    return LoadFileInto(id, fb, cache, buffer, size, nullptr);
  }
  if (g_bank.slots[id]) return LoadResult::kOk;
  const char* path = nullptr;
  LoadResult r = LoadFileInto(id, id, cache, buffer, size, &path);
  // "No room" is returned without trying the fallback, because the file itself may be fine and
  // Shape_Get can repeat the load after compacting.
  if (r == LoadResult::kOk || r == LoadResult::kNoRoom) return r;
  // Takes its own copy, so the reports below do not depend on how long the name code keeps its
  // string while other files are looked up. A null path becomes an empty string, and the missing
  // report then uses the shape's name.
  std::string pathCopy = path ? path : "";
  Res_NoteMissing(MissingKind::kShape, pathCopy.empty() ? Shape_GetName(id) : pathCopy.c_str());
  ShapeId fb = Shape_GetFallbackId();
  if (Shape_FallbackEnabled()) {
    Shape_TellResolver(pathCopy.c_str());
    // The test against the id itself avoids reading the same failing file again. When the fallback
    // fails too, the first result is returned and no error is raised here.
    if (fb >= 0 && fb < Shape_GetNameCount() && fb != id) {
      LoadResult again = LoadFileInto(id, fb, cache, buffer, size, nullptr);
      if (again == LoadResult::kOk || again == LoadResult::kNoRoom) return again;
    }
    return r;
  }
  Plat_ReportError(kErrShapeFile, pathCopy.c_str(), nullptr);
  return r;
}

// ---- screen shapes ----

void BuildScreenShape(ShapeImage* img, const uint16_t* row, int32_t width, int32_t height) {
  // All row records point at one shared pixel row, so a full-screen shape costs one record per
  // line instead of a full picture. The rows lie before the shapes in the arena, which makes the
  // pixel offsets negative.
  img->runCount = height;
  img->height = height;
  img->width = width;
  img->hotX = img->hotY = 0;
  img->byteSize = 0;
  auto* base = reinterpret_cast<uint8_t*>(img);
  for (int32_t i = 0; i < kShapeScreenRows; ++i) {
    auto* r = reinterpret_cast<ShapeRun*>(base + kShapeHeaderBytes + i * kShapeRunBytes);
    r->x = 0;
    r->y = i;
    r->pixelOffset = reinterpret_cast<const uint8_t*>(row) - reinterpret_cast<uint8_t*>(r);
    r->count = width;
    r->nextOffset = i + 1 < kShapeScreenRows ? kShapeRunBytes : 0;
  }
}

void FillWhiteRow() {
  // White is 0x7FFF in 555 and 0xFFFF in 565, so this row must be refilled when the format
  // changes. Black is 0 in both and needs no such step.
  uint16_t white = g_bank.is555 ? 0x7FFF : 0xFFFF;
  for (int32_t i = 0; i < kShapeRowPixels; ++i) Wr16(reinterpret_cast<uint8_t*>(g_bank.whiteRow + i), white);
}

constexpr size_t kScreenShapeBytes = kShapeHeaderBytes + size_t(kShapeScreenRows) * kShapeRunBytes;
// Two pixel rows at 2 bytes a pixel, followed by the two screen shapes. Shape_InitBank lays out
// the start of the arena in exactly this order, so the sizes and the pointer sums there must
// change together.
constexpr size_t kArenaPrefix = 2 * kShapeRowPixels * 2 + 2 * kScreenShapeBytes;

}  // namespace

// ---- start-up and shutdown ----

int Shape_InitBank(const char* root, const char* nameTable, int arenaBytes, int is555) {
  // Starts from an empty bank, so it may be called again to change the arena size or format; all
  // images and name settings from before are gone. Returns 0 if the arena has no space beyond the
  // screen shapes or if memory runs out, in which case everything allocated so far is released.
  Shape_FreeBank();
  if (arenaBytes <= 0 || static_cast<size_t>(arenaBytes) <= kArenaPrefix) return 0;
  g_bank.is555 = is555 ? 1 : 0;
  BankPages& pages = Pages();
  using Use = plat::ZeroedPages::Use;
  if (pages.slots.Allocate(size_t(kShapeSlotCount) * sizeof(ShapeImage*), Use::kSparse))
    g_bank.slots = static_cast<ShapeImage**>(pages.slots.data());
  if (pages.slotToNode.Allocate(size_t(kShapeFixedCount) * sizeof(int16_t), Use::kSparse))
    g_bank.slotToNode = static_cast<int16_t*>(pages.slotToNode.data());
  if (pages.pinnedBits.Allocate(size_t(kShapeFixedCount) / 8 + 1, Use::kSparse))
    g_bank.pinnedBits = static_cast<uint8_t*>(pages.pinnedBits.data());
  g_bank.readBuffer = static_cast<uint8_t*>(std::malloc(kShapeReadBufferBytes));
  g_bank.arenaSize = static_cast<size_t>(arenaBytes);
  if (pages.arena.Allocate(g_bank.arenaSize)) g_bank.arena = static_cast<uint8_t*>(pages.arena.data());
  if (!g_bank.slots || !g_bank.slotToNode || !g_bank.pinnedBits || !g_bank.readBuffer ||
      !g_bank.arena) {
    Shape_FreeBank();
    return 0;
  }
  ListEmpty();
  Shape_SetBaseDir(root);
  Shape_BuildNameTable(nameTable);

  g_bank.blackRow = reinterpret_cast<uint16_t*>(g_bank.arena);
  g_bank.whiteRow = reinterpret_cast<uint16_t*>(g_bank.arena + kShapeRowPixels * 2);
  std::memset(g_bank.blackRow, 0, kShapeRowPixels * 2);
  FillWhiteRow();
  g_bank.screenBlack = reinterpret_cast<ShapeImage*>(g_bank.arena + 2 * kShapeRowPixels * 2);
  g_bank.screenWhite =
      reinterpret_cast<ShapeImage*>(g_bank.arena + 2 * kShapeRowPixels * 2 + kScreenShapeBytes);
  // Must be set before the screen shapes are built, because Shape_RebuildScreenShapes does nothing
  // on a bank that is not ready.
  g_bank.ready = true;
  Shape_RebuildScreenShapes();
  g_bank.start = g_bank.current = g_bank.pinned = kArenaPrefix;
  Shape_ClearPreloadQueue();
  // Two sevenths of the arena: 7,000,000 bytes give a reserve of 2,000,000. Without such a margin
  // a compaction could leave the arena nearly full and the next few loads would force another one.
  g_bank.reserve = 2 * (g_bank.arenaSize / 7);
  return 1;
}

void Shape_FreeBank() {
  BankPages& pages = Pages();
  pages.slots.Free();
  pages.slotToNode.Free();
  pages.pinnedBits.Free();
  std::free(g_bank.readBuffer);
  pages.arena.Free();
  // The reset counter is carried across, so it keeps counting up over a new Shape_InitBank instead
  // of starting again at zero.
  uint32_t resets = g_bank.arenaResets;
  g_bank.~Bank();
  new (&g_bank) Bank();
  g_bank.arenaResets = resets;
  Shape_FreeNameTable();
  Shape_ResetNameSettings();
  Gfx_FreeDefaultFonts();
}

// ---- lookups ----

void Shape_Touch(ShapeId id) {
  // Pinned and dynamic shapes stay out of the list, since compaction neither moves nor drops them.
  if (!g_bank.ready || !IsFixed(id) || IsPinned(id)) return;
  ShapeImage* img = g_bank.slots[id];
  if (!img) return;
  int16_t n = static_cast<int16_t>(g_bank.slotToNode[id] - 1);
  // A link is trusted only if the node still holds this id and this image. Otherwise the tail
  // node, the least recently used, is taken over. Its former image stays usable through its slot
  // but is no longer known to the list, so the next compaction drops it.
  if (n < 0 || g_bank.nodes[n].image != img || g_bank.nodes[n].slot != id) {
    n = g_bank.tail;
    NodeForget(n);
    g_bank.nodes[n].image = img;
    g_bank.nodes[n].slot = id;
    g_bank.slotToNode[id] = static_cast<int16_t>(n + 1);
  }
  ListUnlink(n);
  ListPushHead(n);
}

ShapeImage* Shape_Get(ShapeId id, int32_t) {
  if (!g_bank.ready || id < 0) return nullptr;
  if (id >= kShapeSlotCount) {
    Res_NoteMissingId(MissingKind::kShape, id);
    Shape_UnknownFallback();
    return nullptr;
  }
  if (ShapeImage* img = g_bank.slots[id]) {
    Shape_Touch(id);
    return img;
  }
  if (IsDynamic(id)) return nullptr;
  LoadResult r = LoadIntoBankResult(id, true, g_bank.readBuffer, kShapeReadBufferBytes);
  // One compaction and one retry. If the image still does not fit, the slot stays empty and the
  // result is null. The reload is raised because images may have moved, which leaves pointers
  // taken earlier this frame pointing at other data.
  if (r == LoadResult::kNoRoom) {
    Shape_RestorePinned();
    RaiseFrameReload();
    LoadIntoBankResult(id, true, g_bank.readBuffer, kShapeReadBufferBytes);
  }
  ShapeImage* img = g_bank.slots[id];
  if (img) Shape_Touch(id);
  return img;
}

ShapeImage* Shape_GetData(ShapeId id) { return Shape_Get(id == -1 ? 0 : id); }

int Shape_Load(ShapeId id) { return Shape_Get(id) ? 1 : 0; }

int Shape_LoadByName(const char* name) {
  ShapeId id = Shape_LookupName(name);
  if (id == kShapeNone) {
    Plat_ReportError(kErrShapeFile, name ? name : "", nullptr);
    return 0;
  }
  return Shape_Load(id);
}

int Shape_LoadIntoBank(ShapeId id, int cache, void* buffer, uint32_t size) {
  // Unlike Shape_Get this neither compacts the arena when there is no room nor enters the shape in
  // the recency list. A cached shape loaded here and not fetched since is dropped by the next
  // Shape_RestorePinned. A null buffer is given size 0, which makes the reader allocate.
  return LoadIntoBankResult(id, cache != 0, static_cast<uint8_t*>(buffer), buffer ? size : 0) ==
                 LoadResult::kOk
             ? 1
             : 0;
}

int Shape_GetInfo(ShapeId id, int32_t* hotX, int32_t* hotY, int32_t* width, int32_t* height) {
  // The range is tested first so that an id outside the bank yields zeros without being noted as
  // missing, as Shape_Get would do.
  ShapeImage* img = (id >= 0 && id < kShapeSlotCount) ? Shape_Get(id) : nullptr;
  if (hotX) *hotX = img ? img->hotX : 0;
  if (hotY) *hotY = img ? img->hotY : 0;
  if (width) *width = img ? img->width : 0;
  if (height) *height = img ? img->height : 0;
  return img ? 1 : 0;
}

int Shape_GetObjectInfo(const SceneObject* object, int32_t* hotX, int32_t* hotY, int32_t* width,
                        int32_t* height) {
  return Shape_GetInfo(object ? object->firstShapeId : kShapeNone, hotX, hotY, width, height);
}

// ---- cache control ----

void Shape_RestorePinned() {
  if (!g_bank.ready) return;
  // Rebuilds the cached region in order of use. With the pinned position at 1000, X at 1000 (200
  // bytes) and Y at 1200 (300 bytes, used last), Y moves to 1000 and the position becomes 1300; X
  // now lies below it, has been overwritten and is dropped. Images can change address here, so
  // callers must raise the frame reload.
  g_bank.current = g_bank.pinned;
  ClearCachedSlots();
  bool full = false;
  int16_t n = g_bank.head;
  // Walk from the most recent; nodes dropped on the way go to the tail, so stop at the node
  // that was the tail when the walk began.
  int16_t lastNode = g_bank.tail;
  for (int32_t steps = 0; n >= 0 && steps < kShapeListNodes; ++steps) {
    int16_t following = g_bank.nodes[n].next;
    bool wasLast = n == lastNode;
    ListNode& node = g_bank.nodes[n];
    if (node.image) {
      ShapeImage* img = node.image;
      auto* at = reinterpret_cast<uint8_t*>(img);
      uint8_t* cur = g_bank.arena + g_bank.current;
      size_t bytes = static_cast<size_t>(img->byteSize);
      bool keep = false;
      if (!full && at > cur) {
        // Keeps an image only if more than the reserve stays free after it. The first one that
        // fails sets "full", and the less recent ones are all dropped, even if a smaller one would
        // fit.
        if (static_cast<int64_t>(FreeBytes()) - static_cast<int64_t>(g_bank.reserve) -
                static_cast<int64_t>(bytes) > 0) {
          // Source and target may overlap, hence memmove. Records store their pixel and next
          // offsets relative to themselves, so a moved image needs no correction.
          std::memmove(cur, at, bytes);
          keep = true;
        } else {
          full = true;
        }
      } else if (!full && at == cur) {
        // An image already at the position stays where it is and is kept without the reserve test.
        keep = true;
      }
      if (keep) {
        node.image = reinterpret_cast<ShapeImage*>(cur);
        g_bank.slots[node.slot] = node.image;
        g_bank.cached.push_back(node.slot);
        g_bank.current += bytes;
      } else {
        NodeForget(n);
        ListUnlink(n);
        ListPushTail(n);
      }
    }
    if (wasLast) break;
    n = following;
  }
}

void Shape_ResetBank() {
  if (!g_bank.ready) return;
  Gfx_NoteTexturePixelsWritten();
  // The list is emptied first so that Shape_RestorePinned finds nothing to carry over; in the
  // other order it would keep recent images with their old pixels.
  ListEmpty();
  Shape_RestorePinned();
  RaiseFrameReload();
}

int Shape_PushBankState() {
  if (!g_bank.ready || g_bank.stateCount >= kShapeMaxStates) return 0;
  // The new state is built completely before the bank changes, so running out of memory returns 0
  // and leaves the bank as it was. On success the cached shapes join the pinned set where they
  // lie, without being moved.
  try {
    SavedState next;
    if (g_bank.stateCount > 0) next.entries = g_bank.states[g_bank.stateCount - 1].entries;
    for (int32_t id : g_bank.cached)
      if (g_bank.slots[id] && !IsPinned(id)) next.entries.emplace_back(id, g_bank.slots[id]);
    next.pinnedOffset = g_bank.current;
    g_bank.states[g_bank.stateCount] = std::move(next);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (auto& [id, img] : g_bank.states[g_bank.stateCount].entries) SetPinned(id, true);
  g_bank.cached.clear();
  g_bank.pinned = g_bank.current;
  ListEmpty();
  return ++g_bank.stateCount;
}

int Shape_PopBankState(int level) {
  if (!g_bank.ready || g_bank.stateCount == 0) return 0;
  // Level 0 means the top state; any other level must be the top one, so states come off strictly
  // in reverse order.
  if (level == 0) level = g_bank.stateCount;
  if (level != g_bank.stateCount) return 0;
  ClearCachedSlots();
  ClearPinnedSlots();
  ListEmpty();
  if (level == 1) {
    g_bank.current = g_bank.pinned = g_bank.start;
  } else {
    SavedState& s = g_bank.states[level - 2];
    // The top state's entries were all cleared above, and the level below is put back from its own
    // list. With {5, 9} at level 1 and {5, 9, 12} at level 2, popping level 2 leaves 5 and 9
    // filled and 12 empty.
    for (auto& [id, img] : s.entries) {
      g_bank.slots[id] = img;
      SetPinned(id, true);
    }
    g_bank.current = g_bank.pinned = s.pinnedOffset;
  }
  g_bank.states[level - 1] = SavedState{};
  g_bank.stateCount = level - 1;
  return 1;
}

void Shape_SetPixelFormat(int is555) {
  is555 = is555 ? 1 : 0;
  if (!g_bank.ready || is555 == g_bank.is555) return;
  // The format must be stored before the calls below, since FillWhiteRow and later decodes read
  // it. A call with the format already in use returns early and keeps the cache.
  g_bank.is555 = is555;
  Gfx_SetBrightness(Gfx_GetBrightness());
  FillWhiteRow();
  Shape_ResetBank();
}

int Shape_GetPixelFormat() { return g_bank.is555; }

void Shape_RebuildScreenShapes() {
  if (!g_bank.ready) return;
  int32_t w = Gfx_GetScreenWidth(), h = Gfx_GetScreenHeight();
  if (w <= 0 || h <= 0) {
    w = 640;
    h = 480;
  }
  // The shared rows and record tables have fixed sizes, so a larger screen is clamped to them.
  // Until the screen has a size, 640 by 480 is used.
  w = std::min(w, kShapeRowPixels);
  h = std::min(h, kShapeScreenRows);
  BuildScreenShape(g_bank.screenBlack, g_bank.blackRow, w, h);
  BuildScreenShape(g_bank.screenWhite, g_bank.whiteRow, w, h);
}

ShapeImage* Shape_GetScreenBlack() { return g_bank.ready ? g_bank.screenBlack : nullptr; }
ShapeImage* Shape_GetScreenWhite() { return g_bank.ready ? g_bank.screenWhite : nullptr; }

// ---- decoding ----

uint16_t Gfx_Rgb565To555(uint16_t v) {
  uint16_t g6 = (v >> 5) & 0x3F;
  // Halves 6-bit green but keeps its lowest bit, so 1 becomes 1 instead of vanishing, 5 becomes 3
  // and 63 becomes 31. The result cannot exceed 31, so it does not spill into red.
  uint16_t g5 = static_cast<uint16_t>((g6 >> 1) | (g6 & 1));
  return static_cast<uint16_t>(((v >> 11) << 10) | (g5 << 5) | (v & 0x1F));
}

int32_t Shape_LevelOfStored(uint8_t m) {
  // Maps a stored byte to a level from 0 to 16: 10 gives 5, 11 gives 75 * 16 / 200 = 6, 100 gives
  // 13, and 136 upwards gives 16. LevelTable repeats this formula for the decoder, so a change
  // must be made in both.
  if (m < 2) return m;
  if (m <= 10) return m / 2;
  if (m + 64 > 200) return 16;
  return (m + 64) * 16 / 200;
}

namespace {

struct LevelTable {
  uint8_t level[256];
  constexpr LevelTable() : level() {
    for (int m = 0; m < 256; ++m)
      level[m] = static_cast<uint8_t>(m < 2 ? m : m <= 10 ? m / 2 : m + 64 > 200 ? 16 : (m + 64) * 16 / 200);
  }
};
constexpr LevelTable kLevels;

// Writes records one after another at dest, never past freeBytes.
struct RecordWriter {
  uint8_t* base;
  uint64_t freeBytes;
  uint64_t used = kShapeHeaderBytes;
  int32_t count = 0;
  uint8_t* last = nullptr;

  // Room for a record with `count` pixels and optional level bytes; null when full.
  uint8_t* Begin(int32_t x, int32_t y, int32_t pixels, bool levels) {
    // Each pixel takes 2 bytes, plus one level byte when asked for, so 10 pixels with levels need
    // the record and 30 bytes. The space count starts behind the image header, which is written
    // last. The next offset assumes another record follows; the decoder sets it to zero on the
    // final one.
    uint64_t bytes = kShapeRunBytes + uint64_t(pixels) * (levels ? 3 : 2);
    if (used + bytes > freeBytes) return nullptr;
    uint8_t* rec = base + used;
    ShapeRun r{x, y, kShapeRunBytes, pixels, static_cast<int32_t>(bytes)};
    std::memcpy(rec, &r, sizeof r);
    used += bytes;
    ++count;
    last = rec;
    return rec + kShapeRunBytes;
  }
};

}  // namespace

int Shape_DecodeImage(const void* file, uint32_t fileSize, void* dest, uint32_t freeBytes,
                      uint32_t* usedBytes) {
  // Returns 1 when decoded, 0 when the image does not fit and -1 for a bad file; the used size
  // stays 0 unless it succeeds. The output may be partly written on failure, but the header is
  // stored only at the end.
  if (usedBytes) *usedBytes = 0;
  const auto* f = static_cast<const uint8_t*>(file);
  if (!f || fileSize < kShpHeaderBytes || std::memcmp(f, "TLHS", 4) != 0) return -1;
  uint32_t flags = Rd32(f + 4), kind = Rd32(f + 8), layout = Rd32(f + 12);
  auto width = static_cast<int32_t>(Rd32(f + 20));
  auto rows = static_cast<int32_t>(Rd32(f + 24));
  auto hotX = static_cast<int32_t>(Rd32(f + 28));
  auto hotY = static_cast<int32_t>(Rd32(f + 32));
  bool rowLayout = kind == 2 && layout == 0;
  if (!rowLayout && layout != 512) return -1;
  if (rows < 0) return -1;
  // These limits keep the run positions small once the hot spot is subtracted: a run at x 5 with
  // hotX 8 is stored at -3.
  if (width < 0 || width > kShapeMaxExtent || hotX < -kShapeMaxExtent || hotX > kShapeMaxExtent ||
      hotY < -kShapeMaxExtent || hotY > kShapeMaxExtent)
    return -1;
  const uint64_t size = fileSize;
  PixelMap map = CurrentMap(flags);
  if (freeBytes < static_cast<uint32_t>(kShapeHeaderBytes)) return 0;
  RecordWriter w{static_cast<uint8_t*>(dest), freeBytes};

  if (rowLayout) {
    bool levels = (flags & kShpLevelPlane) != 0;
    uint64_t table = kShpHeaderBytes;
    uint64_t entries = uint64_t(rows) + (levels ? 1 : 0);
    if (table + 4 * entries > size) return -1;
    uint64_t plane = levels ? Rd32(f + table + 4 * uint64_t(rows)) : 0;
    for (int32_t row = 0; row < rows; ++row) {
      // Row layout: each row's offset leads to segments of x, count and pixels, ended by an x of
      // 0xFFFF. Offsets are held in 64 bits, so adding a count to one near the 32-bit limit cannot
      // wrap past the size tests.
      uint64_t at = Rd32(f + table + 4 * uint64_t(row));
      for (;;) {
        if (at + 2 > size) return -1;
        uint16_t rawX = Rd16(f + at);
        if (rawX == 0xFFFF) break;
        if (at + 4 > size) return -1;
        int32_t count = Rd16(f + at + 2);
        at += 4;
        if (at + 2 * uint64_t(count) > size) return -1;
        if (levels && plane + uint64_t(count) > size) return -1;
        uint8_t* px = w.Begin(static_cast<int32_t>(int64_t(static_cast<int16_t>(rawX)) - hotX),
                              static_cast<int32_t>(int64_t(row) - hotY), count, levels);
        if (!px) return 0;
        if (map.unchanged) {
          std::memcpy(px, f + at, 2 * size_t(count));
        } else {
          for (int32_t i = 0; i < count; ++i) Wr16(px + 2 * i, Convert565(Rd16(f + at + 2 * i), map));
        }
        at += 2 * uint64_t(count);
        if (levels) {
          uint8_t* lv = px + 2 * size_t(count);
          for (int32_t i = 0; i < count; ++i)
            lv[i] = kLevels.level[f[plane + i]];
          // Level bytes lie in one plane without row offsets, in the same order as the pixels, so
          // the position must advance with each run across all rows.
          plane += count;
        }
      }
    }
  } else {
    bool wide = kind == 4;
    uint64_t table = 80;
    if (table + 4 * uint64_t(rows) > size) return -1;
    for (int32_t row = 0; row < rows; ++row) {
      // In this layout a segment gives count, x and the offset of its pixels elsewhere in the
      // file, and a count of 0 ends the row. Kind 4 has 4 bytes a pixel, the last being the level;
      // the other kinds have 2 and no levels.
      uint64_t at = Rd32(f + table + 4 * uint64_t(row));
      for (;;) {
        if (at + 2 > size) return -1;
        int32_t count = Rd16(f + at);
        if (count == 0) break;
        if (at + 8 > size) return -1;
        auto x = static_cast<int16_t>(Rd16(f + at + 2));
        uint64_t data = Rd32(f + at + 4);
        at += 8;
        if (data + uint64_t(count) * (wide ? 4 : 2) > size) return -1;
        uint8_t* px = w.Begin(static_cast<int32_t>(int64_t(x) - hotX),
                              static_cast<int32_t>(int64_t(row) - hotY), count, wide);
        if (!px) return 0;
        if (wide) {
          uint8_t* lv = px + 2 * size_t(count);
          for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = f + data + 4 * uint64_t(i);
            Wr16(px + 2 * i, Convert32(p, map));
            lv[i] = kLevels.level[p[3]];
          }
        } else if (map.unchanged) {
          std::memcpy(px, f + data, 2 * size_t(count));
        } else {
          for (int32_t i = 0; i < count; ++i)
            Wr16(px + 2 * i, Convert565(Rd16(f + data + 2 * i), map));
        }
      }
    }
  }
  if (w.last) {
    int32_t zero = 0;
    std::memcpy(w.last + offsetof(ShapeRun, nextOffset), &zero, 4);
  }
  ShapeImage h{w.count, rows, width, hotX, hotY, static_cast<int32_t>(w.used)};
  std::memcpy(dest, &h, sizeof h);
  if (usedBytes) *usedBytes = static_cast<uint32_t>(w.used);
  return 1;
}

// ---- canvases and images over callers' pixels ----

int32_t Shape_CalcCanvasSize(int32_t width, int32_t height, int32_t extraRows,
                             int32_t* headerBytes) {
  if (headerBytes) *headerBytes = 0;
  if (width < 0 || height < 0 || extraRows < 0) return 0;
  // Records come first, then pixels at 2 bytes each: 100 by 50 needs 10,000 pixel bytes. Extra
  // rows add record space only. A valid size is above 0 because the header is included, so 0 can
  // stand for failure, also when the total does not fit in 31 bits.
  int64_t header = (int64_t(height) + extraRows) * kShapeRunBytes + kShapeHeaderBytes;
  int64_t total = header + int64_t(width) * height * 2;
  if (total > 0x7FFFFFFF) return 0;
  if (headerBytes) *headerBytes = static_cast<int32_t>(header);
  return static_cast<int32_t>(total);
}

namespace {

void StoreInSlot(ShapeId slot, ShapeImage* img) {
  // Overwrites the pointer without releasing what the slot held. With a slot outside the bank, or
  // no bank, the image is simply not registered and its creator still receives it.
  if (g_bank.ready && InBank(slot)) g_bank.slots[slot] = img;
}

void* NewZeroed(size_t bytes) { return Plat_AllocZeroed(bytes); }

// Offset from a record to pixels elsewhere.
int64_t OffsetTo(const void* record, const void* pixels) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(pixels) -
                              reinterpret_cast<intptr_t>(record));
}

}  // namespace

ShapeImage* Shape_CreateCanvas(void* buffer, int32_t width, int32_t height, int32_t extraRows,
                               ShapeId slot) {
  int32_t headerBytes = 0;
  int32_t total = Shape_CalcCanvasSize(width, height, extraRows, &headerBytes);
  if (total <= 0) return nullptr;
  // Memory taken here belongs to whoever holds the image; once it sits in a dynamic slot,
  // Shape_FreeSlots releases it. A caller's buffer must hold at least the size from
  // Shape_CalcCanvasSize.
  if (!buffer) buffer = NewZeroed(static_cast<size_t>(total));
  if (!buffer) return nullptr;
  auto* base = static_cast<uint8_t*>(buffer);
  ShapeImage h{height, height, width, 0, 0, 0};
  std::memcpy(base, &h, sizeof h);
  for (int32_t i = 0; i < height; ++i) {
    int64_t recAt = kShapeHeaderBytes + int64_t(i) * kShapeRunBytes;
    int64_t pixAt = headerBytes + int64_t(i) * width * 2;
    ShapeRun r{0, i, pixAt - recAt, width,
               i + 1 < height ? kShapeRunBytes : 0};
    std::memcpy(base + recAt, &r, sizeof r);
  }
  auto* img = reinterpret_cast<ShapeImage*>(base);
  StoreInSlot(slot, img);
  return img;
}

ShapeImage* Shape_CreateSharedRowCanvas(void* buffer, const uint16_t* row, int32_t width,
                                        int32_t height, ShapeId slot) {
  // The height is passed as extra rows and the height as 0, so the size covers the records but no
  // pixels. The row is referenced, not copied, and must outlive the canvas.
  int32_t total = Shape_CalcCanvasSize(width, 0, height, nullptr);
  if (total <= 0 || !row) return nullptr;
  if (!buffer) buffer = NewZeroed(static_cast<size_t>(total));
  if (!buffer) return nullptr;
  auto* base = static_cast<uint8_t*>(buffer);
  ShapeImage h{height, height, width, 0, 0, 0};
  std::memcpy(base, &h, sizeof h);
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* rec = base + kShapeHeaderBytes + size_t(i) * kShapeRunBytes;
    ShapeRun r{0, i, 0, width, i + 1 < height ? kShapeRunBytes : 0};
    r.pixelOffset = OffsetTo(rec, row);
    std::memcpy(rec, &r, sizeof r);
  }
  auto* img = reinterpret_cast<ShapeImage*>(base);
  StoreInSlot(slot, img);
  return img;
}

void* Shape_CreateFromPixels(uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                             void* header, ShapeId slot) {
  if (!pixels || !header || width < 0 || height < 0) return nullptr;
  auto* base = static_cast<uint8_t*>(header);
  ShapeImage h{height, height, width, 0, 0, 0};
  std::memcpy(base, &h, sizeof h);
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* rec = base + kShapeHeaderBytes + size_t(i) * kShapeRunBytes;
    ShapeRun r{0, i, 0, width, i + 1 < height ? kShapeRunBytes : 0};
    // The stride counts pixels, not bytes. The pixels stay the caller's and must remain in place
    // as long as the image is used; the return value is the first byte behind the records.
    r.pixelOffset = OffsetTo(rec, pixels + int64_t(i) * stride);
    std::memcpy(rec, &r, sizeof r);
  }
  StoreInSlot(slot, reinterpret_cast<ShapeImage*>(base));
  return base + kShapeHeaderBytes + size_t(height) * kShapeRunBytes;
}

int32_t Shape_CountRuns(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                        uint16_t key) {
  if (!pixels || width <= 0 || height <= 0) return 0;
  int32_t runs = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* row = pixels + int64_t(y) * stride;
    bool inRun = false;
    for (int32_t x = 0; x < width; ++x) {
      bool drawn = row[x] != key;
      // Counts the same spans that Shape_BuildFromPixels turns into records, so the result times
      // the record size, plus the image header, is the capacity needed there. With key 0 the row 0
      // 5 5 0 7 has two runs.
      if (drawn && !inRun) ++runs;
      inRun = drawn;
    }
  }
  return runs;
}

void* Shape_BuildFromPixels(uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                            void* header, int32_t hotX, int32_t hotY, uint16_t key,
                            size_t capacity) {
  if (!pixels || !header || width < 0 || height < 0 || capacity < size_t(kShapeHeaderBytes))
    return nullptr;
  auto* base = static_cast<uint8_t*>(header);
  size_t at = kShapeHeaderBytes;
  int32_t count = 0;
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = pixels + int64_t(y) * stride;
    int32_t x = 0;
    while (x < width) {
      while (x < width && row[x] == key) ++x;
      if (x >= width) break;
      int32_t start = x;
      while (x < width && row[x] != key) ++x;
      // The capacity is tested before each record, and the image header is written only after the
      // last one, so a null return leaves no finished image behind.
      if (at + kShapeRunBytes > capacity) return nullptr;
      uint8_t* rec = base + at;
      ShapeRun r{static_cast<int32_t>(int64_t(start) - hotX), static_cast<int32_t>(int64_t(y) - hotY),
                 0, x - start, kShapeRunBytes};
      r.pixelOffset = OffsetTo(rec, row + start);
      std::memcpy(rec, &r, sizeof r);
      at += kShapeRunBytes;
      ++count;
    }
  }
  ShapeImage h{count, height, width, hotX, hotY, 0};
  std::memcpy(base, &h, sizeof h);
  return base + at;
}

int Shape_RegisterImage(ShapeId slot, ShapeImage* image, int32_t headerBytes) {
  if (!image || !InBank(slot) || !g_bank.ready) return 0;
  auto* base = reinterpret_cast<uint8_t*>(image);
  for (int32_t i = 0; i < image->runCount; ++i) {
    auto* r = reinterpret_cast<ShapeRun*>(base + kShapeHeaderBytes + size_t(i) * kShapeRunBytes);
    int64_t recAt = kShapeHeaderBytes + int64_t(i) * kShapeRunBytes;
    // Converts offsets counted from the start of the pixel area into offsets from the record
    // itself. With 1000 header bytes, an old offset of 400 and a record at 80, the result is 1320.
    // Call it once per image: a second call would shift the offsets again.
    r->pixelOffset = headerBytes + r->pixelOffset - recAt;
  }
  g_bank.slots[slot] = image;
  return 1;
}

uint16_t* Shape_GetPixels(ShapeImage* image) {
  if (!image || image->runCount <= 0) return nullptr;
  return ShapeRun_Pixels(ShapeImage_FirstRun(image));
}

uint16_t* Shape_GetPixelsById(ShapeId id) {
  if (!g_bank.ready || !InBank(id == -1 ? 0 : id)) return nullptr;
  return Shape_GetPixels(Shape_GetData(id));
}

int32_t Shape_ImageBytes(const ShapeImage* image, int32_t headerBytes) {
  if (!image) return headerBytes;
  return static_cast<int32_t>(headerBytes + int64_t(image->width) * image->height * 2);
}

void* Shape_PixelsAt(void* address, int32_t offset) {
  return static_cast<uint8_t*>(address) + offset;
}

void Shape_SetHotSpot(int32_t x, int32_t y, ShapeImage* image) {
  if (!image) return;
  // Changes the header only. Runs already had the hot spot subtracted when they were built, so
  // their positions do not move.
  image->hotX = x;
  image->hotY = y;
}

void Shape_SetHotSpotById(int32_t x, int32_t y, ShapeId slot) {
  if (g_bank.ready && InBank(slot)) Shape_SetHotSpot(x, y, g_bank.slots[slot]);
}

// ---- dynamic slots ----

ShapeId Shape_FindFreeSlots(int32_t n) {
  if (!g_bank.ready || n <= 0 || n > kShapeDynamicCount) return 0;
  int32_t run = 0;
  for (ShapeId id = kShapeDynamicFirst; id < kShapeSlotCount; ++id) {
    // Returns the first gap that is long enough. Nothing is reserved: until the slots are filled,
    // a second call finds the same ids. 0 stands for failure.
    run = g_bank.slots[id] ? 0 : run + 1;
    if (run == n) return id - n + 1;
  }
  return 0;
}

void Shape_ClearSlots(ShapeId first, int32_t n) {
  if (!g_bank.ready || n <= 0) return;
  // Forgets the pointers without freeing, which suits images in memory the caller manages. Ids
  // below the dynamic range are skipped but still count: starting 2 below it with n = 5 clears 3
  // slots.
  for (int64_t id = std::max<int64_t>(first, kShapeDynamicFirst);
       id < int64_t(first) + n && id < kShapeSlotCount; ++id)
    g_bank.slots[id] = nullptr;
}

void Shape_ClearDynamic(ShapeId first) {
  if (first == 0) first = kShapeDynamicFirst;
  Shape_ClearSlots(first, kShapeSlotCount - first);
}

void Shape_FreeSlots(ShapeId first, int32_t n) {
  if (!g_bank.ready || n <= 0) return;
  // A picture freed here may be a view's ground, and its memory may hold another picture next.
  Gfx_NoteTexturePixelsWritten();
  // Only dynamic slots hold images of their own; fixed ones live in the arena.
  for (int64_t id = std::max<int64_t>(first, kShapeDynamicFirst);
       id < int64_t(first) + n && id < kShapeSlotCount; ++id) {
    if (g_bank.slots[id]) {
      // Images here must come from the matching platform allocator, and one image must not sit in
      // two of these slots, or it would be freed twice. Use Shape_ClearSlots for the others.
      Plat_Free(g_bank.slots[id]);
      g_bank.slots[id] = nullptr;
    }
  }
}

void Shape_FreeDynamic(ShapeId first) {
  if (first == 0) first = kShapeDynamicFirst;
  Shape_FreeSlots(first, kShapeSlotCount - first);
}

// ---- preload queue ----

void Shape_PreloadQueued() {
  for (int32_t i = 0; i < g_bank.preloadCount; ++i) {
    PreloadEntry& e = g_bank.preload[i];
    if (e.remaining <= 0) continue;
    // Serves one entry per call. First id 100, count 5 and perFrame 2 load 100 and 101, then 102
    // and 103, then 104. A shape that fails to load still counts as progress, so a missing file
    // cannot stall the queue.
    for (int32_t k = 0; k < e.perFrame && e.remaining > 0; ++k) {
      Shape_Get(e.first + e.progress);
      ++e.progress;
      --e.remaining;
    }
    return;
  }
}

int Shape_QueuePreload(ShapeId first, int32_t count, int32_t perFrame) {
  // Finished entries keep their place until Shape_ClearPreloadQueue, so the limit counts them as
  // well.
  if (count <= 0 || perFrame <= 0 || g_bank.preloadCount >= kShapePreloadEntries) return 0;
  g_bank.preload[g_bank.preloadCount++] = PreloadEntry{first, count, perFrame, 0};
  return 1;
}

void Shape_ClearPreloadQueue() {
  for (auto& e : g_bank.preload) e = PreloadEntry{};
  g_bank.preloadCount = 0;
}

int Shape_IsPreloadDone(ShapeId first) {
  for (int32_t i = 0; i < g_bank.preloadCount; ++i) {
    const PreloadEntry& e = g_bank.preload[i];
    // -1 asks about the whole queue. An id that was not queued counts as done.
    if (first != -1 && e.first != first) continue;
    if (e.remaining > 0) return 0;
  }
  return 1;
}

// ---- whole pictures ----

namespace {

bool HeaderValues(const uint8_t* f, int32_t* width, int32_t* height, int32_t* hotX,
                  int32_t* hotY, uint16_t* fill) {
  if (width) *width = static_cast<int32_t>(Rd32(f + 20));
  if (height) *height = static_cast<int32_t>(Rd32(f + 24));
  if (hotX) *hotX = static_cast<int32_t>(Rd32(f + 28));
  if (hotY) *hotY = static_cast<int32_t>(Rd32(f + 32));
  if (fill) *fill = static_cast<uint16_t>(Rd32(f + 16));
  return true;
}

void ZeroOuts(int32_t* width, int32_t* height, int32_t* hotX, int32_t* hotY, uint16_t* fill) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (hotX) *hotX = 0;
  if (hotY) *hotY = 0;
  if (fill) *fill = 0;
}

// Writes the runs of a row-layout file into a rectangle. ox, oy: where picture (0, 0) goes;
// columns outside 0..clipW-1 and rows outside 0..clipH-1 are left out.
int CopyRuns(const void* file, uint32_t fileSize, uint16_t* pixels, int32_t stride, int32_t ox,
             int32_t oy, int32_t clipW, int32_t clipH, int is555) {
  // Returns 0 for a bad or unsupported file, possibly after some pixels have been written. Level
  // bytes are not read, so runs are copied at full strength.
  const auto* f = static_cast<const uint8_t*>(file);
  if (!f || !pixels || fileSize < kShpHeaderBytes || std::memcmp(f, "TLHS", 4) != 0) return 0;
  uint32_t flags = Rd32(f + 4);
  if (Rd32(f + 8) != 2 || Rd32(f + 12) != 0 || (flags & kShpPacked)) return 0;
  auto rows = static_cast<int32_t>(Rd32(f + 24));
  const uint64_t size = fileSize;
  if (rows < 0 || kShpHeaderBytes + 4 * uint64_t(rows) > size) return 0;
  bool keep = (flags & kShpDisplayFormat) != 0;
  for (int32_t row = 0; row < rows; ++row) {
    uint64_t at = Rd32(f + kShpHeaderBytes + 4 * uint64_t(row));
    int64_t dy = int64_t(oy) + row;
    for (;;) {
      if (at + 2 > size) return 0;
      uint16_t rawX = Rd16(f + at);
      if (rawX == 0xFFFF) break;
      if (at + 4 > size) return 0;
      int32_t count = Rd16(f + at + 2);
      at += 4;
      if (at + 2 * uint64_t(count) > size) return 0;
      // Rows outside the clip are still parsed, so a damaged one is found all the same. Within a
      // row, ox = -3 and a run of 5 at x 0 leaves only its last two pixels, in columns 0 and 1.
      if (dy >= 0 && dy < clipH) {
        int64_t dx = int64_t(ox) + static_cast<int16_t>(rawX);
        for (int32_t i = 0; i < count; ++i) {
          int64_t x = dx + i;
          if (x < 0 || x >= clipW) continue;
          uint16_t v = Rd16(f + at + 2 * uint64_t(i));
          if (is555 && !keep) v = Gfx_Rgb565To555(v);
          pixels[dy * stride + x] = v;
        }
      }
      at += 2 * uint64_t(count);
    }
  }
  return 1;
}

bool ReadWholeShapeFile(ShapeId id, FileImage& f) {
  if (!IsFixed(id) || id >= Shape_GetNameCount()) return false;
  return ReadShapeFile(id, nullptr, 0, 0, f, nullptr) == LoadResult::kOk;
}

}  // namespace

int Shape_CopyRunsToBuffer(const void* file, uint32_t fileSize, uint16_t* pixels, int32_t stride,
                           int is555) {
  if (!file || fileSize < kShpHeaderBytes) return 0;
  const auto* f = static_cast<const uint8_t*>(file);
  auto width = static_cast<int32_t>(Rd32(f + 20));
  auto rows = static_cast<int32_t>(Rd32(f + 24));
  if (width < 0 || rows < 0 || stride < width) return 0;
  return CopyRuns(file, fileSize, pixels, stride, 0, 0, width, rows, is555);
}

int Shape_CopyRunsToBufferClipped(const void* file, uint32_t fileSize, uint16_t* pixels,
                                  int32_t x, int32_t y, int32_t bufferWidth, int32_t rowCount,
                                  int is555) {
  if (!file || fileSize < kShpHeaderBytes || bufferWidth <= 0 || rowCount <= 0) return 0;
  const auto* f = static_cast<const uint8_t*>(file);
  int64_t ox = int64_t(x) + static_cast<int32_t>(Rd32(f + 28));
  int64_t oy = int64_t(y) + static_cast<int32_t>(Rd32(f + 32));
  // The sums are formed in 64 bits and refused if they do not fit the 32-bit origin that CopyRuns
  // takes.
  if (ox < INT32_MIN || ox > INT32_MAX || oy < INT32_MIN || oy > INT32_MAX) return 0;
  return CopyRuns(file, fileSize, pixels, bufferWidth, static_cast<int32_t>(ox),
                  static_cast<int32_t>(oy), bufferWidth, rowCount, is555);
}

uint16_t* Shape_LoadExpanded(int is555, ShapeId id, int32_t* width, int32_t* height,
                             int32_t* hotX, int32_t* hotY, uint16_t* fill) {
  ZeroOuts(width, height, hotX, hotY, fill);
  FileImage f;
  if (!ReadWholeShapeFile(id, f)) return nullptr;
  int32_t w = 0, h = 0;
  uint16_t fillColour = 0;
  // The hot spot goes straight to the caller's variables, so it may be filled even when a later
  // step fails. Width, height and fill are set only on success; test the returned pointer.
  HeaderValues(f.data, &w, &h, hotX, hotY, &fillColour);
  if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxExpandedPixels) return nullptr;
  auto* pixels = static_cast<uint16_t*>(Plat_Alloc(size_t(w) * h * 2));
  if (!pixels) {
    Plat_ReportError(kErrShapeMemory, nullptr, nullptr);
    return nullptr;
  }
  // Runs cover only the drawn pixels, so the rectangle is filled with the header's colour first.
  // The caller owns the result and releases it with Plat_Free.
  std::fill(pixels, pixels + size_t(w) * h, fillColour);
  if (!Shape_CopyRunsToBuffer(f.data, f.size, pixels, w, is555)) {
    Plat_Free(pixels);
    return nullptr;
  }
  // Maps the finished rectangle in place, background included, while the fill value handed back is
  // the unmapped one from the header.
  if (Gfx_GetBrightness() != 180) Gfx_MapPixels16(pixels, pixels, w, h, Gfx_GetColorTable());
  if (width) *width = w;
  if (height) *height = h;
  if (fill) *fill = fillColour;
  return pixels;
}

uint16_t* Shape_LoadExpandedByName(int is555, const char* name, int32_t* width, int32_t* height,
                                   int32_t* hotX, int32_t* hotY, uint16_t* fill) {
  return Shape_LoadExpanded(is555, Shape_LookupName(name), width, height, hotX, hotY, fill);
}

uint8_t* Shape_LoadRawFile(ShapeId id, int32_t* width, int32_t* height, int32_t* hotX,
                           int32_t* hotY, uint16_t* fill, uint32_t* size) {
  ZeroOuts(width, height, hotX, hotY, fill);
  if (size) *size = 0;
  FileImage f;
  if (!ReadWholeShapeFile(id, f)) return nullptr;
  // The file is copied into a platform allocation because the temporary block is freed on return.
  // The caller gets the unpacked file, header included, and must release it with Plat_Free.
  auto* out = static_cast<uint8_t*>(Plat_Alloc(f.size));
  if (!out) return nullptr;
  std::memcpy(out, f.data, f.size);
  HeaderValues(out, width, height, hotX, hotY, fill);
  if (size) *size = f.size;
  return out;
}

uint8_t* Shape_LoadRawFileByName(const char* name, int32_t* width, int32_t* height,
                                 int32_t* hotX, int32_t* hotY, uint16_t* fill, uint32_t* size) {
  return Shape_LoadRawFile(Shape_LookupName(name), width, height, hotX, hotY, fill, size);
}

ShapeBankStats Shape_GetBankStats() {
  return ShapeBankStats{g_bank.arenaSize, g_bank.start,      g_bank.current,    g_bank.pinned,
                        g_bank.reserve,   g_bank.stateCount, g_bank.arenaResets};
}
