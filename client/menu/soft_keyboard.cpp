// The soft keyboard, menu 81 (see common_dialogs.h).

#include <array>
#include <utility>

#include "client/menu/kit/common_dialogs.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/shell/input_state.h"
#include "client/shell/main_window.h"
#include "engine/objects/controls.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"
#include "engine/platform/os/window.h"

namespace {

// Puts a board of digit and letter keys on screen as menu 81 and turns clicks on it into typed
// characters. When the window is built, the key ids are shuffled over the places and one button is
// added per place. A click goes through KeyCallback into the window's pressed word, reaches
// OnPressed as a key id, and is translated by Dlg_SoftKeyChar before it is injected. Captions use
// the same translation, so they follow Shift and Caps Lock. The layout lives in the window's body,
// where Dlg_SoftKeyPlace looks it up.
constexpr std::int32_t kSoftKeyboardPlane = 399;
constexpr const char* kBackground = "Shape\\Menu\\keyboardBG.SHP";
constexpr const char* kKeySprite = "Shape\\Menu\\Btn12_1.SHP";
// Ids must stay contiguous, since characters are found by subtraction: 100 to 109 give '0' to '9',
// 110 to 135 give 'A' to 'Z'.
constexpr std::int32_t kFirstDigit = 100, kFirstLetter = 110, kLastKey = 135;
constexpr std::int32_t kDigitCount = 10;
// Size of the board when the data lacks its picture: twelve columns of three keys.
constexpr std::int32_t kSoftKeyboardFallbackWidth = 12 * 29 + 11, kSoftKeyboardFallbackHeight = 3 * 29 + 11;

struct KeyboardBody : MenuWindowBody {
  std::array<std::int32_t, kSoftKeyCount> keyAtPlace{};  // key id by place

  void Shuffle() {
    // The digits take ten consecutive places from a random start, in random order; the
    // letters fill the other places in random order.
    std::array<std::int32_t, kDigitCount> digits{};
    std::array<std::int32_t, kSoftKeyCount - kDigitCount> letters{};
    for (std::int32_t i = 0; i < kDigitCount; ++i) digits[static_cast<std::size_t>(i)] = kFirstDigit + i;
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = kFirstLetter + static_cast<std::int32_t>(i);
    const auto shuffle = [](auto& a) {
      // Fisher-Yates: the last open slot swaps with a random slot at or before it, so no id is
      // lost or repeated.
      for (std::size_t i = a.size(); i > 1; --i) std::swap(a[i - 1], a[Plat_Random() % i]);
    };
    shuffle(digits);
    shuffle(letters);
    // The + 1 admits the last start at which all ten digits still fit; with 36 keys that is 26,
    // filling places 26 to 35.
    const std::uint32_t start = Plat_Random() % (kSoftKeyCount - kDigitCount + 1);
    std::size_t d = 0, l = 0;
    for (std::uint32_t p = 0; p < kSoftKeyCount; ++p)
      keyAtPlace[p] = p >= start && p < start + kDigitCount ? digits[d++] : letters[l++];
  }

  void Build(WindowRef& w) override {
    Shuffle();
    const ShapeId sprite = Shape_LookupName(kKeySprite);
    for (std::int32_t p = 0; p < kSoftKeyCount; ++p) {
      ButtonDesc d;
      // Places run down each column of three, then right: place 7 is column 2, row 1, so x = 68
      // and y = 39.
      d.x = p / 3 * 29 + 10;
      d.y = p % 3 * 29 + 10;
      d.width = 20;
      d.height = 20;
      d.id = keyAtPlace[static_cast<std::size_t>(p)];
      d.shape = sprite;
      d.frames = sprite >= 0 ? 2 : 0;
      d.soundId = 4;
      d.callback = &KeyCallback;
      w.Add(d);
    }
  }

  void OnFrame(WindowRef& w) override { Menu_TrackPress(w.object()); }
  bool OnKey(WindowRef&) override { return true; }  // Escape belongs to the edit boxes behind it

  void OnPressed(WindowRef&, std::int32_t id) override {
    // Shift and Caps Lock are read again here, so the state at this moment decides the case. An id
    // without a character gives 0 and injects nothing.
    if (const std::int32_t c = Dlg_SoftKeyChar(id); c != 0) App_InjectFrameKey(c);
  }

  // The kit's standard click (the id into the pressed word) and the key's own caption.
  static void KeyCallback(SceneObject* key, std::int32_t event, std::int32_t id) {
    if (event != ElementEvent_Draw) {
      Menu_StorePressedId(key, event, id);
      return;
    }
    const char text[2] = {static_cast<char>(Dlg_SoftKeyChar(id)), 0};
    if (text[0] == 0) return;
    const bool low = Menu_IsPressedOrInactive(key) != 0;
    // A hot key takes colour 2 whatever it holds; otherwise digits use 0 and letters 9.
    const std::uint32_t colour = Menu_IsHot(key) ? 2u : id < kFirstLetter ? 0u : 9u;
    const std::int32_t w = key->collideX2 - key->collideX1, h = key->collideY2 - key->collideY1;
    Menu_DrawText(key, text, key->collideX1, key->collideY1 + (low ? 2 : 0), w, h, 1, kCaptionShadow, colour, 1,
                  kAlignCentre, 0, low ? 8 : 16);
  }
};

// The cast yields null when menu 81 has no body of this type, which callers must check.
KeyboardBody* Board() { return dynamic_cast<KeyboardBody*>(Menu_GetWindowBody(Menu_Get(81))); }

}  // namespace

void* Dlg_OpenSoftKeyboard(void*) {
  std::int32_t width = kSoftKeyboardFallbackWidth, height = kSoftKeyboardFallbackHeight;
  // Width and height go in holding the fallback size, 359 by 98, which stands when the picture is
  // missing.
  Menu_ShapeSize(kBackground, &width, &height);
  const WindowLayout layout{.x = 0, .y = 0, .width = width, .height = height, .plane = kSoftKeyboardPlane, .framed = false};
  SceneObject* w = Menu_OpenWindow<KeyboardBody>(layout);
  if (w != nullptr) w->shapeId = Shape_LookupName(kBackground);
  return w;
}

std::int32_t Dlg_SoftKeyPlace(std::int32_t id) {
  const KeyboardBody* b = Board();
  if (b == nullptr) return -1;
  for (std::int32_t p = 0; p < kSoftKeyCount; ++p)
    if (b->keyAtPlace[static_cast<std::size_t>(p)] == id) return p;
  return -1;
}

std::int32_t Dlg_SoftKeyChar(std::int32_t id) {
  if (id >= kFirstDigit && id < kFirstLetter) return '0' + (id - kFirstDigit);
  if (id < kFirstLetter || id > kLastKey) return 0;
  const bool shift = Plat_IsKeyDown(os::VK_LSHIFT) != 0 || Plat_IsKeyDown(os::VK_RSHIFT) != 0;
  const bool caps = App_GetCapsLock() != 0;
  // Shift and Caps Lock cancel out: either alone gives a capital, both or neither a small letter.
  // Id 112 is 'C' with Shift alone and 'c' with both.
  const bool lower = shift ? caps : !caps;
  return 'A' + (id - kFirstLetter) + (lower ? 32 : 0);
}
