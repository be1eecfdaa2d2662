/*
 * Lays out, measures and draws Big5 text on a grid of fixed cells, where one byte takes one cell,
 * so widths need no font data. Text_Render cuts a text at its codes and line breaks and hands each
 * piece to a draw callback, by default Text_DrawSegment, which passes it to the engine. The pieces
 * share the current colour in g_current, and Text_MeasureWidth leaves its line count in
 * g_lineCounter for its callers. Fonts come from g_fonts, filled by Text_LoadFonts and renewed by
 * Text_ReloadFonts after a variant change; without a font Text_DrawSegment draws nothing.
 */
#include "client/tables/text_layout.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/tables/game_hooks.h"
#include "engine/draw/draw.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/frame_loop.h"
#include "engine/platform/errors.h"
#include "engine/platform/platform.h"
#include "engine/resource/bitmap_font.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// cell is the width of one byte, so a double-byte character is two cells wide. line is the height
// Text_Render steps by, pitch the one Text_MeasureBox uses.
struct ClassInfo {
  int32_t cell, line, pitch;
  const char* dbl;
  const char* asc;
  bool variants;
};
const ClassInfo kClasses[kTextClasses] = {
    {10, 20, 21, "DATA\\FONT20-00.FNT", "DATA\\FONTASC20-00.FNT", true},
    {8, 16, 17, "DATA\\FONT16-00.FNT", "DATA\\FONTASC16-00.FNT", true},
    {6, 12, 13, "DATA\\FONT12.FNT", "DATA\\FONTASC12.FNT", false},
    {18, 36, 37, "DATA\\FONT36-00.FNT", "DATA\\FONTASC36-00.FNT", true},
    {24, 48, 49, "DATA\\FONT48-00.FNT", "DATA\\FONTASC48-00.FNT", true},
};

// Pairs of 5-6-5 colours: the first goes into the low half of the packed value, the second into
// the high half.
const uint16_t kPalette[10][2] = {
    {0x738E, 0x4A49}, {0xFFFF, 0x2965}, {0xFA8A, 0x2800}, {0x37E6, 0x0160}, {0xF51E, 0x1803},
    {0xFFEF, 0x2960}, {0xF6D3, 0x2961}, {0x5FFF, 0x0002}, {0x9D1F, 0x0004}, {0x0000, 0x2965},
};
// Text_Render takes these as they are, so a brightness level does not darken them as it does the
// digit colours.
const uint32_t kFixedColours[4] = {0x0008001Fu, 0x4000F800u, 0x020007E0u, 0x020406F0u};  // @B..@E

BitmapFont* g_fonts[kTextClasses] = {};
// Records for classes 2 to 4; classes 0 and 1 are first loaded with a null record instead.
BitmapFont g_presets[kTextClasses];
int32_t g_variants[2] = {1, 1};
// The variants at the last load; Text_ReloadFonts compares g_variants with them to see which class
// needs its files again.
int32_t g_loadedVariants[2] = {1, 1};
uint32_t g_current = 0;
std::vector<char> g_segment;  // segments are copied here; the caller's text stays as it is

// A class out of range becomes class 1, which keeps the table lookups in bounds.
inline int32_t ClassIndex(int32_t cls) { return cls >= 0 && cls < kTextClasses ? cls : 1; }
// The range is wider than the set of colours: "@A" is also taken as a code and brings the base
// colour back. p[1] is read only after an '@', so at worst it is the terminator.
inline bool IsCode(const unsigned char* p) { return p[0] == '@' && p[1] >= '0' && p[1] <= 'O'; }

uint32_t PaletteAt(int32_t i, int32_t level) {
  return uint32_t(Text_ScaleColour(kPalette[i][0], level)) | (uint32_t(Text_ScaleColour(kPalette[i][1], level)) << 16);
}

int32_t ByteLength(const char* t) { return t ? static_cast<int32_t>(std::strlen(t)) : 0; }

// Cells of the first line (to its end or "#"), as the line counter of centring reads them.
int32_t LineCells(const unsigned char* p) {
  int32_t n = 0;
  while (*p && *p != '#') {
    if (IsCode(p)) {
      p += 2;
    } else if (*p >= 0x81) {
      n += 2;
      p += p[1] ? 2 : 1;
    } else {
      ++n;
      ++p;
    }
  }
  return n;
}

// Overwritten by each Text_MeasureWidth call, so it must be read before the next measurement.
int32_t g_lineCounter = 1;

}  // namespace

int32_t Text_CellWidth(int32_t cls) { return kClasses[ClassIndex(cls)].cell; }
int32_t Text_LineHeight(int32_t cls) { return kClasses[ClassIndex(cls)].line; }
int32_t Text_LinePitch(int32_t cls) { return kClasses[ClassIndex(cls)].pitch; }
uint32_t Text_GetCurrentColour() { return g_current; }
BitmapFont* Text_GetFont(int32_t cls) { return g_fonts[ClassIndex(cls)]; }
void Text_SetFont(int32_t cls, BitmapFont* font) { g_fonts[ClassIndex(cls)] = font; }

// A kind not listed gives 0, which makes Text_DrawSegment skip the engine call.
uint32_t Text_EngineFlagsOfKind(uint32_t kind) {
  switch (kind) {
    case 0: return 0x1800000u;
    case 1: return 0x1880000u;
    case 5: return 0x21880000u;
    case 7: return 0x1080000u;
    case 9: return 0x21080000u;
    default: return 0;
  }
}

// Subtracts the same amount from each channel instead of multiplying, so dark channels reach zero
// first. Green has twice the range and loses twice as much. 0xFFFF at level 8 has k = 8 and leaves
// 15, 31, 15, which is 0x7BEF; at level 0 every colour becomes black.
uint16_t Text_ScaleColour(uint16_t c, int32_t level) {
  if (level >= 16) return c;
  if (level < 0) level = 0;
  int32_t k = 16 - level;
  int32_t r = ((c >> 11) & 31) - 2 * k, g = ((c >> 5) & 63) - 4 * k, b = (c & 31) - 2 * k;
  if (r < 0) r = 0;
  if (g < 0) g = 0;
  if (b < 0) b = 0;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// A colour of 0 to 9 is a palette index. A larger value whose low half is still 0 to 9, such as
// 0x00050003, takes entry 1; anything else is already a packed pair. Both halves are darkened
// separately.
uint32_t Text_ColourAtLevel(uint32_t colour, uint32_t, int32_t level) {
  uint32_t pair;
  if (colour <= 9) pair = uint32_t(kPalette[colour][0]) | (uint32_t(kPalette[colour][1]) << 16);
  else if ((colour & 0xFFFF) <= 9) pair = uint32_t(kPalette[1][0]) | (uint32_t(kPalette[1][1]) << 16);
  else pair = colour;
  return uint32_t(Text_ScaleColour(static_cast<uint16_t>(pair), level)) |
         (uint32_t(Text_ScaleColour(static_cast<uint16_t>(pair >> 16), level)) << 16);
}

int32_t Text_CountLineCells(const char* text) {
  return text ? LineCells(reinterpret_cast<const unsigned char*>(text)) : 0;
}

// Counts across the whole text, where LineCells stops at the first '#'. The '#' takes no cell, nor
// does an '@' with the byte after it: "@1AB#C" gives 3 here and 2 in LineCells.
int32_t Text_CountCells(const char* text) {
  if (!text) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int32_t n = 0;
  while (*p) {
    if (*p >= 0x81) {
      n += 2;
      p += p[1] ? 2 : 1;
    } else if (*p == '@') {
      p += p[1] ? 2 : 1;
    } else {
      if (*p != '#') ++n;
      ++p;
    }
  }
  return n;
}

// The colour is not a parameter: it is read from g_current, so the caller has to set that before
// each call.
intptr_t Text_DrawSegment(BitmapFont* font, int32_t x, int32_t y, const char* segment, int32_t plane,
                          int32_t extraAdvance, const int32_t clip[4], uint32_t kind, int32_t level) {
  if (!segment || !*segment || level == 0 || !font) return 0;
  uint32_t flags = Text_EngineFlagsOfKind(kind);
  if (!flags) return 0;
  return Gfx_DrawText(font, flags, x, y, segment, plane, g_current, extraAdvance, clip[0], clip[1], clip[2], clip[3]);
}

intptr_t Text_Render(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                     uint32_t spacing, const int32_t clip[4], uint32_t colour, int32_t boxWidth, int centred,
                     int32_t level, TextDrawFn draw) {
  if (!text) return 0;
  if (!draw) draw = Text_DrawSegment;
  const int32_t ci = ClassIndex(cls);
  BitmapFont* font = g_fonts[ci];
  // The high half of spacing is a signed extra advance per cell, the low half a line gap. In class
  // 1, 0x00020004 gives an advance of 8 + 2 = 10 and a line step of 16 + 4 = 20.
  int32_t extra = static_cast<int16_t>(spacing >> 16);
  if (extra < 0) extra = 0;
  const int32_t gap = static_cast<int32_t>(spacing & 0xFFFF);
  const int32_t advance = kClasses[ci].cell + extra;
  const int32_t pitch = kClasses[ci].line + gap;
  if (level < 0) level = 0;
  if (level > 16) level = 16;
  const uint32_t base = Text_ColourAtLevel(colour, flags, level);
  g_current = base;
  const bool keepColour = flags & kTextCodesKeepColour;
  const bool raw = flags & kTextRaw;
  const bool removed = flags & kTextCodesRemoved;
  const bool hashDrawn = flags & kTextHashDrawn;
  const uint32_t kind = flags & 0x0FFFFFFFu;

  const auto* start = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* p = start;
  int32_t lineOffset = 0;
  if (centred) {
    while (*p == ' ') ++p;
    const char* rest = reinterpret_cast<const char*>(p);
    // The count must match what will stand on the first line: every byte when raw, the whole text
    // when breaks are removed and it runs on, otherwise only the part before '#'. Four letters in
    // class 1 and a box of 200 give an offset of (200 - 32) / 2 = 84.
    int32_t count = raw ? ByteLength(rest) : removed ? Text_CountCells(rest) : Text_CountLineCells(rest);
    lineOffset = (boxWidth - count * advance - extra) / 2;
  }
  intptr_t result = 0;
  const unsigned char* segStart = p;
  intptr_t codeBytes = 0;  // code bytes seen on the line, as a position offset from `start`
  // Taken after the leading spaces are skipped, so a centred line starts at cell 0 with its first
  // visible character.
  intptr_t lineBase = p - start;
  auto drawSegment = [&](const unsigned char* end) {
    size_t n = static_cast<size_t>(end - segStart);
    g_segment.assign(reinterpret_cast<const char*>(segStart), reinterpret_cast<const char*>(segStart) + n);
    g_segment.push_back('\0');
    // Bytes and cells agree once code bytes are taken off. In "AB@1CD" the second segment starts
    // at byte 4, less 2 code bytes, so it is drawn at cell 2, right behind "AB".
    intptr_t cells = (segStart - start) - lineBase - codeBytes;
    int32_t sx = x + static_cast<int32_t>(cells) * advance + (centred ? lineOffset : 0);
    // Each segment overwrites the result, so the caller gets the answer of the last one.
    result = draw(font, sx, y, g_segment.data(), plane, extra, clip, kind, level);
  };

  if (!raw || removed) {
    while (*p) {
      if (*p >= 0x81) {
        // Both bytes go together because a Big5 trail byte can be 0x40, which is '@' and would
        // otherwise be read as the start of a code.
        p += p[1] ? 2 : 1;
      } else if (IsCode(p)) {
        // The text before the code has to go out first, while g_current still holds its colour.
        drawSegment(p);
        unsigned char code = p[1];
        if (!keepColour && !removed) {
          if (code >= '0' && code <= '9') g_current = PaletteAt(code - '0', level);
          else if (code >= 'B' && code <= 'E') g_current = kFixedColours[code - 'B'];
          else g_current = base;
        }
        p += 2;
        // Spaces after a code are not drawn when centring, but they keep their cells: only the
        // code's own two bytes take no room.
        if (centred && !removed)
          while (*p == ' ') ++p;
        codeBytes += 2;
        segStart = p;
      } else if (*p == '#' && !hashDrawn) {
        drawSegment(p);
        ++p;
        if (centred) {
          while (*p == ' ') ++p;
          lineOffset = (boxWidth - LineCells(p) * advance - extra) / 2;
        }
        if (!removed) {
          // Positions on the new line count from here. The colour is left alone, so a code stays
          // in force across line breaks.
          lineBase = p - start;
          codeBytes = 0;
          y += pitch;
        } else {
          // The text runs on in the same line, so the dropped '#' counts as a code byte and leaves
          // no empty cell.
          codeBytes += 1;
        }
        segStart = p;
      } else {
        ++p;
      }
    }
  } else {
    p += std::strlen(reinterpret_cast<const char*>(p));
  }
  // Draws what follows the last code or break; for a text with neither, this is the only draw.
  drawSegment(p);
  return result;
}

intptr_t Text_Draw(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                   uint32_t spacing, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
  const int32_t clip[4] = {l, t, r, b};
  return Text_Render(cls, flags, x, y, text, plane, spacing, clip, colour, 0, 0, 16, Text_DrawSegment);
}
intptr_t Text_DrawCentered(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                           uint32_t spacing, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour,
                           int32_t boxWidth) {
  const int32_t clip[4] = {l, t, r, b};
  return Text_Render(cls, flags, x, y, text, plane, spacing, clip, colour, boxWidth, 1, 16, Text_DrawSegment);
}
intptr_t Text_DrawFaded(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                        uint32_t spacing, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour, int32_t level) {
  const int32_t clip[4] = {l, t, r, b};
  return Text_Render(cls, flags, x, y, text, plane, spacing, clip, colour, 0, 0, level, Text_DrawSegment);
}
intptr_t Text_DrawCenteredFaded(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text,
                                int32_t plane, uint32_t spacing, int32_t l, int32_t t, int32_t r, int32_t b,
                                uint32_t colour, int32_t boxWidth, int32_t level) {
  const int32_t clip[4] = {l, t, r, b};
  return Text_Render(cls, flags, x, y, text, plane, spacing, clip, colour, boxWidth, 1, level, Text_DrawSegment);
}
// Every byte counts as one cell, those of codes too. Five digits in class 1 with rightX 300 start
// at 260. The wide clip rectangle stands in for no clipping.
intptr_t Text_DrawRight(int32_t cls, uint32_t flags, int32_t rightX, int32_t y, int32_t plane, const char* text,
                        uint32_t colour) {
  if (!text || !*text) return 0;
  return Text_Draw(cls, flags, rightX - Text_CellWidth(cls) * ByteLength(text), y, text, plane, 0, 0, 0, 300000,
                   300000, colour);
}

// Finds the widest line and counts the lines on the way. "AB#CDE#" in class 1 has lines of 2 and 3
// cells, so the answer is 24 with g_lineCounter at 2. The counter is reset first, so the early
// returns leave it at 1.
int32_t Text_MeasureWidth(const char* text, int32_t cls, int fixed) {
  g_lineCounter = 1;
  if (!text || !*text) return 0;
  if (fixed) return Text_CellWidth(cls) * ByteLength(text);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int32_t widest = 0, lines = 0;
  for (;;) {
    int32_t n = LineCells(p);
    if (n > widest) widest = n;
    ++lines;
    while (*p && *p != '#') {
      if (IsCode(p)) p += 2;
      else if (*p >= 0x81) p += p[1] ? 2 : 1;
      else ++p;
    }
    if (!*p || !p[1]) break;  // a final "#" starts no line
    ++p;
  }
  g_lineCounter = lines;
  return widest * Text_CellWidth(cls);
}

int32_t Text_MeasureLines(const char* text, int32_t cls, int fixed, int32_t* lines) {
  int32_t w = Text_MeasureWidth(text, cls, fixed);
  // A width of 0 reports no lines, although g_lineCounter is 1 then.
  if (lines) *lines = w ? g_lineCounter : 0;
  return w;
}

void Text_MeasureBox(const char* text, int32_t cls, int fixed, int32_t gap, int32_t* width, int32_t* height) {
  int32_t w = Text_MeasureWidth(text, cls, fixed);
  if (width) *width = w;
  // Uses the counter just set by the measurement above. Two lines in class 0 with a gap of 2 make
  // 2 * (2 + 21) = 46; an empty text still gets the height of one line.
  if (height) *height = g_lineCounter * (gap + Text_LinePitch(cls));
}

int32_t Text_CharsWidth(int32_t cls, int32_t n, const char*) { return n * Text_CellWidth(cls); }

// Answers bytes, not characters, and stops before a pair that fits only by half: in class 1 a
// width of 20 holds a letter (8) but not the pair after it (24), so the answer is 1. Codes and '#'
// cost cells like other bytes.
int32_t Text_FitChars(const char* text, int32_t cls, int32_t width) {
  if (!text) return 0;
  const int32_t cell = Text_CellWidth(cls);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int32_t used = 0, bytes = 0;
  while (p[bytes]) {
    bool pair = p[bytes] >= 0x81 && p[bytes + 1];
    int32_t cost = pair ? 2 * cell : cell;
    if (used + cost > width) break;
    used += cost;
    bytes += pair ? 2 : 1;
  }
  return bytes;
}

// Box and text are halved separately: x 10, box 100 and three letters in class 1 give 10 + 50 - 12
// = 48.
int32_t Text_CenterX(int32_t x, const char* text, int32_t cls, int32_t boxWidth, int fixed) {
  int32_t count = fixed ? ByteLength(text) : Text_CountLineCells(text);
  return x + boxWidth / 2 - count * Text_CellWidth(cls) / 2;
}

int32_t Text_CenterY(int32_t y, const char* text, int32_t cls, int32_t boxHeight, int32_t gap) {
  int32_t lines = 1;
  // A plain byte search is enough, as '#' (0x23) lies below the Big5 trail bytes. A final '#' adds
  // a line here, unlike in Text_MeasureWidth.
  for (const char* p = text; p && *p; ++p)
    if (*p == '#') ++lines;
  return y + (boxHeight - gap * (lines - 1) - lines * Text_LineHeight(cls)) / 2;
}

int Text_IsGlyphMissing(int32_t cls, uint32_t character) {
  BitmapFont* f = g_fonts[ClassIndex(cls)];
  if (!f || !f->doubleBlock || !f->doubleTable) return 1;
  // A code below 0x8000 wraps to a huge unsigned index, which the bound check below then turns
  // away.
  uint32_t index = (character & 0xFFFF) - 0x8000u;
  if (index >= f->doubleBlock->glyphTableEntries) return 1;
  uint16_t g;
  std::memcpy(&g, f->doubleTable + index, 2);
  // Table values 0 and 1 both count as no glyph.
  return g <= 1 ? 1 : 0;
}

// Bit 1 removes codes, bit 2 cuts the text at the first '#', and 0 means both: "@1AB#CD" becomes
// "AB". The write position never passes the read position, so it works in place.
void Text_StripCodes(char* text, uint32_t flags) {
  if (!text) return;
  if (flags == 0) flags = 3;
  auto* r = reinterpret_cast<unsigned char*>(text);
  unsigned char* w = r;
  while (*r) {
    if (*r >= 0x81 && r[1]) {
      *w++ = *r++;
      *w++ = *r++;
    } else if ((flags & 1) && IsCode(r)) {
      r += 2;
    } else if ((flags & 2) && *r == '#') {
      break;
    } else {
      *w++ = *r++;
    }
  }
  *w = 0;
}

// Draws one shape per byte. A character outside the series, or one whose shape is null, draws
// nothing but still advances x, so the columns stay aligned.
int32_t Text_DrawSpriteString(int32_t firstShape, int32_t count, int32_t firstChar, int32_t x, int32_t y,
                              int32_t advance, int32_t plane, const char* text, uint32_t flags, uint32_t effect) {
  if (!text) return 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    int32_t c = *p;
    if (c >= firstChar && c - firstChar < count) {
      DrawCommand rq;
      rq.flags = flags;
      rq.x = x;
      rq.y = y;
      rq.plane = plane;
      rq.colour = effect;
      rq.shape = Shape_GetData(Shape_SeriesMember(firstShape, c - firstChar));
      if (rq.shape) Gfx_AddDrawCommand(&rq);
    }
    x += advance;
  }
  return 0;
}

int32_t Text_DrawSpriteStringRight(int32_t firstShape, int32_t count, int32_t firstChar, int32_t x, int32_t y,
                                   int32_t advance, int32_t plane, const char* text, uint32_t flags,
                                   uint32_t effect) {
  if (!text || !*text) return 0;
  return Text_DrawSpriteString(firstShape, count, firstChar, x - advance * ByteLength(text), y, advance, plane, text,
                               flags, effect);
}

// ---- font files ----

int32_t Text_GetFontVariant(int32_t which) { return g_variants[which == 0 ? 0 : 1]; }
void Text_SetFontVariant(int32_t which, int32_t variant) { g_variants[which == 0 ? 0 : 1] = variant; }

namespace {
bool FileExists(const char* name) {
  std::string path = Plat_ResolvePath(name);
  PackFileHandle h = Pak_OpenFile(path.c_str(), 0);
  if (h == -1) return false;
  Pak_CloseFile(h);
  return true;
}
}  // namespace

// Only classes 0 and 1 have their number replaced: variant 2 of class 0 gives FONT20-02.FNT. Other
// classes keep the table's name.
const char* Text_FontFileName(int32_t cls, int32_t variant, int ascii, char* out, int32_t outSize) {
  if (!out || outSize < 32) return nullptr;
  const ClassInfo& c = kClasses[ClassIndex(cls)];
  std::snprintf(out, size_t(outSize), "%s", ascii ? c.asc : c.dbl);
  if (ClassIndex(cls) > 1) return out;
  if (variant < 0) variant = 0;
  if (variant > 3) variant = 3;
  char* digits = std::strstr(out, "-00");
  if (!digits) return out;
  digits[1] = '0';
  digits[2] = static_cast<char>('0' + variant);
  // Falls back to variant 0 when the chosen file cannot be opened; the name of variant 0 itself is
  // not checked.
  if (variant != 0 && !FileExists(out)) digits[2] = '0';
  return out;
}

namespace {
bool LoadClass(int32_t cls, BitmapFont* record) {
  char dbl[64], asc[64];
  Text_FontFileName(cls, cls == 0 ? g_variants[0] : g_variants[1], 0, dbl, sizeof dbl);
  Text_FontFileName(cls, cls == 0 ? g_variants[0] : g_variants[1], 1, asc, sizeof asc);
  std::string dPath = Plat_ResolvePath(dbl);
  std::string aPath = Plat_ResolvePath(asc);
  BitmapFont* f = Gfx_LoadFont(record, dPath.c_str(), aPath.c_str());
  // Failure is signalled by a pointer of -1, not null; g_fonts then keeps its previous entry.
  if (f == reinterpret_cast<BitmapFont*>(intptr_t(-1))) return false;
  g_fonts[cls] = f;
  return true;
}
}  // namespace

void Text_LoadFonts() {
  g_loadedVariants[0] = g_variants[0];
  g_loadedVariants[1] = g_variants[1];
  for (int32_t cls : {1, 0, 3, 4, 2}) {
    if (!LoadClass(cls, cls <= 1 ? nullptr : &g_presets[cls])) {
      const char* text = g_GameHooks.errorMessage(205);
      Plat_FatalError(text && *text ? text : "font files cannot be loaded");
      return;
    }
  }
}

void Text_ReloadFonts() {
  for (int32_t cls : {0, 1}) {
    // The existing font is passed as the record to load into; a class with no font yet is passed
    // over.
    if (g_variants[cls] != g_loadedVariants[cls] && g_fonts[cls]) LoadClass(cls, g_fonts[cls]);
  }
  Plat_SetFrameRate(60);
  g_loadedVariants[0] = g_variants[0];
  g_loadedVariants[1] = g_variants[1];
}

namespace {
// The edit boxes' name check asks the name font (class 1) for its glyphs; installed as soon as
// the text layer is part of the program.
[[maybe_unused]] const bool g_glyphCheckInstalled = [] {
  // Runs during static initialisation, before any font is loaded. The check looks up g_fonts on
  // each call, so it sees fonts loaded later; until then it reports every character as missing.
  Obj_SetGlyphCheck([](uint32_t character) { return Text_IsGlyphMissing(1, character); });
  return true;
}();
}  // namespace
