// Pasted and typed text reaching a component edit box: any bytes through any filter, length
// limit and password mode, mixed with caret moves and deletions. The text never grows past its
// limit, never ends in a lone first byte, the caret stays on a character boundary inside it,
// and a password box shows one "*" per byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_factory.h"

namespace {

// True when `position` is where a character of `text` starts (or its end).
bool OnBoundary(const std::string& text, std::int32_t position) {
  std::int32_t i = 0;
  while (i < position) i += static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]) >= 0x81 ? 2 : 1;
  return i == position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace KMWnd;
  if (size < 3) return 0;
  UIParams p;
  p.SetLong(param_key::kWidth, 100);
  p.SetLong(param_key::kHeight, 20);
  std::unique_ptr<CUIObject> made = UI_CreateComponent(ui_type::kEditBox, nullptr, p);
  auto* box = dynamic_cast<CUIEditBox*>(made.get());
  if (box == nullptr) std::abort();
  box->SetFilter(data[0] % 4);
  box->SetPasswordMode(data[1] & 1);
  box->SetMaxLength(static_cast<std::uint16_t>(1 + data[2] % 40));
  for (std::size_t i = 3; i < size;) {
    const std::uint8_t op = data[i++];
    switch (op % 8) {
      case 0: {
        const std::size_t n = i < size ? data[i] % 24 : 0;
        const std::size_t take = n < size - i ? n : size - i;
        box->InsertText(std::string(reinterpret_cast<const char*>(data + i), take));
        i += take;
        break;
      }
      case 1: box->CaretLeft(1 + op / 8 % 3); break;
      case 2: box->CaretRight(1 + op / 8 % 3); break;
      case 3: box->CaretHome(); break;
      case 4: box->CaretEnd(); break;
      case 5: box->Backspace(); break;
      case 6: box->Delete(); break;
      default: box->InsertChar(static_cast<char>(op)); break;
    }
    const std::string& text = box->GetText();
    const auto length = static_cast<std::int32_t>(text.size());
    if (length > box->GetMaxLength()) std::abort();
    if (!OnBoundary(text, length)) std::abort();
    if (box->GetCaret() < 0 || box->GetCaret() > length || !OnBoundary(text, box->GetCaret())) std::abort();
    if (box->IsPasswordMode() && box->GetDisplay()->GetText() != std::string(text.size(), '*')) std::abort();
  }
  made->DestroyChildren();
  DisposeObject(std::move(made));
  return 0;
}
