#pragma once
// Text and colour helpers many windows share: breaking a text with inline colour codes into
// lines of a width, an HSL to RGB565 conversion, the 555 to 565 pixel conversion of
// screenshots, and the display brightness handed to the engine. (The highlight pulse is in
// pulse.h.) Main thread.
//
// The text convention is that of the text drawer: "#" breaks a line, "@" followed by a
// character from '0' to 'O' selects a colour; a byte above 128 starts a double-byte character.

#include <cstddef>
#include <cstdint>

// Appends `text` to the zero-terminated `out` with line breaks so that no line is wider than
// `width` bytes (only its low 16 bits count). With `lines` non-zero the width is first
// balanced: the first of ceil(len / i) (rounded up to even; len itself for i = 1), i = 1 ..
// lines, that fits in `width` is taken. A break inside a coloured run of double-byte
// characters repeats the colour code. The output length is counted from strlen(out) + 8 (a
// reserve for the inserted codes and the terminator) and copying stops once it reaches
// `limit`, so `limit` is the capacity of `out`. Answers the final count.
std::int32_t Win_Util_WrapText(char* out, const char* text, std::int32_t width, std::int32_t limit, std::int32_t lines);

// Hue, saturation and lightness in 0..1 to RGB565.
std::uint32_t Win_Util_HslToRgb565(double hue, double saturation, double lightness);
double Win_Util_HueToChannel(double p, double q, double t);

// Every 16-bit pixel of the run from 5-5-5 to 5-6-5 (green widened, its new low bit 0).
void Win_Util_Convert555To565(std::uint16_t* pixels, std::size_t bytes);

// The display brightness: 180, the neutral value of the engine's brightness tables.
std::int32_t Win_Util_GetBrightness();
// At boot: hands the brightness to the engine, has the shape bank rebuild its shapes with it
// and sets the frame rate to 60 a second.
void Win_Util_ApplyBrightness();
