#pragma once
// A plain per-pixel painter used as the oracle for the blitters and the renderer: it paints
// back to front with the same formulas, straight from shapes and spans, with no tables.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/resource/shape_image.h"

namespace qvref {

// ---- fixtures ----

struct RunSpec {
  int x, y;
  std::vector<uint16_t> px;
  std::vector<uint8_t> alpha;  // empty, or one byte per pixel
};

// An owned ShapeImage (8-byte aligned storage).
class ShapeBuf {
 public:
  ShapeBuf() = default;
  ShapeBuf(const std::vector<RunSpec>& runs, int width, int height, int hotX, int hotY);
  const ShapeImage* img() const { return reinterpret_cast<const ShapeImage*>(store_.data()); }

 private:
  std::vector<uint64_t> store_;
};

// Random shape: rows hotY-relative from -hotY .. height-hotY-1, a few runs per row.
ShapeBuf RandomShape(std::mt19937& rng, int width, int height, int hotX, int hotY, bool alpha,
                     bool is555, bool levelsInLowByte = false);

struct GlyphSheet {
  GlyphSheetHead head{};
  std::vector<uint8_t> data;
  const ShapeImage* asShape() const { return reinterpret_cast<const ShapeImage*>(&head); }
};
GlyphSheet RandomGlyphSheet(std::mt19937& rng, int glyphs, int width, int height);

uint16_t RandomPixel(std::mt19937& rng, bool is555);

// ---- pixel formulas ----

struct Fmt {
  bool is555;
};
uint16_t Level(const Fmt& f, int k, uint16_t p);
uint16_t Mix(const Fmt& f, int k, uint16_t x, uint16_t y);
uint16_t Half(const Fmt& f, uint16_t x, uint16_t y);
uint16_t Add(const Fmt& f, uint16_t x, uint16_t y);
uint16_t Sub(const Fmt& f, uint16_t x, uint16_t y);
uint16_t Diff(const Fmt& f, uint16_t x, uint16_t y);
int Luma(const Fmt& f, uint16_t p);

// One pixel of a span mode. `glyphV` is the 4-bit glyph value, `alpha` the alpha byte,
// `shade` the shade-map level at this pixel.
uint16_t Pixel(const Fmt& f, uint32_t mode, uint32_t colour, uint16_t s, uint16_t b, int alpha,
               int glyphV, int shade);

// ---- span-level painting ----

// Paints a row list (front first, ending at a sentinel) back to front into `row`.
// `fill` is the background fill word; `rowIsAligned` tells where 4-byte pairs start.
void PaintSpans(const Fmt& f, uint16_t* row, const RowSpan* head, int x1, int x2, uint32_t fill,
                const uint8_t* shadeRow, int originX);

// ---- entry-level painting ----

// Paints the queued draw list of the engine back to front into pixels/pitch, over the clip.
void PaintDrawList(const Fmt& f, uint16_t* pixels, int pitchPixels);

}  // namespace qvref
