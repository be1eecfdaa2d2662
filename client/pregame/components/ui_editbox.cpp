/*
 * Edits a line of bytes and mirrors it in a text child. Typed characters, pastes and SetText all
 * end in InsertText, which filters, inserts at the caret, cuts to the limit and repairs a split
 * character. Three fields move together: text_ holds the real bytes, shown_ the string drawn, with
 * the same byte count, and caret_ a byte index that serves both. After an edit the child gets
 * shown_ first and the caret second, through SyncCaret. Without the text child, InsertText,
 * Backspace and Delete leave the text alone.
 */
#include "client/pregame/components/ui_editbox.h"

#include <algorithm>

#include "client/pregame/components/ui_button.h"
#include "client/pregame/components/ui_factory.h"
#include "client/shell/input_state.h"
#include "client/world/client_files.h"
#include "engine/platform/input.h"

namespace KMWnd {

namespace {

constexpr std::uint8_t kLeadByte = 0x81;
constexpr std::uint32_t kDisplayDrawFlags = 0x40000000u;

// The cast matters where char is signed: 0xA4 would compare as -92 and never count as a first
// byte.
bool IsLead(char c) { return static_cast<std::uint8_t>(c) >= kLeadByte; }

}  // namespace

CUIEditBox::CUIEditBox(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  SetController(ControllerOf(parent));
}

// For a two-byte character only the first byte is passed, and kAny takes it whatever its value. An
// unknown filter number refuses all input.
bool CUIEditBox::FilterAccepts(std::int32_t filter, std::uint8_t byte, bool doubleByte) {
  switch (filter) {
    case edit_filter::kAny:
      return doubleByte || (byte >= 0x20 && byte != 0x7F);
    case edit_filter::kAlphaNumeric:
      return !doubleByte && ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'));
    case edit_filter::kDigits:
      return !doubleByte && byte >= '0' && byte <= '9';
    default:
      return false;
  }
}

void CUIEditBox::OnCreate(const UIParams&) {
  UIParams none;
  // Either child may come back null, so the other methods test frame_ and display_ before using
  // them.
  if (CUIObject* made = CreateChild(ui_type::kShape, none, false)) {
    frame_ = dynamic_cast<CUIShape*>(made);
    if (frame_ != nullptr) {
      frame_->SetAutoSize(0);
      frame_->SetSize(GetWidth(), GetHeight());
    }
  }
  UIParams empty;
  if (CUIObject* made = CreateChild(ui_type::kText, empty, false)) {
    display_ = dynamic_cast<CUIText*>(made);
    if (display_ != nullptr) {
      display_->SetSize(GetWidth(), GetHeight());
      display_->SetText(std::string());
      display_->SetDrawFlags(kDisplayDrawFlags);
      display_->SetFontSize(1);
      display_->SetColour(1);
      display_->SetAlignment(3);
    }
  }
  // OnClick is overridden rather than bound with SetClickHandler, which would have taken the mouse
  // by itself, so the box asks for its HitElement here.
  EnableMouse();
}

void CUIEditBox::OnFocus(std::uint8_t focused) {
  if (display_ == nullptr) return;
  if (!focused) display_->SetCaretMode(0, 0);
  else display_->SetCaretMode(1, caretSteady_ == 1 ? 0 : 1);
}

void CUIEditBox::OnResize(std::int32_t width, std::int32_t height) {
  if (frame_ != nullptr) frame_->SetSize(width, height);
  if (display_ != nullptr) display_->SetSize(width, height);
}

bool CUIEditBox::OnNotify(const UIEvent&, CUIObject*) { return false; }
bool CUIEditBox::AdjustSize(std::int32_t&, std::int32_t&) { return false; }
void CUIEditBox::OnInputEnable(std::uint8_t) {}
void CUIEditBox::OnStateChange(std::int32_t) {}

void CUIEditBox::SetStyle(const EditStyle* style) {
  // Styles are compared by address: changing the contents of the current style and setting it
  // again has no effect. The box keeps the pointer, not a copy.
  if (style == style_) return;
  style_ = style;
  if (frame_ != nullptr) frame_->SetStateTable(style != nullptr ? &style->shape : nullptr);
  if (display_ != nullptr) display_->SetTextStyle(style != nullptr ? &style->text : nullptr);
  Refresh();
}

void CUIEditBox::SetStyleById(std::int32_t id) { SetStyle(UI_GetStyles()->GetEditStyle(id)); }

// ---- text ----

void CUIEditBox::SetText(const std::string& text) {
  text_.clear();
  shown_.clear();
  // The child is emptied here because InsertText returns before touching it when nothing is
  // accepted; SetText with an empty string would otherwise leave the old text on screen.
  if (display_ != nullptr) display_->SetText(shown_);
  caret_ = 0;
  SyncCaret();
  InsertText(text);
}

void CUIEditBox::InsertText(const std::string& input) {
  std::string accepted;
  for (std::size_t i = 0; i < input.size();) {
    const auto b = static_cast<std::uint8_t>(input[i]);
    if (b >= kLeadByte) {
      // A lone first byte at the end (or before a NUL) is no character.
      if (i + 1 >= input.size() || input[i + 1] == 0) break;
      // The filter judges a pair once, by its first byte, and both bytes are then taken or skipped
      // together, so a second byte is never tested as a character of its own.
      if (FilterAccepts(filter_, b, true)) accepted.append(input, i, 2);
      i += 2;
    } else {
      if (FilterAccepts(filter_, b, false)) accepted.push_back(static_cast<char>(b));
      ++i;
    }
  }
  if (display_ == nullptr || accepted.empty()) return;

  const auto at = static_cast<std::size_t>(std::clamp(caret_, 0, static_cast<std::int32_t>(text_.size())));
  text_.insert(at, accepted);
  // Asterisks are all alike, so adding them at the end gives the same string as inserting them at
  // the caret.
  if (passwordMode_) shown_.append(accepted.size(), '*');
  else shown_.insert(std::min(at, shown_.size()), accepted);
  caret_ = static_cast<std::int32_t>(at + accepted.size());

  // Cutting the end after the insertion is what lets a new character replace the last one. With a
  // limit of 4, "abcd" and the caret at 3, typing x gives "abcxd", cut to "abcx"; the caret, now
  // 4, is put back to 3 below.
  const std::size_t limit = maxLength_;
  if (text_.size() > limit) text_.resize(limit);
  if (shown_.size() > limit) shown_.resize(limit);
  if (caret_ > maxLength_) caret_ = maxLength_;

  // A two-byte character cut in half at the end goes whole. The walk from the start tells a
  // lone first byte from the second byte of a character (which may be 0x81 or more too).
  const auto length = static_cast<std::int32_t>(text_.size());
  // With a limit of 3, "ab" plus the pair A4 A4 is cut to "ab" and a lone A4. The last character
  // then starts at 2, which is length - 1, so that byte goes and "ab" remains. With a limit of 2,
  // the pair alone starts at 0 and stays.
  if (length == maxLength_ && length > 0 && IsLead(text_.back()) && PreviousCharStart(length) == length - 1) {
    text_.pop_back();
    if (!shown_.empty()) shown_.pop_back();
    // Only a caret behind the dropped byte moves: one inside the text keeps its character.
    caret_ = std::min(caret_, static_cast<std::int32_t>(text_.size()));
  }

  const auto now = static_cast<std::int32_t>(text_.size());
  if (caret_ >= now) {
    caret_ = now;
    if (now >= maxLength_) caret_ = LastCharStart();
  }
  display_->SetText(shown_);
  SyncCaret();
}

// Steps over whole characters and remembers the last start before the position. For the bytes 61
// A4 A4 62 and position 3 it visits 0 and 1 and returns 1. Position 0 or an empty text gives 0.
std::int32_t CUIEditBox::PreviousCharStart(std::int32_t position) const {
  std::int32_t start = 0;
  for (std::int32_t i = 0; i < position && i < static_cast<std::int32_t>(text_.size());) {
    start = i;
    i += IsLead(text_[static_cast<std::size_t>(i)]) ? 2 : 1;
  }
  return start;
}

std::int32_t CUIEditBox::LastCharStart() const {
  const auto length = static_cast<std::int32_t>(text_.size());
  return length == 0 ? 0 : PreviousCharStart(length);
}

void CUIEditBox::SyncCaret() {
  if (display_ != nullptr) display_->SetCaret(caret_);
}

// ---- caret and deletion ----

void CUIEditBox::CaretHome() {
  caret_ = 0;
  SyncCaret();
}

void CUIEditBox::CaretEnd() {
  const auto length = static_cast<std::int32_t>(text_.size());
  caret_ = length >= maxLength_ ? LastCharStart() : length;
  SyncCaret();
}

void CUIEditBox::CaretRight(std::int32_t n) {
  for (std::int32_t k = 0; k < n; ++k) {
    const auto length = static_cast<std::int32_t>(text_.size());
    if (caret_ < length) {
      const std::int32_t step = IsLead(text_[static_cast<std::size_t>(caret_)]) ? 2 : 1;
      // A step that would pass the limit ends the whole move, whatever is left of n.
      if (caret_ + step > maxLength_) break;
      caret_ = std::min(caret_ + step, length);
    } else {
      caret_ = length >= maxLength_ ? LastCharStart() : length;
    }
    SyncCaret();
  }
}

void CUIEditBox::CaretLeft(std::int32_t n) {
  for (std::int32_t k = 0; k < n; ++k) {
    if (caret_ <= 0) break;
    caret_ = PreviousCharStart(caret_);
    SyncCaret();
  }
}

// Removes the character that ends at the caret. For 61 A4 A4 with the caret at 3, the character
// starts at 1 and is two bytes long, so bytes 1 and 2 go and the caret becomes 1.
void CUIEditBox::Backspace() {
  if (display_ == nullptr || caret_ <= 0 || text_.empty()) return;
  const std::int32_t start = PreviousCharStart(caret_);
  if (start >= caret_) return;
  const std::int32_t count = IsLead(text_[static_cast<std::size_t>(start)]) ? std::min(2, caret_) : 1;
  const auto from = static_cast<std::size_t>(caret_ - count);
  text_.erase(from, static_cast<std::size_t>(count));
  if (from < shown_.size()) shown_.erase(from, static_cast<std::size_t>(count));
  caret_ -= count;
  display_->SetText(shown_);
  SyncCaret();
}

// Removes the character that starts at the caret, which therefore keeps its index. A first byte
// without its second is left in place.
void CUIEditBox::Delete() {
  const auto length = static_cast<std::int32_t>(text_.size());
  if (display_ == nullptr || text_.empty() || caret_ >= length) return;
  const auto at = static_cast<std::size_t>(caret_);
  std::size_t count = 1;
  if (IsLead(text_[at])) {
    if (caret_ + 2 > length) return;
    count = 2;
  }
  text_.erase(at, count);
  if (at < shown_.size()) shown_.erase(at, count);
  display_->SetText(shown_);
  SyncCaret();
}

// ---- input ----

void CUIEditBox::OnClick(std::int32_t, std::int32_t x, std::int32_t y) {
  if (!CControlled::IsActive()) return;
  SetFocus(1, 0);
  if (display_ == nullptr) return;
  // The child sets its own caret from the click; it is copied back so that the next insertion or
  // deletion happens there.
  display_->SetCaretFromX(x, y, text_.c_str());
  caret_ = display_->GetCaret();
}

bool CUIEditBox::OnKey(std::int32_t, std::int32_t key) {
  if (!CControlled::IsActive()) return true;
  const std::int32_t code = (key >> 8) & 0xFF;
  const auto ch = static_cast<std::uint8_t>(key & 0xFF);
  const auto send = [this](std::int32_t eventCode) {
    UIEvent e;
    e.code = eventCode;
    // The parent hears the event before the input is cleared.
    Notify(e, nullptr);
    App_ResetInput();
  };
  switch (code) {
    case 8:
      Backspace();
      return true;
    case 9:
      send(ui_event::kEditTab);
      return true;
    case 13:
    case 141:
      send(ui_event::kEditEnter);
      return true;
    case 27:
      send(ui_event::kEditEsc);
      return true;
    case 35:
    case 97:
      // The cursor codes act only on a key without a character. Code 97 with character 0 moves the
      // caret to the end; code 97 with character 0x31 leaves the switch and inserts "1" below.
      if (ch == 0) {
        CaretEnd();
        return true;
      }
      break;
    case 36:
    case 103:
      if (ch == 0) {
        CaretHome();
        return true;
      }
      break;
    case 37:
    case 100:
      if (ch == 0) {
        CaretLeft(1);
        return true;
      }
      break;
    case 39:
    case 102:
      if (ch == 0) {
        CaretRight(1);
        return true;
      }
      break;
    case 46:
    case 110:
      if (ch == 0) {
        Delete();
        return true;
      }
      break;
    default:
      break;
  }
  // Ctrl+V: the key code of the control character, or the control character itself.
  if (code == 22 || ch == 22) {
    if (const char* pasted = Win_Util_PasteClipboard(1)) InsertText(pasted);
    return true;
  }
  // Other control characters are consumed without effect.
  if (ch < 0x20) return true;
  if (ch < kLeadByte) {
    InsertText(std::string(1, static_cast<char>(ch)));
    return true;
  }
  // The second byte of a typed two-byte character waits in the keyboard ring.
  const auto trail = static_cast<char>(Plat_ReadKey() & 0xFF);
  if (trail == 0) return true;  // no second byte came: no character
  // The second byte has already been read from the ring at this point, so a refused character does
  // not leave it behind to be taken as the next key.
  if (filter_ == edit_filter::kAlphaNumeric || filter_ == edit_filter::kDigits) {
    // Refused whole; nothing else acts on the character's key either.
    App_SetFrameKey(0);
    return true;
  }
  std::string character{static_cast<char>(ch), trail};
  InsertText(character);
  return true;
}

}  // namespace KMWnd
