// SDL2 display: the back surface lives in memory and is uploaded to a streaming texture that
// the renderer scales into the window.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/os/sdl2/sdl_common.h"
#include "engine/platform/os/video.h"

namespace os {
namespace {

// The display's own state; the window, the renderer and the picture size are in sdl2::State().
// While open, back holds pitch_px pixels for each row of the picture, and texture may be null
// after a failed upload until it is made again.
struct SdlVideoState {
  SDL_Texture* texture = nullptr;
  std::vector<uint16_t> back;
  // Row length in 16-bit pixels, not bytes; SDL and Surface are given twice this number.
  int pitch_px = 0;
  bool open = false;
  bool locked = false;
  PixelFormat format = PixelFormat::Rgb565;
};

SdlVideoState& Vs() {
  static SdlVideoState s;
  return s;
}

PixelFormat RequestedFormat() {
  const char* e = std::getenv("QV_PIXEL555");
  return (e && e[0] == '1') ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
}

// Replaces the texture with a new one of the current format and picture size, so both must be set
// before the call. The new texture has no defined content until Present() uploads to it.
bool MakeTexture() {
  sdl2::Shared& s = sdl2::State();
  SdlVideoState& v = Vs();
  if (v.texture) {
    SDL_DestroyTexture(v.texture);
    v.texture = nullptr;
  }
  if (!s.renderer) return false;
  uint32_t fmt = v.format == PixelFormat::Rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
  v.texture = SDL_CreateTexture(s.renderer, fmt, SDL_TEXTUREACCESS_STREAMING, s.game_w, s.game_h);
  return v.texture != nullptr;
}

class Sdl2Video final : public detail::VideoBackend {
 public:
  // Joins the sizes the first display reports with a fixed list, dropping duplicates. If the
  // desktop size cannot be read, desk stays 0 x 0 and nothing from the fixed list is added.
  std::vector<Mode> ListModes() override {
    std::vector<Mode> v;
    if (!sdl2::EnsureVideo()) return v;
    int n = SDL_GetNumDisplayModes(0);
    SDL_DisplayMode desk{};
    SDL_GetDesktopDisplayMode(0, &desk);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0) Add(v, m.w, m.h);
    }
    // The picture is scaled to the screen, so every size up to the desktop's can be shown.
    static const int kSizes[][2] = {{640, 480},   {800, 600},   {1024, 600},  {1024, 768},  {1152, 864},
                                    {1280, 720},  {1280, 768},  {1280, 800},  {1280, 960},  {1280, 1024},
                                    {1360, 768},  {1366, 768},  {1400, 1050}, {1440, 900},  {1600, 900},
                                    {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {1920, 1440}};
    for (const auto& sz : kSizes) {
      if (sz[0] <= desk.w && sz[1] <= desk.h) Add(v, sz[0], sz[1]);
    }
    return v;
  }
  int DesktopDepth() override {
    if (!sdl2::EnsureVideo()) return 32;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return 32;
    int bpp = SDL_BITSPERPIXEL(m.format);
    // SDL counts only the colour bits, so a 32-bit format with an unused byte reads as 24; it is
    // answered as 32.
    return bpp == 24 ? 32 : bpp;
  }
  // The window must exist already. Close() runs first because it zeroes the picture size that is
  // set further down.
  bool Open(int w, int h, bool full_screen, PixelFormat* actual) override {
    Close();
    sdl2::Shared& s = sdl2::State();
    if (!sdl2::EnsureVideo() || !s.window) return false;
    SdlVideoState& v = Vs();
    detail::Sdl2Window().SetFullScreen(full_screen);
    // The renderer outlives Close() and is reused by the next Open(); the window backend destroys
    // it with the window.
    if (!s.renderer) {
      s.renderer = SDL_CreateRenderer(s.window, -1, 0);
      if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
      if (!s.renderer) return false;
    }
    s.game_w = w;
    s.game_h = h;
    v.format = RequestedFormat();
    if (!MakeTexture()) {
      s.game_w = s.game_h = 0;
      return false;
    }
    // Rounds an odd width up to even, so each row fills whole 32-bit words: 1365 becomes 1366,
    // while 1366 stays.
    v.pitch_px = (w + 1) & ~1;
    v.back.assign(static_cast<size_t>(v.pitch_px) * h, 0);
    v.open = true;
    s.lost = false;
    *actual = v.format;
    return true;
  }
  void Close() override {
    SdlVideoState& v = Vs();
    if (v.texture) {
      SDL_DestroyTexture(v.texture);
      v.texture = nullptr;
    }
    v.back.clear();
    // Gives the memory back as well, so a pointer obtained from Lock() is dead after this.
    v.back.shrink_to_fit();
    v.open = false;
    v.locked = false;
    sdl2::State().game_w = sdl2::State().game_h = 0;
  }
  bool IsOpen() override { return Vs().open; }
  PixelFormat Format() override { return Vs().format; }
  bool Lock(Surface& out) override {
    SdlVideoState& v = Vs();
    if (!v.open) return false;
    v.locked = true;
    out = Surface{v.back.data(), v.pitch_px * 2, sdl2::State().game_w, sdl2::State().game_h};
    return true;
  }
  void Unlock() override { Vs().locked = false; }
  bool Locked() override { return Vs().locked; }
  // Uploads the given part, or the whole picture for null, then draws the whole texture scaled
  // into the window. The part is clipped first: x = -10 with w = 50 gives x0 = 0 and x1 = 40, so
  // 40 columns are sent.
  void Present(const Rect* part) override {
    sdl2::Shared& s = sdl2::State();
    SdlVideoState& v = Vs();
    if (!v.open || !s.renderer) return;
    if (!v.texture && !MakeTexture()) return;
    SDL_Rect r{0, 0, s.game_w, s.game_h};
    if (part) {
      int x0 = std::max(0, part->x), y0 = std::max(0, part->y);
      int x1 = std::min(s.game_w, part->x + part->w), y1 = std::min(s.game_h, part->y + part->h);
      if (x1 <= x0 || y1 <= y0) return;
      r = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // The first pixel of the part; the full row pitch passed below lets SDL step from one row of
    // it to the next.
    const uint16_t* src = v.back.data() + static_cast<size_t>(r.y) * v.pitch_px + r.x;
    if (SDL_UpdateTexture(v.texture, &r, src, v.pitch_px * 2) != 0) {
      // A texture that can no longer be written is made again at the next present.
      SDL_DestroyTexture(v.texture);
      v.texture = nullptr;
      // Tells the next TakeLost() that the picture has to be drawn again.
      s.lost = true;
      return;
    }
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(s.renderer, &ow, &oh);
    if (ow <= 0 || oh <= 0) return;  // minimised: nothing to show
    SDL_Rect d = sdl2::DestinationRect(ow, oh);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, v.texture, nullptr, &d);
    SDL_RenderPresent(s.renderer);
  }
  // Reports a loss once and clears it. Should the texture not be made here, Present() tries again.
  bool TakeLost() override {
    sdl2::Shared& s = sdl2::State();
    if (!s.lost) return false;
    s.lost = false;
    MakeTexture();
    return true;
  }

 private:
  // The depth is entered as 16 whatever the screen uses, matching the 16-bit back surface.
  static void Add(std::vector<Mode>& v, int w, int h) {
    for (const Mode& m : v) {
      if (m.w == w && m.h == h) return;
    }
    v.push_back(Mode{w, h, 16});
  }
};

}  // namespace

namespace detail {
VideoBackend& Sdl2Video() {
  static os::Sdl2Video v;
  return v;
}
}  // namespace detail
}  // namespace os
