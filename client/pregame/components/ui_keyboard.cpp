/*
 * Builds a clickable grid of 36 characters in random order and reports the character of a clicked
 * key to the parent. OnCreate draws the order first and then makes the buttons, because the
 * captions come from keyChars_. A key's index ties keys_, keyChars_ and keyIndexOf_ together, so a
 * click is resolved from button to index to character. OnUpdate changes the case of the stored
 * letters and captions in place, without drawing a new order.
 */
#include "client/pregame/components/ui_keyboard.h"

#include <utility>

#include "client/pregame/components/ui_factory.h"
#include "client/shell/main_window.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"

namespace KMWnd {

namespace {

constexpr const char* kBackground = "Shape\\Menu\\keyboardBG.SHP";
constexpr std::int32_t kKeyStyle = 10;
constexpr std::int32_t kPitch = 29;
constexpr std::int32_t kMargin = 10;
constexpr std::uint32_t kLeftShift = 0xA0, kRightShift = 0xA1;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

CUIMiniKeyboard::CUIMiniKeyboard(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  SetController(ControllerOf(parent));
  upperCase_ = App_GetCapsLock() > 0 ? 1 : 0;
}

void CUIMiniKeyboard::ShuffleKeys() {
  auto& k = keyChars_;
  for (int i = 0; i < 10; ++i) k[static_cast<std::size_t>(i)] = static_cast<char>('0' + i);
  for (int i = 0; i < 26; ++i) k[static_cast<std::size_t>(10 + i)] = static_cast<char>((upperCase_ ? 'A' : 'a') + i);
  const auto swap = [&k](int a, int b) {
    if (k[static_cast<std::size_t>(a)] != k[static_cast<std::size_t>(b)])
      std::swap(k[static_cast<std::size_t>(a)], k[static_cast<std::size_t>(b)]);
  };
  for (int i = 0; i < 10; ++i) swap(i, static_cast<int>(Plat_Random() % 10));
  for (int i = 10; i < kKeys; ++i) swap(i, static_cast<int>(Plat_Random() % 26 + 10));
  // r decides where the digits go as a block: at 0 they stay in the first ten places, from 10 up
  // they trade places with the ten keys starting at r. The limit of 26 keeps m + r inside the
  // array, since 9 + 26 is 35, the last index.
  const int r = static_cast<int>(Plat_Random() % 27);
  if (r == 0) return;
  if (r <= 9) {
    for (int n = 0; n < r; ++n) swap(n, 10 + n);
    for (int m = 0; m < 10; ++m) swap(m, m + r);
  } else {
    for (int m = 0; m < 10; ++m) swap(m, r + m);
  }
}

void CUIMiniKeyboard::OnCreate(const UIParams&) {
  ShuffleKeys();
  UIParams none;
  if (CUIObject* made = CreateChild(ui_type::kShape, none, false)) {
    background_ = dynamic_cast<CUIShape*>(made);
    if (background_ == nullptr) {
      DestroyChild(made);
    } else {
      background_->SetShapeByName(kBackground);
      SetSize(background_->GetWidth(), background_->GetHeight());
    }
  }
  for (int i = 0; i < kKeys; ++i) {
    UIParams empty;
    CUIObject* made = CreateChild(ui_type::kButton, empty, false);
    auto* key = made != nullptr ? dynamic_cast<CUIButton*>(made) : nullptr;
    if (key == nullptr) {
      // The place stays empty; the other keys keep theirs.
      if (made != nullptr) DestroyChild(made);
      continue;
    }
    key->SetStyleById(kKeyStyle);
    // Keys fill columns of three from top to bottom, so 36 keys make 12 columns. Key 35 is in
    // column 11, row 2, and lands at x = 11 * 29 + 10 = 329, y = 2 * 29 + 10 = 68.
    key->SetPosition((i / 3) * kPitch + kMargin, (i % 3) * kPitch + kMargin, key->GetDepth());
    key->SetCaptionChar(keyChars_[static_cast<std::size_t>(i)]);
    key->EnableMouse();
    key->onClick_.Bind(this, &CUIMiniKeyboard::OnKeyClicked);
    keys_[static_cast<std::size_t>(i)] = key;
    keyIndexOf_[key] = i;
  }
  EnableMouse();
  SetDraggable(1);
}

void CUIMiniKeyboard::OnKeyClicked(CUIComponentBase* sender, std::int32_t, std::int32_t, std::int32_t) {
  if (!CControlled::IsActive()) return;
  const auto it = keyIndexOf_.find(sender);
  if (it == keyIndexOf_.end()) return;
  UIEvent e;
  e.code = ui_event::kKeyTyped;
  e.payload[0] = static_cast<std::uint8_t>(keyChars_[static_cast<std::size_t>(it->second)]);
  Notify(e, nullptr);
}

void CUIMiniKeyboard::OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                               std::int32_t elapsedMs) {
  CUIComponentBase::OnUpdate(effectivelyVisible, screenX, screenY, elapsedMs);
  if (IsDestroyed()) return;
  const bool shift = Plat_IsKeyDown(kLeftShift) != 0 || Plat_IsKeyDown(kRightShift) != 0;
  // Shift reverses Caps Lock: with both on, the letters are lower case.
  const std::uint8_t wanted = ((App_GetCapsLock() > 0) != shift) ? 1 : 0;
  if (wanted == upperCase_) return;
  for (int i = 0; i < kKeys; ++i) {
    char& c = keyChars_[static_cast<std::size_t>(i)];
    if (!IsLetter(c)) continue;
    // upperCase_ still holds the old case here and gives the direction of the change, so it is set
    // only after the loop.
    c = static_cast<char>(upperCase_ ? c - 'A' + 'a' : c - 'a' + 'A');
    if (CUIButton* key = keys_[static_cast<std::size_t>(i)]) key->SetCaptionChar(c);
  }
  upperCase_ = wanted;
}

}  // namespace KMWnd
