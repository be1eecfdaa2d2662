// Least forms of the component character select and character creation windows
// until they land: empty windows of the screen's size.

#include "client/pregame/components/wnd_char_create.h"
#include "client/pregame/components/wnd_char_select.h"
#include "engine/display/display.h"

namespace {

void FillScreen(KMWnd::CWndMenuBase& window) {
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  window.SetSize(width, height);
}

}  // namespace

void CWndMenuCharSelect::OnCreate(const KMWnd::UIParams&) { FillScreen(*this); }
void CWndMenuCharCreate::OnCreate(const KMWnd::UIParams&) { FillScreen(*this); }
