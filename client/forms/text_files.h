#pragma once
// Small text-file helpers the form data readers share: a whole data file loaded into memory
// with a NUL after it, the CR-LF line splitter with its one shared line buffer, the key "="
// value matcher, the section matchers of the help and exchange files, the frame-animation
// record of form sprites and a few one-line callbacks.
//
// A reader looks like this:
//
//   char* text = Form_LoadTextFile("data\\some_file.txt");
//   char* cursor = text;
//   while (const char* line = Form_NextTextLine(&cursor)) {
//     if (Form_MatchSection(line) == 1) StartPage();
//     else if (Form_MatchKeyValue(line, "Name", value, sizeof value)) SetName(value);
//   }
//   Form_FreeTextFile(text);
//
// Main thread only: the line buffer is shared, so a line must be copied before the next call.

#include <cstddef>
#include <cstdint>

struct SceneObject;

inline constexpr std::size_t kFormLineMax = 2000;  // longest line Form_ReadLine returns

// The whole file, resolved as a data path (a loose file beside the program wins, else the
// packed copy), with a NUL after its last byte; null when it cannot be opened or read. Free it
// with Form_FreeTextFile.
char* Form_LoadTextFile(const char* path);
void Form_FreeTextFile(char* text);

// The next line of the NUL-terminated text at *cursor, in the shared buffer (kFormLineMax + 1
// bytes), and the cursor moved past its CR-LF; null when the cursor is null or at the end. A line
// longer than kFormLineMax comes back empty, and when a CR-LF ends it the cursor stays on its CR
// (now a NUL), so the reading ends there. The text itself is left as it was otherwise.
const char* Form_ReadLine(char** cursor);
// Form_ReadLine on a cursor the caller keeps.
const char* Form_NextTextLine(char** holder);

// 1 when the line is `key`, any blanks, "=" and a value: the value (the rest after the "=" and
// its following blanks, trailing blanks kept) is copied into value. 0 otherwise, and when
// valueSize is smaller than the line's length. value is emptied first either way.
std::int32_t Form_MatchKeyValue(const char* line, const char* key, char* value, std::size_t valueSize);
// 1..6 for a line starting with "[PAGE]", "[BUTTON]", "[OPEN]", "[MENU]", "[ITEM]", "[TEXT]"; else 0.
std::int32_t Form_MatchSection(const char* line);
// 1 for "[BOX]", 2 for "[TBL]"; else 0.
std::int32_t Form_MatchTableSection(const char* line);

// A frame animation of a form sprite. Repeats: 0 stopped (nothing drawn), 0xfffe endless and
// blinking, 0xffff endless, otherwise counted down each time the last frame has been shown.
struct FormSpriteAnim {
  std::int32_t baseShape = 0;
  std::int32_t frameCount = 0;
  std::int32_t frame = 0;
  std::int32_t x = 0, y = 0;  // relative to the window
  std::int32_t delay = 0;     // ticks per frame
  std::int32_t delayCounter = 0;
  std::int32_t repeats = 0;
  std::uint32_t drawFlags = 0;
  std::int32_t ticks = 0;
  std::int32_t zoomX = 0, zoomY = 0;
  SceneObject* window = nullptr;
};
inline constexpr std::int32_t kAnimEndlessBlink = 0xfffe;
inline constexpr std::int32_t kAnimEndless = 0xffff;

void Form_AnimClear(FormSpriteAnim* anim);
void Form_AnimStep(FormSpriteAnim* anim);
// Queues the current frame on the window's plane (hidden 29 ticks of every 60 while blinking).
void Form_AnimDraw(FormSpriteAnim* anim);

void Form_ClearRecord128(void* record);
// Opens the NPC shop window (menu 18) as the statue shop: kind 15, buy mode, shop code 0. The
// window, or null when it did not open.
SceneObject* Form_OpenShopKind15();

// One-line callbacks other parts of the client bind.
std::int32_t Form_ClearText(void* ignored, char* out);
void Form_Nothing(void* ignored);
std::int32_t Form_ReturnOne();
