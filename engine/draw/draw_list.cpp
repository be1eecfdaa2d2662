// The frame's draw list: one buffer allocated at start-up holding the row span lists, the
// renderer's work space, the plane lists, the span area and the command area.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/draw/draw_state.h"
#include "engine/platform/zeroed_pages.h"
#include "engine/resource/shape_image.h"

// Owns the shared state `g_draw` and manages the memory behind it. Start-up reserves one buffer,
// `Layout` cuts it into areas for the current screen size, and the resets rewind it for the next
// frame. `Gfx_AddDrawCommand` turns a request into screen coordinates and joins it to its plane's
// list in the command area; row spans go in the span area and hang from per-row list heads.
// Nothing can be queued until `Gfx_InitDrawList` has succeeded, and a later screen-size change
// drops the queued entries and the spans.
DrawState g_draw;

// The level layer is not part of every program; its release runs when it is linked in.

namespace {

// Rounds up to a multiple of `a`, which must be a power of two for the mask to work: `AlignUp(70,
// 64)` is 133 with its low six bits cleared, 128.
inline size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }

// The draw list's blocks of pages that start zero. Never destroyed: code running at exit may
// still reach the draw list.
enum class Block {
  // The buffer: cleared by handing its pages back, so the start-up and every screen-size change
  // cost what the frames have used of the 18 MB, not its whole size.
  kBuffer,
  // The frame's side tables (the push log and the sprite, ground, zoom and kept-span records),
  // sized for the busiest frame the list can hold, some megabytes, of which a frame uses the
  // front. In the heap, whose start is on huge pages, they would make the start-up zero every
  // 2 MB they span; in a block of their own only the pages a frame writes are ever brought in.
  kSide,
  // The rows kept from the last render (their grounds and covered columns), and the ground
  // image: used from the front, by the screen's rows.
  kKept,
  kGroundImage,
};
// The enumerator is the index into the array, so a new `Block` value also needs a larger count
// here.
plat::ZeroedPages& Pages(Block block) {
  static plat::ZeroedPages* const blocks = new plat::ZeroedPages[4];
  return blocks[static_cast<int>(block)];
}
// Rounded up to 64 bytes because the covered-column words follow the ground records in the same
// block and start at this offset.
constexpr size_t kKeptGroundBytes = (sizeof(GroundRecord) * kMaxScreenSide + 63) / 64 * 64;

// Hands out the next table of the side block and moves `off` to the following 64-byte boundary. It
// checks no bounds: `AllocateSideTables` must have counted the table in its total first.
template <typename T>
T* Carve(size_t& off, size_t count) {
  T* p = reinterpret_cast<T*>(static_cast<uint8_t*>(Pages(Block::kSide).data()) + off);
  off = AlignUp(off + count * sizeof(T), 64);
  return p;
}

// Sizes and then carves the side tables. Each term of the sum must match one `Carve` call in type
// and count, or the last table would run past the block. `pushCap` has to be set before the call.
bool AllocateSideTables(DrawState& d) {
  const size_t bytes = AlignUp(d.pushCap * sizeof(uint64_t), 64) + AlignUp(kSpriteRecords * sizeof(SpriteRecord), 64) +
                       AlignUp(kGroundRecords * sizeof(GroundRecord), 64) + AlignUp(kGroundPieces * sizeof(GroundPiece), 64) +
                       AlignUp(kZoomRecords * sizeof(ZoomRecord), 64) + AlignUp(kKeptSpans * sizeof(KeptSpan), 64);
  if (!Pages(Block::kSide).Allocate(bytes, plat::ZeroedPages::Use::kFront)) return false;
  size_t off = 0;
  d.pushLog = Carve<uint64_t>(off, d.pushCap);
  d.spriteRecords = Carve<SpriteRecord>(off, kSpriteRecords);
  d.groundRecords = Carve<GroundRecord>(off, kGroundRecords);
  d.groundPieces = Carve<GroundPiece>(off, kGroundPieces);
  d.zoomRecords = Carve<ZoomRecord>(off, kZoomRecords);
  d.keptSpans = Carve<KeptSpan>(off, kKeptSpans);
  return true;
}

// Lays the buffer out for the current screen size; false when it does not fit.
bool Layout(int w, int h) {
  DrawState& d = g_draw;
  uint8_t* base = d.buffer;
  size_t off = 0;
  d.rowHeadA = reinterpret_cast<RowSpan**>(base + off);
  off += sizeof(RowSpan*) * size_t(h);
  d.rowHeadB = reinterpret_cast<RowSpan**>(base + off);
  off += sizeof(RowSpan*) * size_t(h);
  d.shadeLevelRow = base + off;
  off = AlignUp(off + size_t(w), 16);

  // Renderer work space.
  d.work = base + off;
  size_t wo = 0;
  // Eight spare pixels, then rounded to a multiple of eight: a 640-pixel screen gets rows of 648
  // pixels, 1296 bytes.
  const size_t rowPixels = AlignUp(size_t(w) + 8, 8);
  d.scratchRow = reinterpret_cast<uint16_t*>(d.work + wo);
  wo += rowPixels * 2;
  d.rippleRow = reinterpret_cast<uint16_t*>(d.work + wo);
  wo += rowPixels * 2;
  d.pendingStack = d.work + wo;
  d.pendingCap = w + 16;
  wo += size_t(d.pendingCap) * kPendingItemBytes;
  d.unlinkLog = d.work + wo;
  d.unlinkCap = kUnlinkLogItems;
  wo += size_t(d.unlinkCap) * kUnlinkItemBytes;
  d.rowOffsets = reinterpret_cast<int32_t*>(d.work + wo);
  wo = AlignUp(wo + size_t(h) * 4, 16);
  d.rowSentinel = reinterpret_cast<RowSpan*>(d.work + wo);
  wo += sizeof(RowSpan);
  d.shadeSentinel = reinterpret_cast<RowSpan*>(d.work + wo);
  wo = AlignUp(wo + sizeof(RowSpan), 16);
  // Never narrower than the widest built-in shape. Its pixels are not written here: they are zero,
  // which is black in both pixel formats, because the screen-size change clears the buffer.
  d.blackRow = reinterpret_cast<uint16_t*>(d.work + wo);
  wo += (size_t(w) > size_t(kScreenShapeMaxWidth) ? size_t(w) : size_t(kScreenShapeMaxWidth)) * 2;
  wo = AlignUp(wo, 16);
  d.blackShape = reinterpret_cast<ShapeImage*>(d.work + wo);
  wo += Gfx_ScreenShapeBytes();
  // The work space has a fixed size, so a screen whose pieces add up to more is refused before
  // anything is used.
  if (wo > kRendererWorkBytes) return false;
  off = AlignUp(off + kRendererWorkBytes, 16);

  d.planeHead = reinterpret_cast<DrawListEntry**>(base + off);
  off += sizeof(DrawListEntry*) * kDrawPlanes;
  d.planeTail = reinterpret_cast<DrawListEntry**>(base + off);
  off += sizeof(DrawListEntry*) * kDrawPlanes;
  off = AlignUp(off, 16);
  d.spanStart = base + off;
  // Commands get the last quarter of the list bytes and spans the part before it: for a list of
  // 1048576 bytes, commands start at 786432. The reserve lies behind the commands, up to
  // `spanHardEnd`.
  d.cmdStart = base + AlignUp(d.listBytes - d.listBytes / 4, 16);
  d.cmdEnd = base + d.listBytes;
  d.spanHardEnd = base + d.totalBytes;
  // A layout that leaves the spans less than 4096 bytes counts as not fitting.
  return d.spanStart + 4096 <= d.cmdStart;
}

}  // namespace

// Returns 1 when ready, or 0 with everything released again. A list under 1 MiB is refused.
// Calling it again starts over, since it frees the previous list first.
int Gfx_InitDrawList(int pixelFormat, int drawListBytes) {
  Gfx_FreeDrawList();
  if (drawListBytes < 1 << 20) return 0;
  DrawState& d = g_draw;
  d.listBytes = size_t(drawListBytes);
  d.totalBytes = d.listBytes + kDrawReserveBytes;
  if (!Pages(Block::kBuffer).Allocate(d.totalBytes, plat::ZeroedPages::Use::kFront)) return 0;
  d.buffer = static_cast<uint8_t*>(Pages(Block::kBuffer).data());
  // Needs the buffer in place. The reset this runs comes before the push log exists, while
  // `pushCap` is still 0, so it leaves the log marked invalid; the reset at the end of start-up
  // makes it valid.
  if (!Gfx_SetDrawListScreenSize(640, 480) || !Gfx_SetPixelFormatTables(pixelFormat)) {
    Gfx_FreeDrawList();
    return 0;
  }
  std::free(d.maskIndex);
  d.maskIndex = static_cast<int32_t*>(std::calloc(kMaskIndexRows * 2, sizeof(int32_t)));
  if (!d.maskIndex) {
    Gfx_FreeDrawList();
    return 0;
  }
  d.maskShape = nullptr;
  // Every span of the buffer can be pushed once; the log never needs more entries.
  d.pushCap = d.totalBytes / sizeof(RowSpan);
  // The per-row tables are sized for the largest screen side, so a screen-size change need not
  // allocate them again.
  d.rowPushes = static_cast<RowPushes*>(std::calloc(kMaxScreenSide, sizeof(RowPushes)));
  d.rowFrom = static_cast<uint32_t*>(std::calloc(kMaxScreenSide, sizeof(uint32_t)));
  plat::ZeroedPages& kept = Pages(Block::kKept);
  if (kept.Allocate(kKeptGroundBytes + 2 * sizeof(uint64_t) * kMaxScreenSide, plat::ZeroedPages::Use::kFront)) {
    d.keptGround = static_cast<GroundRecord*>(kept.data());
    d.coveredColumns = reinterpret_cast<uint64_t*>(static_cast<uint8_t*>(kept.data()) + kKeptGroundBytes);
  }
  d.keptMark = 0;
  // The allocations are checked together, as freeing copes with a partly built state. The 32-bit
  // limit holds because log entries and `RowPushes` store places in the buffer as 32-bit byte
  // offsets.
  if (!AllocateSideTables(d) || !d.rowPushes || !d.rowFrom || !d.keptGround || !d.coveredColumns ||
      d.totalBytes > UINT32_MAX) {
    Gfx_FreeDrawList();
    return 0;
  }
  // Has to come last: only now are `pushCap`, the row counters and the side tables there for the
  // reset to prepare.
  Gfx_ResetDrawList();
  return 1;
}

// Can be called at any stage of start-up and more than once. Nulling the pointers matters as much
// as freeing, because the other functions test `buffer`, `planeHead` or `pushLog` to see whether a
// list exists. The colour tables, view origin and render target are left alone.
void Gfx_FreeDrawList() {
  DrawState& d = g_draw;
  Pages(Block::kBuffer).Free();
  Gfx_FreeLevelBlock();
  std::free(d.maskIndex);
  Pages(Block::kSide).Free();
  std::free(d.rowPushes);
  std::free(d.rowFrom);
  Pages(Block::kKept).Free();
  Pages(Block::kGroundImage).Free();
  d.keptGround = nullptr;
  d.coveredColumns = nullptr;
  d.groundImage = nullptr;
  d.groundImageW = d.groundImageH = 0;
  d.keptMark = 0;
  d.spriteRecords = nullptr;
  d.recordN = 0;
  d.groundRecords = nullptr;
  d.groundN = 0;
  d.groundPieces = nullptr;
  d.groundPieceN = 0;
  d.zoomRecords = nullptr;
  d.keptSpans = nullptr;
  d.zoomRecordN = d.keptN = 0;
  d.pushLog = nullptr;
  d.rowPushes = nullptr;
  d.rowFrom = nullptr;
  d.pushN = d.pushCap = 0;
  d.pushLogValid = false;
  d.lazyFrom = SIZE_MAX;
  d.buffer = nullptr;
  d.levelBlock = nullptr;
  d.maskIndex = nullptr;
  d.maskShape = nullptr;
  for (auto& p : d.level) p = nullptr;
  for (auto& p : d.levelRev) p = nullptr;
  d.rowHeadA = d.rowHeadB = nullptr;
  d.shadeLevelRow = nullptr;
  d.rowOffsets = nullptr;
  d.scratchRow = d.rippleRow = nullptr;
  d.pendingStack = nullptr;
  d.pendingCap = 0;
  d.unlinkLog = nullptr;
  d.unlinkCap = 0;
  d.rowSentinel = d.shadeSentinel = nullptr;
  d.blackShape = nullptr;
  d.planeHead = d.planeTail = nullptr;
  d.spanStart = d.spanPos = d.spanHardEnd = nullptr;
  d.cmdStart = d.cmdPos = d.cmdEnd = nullptr;
  // A zero width also tells the next screen-size change that there is no earlier layout to go back
  // to.
  d.screenW = d.screenH = 0;
  d.highestPlane = 0;
}

void Gfx_FreeColourTables() {
  std::free(g_draw.colorTable);
  g_draw.colorTable = nullptr;
  std::free(g_draw.curves);
  g_draw.curves = nullptr;
}

// Returns 0 and keeps the old size, layout and contents when the new size is out of range or does
// not fit. On success the clip becomes the whole screen and the list is emptied, so entry and span
// pointers from before are dead.
int Gfx_SetDrawListScreenSize(int width, int height) {
  DrawState& d = g_draw;
  if (!d.buffer || width <= 0 || height <= 0 || width > kMaxScreenSide || height > kMaxScreenSide)
    return 0;
  const int oldW = d.screenW, oldH = d.screenH;
  d.screenW = width;
  d.screenH = height;
  if (!Layout(width, height)) {
    d.screenW = oldW;
    d.screenH = oldH;
    // The failed attempt has already moved some pointers, so the old size is laid out again.
    if (oldW > 0) Layout(oldW, oldH);
    return 0;
  }
  d.targetPitch = width;
  d.clipX1 = d.clipY1 = 0;
  d.clipX2 = width;
  d.clipY2 = height;
  d.clipW = width;
  d.clipH = height;
  // Must come after the layout has succeeded and before the black shape and shade row are written,
  // since both live in this buffer.
  Pages(Block::kBuffer).Clear();
  Shape_BuildBlackScreenShape(d.blackShape, d.blackRow, width, height);
  std::memset(d.shadeLevelRow, d.shadeBase, size_t(width));
  d.highestPlane = kDrawPlanes - 1;  // the whole plane table is cleared once
  Gfx_ResetDrawList();
  return 1;
}

int Gfx_GetScreenWidth() { return g_draw.screenW; }
int Gfx_GetScreenHeight() { return g_draw.screenH; }

// Limits the rectangle to the screen; right and bottom are exclusive. On a 640-pixel screen, x
// from -10 to 700 becomes 0 to 640, `clipW` 640. Corners are not swapped, so a reversed or
// off-screen rectangle gives a zero or negative size.
void Gfx_SetClipRect(int x1, int y1, int x2, int y2) {
  DrawState& d = g_draw;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > d.screenW) x2 = d.screenW;
  if (y2 > d.screenH) y2 = d.screenH;
  d.clipX1 = x1; d.clipY1 = y1; d.clipX2 = x2; d.clipY2 = y2;
  d.clipW = x2 - x1;
  d.clipH = y2 - y1;
}

void Gfx_GetClipRect(int out[4]) {
  out[0] = g_draw.clipX1; out[1] = g_draw.clipY1; out[2] = g_draw.clipX2; out[3] = g_draw.clipY2;
}

// The origin is the offset added to a request's position. With base 320 and camera 1000 it is
// -680, so a request at x 1100 lands on screen x 420.
void Gfx_SetViewOrigin(int cameraX, int cameraY) {
  g_draw.originX = g_draw.baseX - cameraX;
  g_draw.originY = g_draw.baseY - cameraY;
}

void Gfx_SetDrawBase(int x, int y) {
  // Gets the camera back from the old base and origin, so that moving the base keeps the camera:
  // 320 - (-680) = 1000, and a new base of 400 gives origin -600.
  const int camX = g_draw.baseX - g_draw.originX, camY = g_draw.baseY - g_draw.originY;
  g_draw.baseX = x;
  g_draw.baseY = y;
  Gfx_SetViewOrigin(camX, camY);
}

// Gives the offset added to requests, not the camera position. Either pointer may be null.
void Gfx_GetViewOrigin(int* x, int* y) {
  if (x) *x = g_draw.originX;
  if (y) *y = g_draw.originY;
}

void Gfx_SetRenderTarget(void* pixels, int pitchBytes) {
  g_draw.targetPixels = static_cast<uint8_t*>(pixels);
  g_draw.targetPitch = pitchBytes;
  // Clearing the mark here means `Gfx_SetRenderTargetMark` has to be called after this, not
  // before.
  g_draw.targetMark = 0;
}

void Gfx_SetRenderTargetMark(uint64_t mark) { g_draw.targetMark = mark; }

// Makes the image match the current screen at two bytes a pixel, 614400 bytes for 640 x 480. On
// failure the pointer is null and both sizes are 0, so the sizes never describe an image that is
// not there.
bool Gfx_SizeGroundImage() {
  DrawState& d = g_draw;
  const size_t bytes = size_t(d.screenW) * size_t(d.screenH) * 2;
  const bool ok = bytes > 0 && Pages(Block::kGroundImage).Allocate(bytes, plat::ZeroedPages::Use::kFront);
  d.groundImage = ok ? static_cast<uint16_t*>(Pages(Block::kGroundImage).data()) : nullptr;
  d.groundImageW = ok ? d.screenW : 0;
  d.groundImageH = ok ? d.screenH : 0;
  std::memset(d.imageRows, 0, sizeof d.imageRows);
  return ok;
}

void Gfx_NoteTexturePixelsWritten() { ++g_draw.textureWrites; }

void Gfx_GetRenderTarget(void** pixels, int* pitchBytes) {
  if (pixels) *pixels = g_draw.targetPixels;
  if (pitchBytes) *pitchBytes = g_draw.targetPitch;
}

void Gfx_SetDrawListOption(uint32_t word) { g_draw.fillWord = word; }

// Empties the queue and the spans. Only the planes up to `highestPlane` are cleared, which is
// enough because `Gfx_AddDrawCommand` raises it for each entry it queues. The return value is 0 in
// every case.
int Gfx_ResetDrawList() {
  DrawState& d = g_draw;
  if (!d.buffer) return 0;
  d.cmdPos = d.cmdStart;
  Gfx_ResetSpans();
  const uint32_t hp = d.highestPlane < kDrawPlanes ? d.highestPlane : kDrawPlanes - 1;
  std::memset(d.planeHead, 0, sizeof(DrawListEntry*) * (hp + 1));
  std::memset(d.planeTail, 0, sizeof(DrawListEntry*) * (hp + 1));
  d.highestPlane = 0;
  return 0;
}

// Drops the spans and their records but keeps the queued commands, so the same list can be spanned
// again.
void Gfx_ResetSpans() {
  DrawState& d = g_draw;
  if (!d.buffer) return;
  d.spanPos = d.spanStart;
  d.pushN = 0;
  d.pushLogValid = d.pushCap > 0;
  // `SIZE_MAX` means that no logged span is waiting to be linked.
  d.lazyFrom = SIZE_MAX;
  d.recordN = 0;
  d.groundN = d.groundPieceN = 0;
  d.zoomRecordN = d.keptN = 0;
  std::memset(d.waitingRows, 0, sizeof(d.waitingRows));
  if (d.rowPushes) std::memset(d.rowPushes, 0, sizeof(RowPushes) * size_t(d.screenH));
  RowSpan* rs = d.rowSentinel;
  *rs = RowSpan{};
  // Ends every shade row list and is itself a span of the full screen width, reading
  // `shadeLevelRow` at one source step per pixel. A row without shade spans therefore still gives
  // the base level.
  RowSpan* ss = d.shadeSentinel;
  *ss = RowSpan{};
  ss->x = 0;
  ss->length = d.screenW;
  ss->src = d.shadeLevelRow;
  ss->step = 0x10000;
  ss->mode = 0x4801A;
  // Heads point at the sentinels, never at null, so walking a row ends at a known span.
  for (int y = 0; y < d.screenH; ++y) {
    d.rowHeadA[y] = rs;
    d.rowHeadB[y] = ss;
  }
}

uint32_t Gfx_GetHighestPlane() { return g_draw.highestPlane; }

// Replays the push log from the first waiting entry. An entry's low 32 bits are the byte offset of
// its first span; the run value tells whether the rest names a record or a run of rows. Each span
// goes in at the head of its row, so replaying in log order leaves the newest frontmost.
void Gfx_LinkRowLists() {
  DrawState& d = g_draw;
  const size_t from = d.lazyFrom;
  // Reset before the work, so a second call with nothing new returns at once.
  d.lazyFrom = SIZE_MAX;
  if (!d.buffer || !d.pushLog || from == SIZE_MAX) return;
  for (size_t i = from; i < d.pushN; ++i) {
    const uint64_t entry = d.pushLog[i];
    const uint32_t run = PushLogRun(entry);
    if (run == 0) continue;  // a span pushed on its own went on its list then
    RowSpan* const first = reinterpret_cast<RowSpan*>(d.buffer + uint32_t(entry));
    if (run == kLogSprite) {
      const SpriteRecord& rec = d.spriteRecords[PushLogStride(entry)];
      RowSpan* s = first;
      Gfx_ForEachSpriteSpan(rec, [&](int row, int x, int len, const uint8_t* src, const uint8_t* alpha) {
        *s = RowSpan{x, len, src, 0x10000, rec.mode, d.rowHeadA[row], rec.colour, 0, alpha};
        d.rowHeadA[row] = s;
        // Stored as offset plus one, so that 0, the value after a reset, can mean that the row has
        // no span.
        d.rowPushes[row].newest = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(s) - d.buffer) + 1;
        ++s;
      });
      continue;
    }
    if (run == kLogGround) {
      const GroundRecord& rec = d.groundRecords[PushLogStride(entry)];
      const int row = PushLogRow(entry);
      RowSpan* s = first;
      Gfx_ForEachKeptGroundPiece(rec, [&](int x, int len, const uint16_t* src) {
        *s = RowSpan{x, len, reinterpret_cast<const uint8_t*>(src), rec.inverse, rec.mode, d.rowHeadA[row],
                     rec.colour, 0, nullptr};
        d.rowHeadA[row] = s++;
        return true;
      });
      // The pieces of a ground entry share one row, so the newest mark is set once, after the
      // last. `s - 1` is a piece only if the record gave at least one.
      d.rowPushes[row].newest = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(s - 1) - d.buffer) + 1;
      continue;
    }
    if (run == kLogZoomed) {
      const ZoomRecord& rec = d.zoomRecords[PushLogStride(entry)];
      RowSpan* s = first;
      for (uint32_t k = 0; k < rec.count; ++k, ++s) {
        const KeptSpan& z = rec.spans[k];
        // Kept spans are relative to the record's position: with `rec.y` 100 and `dy` 3 the span
        // goes on row 103.
        const int row = rec.y + z.dy;
        *s = RowSpan{rec.x + z.dx, z.length, z.src, rec.step, rec.mode, d.rowHeadA[row], rec.colour, z.frac, nullptr};
        d.rowHeadA[row] = s;
        d.rowPushes[row].newest = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(s) - d.buffer) + 1;
      }
      continue;
    }
    const int row = PushLogRow(entry);
    const size_t stride = PushLogStride(entry);
    // Only the first span of a run is filled in beforehand; the others are copies of it, one row
    // further down and `stride` source bytes further on. Row 40, run 3, stride 8 gives rows 40, 41
    // and 42 reading at +0, +8 and +16. The copied `next` belongs to the first row and is replaced
    // below.
    for (uint32_t k = 0; k < run; ++k) {
      RowSpan* s = first + k;
      if (k) {
        *s = *first;
        s->src = first->src + k * stride;
      }
      s->next = d.rowHeadA[row + int(k)];
      d.rowHeadA[row + int(k)] = s;
      d.rowPushes[row + int(k)].newest = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(s) - d.buffer) + 1;
    }
  }
  // One bit per row, rounded up to whole words: 480 rows take 8 words.
  std::memset(d.waitingRows, 0, sizeof(uint64_t) * size_t((d.screenH + 63) / 64));
}

RowSpan* Gfx_GetRowSpans(int row) {
  DrawState& d = g_draw;
  if (!d.buffer || row < 0 || row >= d.screenH) return nullptr;
  Gfx_LinkRowLists();
  return d.rowHeadA[row];
}

DrawListEntry* Gfx_GetPlaneHead(int plane) {
  if (!g_draw.planeHead || plane < 0 || plane >= kDrawPlanes) return nullptr;
  return g_draw.planeHead[plane];
}

void Gfx_SetShadeRedraw(int on) { g_draw.shadeRedraw = on != 0; }
int Gfx_GetShadeRedraw() { return g_draw.shadeRedraw ? 1 : 0; }
int Gfx_GetShadeSkipCounter() { return g_draw.shadeSkip; }

// Fills the entry in place at `cmdPos` and claims the slot only at the end, so a request refused
// halfway leaves nothing behind and the next one overwrites it. A shade span also returns null
// with a result of 0, although it may have been projected.
DrawListEntry* Gfx_AddDrawCommand(const DrawCommand* rq, intptr_t* result) {
  DrawState& d = g_draw;
  if (result) *result = 0;
  if (!d.buffer || !rq) return nullptr;
  // One entry is taken off before the comparison, so room for two is needed to queue one. With
  // 64-bit pointers an entry is 96 bytes and 192 must be free.
  const intptr_t remain = (d.cmdEnd - d.cmdPos) - intptr_t(sizeof(DrawListEntry));
  if (remain < intptr_t(sizeof(DrawListEntry))) {
    if (result) *result = remain < 0 ? remain : 0;
    return nullptr;
  }
  // The unsigned cast refuses negative planes along with those that are too high.
  if (static_cast<uint32_t>(rq->plane) >= kDrawPlanes) return nullptr;
  if (!rq->shape) return nullptr;

  DrawListEntry tmp;
  const bool shadeSpan = (rq->flags & kDrawShadeSpan) != 0;
  // A shade span is used up within this call, so it is built on the stack and takes no room in the
  // command area.
  DrawListEntry* e = shadeSpan ? &tmp : reinterpret_cast<DrawListEntry*>(d.cmdPos);
  const uint32_t flags = rq->flags;
  e->x = rq->x + d.originX;
  e->y = rq->y + d.originY;
  e->shape = rq->shape;
  e->aux = rq->aux;

  uint32_t colour = rq->colour;
  if (d.is555 && (flags & kDrawColourModes)) {
    uint32_t c = colour & 0xFFFF;
    // Drops green's lowest bit but ORs it into the bit above, so the faintest green survives:
    // 0x0020 stays 0x0020, and 0xF81F becomes 0x7C1F. The high half of the word is put back
    // afterwards, as it can hold a brightness level.
    uint32_t n = ((c & 0xFFC0) >> 1) | (c & 0x1F) | (c & 0x20);
    if (d.brightNotNeutral && d.colorTable) n = d.colorTable[n & 0xFFFF];
    colour = (colour & 0xFFFF0000u) | (n & 0xFFFF);
  }
  // A level of 20 becomes 16. The uncapped flags are left out because their word can be a colour,
  // which this would destroy.
  if ((flags & kDrawLevel) && !(flags & kDrawLevelUncapped) && colour > 16) colour = 16;
  // Caps only the high half: 0x00141234 becomes 0x00101234.
  if ((flags & kDrawBrightness) && (colour >> 16) > 16) colour = (16u << 16) | (colour & 0xFFFF);
  e->colour = colour;

  e->flags = flags;
  // Without these flags a queued entry keeps whatever its slot held before in `effect` and
  // `shape2`, so they may be read only when one of the flags is set. The stack entry is zeroed
  // instead.
  if (flags & kDrawSecondShape) {
    for (int i = 0; i < 5; ++i) e->effect[i] = rq->effect[i];
    e->shape2 = rq->shape2;
  } else if (shadeSpan) {
    for (int i = 0; i < 5; ++i) e->effect[i] = 0;
    e->shape2 = nullptr;
  }
  e->zoomX = rq->zoomX;
  e->zoomY = rq->zoomY;

  if (flags & kDrawOwnClip) {
    // The request's clip is in the same coordinates as its position, so it is moved by the origin
    // before being cut to the current clip. An empty result refuses the request.
    int x1 = rq->clipX1 + d.originX, y1 = rq->clipY1 + d.originY;
    int x2 = rq->clipX2 + d.originX, y2 = rq->clipY2 + d.originY;
    if (x1 < d.clipX1) x1 = d.clipX1;
    if (y1 < d.clipY1) y1 = d.clipY1;
    if (x2 > d.clipX2) x2 = d.clipX2;
    if (y2 > d.clipY2) y2 = d.clipY2;
    if (x2 <= x1 || y2 <= y1) return nullptr;
    e->clipX1 = x1; e->clipY1 = y1; e->clipX2 = x2; e->clipY2 = y2;
  } else {
    e->clipX1 = d.clipX1; e->clipY1 = d.clipY1; e->clipX2 = d.clipX2; e->clipY2 = d.clipY2;
  }

  if (shadeSpan) {
    const bool shadeRuns = d.shadeRedraw || d.shadeSkip == 0;
    // Projection starts only with more than 1000000 bytes left before the command area; otherwise
    // the span is dropped without a sign to the caller.
    if (shadeRuns && d.cmdStart - d.spanPos > 1000000) {
      e->next = nullptr;
      // The low 12 flag bits are replaced and the higher ones kept: 0x00044123 is passed on as
      // 0x0004601A.
      Gfx_ProjectSpans(e, (flags & ~0xFFFu) | 0x1A | 0x2000);
    }
    return nullptr;
  }

  const uint32_t plane = static_cast<uint32_t>(rq->plane);
  if (plane > d.highestPlane) d.highestPlane = plane;
  e->next = nullptr;
  if (flags & kDrawFirstInPlane) {
    e->next = d.planeHead[plane];
    d.planeHead[plane] = e;
    // In an empty plane the new head is also the tail; without this a later append would replace
    // the head and lose the entry.
    if (!d.planeTail[plane]) d.planeTail[plane] = e;
  } else if (d.planeTail[plane]) {
    d.planeTail[plane]->next = e;
    d.planeTail[plane] = e;
  } else {
    d.planeHead[plane] = d.planeTail[plane] = e;
  }
  d.cmdPos += sizeof(DrawListEntry);
  if (result) *result = 1;
  return reinterpret_cast<DrawListEntry*>(d.cmdPos - sizeof(DrawListEntry));
}

// ---- built-in screen shapes ----

size_t Gfx_ScreenShapeBytes() { return sizeof(ShapeImage) + size_t(kScreenShapeRows) * sizeof(ShapeRun); }

// Writes 1200 run records whatever `height` is. Each record finds the row by a 32-bit byte offset
// from itself, so the row must lie within 2 GB of the block, and neither may be moved alone. The
// row's pixels are shared, not copied, and must outlive the shape.
static ShapeImage* BuildScreenShape(void* block, const uint16_t* row, int width, int height) {
  if (!block || !row) return nullptr;
  auto* img = static_cast<ShapeImage*>(block);
  img->runCount = kScreenShapeRows;
  img->height = height;
  img->width = width;
  img->hotX = 0;
  img->hotY = 0;
  img->byteSize = 0;
  ShapeRun* r = ShapeImage_FirstRun(img);
  for (int i = 0; i < kScreenShapeRows; ++i, ++r) {
    r->x = 0;
    r->y = i;
    r->pixelOffset = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(row) -
                                          reinterpret_cast<const uint8_t*>(r));
    // Steps to the record right behind; 0 ends the chain.
    r->count = width;
    r->nextOffset = i + 1 < kScreenShapeRows ? int32_t(sizeof(ShapeRun)) : 0;
  }
  return img;
}

ShapeImage* Shape_BuildBlackScreenShape(void* block, const uint16_t* row, int width, int height) {
  return BuildScreenShape(block, row, width, height);
}

// Differs from the black shape only in the row the caller passes, which alone decides the colour.
ShapeImage* Shape_BuildWhiteScreenShape(void* block, const uint16_t* row, int width, int height) {
  return BuildScreenShape(block, row, width, height);
}

const ShapeImage* Gfx_GetBlackScreenShape() {
  // The draw list's own, rebuilt with every screen size: pixel for pixel the shape bank's black
  // screen shape, without the draw list reaching up into the bank.
  return g_draw.blackShape;
}

// Takes the lead byte from the low half and the trail byte from the high half. Each lead has 157
// trails, 63 from 0x40 to 0x7E and 94 from 0xA1 to 0xFE; subtracting 98 instead of 64 closes the
// gap between them. Lead 0x81 with trail 0x40 gives 0, with 0xA1 gives 63, and lead 0x82 with 0x40
// gives 157. Bytes outside these ranges are not refused.
int Text_Big5Ordinal(uint32_t code) {
  const int lead = int(code & 0xFF), trail = int((code >> 8) & 0xFF);
  return lead * 157 + trail - 20253 - (trail >= 0x7F ? 98 : 64);
}
