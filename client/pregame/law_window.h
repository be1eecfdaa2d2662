#pragma once
// The user-agreement window shown once per run before the login window: the agreement text
// (with "#" line breaks and colour codes) in a scrolled box under caption 20715, with an agree
// button (1, text 20713) and a decline button (2, text 20714). A click on agree writes 1 into
// the caller's answer word, decline or Escape writes 0; the caller reads the word, fades its
// picture out and destroys the window itself. Main thread only.

#include <cstdint>

struct SceneObject;

namespace law_window {
inline constexpr std::int32_t kAgree = 1, kDecline = 2;
inline constexpr std::int32_t kPageLines = 13;
}  // namespace law_window

// The window centred on the screen; null when either argument is null or the pool is full.
// `answer` and `text` belong to the caller and must outlive the window.
SceneObject* Login_ShowLawWindow(std::int32_t* answer, const char* text);
// Destroys the window at once; null is ignored.
void Login_DestroyLawWindow(SceneObject* window);
// The agreement's line count and the window's scroll position (tests and the probe).
std::int32_t Login_GetLawLines(SceneObject* window);
std::int32_t Login_GetLawScroll(SceneObject* window);
