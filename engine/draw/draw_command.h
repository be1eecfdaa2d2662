#pragma once
// The draw request and its queued form.
//
// Both records keep the word order of the 32-bit design (19 words, 76 bytes there). The
// three words that held a pointer there (shape data, second shape data, and the "next"
// link of a queued entry) are pointer-sized here, so the in-memory records are larger
// than 76 bytes; nothing writes them to a file or the wire. The queue still advances its
// command area by `sizeof(DrawListEntry)`.

#include <cstddef>
#include <cstdint>

struct ShapeImage;

// Draw flags (queue side and render side).
enum : uint32_t {
  kDrawFirstInPlane   = 0x80000000u,  // head of its plane list instead of the tail
  kDrawShadow         = 0x40000000u,  // colour mode: colour word is a colour
  kDrawLevel          = 0x20000000u,  // colour word is a translucency level 0..16
  kDrawHalfTint       = 0x10000000u,  // colour mode: colour word is a colour
  kDrawZoom           = 0x08000000u,  // zoom words are used
  kDrawFlag4000000    = 0x04000000u,
  kDrawFlag2000000    = 0x02000000u,
  kDrawOwnClip        = 0x01000000u,  // request clip rectangle intersected with the clip
  kDrawGlyphAA        = 0x00800000u,  // colour mode: antialiased glyph colour
  kDrawWave           = 0x00400000u,  // rows offset by the screen effect
  kDrawStencil        = 0x00200000u,  // second shape copied
  kDrawFlag100000     = 0x00100000u,
  kDrawFlag80000      = 0x00080000u,
  kDrawShadeSpan      = 0x00040000u,  // projected at once into shade spans
  kDrawFlag20000      = 0x00020000u,
  kDrawSilhouette     = 0x00010000u,  // second shape copied
  kDrawFlag8000       = 0x00008000u,
  kDrawGround         = 0x00004000u,  // drawn through the ground projection
  kDrawBrightness     = 0x00001000u,  // high half of the colour word is a level
};

// Flags whose colour word is an RGB565 colour converted for the 555 format.
constexpr uint32_t kDrawColourModes = 0x50800000u;
// Flags that keep a level-mode colour word uncapped.
constexpr uint32_t kDrawLevelUncapped = 0x40880000u;
// Flags whose effect words and second shape are copied into the entry.
constexpr uint32_t kDrawSecondShape = 0x00210000u;

// One draw request: the head of every scene object and the shared scratch request of the
// shape-draw calls.
//
// Word order: flags, x, y, plane, clip x1, y1, x2, y2, zoom x, zoom y, colour word,
// auxiliary word, shape data (pointer), effect words [5], second shape data (pointer).
struct DrawCommand {
  uint32_t flags = 0;
  int32_t x = 0, y = 0;
  int32_t plane = 0;
  int32_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
  int32_t zoomX = 0x10000, zoomY = 0x10000;  // 16.16
  uint32_t colour = 0;
  uint32_t aux = 0;              // glyph number, projection record handle ...
  const ShapeImage* shape = nullptr;
  int32_t effect[5] = {0, 0, 0, 0, 0};  // level, second-shape position and scale
  const ShapeImage* shape2 = nullptr;
};

// The queued form of a request, written only by Gfx_AddDrawCommand.
//
// Word order: flags, screen x, screen y, clip x1, y1, x2, y2, zoom x, zoom y, colour word,
// shape data (pointer), auxiliary word, next (pointer), effect words [5], second shape data
// (pointer).
struct DrawListEntry {
  uint32_t flags;
  int32_t x, y;                      // screen position of the hot spot
  int32_t clipX1, clipY1, clipX2, clipY2;
  int32_t zoomX, zoomY;              // 16.16
  uint32_t colour;
  const ShapeImage* shape;
  uint32_t aux;
  DrawListEntry* next;               // next entry of the same plane
  int32_t effect[5];
  const ShapeImage* shape2;
};

static_assert(offsetof(DrawCommand, flags) == 0);
static_assert(offsetof(DrawCommand, colour) == 40);
static_assert(offsetof(DrawCommand, aux) == 44);
static_assert(offsetof(DrawCommand, shape) == 48);
static_assert(offsetof(DrawListEntry, colour) == 36);
static_assert(offsetof(DrawListEntry, shape) == 40);
