// Pixel-format tables, brightness, shade-map setters, the wave effect and the fade.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/draw/draw_state.h"
#include "engine/platform/zeroed_pages.h"
#include "engine/resource/shape_image.h"

namespace {

// One full turn is 256 steps, and values are 16.16 fixed point, so cosT[0] and sinT[64] are both
// 65536, which stands for 1.0. Rounding to nearest makes the zero crossings exactly 0.
struct TrigTables {
  int32_t cosT[256];
  int32_t sinT[256];
  TrigTables() {
    for (int i = 0; i < 256; ++i) {
      double a = 2.0 * M_PI * i / 256.0;
      cosT[i] = static_cast<int32_t>(std::lround(65536.0 * std::cos(a)));
      sinT[i] = static_cast<int32_t>(std::lround(65536.0 * std::sin(a)));
    }
  }
};
const TrigTables& Trig() {
  static const TrigTables t;
  return t;
}

// Each level table scales every channel of a pixel by c / 255 (c = 255 * k / 16), rounded down.
// The channels scale apart, so a table is the OR of three channel tables, filled a row of blue
// values at a time (the 555 format's unused top bit repeats the lower half).
// The 17 level tables (2.2 MB), on huge pages where the system has them. Never destroyed: code
// running at exit may still draw.
plat::ZeroedPages& LevelPages() {
  static plat::ZeroedPages* pages = new plat::ZeroedPages;
  return *pages;
}

// Level k multiplies by c / 255: k = 16 gives c = 255 and leaves pixels unchanged, k = 0 gives
// black, and k = 8 gives c = 127, so a red of 31 becomes 15.
void BuildLevelTables(int is555) {
  for (int k = 0; k <= 16; ++k) {
    uint16_t* t = g_draw.levelBlock + static_cast<size_t>(k) * 65536;
    const uint32_t c = 255u * k / 16;
    uint16_t* const ch = g_draw.chan[k];
    for (uint32_t v = 0; v < 32; ++v) {
      ch[v] = static_cast<uint16_t>((v * c / 255) << (is555 ? 10 : 11));
      ch[96 + v] = static_cast<uint16_t>(v * c / 255);
    }
    // All 64 entries are filled in 555 too, where the upper 32 would run into the red bits; the
    // loop below and LevelByChannel both stop at green 31 in that format.
    for (uint32_t v = 0; v < 64; ++v) ch[32 + v] = static_cast<uint16_t>((v * c / 255) << 5);
    const uint32_t greens = is555 ? 32 : 64;
    uint16_t* out = t;
    for (uint32_t r = 0; r < 32; ++r) {
      for (uint32_t g = 0; g < greens; ++g) {
        const uint16_t rg = static_cast<uint16_t>(ch[r] | ch[32 + g]);
        for (uint32_t b = 0; b < 32; ++b) out[b] = static_cast<uint16_t>(rg | ch[96 + b]);
        out += 32;
      }
    }
    if (is555) std::memcpy(t + 32768, t, 32768 * sizeof(uint16_t));
    g_draw.level[k] = t;
    // One table serves both arrays, so Mix(k, x, y) weights x by k and y by 16 - k. The two
    // factors add up to at most 255 and each product is rounded down, so the plain sum there
    // cannot carry from one channel into the next.
    g_draw.levelRev[16 - k] = t;
  }
}

// The index is (x ^ y ^ result) >> 5, which holds the carry or borrow into each bit from 5 up. Bit
// 0 therefore reports blue overflowing, and gBit and rBit report green and red. addMask fills each
// overflowing channel when ORed in; subMask clears each borrowing channel when ANDed.
void BuildMasks(int is555) {
  const int rBit = is555 ? 10 : 5 + 6;  // index bit of the carry out of red
  const int gBit = is555 ? 5 : 6;
  const uint16_t rFull = is555 ? 0x7C00 : 0xF800, gFull = is555 ? 0x03E0 : 0x07E0;
  const uint16_t rClr = is555 ? 0x03FF : 0x07FF, gClr = is555 ? 0x7C1F : 0xF81F;
  const uint16_t bClr = is555 ? 0x7FE0 : 0xFFE0;
  for (int n = 0; n < 4096; ++n) {
    uint16_t a = 0, s = is555 ? 0x7FFF : 0xFFFF;
    if (n & (1 << rBit)) { a |= rFull; s &= rClr; }
    if (n & (1 << gBit)) { a |= gFull; s &= gClr; }
    if (n & 1) { a |= 0x001F; s &= bClr; }
    g_draw.addMask[n] = a;
    g_draw.subMask[n] = s;
  }
}

// Weights are 54 % red, 35 % green and 11 % blue, each channel first brought to a range of 0 to
// 248. Sums from 200 up give level 16, so in 565 full red (133) maps to 10, and white (248) is
// capped at 16.
void BuildLuminance(int is555) {
  for (uint32_t p = 0; p < 65536; ++p) {
    int64_t t;
    if (is555) {
      t = ((int64_t(p & 0x7C00) * 512 / 100 * 54) >> 16) +
          ((int64_t(p & 0x03E0) * 16384 / 100 * 35) >> 16) +
          ((int64_t(p & 0x1F) * 524288 / 100 * 11) >> 16);
    } else {
      t = ((int64_t(p & 0xF800) * 256 / 100 * 54) >> 16) +
          ((int64_t(p & 0x07E0) * 8192 / 100 * 35) >> 16) +
          ((int64_t(p & 0x1F) * 524288 / 100 * 11) >> 16);
    }
    int lv = static_cast<int>((t < 200 ? t : 200) * 64 / 800);
    g_draw.luminance[p] = static_cast<uint8_t>(lv);
  }
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Angle 64 is the only one whose sine is a full 65536. Replacing it keeps offsets below a positive
// amplitude: amplitude 10 yields at most 9, though still -10 at angle 192.
int FixAngle(int a) {
  a &= 255;
  return a == 64 ? 66 : a;
}

}  // namespace

// The level and levelRev pointers are left as they were, so nothing may read through them until
// Gfx_SetPixelFormatTables has allocated and filled a new block.
void Gfx_FreeLevelBlock() {
  LevelPages().Free();
  g_draw.levelBlock = nullptr;
}

const int32_t* Gfx_CosTable() { return Trig().cosT; }
const int32_t* Gfx_SinTable() { return Trig().sinT; }

// Returns 0 with the old format intact if the block cannot be allocated. A later switch refills
// the same block in place. The brightness table is not rebuilt here, so Gfx_SetBrightness has to
// follow a format change.
int Gfx_SetPixelFormatTables(int is555) {
  is555 = is555 ? 1 : 0;
  if (!g_draw.levelBlock) {
    if (!LevelPages().Allocate(size_t(17) * 65536 * 2)) return 0;
    g_draw.levelBlock = static_cast<uint16_t*>(LevelPages().data());
  }
  g_draw.is555 = is555;
  // Clears the lowest bit of every channel, so that halving a sum cannot shift a bit into the
  // channel below.
  g_draw.halfMask = is555 ? 0x7BDE : 0xF7DE;
  g_draw.white = is555 ? 0x7FFF : 0xFFFF;
  BuildLevelTables(is555);
  BuildMasks(is555);
  BuildLuminance(is555);
  return 1;
}

int Gfx_GetPixelFormat() { return g_draw.is555; }
const uint16_t* Gfx_LevelTable(int level) { return g_draw.level[Clamp(level, 0, 16)]; }
uint8_t Gfx_Luminance(uint16_t pixel) { return g_draw.luminance[pixel]; }
uint16_t Gfx_HalfMask() { return g_draw.halfMask; }
uint16_t Gfx_White() { return g_draw.white; }
const uint16_t* Gfx_AddMasks() { return g_draw.addMask; }
const uint16_t* Gfx_SubMasks() { return g_draw.subMask; }

// Raises i / 255 to the power 100 / percent: at 50 an input of 128 becomes 64, at 200 it becomes
// 180. The ends 0 and 255 stay put. 100 is handled apart so that rounding down cannot lose a step.
void Gfx_BuildGammaCurve(int percent, uint8_t curve[256]) {
  if (percent == 100) {
    for (int i = 0; i < 256; ++i) curve[i] = static_cast<uint8_t>(i);
    return;
  }
  if (percent == 0) percent = 1;
  const double ex = 100.0 / percent;
  for (int i = 0; i < 256; ++i) {
    double v = std::pow(i / 255.0, ex) * 255.0;
    curve[i] = static_cast<uint8_t>(v >= 255.0 ? 255 : static_cast<int>(v));
  }
}

// Maps brightness levels to gamma percent: 20 gives 11, 180 gives the neutral 100, and 360 gives
// 200.
static int PercentOf(int level) { return static_cast<int>(level * 0.5555555555555556); }

// A null table means a new malloc block, handed to the caller; otherwise the given 65536 entries
// are overwritten. The three curves live in one shared scratch block that each call refills.
// Channels are widened to 8 bits for the lookup: at level 90, red 31 reads curve[248] = 241 and
// comes out as 30.
uint16_t* Gfx_BuildColorTable(int redLevel, int greenLevel, int blueLevel, uint16_t* table, int is555) {
  if (!table) {
    table = static_cast<uint16_t*>(std::malloc(65536 * 2));
    if (!table) return nullptr;
  }
  if (!g_draw.curves) {
    g_draw.curves = static_cast<uint8_t*>(std::malloc(768));
    if (!g_draw.curves) return nullptr;
  }
  uint8_t* cr = g_draw.curves;
  uint8_t* cg = cr + 256;
  uint8_t* cb = cr + 512;
  Gfx_BuildGammaCurve(PercentOf(redLevel), cr);
  Gfx_BuildGammaCurve(PercentOf(greenLevel), cg);
  Gfx_BuildGammaCurve(PercentOf(blueLevel), cb);
  for (uint32_t p = 0; p < 65536; ++p) {
    uint32_t out;
    if (is555) {
      uint32_t r = cr[(p >> 7) & 0xF8], g = cg[(p >> 2) & 0xF8], b = cb[(p & 0x1F) << 3];
      out = ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3);
    } else {
      uint32_t r = cr[(p >> 8) & 0xF8], g = cg[(p >> 3) & 0xFC], b = cb[(p & 0x1F) << 3];
      out = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    }
    table[p] = static_cast<uint16_t>(out);
  }
  return table;
}

// 0 selects the neutral 180. An existing table is rewritten in place, so pointers obtained from
// Gfx_GetColorTable stay valid and see the new brightness.
void Gfx_SetBrightness(int level) {
  if (level == 0) level = 180;
  level = Clamp(level, 20, 360);
  g_draw.brightness = level;
  g_draw.brightNotNeutral = level != 180;
  uint16_t* t = Gfx_BuildColorTable(level, level, level, g_draw.colorTable, g_draw.is555);
  if (t) g_draw.colorTable = t;
}

int Gfx_GetBrightness() { return g_draw.brightness; }

uint16_t* Gfx_GetColorTable() {
  if (!g_draw.colorTable) {
    int lv = g_draw.brightness;
    g_draw.colorTable = Gfx_BuildColorTable(lv, lv, lv, nullptr, g_draw.is555);
  }
  return g_draw.colorTable;
}

// Both pictures are packed rows without a pitch. Source and destination may be the same buffer, as
// each pixel is read before it is written.
void Gfx_MapPixels16(const uint16_t* src, uint16_t* dst, int width, int height, const uint16_t* table) {
  if (!table) table = Gfx_GetColorTable();
  if (!table || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  for (size_t i = 0; i < n; ++i) dst[i] = table[src[i]];
}

// is555 names the format of the table, and the source is in the other one. With is555 set, a 565
// pixel loses its lowest green bit to form the index (0xFFFF becomes 0x7FFF); otherwise a 555
// pixel is widened with that bit 0 (0x7FFF becomes 0xFFDF).
void Gfx_MapPixelsConvert(const uint16_t* src, uint16_t* dst, int width, int height,
                          const uint16_t* table, int is555) {
  if (!table) table = Gfx_GetColorTable();
  if (!table || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  for (size_t i = 0; i < n; ++i) {
    uint32_t p = src[i];
    uint32_t idx = is555 ? (((p >> 1) & 0x7FE0) | (p & 0x1F)) : (((p & 0x7FE0) << 1) | (p & 0x1F));
    dst[i] = table[idx];
  }
}

uint16_t Gfx_MapPixel(uint16_t pixel, const uint16_t* table) {
  if (!table) table = Gfx_GetColorTable();
  return table ? table[pixel] : pixel;
}

uint16_t Gfx_MapColorIfBright(uint16_t pixel) {
  return g_draw.brightNotNeutral ? Gfx_MapPixel(pixel, nullptr) : pixel;
}

// Low channel bits are dropped before adding, so two 565 whites average to 0xF7DE, not 0xFFFF.
uint16_t Gfx_AveragePixels(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>(((a & g_draw.halfMask) + (b & g_draw.halfMask)) >> 1);
}

uint16_t Gfx_AddPixelsSaturated(uint16_t a, uint16_t b) {
  uint32_t p = uint32_t(a) + b;
  return static_cast<uint16_t>(p | g_draw.addMask[((a ^ b ^ p) >> 5) & 0xFFF]);
}

// Computes b - a, the reverse of the operand order in gfx::Sub. Bit 16 is kept so that a borrow
// out of 565 red reaches the mask index: a = 1, b = 0 borrows through all channels and gives 0.
uint16_t Gfx_SubPixelsSaturated(uint16_t a, uint16_t b) {
  uint32_t d = (uint32_t(b) - a) & 0x1FFFF;
  return static_cast<uint16_t>(d & g_draw.subMask[((a ^ b ^ d) >> 5) & 0xFFF]);
}

// ---- shade map ----

void Gfx_SetShadeMap(uint8_t* map) {
  g_draw.shadeMap = map;
  g_draw.shadeLeftValid = false;
}

// For code that writes map bytes directly, which the setters here cannot notice.
void Gfx_NoteShadeMapWritten() { g_draw.shadeLeftValid = false; }

// Sets the base level and one screen-wide row of level bytes; the bytes of shadeMap are not
// written here.
void Gfx_FillShadeMap(int level) {
  g_draw.shadeLeftValid = false;  // its callers fill the map itself too
  level = Clamp(level, 0, 16);
  g_draw.shadeBase = level;
  if (g_draw.shadeLevelRow && g_draw.screenW > 0)
    std::memset(g_draw.shadeLevelRow, level, size_t(g_draw.screenW));
  g_draw.shadeSkip = 0;
}

// x2 and y2 are exclusive: 10 to 20 is a width of 10.
void Gfx_SetShadeMapSpan(int x1, int y1, int x2, int y2) {
  g_draw.shadeX1 = x1; g_draw.shadeY1 = y1; g_draw.shadeX2 = x2; g_draw.shadeY2 = y2;
  g_draw.shadeW = x2 - x1;
  g_draw.shadeH = y2 - y1;
}

// ---- screen effect ----

void Gfx_SetScreenEffect(int phase, int angleStep, int phaseSpeed, int rowsPerStep, int amplitude) {
  // A negative argument keeps the current setting. Row offsets do not change until the next
  // Gfx_StepScreenEffect.
  if (phase >= 0) g_draw.fxPhase = phase & 255;
  if (angleStep >= 0) g_draw.fxAngleStep = angleStep;
  if (phaseSpeed >= 0) g_draw.fxPhaseSpeed = phaseSpeed;
  if (rowsPerStep >= 0) g_draw.fxRowsPerStep = rowsPerStep;
  if (amplitude >= 0) g_draw.fxAmplitude = amplitude;
  g_draw.fxStatus = 0;
}

void Gfx_StepScreenEffect() {
  const int32_t* sine = Gfx_SinTable();
  g_draw.fxPhase = (g_draw.fxPhase + g_draw.fxPhaseSpeed) & 255;
  if (!g_draw.rowOffsets) return;
  int angle = FixAngle(g_draw.fxPhase);
  const int64_t amp = g_draw.fxAmplitude;
  int32_t offset = static_cast<int32_t>((amp * sine[angle & 255]) >> 16);
  // The count drops before the test, so with 4 rows per step the angle changes at rows 3, 7, 11,
  // making the first band one row shorter. With 0 the count never returns to zero and the whole
  // screen shares one offset.
  int counter = g_draw.fxRowsPerStep;
  for (int y = 0; y < g_draw.screenH; ++y) {
    --counter;
    if (counter == 0) {
      counter = g_draw.fxRowsPerStep;
      angle = FixAngle(angle + g_draw.fxAngleStep);
      offset = static_cast<int32_t>((amp * sine[angle & 255]) >> 16);
    }
    g_draw.rowOffsets[y] = offset;
  }
}

// Stepping with amplitude 0 writes zero offsets to every row; it also advances the phase once.
void Gfx_ClearScreenEffect() {
  g_draw.fxAmplitude = 0;
  g_draw.fxStatus = 0;
  Gfx_StepScreenEffect();
}

const int32_t* Gfx_GetScreenEffectOffsets() { return g_draw.rowOffsets; }

// ---- fade ----

void Gfx_StartFadeOut(int period, int plane) {
  if (g_draw.fadeDir == 0 && g_draw.fadeLevel == -1) g_draw.fadeLevel = 1;
  g_draw.fadeDir = 1;
  g_draw.fadePlane = plane;
  g_draw.fadeCounter = g_draw.fadeReload = period;
}

void Gfx_StartFadeIn(int period, int plane) {
  if (g_draw.fadeLevel == -1) g_draw.fadeLevel = 16;
  g_draw.fadeDir = -1;
  g_draw.fadePlane = plane;
  g_draw.fadeCounter = g_draw.fadeReload = period;
}

void Gfx_StopFade() {
  g_draw.fadeLevel = -1;
  g_draw.fadeDir = 0;
}

// Call once per frame. The current level is queued before it is stepped, so the starting level is
// shown too. With period 2, a fade-out from level 1 reaches 16 after 30 calls.
void Gfx_UpdateFade() {
  if (g_draw.fadeLevel < 1) return;
  if (const ShapeImage* black = Gfx_GetBlackScreenShape()) {
    DrawCommand c;
    c.flags = kDrawLevel;
    c.x = -g_draw.originX;
    c.y = -g_draw.originY;
    c.plane = g_draw.fadePlane;
    c.colour = static_cast<uint32_t>(g_draw.fadeLevel);
    c.shape = black;
    Gfx_AddDrawCommand(&c);
  }
  if (g_draw.fadeDir == 0) return;
  if (--g_draw.fadeCounter > 0) return;
  g_draw.fadeCounter = g_draw.fadeReload;
  g_draw.fadeLevel += g_draw.fadeDir;
  if (g_draw.fadeLevel < 1) {
    Gfx_StopFade();
  } else if (g_draw.fadeLevel > 16) {
    // A finished fade-out holds at 16 and is still queued on each call, until Gfx_StopFade or a
    // fade-in ends it.
    g_draw.fadeLevel = 16;
    g_draw.fadeDir = 0;
  }
}

// 1 while fading out, -1 while fading in. 0 covers both no fade and a held one; Gfx_GetFadeLevel
// tells them apart with -1 or 16.
int Gfx_GetFadeState() { return g_draw.fadeLevel < 0 ? 0 : g_draw.fadeDir; }
int Gfx_GetFadeLevel() { return g_draw.fadeLevel; }
