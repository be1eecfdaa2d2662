/*
 * Draws characters of a TrueType font into 4-bit glyph cells and packs them into font file images.
 * Rendering opens a Face, starts two specs with EmptyFont, then sends each character through
 * AddRendered, which converts the code to Unicode, draws the cell and calls AddGlyph. The FontSpec
 * holds the result: its table maps a character index to a glyph number, and numbers 0 and 1 are
 * blank. EncodeFont turns a filled spec into bytes, while MissingCharacters takes a table number
 * above 1 as proof of a drawn glyph.
 */
#include "tools/fontwriter/font_writer.h"

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fontwriter {

namespace {

// Overwrites four bytes in place, low byte first whatever the host order; b must already reach at
// + 4. The value 80 is stored as 50 00 00 00 in hexadecimal.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Big5 pair (or single byte) to a Unicode code point, 0 when it has none.
uint32_t ToUnicode(uint32_t code) {
  iconv_t cd = iconv_open("UTF-32LE", "CP950");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[2];
  size_t inLen = 0;
  if (code > 0xFF) {
    // The lead byte goes first: 0xA440 becomes the bytes A4 40.
    in[0] = static_cast<char>(code >> 8);
    in[1] = static_cast<char>(code & 0xFF);
    inLen = 2;
  } else {
    in[0] = static_cast<char>(code);
    inLen = 1;
  }
  char out[8];
  char* ip = in;
  char* op = out;
  size_t outLen = sizeof out;
  size_t r = iconv(cd, &ip, &inLen, &op, &outLen);
  iconv_close(cd);
  // One UTF-32 character takes 4 of the 8 output bytes, so 4 left over means exactly one code
  // point came out.
  if (r == static_cast<size_t>(-1) || outLen != 4) return 0;
  uint32_t u;
  std::memcpy(&u, out, 4);
  return u;
}

// Owns both FreeType handles. The face is released before its library, and null checks cover an
// opening that stopped halfway, so failing paths need no cleanup of their own.
struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

// FreeType answers nonzero on failure. Face 0 is the first one in a collection file, and a width
// of 0 makes the width follow the pixel height.
bool OpenFace(Face* f, const std::string& path, int32_t px, std::string* error) {
  if (FT_Init_FreeType(&f->lib) || FT_New_Face(f->lib, path.c_str(), 0, &f->face)) {
    if (error) *error = "cannot open font " + path;
    return false;
  }
  if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(px))) {
    if (error) *error = "font has no size " + std::to_string(px);
    return false;
  }
  return true;
}

// Renders one character into a cell; false when the font lacks it. advance gets the pen step.
// Outlines only: fonts such as uming carry 1-bit bitmap strikes at small sizes, whose rows the
// gray copy below would misread as slanted garbage.
bool RenderCell(FT_Face face, uint32_t unicode, int32_t w, int32_t h, std::vector<uint8_t>* levels,
                int32_t* left, int32_t* advance) {
  // Index 0 stands for a character the font lacks; refusing it keeps the font's placeholder box
  // out of the cells.
  FT_UInt index = FT_Get_Char_Index(face, unicode);
  if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP)) return false;
  FT_GlyphSlot g = face->glyph;
  if (g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  levels->assign(size_t(w) * h, 0);
  // FreeType metrics are in 1/64 pixel, and the descender is negative below the baseline, hence
  // the minus sign.
  int32_t ascent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  int32_t descent = static_cast<int32_t>(-face->size->metrics.descender >> 6);
  // Centres the line in the cell and counts the baseline from the top. With h 16, ascent 12 and
  // descent 2, the spare 2 rows are split and the baseline is 16 - 1 - 2 = 13.
  int32_t baseline = h - (h - (ascent + descent)) / 2 - descent;
  if (baseline > h) baseline = h;
  // A glyph that reaches left of the pen is moved right to column 0 instead of losing its left
  // edge.
  int32_t ox = g->bitmap_left < 0 ? 0 : g->bitmap_left;
  int32_t oy = baseline - g->bitmap_top;
  for (unsigned r = 0; r < g->bitmap.rows; ++r) {
    for (unsigned c = 0; c < g->bitmap.width; ++c) {
      int32_t x = ox + int32_t(c), y = oy + int32_t(r);
      // Pixels beyond the cell are dropped; without this they would land in a neighbouring row or
      // outside the vector.
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      // Rows are pitch bytes apart, which may exceed the width. The 0..255 gray is then rounded to
      // 0..15: 128 gives (1920 + 127) / 255 = 8.
      uint8_t v = g->bitmap.buffer[r * g->bitmap.pitch + c];
      (*levels)[size_t(y) * w + x] = static_cast<uint8_t>((v * 15 + 127) / 255);
    }
  }
  *left = ox;
  *advance = static_cast<int32_t>(g->advance.x >> 6);
  return true;
}

// Conversion and drawing must both succeed before AddGlyph runs, so a character that fails keeps
// table entry 0, the blank glyph.
bool AddRendered(FT_Face face, FontSpec* desc, uint32_t code) {
  uint32_t u = ToUnicode(code);
  if (!u) return false;
  std::vector<uint8_t> levels;
  int32_t left = 0, advance = 0;
  if (!RenderCell(face, u, desc->width, desc->height, &levels, &left, &advance)) return false;
  AddGlyph(desc, code, std::move(levels));
  // The left bearing is already part of the drawn cell, so the first and last numbers stay 0 and
  // the middle one is the pen step, capped at the cell width.
  if (desc->withWidths && code < 256) {
    int32_t b = advance > desc->width ? desc->width : advance;
    desc->widths[code] = {0, b, 0};
  }
  return true;
}

}  // namespace

// The image is allocated zeroed at full size, so header bytes not set here stay 0. For a 16 x 16
// single-byte font with widths, the table is at 80, the widths at 592 and the glyphs at 3664, each
// glyph taking 128 bytes.
std::vector<uint8_t> EncodeFont(const FontSpec& desc) {
  const int32_t rb = RowBytes(desc.width);
  const size_t entries = desc.singleByte ? 256 : 32768;
  const size_t tableAt = 80;
  const size_t widthsAt = tableAt + entries * 2;
  const bool widths = desc.singleByte && desc.withWidths && desc.widths.size() == 256;
  const size_t dataAt = widthsAt + (widths ? 256 * 12 : 0);
  const size_t cell = size_t(rb) * desc.height;
  std::vector<uint8_t> out(dataAt + cell * desc.glyphs.size(), 0);
  std::memcpy(out.data(), "BRAN", 4);
  Put32(out, 12, widths ? 1 : 0);
  Put32(out, 44, widths ? static_cast<uint32_t>(widthsAt) : 0);
  Put32(out, 56, static_cast<uint32_t>(desc.value56));
  Put32(out, 60, static_cast<uint32_t>(rb));
  Put32(out, 64, static_cast<uint32_t>(desc.width));
  Put32(out, 68, static_cast<uint32_t>(desc.height));
  Put32(out, 72, static_cast<uint32_t>(tableAt));
  Put32(out, 76, static_cast<uint32_t>(dataAt));
  // A short table leaves the remaining entries at glyph 0, and a long one is cut to the entry
  // count.
  for (size_t i = 0; i < entries && i < desc.table.size(); ++i) {
    out[tableAt + 2 * i] = static_cast<uint8_t>(desc.table[i]);
    out[tableAt + 2 * i + 1] = static_cast<uint8_t>(desc.table[i] >> 8);
  }
  if (widths) {
    for (size_t i = 0; i < 256; ++i)
      for (size_t k = 0; k < 3; ++k) Put32(out, widthsAt + 12 * i + 4 * k, static_cast<uint32_t>(desc.widths[i][k]));
  }
  for (size_t g = 0; g < desc.glyphs.size(); ++g) {
    const std::vector<uint8_t>& lv = desc.glyphs[g];
    uint8_t* cellOut = out.data() + dataAt + g * cell;
    for (int32_t y = 0; y < desc.height; ++y) {
      for (int32_t x = 0; x < desc.width; ++x) {
        size_t i = size_t(y) * desc.width + x;
        // A short picture is padded with empty pixels. Levels are capped at 15 because a larger
        // value would spill into the other pixel of the byte.
        uint8_t v = i < lv.size() ? static_cast<uint8_t>(lv[i] > 15 ? 15 : lv[i]) : 0;
        cellOut[size_t(y) * rb + x / 2] |= (x & 1) ? v : static_cast<uint8_t>(v << 4);
      }
    }
  }
  return out;
}

// Every table entry starts at blank glyph 0. Bytes that never get a glyph, such as the space, keep
// a width of half the cell: 8 for a 16-pixel font.
FontSpec EmptyFont(int32_t width, int32_t height, bool singleByte) {
  FontSpec s;
  s.width = width;
  s.height = height;
  s.singleByte = singleByte;
  s.withWidths = singleByte;
  s.table.assign(singleByte ? 256 : 32768, 0);
  s.glyphs.assign(2, std::vector<uint8_t>(size_t(width) * height, 0));
  if (singleByte) s.widths.assign(256, {0, width / 2, 0});
  return s;
}

uint16_t AddGlyph(FontSpec* desc, uint32_t code, std::vector<uint8_t> levels) {
  uint16_t n = static_cast<uint16_t>(desc->glyphs.size());
  desc->glyphs.push_back(std::move(levels));
  // The pair 0xA440 maps to index 0x2440. A double-byte code below 0x8000 wraps to a huge index,
  // so its glyph is stored but no table entry points to it.
  size_t index = desc->singleByte ? (code & 0xFF) : ((code & 0xFFFF) - 0x8000u);
  if (index < desc->table.size()) desc->table[index] = n;
  return n;
}

namespace {

// Calls fn(code, pair) once for each distinct character of a Big5/ASCII text: a Big5 pair
// (lead byte 0x81 and up) whole, a printable ASCII byte alone; spaces and controls are skipped.
template <typename Fn>
void ForEachCharacter(const std::string& big5Text, Fn fn) {
  std::set<uint32_t> done;
  // Reading stops at the first zero byte. A lead byte at the very end has no partner, takes the
  // single-byte branch and is skipped there.
  const auto* p = reinterpret_cast<const unsigned char*>(big5Text.c_str());
  while (*p) {
    if (*p >= 0x81 && p[1]) {
      const uint32_t code = (uint32_t(p[0]) << 8) | p[1];
      if (done.insert(code).second) fn(code, true);
      p += 2;
    } else {
      if (*p > 0x20 && *p < 0x7F && done.insert(*p).second) fn(uint32_t{*p}, false);
      ++p;
    }
  }
}

}  // namespace

// The specs are replaced only once the font is open. Characters it lacks are passed over and the
// result is still true.
bool RenderFromTrueType(const std::string& fontPath, int32_t pixelSize, FontSpec* doubleFont, FontSpec* singleFont,
                        std::string* error, uint32_t maxPairs) {
  Face f;
  if (!OpenFace(&f, fontPath, pixelSize, error)) return false;
  *doubleFont = EmptyFont(pixelSize, pixelSize, false);
  *singleFont = EmptyFont(pixelSize, pixelSize, true);
  for (uint32_t c = 0x21; c < 0x7F; ++c) AddRendered(f.face, singleFont, c);
  uint32_t pairs = 0;
  for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
    for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
      // Big5 trail bytes leave a gap between 0x7E and 0xA1.
      if (trail > 0x7E && trail < 0xA1) continue;
      if (maxPairs && pairs >= maxPairs) return true;
      // Glyph numbers are 16 bits wide, so filling stops before they can wrap round to the blank
      // glyphs.
      if (doubleFont->glyphs.size() >= 0xFFFF) return true;
      if (AddRendered(f.face, doubleFont, (lead << 8) | trail)) ++pairs;
    }
  }
  return true;
}

bool RenderTextFromTrueType(const std::string& fontPath, int32_t pixelSize, const std::string& big5Text,
                            FontSpec* doubleFont, FontSpec* singleFont, std::string* error) {
  Face f;
  if (!OpenFace(&f, fontPath, pixelSize, error)) return false;
  *doubleFont = EmptyFont(pixelSize, pixelSize, false);
  *singleFont = EmptyFont(pixelSize, pixelSize, true);
  ForEachCharacter(big5Text, [&](uint32_t code, bool pair) { AddRendered(f.face, pair ? doubleFont : singleFont, code); });
  return true;
}

std::string MissingCharacters(const FontSpec& doubleFont, const FontSpec& singleFont, const std::string& big5Text) {
  std::string missing;
  ForEachCharacter(big5Text, [&](uint32_t code, bool pair) {
    const FontSpec& font = pair ? doubleFont : singleFont;
    const size_t index = pair ? code - 0x8000u : code;
    // Glyphs 0 and 1 are the blanks from EmptyFont, so only a higher number counts as drawn.
    if (index < font.table.size() && font.table[index] > 1) return;
    if (pair) missing.push_back(static_cast<char>(code >> 8));
    missing.push_back(static_cast<char>(code & 0xFF));
  });
  return missing;
}

}  // namespace fontwriter
