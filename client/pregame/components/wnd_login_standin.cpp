// Least form of the component login window until it lands: an empty window of the screen's
// size (the UI probe puts its components into it).

#include "client/pregame/components/wnd_login.h"

#include "engine/display/display.h"

void CWndMenuLogin::OnCreate(const KMWnd::UIParams&) {
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  SetSize(width, height);
}
