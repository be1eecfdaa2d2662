// Level pictures, their SPL shapes and the stage picture object (see level_pictures.h).

#include "client/world/level_pictures.h"

#include <cstring>
#include <string>

#include "client/shell/boot_services.h"
#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/world/world_camera.h"
#include "engine/resource/missing_report.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/draw/ground_projection.h"
#include "engine/image/image.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/platform/uninit_buffer.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "engine/resource/shape_names.h"

const char* Win_Util_ResolveDataPath(const char* relative);
std::int32_t World_GetStageCode();

namespace {

using Pixels = plat::UninitVector<std::uint16_t>;

constexpr std::int32_t kNeutralBrightness = 180;

constexpr std::uint32_t kMaxPictureFileBytes = 64u << 20;
// Data words of picture objects (the script natives make them with these).
constexpr std::int32_t kPictureModeWord = 5;    // 1 while the object is a picture object
constexpr std::int32_t kPictureSlotWord = 2;    // the object's own slot
constexpr std::int32_t kPictureOffsetWord = 6;  // x << 16 | y from the view origin

struct Pictures {
  const std::uint16_t* lastPixels = nullptr;
  std::int32_t lastWidth = 0, lastHeight = 0;
  std::string problem;
  std::int32_t noStagePicture = 0;
};
Pictures g_pic;

bool ReadWhole(const char* name, std::vector<std::uint8_t>& out) {
  const PackFileHandle h = Pak_OpenFile(Win_Util_ResolveDataPath(name), 0);
  if (h < 0) return false;
  const std::uint32_t size = Pak_GetFileSize(h);
  bool ok = size != 0xFFFFFFFFu && size <= kMaxPictureFileBytes;
  if (ok) {
    out.resize(size);
    std::uint32_t done = 0;
    while (ok && done < size) {
      const std::int32_t n = Pak_ReadFile(h, out.data() + done, size - done);
      if (n <= 0) ok = false;
      else done += static_cast<std::uint32_t>(n);
    }
  }
  Pak_CloseFile(h);
  return ok;
}

// The companion name: same directory and title, extension ".SPL".
std::string SplNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.find_last_of('.');
  const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
  return stem + ".SPL";
}

// A shape image (Plat_Alloc block, as the bank frees dynamic slots) with the runs of the SPL
// file and room for their pixels; null with a problem for a file that does not hold together.
ShapeImage* BuildFromSpl(const std::vector<std::uint8_t>& file, std::int32_t* headerBytes) {
  const std::size_t size = file.size();
  if (size < sizeof(ShapeImage)) {
    g_pic.problem = "the SPL file is shorter than its header";
    return nullptr;
  }
  ShapeImage head;
  std::memcpy(&head, file.data(), sizeof head);
  if (head.width <= 0 || head.height <= 0 || head.width > kPictureMaxSide || head.height > kPictureMaxSide ||
      head.runCount < 0 || head.runCount > kSplMaxRuns) {
    g_pic.problem = "the SPL header's sizes are out of range";
    return nullptr;
  }
  std::vector<SplRun> runs(static_cast<std::size_t>(head.runCount));
  std::size_t at = sizeof(ShapeImage);
  std::int64_t pixels = 0;
  for (std::int32_t i = 0; i < head.runCount; ++i) {
    if (at > size || size - at < sizeof(SplRun)) {
      g_pic.problem = "an SPL run record lies outside the file";
      return nullptr;
    }
    SplRun r;
    std::memcpy(&r, file.data() + at, sizeof r);
    const std::int64_t col = std::int64_t(r.x) + head.hotX, row = std::int64_t(r.y) + head.hotY;
    const std::int64_t pixelEnd = std::int64_t(at) + r.pixelOffset + 2 * std::int64_t(r.count);
    if (r.count < 0 || col < 0 || col + r.count > head.width || row < 0 || row >= head.height ||
        r.pixelOffset < 0 || pixelEnd > std::int64_t(size)) {
      g_pic.problem = "an SPL run lies outside its picture or its file";
      return nullptr;
    }
    if (i + 1 < head.runCount && r.nextOffset < static_cast<std::int32_t>(sizeof(SplRun))) {
      g_pic.problem = "an SPL run record does not lead to the next";
      return nullptr;
    }
    runs[static_cast<std::size_t>(i)] = r;
    pixels += r.count;
    at += static_cast<std::size_t>(r.nextOffset);
  }
  const std::int64_t header = kShapeHeaderBytes + std::int64_t(head.runCount) * kShapeRunBytes;
  const std::int64_t total = header + 2 * pixels;
  auto* base = static_cast<std::uint8_t*>(Plat_Alloc(static_cast<std::size_t>(total)));
  if (base == nullptr) {
    g_pic.problem = "no memory for the SPL shape";
    return nullptr;
  }
  std::memset(base, 0, static_cast<std::size_t>(total));
  ShapeImage img{head.runCount, head.height, head.width, head.hotX, head.hotY, 0};
  std::memcpy(base, &img, sizeof img);
  std::int64_t pixelAt = 0;  // bytes into the pixel area; Shape_RegisterImage makes it relative
  for (std::int32_t i = 0; i < head.runCount; ++i) {
    const SplRun& s = runs[static_cast<std::size_t>(i)];
    ShapeRun r{s.x, s.y, pixelAt, s.count, i + 1 < head.runCount ? kShapeRunBytes : 0};
    std::memcpy(base + kShapeHeaderBytes + std::size_t(i) * kShapeRunBytes, &r, sizeof r);
    pixelAt += 2 * std::int64_t(s.count);
  }
  *headerBytes = static_cast<std::int32_t>(header);
  return reinterpret_cast<ShapeImage*>(base);
}

// Copies the decoded picture into every run of the shape, the overlap of the two only.
void FillRuns(ShapeImage* img, const Pixels& picture, std::int32_t width, std::int32_t height) {
  ShapeRun* r = ShapeImage_FirstRun(img);
  for (std::int32_t i = 0; i < img->runCount; ++i, r = ShapeRun_Next(r)) {
    const std::int64_t row = std::int64_t(r->y) + img->hotY, col = std::int64_t(r->x) + img->hotX;
    if (row >= 0 && row < height && col < width) {
      const std::int64_t from = col < 0 ? -col : 0;
      std::int64_t n = r->count - from;
      if (col + from + n > width) n = width - col - from;
      if (n > 0)
        std::memcpy(ShapeRun_Pixels(r) + from, picture.data() + row * width + col + from, static_cast<std::size_t>(n) * 2);
    }
    if (r->nextOffset == 0) break;
  }
}

// True when the shape's pixels are its full rows one after another (a canvas).
bool HoldsRowsInOrder(ShapeImage* img) {
  if (img->runCount != img->height || img->runCount <= 0) return false;
  ShapeRun* r = ShapeImage_FirstRun(img);
  const std::uint16_t* first = ShapeRun_Pixels(r);
  for (std::int32_t i = 0; i < img->runCount; ++i, r = ShapeRun_Next(r)) {
    if (r->count != img->width || ShapeRun_Pixels(r) != first + std::int64_t(i) * img->width) return false;
    if (r->nextOffset == 0 && i + 1 < img->runCount) return false;
  }
  return true;
}

// Reads the JPEG's size and arms the decoder for it; false (decoder ended) with a problem when
// the file is no JPEG or its sides are out of range.
bool ArmJpeg(const std::vector<std::uint8_t>& file, std::int32_t* w, std::int32_t* h) {
  if (file.empty() || !Img_GetJpegSize(file.data(), static_cast<std::int32_t>(file.size()), w, h)) {
    g_pic.problem = "the picture is not a JPEG";
    return false;
  }
  if (*w <= 0 || *h <= 0 || *w > kPictureMaxSide || *h > kPictureMaxSide) {
    Img_DecodeJpeg(0, 0, nullptr, 0, kJpegOut565);
    g_pic.problem = "the picture's size is out of range";
    return false;
  }
  return true;
}

// Decodes the armed JPEG into `out` (w * h pixels, rows one after another), which it writes
// whole.
bool DecodeArmedJpeg(std::uint16_t* out, std::int32_t w, std::int32_t h) {
  if (!Img_DecodeJpeg(0, 0, out, w, Shape_GetPixelFormat() ? kJpegOut555 : kJpegOut565)) {
    g_pic.problem = "the JPEG could not be decoded";
    return false;
  }
  // Pictures are decoded at the current brightness, as the shape bank builds the shapes.
  const std::int32_t brightness = Win_Util_GetBrightness();
  if (brightness != kNeutralBrightness) {
    std::vector<std::uint16_t> table(65536);
    Gfx_BuildColorTable(brightness, brightness, brightness, table.data(), Shape_GetPixelFormat() ? 1 : 0);
    Gfx_MapPixels16(out, out, w, h, table.data());
  }
  return true;
}

bool DecodeJpeg(const std::vector<std::uint8_t>& file, Pixels& out, std::int32_t* w, std::int32_t* h) {
  if (!ArmJpeg(file, w, h)) return false;
  out.resize(static_cast<std::size_t>(*w) * static_cast<std::size_t>(*h));  // the decode writes every pixel
  return DecodeArmedJpeg(out.data(), *w, *h);
}

// A picture that becomes a plain canvas is decoded straight into the canvas's block: a
// separate decoded copy would double the largest blocks of the start-up (the agreement picture
// is 1.5 MB), each fresh memory to fault in. The block is put in `slot` (found when 0) only
// once the decode succeeded, so a failure leaves the slot as it was. The canvas (and `*slot`
// set), or null with a problem.
ShapeImage* DecodeIntoNewCanvas(const std::vector<std::uint8_t>& file, std::int32_t* slot, std::int32_t* w,
                                std::int32_t* h) {
  if (!ArmJpeg(file, w, h)) return nullptr;
  std::int32_t headerBytes = 0;
  const std::int32_t total = Shape_CalcCanvasSize(*w, *h, 0, &headerBytes);
  auto* block = total > 0 ? static_cast<std::uint8_t*>(Plat_Alloc(static_cast<std::size_t>(total))) : nullptr;
  if (block == nullptr) {
    Img_DecodeJpeg(0, 0, nullptr, 0, kJpegOut565);
    g_pic.problem = "no memory for the picture";
    return nullptr;
  }
  std::memset(block, 0, static_cast<std::size_t>(headerBytes));  // the canvas writes its records over it
  if (!DecodeArmedJpeg(reinterpret_cast<std::uint16_t*>(block + headerBytes), *w, *h)) {
    Plat_Free(block);
    return nullptr;
  }
  if (*slot == 0) *slot = Shape_FindFreeSlots(1);
  if (*slot == 0) {
    Plat_Free(block);
    g_pic.problem = "no free picture slot";
    return nullptr;
  }
  ShapeImage* canvas = Shape_CreateCanvas(block, *w, *h, 0, *slot);
  if (canvas == nullptr) {
    Plat_Free(block);
    g_pic.problem = "no memory for the picture";
  }
  return canvas;
}

}  // namespace

std::vector<std::uint8_t> World_EncodeSpl(const std::uint16_t* pixels, std::int32_t width, std::int32_t height,
                                          std::uint16_t key) {
  std::vector<std::uint8_t> out(sizeof(ShapeImage), 0);
  std::int32_t runs = 0;
  std::size_t lastRecord = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width;) {
      if (pixels[y * width + x] == key) {
        ++x;
        continue;
      }
      std::int32_t n = 0;
      while (x + n < width && pixels[y * width + x + n] != key) ++n;
      lastRecord = out.size();
      SplRun r{x, y, static_cast<std::int32_t>(sizeof(SplRun)), n, static_cast<std::int32_t>(sizeof(SplRun) + 2 * n)};
      out.resize(out.size() + sizeof r + 2 * static_cast<std::size_t>(n));
      std::memcpy(out.data() + lastRecord, &r, sizeof r);
      std::memcpy(out.data() + lastRecord + sizeof r, pixels + y * width + x, 2 * static_cast<std::size_t>(n));
      ++runs;
      x += n;
    }
  }
  if (runs > 0) std::memset(out.data() + lastRecord + offsetof(SplRun, nextOffset), 0, 4);
  ShapeImage head{runs, height, width, 0, 0, static_cast<std::int32_t>(out.size())};
  std::memcpy(out.data(), &head, sizeof head);
  return out;
}

std::int32_t World_CheckSpl(const std::uint8_t* data, std::size_t size, std::int32_t* width, std::int32_t* height) {
  g_pic.problem.clear();
  const std::vector<std::uint8_t> file(data, data + size);
  std::int32_t headerBytes = 0;
  ShapeImage* img = BuildFromSpl(file, &headerBytes);
  if (img == nullptr) return 0;
  // Make the runs' offsets relative as the bank does, then fill them as a picture would.
  ShapeRun* r = ShapeImage_FirstRun(img);
  for (std::int32_t i = 0; i < img->runCount; ++i, ++r) r->pixelOffset = headerBytes + r->pixelOffset - (kShapeHeaderBytes + std::int64_t(i) * kShapeRunBytes);
  const Pixels picture(static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height), 0x1234);
  FillRuns(img, picture, img->width, img->height);
  if (width) *width = img->width;
  if (height) *height = img->height;
  Plat_Free(img);
  return 1;
}

std::int32_t World_LoadPicture(const char* path, std::int32_t slot) {
  if (slot == -1 || path == nullptr || path[0] == '\0') return 0;
  // The picture may be loaded over the one the view shows as its ground.
  Gfx_NoteTexturePixelsWritten();
  g_pic.problem.clear();
  std::vector<std::uint8_t> jpeg;
  const bool read = ReadWhole(path, jpeg);
  if (!read) {
    Res_NoteMissing(MissingKind::kPicture, path);
    g_pic.problem = "the picture file is missing";
  }
  const bool newSlot = slot == 0;
  ShapeImage* img = newSlot ? nullptr : Shape_GetData(slot);
  std::vector<std::uint8_t> spl;
  const bool hasSpl = ReadWhole(SplNameOf(path).c_str(), spl);
  if (!read) return 0;
  std::int32_t w = 0, h = 0;
  if (img == nullptr && !hasSpl) {
    ShapeImage* canvas = DecodeIntoNewCanvas(jpeg, &slot, &w, &h);
    if (canvas == nullptr) return 0;
    // A canvas holds its rows one after another, as the view's backdrop reads them.
    g_pic.lastPixels = Shape_GetPixels(canvas);
    g_pic.lastWidth = w;
    g_pic.lastHeight = h;
    return slot;
  }
  Pixels picture;
  if (!DecodeJpeg(jpeg, picture, &w, &h)) return 0;

  if (img == nullptr) {
    if (newSlot) {
      slot = Shape_FindFreeSlots(1);
      if (slot == 0) {
        g_pic.problem = "no free picture slot";
        return 0;
      }
    }
    {  // a picture without an SPL shape was decoded into its canvas above
      std::int32_t headerBytes = 0;
      img = BuildFromSpl(spl, &headerBytes);
      if (img != nullptr && (img->width != w || img->height != h)) {
        g_pic.problem = "the picture's size disagrees with its SPL shape";
        Plat_Free(img);
        img = nullptr;
      }
      if (img == nullptr || !Shape_RegisterImage(slot, img, headerBytes)) {
        if (img != nullptr) Plat_Free(img);
        return 0;
      }
    }
  } else if (img->width != w || img->height != h) {
    g_pic.problem = "the picture's size disagrees with the shape of its slot";
    return 0;
  }
  FillRuns(img, picture, w, h);
  // Only a canvas holds its rows one after another, as the view's backdrop reads them.
  g_pic.lastPixels = HoldsRowsInOrder(img) ? Shape_GetPixels(img) : nullptr;
  g_pic.lastWidth = w;
  g_pic.lastHeight = h;
  return slot;
}

const std::uint16_t* World_GetLastPicture(std::int32_t* width, std::int32_t* height) {
  if (width) *width = g_pic.lastWidth;
  if (height) *height = g_pic.lastHeight;
  return g_pic.lastPixels;
}

const char* World_PictureProblem() { return g_pic.problem.c_str(); }

void World_SetObjectPicture(SceneObject* object, const char* name, std::int32_t asPicture) {
  if (object == nullptr) return;
  const char* n = name ? name : "";
  if (asPicture == 0) {
    object->data[kPictureModeWord] = 0;
    object->shapeId = Shape_FindByName(n);
    return;
  }
  object->data[kPictureModeWord] = 1;
  std::size_t len = 0;
  while (n[len] != '\0' && len + 1 < sizeof object->name) ++len;
  std::memcpy(object->name, n, len);
  object->name[len] = '\0';
  const std::int32_t slot = World_LoadPicture(object->name, object->data[kPictureSlotWord]);
  if (slot != 0) {
    object->data[kPictureSlotWord] = slot;
    object->shapeId = object->firstShapeId = slot;
  }
}

std::int32_t World_HasNoStagePicture() { return g_pic.noStagePicture; }

namespace {

constexpr std::int32_t kStagePicturePlane = 3;
constexpr std::int32_t kStageSlotWord = 6;   // data word of the stage picture object: its slot
constexpr std::int32_t kSecondSlotWord = 7;  // data word: the second shape over its pixels
constexpr std::int32_t kSecondShapePlane = 0;
constexpr std::uint32_t kLevelPicturesRemakePictures = 0x200000u;  // client state: pictures re-made this pass
constexpr std::int32_t kBackdropWord = 8;    // data word: 1 when the view shows the picture

void LoadStagePicture(SceneObject* o) {
  o->data[kStageSlotWord] = World_LoadPicture(o->name, 0);
  o->shapeId = -1;
  if (o->data[kStageSlotWord] == 0) {
    g_pic.noStagePicture = 1;
    return;
  }
  g_pic.noStagePicture = 0;
  std::int32_t w = 0, h = 0;
  const std::uint16_t* pixels = World_GetLastPicture(&w, &h);
  if (o->data[kBackdropWord] != 0 && pixels != nullptr) {
    Win_View_SetBackdrop(pixels, w, h);
    return;
  }
  // Outside the world view a second shape over the picture's pixels is drawn by the object
  // itself on plane 0 after the draw list. A picture with its own SPL runs has no rows in
  // order to lay a second shape over: its own shape is drawn there instead.
  if (pixels == nullptr) {
    o->data[kSecondSlotWord] = 0;
    return;
  }
  const std::int32_t second = Shape_FindFreeSlots(1);
  void* header = second != 0 ? Plat_Alloc(static_cast<std::size_t>(kShapeHeaderBytes) +
                                          static_cast<std::size_t>(h) * kShapeRunBytes)
                             : nullptr;
  if (header == nullptr) return;
  Shape_CreateFromPixels(const_cast<std::uint16_t*>(pixels), w, h, w, header, second);
  o->data[kSecondSlotWord] = second;
}

void FreeStagePicture(SceneObject* o) {
  if (o->data[kBackdropWord] != 0) Win_View_SetBackdrop(nullptr, 1, 1);
  // The second shape lies over the first one's pixels: it goes first.
  if (o->data[kSecondSlotWord] > 0) Shape_FreeSlots(o->data[kSecondSlotWord], 1);
  if (o->data[kStageSlotWord] > 0) Shape_FreeSlots(o->data[kStageSlotWord], 1);
  o->data[kStageSlotWord] = o->data[kSecondSlotWord] = 0;
}

// The shape the object draws on plane 0 outside the world view (-1 none).
ShapeId SecondShapeOf(const SceneObject* o) {
  if (o->data[kBackdropWord] != 0 || o->data[kStageSlotWord] == 0) return -1;
  return o->data[kSecondSlotWord] != 0 ? o->data[kSecondSlotWord] : o->data[kStageSlotWord];
}

// In the world view the floor is the stage picture lying on the ground: one ground entry on the
// object's plane that the renderer projects through the camera's view record.
void QueueGround(const SceneObject* o) {
  static const ShapeImage kNoShape{0, 0, 0, 0, 0, 0};  // the queue asks for a shape; ground draws none
  const ViewRecord* view = Win_View_GetRecord();
  if (view == nullptr || view->texture == nullptr) return;
  DrawCommand c;
  c.plane = o->plane;
  c.clipX2 = Gfx_GetScreenWidth();
  c.clipY2 = Gfx_GetScreenHeight();
  c.shape = &kNoShape;
  c.aux = Gfx_RegisterViewRecord(view);
  // At night the floor is shaded by the light map like everything standing on it.
  if (c.aux != 0) Tbl_DrawLit(&c);
}

}  // namespace

void World_DrawStageGround(const SceneObject* o) {
  if (o != nullptr) QueueGround(o);
}

void World_StagePictureProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    if (o->data[kBackdropWord] != 0) {
      QueueGround(o);
    } else if (const ShapeId second = SecondShapeOf(o); second >= 0) {
      Gfx_DrawShape(0, o->x, o->y, second, kSecondShapePlane, 0);
    }
    return;
  }
  if (flags == -2) {
    Cfg_WriteObjectChunk(o);
    return;
  }
  if (flags == -3) {
    // Read back: the slots the saved words name are this run's no longer; free them and load
    // the picture again as the stage picture.
    FreeStagePicture(o);
    o->plane = kStagePicturePlane;
    o->stateFlags |= kObjDrawCall;
    LoadStagePicture(o);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
    o->plane = kStagePicturePlane;
    const char* path = Tbl_GetStagePicturePath(World_GetStageCode());
    std::size_t n = 0;
    while (path != nullptr && path[n] != '\0' && n + 1 < sizeof o->name) ++n;
    if (path != nullptr) std::memcpy(o->name, path, n);
    o->name[n] = '\0';
    o->data[kBackdropWord] = (ClientStateFlags & client_state::kFreeCamera) ? 1 : 0;
    LoadStagePicture(o);
    return;
  }
  if (ClientStateFlags & kLevelPicturesRemakePictures) {
    FreeStagePicture(o);
    LoadStagePicture(o);
  }
}

std::int32_t World_PictureProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return -1;
  if (flags == -1 || flags == -2 || flags == -3) return o->shapeId;
  int ox = 0, oy = 0;
  Gfx_GetViewOrigin(&ox, &oy);
  const std::uint32_t offset = static_cast<std::uint32_t>(o->data[kPictureOffsetWord]);
  o->x = ox + static_cast<std::int16_t>(offset >> 16);
  o->y = oy + static_cast<std::int16_t>(offset & 0xFFFF);
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->shapeId = -1;
    return -1;
  }
  if (o->data[kPictureModeWord] == 1) {
    if (o->data[kPictureSlotWord] == 0) {
      o->data[kPictureSlotWord] = World_LoadPicture(o->name, 0);
    } else if (ClientStateFlags & kLevelPicturesRemakePictures) {
      World_LoadPicture(o->name, o->data[kPictureSlotWord]);
    }
    if (o->data[kPictureSlotWord] != 0) o->shapeId = o->firstShapeId = o->data[kPictureSlotWord];
  }
  return o->shapeId;
}
