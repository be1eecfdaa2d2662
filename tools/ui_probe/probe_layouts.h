#pragma once
// The probe's view of the layout windows: every built layout window with its controls (screen
// place, check state, slot content, combo text and open flag), and the layout editor's lines for
// the record last pressed or clicked.

#include <string>

namespace uiprobe {

std::string DescribeLayouts();

}  // namespace uiprobe
