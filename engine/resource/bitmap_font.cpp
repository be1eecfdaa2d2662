/*
 * Loads bitmap fonts from pack files and turns text into draw commands, one glyph at a time. A
 * font pairs a block for double-byte characters with one for single bytes; LoadBlock checks a
 * file's offsets and sizes once, so that drawing can index it without further file checks.
 * Gfx_DrawText fills the shared draw request and hands over to Gfx_DrawTextGlyphs, which moves the
 * request's x along as the pen and returns where it ends. The text flags are global and apply to
 * all fonts. Drawing needs both blocks loaded.
 */
#include "engine/resource/bitmap_font.h"

#include <cstring>
#include <new>

#include "engine/objects/frame_loop.h"
#include "engine/platform/platform.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/file_layer.h"

namespace {

constexpr uint32_t kMaxFontFile = 64u << 20;  // far above any real font
constexpr int32_t kMaxGlyphSide = 1024;

// Records lent to callers of Gfx_LoadFont that bring none of their own; g_defaultUsed tells which
// are taken.
BitmapFont g_defaults[2];
bool g_defaultUsed[2] = {false, false};
uint32_t g_textFlags = 0;
TextCallWatch g_textCallWatch = nullptr;

// Little-endian, read byte by byte, so the address needs no alignment. The cast keeps the top byte
// from being shifted into a sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Reads and checks one file; null on any fault (missing, wrong magic, short, or offsets and
// sizes that do not fit the file).
FontGlyphBlock* LoadBlock(const char* name, uint32_t tableEntries, bool single) {
  if (!name) return nullptr;
  PackFileHandle h = Pak_OpenFile(name, 0);
  if (h == -1) return nullptr;
  uint32_t size = Pak_GetFileSize(h);
  FontGlyphBlock* b = nullptr;
  if (size >= uint32_t(kFontHeadBytes) && size <= kMaxFontFile) {
    b = new (std::nothrow) FontGlyphBlock;
    if (b) {
      b->size = size;
      // A mapped view is preferred; without one the file is read into the block's own buffer.
      // Either way bytes points at the whole file, and the block must outlive every pointer taken
      // into it.
      b->view = Pak_MapFileView(h, size);
      if (b->view != nullptr) {
        b->bytes = static_cast<const uint8_t*>(b->view);
      } else {
        b->file.resize(size);
        b->bytes = b->file.data();
        if (Pak_ReadFile(h, b->file.data(), size) != static_cast<int32_t>(size)) {
          delete b;
          b = nullptr;
        }
      }
    }
  }
  Pak_CloseFile(h);
  if (!b) return nullptr;
  const uint8_t* f = b->bytes;
  auto fail = [&]() -> FontGlyphBlock* {
    delete b;
    return nullptr;
  };
  if (std::memcmp(f, "BRAN", 4) != 0) return fail();
  int32_t rowBytes = static_cast<int32_t>(U32(f + 60));
  int32_t width = static_cast<int32_t>(U32(f + 64));
  int32_t height = static_cast<int32_t>(U32(f + 68));
  uint32_t tableAt = U32(f + 72), dataAt = U32(f + 76);
  // The limit on rowBytes is tested before it is doubled, so the product cannot overflow. A row
  // may hold at most two pixels per byte: 8 bytes allow a width of up to 16.
  if (rowBytes <= 0 || width <= 0 || height <= 0 || rowBytes > kMaxGlyphSide || width > 2 * rowBytes ||
      height > kMaxGlyphSide)
    return fail();
  // The room is compared by subtracting and dividing, since adding a file-supplied offset to a
  // length could wrap. The table offset must be even because the entries are read as 16-bit
  // values.
  if (tableAt > size || (size - tableAt) / 2 < tableEntries || tableAt % 2 != 0 || dataAt > size) return fail();
  uint64_t cell = uint64_t(rowBytes) * uint64_t(height);
  std::memcpy(b->head.tag, "FONT", 4);
  b->head.value56 = static_cast<int32_t>(U32(f + 56));
  b->head.rowBytes = rowBytes;
  b->head.width = width;
  b->head.height = height;
  b->head.data = f + dataAt;
  b->head.widths = nullptr;
  // Only whole cells count: with 8 bytes per row and height 16 a cell is 128 bytes, so 1300 bytes
  // of data give 10 glyphs and the rest is ignored. Zero glyphs is accepted here and caught in
  // GlyphOf.
  b->glyphCount = static_cast<uint32_t>((size - dataAt) / cell);
  b->glyphTable = reinterpret_cast<const uint16_t*>(f + tableAt);
  b->glyphTableEntries = tableEntries;
  if (single && U32(f + 12) == 1 && U32(f + 44) != 0) {
    // The width table is 256 records of three 32-bit numbers, 3072 bytes, and must lie wholly
    // inside the file.
    uint32_t at = U32(f + 44);
    if (at % 4 != 0 || at > size || (size - at) / 12 < 256) return fail();
    // The file's bytes stay as they are (a view is read-only): the widths are taken out.
    std::memcpy(b->widthTable, f + at, sizeof b->widthTable);
    b->widths = b->widthTable;
    // Bounded so that advances cannot run away; real fonts use a few dozen pixels.
    auto clamp = [](int32_t v) { return v < -kMaxGlyphSide ? -kMaxGlyphSide : (v > kMaxGlyphSide ? kMaxGlyphSide : v); };
    for (int i = 0; i < 256; ++i) {
      for (int k = 0; k < 3; ++k) b->widths[i][k] = clamp(b->widths[i][k]);
      // Folds the third number into the second, so drawing adds one value before the glyph and one
      // after it: {1, 6, 2} becomes {1, 8, 2}, a glyph at x + 1 and the next pen position at x +
      // 9. Clamping comes first, which keeps the sum within 2048 either way.
      b->widths[i][1] += b->widths[i][2];
    }
    b->head.widths = reinterpret_cast<const uint8_t*>(b->widthTable);
  }
  return b;
}

// The glyph number to draw: numbers the data does not hold draw glyph 0, the missing glyph.
bool GlyphOf(const FontGlyphBlock* b, uint32_t index, uint32_t* glyph) {
  if (!b || index >= b->glyphTableEntries) return false;
  uint16_t g;
  std::memcpy(&g, b->glyphTable + index, 2);
  if (g >= b->glyphCount) g = 0;
  // Still out of range after falling back to glyph 0 means the block has no glyphs at all, so
  // there is nothing to draw.
  if (g >= b->glyphCount) return false;
  *glyph = g;
  return true;
}

// With kDrawFlag80000 the glyph is queued twice: first one pixel right and down in the upper 16
// bits of the colour, then in place with the full colour and the flag off. Position, colour and
// flag are put back because the caller goes on using the same request for the next glyph.
void QueueGlyph(DrawCommand& rq) {
  if (rq.flags & kDrawFlag80000) {
    int32_t x = rq.x, y = rq.y;
    uint32_t colour = rq.colour;
    rq.x = x + 1;
    rq.y = y + 1;
    rq.colour = colour >> 16;
    Gfx_AddDrawCommand(&rq);
    rq.x = x;
    rq.y = y;
    rq.colour = colour;
    rq.flags &= ~kDrawFlag80000;
    Gfx_AddDrawCommand(&rq);
    rq.flags |= kDrawFlag80000;
    return;
  }
  Gfx_AddDrawCommand(&rq);
}

// Adds a / k, rounded to nearest, to b: a = 10, b = 5, k = 4 gives 5 + 12 / 4 = 8. The rounded sum
// is cut to eight bits before the division, so a = 254 with k = 4 wraps to 0 and adds nothing.
int32_t AddDiv(int32_t a, int32_t b, int32_t k) { return b + ((a + k / 2) & 0xFF) / k; }

}  // namespace

// The size must still be the one the view was mapped with.
FontGlyphBlock::~FontGlyphBlock() { Plat_UnmapFileView(view, size); }

// Failure is the pointer value -1, not null, so callers must compare against that. A null record
// asks for a free default one.
BitmapFont* Gfx_LoadFont(BitmapFont* record, const char* doubleFile, const char* singleFile) {
  BitmapFont* const kFailed = reinterpret_cast<BitmapFont*>(intptr_t(-1));
  int slot = -1;
  if (!record) {
    for (int i = 0; i < 2 && slot < 0; ++i)
      if (!g_defaultUsed[i]) slot = i;
    if (slot < 0) return kFailed;
    record = &g_defaults[slot];
  } else {
    // The old blocks are deleted before the new files are opened, so a failed reload does not
    // bring the former font back. It also means that a record passed in must have been
    // initialised.
    Gfx_FreeFont(record);
    Obj_NoteShapeArenaReset();
    // Freeing released a default record's slot; the reload takes it again.
    for (int i = 0; i < 2; ++i)
      if (record == &g_defaults[i]) g_defaultUsed[i] = true;
  }
  FontGlyphBlock* d = LoadBlock(doubleFile, kFontDoubleEntries, false);
  if (!d) return kFailed;
  // The slot is taken only now, so a missing double-byte file leaves it free for the next call.
  if (slot >= 0) g_defaultUsed[slot] = true;
  record->doubleBlock = d;
  record->doubleTable = d->glyphTable;
  record->doubleAdvance = d->head.width;
  record->singleAdvance = d->head.width / 2;
  record->singleYOffset = 0;
  FontGlyphBlock* s = LoadBlock(singleFile, kFontSingleEntries, true);
  // The record keeps its double-byte block here, but Gfx_DrawTextGlyphs draws nothing from it
  // while the other is absent; Gfx_FreeFont releases it.
  if (!s) return kFailed;
  record->singleBlock = s;
  record->singleTable = s->glyphTable;
  return record;
}

void Gfx_FreeFont(BitmapFont* font) {
  if (!font) return;
  delete font->doubleBlock;
  delete font->singleBlock;
  *font = BitmapFont{};
  // Resetting the record above makes a second call harmless; a default record also becomes
  // available to Gfx_LoadFont again.
  for (int i = 0; i < 2; ++i)
    if (font == &g_defaults[i]) g_defaultUsed[i] = false;
}

void Gfx_FreeDefaultFonts() {
  for (auto& f : g_defaults) Gfx_FreeFont(&f);
}

int32_t Gfx_DrawText(BitmapFont* font, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                     uint32_t colour, int32_t extraAdvance, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                     int32_t clipY2) {
  DrawCommand& rq = *Gfx_GetSharedRequest();
  // Of the caller's flags only these two get through; the others are dropped.
  rq.flags = (flags & (kDrawOwnClip | kDrawFlag80000)) | kDrawGlyphAA | kDrawFlag8000;
  rq.x = x;
  rq.plane = plane;
  rq.colour = colour;
  rq.clipX1 = clipX1;
  rq.clipY1 = clipY1;
  rq.clipX2 = clipX2;
  rq.clipY2 = clipY2;
  return Gfx_DrawTextGlyphs(font, y, text, extraAdvance);
}

int32_t Gfx_DrawTextGlyphs(BitmapFont* font, int32_t y, const char* text, int32_t extraAdvance) {
  DrawCommand& rq = *Gfx_GetSharedRequest();
  if (!font || !text || !font->doubleBlock || !font->singleBlock) return rq.x;
  if (g_textCallWatch) g_textCallWatch(text);
  // A null w selects the fixed advances, either by flag or because the font file had no widths.
  int32_t (*w)[3] = (g_textFlags & kTextFixedWidth) ? nullptr : font->singleBlock->widths;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    // Without Shift-JIS mode, bytes from 129 up begin a pair. A lead byte right before the
    // terminator is taken as single, or the step of two bytes would jump over the end of the
    // string.
    uint32_t c = *p;
    bool single = (g_textFlags & kTextSingleOnly) || (!(g_textFlags & kTextSjis) && c < 129) ||
                  ((g_textFlags & kTextSjis) && Gfx_IsSjisSingleByte(c)) || p[1] == 0;
    uint32_t glyph = 0;
    if (single) {
      if (w) rq.x += w[c][0];
      // Blanks, tabs and characters without a glyph still move the pen below.
      if (c != ' ' && c != '\t' && GlyphOf(font->singleBlock, c, &glyph)) {
        rq.aux = glyph;
        rq.shape = reinterpret_cast<const ShapeImage*>(&font->singleBlock->head);
        int32_t saved = rq.y;
        rq.y = y + font->singleYOffset;
        QueueGlyph(rq);
        rq.y = saved;
      }
      rq.x += extraAdvance + (w ? w[c][1] : font->singleAdvance);
      ++p;
      continue;
    }
    uint32_t t = p[1];
    rq.y = y;
    // Pairs are numbered from 0x8000: bytes 0x88 0x9F give 0x889F - 0x8000 = 0x089F.
    if (GlyphOf(font->doubleBlock, ((c << 8) | t) - 0x8000u, &glyph)) {
      rq.aux = glyph;
      rq.shape = reinterpret_cast<const ShapeImage*>(&font->doubleBlock->head);
      QueueGlyph(rq);
    }
    // A pair gets the extra advance twice, like two single characters: a 16-wide cell with 1 extra
    // moves 18, as do two 8-wide ones. With pair widths, each byte is looked up in the single-byte
    // table instead.
    if ((g_textFlags & kTextPairWidths) && w)
      rq.x += w[c][0] + w[c][1] + extraAdvance + w[t][0] + w[t][1] + extraAdvance;
    else
      rq.x += 2 * extraAdvance + font->doubleAdvance;
    p += 2;
  }
  return rq.x;
}

void Gfx_SetTextCallWatch(TextCallWatch watch) { g_textCallWatch = watch; }

void Gfx_SetFixedWidthText(int on) {
  if (on) g_textFlags |= kTextFixedWidth;
  else g_textFlags &= ~kTextFixedWidth;
}

void Gfx_SetFontCellWidth(BitmapFont* font, int32_t w) {
  // Fixed width is switched on for all fonts, even when font is null, because otherwise a width
  // table would override the new cell. An odd w rounds down for single bytes: 15 gives 7.
  g_textFlags |= kTextFixedWidth;
  if (!font) return;
  font->doubleAdvance = w;
  font->singleAdvance = w / 2;
}

void Gfx_SetTextSingleByte(int on) {
  // Bits 0 and 2 are cleared first, and only bit 0 of the argument counts, so passing 2 turns the
  // mode off.
  g_textFlags &= ~5u;
  if (on & 1) g_textFlags |= kTextSingleOnly;
}

void Gfx_SetTextMode(int kind) {
  // Every flag is replaced, pair widths included; a kind outside 1 to 5 leaves them all off.
  g_textFlags = 0;
  if (kind == 1 || kind == 2) g_textFlags = kTextFixedWidth;
  else if (kind == 3) g_textFlags = kTextFixedWidth | kTextSjis;
  else if (kind == 4 || kind == 5) g_textFlags = kTextSingleOnly;
}

uint32_t Gfx_GetTextFlags() { return g_textFlags; }

// In Shift-JIS these are ASCII and the half-width katakana; 0x80 and 0xA0 fall outside both
// ranges.
int Gfx_IsSjisSingleByte(uint32_t byte) { return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF); }
int Gfx_IsSjisPair(uint32_t lead, uint32_t trail) {
  bool l = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  bool t = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
  return l && t;
}

void Gfx_GetFontParts(const BitmapFont* font, FontGlyphBlock** doubleBlock, FontGlyphBlock** singleBlock,
                      int32_t (**widths)[3]) {
  // The pointers handed out still belong to the font and end with Gfx_FreeFont or a reload. A null
  // font gives nulls.
  if (doubleBlock) *doubleBlock = font ? font->doubleBlock : nullptr;
  if (singleBlock) *singleBlock = font ? font->singleBlock : nullptr;
  if (widths) *widths = font && font->singleBlock ? font->singleBlock->widths : nullptr;
}

int32_t Gfx_AddDiv4(int32_t a, int32_t b) { return AddDiv(a, b, 4); }
int32_t Gfx_AddDiv8(int32_t a, int32_t b) { return AddDiv(a, b, 8); }
int32_t Gfx_AddDiv16(int32_t a, int32_t b) { return AddDiv(a, b, 16); }
int32_t Gfx_AddDiv32(int32_t a, int32_t b) { return AddDiv(a, b, 32); }
int32_t Gfx_AddDiv64(int32_t a, int32_t b) { return AddDiv(a, b, 64); }
