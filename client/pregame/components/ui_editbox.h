#pragma once
// The one-line text input (type 61): account names, passwords, character names. The text is a
// Big5 byte string (a byte of 0x81 or more starts a two-byte character, which is never split);
// a CUIText child shows it, or one "*" per byte in password mode, with a caret while the box
// holds the keyboard focus. A filter decides what may be typed or pasted, and the text never
// grows beyond maxLength bytes: at the limit a new character replaces the last one.
//
//   CUIEditBox* pass = panel->AddEditBox(0, 0, 1, 1);   // password mode, letters and digits
//   pass->SetMaxLength(12);
//   pass->SetXY(120, 80);
//   pass->SetSize(140, 18);
//   bool OnNotify(const UIEvent& e, CUIObject* from) override {   // in the window
//     if (e.code == ui_event::kEditEnter && from == pass) Login();
//     ...
//
// Enter, Esc and Tab go to the parent as the events 19, 20 and 21 and the frame's input is
// cleared, so that nothing else acts on the same key. Keys and clicks are taken only while the
// owning window's step allows the box (the CControlled part). Main thread only.

#include <cstdint>
#include <string>

#include "client/pregame/components/ui_shape.h"
#include "client/pregame/components/ui_text.h"
#include "client/tables/client_flags.h"

namespace KMWnd {

// The character filters of an edit box.
namespace edit_filter {
inline constexpr std::int32_t kAny = 0;           // every byte but the control bytes
inline constexpr std::int32_t kAlphaNumeric = 1;  // 0-9, A-Z, a-z
inline constexpr std::int32_t kDigits = 2;        // 0-9
}  // namespace edit_filter

class CUIEditBox : public CUIComponentBase, public CControlled {
 public:
  CUIEditBox(CUIObject* parent, const UIParams& params);

  void OnCreate(const UIParams& params) override;
  void OnFocus(std::uint8_t focused) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  bool OnNotify(const UIEvent& event, CUIObject* source) override;
  bool AdjustSize(std::int32_t& width, std::int32_t& height) override;
  void OnInputEnable(std::uint8_t enabled) override;
  void OnStateChange(std::int32_t state) override;
  void OnClick(std::int32_t button, std::int32_t x, std::int32_t y) override;
  // Always consumes the key (without effect while the window's step does not allow the box).
  bool OnKey(std::int32_t elapsedMs, std::int32_t key) override;

  // Empties the text and inserts `text` through the filter and the length limit.
  void SetText(const std::string& text);
  void InsertChar(char byte) { InsertText(std::string(1, byte)); }
  // Inserts at the caret what the filter accepts; a trailing lone first byte is dropped.
  void InsertText(const std::string& input);

  void SetPasswordMode(std::int32_t on) { passwordMode_ = on; }
  void SetCaretSteady(std::int32_t steady) { caretSteady_ = steady; }
  void SetFilter(std::int32_t filter) { filter_ = filter; }
  void SetMaxLength(std::uint16_t bytes) { maxLength_ = bytes; }
  void SetStyle(const EditStyle* style);
  void SetStyleById(std::int32_t id);

  void CaretHome();
  void CaretEnd();
  void CaretLeft(std::int32_t n);
  void CaretRight(std::int32_t n);
  void Backspace();
  void Delete();

  const std::string& GetText() const { return text_; }
  std::int32_t GetCaret() const { return caret_; }
  std::uint16_t GetMaxLength() const { return maxLength_; }
  std::int32_t GetFilter() const { return filter_; }
  std::int32_t IsPasswordMode() const { return passwordMode_; }
  CUIText* GetDisplay() const { return display_; }
  CUIShape* GetFrame() const { return frame_; }
  const EditStyle* GetStyle() const { return style_; }

  // Whether `filter` lets a single byte, or a two-byte character led by `byte`, in.
  static bool FilterAccepts(std::int32_t filter, std::uint8_t byte, bool doubleByte);

 private:
  // The byte index where the character before `position` starts (walking from the start).
  std::int32_t PreviousCharStart(std::int32_t position) const;
  // Where the caret rests when the text is full: before its last character.
  std::int32_t LastCharStart() const;
  void SyncCaret();

  std::int32_t passwordMode_ = 0;
  std::int32_t caretSteady_ = 0;
  std::int32_t filter_ = 0;
  std::string text_;
  std::int32_t caret_ = 0;
  std::uint16_t maxLength_ = 20;
  CUIText* display_ = nullptr;
  CUIShape* frame_ = nullptr;
  const EditStyle* style_ = nullptr;
  std::string shown_;  // the display string (the text, or its asterisks)
};

}  // namespace KMWnd
