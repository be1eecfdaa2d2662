#pragma once
// The visibility check on the client's last frame (the rules are in visibility.h): the probe
// reads the back surface, the draw list and the open menu windows with their controls into a
// vis::Frame. Which window queued an entry is known from the engine's frame walk: the probe
// watches each object's call (Obj_SetVisitWatch) and notes where the queue stood, so every entry
// belongs to the object that queued it and so to that object's window: a window of the menu
// registry, or one it does not hold (pregame windows, pages and panes opened beside a window,
// forms opened by another, layout pages), found among the objects without an owner. An entry of
// no window keeps the top object of its queuing object's owners, which the check's rule for
// world texts needs.

#include <string>
#include <utility>
#include <vector>

#include "tools/ui_probe/probe_text.h"
#include "tools/ui_probe/visibility.h"

namespace uiprobe {

// Installs the watch; once, before the client's first frame.
void StartVisibilityWatch();
// Why each text does not show on the screen ("" when it does), in the order given.
std::vector<std::string> HiddenTextReasons(const std::vector<DrawnText>& texts);
// The open windows of the last frame with their controls (named as findings name them; the tooltip's
// layer last).
std::vector<vis::Window> OpenWindowsNow();
// The findings on the last frame; `windowsOnly` leaves out texts of no window (world names, HUD).
std::vector<vis::Finding> CheckVisibleNow(bool windowsOnly);

}  // namespace uiprobe
