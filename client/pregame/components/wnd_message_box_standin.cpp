// Least form of the component message box until its window lands: it keeps the kind, the
// callbacks and the serial, and opens and closes as the box does, but shows no text or
// buttons yet.

#include "client/pregame/components/wnd_message_box.h"

#include "engine/display/display.h"

CWndMenuMessageBox::CWndMenuMessageBox(KMWnd::CUIObject* parent, const KMWnd::UIParams& params)
    : CWndMenuBase(parent, params) {}

void CWndMenuMessageBox::OnCreate(const KMWnd::UIParams&) {
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  SetXY((width - GetWidth()) / 2, (height - GetHeight()) / 2);
  HideControls();
  SetModal(1);
}

void CWndMenuMessageBox::HideControls() {}

std::int32_t CWndMenuMessageBox::Setup(std::int32_t kind, const char*, const char*, const char*,
                                       KMWnd::CWndMenuBase* okOwner, KMWnd::WndCallback okCallback,
                                       KMWnd::CWndMenuBase* cancelOwner, KMWnd::WndCallback cancelCallback) {
  if (kind < 1 || kind > 6) return -1;
  HideControls();
  okOwner_ = okOwner;
  okCallback_ = okCallback;
  cancelOwner_ = cancelOwner;
  cancelCallback_ = cancelCallback;
  kind_ = kind;
  Show();
  return ++serial_;
}

std::int32_t CWndMenuMessageBox::CloseBySerial(std::int32_t serial) {
  if (!IsVisible()) return 1;
  if (serial_ != -1 && serial != -1 && serial_ != serial) return 0;
  Close(KMWnd::kResultNone, nullptr, 0);
  serial_ = -1;
  return 1;
}
