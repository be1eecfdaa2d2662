#pragma once
// Pictures that are not shapes: TGA files read into 16-bit pixels of the screen format,
// JPEG pictures decoded from memory and JPEG files written from RGB565 frames (libjpeg),
// TGA files written from RGB565 frames, and bilinear resizing of 16-bit and 24-bit buffers.
//
// Everything read is checked against the file: a TGA header whose sizes, depth or run-length
// data do not fit the file is refused or read as far as the file goes (pixels it does not
// give are 0); libjpeg errors end the current call with a failure result through the error
// manager's jump, never an exception. Main thread only: the JPEG decoder is one module-wide
// object shared by Img_GetJpegSize and Img_DecodeJpeg.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The 18-byte header of a TGA file (little-endian). The colour-map description and origin are
// neither read nor written.
struct TgaHeader {
  std::uint8_t idLength;
  std::uint8_t colourMapType;
  std::uint8_t imageType;       // bit 3: run-length encoded (types 9, 10, 11)
  std::uint8_t colourMapSpec[5];
  std::uint16_t originX;
  std::uint16_t originY;
  std::uint16_t width;
  std::uint16_t height;
  std::uint8_t bitsPerPixel;    // 8, 16, 24 or 32
  std::uint8_t descriptor;      // bit 5: the first row is the top row
};
#pragma pack(pop)
static_assert(sizeof(TgaHeader) == 18);
static_assert(offsetof(TgaHeader, width) == 12);
static_assert(offsetof(TgaHeader, bitsPerPixel) == 16);
static_assert(offsetof(TgaHeader, descriptor) == 17);

// Largest picture the TGA readers accept (pixels); larger headers are refused.
inline constexpr std::int64_t kTgaMaxPixels = 16 * 1024 * 1024;

// ---- TGA ----------------------------------------------------------------------------------
// 1 when the 18 header bytes were read (disk file first, then the game file through the
// engine file layer), else 0. Width and height mean something only with result 1.
std::int32_t Img_ReadTgaHeader(const char* path, std::int32_t* width, std::int32_t* height);
// Reads the picture into `pixels` (width x height 16-bit pixels; a new Plat_Alloc block when
// null). is555 picks RGB555 over RGB565; scale picks the scaled channel conversion. Null when
// the file cannot be opened, the depth is not 8/16/24/32, the header does not fit the file
// or the buffer cannot be had. Same file search as the header reader.
std::uint16_t* Img_LoadTga(const char* path, std::uint16_t* pixels, std::int32_t is555, std::int32_t scale);
// The same reading a disk file only.
std::uint16_t* Img_LoadTgaFromFile(const char* path, std::uint16_t* pixels, std::int32_t is555,
                                   std::int32_t scale);
// The decoder both readers use, over a file image in memory. Width and height (when given)
// receive the header's sizes.
std::uint16_t* Img_DecodeTga(const void* data, std::size_t size, std::uint16_t* pixels, std::int32_t is555,
                             std::int32_t scale, std::int32_t* width, std::int32_t* height);
// How the readers above name a game file that is not on disk: the client's data path resolver
// (the start directory's file, else the archive form), installed at start-up. Until then the
// path goes to the file layer as given.
void Img_SetDataPathResolver(const char* (*resolve)(const char* relative));
// The header read last by any of the readers above (zeroes before the first).
const TgaHeader& Img_GetLastTgaHeader();
// Writes an uncompressed 24-bit TGA, rows from the bottom up. 1, or 0 when the file cannot be
// written.
std::int32_t Img_WriteTga(const char* path, std::int32_t width, std::int32_t height, const std::uint16_t* pixels);

// ---- JPEG ---------------------------------------------------------------------------------
// Output formats of Img_DecodeJpeg.
enum : std::int32_t {
  kJpegOut565 = 0,
  kJpegOut555 = 1,
  kJpegOut565Rounded = 2,
  kJpegOut555Rounded = 3,
  kJpegOutBgr24 = 4,   // bytes blue, green, red; pitch counted in 3-byte pixels
  kJpegOutXrgb32 = 5,  // 0xFF000000 | R << 16 | G << 8 | B; pitch counted in 4-byte pixels
};

// Prepares the one decoder over (data, size) and gives the picture's size: 1, or 0 when
// libjpeg reports an error (the decoder is then gone). The data must stay in place until
// Img_DecodeJpeg has run.
std::int32_t Img_GetJpegSize(const void* data, std::int32_t size, std::int32_t* width, std::int32_t* height);
// Decodes the prepared picture, row k at output + k x pitch pixels, and ends the decoder.
// 1, or 0 on a libjpeg error or when nothing was prepared. The output must hold
// height rows of pitch pixels of the format's size; a null output only ends the decoder.
std::int32_t Img_DecodeJpeg(std::int32_t unused1, std::int32_t unused2, void* output, std::int32_t pitch,
                            std::int32_t format);
// Quality of the written files (75 at start; negative keeps libjpeg's default).
void Img_SetJpegQuality(std::int32_t quality);
std::int32_t Img_GetJpegQuality();
// Sampling factors of every component of the written files; 0 (the default) turns it off.
void Img_SetJpegSampling(std::int32_t h, std::int32_t v);
// Writes width x height RGB565 pixels as a JPEG file. 1, or 0 when the file cannot be
// created or libjpeg reports an error (a partial file may stay).
std::int32_t Img_WriteJpeg(const char* path, std::int32_t width, std::int32_t height, const std::uint16_t* pixels565);
// The same into memory (tests, tools): the file's bytes, empty on failure.
std::int32_t Img_EncodeJpeg(std::int32_t width, std::int32_t height, const std::uint16_t* pixels565,
                            unsigned char** outData, unsigned long* outSize);
// The 5-bit to 8-bit expansion the writer uses (round(c x 255 / 31)).
std::uint8_t Img_Expand5(std::uint32_t c);

// ---- tiled JPEG reading -------------------------------------------------------------------
// Pieces of a large picture decoded on their own: libjpeg-turbo crops each row to the piece's
// columns and skips the rows above it, so a piece costs only the blocks it touches (the blocks
// of the rows above are still entropy-decoded, never converted). The reader keeps a reference
// to the file image, which must stay in place until Img_CloseJpegTiles. Main thread only.

// Options of the tiled reader (they never reach Img_GetJpegSize): colours > 0 quantises the
// output to that many colours; dctMethod 1 integer, 2 fast integer, 3 floating point (0 keeps
// libjpeg's choice); dither 1 Floyd-Steinberg, 2 none, 3 ordered (0 keeps libjpeg's); flags
// as below; maxMemoryK caps libjpeg's working memory in thousands of bytes (0: the default cap).
enum : std::int32_t {
  kJpegOptFast = 1,          // one-pass quantising, ordered dither, 216 colours unless given,
                             // fast integer DCT, no fancy upsampling
  kJpegOptGrey = 2,          // greyscale output
  kJpegOptNoFancy = 4,       // no fancy upsampling
  kJpegOptOnePassQuant = 8,  // one-pass quantising
};
void Img_SetJpegOptions(std::int32_t colours, std::int32_t dctMethod, std::int32_t dither, std::int32_t flags,
                        std::int32_t maxMemoryK);
// Opens the tiled reader over (data, size): 1 with the picture's size, or 0 when libjpeg
// refuses the header (nothing stays open then). An open reader is closed first.
std::int32_t Img_OpenJpegTiles(const void* data, std::int32_t size, std::int32_t* width, std::int32_t* height);
// Decodes the piece (x, y, w, h) of the open picture into output, row k at output + k x pitch
// pixels of the format's size (formats of Img_DecodeJpeg). The piece is cut to the picture;
// 1, or 0 when nothing is open, the piece lies outside the picture, pitch is below its width
// or libjpeg reports an error (the reader stays open for other pieces).
std::int32_t Img_DecodeJpegTile(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, void* output,
                                std::int32_t pitch, std::int32_t format);
void Img_CloseJpegTiles();

// ---- resize -------------------------------------------------------------------------------
enum : std::int32_t { kResize555 = 0, kResize565 = 1, kResize24 = 2 };
// Bilinear resize of a source of sourceWidth x sourceHeight pixels into width x height;
// allocates *target (width x height x 2, or x 3 for type 2) with Plat_Alloc when it is null.
// Equal sizes are copied. A 1-pixel axis (source or target) uses its one pixel; nothing is
// read outside the source. Answers *target, or null for non-positive sizes or a null source.
void* Img_ResizePixels(std::int32_t sourceWidth, std::int32_t sourceHeight, const void* source,
                       std::int32_t width, std::int32_t height, void** target, std::int32_t type);
