// Span generators: cut a queued entry's shape into row spans on the row lists. They only
// walk run records; no pixel is touched before the row pass.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/draw/draw_state.h"
#include "engine/resource/shape_image.h"

namespace {

struct Box {
  int x1, y1, x2, y2;
};

inline int64_t Mul16(int64_t a, int64_t b) { return (a * b) >> 16; }  // floor(a * b / 65536)

inline bool ClipBox(const DrawListEntry* e, Box& b) {
  if (b.x1 < e->clipX1) b.x1 = e->clipX1;
  if (b.y1 < e->clipY1) b.y1 = e->clipY1;
  if (b.x2 > e->clipX2) b.x2 = e->clipX2;
  if (b.y2 > e->clipY2) b.y2 = e->clipY2;
  // Rows outside the screen have no list.
  if (b.y1 < 0) b.y1 = 0;
  if (b.y2 > g_draw.screenH) b.y2 = g_draw.screenH;
  return b.x2 > b.x1 && b.y2 > b.y1;
}

inline Box ShapeBox(const DrawListEntry* e, const ShapeImage* img) {
  const int x1 = e->x - img->hotX, y1 = e->y - img->hotY;
  return Box{x1, y1, x1 + img->width, y1 + img->height};
}

// Writes a whole span with start fraction 0 and no alpha. Three 16-byte stores instead of nine
// member stores: the span pass is bound by its stores.
inline void StoreSpan(RowSpan* s, int x, int len, const uint8_t* src, int32_t step, uint32_t mode,
                      RowSpan* next, uint32_t colour) {
#if defined(__SSE2__)
  static_assert(offsetof(RowSpan, src) == 8 && offsetof(RowSpan, step) == 16 &&
                offsetof(RowSpan, mode) == 20 && offsetof(RowSpan, next) == 24 &&
                offsetof(RowSpan, colour) == 32 && offsetof(RowSpan, frac) == 36 &&
                offsetof(RowSpan, alpha) == 40 && sizeof(RowSpan) == 48);
  auto* p = reinterpret_cast<__m128i*>(s);
  _mm_storeu_si128(p, _mm_set_epi64x(int64_t(reinterpret_cast<uintptr_t>(src)),
                                     int64_t(uint32_t(x) | (uint64_t(uint32_t(len)) << 32))));
  _mm_storeu_si128(p + 1, _mm_set_epi64x(int64_t(reinterpret_cast<uintptr_t>(next)),
                                         int64_t(uint32_t(step) | (uint64_t(mode) << 32))));
  _mm_storeu_si128(p + 2, _mm_cvtsi32_si128(int32_t(colour)));
#else
  *s = RowSpan{x, len, src, step, mode, next, colour, 0, nullptr};
#endif
}

// What the span pass learns of a shape the second time it cuts it in one pass, so that later
// sprites of it that lie wholly inside their boxes need no walk of its runs: a pass reads shapes
// and changes none. Sprites of one picture repeat in a frame (a crowd, a field of flowers).
struct CompactRun {
  int32_t y, x, count;
};
struct ShapeFacts {
  const ShapeImage* shape = nullptr;
  uint64_t pass = 0;
  bool built = false;
  bool simple = false;      // runs row by row, none empty, no row between the first and last without one
  int32_t minY = 0, maxY = 0, minX = 0, maxR = 0;  // the runs' rows and stretch
  uint32_t runsAt = 0;      // its runs in g_compact
};
constexpr size_t kFactSlots = 512;
ShapeFacts g_facts[kFactSlots];
std::vector<CompactRun> g_compact;
uint64_t g_passes = 0;
uint64_t g_pass = 0;  // 0 outside a span pass

// The spans of a zoomed sprite cut whole (its box met no clip), kept for the rest of the pass:
// the cut depends on the picture and the zoom alone, moved by the sprite's place, so the next
// sprite of the same picture at the same zoom is the same spans moved. A crowd seen at a few
// depths repeats a handful of pictures and zooms. The spans themselves (g_draw.keptSpans) stay
// until the draw list is reset, for the sprites logged as records that point at them; the cut
// is looked up in its own pass only, since a picture may change between passes.
struct ZoomCut {
  const ShapeImage* shape = nullptr;
  int32_t zoomX = 0, zoomY = 0;
  uint64_t pass = 0;
  uint32_t at = 0, count = 0;  // its spans in g_draw.keptSpans
  int32_t minDy = 0, maxDy = 0, minDx = 0, maxR = 0;  // the rows and the stretch they reach
  bool gapless = false;  // a span on every row from minDy to maxDy
};
constexpr size_t kZoomCutSlots = 256;
ZoomCut g_zoomCuts[kZoomCutSlots];

ZoomCut& ZoomCutSlot(const ShapeImage* img, int32_t zx, int32_t zy) {
  const uint64_t h = (reinterpret_cast<uintptr_t>(img) >> 3) ^ (uint64_t(uint32_t(zx)) * 0x9E3779B1u) ^
                     (uint64_t(uint32_t(zy)) << 7);
  return g_zoomCuts[(h ^ (h >> 11)) % kZoomCutSlots];
}

// The facts of a shape in this pass, or null (outside a pass, the first time it is met, or a
// slot taken by another shape).
const ShapeFacts* FactsOf(const ShapeImage* img) {
  if (!g_pass) return nullptr;
  ShapeFacts& f = g_facts[(reinterpret_cast<uintptr_t>(img) >> 4) % kFactSlots];
  if (f.pass != g_pass) {
    f.shape = img;
    f.pass = g_pass;
    f.built = false;
    return nullptr;
  }
  if (f.shape != img) return nullptr;
  if (f.built) return &f;
  f.built = true;
  f.simple = false;
  const int n = img->runCount;
  if (n <= 0) return nullptr;
  const size_t at = g_compact.size();
  const ShapeRun* r = ShapeImage_FirstRun(img);
  int32_t minY = r->y, maxY = r->y, minX = r->x, maxR = r->x;
  bool simple = true;
  for (int i = 0; i < n; ++i) {
    const ShapeRun run = *r;
    if (run.count <= 0 || run.y < maxY || run.y > maxY + 1) simple = false;
    if (run.y > maxY) maxY = run.y;
    if (run.x < minX) minX = run.x;
    if (int64_t(run.x) + run.count > maxR) maxR = static_cast<int32_t>(std::min<int64_t>(int64_t(run.x) + run.count, INT32_MAX));
    g_compact.push_back(CompactRun{run.y, run.x, run.count});
    if (i + 1 < n) r = ShapeRun_Next(r);
  }
  f.minY = minY;
  f.maxY = maxY;
  f.minX = minX;
  f.maxR = maxR;
  f.runsAt = static_cast<uint32_t>(at);
  f.simple = simple;
  return &f;
}

// Rows whose copies since some span cover the whole width between them (see RowPushes): a copy
// inside the screen and narrower than it, noted on such a row, changes none of its notes, so the
// sprites that lie wholly on such rows, inside the screen, skip their notes. Taken from the
// rows' notes when a span pass starts and kept by the sprites' own notes; a note made elsewhere
// in the pass may leave a bit set behind it, which at worst leaves copies un-noted, and that
// only makes the notes see less cover than there is.
uint64_t g_fullRows[kMaxScreenSideWords];

inline bool StretchFull(const RowPushes& r, int screenW) { return r.runFrom && r.runL <= 0 && r.runR >= screenW; }
inline bool RowFull(int row) { return (g_fullRows[row >> 6] >> (row & 63)) & 1; }
inline void SetRowFull(int row, bool full) {
  const uint64_t bit = uint64_t(1) << (row & 63);
  g_fullRows[row >> 6] = full ? g_fullRows[row >> 6] | bit : g_fullRows[row >> 6] & ~bit;
}
// Whether rows [row, row + count) are all full.
inline bool RowsFull(int row, int count) {
  while (count > 0) {
    const int bit = row & 63, take = count < 64 - bit ? count : 64 - bit;
    const uint64_t mask = (take == 64 ? ~uint64_t(0) : (uint64_t(1) << take) - 1) << bit;
    if ((g_fullRows[row >> 6] & mask) != mask) return false;
    row += take;
    count -= take;
  }
  return true;
}

// The span area's write state, held in locals while a generator runs: stores into spans could
// otherwise alias the engine state and force it to be reloaded for every span.
class SpanSink {
 public:
  SpanSink()
      : pos_(g_draw.spanPos), end_(g_draw.spanHardEnd), heads_(g_draw.rowHeadA),
        base_(reinterpret_cast<uintptr_t>(g_draw.buffer)), log_(g_draw.pushLog),
        rows_(g_draw.rowPushes), n_(g_draw.pushN), cap_(g_draw.pushCap),
        screenW_(g_draw.screenW), waiting_(g_draw.waitingRows), records_(g_draw.spriteRecords),
        defer_(g_draw.pushLogValid) {}
  ~SpanSink() {
    g_draw.spanPos = pos_;
    g_draw.pushN = n_;
    if (lost_) g_draw.pushLogValid = false;
  }
  SpanSink(const SpanSink&) = delete;
  SpanSink& operator=(const SpanSink&) = delete;

  // The next span to be made.
  RowSpan* Next() const { return reinterpret_cast<RowSpan*>(pos_); }
  // Log entries made so far, the i-th of them, and whether every span asked for was made and
  // logged (the area never ran out and the log was kept).
  size_t Logged() const { return n_; }
  uint64_t LogEntry(size_t i) const { return log_[i]; }
  bool AllKept() const { return !lost_ && size_t(end_ - pos_) >= sizeof(RowSpan); }

  // Room for `k` more spans in the area and the log, so that Emit<false> may make them.
  bool Room(size_t k) const { return size_t(end_ - pos_) / sizeof(RowSpan) >= k && cap_ - n_ >= k; }

  // Makes a span and pushes it on its row's list; null once the hard end is reached.
  template <bool kChecked = true>
  __attribute__((always_inline)) RowSpan* Emit(int row, int x, const uint8_t* src, int len, uint32_t mode,
                                               uint32_t colour, int32_t step = 0x10000) {
    if (kChecked && size_t(end_ - pos_) < sizeof(RowSpan)) return nullptr;
    // The span goes in front of the glyph rows still waiting for this row's list.
    if (Gfx_RowWaits(waiting_, row)) Link();
    RowSpan* s = reinterpret_cast<RowSpan*>(pos_);
    pos_ += sizeof(RowSpan);
    StoreSpan(s, x, len, src, step, mode, heads_[row], colour);
    heads_[row] = s;
    if (!Gfx_LogPush(log_, rows_, n_, kChecked ? cap_ : SIZE_MAX,
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s) - base_), row, x, len, mode,
                     screenW_)) {
      // The log is given up: what waits in it is linked now, and from here on every span is
      // pushed on its list as it is made.
      Link();
      lost_ = true;
      defer_ = false;
    }
    return s;
  }

  // Makes copies of the `count` spans from `first` on row `row` (a source row shown again);
  // false when the area ran out.
  bool Repeat(int row, const RowSpan* first, int count) {
    for (int i = 0; i < count; ++i) {
      const RowSpan& o = first[i];
      RowSpan* s = Emit(row, o.x, o.src, o.length, o.mode, o.colour);
      if (!s) return false;
      s->step = o.step;
      s->frac = o.frac;
    }
    return true;
  }

  // The rows of a glyph: `count` spans of one place, width, mode and colour on rows row0 on,
  // the k-th reading src + k * stride. False when the area ran out (the spans made stay).
  bool EmitRows(int row0, int count, int x, const uint8_t* src, size_t stride, int len,
                uint32_t mode, uint32_t colour, int32_t step) {
    const uint32_t m = mode & 0xFFF;
    if (!defer_ || count < 2 || stride > kLogMaxStride || !Room(size_t(count)) || m <= 0x01 || m == 0x15 ||
        (mode & 0x10000)) {
      for (int k = 0; k < count; ++k)
        if (!Emit(row0 + k, x, src + size_t(k) * stride, len, mode, colour, step)) return false;
      return true;
    }
    // Only the first span of each run is written and logged (the mode needs no notes for the
    // row); the others keep their places for Gfx_LinkRowLists. The row pass needs none of them.
    if (g_draw.lazyFrom > n_) g_draw.lazyFrom = n_;
    for (int k0 = 0; k0 < count;) {
      uint32_t run = uint32_t(count - k0) < kLogMaxGlyphRun ? uint32_t(count - k0) : kLogMaxGlyphRun;
      if (uint32_t(count - k0) == run + 1) --run;  // no run of one span: it would read as pushed
      RowSpan* s = reinterpret_cast<RowSpan*>(pos_);
      pos_ += sizeof(RowSpan) * run;
      StoreSpan(s, x, len, src + size_t(k0) * stride, step, mode, nullptr, colour);
      const uint32_t off = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s) - base_);
      log_[n_++] = PushLogEntry(off, row0 + k0) | (uint64_t(run) << kLogRunShift) |
                   (uint64_t(stride) << kLogStrideShift);
      k0 += int(run);
    }
    // The rows' newest spans are noted when they are linked.
    Gfx_MarkRowsWaiting(waiting_, row0, count);
    return true;
  }

  // Whether the box a sprite's spans are cut to lies inside the screen's width and is narrower:
  // a copy over the whole width notes a newer cover even on a covered row.
  bool InsideScreen(const SpriteRecord& rec) const {
    return rec.x1 >= 0 && rec.x2 <= screenW_ && (rec.x1 > 0 || rec.x2 < screenW_);
  }

  // Whether a sprite of `runs` runs in `mode` may be logged as one entry: there is room for
  // every span it could make, in the area and in the log, and the mode needs no notes for its
  // rows beyond what copies note.
  bool SpriteMayWait(size_t runs, uint32_t mode) const {
    const uint32_t m = mode & 0xFFF;
    return defer_ && Room(runs) && records_ && g_draw.recordN < kSpriteRecords && m != 0x15 && !(mode & 0x10000);
  }

  // EmitSprite for a sprite whose every run lies inside its box, from its shape's facts.
  void EmitWholeSprite(const SpriteRecord& rec, const ShapeFacts& f, int runCount) {
    const size_t index = n_;
    if ((rec.mode & 0xFFF) <= 0x01 && !(InsideScreen(rec) && RowsFull(rec.y + f.minY, f.maxY - f.minY + 1))) {
      const CompactRun* c = g_compact.data() + f.runsAt;
      for (int k = 0; k < runCount; ++k) {
        RowPushes& r = rows_[rec.y + c[k].y];
        Gfx_NoteCopy(r, index, rec.x + c[k].x, c[k].count, screenW_);
        SetRowFull(rec.y + c[k].y, StretchFull(r, screenW_));
      }
    }
    Gfx_MarkRowsWaiting(waiting_, rec.y + f.minY, f.maxY - f.minY + 1);
    if (g_draw.lazyFrom > n_) g_draw.lazyFrom = n_;
    const size_t k = g_draw.recordN++;
    records_[k] = rec;
    const uint32_t off = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pos_) - base_);
    pos_ += sizeof(RowSpan) * size_t(runCount);
    log_[n_++] = PushLogSprite(off, rec.y + f.minY, k);
  }

  // Whether a zoomed sprite of `count` kept spans in `mode` may be logged as one entry: as for
  // SpriteMayWait, and the row pass takes no glyph spans from it.
  bool ZoomMayWait(size_t count, uint32_t mode) const {
    const uint32_t m = mode & 0xFFF;
    return defer_ && Room(count) && g_draw.zoomRecords && g_draw.zoomRecordN < kZoomRecords && m != 0x15 &&
           m != 0x07 && !(mode & 0x10000);
  }

  // A zoomed sprite of a kept cut as one log entry (see ZoomRecord): its record is written and
  // the places of its spans are kept. Copies still note their rows' cover.
  void EmitZoomed(const ZoomCut& cut, int x, int y, uint32_t mode, uint32_t colour, int32_t step) {
    const KeptSpan* const z = g_draw.keptSpans + cut.at;
    const size_t index = n_;
    const int32_t x1 = x + cut.minDx, x2 = x + cut.maxR;
    if ((mode & 0xFFF) <= 0x01) {
      // The rows' full bits hold in a span pass only (and the cuts are kept in one).
      const bool inside = x1 >= 0 && x2 <= screenW_ && (x1 > 0 || x2 < screenW_);
      if (!(inside && RowsFull(y + cut.minDy, cut.maxDy - cut.minDy + 1))) {
        for (uint32_t i = 0; i < cut.count; ++i) {
          const int row = y + z[i].dy;
          if (inside && RowFull(row)) continue;
          RowPushes& r = rows_[row];
          Gfx_NoteCopy(r, index, x + z[i].dx, z[i].length, screenW_);
          SetRowFull(row, StretchFull(r, screenW_));
        }
      }
    }
    if (cut.gapless) {
      Gfx_MarkRowsWaiting(waiting_, y + cut.minDy, cut.maxDy - cut.minDy + 1);
    } else {
      for (uint32_t i = 0; i < cut.count; ++i) Gfx_MarkRowsWaiting(waiting_, y + z[i].dy, 1);
    }
    if (g_draw.lazyFrom > n_) g_draw.lazyFrom = n_;
    const size_t k = g_draw.zoomRecordN++;
    g_draw.zoomRecords[k] = ZoomRecord{x, y, z, cut.count, mode, colour, step, x1, x2, y + cut.minDy, y + cut.maxDy};
    const uint32_t off = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pos_) - base_);
    pos_ += sizeof(RowSpan) * size_t(cut.count);
    log_[n_++] = PushLogZoomed(off, y + z[0].dy, k);
  }

  // A sprite as one log entry (see SpriteRecord): only its record is written, in the place of
  // its first span, and the places of the others are kept. Copies still note their rows' cover.
  void EmitSprite(const SpriteRecord& rec) {
    const bool copy = (rec.mode & 0xFFF) <= 0x01;
    // The rows' full bits hold in a span pass only.
    const bool skipFull = g_pass && InsideScreen(rec);
    const size_t index = n_;
    uint8_t* const at = pos_;
    int first = -1;
    size_t count = 0;
    // The rows' waiting bits are gathered a word at a time (the runs come row by row).
    int word = -1;
    uint64_t bits = 0;
    Gfx_ForEachSpriteSpan(rec, [&](int row, int x, int len, const uint8_t*, const uint8_t*) {
      if (first < 0) first = row;
      ++count;
      if ((row >> 6) != word) {
        if (word >= 0) waiting_[word] |= bits;
        word = row >> 6;
        bits = 0;
      }
      bits |= uint64_t(1) << (row & 63);
      if (copy && !(skipFull && RowFull(row))) {
        Gfx_NoteCopy(rows_[row], index, x, len, screenW_);
        if (g_pass) SetRowFull(row, StretchFull(rows_[row], screenW_));
      }
    });
    if (!count) return;
    waiting_[word] |= bits;
    if (g_draw.lazyFrom > n_) g_draw.lazyFrom = n_;
    const size_t k = g_draw.recordN++;
    records_[k] = rec;
    pos_ += sizeof(RowSpan) * count;
    log_[n_++] = PushLogSprite(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at) - base_), first, k);
  }

 private:
  uint8_t* pos_;
  uint8_t* const end_;
  RowSpan** const heads_;
  const uintptr_t base_;
  uint64_t* const log_;
  RowPushes* const rows_;
  size_t n_;
  const size_t cap_;
  const int screenW_;
  uint64_t* const waiting_;
  SpriteRecord* const records_;
  bool defer_;  // glyph rows may wait in the log for their lists
  bool lost_ = false;

  __attribute__((noinline, cold)) void Link() {
    g_draw.pushN = n_;
    Gfx_LinkRowLists();
  }
};

inline const uint8_t* PixelBytes(const ShapeRun* r) {
  return reinterpret_cast<const uint8_t*>(ShapeRun_Pixels(r));
}

enum PlainKind { kPlain, kAlpha, kWave };

template <bool kChecked, PlainKind kKind>
void PlainRuns(SpanSink& out, const DrawListEntry* e, const ShapeImage* img, uint32_t mode, const Box& b) {
  // Span stores could alias the entry and the shape as far as the compiler knows: what the
  // loop reads of them is held in locals.
  const int ex = e->x, ey = e->y, n = img->runCount;
  const uint32_t colour = e->colour;
  const int32_t* const offsets = kKind == kWave ? g_draw.rowOffsets : nullptr;
  const ShapeRun* r = ShapeImage_FirstRun(img);
  for (int i = 0; i < n; ++i) {
    const ShapeRun run = *r;
    const uint8_t* pix = reinterpret_cast<const uint8_t*>(r) + run.pixelOffset;
    if (i + 1 < n) r = Gfx_NextRunAhead(r, run, 4);
    const int row = ey + run.y;
    if (row < b.y1) continue;
    if (row >= b.y2) break;
    int sx = ex + run.x;
    if (kKind == kWave && offsets) sx += offsets[row];
    const int start = sx < b.x1 ? b.x1 : sx;
    const int end = sx + run.count > b.x2 ? b.x2 : sx + run.count;
    if (end <= start) continue;
    RowSpan* s = out.Emit<kChecked>(row, start, pix + 2 * size_t(start - sx), end - start, mode, colour);
    if (kChecked && !s) return;
    if (kKind == kAlpha) s->alpha = pix + 2 * size_t(run.count) + size_t(start - sx);
  }
}

template <PlainKind kKind>
void PlainCore(const DrawListEntry* e, uint32_t mode) {
  const ShapeImage* img = e->shape;
  if (!img || img->runCount <= 0) return;
  Box b = kKind == kWave ? Box{e->clipX1, e->clipY1, e->clipX2, e->clipY2} : ShapeBox(e, img);
  if (!ClipBox(e, b)) return;
  SpanSink out;
  if (kKind != kWave && out.SpriteMayWait(size_t(img->runCount), mode)) {
    const ShapeFacts* f = FactsOf(img);
    if (f && f->simple && int64_t(e->x) + f->minX >= b.x1 && int64_t(e->x) + f->maxR <= b.x2 && int64_t(e->y) + f->minY >= b.y1 &&
        int64_t(e->y) + f->maxY < b.y2) {
      const SpriteRecord rec{e->x, e->y, ShapeImage_FirstRun(img), img->runCount, mode, b.x1, b.y1, b.x2, b.y2,
                             e->colour, (kKind == kAlpha ? kSpriteAlpha : 0u) | kSpriteWhole};
      return out.EmitWholeSprite(rec, *f, img->runCount);
    }
    // The runs above the box are passed over once, here.
    const ShapeRun* r = ShapeImage_FirstRun(img);
    int left = img->runCount;
    while (left > 1 && e->y + r->y < b.y1) {
      r = ShapeRun_Next(r);
      --left;
    }
    const SpriteRecord rec{e->x, e->y, r, left, mode, b.x1, b.y1, b.x2, b.y2, e->colour, kKind == kAlpha ? kSpriteAlpha : 0u};
    return out.EmitSprite(rec);
  }
  // With room for every run, no span needs the room checks.
  if (out.Room(size_t(img->runCount))) return PlainRuns<false, kKind>(out, e, img, mode, b);
  PlainRuns<true, kKind>(out, e, img, mode, b);
}

// ---- zoom ----

struct ZoomGeom {
  int64_t zx, zy, ax, ay;  // zooms and their magnitudes
  int32_t invx;            // 2^32 / zoom x, signed
  int64_t invy;            // 2^32 / |zoom y|
};

bool MakeZoom(const DrawListEntry* e, ZoomGeom& g) {
  g.zx = e->zoomX;
  g.zy = e->zoomY;
  if (g.zx == 0 || g.zy == 0) return false;
  g.ax = g.zx < 0 ? -g.zx : g.zx;
  g.ay = g.zy < 0 ? -g.zy : g.zy;
  const int64_t ix = (int64_t(1) << 32) / g.zx;
  if (ix > INT32_MAX || ix < INT32_MIN) return false;  // narrower than a pixel
  g.invx = static_cast<int32_t>(ix);
  g.invy = (int64_t(1) << 32) / g.ay;
  return true;
}

// The box of a zoomed shape before the clip.
void ZoomShapeBox(const DrawListEntry* e, const ShapeImage* img, const ZoomGeom& g, Box& b) {
  if (g.zx > 0) {
    b.x1 = e->x - int(Mul16(img->hotX, g.zx));
    b.x2 = b.x1 + int(Mul16(img->width, g.zx));
  } else {
    b.x2 = e->x + int(Mul16(img->hotX, g.ax));
    b.x1 = b.x2 - int(Mul16(img->width, g.ax));
  }
  if (g.zy > 0) {
    b.y1 = e->y - int(Mul16(img->hotY, g.zy));
    b.y2 = b.y1 + int(Mul16(img->height, g.zy));
  } else {
    b.y2 = e->y + int(Mul16(img->hotY, g.ay)) + 1;
    b.y1 = b.y2 - int(Mul16(img->height, g.ay));
  }
}

bool ZoomBox(const DrawListEntry* e, const ShapeImage* img, const ZoomGeom& g, Box& b) {
  if (e->flags & 0x400000) {
    b = Box{e->clipX1, e->clipY1, e->clipX2, e->clipY2};
  } else {
    ZoomShapeBox(e, img, g, b);
  }
  return ClipBox(e, b);
}

// The span of one run on screen row `row`; fills the unclipped screen x of the run's first
// source pixel. Null when nothing is visible or the span area is full (*full set).
template <class Sink>
inline auto ZoomRunSpan(Sink& out, const DrawListEntry* e, const ShapeRun* r, int row,
                     const ZoomGeom& g, const Box& b, uint32_t mode, uint32_t colour, bool* full) {
  int waveAdj = 0;
  if ((e->flags & 0x400000) && g_draw.rowOffsets) waveAdj = int(Mul16(g_draw.rowOffsets[row], g.zx));
  const uint8_t* pix = PixelBytes(r);
  if (g.zx > 0) {
    const int sx = e->x + int(Mul16(r->x, g.zx)) + waveAdj;
    int len = int(Mul16(r->count, g.zx));
    int start = sx, c = 0;
    if (start < b.x1) {
      c = b.x1 - start;
      start = b.x1;
    }
    int end = sx + len;
    if (end > b.x2) end = b.x2;
    len = end - start;
    if (len <= 0) return decltype(out.Next())(nullptr);
    const int64_t cut = int64_t(c) * g.invx;
    auto* s = out.Emit(row, start, pix + 2 * (cut >> 16), len, mode, colour, g.invx);
    if (!s) {
      *full = true;
      return s;
    }
    if (cut & 0xFFFF) s->frac = static_cast<uint32_t>(cut & 0xFFFF) << 16;  // Emit made it 0
    return s;
  }
  const int e0 = e->x + int(Mul16(r->x, g.zx)) + waveAdj;
  const int s0 = e0 + int(Mul16(r->count, g.zx));
  const int start = s0 < b.x1 ? b.x1 : s0;
  const int end = e0 > b.x2 ? b.x2 : e0;
  int len = end - start - 1;
  const int64_t index = (r->count - 1) + ((int64_t(start - s0) * g.invx) >> 16);
  if (index < 0 || index >= r->count) return decltype(out.Next())(nullptr);
  const int64_t cap = Mul16(index, g.ax);
  if (len > cap) len = int(cap);
  if (len <= 0) return decltype(out.Next())(nullptr);
  auto* s = out.Emit(row, start, pix + 2 * index, len, mode, colour, g.invx);
  if (!s) *full = true;
  return s;
}

// Silhouette words of an entry.
uint32_t SilhouetteMode(uint32_t mode, bool scaled) {
  uint32_t m = (mode & 0xFFFF0000u) | 0x0F;
  if (mode & 0x40000000) m = (m & 0xFFFF0000u) | 0x10;
  if (mode & 0x4000000) m = (m & 0xFFFF0000u) | (scaled ? 9 : 8) | 0x20000000;
  if (mode & 0x2000000) m = (m & 0xFFFF0000u) | (scaled ? 0x0B : 0x0A) | 0x20000000;
  return m;
}

uint32_t SilhouetteColour(const DrawListEntry* e) {
  uint32_t lv = static_cast<uint32_t>(e->effect[0]);
  if (e->flags & 0x20000000) {
    if (lv > e->colour) lv = e->colour;
  }
  if (e->flags & 0x40000000) lv = (lv << 16) | (e->colour & 0xFFFF);
  return lv;
}

// Walks the mask runs of screen row `row` that overlap [start, end) and calls
// emit(c1, c2) for every stretch of mask pixels at or below the threshold.
template <class EmitFn>
bool SilhouetteStretches(const DrawListEntry* e, int row, int start, int end, int threshold, EmitFn emit) {
  const ShapeImage* mask = e->shape2;
  const int mrow = row - g_draw.originY;
  if (mrow < 0 || mrow >= kMaskIndexRows) return true;
  const int32_t off = g_draw.maskIndex[mrow * 2];
  int left = g_draw.maskIndex[mrow * 2 + 1];
  if (left <= 0) return true;
  const int mx = e->effect[1] + g_draw.originX;
  const int my = e->effect[2] + g_draw.originY;
  const ShapeRun* m = reinterpret_cast<const ShapeRun*>(reinterpret_cast<const uint8_t*>(mask) + off);
  for (; left > 0; --left) {
    if (m->y + my != row) break;
    const int mx1 = mx + m->x, mx2 = mx1 + m->count;
    const int o1 = mx1 > start ? mx1 : start;
    const int o2 = mx2 < end ? mx2 : end;
    if (o1 < o2) {
      const uint8_t* mp = PixelBytes(m) + 2 * (o1 - mx1);
      auto value = [&] { return static_cast<int16_t>(uint16_t(mp[0] | (mp[1] << 8))); };
      int c = o1;
      while (c < o2) {
        while (c < o2 && value() > threshold) { ++c; mp += 2; }
        const int c1 = c;
        while (c < o2 && value() <= threshold) { ++c; mp += 2; }
        if (c > c1 && !emit(c1, c)) return false;
      }
    }
    if (left > 1) m = ShapeRun_Next(m);
  }
  return true;
}

bool MaskUsable(const DrawListEntry* e) {
  const ShapeImage* mask = e->shape2;
  return mask && mask->runCount > 0;
}

}  // namespace

void Gfx_BeginSpanPass() {
  g_pass = ++g_passes;
  g_compact.clear();
  const DrawState& d = g_draw;
  std::fill_n(g_fullRows, kMaxScreenSideWords, uint64_t(0));
  if (!d.rowPushes) return;
  const int rows = d.screenH < kMaxScreenSide ? d.screenH : kMaxScreenSide;
  for (int y = 0; y < rows; ++y)
    if (StretchFull(d.rowPushes[y], d.screenW)) SetRowFull(y, true);
}
void Gfx_EndSpanPass() { g_pass = 0; }

void Gfx_SpansPlain(const DrawListEntry* e, uint32_t mode) { PlainCore<kPlain>(e, mode); }
void Gfx_SpansAlpha(const DrawListEntry* e, uint32_t mode) { PlainCore<kAlpha>(e, mode); }
void Gfx_SpansWave(const DrawListEntry* e, uint32_t mode) { PlainCore<kWave>(e, mode); }

void Gfx_SpansGlyph(const DrawListEntry* e, uint32_t mode) {
  const auto* sheet = reinterpret_cast<const GlyphSheetHead*>(e->shape);
  if (!sheet || !sheet->data || sheet->height <= 0 || sheet->width <= 0 || sheet->rowBytes <= 0) return;
  const int h = sheet->height;
  int x1 = e->clipX1, y1 = e->clipY1, x2 = e->clipX2, y2 = e->clipY2;
  if (y1 < 0) y1 = 0;
  if (y2 > g_draw.screenH) y2 = g_draw.screenH;
  if (e->y + h <= y1) return;
  const size_t rowBytes = size_t(sheet->rowBytes);
  const uint8_t* cell = sheet->data + size_t(e->aux) * size_t(h) * rowBytes;
  // Every row of a glyph is cut the same way.
  int sx = e->x, len = sheet->width, skip = 0;
  if (sx < x1) {
    skip = x1 - sx;
    len -= skip;
    sx = x1;
  }
  if (sx + len > x2) len = x2 - sx;
  if (len <= 0) return;
  const int ey = e->y;
  const uint32_t colour = e->colour;
  const int r0 = y1 > ey ? y1 - ey : 0;
  const int r1 = y2 - ey < h ? y2 - ey : h;
  if (r1 <= r0) return;
  SpanSink out;
  out.EmitRows(ey + r0, r1 - r0, sx, cell + size_t(r0) * rowBytes, rowBytes, len, mode, colour, skip);
}

namespace {

// The kept spans of a zoomed sprite for a sprite at (x, y), in the order they were cut; the
// area and the log have room for all of them.
void EmitZoomCut(SpanSink& out, const ZoomCut& cut, int x, int y, uint32_t mode, uint32_t colour, int32_t step) {
  const KeptSpan* z = g_draw.keptSpans + cut.at;
  for (uint32_t i = 0; i < cut.count; ++i) {
    const KeptSpan k = z[i];
    RowSpan* s = out.Emit<false>(y + k.dy, x + k.dx, k.src, k.length, mode, colour, step);
    if (k.frac) s->frac = k.frac;
  }
}

// The zoomed row walk shared by the zoom and zoomed-silhouette generators. perRun is
// called for every run of the source row shown on a screen row; it answers false to stop.
template <class Sink, class PerRun>
void ZoomRows(Sink& out, const DrawListEntry* e, const ZoomGeom& g, const Box& b, bool copyRows,
              PerRun perRun) {
  const ShapeImage* img = e->shape;
  const int dir = g.zy > 0 ? 1 : -1;
  const int first = dir > 0 ? b.y1 : b.y2 - 1;
  auto inBox = [&](int sr) { return dir > 0 ? sr < b.y2 : sr >= b.y1; };
  auto before = [&](int sr) { return dir > 0 ? sr < first : sr > first; };
  int sr = first;
  int64_t acc = int64_t(dir > 0 ? sr - e->y : e->y - sr) * g.invy;
  const ShapeRun* r = ShapeImage_FirstRun(img);
  int idx = 0;
  const int n = img->runCount;
  // Each run's header is read only through the one before it: the runs a few on are asked
  // for ahead, as the plain walk does.
  auto advance = [&]() {
    ++idx;
    if (idx < n) r = Gfx_NextRunAhead(r, *r, 4);
  };
  int64_t k = acc >> 16;
  while (idx < n && r->y < k) advance();
  if (idx >= n) return;
  if (r->y > k) {
    sr = e->y + dir * int(Mul16(r->y, g.ay));
    acc = int64_t(r->y) << 16;
    while (before(sr)) {
      sr += dir;
      acc += g.invy;
    }
  }
  int64_t prevK = INT64_MIN;
  decltype(out.Next()) prevFirst = nullptr;
  int prevCount = 0;
  for (; inBox(sr); sr += dir, acc += g.invy) {
    k = acc >> 16;
    if (k == prevK && copyRows) {
      auto* copyFirst = out.Next();
      if (!out.Repeat(sr, prevFirst, prevCount)) return;
      prevFirst = copyFirst;
      continue;
    }
    if (k != prevK) {
      while (idx < n && r->y < k) advance();
      if (idx >= n) return;
    }
    prevK = k;
    prevFirst = out.Next();
    const ShapeRun* rr = r;
    for (int j = idx; j < n && rr->y == k; ++j) {
      if (!perRun(rr, sr)) return;
      if (j + 1 < n) rr = ShapeRun_Next(rr);
    }
    prevCount = int(out.Next() - prevFirst);
  }
}

// Where a zoomed sprite is cut to be kept: its spans go straight into the kept store, as the
// sink would make them moved by the hot spot (x0, y0), neither pushed nor logged. It takes at most
// `room` spans; one more marks the cut as overflowed, and nothing past the room is written.
class KeptSink {
 public:
  KeptSink(KeptSpan* at, size_t room, int x0, int y0) : first_(at), pos_(at), end_(at + room), x0_(x0), y0_(y0) {}
  KeptSpan* Next() const { return pos_; }
  size_t Made() const { return size_t(pos_ - first_); }
  bool Overflowed() const { return overflowed_; }
  KeptSpan* Emit(int row, int x, const uint8_t* src, int len, uint32_t, uint32_t, int32_t = 0x10000) {
    if (pos_ == end_) {
      overflowed_ = true;
      return nullptr;
    }
    KeptSpan* s = pos_++;
    *s = KeptSpan{row - y0_, x - x0_, len, 0, src};
    return s;
  }
  bool Repeat(int row, const KeptSpan* first, int count) {
    if (size_t(end_ - pos_) < size_t(count)) {
      overflowed_ = true;
      return false;
    }
    const int32_t dy = row - y0_;
    for (int i = 0; i < count; ++i) {
      pos_[i] = first[i];
      pos_[i].dy = dy;
    }
    pos_ += count;
    return true;
  }

 private:
  KeptSpan* const first_;
  KeptSpan* pos_;
  KeptSpan* const end_;
  const int x0_, y0_;
  bool overflowed_ = false;
};

// Makes `c` the cut of the n >= 1 spans kept from keptSpans[keptN] on: they are taken into the
// store, and the rows and stretch they reach are noted.
void KeepCut(ZoomCut& c, size_t n) {
  DrawState& d = g_draw;
  const KeptSpan* const k = d.keptSpans + d.keptN;
  c.at = static_cast<uint32_t>(d.keptN);
  c.count = static_cast<uint32_t>(n);
  int32_t minDy = k[0].dy, maxDy = k[0].dy, last = k[0].dy, minDx = INT32_MAX, maxR = INT32_MIN;
  // The rows come one after another, down or up, in a gapless cut.
  bool gapless = true;
  for (size_t i = 0; i < n; ++i) {
    const int32_t dy = k[i].dy;
    gapless &= dy == last || dy == last + 1 || dy == last - 1;
    last = dy;
    minDy = std::min(minDy, dy);
    maxDy = std::max(maxDy, dy);
    minDx = std::min(minDx, k[i].dx);
    maxR = std::max(maxR, k[i].dx + k[i].length);
  }
  c.minDy = minDy;
  c.maxDy = maxDy;
  c.minDx = minDx;
  c.maxR = maxR;
  c.gapless = gapless;
  d.keptN += n;
}

// A zoomed sprite in a span pass, cut into its places and logged as a record of its own spans
// when there is room for as many spans as it can make: a source row shows on at most
// (|zoom y| >> 16) + 2 screen rows, each run once on each. A whole sprite's spans become its
// look's cut (`slot`) for the sprites after it. False when the sprite must be pushed span by span.
bool CutAsRecord(SpanSink& out, const DrawListEntry* e, const ZoomGeom& g, const Box& b, uint32_t mode, ZoomCut* slot) {
  const ShapeImage* img = e->shape;
  const size_t bound = size_t(img->runCount) * size_t((g.ay >> 16) + 2);
  DrawState& d = g_draw;
  if (!out.ZoomMayWait(bound, mode) || kKeptSpans - d.keptN < bound) return false;
  KeptSink keep(d.keptSpans + d.keptN, bound, e->x, e->y);
  ZoomRows(keep, e, g, b, true, [&](const ShapeRun* r, int row) {
    bool full = false;
    ZoomRunSpan(keep, e, r, row, g, b, mode, e->colour, &full);
    return !full;
  });
  // More spans than the bound: the sprite goes span by span, as one the record store can't take.
  if (keep.Overflowed()) return false;
  // Nothing cut: the sprite has no span.
  if (!keep.Made()) return true;
  ZoomCut made{img, e->zoomX, e->zoomY, g_pass};
  KeepCut(made, keep.Made());
  if (slot) *slot = made;
  out.EmitZoomed(made, e->x, e->y, mode, e->colour, g.invx);
  return true;
}

}  // namespace

void Gfx_SpansZoomed(const DrawListEntry* e, uint32_t mode) {
  const ShapeImage* img = e->shape;
  if (!img || img->runCount <= 0) return;
  // At its own size (as the world draws its characters) a zoomed shape is cut exactly as the
  // plain walk cuts it: a step of one pixel and no fraction, without the rows' zoom arithmetic.
  if (e->zoomX == 0x10000 && e->zoomY == 0x10000 && !(e->flags & 0x400000)) return PlainCore<kPlain>(e, mode);
  ZoomGeom g;
  if (!MakeZoom(e, g)) return;
  Box b;
  if (!ZoomBox(e, img, g, b)) return;
  SpanSink out;
  ZoomCut* cut = nullptr;
  bool mayWait = g_pass != 0;
  if (g_pass && !(e->flags & 0x400000)) {
    Box whole;
    ZoomShapeBox(e, img, g, whole);
    if (whole.x1 == b.x1 && whole.y1 == b.y1 && whole.x2 == b.x2 && whole.y2 == b.y2) {
      cut = &ZoomCutSlot(img, e->zoomX, e->zoomY);
      if (cut->pass == g_pass && cut->shape == img && cut->zoomX == e->zoomX && cut->zoomY == e->zoomY) {
        if (out.ZoomMayWait(cut->count, mode)) return out.EmitZoomed(*cut, e->x, e->y, mode, e->colour, g.invx);
        if (out.Room(cut->count)) return EmitZoomCut(out, *cut, e->x, e->y, mode, e->colour, g.invx);
        cut = nullptr;
        mayWait = false;
      }
    }
  }
  if (mayWait && CutAsRecord(out, e, g, b, mode, cut)) return;
  const size_t firstLog = out.Logged();
  const uint8_t* const firstSpan = reinterpret_cast<const uint8_t*>(out.Next());
  ZoomRows(out, e, g, b, true, [&](const ShapeRun* r, int row) {
    bool full = false;
    ZoomRunSpan(out, e, r, row, g, b, mode, e->colour, &full);
    return !full;
  });
  if (!cut) return;
  // Kept when every span was made and logged one by one, in order.
  const size_t logged = out.Logged() - firstLog;
  DrawState& d = g_draw;
  if (!logged || !out.AllKept() ||
      size_t(reinterpret_cast<const uint8_t*>(out.Next()) - firstSpan) != logged * sizeof(RowSpan) || !d.keptSpans ||
      kKeptSpans - d.keptN < logged)
    return;
  KeptSpan* const kept = d.keptSpans + d.keptN;
  const uint8_t* const base = d.buffer;
  for (size_t i = 0; i < logged; ++i) {
    const uint64_t entry = out.LogEntry(firstLog + i);
    const RowSpan* s = reinterpret_cast<const RowSpan*>(base + uint32_t(entry));
    kept[i] = KeptSpan{PushLogRow(entry) - e->y, s->x - e->x, s->length, s->frac, s->src};
  }
  ZoomCut c{img, e->zoomX, e->zoomY, g_pass};
  KeepCut(c, logged);
  *cut = c;
}

void Gfx_SpansSilhouette(const DrawListEntry* e, uint32_t mode) {
  const uint32_t own = mode & ~0x10000u;
  if (!MaskUsable(e)) return Gfx_SpansPlain(e, own);
  const ShapeImage* img = e->shape;
  if (!img || img->runCount <= 0) return;
  Box b = ShapeBox(e, img);
  if (!ClipBox(e, b)) return;
  const bool indexed = e->shape2 == g_draw.maskShape && g_draw.maskIndex;
  const uint32_t silMode = SilhouetteMode(mode, false);
  const uint32_t silColour = SilhouetteColour(e);
  const ShapeImage* mask = e->shape2;
  const int t = (mask->height - mask->hotY) - (e->y - g_draw.originY);
  SpanSink out;
  const ShapeRun* r = ShapeImage_FirstRun(img);
  for (int i = 0; i < img->runCount; ++i, r = (i < img->runCount ? ShapeRun_Next(r) : r)) {
    const int row = e->y + r->y;
    if (row < b.y1) continue;
    if (row >= b.y2) break;
    const int sx = e->x + r->x;
    const int start = sx < b.x1 ? b.x1 : sx;
    const int end = sx + r->count > b.x2 ? b.x2 : sx + r->count;
    if (end <= start) continue;
    const uint8_t* pix = PixelBytes(r);
    if (!out.Emit(row, start, pix + 2 * size_t(start - sx), end - start, own, e->colour)) return;
    if (!indexed) continue;
    const bool ok = SilhouetteStretches(e, row, start, end, t, [&](int c1, int c2) {
      return out.Emit(row, c1, pix + 2 * size_t(c1 - sx), c2 - c1, silMode, silColour) != nullptr;
    });
    if (!ok) return;
  }
}

void Gfx_SpansSilhouetteZoomed(const DrawListEntry* e, uint32_t mode) {
  const uint32_t own = mode & ~0x10000u;
  if (!MaskUsable(e)) return Gfx_SpansZoomed(e, own);
  const ShapeImage* img = e->shape;
  if (!img || img->runCount <= 0) return;
  ZoomGeom g;
  if (!MakeZoom(e, g)) return;
  Box b;
  if (!ZoomBox(e, img, g, b)) return;
  const bool indexed = e->shape2 == g_draw.maskShape && g_draw.maskIndex;
  const uint32_t silMode = SilhouetteMode(mode, true);
  const uint32_t silColour = SilhouetteColour(e);
  const ShapeImage* mask = e->shape2;
  const int t = (mask->height - mask->hotY) - (e->y - g_draw.originY);
  SpanSink out;
  ZoomRows(out, e, g, b, false, [&](const ShapeRun* r, int row) {
    bool full = false;
    RowSpan* s = ZoomRunSpan(out, e, r, row, g, b, own, e->colour, &full);
    if (full) return false;
    if (!s || !indexed) return true;
    const int start = s->x, end = s->x + s->length;
    const uint8_t* pix = PixelBytes(r);
    int waveAdj = 0;
    if ((e->flags & 0x400000) && g_draw.rowOffsets) waveAdj = int(Mul16(g_draw.rowOffsets[row], g.zx));
    return SilhouetteStretches(e, row, start, end, t, [&](int c1, int c2) {
      int64_t index;
      if (g.zx > 0) {
        const int sx = e->x + int(Mul16(r->x, g.zx)) + waveAdj;
        index = (int64_t(c1 - sx) * g.invx) >> 16;
      } else {
        const int e0 = e->x + int(Mul16(r->x, g.zx)) + waveAdj;
        const int s0 = e0 + int(Mul16(r->count, g.zx));
        index = (r->count - 1) + ((int64_t(c1 - s0) * g.invx) >> 16);
      }
      if (index < 0 || index >= r->count) return true;
      RowSpan* ss = out.Emit(row, c1, pix + 2 * index, c2 - c1, silMode, silColour);
      if (!ss) return false;
      ss->step = g.invx;
      ss->frac = 0;
      return true;
    });
  });
}

void Gfx_SpansStencil(const DrawListEntry* e, uint32_t mode) {
  const int64_t scx = e->effect[3], scy = e->effect[4];
  if (scx == 0 || scy == 0) return;
  const ShapeImage* img = e->shape;
  const ShapeImage* mask = e->shape2;
  if (!img || !mask || img->runCount <= 0 || mask->runCount <= 0) return;
  const int sx0 = e->effect[1] + g_draw.originX;
  const int sy0 = e->effect[2] + g_draw.originY;
  Box m;
  m.x1 = sx0 - int(Mul16(mask->hotX, scx));
  m.x2 = m.x1 + int(Mul16(mask->width, scx));
  m.y1 = sy0 - int(Mul16(mask->hotY, scy));
  m.y2 = m.y1 + int(Mul16(mask->height, scy));
  if (!ClipBox(e, m)) return;
  const Box own = ShapeBox(e, img);
  if (own.x2 <= m.x1 || own.x1 >= m.x2 || own.y2 <= m.y1 || own.y1 >= m.y2) return;
  if (scy < 0) return;  // a mirrored mask has no rows to walk
  const int64_t inv = (int64_t(1) << 32) / scy;

  SpanSink out;
  int row = m.y1;
  int64_t acc = int64_t(row - sy0) * inv;
  int64_t mrow = acc >> 16;
  const ShapeRun* mr = ShapeImage_FirstRun(mask);
  int mi = 0;
  const ShapeRun* fr = ShapeImage_FirstRun(img);
  int fi = 0;
  while (mi < mask->runCount && row < m.y2) {
    if (mr->y < mrow) {
      if (++mi < mask->runCount) mr = ShapeRun_Next(mr);
      continue;
    }
    if (mr->y > mrow) {
      ++row;
      acc += inv;
      mrow = acc >> 16;
      continue;
    }
    // First-shape runs on this screen row.
    while (fi < img->runCount && e->y + fr->y < row) {
      if (++fi < img->runCount) fr = ShapeRun_Next(fr);
    }
    RowSpan* made = out.Next();
    while (mi < mask->runCount && mr->y == mrow) {
      int ex1 = sx0 + int(Mul16(mr->x, scx));
      int ex2 = ex1 + int(Mul16(mr->count, scx));
      if (ex1 < m.x1) ex1 = m.x1;
      if (ex2 > m.x2) ex2 = m.x2;
      if (ex1 < ex2) {
        const ShapeRun* q = fr;
        for (int j = fi; j < img->runCount && e->y + q->y == row; ++j) {
          const int qx = e->x + q->x;
          const int s1 = qx > ex1 ? qx : ex1;
          const int s2 = qx + q->count < ex2 ? qx + q->count : ex2;
          if (s1 < s2) {
            // A 1:1 step, so that a stencil reached with the zoom bit reads like one without.
            if (!out.Emit(row, s1, PixelBytes(q) + 2 * size_t(s1 - qx), s2 - s1, mode, e->colour)) return;
          }
          if (j + 1 < img->runCount) q = ShapeRun_Next(q);
        }
      }
      if (++mi < mask->runCount) mr = ShapeRun_Next(mr);
    }
    const int count = int(out.Next() - made);
    // Following screen rows that show the same mask row repeat these spans.
    ++row;
    acc += inv;
    while (row < m.y2 && (acc >> 16) == mrow) {
      for (int i = 0; i < count; ++i) {
        if (!out.Emit(row, made[i].x, made[i].src, made[i].length, mode, e->colour)) return;
      }
      ++row;
      acc += inv;
    }
    mrow = acc >> 16;
  }
}
