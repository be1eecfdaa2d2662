/*
 * Declares text drawing, measuring and font selection by class number. The drawing functions all
 * come down to Text_Render, which differs for them only in centring, brightness level and clip
 * rectangle. Measuring depends on the class alone and works before Text_LoadFonts, while the
 * standard drawing needs a loaded font.
 */
#pragma once
// The client's text layer: five font size classes with fixed cells, inline colour codes
// ("@0".."@9", "@B".."@E") and "#" line breaks, brightness fading, centring and right
// alignment, sprite-font strings, and the font files with their selectable variants.
// Texts are Big5: a byte of 0x81 or more starts a two-cell character. The caller's text is
// never written to. Main thread only.

#include <cstdint>

struct BitmapFont;

inline constexpr int32_t kTextClasses = 5;
// This and the next three occupy the top four bits of flags; the bits below them are the kind for
// Text_EngineFlagsOfKind. Here codes are still cut out, but the colour stays the same.
inline constexpr uint32_t kTextCodesKeepColour = 0x80000000u;
// The whole text goes out as one segment with codes and '#' in it, unless kTextCodesRemoved is
// also set.
inline constexpr uint32_t kTextRaw = 0x40000000u;
// Codes and '#' are dropped without effect: no colour change and no new line.
inline constexpr uint32_t kTextCodesRemoved = 0x20000000u;
// '#' is drawn as a character instead of ending the line.
inline constexpr uint32_t kTextHashDrawn = 0x10000000u;

using TextDrawFn = intptr_t (*)(BitmapFont* font, int32_t x, int32_t y, const char* segment, int32_t plane,
                                int32_t extraAdvance, const int32_t clip[4], uint32_t kind, int32_t level);

int32_t Text_CellWidth(int32_t cls);
int32_t Text_LineHeight(int32_t cls);
int32_t Text_LinePitch(int32_t cls);
uint32_t Text_EngineFlagsOfKind(uint32_t kind);
uint32_t Text_GetCurrentColour();

intptr_t Text_Draw(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                   uint32_t spacing, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom,
                   uint32_t colour);
intptr_t Text_DrawCentered(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                           uint32_t spacing, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                           int32_t clipBottom, uint32_t colour, int32_t boxWidth);
intptr_t Text_DrawFaded(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                        uint32_t spacing, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom,
                        uint32_t colour, int32_t level);
intptr_t Text_DrawCenteredFaded(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text,
                                int32_t plane, uint32_t spacing, int32_t clipLeft, int32_t clipTop,
                                int32_t clipRight, int32_t clipBottom, uint32_t colour, int32_t boxWidth,
                                int32_t level);
intptr_t Text_DrawRight(int32_t cls, uint32_t flags, int32_t rightX, int32_t y, int32_t plane, const char* text,
                        uint32_t colour);
// A null draw means Text_DrawSegment, and level is held to 0..16. The segment pointer handed to
// draw is valid only until the next segment, which reuses the buffer.
intptr_t Text_Render(int32_t cls, uint32_t flags, int32_t x, int32_t y, const char* text, int32_t plane,
                     uint32_t spacing, const int32_t clip[4], uint32_t colour, int32_t boxWidth, int centred,
                     int32_t level, TextDrawFn draw);
intptr_t Text_DrawSegment(BitmapFont* font, int32_t x, int32_t y, const char* segment, int32_t plane,
                          int32_t extraAdvance, const int32_t clip[4], uint32_t kind, int32_t level);

// A non-zero fixed counts every byte as a cell on a single line, codes and '#' included.
int32_t Text_MeasureWidth(const char* text, int32_t cls, int fixed);
int32_t Text_MeasureLines(const char* text, int32_t cls, int fixed, int32_t* lines);
void Text_MeasureBox(const char* text, int32_t cls, int fixed, int32_t gap, int32_t* width, int32_t* height);
int32_t Text_CharsWidth(int32_t cls, int32_t n, const char* text);
int32_t Text_FitChars(const char* text, int32_t cls, int32_t width);
int32_t Text_CenterX(int32_t x, const char* text, int32_t cls, int32_t boxWidth, int fixed);
int32_t Text_CenterY(int32_t y, const char* text, int32_t cls, int32_t boxHeight, int32_t gap);
int32_t Text_CountLineCells(const char* text);
int32_t Text_CountCells(const char* text);
int Text_IsGlyphMissing(int32_t cls, uint32_t character);

// Rewrites the text in place, so it needs a writable buffer.
void Text_StripCodes(char* text, uint32_t flags);
uint32_t Text_ColourAtLevel(uint32_t colour, uint32_t flags, int32_t level);
uint16_t Text_ScaleColour(uint16_t colour, int32_t level);

int32_t Text_DrawSpriteString(int32_t firstShape, int32_t count, int32_t firstChar, int32_t x, int32_t y,
                              int32_t advance, int32_t plane, const char* text, uint32_t flags, uint32_t effect);
int32_t Text_DrawSpriteStringRight(int32_t firstShape, int32_t count, int32_t firstChar, int32_t x, int32_t y,
                                   int32_t advance, int32_t plane, const char* text, uint32_t flags,
                                   uint32_t effect);

void Text_LoadFonts();
int32_t Text_GetFontVariant(int32_t which);
// Only stores the choice; the glyphs change at the next Text_LoadFonts or Text_ReloadFonts. which
// 0 is class 0, any other value class 1.
void Text_SetFontVariant(int32_t which, int32_t variant);
// Writes the file name into out (at least 32 bytes).
const char* Text_FontFileName(int32_t cls, int32_t variant, int ascii, char* out, int32_t outSize);
void Text_ReloadFonts();
// Null until the class is loaded or set.
BitmapFont* Text_GetFont(int32_t cls);
// Replaces the pointer only; the previous font is not released.
void Text_SetFont(int32_t cls, BitmapFont* font);
