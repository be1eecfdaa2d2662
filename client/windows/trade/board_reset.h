#pragma once
// The other-player information board's reset: its board value and its two cached blocks back to
// zero, so the board of one scene shows nothing of the last. The world's reset before a scene is
// entered calls it. Main thread only.

void Win_Stall_ResetBrowse();
