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
    // END ROWS
};

}  // namespace uiprobe
