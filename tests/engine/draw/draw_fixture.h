#pragma once
// A draw list of its own for each test: small buffer, chosen screen and pixel format.

#include <gtest/gtest.h>

#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/ground_projection.h"
#include "tests/support/draw_reference.h"

namespace drawtest {

inline void StartDrawList(int is555, int width, int height, int listBytes = 8 << 20) {
  ASSERT_EQ(Gfx_InitDrawList(is555, listBytes), 1);
  ASSERT_EQ(Gfx_SetDrawListScreenSize(width, height), 1);
  Gfx_SetViewOrigin(0, 0);
  Gfx_SetDrawListOption(0);
}

inline void StopDrawList() {
  Gfx_SetShadeMap(nullptr);
  Gfx_SetMaskShape(nullptr);
  Gfx_FreeDrawList();
  g_draw.originX = g_draw.originY = g_draw.baseX = g_draw.baseY = 0;
  g_draw.brightness = 180;
  g_draw.brightNotNeutral = false;
  g_draw.shadeSkip = 0;
  g_draw.shadeRedraw = false;
  g_draw.fadeLevel = -1;
  g_draw.fadeDir = 0;
}

// A target surface whose rows start 4-byte aligned.
struct Surface {
  int w, h, pitch;
  std::vector<uint16_t> px;
  Surface(int w_, int h_, uint16_t init = 0) : w(w_), h(h_), pitch((w_ + 7) & ~7), px(size_t(pitch) * h_ + 8, init) {}
  uint16_t* data() { return px.data(); }
  uint16_t at(int x, int y) const { return px[size_t(y) * pitch + x]; }
  void Target() { Gfx_SetRenderTarget(px.data(), pitch * 2); }
};

// A ground across the whole width of the screen from row 40 to `endRow`, its horizon at row 50,
// showing `texture` (w x h pixels).
inline ViewRecord WideGroundView(int screenW, int endRow, const uint16_t* texture, int w, int h) {
  ViewRecord v;
  v.eye = 300;
  v.cameraX = 1000;
  v.cameraDepth = 500;
  v.cameraHeight = 150;
  v.centreColumn = screenW / 2;
  v.referenceRow = 200;
  v.leftColumn = 0;
  v.firstRow = 40;
  v.rightColumn = screenW;
  v.endRow = endRow;
  v.texture = texture;
  v.textureWidth = w;
  v.textureHeight = h;
  return v;
}

// Builds `v`'s depth table, starts a fresh draw list and projects its ground as the ground entry
// does; the view record's registration, or 0 when it was refused (nothing projected then).
inline uint32_t ProjectGround(ViewRecord* v) {
  Gfx_BuildDepthTable(v);
  Gfx_ResetDrawList();
  DrawListEntry e{};
  e.flags = kDrawGround;
  e.aux = Gfx_RegisterViewRecord(v);
  if (e.aux != 0) Gfx_ProjectSpans(&e, 0x1B);
  return e.aux;
}

inline DrawCommand Cmd(const ShapeImage* img, int x, int y, int plane, uint32_t flags = 0, uint32_t colour = 0) {
  DrawCommand c;
  c.flags = flags;
  c.x = x;
  c.y = y;
  c.plane = plane;
  c.shape = img;
  c.colour = colour;
  return c;
}

// A solid rectangle shape with hot spot at its top-left.
inline qvref::ShapeBuf Solid(int w, int h, uint16_t colour, int hotX = 0, int hotY = 0) {
  std::vector<qvref::RunSpec> runs;
  for (int y = 0; y < h; ++y) runs.push_back({-hotX, y - hotY, std::vector<uint16_t>(size_t(w), colour), {}});
  return qvref::ShapeBuf(runs, w, h, hotX, hotY);
}

// One span of a row list as its place in the buffer and all its words (the link as a place too),
// so that two ways of making a frame can be compared list for list and word for word.
struct SeenSpan {
  intptr_t at, next;
  int32_t x, length, step;
  const uint8_t* src;
  uint32_t mode, colour, frac;
  const uint8_t* alpha;
  bool operator==(const SeenSpan&) const = default;
};

// The row lists of rows [0, rows), as their spans are seen.
inline std::vector<std::vector<SeenSpan>> SeenLists(int rows) {
  std::vector<std::vector<SeenSpan>> lists;
  const auto place = [](const RowSpan* s) { return s ? reinterpret_cast<const uint8_t*>(s) - g_draw.buffer : -1; };
  for (int y = 0; y < rows; ++y) {
    std::vector<SeenSpan> v;
    for (const RowSpan* s = Gfx_GetRowSpans(y); s; s = s->next)
      v.push_back(SeenSpan{place(s), place(s->next), s->x, s->length, s->step, s->src, s->mode, s->colour, s->frac,
                           s->alpha});
    lists.push_back(v);
  }
  return lists;
}

// The rows' notes that noting every copy span in log order gives, a logged sprite's spans all at
// its entry: what the span pass's own notes must be.
inline std::vector<RowPushes> NotesFromLog(int width, int rows) {
  std::vector<RowPushes> notes(size_t(rows), RowPushes{});
  for (size_t i = 0; i < g_draw.pushN; ++i) {
    const uint64_t entry = g_draw.pushLog[i];
    const uint32_t run = PushLogRun(entry);
    if (run == kLogZoomed) {
      const ZoomRecord& rec = g_draw.zoomRecords[PushLogStride(entry)];
      if ((rec.mode & 0xFFF) <= 0x01)
        for (uint32_t k = 0; k < rec.count; ++k)
          Gfx_NoteCopy(notes[size_t(rec.y + rec.spans[k].dy)], i, rec.x + rec.spans[k].dx, rec.spans[k].length, width);
    } else if (run == kLogSprite) {
      const SpriteRecord& rec = g_draw.spriteRecords[PushLogStride(entry)];
      if ((rec.mode & 0xFFF) <= 0x01)
        Gfx_ForEachSpriteSpan(rec, [&](int row, int x, int len, const uint8_t*, const uint8_t*) {
          Gfx_NoteCopy(notes[size_t(row)], i, x, len, width);
        });
    } else if (run == 0) {
      const RowSpan* s = reinterpret_cast<const RowSpan*>(g_draw.buffer + uint32_t(entry));
      if ((s->mode & 0xFFF) <= 0x01 && !(s->mode & 0x10000) && s->length > 0)
        Gfx_NoteCopy(notes[size_t(PushLogRow(entry))], i, s->x, s->length, width);
    }
  }
  return notes;
}

}  // namespace drawtest
