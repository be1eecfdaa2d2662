#include "engine/platform/os/sdl2/sdl_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace os::sdl2 {
namespace {
bool g_video_up = false;
bool g_video_given_up = false;  // every try failed: later asks answer at once
std::string g_video_class;

// The video driver to start. One the user names (SDL_VIDEODRIVER) is taken as named; else the
// desktop's: X11 where DISPLAY names a display, Wayland where only WAYLAND_DISPLAY does. Left to
// choose, SDL tries its drivers in turn: when X11 could not connect at that moment (a loaded
// machine, a display server busy with many new clients) it went on to Wayland (libwayland's
// XDG_RUNTIME_DIR complaint) and then to its "offscreen" driver, whose windows nobody sees, and
// the game ran on with no window while saying it had one.
std::string WantedDriver() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named != nullptr && *named != '\0') return named;
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') return "x11";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return "wayland";
  return {};
}

// Drivers that show nothing: only ever used when the user names them.
bool ShowsNothing(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Video with the wanted driver. A display that refuses a new client now may take it a moment
// later: the start is tried again with growing pauses before it is given up.
bool StartVideo() {
  const std::string wanted = WantedDriver();
  const bool named = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!wanted.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, wanted.c_str());
  constexpr int kTries = 5;
  Uint32 pauseMs = 200;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      const char* driver = SDL_GetCurrentVideoDriver();
      if (named || !ShowsNothing(driver)) return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      std::fprintf(stderr, "video: no display to show the window on (SDL chose \"%s\")\n", driver);
      return false;
    }
    std::fprintf(stderr, "video: the %s display did not start (try %d of %d): %s\n",
                 wanted.empty() ? "default" : wanted.c_str(), attempt, kTries, SDL_GetError());
    std::fflush(stderr);
    if (attempt < kTries) {
      SDL_Delay(pauseMs);
      pauseMs *= 2;
    }
  }
  return false;
}
}  // namespace

Shared& State() {
  static Shared s;
  return s;
}

bool EnsureSubsystem(uint32_t flags) {
  if (!api::Load()) return false;
  if (SDL_WasInit(flags) == flags) return true;
  return SDL_InitSubSystem(flags) == 0;
}

bool EnsureVideo(const char* class_name) {
  if (!api::Load()) return false;
  std::string wanted = class_name ? class_name : "";
  if (g_video_up) {
    if (wanted.empty() || wanted == g_video_class) return true;
    if (State().window) return true;  // too late to change: keep the window we have
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_video_up = false;
  }
  if (!wanted.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", wanted.c_str(), 1);
    g_video_class = wanted;
  }
  // The game draws its own pointer over a hidden system one and must keep running when the
  // window loses focus in full screen.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (g_video_given_up) return false;
  if (!StartVideo()) {
    g_video_given_up = true;
    return false;
  }
  g_video_up = true;
  SDL_StartTextInput();
  return true;
}

bool VideoUp() { return g_video_up; }

void ShutdownVideo() {
  if (!api::Loaded()) return;
  if (g_video_up) {
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_video_up = false;
  }
  // SDL keeps some process-wide connections (the session bus) until it is ended as a whole.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

SDL_Rect DestinationRect(int ow, int oh) {
  const Shared& s = State();
  if (ow <= 0 || oh <= 0 || s.game_w <= 0 || s.game_h <= 0) return SDL_Rect{0, 0, ow, oh};
  if (!s.full_screen) return SDL_Rect{0, 0, ow, oh};
  // Largest picture of the game's aspect that fits.
  long long w = ow, h = static_cast<long long>(ow) * s.game_h / s.game_w;
  if (h > oh) {
    h = oh;
    w = static_cast<long long>(oh) * s.game_w / s.game_h;
  }
  return SDL_Rect{static_cast<int>((ow - w) / 2), static_cast<int>((oh - h) / 2), static_cast<int>(w),
                  static_cast<int>(h)};
}

void WindowToGame(int& x, int& y) {
  const Shared& s = State();
  if (!s.window || s.game_w <= 0 || s.game_h <= 0) return;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(s.window, &ww, &wh);
  if (s.renderer) SDL_GetRendererOutputSize(s.renderer, &ow, &oh);
  if (ow <= 0 || oh <= 0) {
    ow = ww;
    oh = wh;
  }
  if (ww <= 0 || wh <= 0) return;
  // Window points to output pixels (they differ on high-density screens), then through the
  // picture rectangle.
  long long px = static_cast<long long>(x) * ow / ww, py = static_cast<long long>(y) * oh / wh;
  SDL_Rect d = DestinationRect(ow, oh);
  if (d.w <= 0 || d.h <= 0) return;
  long long gx = (px - d.x) * s.game_w / d.w, gy = (py - d.y) * s.game_h / d.h;
  if (gx < 0) gx = 0;
  if (gy < 0) gy = 0;
  if (gx >= s.game_w) gx = s.game_w - 1;
  if (gy >= s.game_h) gy = s.game_h - 1;
  x = static_cast<int>(gx);
  y = static_cast<int>(gy);
}

}  // namespace os::sdl2
