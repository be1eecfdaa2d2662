// The drawn message box in a window of its own: the picture of drawn_box.h, answered by its
// buttons (a click), Enter (the focused button), Esc, the buttons' letters, or closing it.
#include "engine/platform/os/sdl2/sdl_common.h"

#include <cstdio>

#include "engine/platform/os/dialog.h"
#include "engine/platform/os/drawn_box.h"

namespace os::sdl2 {
namespace {

// The class of a box's window where the box starts video itself (a program of its own that
// shows the box): desktops and tests tell it from the game's window by it.
constexpr const char* kBoxClass = "QV_MESSAGE_BOX";

struct BoxWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~BoxWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

void ShowPicture(BoxWindow& bw, const drawnbox::Picture& pic) {
  SDL_UpdateTexture(bw.texture, nullptr, pic.px.data(), pic.w * 4);
  SDL_RenderClear(bw.renderer);
  SDL_RenderCopy(bw.renderer, bw.texture, nullptr, nullptr);
  SDL_RenderPresent(bw.renderer);
}

}  // namespace

bool ShowDrawnBox(const std::string& textUtf8, const std::string& captionUtf8, std::uint32_t type, int* answer) {
  const std::vector<drawnbox::Button> buttons = drawnbox::ButtonsOf(type);
  int focused = 0;
  drawnbox::Picture pic;
  if (!drawnbox::Paint(textUtf8, type, focused, &pic)) return false;
  if (!EnsureVideo(VideoUp() ? nullptr : kBoxClass)) return false;
  BoxWindow bw;
  // Over everything, a full-screen game included, as the player must answer it first. Hidden
  // until its picture is there: SDL may make the window anew for its renderer, and the player
  // (or a program reading the screen) must see only the one that stays.
  bw.window = SDL_CreateWindow(captionUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pic.w, pic.h,
                               SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN);
  if (!bw.window) return false;
  bw.renderer = SDL_CreateRenderer(bw.window, -1, SDL_RENDERER_SOFTWARE);
  if (!bw.renderer) return false;
  bw.texture = SDL_CreateTexture(bw.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pic.w, pic.h);
  if (!bw.texture) return false;
  const Uint32 id = SDL_GetWindowID(bw.window);
  ShowPicture(bw, pic);
  SDL_ShowWindow(bw.window);
  SDL_RaiseWindow(bw.window);
  ShowPicture(bw, pic);

  const int count = static_cast<int>(buttons.size());
  int pressed = -1;  // the button under a left press, answered when it is let go over it
  auto refocus = [&](int to) {
    focused = (to % count + count) % count;
    if (drawnbox::Paint(textUtf8, type, focused, &pic)) ShowPicture(bw, pic);
  };
  for (;;) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 500)) continue;
    switch (e.type) {
      case SDL_QUIT:
        *answer = drawnbox::EscapeAnswerOf(type);
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          *answer = drawnbox::EscapeAnswerOf(type);
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) ShowPicture(bw, pic);
        break;
      case SDL_KEYDOWN: {
        if (e.key.windowID != id) break;
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) {
          *answer = buttons[focused].answer;
          return true;
        }
        if (k == SDLK_ESCAPE) {
          *answer = drawnbox::EscapeAnswerOf(type);
          return true;
        }
        if (k == SDLK_TAB) refocus(focused + ((e.key.keysym.mod & KMOD_SHIFT) ? -1 : 1));
        else if (k == SDLK_RIGHT) refocus(focused + 1);
        else if (k == SDLK_LEFT) refocus(focused - 1);
        for (const drawnbox::Button& b : buttons) {
          if (b.key != 0 && k == b.key) {
            *answer = b.answer;
            return true;
          }
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
        pressed = -1;
        for (int i = 0; i < count; ++i)
          if (pic.buttons[static_cast<std::size_t>(i)].Holds(e.button.x, e.button.y)) pressed = i;
        if (pressed >= 0 && pressed != focused) refocus(pressed);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
        if (pressed >= 0 && pic.buttons[static_cast<std::size_t>(pressed)].Holds(e.button.x, e.button.y)) {
          *answer = buttons[static_cast<std::size_t>(pressed)].answer;
          return true;
        }
        pressed = -1;
        break;
      default: break;
    }
  }
}

}  // namespace os::sdl2
