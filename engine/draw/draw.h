#pragma once
// The frame's draw list, the colour tables and the renderer that writes it into a 16-bit
// pixel buffer (RGB565 or RGB555).

#include <cstddef>
#include <cstdint>

#include "engine/draw/draw_command.h"
#include "engine/draw/row_span.h"

struct ShapeImage;
using ObjectProcessTable = void*;

// ---- the queue (the engine's start-up is engine/start/engine_start.h) ----
int Gfx_InitDrawList(int pixelFormat, int drawListBytes);
void Gfx_FreeDrawList();
// Frees the colour table and the brightness curves (made again when next asked for).
void Gfx_FreeColourTables();
int Gfx_GetPixelFormat();
int Gfx_SetDrawListScreenSize(int width, int height);
int Gfx_GetScreenWidth();
int Gfx_GetScreenHeight();
void Gfx_SetClipRect(int x1, int y1, int x2, int y2);
void Gfx_GetClipRect(int out[4]);
void Gfx_SetViewOrigin(int cameraX, int cameraY);
void Gfx_SetDrawBase(int x, int y);
void Gfx_GetViewOrigin(int* x, int* y);
void Gfx_SetRenderTarget(void* pixels, int pitchBytes);
void Gfx_GetRenderTarget(void** pixels, int* pitchBytes);
// The target's mark for the coming render (Gfx_SetRenderTarget clears it: 0, not known): a count
// that moves on by one from one render to the next while nothing else writes the target, such
// as the display's count of back-surface locks. While it does, a row that shows the same plain
// ground as at the last render is painted again only where something was drawn over it.
void Gfx_SetRenderTargetMark(uint64_t mark);
// Whoever writes the pixels of a picture that a view may show as its ground tells the renderer,
// which keeps ground rows from one render to the next.
void Gfx_NoteTexturePixelsWritten();
void Gfx_SetDrawListOption(uint32_t word);
int Gfx_ResetDrawList();
// The new entry, or null with *result (when given) the non-positive value of a refusal.
DrawListEntry* Gfx_AddDrawCommand(const DrawCommand* request, intptr_t* result = nullptr);
uint32_t Gfx_GetHighestPlane();
DrawListEntry* Gfx_GetPlaneHead(int plane);
// The span pass leaves most rows of a glyph, and the rows of a plain sprite, off their row lists
// while the row pass can paint them without the lists. This puts every span made so far on its list, in the order they were
// made, so each list is what pushing every span at once would have made. Whatever reads or
// changes the lists calls it first.
void Gfx_LinkRowLists();
// Row `row`'s list of spans (frontmost first, ending at the row sentinel), complete; null for a
// row off the screen.
RowSpan* Gfx_GetRowSpans(int row);

// Shade-pass control shared with the frame loop.
void Gfx_SetShadeRedraw(int on);
int Gfx_GetShadeRedraw();
int Gfx_GetShadeSkipCounter();

// Built-in screen shapes: write a ShapeImage of `height` x `width` into `block` (room for
// Gfx_ScreenShapeBytes()) whose 1200 row records all point at `row` (at least `width` pixels).
constexpr int kScreenShapeRows = 1200;
constexpr int kScreenShapeMaxWidth = 1920;
size_t Gfx_ScreenShapeBytes();
ShapeImage* Shape_BuildBlackScreenShape(void* block, const uint16_t* row, int width, int height);
ShapeImage* Shape_BuildWhiteScreenShape(void* block, const uint16_t* row, int width, int height);
const ShapeImage* Gfx_GetBlackScreenShape();

int Text_Big5Ordinal(uint32_t code);

// ---- colour tables, brightness, shade map, screen effect, fade ----
int Gfx_SetPixelFormatTables(int is555);
void Gfx_SetBrightness(int level);
int Gfx_GetBrightness();
uint16_t* Gfx_BuildColorTable(int redLevel, int greenLevel, int blueLevel, uint16_t* table, int is555);
void Gfx_BuildGammaCurve(int percent, uint8_t curve[256]);
uint16_t* Gfx_GetColorTable();
void Gfx_MapPixels16(const uint16_t* src, uint16_t* dst, int width, int height, const uint16_t* table);
void Gfx_MapPixelsConvert(const uint16_t* src, uint16_t* dst, int width, int height,
                          const uint16_t* table, int is555);
uint16_t Gfx_MapPixel(uint16_t pixel, const uint16_t* table);
uint16_t Gfx_MapColorIfBright(uint16_t pixel);
uint16_t Gfx_AveragePixels(uint16_t a, uint16_t b);
uint16_t Gfx_AddPixelsSaturated(uint16_t a, uint16_t b);
uint16_t Gfx_SubPixelsSaturated(uint16_t a, uint16_t b);
const uint16_t* Gfx_LevelTable(int level);
uint8_t Gfx_Luminance(uint16_t pixel);
uint16_t Gfx_HalfMask();
uint16_t Gfx_White();
const uint16_t* Gfx_AddMasks();
const uint16_t* Gfx_SubMasks();

// The shade map stays its owner's: the shade pass lays only the rows it knows to have changed
// since its last pass, so an owner that writes the map itself says so with
// Gfx_NoteShadeMapWritten (or hands the map over again) before the next pass.
void Gfx_SetShadeMap(uint8_t* map);
void Gfx_NoteShadeMapWritten();
void Gfx_FillShadeMap(int level);
void Gfx_SetShadeMapSpan(int x1, int y1, int x2, int y2);

void Gfx_SetScreenEffect(int phase, int angleStep, int phaseSpeed, int rowsPerStep, int amplitude);
void Gfx_StepScreenEffect();
void Gfx_ClearScreenEffect();
const int32_t* Gfx_GetScreenEffectOffsets();

void Gfx_StartFadeOut(int period, int plane);
void Gfx_StartFadeIn(int period, int plane);
void Gfx_StopFade();
void Gfx_UpdateFade();
int Gfx_GetFadeState();
int Gfx_GetFadeLevel();

// Engine's static 16.16 tables of 256 steps.
const int32_t* Gfx_CosTable();
const int32_t* Gfx_SinTable();

// ---- renderer ----
intptr_t Gfx_RenderDrawListTo();
void Gfx_RenderDrawListScreen();
// Spans the entries of `plane` queued after `after` (null: the whole plane) once the screen pass
// has run, so that the next Gfx_RenderDrawListAlt paints them too: something queued after the
// frame was shown (a screenshot's caption) reaches a second render of the same list. The entries
// go on top of what the pass spanned.
void Gfx_SpanLateEntries(int plane, const DrawListEntry* after);
intptr_t Gfx_RenderDrawListAlt();
// Spans the queued list again from the start, leaving out every entry `skip` answers true for
// (null: none), so that the next Gfx_RenderDrawListAlt paints the frame without them; the list
// itself stays as queued. What one entry adds to the screen is the difference between the frame
// rendered with and without it. Spans laid by the queue itself (shade runs) are not laid again.
using DrawEntrySkip = bool (*)(const DrawListEntry* entry, void* context);
void Gfx_RespanDrawList(DrawEntrySkip skip, void* context);
intptr_t Gfx_DrawListFreeBytes();
void Gfx_UpdateShadeMap(int n);
void Gfx_SetMaskShape(const ShapeImage* shape);

// Span generators (each takes the entry and its mode word).
void Gfx_SpansPlain(const DrawListEntry* e, uint32_t mode);
void Gfx_SpansAlpha(const DrawListEntry* e, uint32_t mode);
void Gfx_SpansWave(const DrawListEntry* e, uint32_t mode);
void Gfx_SpansGlyph(const DrawListEntry* e, uint32_t mode);
void Gfx_SpansStencil(const DrawListEntry* e, uint32_t mode);
void Gfx_SpansSilhouette(const DrawListEntry* e, uint32_t mode);
void Gfx_SpansZoomed(const DrawListEntry* e, uint32_t mode);
void Gfx_SpansSilhouetteZoomed(const DrawListEntry* e, uint32_t mode);
// Ground projection into row spans (list B for shade spans with flag 0x40000).
void Gfx_ProjectSpans(const DrawListEntry* e, uint32_t flags);

// Glyph sheet head as the glyph generator reads it (the font loader's block head).
struct GlyphSheetHead {
  char tag[4];
  int32_t unused;
  int32_t value56;
  int32_t rowBytes;     // bytes per glyph row
  int32_t width;        // glyph width in pixels
  int32_t height;       // glyph height in rows
  const uint8_t* data;  // cell data
  const uint8_t* widths;
};
static_assert(offsetof(GlyphSheetHead, rowBytes) == 12);
static_assert(offsetof(GlyphSheetHead, data) == 24);
