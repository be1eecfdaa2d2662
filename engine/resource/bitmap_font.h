#pragma once
// Bitmap fonts: a double-byte file (the Big5 characters) and a single-byte file (ASCII with
// optional per-character widths) loaded as a pair, and the glyph loop that queues one glyph
// draw request per character through the shared request. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/platform/uninit_buffer.h"

#include "engine/draw/draw.h"

// One loaded .FNT file. The head is what the glyph renderer reads; the glyph table and the
// glyph data point into the file's bytes. A font file on disk is viewed where it lies, in the
// system's file cache: only the glyphs drawn are ever read in, and every client running shares
// them (the larger fonts are a megabyte each); one in an archive is read whole into `file`.
struct FontGlyphBlock {
  GlyphSheetHead head{};
  uint32_t glyphCount = 0;          // glyphs the data holds; numbers past it draw glyph 0
  const uint16_t* glyphTable = nullptr;
  uint32_t glyphTableEntries = 0;
  int32_t (*widths)[3] = nullptr;   // A, B + C, C (single-byte file with a width table): widthTable
  int32_t widthTable[256][3] = {};
  const uint8_t* bytes = nullptr;   // the file's `size` bytes: `view` or `file`
  uint32_t size = 0;
  const void* view = nullptr;       // the disk file's view, released with the block
  plat::UninitVector<uint8_t> file;  // read whole at once

  FontGlyphBlock() = default;
  FontGlyphBlock(const FontGlyphBlock&) = delete;
  FontGlyphBlock& operator=(const FontGlyphBlock&) = delete;
  ~FontGlyphBlock();
};

struct BitmapFont {
  FontGlyphBlock* doubleBlock = nullptr;
  const uint16_t* doubleTable = nullptr;
  FontGlyphBlock* singleBlock = nullptr;
  int32_t doubleAdvance = 0;
  int32_t singleAdvance = 0;
  int32_t singleYOffset = 0;
  const uint16_t* singleTable = nullptr;
};

// Font file layout.
inline constexpr int32_t kFontHeadBytes = 80;
inline constexpr uint32_t kFontSingleEntries = 256;
inline constexpr uint32_t kFontDoubleEntries = 32768;

// Text flags.
enum : uint32_t {
  kTextSingleOnly = 1u,
  kTextFixedWidth = 2u,
  kTextPairWidths = 8u,
  kTextSjis = 16u,
};

// The record, or (intptr_t)-1 on failure.
BitmapFont* Gfx_LoadFont(BitmapFont* record, const char* doubleFile, const char* singleFile);
void Gfx_FreeFont(BitmapFont* font);
void Gfx_FreeDefaultFonts();
int32_t Gfx_DrawText(BitmapFont* font, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                     uint32_t colour, int32_t extraAdvance, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                     int32_t clipY2);
int32_t Gfx_DrawTextGlyphs(BitmapFont* font, int32_t y, const char* text, int32_t extraAdvance);
// Told the text of each text call before its glyphs are queued (the entries queued from then to
// the next call are its glyphs), so a reader of the draw list can learn where a text came from
// (the probe names a text by its id in the text table). Null: none. The pointer is only compared,
// never kept past the frame: a caller's buffer may be gone by then.
using TextCallWatch = void (*)(const char* text);
void Gfx_SetTextCallWatch(TextCallWatch watch);
void Gfx_SetFixedWidthText(int on);
void Gfx_SetFontCellWidth(BitmapFont* font, int32_t w);
void Gfx_SetTextSingleByte(int on);
void Gfx_SetTextMode(int kind);
uint32_t Gfx_GetTextFlags();
int Gfx_IsSjisSingleByte(uint32_t byte);
int Gfx_IsSjisPair(uint32_t lead, uint32_t trail);
void Gfx_GetFontParts(const BitmapFont* font, FontGlyphBlock** doubleBlock, FontGlyphBlock** singleBlock,
                      int32_t (**widths)[3]);
int32_t Gfx_AddDiv4(int32_t a, int32_t b);
int32_t Gfx_AddDiv8(int32_t a, int32_t b);
int32_t Gfx_AddDiv16(int32_t a, int32_t b);
int32_t Gfx_AddDiv32(int32_t a, int32_t b);
int32_t Gfx_AddDiv64(int32_t a, int32_t b);
