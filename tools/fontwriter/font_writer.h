#pragma once
// Writes the game's bitmap font files (.FNT): a double-byte file of Big5 characters and a
// single-byte file of ASCII with per-character widths, from glyph pictures or rendered from a
// TrueType font with FreeType. Pixels are 4-bit levels (0 = none, 15 = full), two to a byte,
// the left pixel in the high half.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/write_file.h"

namespace fontwriter {

struct FontSpec {
  int32_t width = 16, height = 16;       // glyph cell in pixels
  bool singleByte = false;                // 256-entry table; else 32768 (Big5 pairs - 0x8000)
  bool withWidths = false;                // single-byte: A, B, C per byte
  int32_t value56 = 0;
  std::vector<std::vector<uint8_t>> glyphs;  // width x height levels 0..15 each
  std::vector<uint16_t> table;               // byte or pair index -> glyph number
  std::vector<std::array<int32_t, 3>> widths;  // 256 entries when withWidths
};

inline int32_t RowBytes(int32_t width) { return (width + 1) / 2; }
// Header (80 bytes), glyph table, width table, glyph data.
std::vector<uint8_t> EncodeFont(const FontSpec& desc);

// A double-byte and a single-byte font description with glyphs 0 and 1 blank (the "missing" glyphs) and
// no characters yet.
FontSpec EmptyFont(int32_t width, int32_t height, bool singleByte);
// Adds a glyph and maps a byte (single) or a Big5 pair (double) to it; answers its number.
uint16_t AddGlyph(FontSpec* desc, uint32_t code, std::vector<uint8_t> levels);

// Renders every Big5 character (double) and the printable ASCII (single) of a TrueType font
// at `pixelSize`. `maxPairs` bounds the double-byte characters (0: all). False with a reason.
bool RenderFromTrueType(const std::string& fontPath, int32_t pixelSize, FontSpec* doubleFont, FontSpec* singleFont,
                        std::string* error, uint32_t maxPairs = 0);
// Renders just the given Big5/ASCII text's characters (small fonts for tests).
bool RenderTextFromTrueType(const std::string& fontPath, int32_t pixelSize, const std::string& big5Text,
                            FontSpec* doubleFont, FontSpec* singleFont, std::string* error);

// The characters of a Big5/ASCII text (each once, in order) that the pair has no glyph for:
// a double-byte character mapped to one of the blank glyphs 0 and 1, a printable ASCII byte
// likewise. Empty when the fonts draw the whole text.
std::string MissingCharacters(const FontSpec& doubleFont, const FontSpec& singleFont, const std::string& big5Text);

using toolfiles::WriteFile;

}  // namespace fontwriter
