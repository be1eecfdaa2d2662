#pragma once
// The mini keyboard (type 101): 36 keys (ten digits, 26 letters) in a random order, for entering
// a password with the mouse beside a password box. The order is drawn once per keyboard; the
// letters follow Caps Lock and Shift live; the keyboard can be dragged by the parts no key
// covers. A click on a key sends the key's character, as shown, to the parent as event 22:
//
//   bool OnNotify(const UIEvent& e, CUIObject* from) override {   // in the window
//     if (e.code == ui_event::kKeyTyped) password->InsertChar(static_cast<char>(e.Byte(0)));
//     ...
//
// Clicks send nothing while the owning window's step does not allow the keyboard (the
// CControlled part). Main thread only.

#include <array>
#include <cstdint>
#include <map>

#include "client/pregame/components/ui_button.h"
#include "client/tables/client_flags.h"

namespace KMWnd {

class CUIMiniKeyboard : public CUIComponentBase, public CControlled {
 public:
  static constexpr int kKeys = 36;

  CUIMiniKeyboard(CUIObject* parent, const UIParams& params);

  void OnCreate(const UIParams& params) override;
  // Dragging, then the letter case from Caps Lock and Shift.
  void OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                std::int32_t elapsedMs) override;

  void OnKeyClicked(CUIComponentBase* sender, std::int32_t button, std::int32_t x, std::int32_t y);
  // A new random order of the 36 characters (digits and letters in the current case).
  void ShuffleKeys();

  std::uint8_t IsUpperCase() const { return upperCase_; }
  char GetKeyChar(int index) const { return index >= 0 && index < kKeys ? keyChars_[static_cast<std::size_t>(index)] : 0; }
  CUIButton* GetKey(int index) const { return index >= 0 && index < kKeys ? keys_[static_cast<std::size_t>(index)] : nullptr; }
  CUIShape* GetBackground() const { return background_; }

 private:
  std::uint8_t upperCase_ = 0;
  CUIShape* background_ = nullptr;
  std::array<CUIButton*, kKeys> keys_{};
  std::array<char, kKeys> keyChars_{};
  std::map<const CUIComponentBase*, int> keyIndexOf_;
};

}  // namespace KMWnd
