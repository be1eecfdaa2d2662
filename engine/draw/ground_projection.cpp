// Ground projection: the per-row depth table, point and row projection, and the row spans of
// the ground texture and of decals lying flat on the ground.

#include "engine/draw/ground_projection.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/draw/draw_state.h"
#include "engine/resource/shape_image.h"

namespace {

// The cut of a ground entry into rows and pieces, kept from one span pass to the next: with the
// view still, every frame cuts the same rows into the same pieces. The cut is numbers alone
// (texture rows and columns, lengths), never the texture's pixels, so it holds while what it is
// made from holds: the view's words, the table (by its build count), the ground area, the mode
// and the colour.
struct GroundCutKey {
  ViewRecord view;
  uint64_t tableBuild = 0;
  int32_t r0 = 0, r1 = 0, left = 0, right = 0;
  uint32_t mode = 0, colour = 0;
  // Every word of the view counts: a field added to ViewRecord joins the key by itself.
  bool operator==(const GroundCutKey&) const = default;
};
struct GroundCutRow {
  int32_t row;
  GroundRecord record;   // its piece fields unset
  uint32_t first, count;  // its pieces in GroundCut::pieces
};
struct GroundCut {
  bool valid = false;
  GroundCutKey key;
  std::vector<GroundCutRow> rows;  // bottom row first, as they are pushed
  std::vector<GroundPiece> pieces;
};

struct GroundState {
  std::vector<DepthRow> table;
  const ViewRecord* view = nullptr;  // the view the table was built from
  const ViewRecord* slots[kViewRecordSlots] = {};
  uint64_t tableBuilds = 0;  // counts every build and free of the table
  GroundCut cuts[2];
  int nextCut = 0;
};

GroundState g_ground;

// a / b and a % b (b > 0), truncated as the 64-bit forms: a 64-bit division costs several times
// a 32-bit one, and the ground's rows take one each, with values that nearly always fit.
inline bool Fits32(int64_t a, int64_t b) {
  return a > INT32_MIN && a <= INT32_MAX && b > 0 && b <= INT32_MAX;
}
inline int64_t Quot(int64_t a, int64_t b) {
  return Fits32(a, b) ? int64_t(int32_t(a) / int32_t(b)) : a / b;
}
inline int64_t Mod(int64_t v, int64_t m) {
  const int64_t r = Fits32(v, m) ? int64_t(int32_t(v) % int32_t(m)) : v % m;
  return r < 0 ? r + m : r;
}

// v mod m (m > 0) along a walk of values that mostly move less than m a step, as the ground's
// rows walk the texture: the last value and its remainder are kept, so a step costs an
// addition rather than a division.
class WalkMod {
 public:
  explicit WalkMod(int64_t m) : m_(m) {}
  int64_t operator()(int64_t v) {
    const int64_t step = v - last_;
    int64_t r = rem_ + step;
    if (!started_ || step <= -m_ || step >= m_) r = Mod(v, m_);
    else if (r < 0) r += m_;
    else if (r >= m_) r -= m_;
    started_ = true;
    last_ = v;
    rem_ = r;
    return r;
  }

 private:
  int64_t m_, last_ = 0, rem_ = 0;
  bool started_ = false;
};

// Ground depth shown at a row k rows above the reference row (H - k > 0).
inline int64_t RowDepth(const ViewRecord* v, int64_t k) {
  return int64_t(v->cameraDepth) - Quot(int64_t(v->eye) * k, int64_t(v->cameraHeight) - k);
}

inline bool TableRow(int32_t row, DepthRow* out) {
  if (row < 0 || size_t(row) >= g_ground.table.size()) return false;
  *out = g_ground.table[size_t(row)];
  return true;
}

const ViewRecord* ViewOf(const DrawListEntry* e) {
  if (const ViewRecord* v = Gfx_ViewRecordOf(e->aux)) return v;
  return g_ground.view;
}

inline void Push(RowSpan* s, int row, bool shade) {
  if (shade) Gfx_PushSpanB(s, row);
  else Gfx_PushSpanA(s, row);
}

// Makes one span; false once the span area is full.
inline bool Emit(int row, int x, const uint16_t* src, int len, int32_t step, uint32_t mode,
                 uint32_t colour, bool shade) {
  RowSpan* s = Gfx_NewSpan();
  if (!s) return false;
  *s = RowSpan{x, len, reinterpret_cast<const uint8_t*>(src), step, mode, nullptr, colour, 0, nullptr};
  Push(s, row, shade);
  return true;
}

// The ground area of a view bounded by the screen and the table: rows [r0, r1), columns
// [left, right).
struct Area {
  int32_t r0, r1, left, right;
};

bool GroundArea(const ViewRecord* v, Area* a) {
  const int32_t rows = static_cast<int32_t>(g_ground.table.size());
  a->r0 = v->firstRow < 0 ? 0 : v->firstRow;
  a->r1 = v->endRow;
  if (a->r1 > rows - 1) a->r1 = rows - 1;
  if (a->r1 > g_draw.screenH) a->r1 = g_draw.screenH;
  a->left = v->leftColumn < 0 ? 0 : v->leftColumn;
  a->right = v->rightColumn > g_draw.screenW ? g_draw.screenW : v->rightColumn;
  return a->r0 < a->r1 && a->left < a->right;
}

// Cuts the ground of `key` into its rows and their pieces, bottom row first.
void CutGround(const GroundCutKey& key, GroundCut* cut) {
  cut->valid = true;
  cut->key = key;
  cut->rows.clear();
  cut->pieces.clear();
  const ViewRecord* const v = &key.view;
  const int64_t texW = v->textureWidth, texH = v->textureHeight;
  const DepthRow* table = g_ground.table.data();
  WalkMod rowOf(texH), columnOf(texW);
  for (int32_t i = key.r1 - 1; i >= key.r0; --i) {
    const int64_t inverse = table[i].inverse;
    if (inverse == 0) continue;
    const int64_t k = int64_t(v->referenceRow) - i;
    int64_t texRow = rowOf(RowDepth(v, k));
    // A span may read one pixel past its row's end; the last row has nothing behind it.
    if (texRow == texH - 1) --texRow;
    const int64_t wx = inverse * (int64_t(key.left) - v->centreColumn) + (int64_t(v->cameraX) << 16);
    const GroundRecord g{v->texture + texRow * texW,
                         key.left,
                         key.right - key.left,
                         static_cast<int32_t>(columnOf(wx >> 16)),
                         v->textureWidth,
                         table[i].scale,
                         static_cast<int32_t>(inverse),
                         key.mode,
                         key.colour,
                         0,
                         0};
    const uint32_t first = static_cast<uint32_t>(cut->pieces.size());
    Gfx_ForEachGroundPiece(g, [&](int, int len, const uint16_t* src) {
      cut->pieces.push_back(GroundPiece{static_cast<int32_t>(src - g.pixels), len});
      return true;
    });
    cut->rows.push_back(GroundCutRow{i, g, first, static_cast<uint32_t>(cut->pieces.size()) - first});
  }
}

// The cut of `key`: the one kept when it was made from the same, else made now. Two are kept,
// so a ground and a shade ground drawn in one frame do not undo each other's.
const GroundCut& CutOf(const GroundCutKey& key) {
  GroundState& G = g_ground;
  for (GroundCut& c : G.cuts)
    if (c.valid && c.key == key) return c;
  GroundCut& c = G.cuts[G.nextCut];
  G.nextCut = (G.nextCut + 1) % 2;
  CutGround(key, &c);
  return c;
}

}  // namespace

// ---- table ----

void Gfx_BuildDepthTable(const ViewRecord* view) {
  GroundState& G = g_ground;
  G.view = view;
  ++G.tableBuilds;
  if (!view || view->endRow < 0 || view->endRow >= kGroundMaxRows) {
    G.table.clear();
    return;
  }
  const size_t count = size_t(view->endRow) + 1;
  if (G.table.size() != count) G.table.assign(count, DepthRow{0, 0});
  const int64_t H = view->cameraHeight;
  const int32_t first = view->firstRow < 0 ? 0 : view->firstRow;
  for (int32_t i = view->endRow - 1; i >= first; --i) {
    const int64_t k = int64_t(view->referenceRow) - i;
    int64_t scale = 0;
    if (k < H && H > 0) scale = ((H - k) << 16) / H;
    if (scale > INT32_MAX) scale = INT32_MAX;
    const int64_t inverse = scale >= 3072 ? (int64_t(1) << 32) / scale : 0;
    G.table[size_t(i)] = DepthRow{static_cast<int32_t>(scale), static_cast<int32_t>(inverse)};
  }
}

const DepthRow* Gfx_GetDepthTable(int32_t* count) {
  if (count) *count = static_cast<int32_t>(g_ground.table.size());
  return g_ground.table.empty() ? nullptr : g_ground.table.data();
}

void Gfx_FreeDepthTable() {
  ++g_ground.tableBuilds;
  for (GroundCut& c : g_ground.cuts) c = GroundCut{};
  g_ground.table.clear();
  g_ground.table.shrink_to_fit();
  g_ground.view = nullptr;
}

uint32_t Gfx_RegisterViewRecord(const ViewRecord* view) {
  if (!view) return 0;
  for (int i = 0; i < kViewRecordSlots; ++i)
    if (g_ground.slots[i] == view) return uint32_t(i) + 1;
  for (int i = 0; i < kViewRecordSlots; ++i)
    if (!g_ground.slots[i]) {
      g_ground.slots[i] = view;
      return uint32_t(i) + 1;
    }
  return 0;
}

void Gfx_UnregisterViewRecord(uint32_t handle) {
  if (handle >= 1 && handle <= uint32_t(kViewRecordSlots)) g_ground.slots[handle - 1] = nullptr;
}

const ViewRecord* Gfx_ViewRecordOf(uint32_t handle) {
  if (handle < 1 || handle > uint32_t(kViewRecordSlots)) return nullptr;
  return g_ground.slots[handle - 1];
}

// ---- projection ----

int32_t Gfx_ProjectScale(int32_t, int32_t depth, const ViewRecord* v) {
  if (!v) return 0;
  const int64_t den = int64_t(v->eye) + v->cameraDepth - depth;
  if (den <= 0) return 0;
  const int64_t s = int64_t(v->eye) * 65536 / den;
  return s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s));
}

int32_t Gfx_ProjectPoint(int32_t x, int32_t depth, int32_t height, int32_t scale, int32_t out[2],
                         const ViewRecord* v) {
  const int64_t dx = int64_t(x) - (v ? v->cameraX : 0);
  const int64_t den = v ? int64_t(v->eye) + v->cameraDepth - depth : 0;
  if (!v || dx > 10000 || dx < -10000 || den <= 0) {
    out[0] = out[1] = kGroundOff;
    return 0;
  }
  out[0] = static_cast<int32_t>(v->centreColumn + ((int64_t(scale) * dx) >> 16));
  int64_t row = int64_t(v->referenceRow) - int64_t(v->cameraHeight) * (int64_t(v->cameraDepth) - depth) / den;
  int64_t lift = 0;
  if (height != 0) {
    lift = (int64_t(height) * scale) >> 16;
    row -= lift;
  }
  out[1] = static_cast<int32_t>(row);
  return static_cast<int32_t>(lift);
}

void Gfx_ProjectRow(int32_t screenX, int32_t row, int32_t out[2], const ViewRecord* v) {
  DepthRow r;
  if (!v || !TableRow(row, &r)) {
    out[0] = 0;
    out[1] = kGroundOff;
    return;
  }
  out[0] = static_cast<int32_t>(v->cameraX + ((int64_t(screenX) - v->centreColumn) * r.inverse >> 16));
  const int64_t k = int64_t(v->referenceRow) - row;
  out[1] = int64_t(v->cameraHeight) - k > 0 ? static_cast<int32_t>(RowDepth(v, k)) : kGroundOff;
}

int32_t Gfx_RowScale(int32_t, int32_t row) {
  DepthRow r;
  return TableRow(row, &r) ? r.inverse : -1;
}

int32_t Gfx_ScaleAtPoint(int32_t x, int32_t depth, const ViewRecord* v) {
  if (!v) return -1;
  const int64_t dx = int64_t(x) - v->cameraX;
  const int64_t den = int64_t(v->eye) + v->cameraDepth - depth;
  if (dx > 10000 || dx < -10000 || den <= 0) return -1;
  const int64_t row = int64_t(v->referenceRow) - int64_t(v->cameraHeight) * (int64_t(v->cameraDepth) - depth) / den;
  if (row < INT32_MIN || row > INT32_MAX) return -1;
  return Gfx_RowScale(0, static_cast<int32_t>(row));
}

// ---- spans ----

void Gfx_ProjectSpans(const DrawListEntry* e, uint32_t flags) {
  if (!e) return;
  if (flags & 0x2000) return Gfx_ProjectDecalSpans(e, flags);
  const ViewRecord* v = ViewOf(e);
  Area a;
  if (!v || v->cameraHeight <= 0 || !v->texture || v->textureWidth <= 0 || v->textureHeight < 2 ||
      !g_draw.buffer || !GroundArea(v, &a))
    return;
  const bool shade = (flags & kDrawShadeSpan) != 0;
  const uint32_t mode = flags | 0x8000000u;
  const GroundCut& cut = CutOf(GroundCutKey{*v, g_ground.tableBuilds, a.r0, a.r1, a.left, a.right, mode, e->colour});
  DrawState& d = g_draw;
  // Rows of list A go in the log as one entry each while the log is kept (see GroundRecord),
  // but for modes whose rows are walked: ripples and spans that skip their entry's own.
  const uint32_t m = mode & 0xFFF;
  const bool mayWait = !shade && d.groundRecords && m != 0x15 && !(mode & 0x10000);
  const bool copy = m <= 0x01;
  for (const GroundCutRow& row : cut.rows) {
    const int32_t i = row.row;
    GroundRecord g = row.record;
    const GroundPiece* const pieces = cut.pieces.data() + row.first;
    const size_t count = row.count;
    if (mayWait && d.pushLogValid && d.groundN < kGroundRecords && d.pushN < d.pushCap) {
      // The pieces are kept for the row pass while they fit.
      const size_t room = kGroundPieces - d.groundPieceN;
      if (count > 0 && size_t(d.spanHardEnd - d.spanPos) / sizeof(RowSpan) >= count) {
        if (count <= room) {
          std::copy(pieces, pieces + count, d.groundPieces + d.groundPieceN);
          g.piece = static_cast<uint32_t>(d.groundPieceN);
          g.pieces = static_cast<uint32_t>(count);
          d.groundPieceN += count;
        }
        // The pieces abut: noting the first and then the rest of the stretch leaves the row's
        // notes as noting each piece in turn does.
        const size_t n = d.pushN;
        if (copy) {
          const int firstX = g.x, firstLen = pieces[0].length;
          Gfx_NoteCopy(d.rowPushes[i], n, firstX, firstLen, d.screenW);
          if (g.width > firstLen) Gfx_NoteCopy(d.rowPushes[i], n, firstX + firstLen, g.width - firstLen, d.screenW);
        }
        Gfx_MarkRowsWaiting(d.waitingRows, i, 1);
        if (d.lazyFrom > n) d.lazyFrom = n;
        const size_t r = d.groundN++;
        d.groundRecords[r] = g;
        const uint32_t off = static_cast<uint32_t>(d.spanPos - d.buffer);
        d.spanPos += sizeof(RowSpan) * count;
        d.pushLog[d.pushN++] = PushLogGround(off, i, r);
        continue;
      }
    }
    int x = g.x;
    for (size_t k = 0; k < count; ++k) {
      if (!Emit(i, x, g.pixels + pieces[k].t, pieces[k].length, g.inverse, mode, e->colour, shade)) return;
      x += pieces[k].length;
    }
  }
}

void Gfx_ProjectDecalSpans(const DrawListEntry* e, uint32_t flags) {
  const ViewRecord* v = e ? ViewOf(e) : nullptr;
  const ShapeImage* img = e ? e->shape : nullptr;
  Area a;
  if (!v || !img || img->runCount <= 0 || img->height <= 0 || v->cameraHeight <= 0 || !g_draw.buffer ||
      !GroundArea(v, &a))
    return;
  const bool zoomed = (e->flags & kDrawZoom) && e->zoomX > 0 && e->zoomY > 0;
  const int64_t zx = zoomed ? e->zoomX : 0x10000, zy = zoomed ? e->zoomY : 0x10000;
  const int64_t eyeDepth = int64_t(v->eye) + v->cameraDepth;
  // Depths of the shape's first and last rows (one depth unit per row, 1 / zoom y zoomed).
  const int64_t firstRel = -int64_t(img->hotY), lastRel = int64_t(img->height) - 1 - img->hotY;
  const int64_t nearDepth = e->y + ((lastRel << 16) / zy);
  const int64_t farDepth = e->y + ((firstRel << 16) / zy);
  if (farDepth >= eyeDepth) return;
  // The nearest row must land inside the ground rows on a row with a scale.
  const int64_t nearDen = eyeDepth - nearDepth;
  if (nearDen > 0) {
    const int64_t nearRow =
        int64_t(v->referenceRow) - int64_t(v->cameraHeight) * (int64_t(v->cameraDepth) - nearDepth) / nearDen;
    if (nearRow < v->firstRow) return;
    if (nearRow >= 0 && nearRow < int64_t(g_ground.table.size()) && g_ground.table[size_t(nearRow)].inverse == 0)
      return;
  }
  const bool shade = (flags & kDrawShadeSpan) != 0;
  const uint32_t mode = flags | 0x8000000u;
  const int64_t yStep = zoomed ? (int64_t(1) << 32) / zy : 0x10000;
  const DepthRow* table = g_ground.table.data();
  const ShapeRun* run = ShapeImage_FirstRun(img);
  int32_t runsLeft = img->runCount;
  bool tested = false;
  for (int32_t i = a.r0; i < a.r1 && runsLeft > 0; ++i) {
    const int64_t inverse = table[i].inverse;
    if (inverse == 0) continue;
    const int64_t scale = table[i].scale;
    const int64_t k = int64_t(v->referenceRow) - i;
    const int64_t d = RowDepth(v, k);
    const int64_t rel = zoomed ? ((d - e->y) * yStep) >> 16 : d - e->y;
    // Walk forward to the shape row shown here; rows no table row hits are skipped.
    while (runsLeft > 0 && run->y < rel) {
      if (--runsLeft > 0) run = ShapeRun_Next(run);
    }
    if (runsLeft <= 0 || run->y != rel) continue;
    if (!tested) {
      tested = true;
      const int64_t leftX = v->centreColumn +
                            ((scale * ((-int64_t(img->hotX) * zx >> 16) + e->x - v->cameraX)) >> 16);
      const int64_t rightX = v->centreColumn +
                             ((scale * (((int64_t(img->width) - img->hotX) * zx >> 16) + e->x - v->cameraX)) >> 16);
      if (leftX >= a.right || rightX < a.left) return;
    }
    const int64_t step = zoomed ? (inverse << 16) / zx : inverse;
    if (step <= 0) continue;
    // The row's runs stay where they are: a nearer table row may show the same shape row.
    int32_t left = runsLeft;
    for (const ShapeRun* r = run; left > 0 && r->y == rel;) {
      const int64_t rx = zoomed ? (int64_t(r->x) * zx) >> 16 : r->x;
      const int64_t rlen = zoomed ? (int64_t(r->count) * zx) >> 16 : r->count;
      int64_t sx = v->centreColumn + ((scale * (rx + e->x - v->cameraX)) >> 16);
      int64_t len = (scale * rlen) >> 16;
      int64_t advance = 0;
      if (sx < a.left) {
        const int64_t cut = a.left - sx;
        advance = (cut * inverse) >> 16;
        len -= cut;
        sx = a.left;
      }
      if (sx + len > a.right) len = a.right - sx;
      // Never read past the run: the last pixel read is (len - 1) x step past the start.
      if (len > 0 && advance < r->count) {
        const int64_t maxLen = (((int64_t(r->count) - advance) << 16) - 1) / step + 1;
        if (len > maxLen) len = maxLen;
        if (!Emit(i, static_cast<int>(sx), ShapeRun_Pixels(r) + advance, static_cast<int>(len),
                  static_cast<int32_t>(step), mode, e->colour, shade))
          return;
      }
      if (--left <= 0) break;
      r = ShapeRun_Next(r);
    }
  }
}
