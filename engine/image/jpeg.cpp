// JPEG pictures through libjpeg: decoding from memory in two steps (size, then pixels) and
// writing RGB565 frames.
//
// libjpeg reports errors by calling error_exit, which must not return; ours jumps back to the
// call that armed it. Between the jump point and every libjpeg call only plain C data lives
// (no object with a destructor), and nothing that may raise a FatalError runs inside a
// libjpeg call, so neither an exception nor a skipped destructor crosses libjpeg's frames.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/image/image.h"
#include "engine/platform/platform.h"

namespace {

// The error manager handed to libjpeg, with the jump target of the current call behind it. `pub`
// must stay the first member: libjpeg only knows a pointer to it, and JumpBack casts that pointer
// back to the whole struct.
struct JumpErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// The add-on message table: empty texts for codes 1000..1043.
const char* const kAddonMessages[45] = {
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", nullptr};

// Memory libjpeg may take for one picture (it fails cleanly beyond it).
constexpr long kMaxJpegMemory = 256L * 1024 * 1024;

// Runs in place of libjpeg's own error_exit, which would end the process. The 1 makes the armed
// setjmp return non-zero, so that call takes its failure branch.
[[noreturn]] void JumpBack(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JumpErrors*>(cinfo->err);
  std::longjmp(e->jump, 1);
}

// Corrupt-data warnings are not shown to the player.
void Quiet(j_common_ptr) {}

// jpeg_std_error fills the whole public part, so the replacements have to follow it. This doesn't
// arm the jump: each caller must still run setjmp before its first libjpeg call.
void SetUpErrors(JumpErrors& e) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = JumpBack;
  e.pub.output_message = Quiet;
  e.pub.addon_message_table = kAddonMessages;
  e.pub.first_addon_message = 1000;
  e.pub.last_addon_message = 1043;
}

// Reads one byte through the source; false at the end of the data.
bool NextByte(j_decompress_ptr cinfo, unsigned* out) {
  jpeg_source_mgr* src = cinfo->src;
  if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo)) return false;
  if (src->bytes_in_buffer == 0) return false;
  *out = *src->next_input_byte++;
  --src->bytes_in_buffer;
  return true;
}

// COM and APP12 segments: big-endian length L, then L - 2 bytes skipped (when L >= 3).
boolean SkipSegment(j_decompress_ptr cinfo) {
  unsigned hi = 0, lo = 0;
  if (!NextByte(cinfo, &hi) || !NextByte(cinfo, &lo)) return TRUE;
  // The length counts its own two bytes, which have been read by now. Bytes 01 04 give 260, so 258
  // more are skipped.
  const long length = static_cast<long>(hi << 8 | lo);
  if (length >= 3) (*cinfo->src->skip_input_data)(cinfo, length - 2);
  return TRUE;
}

// The one decoder: armed by Img_GetJpegSize, ended by Img_DecodeJpeg.
JumpErrors g_decodeErrors;
// Lives from Img_GetJpegSize to Img_DecodeJpeg and keeps pointing into the caller's data
// meanwhile.
jpeg_decompress_struct g_decoder;
// True only while g_decoder is created and not yet destroyed; it lets EndDecoder be called at any
// point, even twice.
bool g_decoderLive = false;

std::int32_t g_quality = 75;
std::int32_t g_samplingH = 0, g_samplingV = 0;

void EndDecoder() {
  if (g_decoderLive) jpeg_destroy_decompress(&g_decoder);
  g_decoderLive = false;
}

// Sets bit 3 when bit 2 is set, so the following shift by 3 gives one step more: 20 becomes 28,
// and 28 >> 3 is 3 instead of 2. Being an OR it cannot carry, so 255 stays 255 and the result
// still fits 8 bits.
inline std::uint32_t Round3(std::uint32_t c) { return (c & 4) ? (c | 8) : c; }

// Turns one row of 8-bit samples, either grey or interleaved R, G, B, into pixels of the output
// format. Both decoders let through only 1 or 3 components; any other count would be read here as
// three samples per pixel.
void ConvertRow(const JSAMPLE* in, int components, JDIMENSION width, void* out, std::int32_t format) {
  for (JDIMENSION x = 0; x < width; ++x) {
    std::uint32_t r, g, b;
    if (components == 1) {
      r = g = b = in[x];
    } else {
      r = in[x * 3];
      g = in[x * 3 + 1];
      b = in[x * 3 + 2];
    }
    switch (format) {
      case kJpegOut565:
        // The one grey sample fills all three fields. For 200 these are 50 << 5, 25 << 11 and 25,
        // together 0xCE59.
        if (components == 1) static_cast<std::uint16_t*>(out)[x] = static_cast<std::uint16_t>((g >> 2) << 5 | (g >> 3) << 11 | g >> 3);
        else static_cast<std::uint16_t*>(out)[x] = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        break;
      case kJpegOut555:
        // 0x421 has bits 0, 5 and 10 set, so the product copies the 5-bit grey into all three
        // fields: 31 gives 0x7FFF.
        if (components == 1) static_cast<std::uint16_t*>(out)[x] = static_cast<std::uint16_t>((g >> 3) * 0x421);
        else static_cast<std::uint16_t*>(out)[x] = static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        break;
      // Only red and blue are rounded here; green keeps six bits and is cut as in the plain
      // format.
      case kJpegOut565Rounded:
        static_cast<std::uint16_t*>(out)[x] =
            static_cast<std::uint16_t>((Round3(r) >> 3) << 11 | (g >> 2) << 5 | Round3(b) >> 3);
        break;
      case kJpegOut555Rounded:
        static_cast<std::uint16_t*>(out)[x] =
            static_cast<std::uint16_t>((Round3(r) >> 3) << 10 | (Round3(g) >> 3) << 5 | Round3(b) >> 3);
        break;
      case kJpegOutBgr24: {
        auto* p = static_cast<std::uint8_t*>(out) + x * 3;
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        break;
      }
      // Reached only by kJpegOutXrgb32, because both public decoders refuse formats outside 0 to
      // 5.
      default:
        static_cast<std::uint32_t*>(out)[x] = 0xFF000000u | r << 16 | g << 8 | b;
        break;
    }
  }
}

// Bytes per output pixel, used to turn a pitch in pixels into a row step in bytes. The four 16-bit
// formats share the 2.
std::size_t PixelBytes(std::int32_t format) {
  return format == kJpegOutBgr24 ? 3 : format == kJpegOutXrgb32 ? 4 : 2;
}

// The encoder's state for one call (plain C data only).
struct Encoder {
  JumpErrors errors;
  jpeg_compress_struct cinfo;
  unsigned char* data;
  unsigned long size;
  JSAMPLE* row;
};
// Static rather than local, because a local changed after setjmp may hold an indeterminate value
// once longjmp returns. It also means that only one encode can run at a time.
Encoder g_enc;

}  // namespace

std::int32_t Img_GetJpegSize(const void* data, std::int32_t size, std::int32_t* width, std::int32_t* height) {
  // Drops a picture that was prepared but never decoded, so its memory doesn't leak when the
  // decoder is created again.
  EndDecoder();
  if (!data || size <= 0) return 0;
  SetUpErrors(g_decodeErrors);
  g_decoder.err = &g_decodeErrors.pub;
  // Armed before the decoder is created, since creation can fail too. At that moment g_decoderLive
  // is still false and EndDecoder has nothing to destroy.
  if (setjmp(g_decodeErrors.jump)) {
    EndDecoder();
    return 0;
  }
  jpeg_create_decompress(&g_decoder);
  g_decoderLive = true;
  // The memory manager exists only after creation, so the cap can't be set earlier.
  g_decoder.mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_set_marker_processor(&g_decoder, JPEG_COM, SkipSegment);
  jpeg_set_marker_processor(&g_decoder, JPEG_APP0 + 12, SkipSegment);
  jpeg_mem_src(&g_decoder, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
  // TRUE makes a stream that holds only tables and no picture an error, which ends in the jump
  // above.
  jpeg_read_header(&g_decoder, TRUE);
  if (width) *width = static_cast<std::int32_t>(g_decoder.image_width);
  if (height) *height = static_cast<std::int32_t>(g_decoder.image_height);
  return 1;
}

std::int32_t Img_DecodeJpeg(std::int32_t, std::int32_t, void* output, std::int32_t pitch, std::int32_t format) {
  if (!g_decoderLive) return 0;
  if (!output || pitch < 0 || format < 0 || format > kJpegOutXrgb32) {
    EndDecoder();
    return 0;
  }
  // The jump has to be armed again: the buffer filled in Img_GetJpegSize refers to a call that has
  // returned, and jumping there would be undefined.
  if (setjmp(g_decodeErrors.jump)) {
    EndDecoder();
    return 0;
  }
  // Gives the output width and component count before decompression starts, so the row buffer can
  // be sized.
  jpeg_calc_output_dimensions(&g_decoder);
  const int components = g_decoder.output_components;
  // CMYK pictures come out of libjpeg with 4 components and end here with 0.
  if (components != 1 && components != 3) {
    EndDecoder();
    return 0;
  }
  // One row from the decoder's image pool. It is released with the decoder, so neither the normal
  // path nor the error path frees it.
  JSAMPARRAY rows = (*g_decoder.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&g_decoder), JPOOL_IMAGE,
                                                   g_decoder.output_width * components, 1);
  jpeg_start_decompress(&g_decoder);
  const std::size_t rowBytes = static_cast<std::size_t>(pitch) * PixelBytes(format);
  while (g_decoder.output_scanline < g_decoder.output_height) {
    // Taken before the read, which moves output_scanline on to the next row.
    const JDIMENSION k = g_decoder.output_scanline;
    if (jpeg_read_scanlines(&g_decoder, rows, 1) != 1) break;
    ConvertRow(rows[0], components, g_decoder.output_width, static_cast<std::uint8_t*>(output) + k * rowBytes,
               format);
  }
  // libjpeg raises an error here when rows are still unread, so leaving the loop early ends in the
  // jump and a result of 0.
  jpeg_finish_decompress(&g_decoder);
  EndDecoder();
  return 1;
}

void Img_SetJpegQuality(std::int32_t quality) { g_quality = quality; }
std::int32_t Img_GetJpegQuality() { return g_quality; }

// The factors are kept as a pair: if either is 0, both become 0 and the encoder leaves libjpeg's
// own sampling.
void Img_SetJpegSampling(std::int32_t h, std::int32_t v) {
  if (h != 0 && v != 0) {
    g_samplingH = h;
    g_samplingV = v;
  } else {
    g_samplingH = g_samplingV = 0;
  }
}

// Adding 15, half of 31 rounded down, before the division rounds to nearest: 16 gives 4095 / 31 =
// 132, and 31 gives 255. The mask lets callers pass a pixel with higher bits still set.
std::uint8_t Img_Expand5(std::uint32_t c) { return static_cast<std::uint8_t>(((c & 31) * 255 + 15) / 31); }

// Encodes into a buffer that libjpeg allocates and grows. On success the caller owns *outData and
// releases it with std::free; on failure it is null and the size is 0.
std::int32_t Img_EncodeJpeg(std::int32_t width, std::int32_t height, const std::uint16_t* pixels565,
                            unsigned char** outData, unsigned long* outSize) {
  if (outData) *outData = nullptr;
  if (outSize) *outSize = 0;
  // 65500 is libjpeg's own limit for either side of a picture.
  if (!pixels565 || !outData || !outSize || width <= 0 || height <= 0 || width > 65500 || height > 65500) return 0;
  Encoder& e = g_enc;
  e.data = nullptr;
  e.size = 0;
  e.row = static_cast<JSAMPLE*>(std::malloc(static_cast<std::size_t>(width) * 3));
  if (!e.row) return 0;
  SetUpErrors(e.errors);
  e.cinfo.err = &e.errors.pub;
  // Any libjpeg error from here on lands in this branch, which releases the compressor, the row
  // and whatever output exists. e.data may still be null, which free accepts.
  if (setjmp(e.errors.jump)) {
    jpeg_destroy_compress(&e.cinfo);
    std::free(e.row);
    std::free(e.data);
    return 0;
  }
  jpeg_create_compress(&e.cinfo);
  jpeg_mem_dest(&e.cinfo, &e.data, &e.size);
  e.cinfo.image_width = static_cast<JDIMENSION>(width);
  e.cinfo.image_height = static_cast<JDIMENSION>(height);
  e.cinfo.input_components = 3;
  e.cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set first. Quality and sampling come
  // afterwards because this call would overwrite them.
  jpeg_set_defaults(&e.cinfo);
  jpeg_default_colorspace(&e.cinfo);
  // TRUE limits the quantisation tables to baseline values, which keeps low-quality files readable
  // by baseline decoders.
  if (g_quality >= 0) jpeg_set_quality(&e.cinfo, g_quality, TRUE);
  if (g_samplingH != 0 && g_samplingV != 0) {
    for (int c = 0; c < e.cinfo.num_components; ++c) {
      e.cinfo.comp_info[c].h_samp_factor = g_samplingH;
      e.cinfo.comp_info[c].v_samp_factor = g_samplingV;
    }
  }
  jpeg_start_compress(&e.cinfo, TRUE);
  JSAMPROW rows[1] = {e.row};
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    const std::uint16_t* in = pixels565 + static_cast<std::size_t>(e.cinfo.next_scanline) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t p = in[x];
      e.row[x * 3] = Img_Expand5(p >> 11);
      // Green is only shifted up, so its largest value 63 becomes 252, while red and blue reach
      // 255.
      e.row[x * 3 + 1] = static_cast<JSAMPLE>((((p >> 5) & 0x3F) << 2) & 0xFF);
      e.row[x * 3 + 2] = Img_Expand5(p);
    }
    jpeg_write_scanlines(&e.cinfo, rows, 1);
  }
  // Flushes the last bytes and stores the final buffer and length in e.data and e.size, so those
  // may be handed out only after this call.
  jpeg_finish_compress(&e.cinfo);
  jpeg_destroy_compress(&e.cinfo);
  std::free(e.row);
  *outData = e.data;
  *outSize = e.size;
  return 1;
}

std::int32_t Img_WriteJpeg(const char* path, std::int32_t width, std::int32_t height, const std::uint16_t* pixels565) {
  if (!path) return 0;
  const PlatHandle h = Plat_CreateFileAlways(path, 0);
  if (h == kPlatInvalidHandle) return 0;
  unsigned char* data = nullptr;
  unsigned long size = 0;
  std::int32_t ok = Img_EncodeJpeg(width, height, pixels565, &data, &size);
  // A short write counts as failure. `data` is null after a failed encode, so the free below fits
  // both outcomes.
  if (ok) ok = Plat_WriteFile(h, data, static_cast<std::uint32_t>(size)) == static_cast<std::int32_t>(size) ? 1 : 0;
  std::free(data);
  Plat_CloseFile(h);
  return ok;
}

// ---- tiled reading ------------------------------------------------------------------------

namespace {

struct TileOptions {
  std::int32_t colours = 0, dctMethod = 0, dither = 0, flags = 0, maxMemoryK = 0;
};
// Read anew for each piece, so a change through Img_SetJpegOptions takes effect from the next
// piece on without reopening the picture.
TileOptions g_tileOptions;

// The tiled reader: the file image it reads and one decompressor per piece (plain C data).
struct TileReader {
  const unsigned char* data;
  unsigned long size;
  JDIMENSION width, height;
  bool open;
  bool live;
  JumpErrors errors;
  jpeg_decompress_struct cinfo;
};
TileReader g_tiles;

void EndTileDecoder() {
  if (g_tiles.live) jpeg_destroy_decompress(&g_tiles.cinfo);
  g_tiles.live = false;
}

// Creates the decompressor over the file and reads its header (the jump must be armed).
void StartTileDecoder() {
  jpeg_create_decompress(&g_tiles.cinfo);
  g_tiles.live = true;
  long memory = kMaxJpegMemory;
  // Compared in thousands before multiplying, so a huge option can't overflow. The option can only
  // lower the cap: from 268435 upwards the default stays.
  if (g_tileOptions.maxMemoryK > 0 && g_tileOptions.maxMemoryK < kMaxJpegMemory / 1000)
    memory = static_cast<long>(g_tileOptions.maxMemoryK) * 1000;
  g_tiles.cinfo.mem->max_memory_to_use = memory;
  jpeg_set_marker_processor(&g_tiles.cinfo, JPEG_COM, SkipSegment);
  jpeg_set_marker_processor(&g_tiles.cinfo, JPEG_APP0 + 12, SkipSegment);
  jpeg_mem_src(&g_tiles.cinfo, g_tiles.data, g_tiles.size);
  jpeg_read_header(&g_tiles.cinfo, TRUE);
}

// The options in the order a command line gives them: colours, DCT, dither, then the flags
// (the fast preset leaves a colour count already asked for).
void ApplyTileOptions(j_decompress_ptr c) {
  // Must run between reading the header, which sets libjpeg's defaults, and starting
  // decompression, which fixes the choices.
  const TileOptions& o = g_tileOptions;
  if (o.colours > 0) {
    c->quantize_colors = TRUE;
    c->desired_number_of_colors = o.colours;
  }
  if (o.dctMethod == 1) c->dct_method = JDCT_ISLOW;
  else if (o.dctMethod == 2) c->dct_method = JDCT_IFAST;
  else if (o.dctMethod == 3) c->dct_method = JDCT_FLOAT;
  if (o.dither == 1) c->dither_mode = JDITHER_FS;
  else if (o.dither == 2) c->dither_mode = JDITHER_NONE;
  else if (o.dither == 3) c->dither_mode = JDITHER_ORDERED;
  // Overrides the DCT and dither chosen above, since it comes after them.
  if (o.flags & kJpegOptFast) {
    c->two_pass_quantize = FALSE;
    c->dither_mode = JDITHER_ORDERED;
    if (!c->quantize_colors) c->desired_number_of_colors = 216;
    c->dct_method = JDCT_IFAST;
    c->do_fancy_upsampling = FALSE;
  }
  if (o.flags & kJpegOptGrey) c->out_color_space = JCS_GRAYSCALE;
  if (o.flags & kJpegOptNoFancy) c->do_fancy_upsampling = FALSE;
  if (o.flags & kJpegOptOnePassQuant) c->two_pass_quantize = FALSE;
}

}  // namespace

void Img_SetJpegOptions(std::int32_t colours, std::int32_t dctMethod, std::int32_t dither, std::int32_t flags,
                        std::int32_t maxMemoryK) {
  g_tileOptions = TileOptions{colours, dctMethod, dither, flags, maxMemoryK};
}

void Img_CloseJpegTiles() {
  EndTileDecoder();
  g_tiles.open = false;
  g_tiles.data = nullptr;
  g_tiles.size = 0;
}

std::int32_t Img_OpenJpegTiles(const void* data, std::int32_t size, std::int32_t* width, std::int32_t* height) {
  Img_CloseJpegTiles();
  if (!data || size <= 0) return 0;
  g_tiles.data = static_cast<const unsigned char*>(data);
  g_tiles.size = static_cast<unsigned long>(size);
  SetUpErrors(g_tiles.errors);
  g_tiles.cinfo.err = &g_tiles.errors.pub;
  if (setjmp(g_tiles.errors.jump)) {
    Img_CloseJpegTiles();
    return 0;
  }
  // The decompressor serves only to check the header and get the size, then goes. libjpeg can't
  // move back to earlier rows, so each piece starts a new one.
  StartTileDecoder();
  g_tiles.width = g_tiles.cinfo.image_width;
  g_tiles.height = g_tiles.cinfo.image_height;
  EndTileDecoder();
  g_tiles.open = true;
  if (width) *width = static_cast<std::int32_t>(g_tiles.width);
  if (height) *height = static_cast<std::int32_t>(g_tiles.height);
  return 1;
}

namespace {

// Decodes a piece already cut to the picture (nothing here changes after the jump is armed).
std::int32_t DecodeTile(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, void* output,
                        std::int32_t pitch, std::int32_t format) {
  SetUpErrors(g_tiles.errors);
  g_tiles.cinfo.err = &g_tiles.errors.pub;
  if (setjmp(g_tiles.errors.jump)) {
    EndTileDecoder();
    return 0;
  }
  StartTileDecoder();
  jpeg_decompress_struct& c = g_tiles.cinfo;
  ApplyTileOptions(&c);
  jpeg_start_decompress(&c);
  const bool quantised = c.quantize_colors;
  // With quantising, each output pixel is a single palette index and output_components is 1; the
  // real channel count is in out_color_components.
  const int colourComponents = quantised ? c.out_color_components : c.output_components;
  // Checked after the start, which fills in the colour map and output size. The sizes must match
  // the opened picture because the piece's coordinates are in its pixels.
  if ((colourComponents != 1 && colourComponents != 3) || (quantised && !c.colormap) ||
      c.output_width != g_tiles.width || c.output_height != g_tiles.height) {
    EndTileDecoder();
    return 0;
  }
  // libjpeg-turbo cannot skip or crop rows it quantises (the dither runs along whole rows):
  // quantised pieces read every row above them and are cut here instead.
  const bool mayCut = !quantised;
  JDIMENSION left = static_cast<JDIMENSION>(x), cropWidth = static_cast<JDIMENSION>(w);
  if (mayCut && (x > 0 || JDIMENSION(w) < c.output_width)) {
    // libjpeg moves `left` down to a block boundary and widens the crop to match. With blocks 16
    // pixels wide, x = 21 and w = 10 become left = 16 and cropWidth = 15.
    jpeg_crop_scanline(&c, &left, &cropWidth);
  } else {
    left = 0;
    cropWidth = c.output_width;
  }
  // Pixels to drop at the start of each decoded row: 5 in the example above, or all of x when the
  // row wasn't cropped.
  const JDIMENSION shift = static_cast<JDIMENSION>(x) - left;
  // Allocated after the crop, which reduces output_width to the columns really delivered.
  JSAMPARRAY rows = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                           c.output_width * c.output_components, 1);
  JSAMPARRAY colours = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(w) * 3, 1);
  if (mayCut) {
    if (y > 0) jpeg_skip_scanlines(&c, static_cast<JDIMENSION>(y));
  } else {
    // Reads and discards the rows above the piece; each read advances output_scanline, so the body
    // is empty.
    while (c.output_scanline < JDIMENSION(y) && jpeg_read_scanlines(&c, rows, 1) == 1) {
    }
  }
  const std::size_t rowBytes = static_cast<std::size_t>(pitch) * PixelBytes(format);
  for (std::int32_t k = 0; k < h; ++k) {
    if (jpeg_read_scanlines(&c, rows, 1) != 1) break;
    const JSAMPLE* in = rows[0] + static_cast<std::size_t>(shift) * c.output_components;
    // Replaces each index by its palette colour, interleaved as ConvertRow expects. With three
    // channels, index 7 at i = 2 puts colormap[0..2][7] into samples 6 to 8.
    if (quantised) {
      for (std::int32_t i = 0; i < w; ++i)
        for (int ch = 0; ch < colourComponents; ++ch) colours[0][i * colourComponents + ch] = c.colormap[ch][in[i]];
      in = colours[0];
    }
    ConvertRow(in, colourComponents, static_cast<JDIMENSION>(w), static_cast<std::uint8_t*>(output) + k * rowBytes,
               format);
  }
  // Abort instead of finish, because finishing with the rows below the piece unread would be a
  // libjpeg error.
  jpeg_abort_decompress(&c);
  EndTileDecoder();
  return 1;
}

}  // namespace

std::int32_t Img_DecodeJpegTile(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, void* output,
                                std::int32_t pitch, std::int32_t format) {
  if (!g_tiles.open || !output || format < 0 || format > kJpegOutXrgb32) return 0;
  if (x < 0 || y < 0 || w <= 0 || h <= 0) return 0;
  // Signed 64-bit copies keep the comparisons with x and y free of unsigned conversion.
  const std::int64_t pw = g_tiles.width, ph = g_tiles.height;
  if (x >= pw || y >= ph) return 0;
  // Subtracting instead of adding x + w avoids overflow. In a picture 1000 wide, x = 900 and w =
  // 256 leave 100 columns.
  const auto cutW = static_cast<std::int32_t>(std::min<std::int64_t>(w, pw - x));
  const auto cutH = static_cast<std::int32_t>(std::min<std::int64_t>(h, ph - y));
  // Measured against the cut width, so a piece at the right edge needs only a pitch that holds
  // what remains of it.
  if (pitch < cutW) return 0;
  return DecodeTile(x, y, cutW, cutH, output, pitch, format);
}
