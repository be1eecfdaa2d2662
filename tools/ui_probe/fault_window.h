#pragma once
// Two probe windows for the visibility check's own tests (see visibility.h), drawn through the
// client's window driver like any window:
//   faults  (300 x 200 at 800, 200, past the screen's right edge) black text on a black box, a
//           white text a later box paints over, a box drawn left of the window with no clip, two
//           buttons that overlap, and the close button off the screen;
//   clean   (300 x 200 at 300, 200) the same parts done right: white text on the dark face, two
//           buttons side by side, the close button inside.

namespace uiprobe {

void* OpenFaultWindow(void* argument);
void* OpenCleanWindow(void* argument);

}  // namespace uiprobe
