// Least form of the component agreement window until it lands: an empty window of the
// screen's size.

#include "client/pregame/components/wnd_law.h"
#include "engine/display/display.h"

namespace {

void FillScreen(KMWnd::CWndMenuBase& window) {
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  window.SetSize(width, height);
}

}  // namespace

void CWndMenuLaw::OnCreate(const KMWnd::UIParams&) { FillScreen(*this); }
