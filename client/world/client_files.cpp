// Screenshots, clipboard and data paths (see client_files.h).

#include "client/world/client_files.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "client/shell/upper_hooks.h"
#include "client/tables/text_layout.h"
#include "client/world/text_helpers.h"
#include "client/world/util_format.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/image/image.h"
#include "engine/objects/frame_loop.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"

namespace {

constexpr std::int32_t kShotQuality = 92;
constexpr std::int32_t kCaptionPlane = 399;
constexpr std::int32_t kCaptionX = 267, kCaptionWidth = 478;
constexpr std::uint32_t kCaptionKind = 1;  // the shadowed draw kind

bool CtrlHeld() {
  return Plat_IsKeyDown(os::VK_LCONTROL) || Plat_IsKeyDown(os::VK_RCONTROL) || Plat_IsKeyDown(os::VK_CONTROL);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// base's trailing number plus one, in place; false when there is none or it ran out of digits.
bool CountUp(char* base) {
  std::size_t i = std::strlen(base);
  if (i == 0 || !IsDigit(base[i - 1])) return false;
  while (i > 0) {
    char& c = base[--i];
    if (!IsDigit(c)) return false;
    if (c != '9') {
      ++c;
      return true;
    }
    c = '0';
  }
  return false;
}

void QueueCaption() {
  const std::tm t = Win_Util_LocalTime(0);
  const char* server = g_UpperHooks.chosenServerName();
  char caption[160];
  std::snprintf(caption, sizeof caption, "%s %04d-%02d-%02d %02d:%02d:%02d", server ? server : "", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  const std::int32_t w = Gfx_GetScreenWidth(), h = Gfx_GetScreenHeight();
  std::int32_t ox = 0, oy = 0;
  Gfx_GetViewOrigin(&ox, &oy);
  const std::int32_t x = ox + kCaptionX + (w > 1024 ? (w - 1024) / 2 : 0);
  const std::int32_t y = oy + Win_Util_ShotCaptionTop(h);
  // Clipped to the screen: a zero clip box would hide it. Drawn with its dark shadow: plain white
  // strokes on snow or sky would not read in the picture.
  Text_DrawCentered(1, kCaptionKind, x, y, caption, kCaptionPlane, 0, ox, oy, ox + w, oy + h, 1, kCaptionWidth);
}

// The last entry queued on a plane (null when it is empty).
const DrawListEntry* LastEntryOfPlane(std::int32_t plane) {
  const DrawListEntry* last = nullptr;
  for (const DrawListEntry* e = Gfx_GetPlaneHead(plane); e != nullptr; e = e->next) last = e;
  return last;
}

std::string& LastShot() {
  static std::string name;
  return name;
}

// The written file's name below the start folder, with "/" as the player's file manager shows it.
void NoteShot(const char* written) {
  std::string name = written;
  const std::string start = Plat_GetStartDir();
  if (!start.empty() && name.compare(0, start.size(), start) == 0) name.erase(0, start.size());
  while (!name.empty() && (name[0] == '\\' || name[0] == '/')) name.erase(0, 1);
  for (char& c : name)
    if (c == '\\') c = '/';
  LastShot() = name;
}

const char* Resolve(std::string& buffer, const char* path) {
  const std::string rel = path ? path : "";
  const std::string disk = std::string(Plat_GetStartDir()) + rel;
  buffer = Win_Util_FileExists(disk.c_str()) != -1 ? disk : "@:\\" + rel;
  return buffer.c_str();
}

}  // namespace

std::int32_t Win_Util_NextFreeShotName(char* base, char* out) {
  if (base == nullptr) return 0;
  char local[kPlatMaxPath];
  if (out == nullptr) out = local;
  for (;;) {
    std::snprintf(out, kPlatMaxPath, "%s.JPG", base);
    if (!Plat_FileExists(out)) return 1;
    if (!CountUp(base)) return 0;
  }
}

std::int32_t Win_Util_ShotCaptionTop(std::int32_t screenHeight) {
  // The chat filter's tabs peek out above the status bar from 595 (173 above a taller screen's
  // bottom) and rise to 587 when chosen: on their faces the line would run across their captions.
  constexpr std::int32_t kAboveTheTabs = 26;
  return (screenHeight < 768 ? 595 : screenHeight - 173) - kAboveTheTabs;
}

std::int32_t Win_Util_TakeScreenshot(char* base) {
  if (base == nullptr || base[0] == '\0') return 0;
  char dir[kPlatMaxPath] = {};
  Plat_GetFileDir(dir, base);
  if (dir[0] != '\0' && !Plat_DirectoryExists(dir)) Plat_CreatePath(dir, "");
  if (!CtrlHeld()) {
    // The frame was spanned before it was shown; the caption joins that work, or the shot,
    // rendered from it, would not carry the caption.
    const DrawListEntry* before = LastEntryOfPlane(kCaptionPlane);
    QueueCaption();
    Gfx_SpanLateEntries(kCaptionPlane, before);
  }

  const std::int32_t w = Gfx_GetScreenWidth(), h = Gfx_GetScreenHeight();
  std::int32_t written = 0;
  if (w > 0 && h > 0) {
    std::unique_ptr<std::uint16_t[]> pixels(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(w) * h + 256]());
    char name[kPlatMaxPath];
    Img_SetJpegQuality(kShotQuality);
    if (pixels && Win_Util_NextFreeShotName(base, name)) {
      void* target = nullptr;
      int pitch = 0;
      Gfx_GetRenderTarget(&target, &pitch);
      Gfx_SetRenderTarget(pixels.get(), w * 2);
      Gfx_RenderDrawListAlt();
      Gfx_SetRenderTarget(target, pitch);
      if (Gfx_GetPixelFormat() != 0)
        Win_Util_Convert555To565(pixels.get(), static_cast<std::size_t>(w) * h * 2);
      written = Img_WriteJpeg(name, w, h, pixels.get()) ? 1 : 0;
      if (written) NoteShot(name);
    }
  }
  Plat_SetFrameRate(60);
  return written;
}

const char* Win_Util_LastShotName() { return LastShot().c_str(); }

const char* Win_Util_PasteClipboard(std::int32_t always) {
  static std::string text;
  if (!always && (!CtrlHeld() || !Plat_IsKeyPressed('V'))) return nullptr;
  std::optional<std::string> clip = os::ClipboardTextBig5();
  if (!clip) return nullptr;
  text = std::move(*clip);
  return text.c_str();
}

std::int32_t Win_Util_FileExists(const char* path) {
  if (path == nullptr) return -1;
  const PackFileHandle h = Pak_OpenFile(path, 0);
  if (h < 0) return -1;
  Pak_CloseFile(h);
  return 1;
}

std::int32_t Win_Util_GetFileSize(const char* path) {
  if (path == nullptr) return -1;
  const PackFileHandle h = Pak_OpenFile(path, 0);
  if (h < 0) return -1;
  const std::uint32_t size = Pak_GetFileSize(h);
  Pak_CloseFile(h);
  return size > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(size);
}

const char* Win_Util_ResolveDataPath(const char* path) {
  static std::string buffer;
  return Resolve(buffer, path);
}

const char* Win_Util_ResolveDataPath2(const char* path) {
  static std::string buffer;
  return Resolve(buffer, path);
}
