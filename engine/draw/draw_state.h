#pragma once
// The engine-wide state shared by the queue, the colour tables and the renderer.

#include <cstddef>
#include <cstdint>

#include "engine/draw/draw.h"
#include "engine/draw/pixel_kernels.h"
#include "engine/resource/shape_image.h"

constexpr int kMaxScreenSide = 8192;
constexpr int kMaxScreenSideWords = kMaxScreenSide / 64;

struct DrawState {
  // Pixel format and its tables.
  int is555 = 0;
  uint16_t halfMask = 0xF7DE;
  uint16_t white = 0xFFFF;
  uint16_t* levelBlock = nullptr;         // 17 x 65536 entries, kept across format changes
  const uint16_t* level[17] = {};         // by level
  const uint16_t* levelRev[17] = {};      // entry i = level 16 - i
  uint16_t addMask[4096] = {};
  uint16_t subMask[4096] = {};
  // Each pixel's luminance level (0..16): level[luminance[p]] is its level table. A table of
  // 65536 table pointers was eight times the size, and its first touch alone cost 128 page faults.
  uint8_t luminance[65536] = {};
  // The level tables split by channel (red 0..31, green 32..95, blue 96..127): the same
  // values from 4 KB that stays in cache, for blends whose level changes per pixel.
  uint16_t chan[17][128] = {};

  // Brightness.
  int brightness = 180;
  bool brightNotNeutral = false;
  uint16_t* colorTable = nullptr;         // 65536 entries, owned here
  uint8_t* curves = nullptr;              // red, green, blue (768 bytes)

  // Shade map.
  uint8_t* shadeMap = nullptr;
  int shadeX1 = 0, shadeY1 = 0, shadeX2 = 0, shadeY2 = 0, shadeW = 0, shadeH = 0;
  uint8_t* shadeLevelRow = nullptr;       // in the draw-list buffer
  int shadeBase = 0;
  int shadeSkip = 0;
  bool shadeRedraw = false;
  // What the last shade pass left: the region's rows hold the base level but for the rows its
  // spans reached (one bit per row). Good while the map, its region, its width and the base
  // level are the ones of that pass and nobody else wrote the map; anything that may break that
  // clears shadeLeftValid, and the next pass lays every row again.
  bool shadeLeftValid = false;
  const uint8_t* shadeLeftMap = nullptr;
  int shadeLeftY1 = 0, shadeLeftY2 = 0, shadeLeftFillW = 0, shadeLeftBase = 0, shadeLeftW = 0;
  uint64_t shadeLitRows[kMaxScreenSideWords] = {};

  // Screen effect.
  int fxPhase = 0, fxAngleStep = 0, fxPhaseSpeed = 0, fxRowsPerStep = 1, fxAmplitude = 0;
  int fxStatus = 0;
  int32_t* rowOffsets = nullptr;          // one per screen row, in the draw-list buffer

  // Fade.
  int fadeLevel = -1, fadeDir = 0, fadeCounter = 0, fadeReload = 0, fadePlane = 0;

  // Draw-list buffer and its layout.
  uint8_t* buffer = nullptr;
  size_t listBytes = 0;                   // L
  size_t totalBytes = 0;                  // L + reserve
  RowSpan** rowHeadA = nullptr;
  RowSpan** rowHeadB = nullptr;
  uint8_t* work = nullptr;                // renderer work space
  uint16_t* scratchRow = nullptr;
  uint16_t* rippleRow = nullptr;
  void* pendingStack = nullptr;           // the row pass's pending intervals
  int pendingCap = 0;
  void* unlinkLog = nullptr;              // the row pass's undo log of unlinked spans
  int unlinkCap = 0;
  RowSpan* rowSentinel = nullptr;
  RowSpan* shadeSentinel = nullptr;
  ShapeImage* blackShape = nullptr;
  uint16_t* blackRow = nullptr;
  DrawListEntry** planeHead = nullptr;
  DrawListEntry** planeTail = nullptr;
  uint8_t* spanStart = nullptr;
  uint8_t* spanPos = nullptr;
  uint8_t* spanHardEnd = nullptr;         // no span is written past this
  uint8_t* cmdStart = nullptr;
  uint8_t* cmdPos = nullptr;
  uint8_t* cmdEnd = nullptr;
  uint32_t highestPlane = 0;
  int screenW = 0, screenH = 0;
  int baseX = 0, baseY = 0, originX = 0, originY = 0;
  uint8_t* targetPixels = nullptr;
  int targetPitch = 0;
  int clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0, clipW = 0, clipH = 0;
  uint32_t fillWord = 0;

  // Push log: the buffer offset and row of every span put on a row list, in push order (back
  // to front), and what the pushes told about each row. The row pass paints rows it can paint
  // back to front straight from the log, reading the span area in the order it was written
  // instead of chasing list links through it. Lists change only through pushes and resets,
  // and a span's words are final once it is pushed; a span outside the buffer or a full log
  // makes the log unusable for the frame, and a row whose head is not its newest push is
  // taken from its list.
  uint64_t* pushLog = nullptr;            // see PushLogEntry
  struct RowPushes* rowPushes = nullptr;  // kMaxScreenSide rows
  uint32_t* rowFrom = nullptr;            // kMaxScreenSide rows, the row pass's plan

  // What the target holds from the last render given a mark (Gfx_SetRenderTargetMark). A row
  // that the row pass painted from a plain ground entry as its cover shows that ground but for
  // the columns drawn over it after; the next render, when its mark follows on by one and the
  // row's ground is the same, paints the ground again only in those columns.
  uint64_t targetMark = 0;  // the coming render's mark; 0 when the target is not known
  uint64_t keptMark = 0;    // the mark of the render the kept rows belong to; 0 none
  uint8_t* keptTarget = nullptr;
  int keptPitch = 0;
  int keptClip[4] = {};
  int keptW = 0, keptH = 0;
  // Counts Gfx_NoteTexturePixelsWritten: a ground row is kept only while no texture changed.
  uint64_t textureWrites = 0, keptTextureWrites = 0;
  struct GroundRecord* keptGround = nullptr;  // kMaxScreenSide rows: the ground each row shows
  // Two sets of kMaxScreenSide rows, the last render's and the coming one's: the columns drawn
  // over each row's ground, 64 columns of the screen's width a row.
  uint64_t* coveredColumns = nullptr;
  int coveredLast = 0;  // 0 or 1: which set is the last render's
  uint64_t keptRows[kMaxScreenSideWords] = {};  // rows whose ground is in keptGround
  // The ground image: screen-sized, it holds the rows of imageRows as their keptGround paints
  // them over the kept clip, so that a row drawn over again is mended with plain copies.
  uint16_t* groundImage = nullptr;
  int groundImageW = 0, groundImageH = 0;
  uint64_t imageRows[kMaxScreenSideWords] = {};
  size_t pushN = 0, pushCap = 0;
  bool pushLogValid = false;
  // The rows of a glyph are logged as one entry and only their first span is written, and a
  // sprite is logged as one entry with none of its spans written (see SpriteRecord); the
  // others are written and put on their lists when something reads the lists (see
  // Gfx_LinkRowLists). The log index of the oldest such entry not yet linked, or SIZE_MAX, and
  // one bit per row that such an entry reaches (a glyph marks its rows with a word or two).
  size_t lazyFrom = SIZE_MAX;
  uint64_t waitingRows[kMaxScreenSideWords] = {};
  // The records of the sprites logged as one entry this frame (kSpriteRecords of them).
  struct SpriteRecord* spriteRecords = nullptr;
  size_t recordN = 0;
  // The records of the ground rows logged as one entry this frame (kGroundRecords of them).
  struct GroundRecord* groundRecords = nullptr;
  size_t groundN = 0;
  // The pieces the span pass found on those rows (kGroundPieces of them), kept for the row pass
  // and Gfx_LinkRowLists; a row whose pieces do not fit is cut again when it is read.
  struct GroundPiece* groundPieces = nullptr;
  size_t groundPieceN = 0;
  // The records of the zoomed sprites logged as one entry this frame (kZoomRecords of them), and
  // the kept spans they point at (kKeptSpans): both stay until the draw list is reset.
  struct ZoomRecord* zoomRecords = nullptr;
  size_t zoomRecordN = 0;
  gfx::KeptSpan* keptSpans = nullptr;
  size_t keptN = 0;

  // Mask row index (4000 rows of run offset and runs left).
  int32_t* maskIndex = nullptr;
  const ShapeImage* maskShape = nullptr;
};

extern DrawState g_draw;

// Makes the ground image the screen's size, holding no row; false (and none) when it cannot be had.
bool Gfx_SizeGroundImage();

// The span pass is running between these: the generators may keep what they learn of a shape
// until its end (nothing changes a shape during the pass).
void Gfx_BeginSpanPass();
void Gfx_EndSpanPass();

// Forgets every span of the frame (the queued entries stay), as at the start of a frame.
void Gfx_ResetSpans();

// Frees the level tables' block (the pixel-format tables build it again).
void Gfx_FreeLevelBlock();

constexpr int kDrawPlanes = 4096;
constexpr size_t kDrawReserveBytes = 500000;
constexpr size_t kRendererWorkBytes = 589876;
constexpr int kMaskIndexRows = 4000;
constexpr size_t kPendingItemBytes = 16;
constexpr size_t kUnlinkItemBytes = 16;
constexpr int kUnlinkLogItems = 16384;

// Takes one span from the span area; null once the hard end of the buffer is reached.
inline RowSpan* Gfx_NewSpan() {
  uint8_t* p = g_draw.spanPos;
  if (p + sizeof(RowSpan) > g_draw.spanHardEnd) return nullptr;
  g_draw.spanPos = p + sizeof(RowSpan);
  return reinterpret_cast<RowSpan*>(p);
}
// A push log entry: the span's buffer offset in bits 0..31, its row in bits 32..44. The rows of
// a glyph are made as one run of spans, one after another in the buffer with their sources
// `stride` bytes apart. Such a run is logged as one entry that carries the number of spans (2
// or more) in bits 45..50 and the stride in bits 51..63: only its first span is written when
// it is made, and the row pass paints the glyph from it. The other spans of the run, copies of
// the first a stride further on in their source, are written into their reserved places and
// pushed on their rows in log order by Gfx_LinkRowLists, so every list ends up as pushing each
// span at once would have made it.
constexpr int kLogRowShift = 32, kLogRunShift = 45, kLogStrideShift = 51;
constexpr uint32_t kLogRowMask = 0x1FFF, kLogRunMask = 63, kLogMaxStride = 0x1FFF;
// The longest glyph run an entry carries. The run codes above it mark other kinds of entry:
// 63 a ground row (kLogGround), 62 a zoomed sprite (kLogZoomed).
constexpr uint32_t kLogMaxGlyphRun = 61;
static_assert(kMaxScreenSide - 1 <= int(kLogRowMask));
inline uint64_t PushLogEntry(uint32_t off, int row) {
  return off | (uint64_t(uint32_t(row)) << kLogRowShift);
}
inline int PushLogRow(uint64_t entry) { return static_cast<int>((entry >> kLogRowShift) & kLogRowMask); }
inline uint32_t PushLogRun(uint64_t entry) { return static_cast<uint32_t>(entry >> kLogRunShift) & kLogRunMask; }
inline size_t PushLogStride(uint64_t entry) { return static_cast<size_t>(entry >> kLogStrideShift); }

// A run field of 1 (no glyph run has one span) marks a sprite logged as one entry: the stride
// field holds the index of its SpriteRecord, from which the row pass cuts the sprite's spans as
// it paints them. Its spans' places, one after another from the entry's offset, are kept;
// Gfx_LinkRowLists writes them there when the lists are asked for. The entry's row is the
// first span's.
constexpr uint32_t kLogSprite = 1;
constexpr size_t kSpriteRecords = size_t(kLogMaxStride) + 1;
inline uint64_t PushLogSprite(uint32_t off, int row, size_t record) {
  return PushLogEntry(off, row) | (uint64_t(kLogSprite) << kLogRunShift) | (uint64_t(record) << kLogStrideShift);
}

// A run field of 63 marks a row of the ground texture logged as one entry: the stride field
// holds the index of its GroundRecord, whose pieces, cut once when the row is counted, the row
// pass paints. As with a sprite, the pieces' places, one after another from the entry's offset,
// are kept for Gfx_LinkRowLists.
constexpr uint32_t kLogGround = 63;
constexpr size_t kGroundRecords = size_t(kLogMaxStride) + 1;
static_assert(kLogMaxGlyphRun < kLogGround && kLogGround <= kLogRunMask);
inline uint64_t PushLogGround(uint32_t off, int row, size_t record) {
  return PushLogEntry(off, row) | (uint64_t(kLogGround) << kLogRunShift) | (uint64_t(record) << kLogStrideShift);
}

// One screen row of the ground texture: the stretch [x, x + width) showing texture row `pixels`
// from column t on, at `scale` texture pixels per screen pixel (16.16, `inverse` its inverse).
// Its pieces are kept from `piece` on when `pieces` is not 0.
struct GroundRecord {
  const uint16_t* pixels;
  int32_t x, width;
  int32_t t, textureWidth;
  int32_t scale, inverse;
  uint32_t mode, colour;
  uint32_t piece, pieces;
};

// A piece of a ground row as Gfx_ForEachGroundPiece gives it: its source as a texture column
// and its length. The pieces of a row lie side by side from the row's x on.
struct GroundPiece {
  int32_t t, length;
};
// A frame's rows of texture-wide views, toward the horizon several pieces each, fit.
constexpr size_t kGroundPieces = size_t(1) << 16;

// Calls fn(x, length, source) for every piece of a ground row, left to right, until fn answers
// false; answers whether every piece was taken. The row is cut where the texture wraps: each
// piece reads the texture forwards from its source at step `inverse`, its start fraction 0.
template <class Fn>
__attribute__((always_inline)) inline bool Gfx_ForEachGroundPiece(const GroundRecord& g, Fn&& fn) {
  const int64_t texW = g.textureWidth, scale = g.scale, inverse = g.inverse;
  int64_t t = g.t, w = g.width, x = g.x, f = 0;
  int64_t u = (w * inverse) >> 16;
  while (t + u > texW && w > 0) {
    const int64_t run = scale * (texW - t) + f;
    int64_t L = run >> 16;
    if (L > w) L = w;
    // The next piece starts about one texture width on, so a subtraction stands in for the
    // division of a modulo, once per piece (the value is never negative).
    int64_t next = 0;
    if (scale < 65536) {
      next = t + ((inverse * L) >> 16);
      if (next >= texW) next = next < 2 * texW ? next - texW : next % texW;
    }
    if (L > 0 && !fn(static_cast<int>(x), static_cast<int>(L), g.pixels + t)) return false;
    w -= L;
    u -= texW - t;
    x += L;
    f = run & 0xFFFF;
    t = next;
  }
  return w <= 0 || fn(static_cast<int>(x), static_cast<int>(w), g.pixels + t);
}

// Gfx_ForEachGroundPiece over the pieces kept for the row, or over the row cut again.
template <class Fn>
__attribute__((always_inline)) inline bool Gfx_ForEachKeptGroundPiece(const GroundRecord& g, Fn&& fn) {
  if (g.pieces == 0) return Gfx_ForEachGroundPiece(g, fn);
  const GroundPiece* const p = g_draw.groundPieces + g.piece;
  int x = g.x;
  for (uint32_t k = 0; k < g.pieces; ++k) {
    if (!fn(x, int(p[k].length), g.pixels + p[k].t)) return false;
    x += p[k].length;
  }
  return true;
}

// A run field of 62 marks a zoomed sprite logged as one entry: the stride field holds the index
// of its ZoomRecord, which points at the sprite's spans kept relative to its hot spot. A zoomed
// sprite that no clip cuts is cut the same wherever it stands, so a later sprite of the same
// picture and zoom in the pass points at the same kept spans. Its spans' places, one after
// another from the entry's offset, are kept; Gfx_LinkRowLists writes them there, moved to the
// sprite's place, when the lists are asked for. The entry's row is the first span's.
constexpr uint32_t kLogZoomed = 62;
static_assert(kLogMaxGlyphRun < kLogZoomed && kLogZoomed < kLogGround);
constexpr size_t kZoomRecords = size_t(kLogMaxStride) + 1;
constexpr size_t kKeptSpans = size_t(1) << 17;
inline uint64_t PushLogZoomed(uint32_t off, int row, size_t record) {
  return PushLogEntry(off, row) | (uint64_t(kLogZoomed) << kLogRunShift) | (uint64_t(record) << kLogStrideShift);
}

// A span of a zoomed sprite as its picture and zoom cut it: the row and x relative to the hot
// spot; the step, mode and colour come from the sprite, and it reads no alpha.
using KeptSpan = gfx::KeptSpan;
struct ZoomRecord {
  int32_t x, y;            // screen place of the hot spot
  const KeptSpan* spans;   // its spans in the order they are pushed
  uint32_t count;
  uint32_t mode, colour;
  int32_t step;
  int32_t x1, x2;          // the stretch of the screen its spans reach
  int32_t y1, y2;          // the rows [y1, y2] they reach
};

// Everything that cuts a plain or translucent-shape sprite into spans, kept from its entry.
struct SpriteRecord {
  int32_t x, y;            // screen place of the hot spot
  const ShapeRun* run;     // the first run not above the box
  int32_t runs;            // runs from `run` on
  uint32_t mode;
  int32_t x1, y1, x2, y2;  // the box the runs are cut to
  uint32_t colour;
  uint32_t flags;          // kSpriteAlpha, kSpriteWhole
};
// The runs carry level bytes that the spans point at.
constexpr uint32_t kSpriteAlpha = 1;
// Every run lies inside the box, on rows one after another from the first: no run is cut.
constexpr uint32_t kSpriteWhole = 2;

// The run after `r`, whose header is `run`. Each header is found through the one before, and a
// wide picture's headers lie a row of pixels apart: the header `ahead` runs on, where runs of
// this size would put it, is asked for now.
inline const ShapeRun* Gfx_NextRunAhead(const ShapeRun* r, const ShapeRun& run, int ahead) {
  const ShapeRun* next = reinterpret_cast<const ShapeRun*>(reinterpret_cast<const uint8_t*>(r) + run.nextOffset);
  __builtin_prefetch(reinterpret_cast<const uint8_t*>(next) + ahead * intptr_t(run.nextOffset));
  return next;
}

// Calls fn(row, x, length, source, alpha) for every span of a sprite, in the order the sprite's
// generator pushes them.
template <class Fn>
__attribute__((always_inline)) inline void Gfx_ForEachSpriteSpan(const SpriteRecord& rec, Fn&& fn) {
  const ShapeRun* r = rec.run;
  const int n = rec.runs;
  const bool alpha = rec.flags & kSpriteAlpha;
  if (rec.flags & kSpriteWhole) {
    for (int i = 0; i < n; ++i) {
      const ShapeRun run = *r;
      const uint8_t* pix = reinterpret_cast<const uint8_t*>(r) + run.pixelOffset;
      if (i + 1 < n) r = Gfx_NextRunAhead(r, run, 6);
      fn(rec.y + run.y, rec.x + run.x, run.count, pix, alpha ? pix + 2 * size_t(run.count) : nullptr);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const ShapeRun run = *r;
    const uint8_t* pix = reinterpret_cast<const uint8_t*>(r) + run.pixelOffset;
    if (i + 1 < n) r = Gfx_NextRunAhead(r, run, 6);
    const int row = rec.y + run.y;
    if (row < rec.y1) continue;
    if (row >= rec.y2) break;
    const int sx = rec.x + run.x;
    const int start = sx < rec.x1 ? rec.x1 : sx;
    const int end = sx + run.count > rec.x2 ? rec.x2 : sx + run.count;
    if (end <= start) continue;
    fn(row, start, end - start, pix + 2 * size_t(start - sx),
       alpha ? pix + 2 * size_t(run.count) + size_t(start - sx) : nullptr);
  }
}

// What the pushes told about one row.
struct RowPushes {
  uint32_t newest;   // 1 + buffer offset of the newest span on the list (the head), or 0
  uint32_t cover;    // 1 + log index of a span from which on copy spans alone cover the screen width
  uint32_t noPaint;  // 1 + log index of the newest span the painter cannot draw
  // The stretch [runL, runR) that the copy spans pushed since log index runFrom - 1 cover
  // together, each touching the stretch of those before it (a ground row made of several
  // pieces side by side); runFrom 0 when there is none.
  uint32_t runFrom;
  int32_t runL, runR;
};

// Notes a copy span of log index n on its row. A copy writes every pixel of its stretch: once
// the copies from some span on cover the whole width between them, nothing pushed before that
// span can show. Leaving a copy out only makes the notes see less cover than there is.
inline void Gfx_NoteCopy(RowPushes& r, size_t n, int x, int len, int screenW) {
  const int64_t e = int64_t(x) + len;
  const int32_t right = e > screenW ? screenW : static_cast<int32_t>(e);
  if (x <= 0 && e >= screenW) {
    r.cover = static_cast<uint32_t>(n) + 1;
    r.runFrom = static_cast<uint32_t>(n) + 1;
    r.runL = 0;
    r.runR = screenW;
  } else if (r.runFrom && x <= r.runR && right >= r.runL) {
    if (x < r.runL) r.runL = x;
    if (right > r.runR) r.runR = right;
    if (r.runL <= 0 && r.runR >= screenW) r.cover = r.runFrom;
  } else {
    r.runFrom = static_cast<uint32_t>(n) + 1;
    r.runL = x;
    r.runR = right;
  }
}

// Records a push in the log; false when the log cannot take it. Called for every span made,
// so it only stores.
inline bool Gfx_LogPush(uint64_t* log, RowPushes* info, size_t& n, size_t cap, uint32_t off, int row,
                        int x, int len, uint32_t mode, int screenW) {
  if (n >= cap) return false;
  log[n] = PushLogEntry(off, row);
  RowPushes& r = info[row];
  r.newest = off + 1;
  const uint32_t m = mode & 0xFFF;
  // Ripples shift their resolved background and own-skipping spans skip part of the list:
  // their rows are walked.
  if (m == 0x15 || (mode & 0x10000)) {
    r.noPaint = static_cast<uint32_t>(n) + 1;
  } else if (m <= 0x01 && len > 0) {
    Gfx_NoteCopy(r, n, x, len, screenW);
  }
  ++n;
  return true;
}

// Whether glyph rows logged for `row` wait to be linked into its list.
inline bool Gfx_RowWaits(const uint64_t* waiting, int row) { return (waiting[row >> 6] >> (row & 63)) & 1; }
// Marks rows [row, row + count) as having glyph rows that wait.
inline void Gfx_MarkRowsWaiting(uint64_t* waiting, int row, int count) {
  while (count > 0) {
    const int bit = row & 63, take = count < 64 - bit ? count : 64 - bit;
    waiting[row >> 6] |= (take == 64 ? ~uint64_t(0) : (uint64_t(1) << take) - 1) << bit;
    row += take;
    count -= take;
  }
}

inline void Gfx_PushSpanA(RowSpan* s, int row) {
  DrawState& d = g_draw;
  // A span goes in front of every span pushed on its row before it, the waiting ones too.
  if (Gfx_RowWaits(d.waitingRows, row)) Gfx_LinkRowLists();
  s->next = d.rowHeadA[row];
  d.rowHeadA[row] = s;
  const uintptr_t off = reinterpret_cast<uintptr_t>(s) - reinterpret_cast<uintptr_t>(d.buffer);
  if (off >= d.totalBytes || !Gfx_LogPush(d.pushLog, d.rowPushes, d.pushN, d.pushCap,
                                           static_cast<uint32_t>(off), row, s->x, s->length,
                                           s->mode, d.screenW)) {
    // Without the log nothing could link the waiting spans later.
    Gfx_LinkRowLists();
    d.pushLogValid = false;
  }
}
inline void Gfx_PushSpanB(RowSpan* s, int row) {
  s->next = g_draw.rowHeadB[row];
  g_draw.rowHeadB[row] = s;
}
