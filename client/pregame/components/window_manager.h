#pragma once
// The plain functions through which the component windows are shown. The client opens the
// component login window with WndMgr_Show(10004, 1) when it is started with the command-line
// word "kmwnd" (instead of the C-style agreement and login of scene 0; the two families never
// run together).
//
// Until the window manager proper lands, window_manager_standin.cpp stands in for it: it knows
// window 10004 alone, as an empty root window of the screen's size, and runs every window it
// holds from one engine object on plane 396 (update walk with the frames' elapsed time, draw
// walk on plane 396). Exceptions from building or running a window end at this boundary: the
// window is dropped and the client runs on. Main thread only.

#include <cstdint>

namespace KMWnd {
class CUIObject;
}

// The window under `id`, made when missing and `create` is set; 1 when a window results.
std::int32_t WndMgr_Show(std::int32_t id, std::int32_t create);
// Destroys every window and the driving object; later calls do nothing and return 0.
void WndMgr_Shutdown();
// The registered window under `id`, or null (tests and the UI probe put components into it).
KMWnd::CUIObject* WndMgr_GetWindow(std::int32_t id);
