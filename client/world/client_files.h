#pragma once
// Small client services around files: numbered JPEG screenshots with a date caption, the
// clipboard's text for edit boxes, file tests and the data-path rule that prefers a loose file
// beside the program and falls back to the mounted archives. Main thread.

#include <cstdint>

// Finds the first free screenshot name from `base` (a path ending in decimal digits, e.g.
// "...Snap\QRVO0001"): while base + ".JPG" names an existing file, the trailing number of
// `base` is counted up in place ("9" carries left). out (kPlatMaxPath bytes) gets the free
// name. 1 when one was found; 0 when `base` does not end in a digit or the number ran out of
// digits (the digits already turned to "0" stay so).
std::int32_t Win_Util_NextFreeShotName(char* base, char* out);

// Renders the frame's draw list, with the caption (server name and local date and time)
// unless a Ctrl key is held, into a JPEG file of the screen's size at the first free number
// of `base` (advanced in place), making the folder first. 1 when the file was written.
std::int32_t Win_Util_TakeScreenshot(char* base);

// The top of the screenshot's caption line on a screen of that height: just above the chat
// filter's tabs, which peek out above the status bar.
std::int32_t Win_Util_ShotCaptionTop(std::int32_t screenHeight);

// The last screenshot written, named as the player finds it in the game folder
// ("Snap/QRVO0001.JPG"); empty before the first. Valid until the next shot.
const char* Win_Util_LastShotName();

// The clipboard's text (Big5), or null when it has none. Unless `always` is set, only while V
// was pressed this frame with a Ctrl key held. Valid until the next call.
const char* Win_Util_PasteClipboard(std::int32_t always);

// 1 when the path opens through the pack-aware file layer (loose or archived); -1 when
// missing. (The file is closed again; the handle itself is never kept.)
std::int32_t Win_Util_FileExists(const char* path);
// Size of a loose or archived file; -1 when it cannot be opened.
std::int32_t Win_Util_GetFileSize(const char* path);

// Start directory + path when that file exists, else "@:\" + path (served from the
// archives). Each resolver has its own buffer, valid until that resolver is called again.
const char* Win_Util_ResolveDataPath(const char* path);
const char* Win_Util_ResolveDataPath2(const char* path);
