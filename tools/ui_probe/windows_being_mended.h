#pragma once
// Windows still being mended: their visibility findings are recorded in the goldens but do not
// fail a run (see finding_rules.h). One row per window, named as its findings name it.
//
// `sh tools/ui_probe/list_unclean.sh --write BUILD JOBS` rewrites the rows from what every
// scenario finds; a row with a "// kept: reason" comment survives the rewrite.

#include <string_view>

namespace uiprobe {

inline constexpr std::string_view kWindowsBeingMended[] = {
    // BEGIN ROWS
    "menu 2 ProbeDrawnWindow",  // kept: the probe's own window of faults, drawn faulty for the check's tests
    "window character creation",  // kept: in the real window only, the hovered job button's caption reads 2.4:1 (the pre-game hot captions are still being mended)
    "tooltip",  // kept: in the real window only, the item tip's lines over the bag read 1.6:1 (the item tips are still being mended)
    "window login",  // kept: in the real window only, the tip of its 離開 button is cut to 4 px (the pre-game tips are still being mended)
    // END ROWS
};

}  // namespace uiprobe
