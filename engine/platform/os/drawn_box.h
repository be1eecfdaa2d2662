#pragma once
// The message box the game draws itself: its text laid out with FreeType in a CJK face of the
// system, so that Chinese reads right on any desktop (SDL's own X11 box draws with the X
// server's core fonts, which seldom have Chinese). This part only paints a picture of the box
// and knows its buttons; the SDL backend shows it in a window and answers its keys and clicks.
// FreeType and fontconfig are opened at run time, on the first box: a run that shows none
// never loads them.

#include <cstdint>
#include <string>
#include <vector>

namespace os::drawnbox {

// Pixel size of the text and of the buttons' labels.
inline constexpr int kTextPixels = 16;

struct Button {
  int answer;         // IDOK, IDCANCEL, IDYES, IDNO or IDRETRY
  const char* label;  // drawn on the button
  char key;           // its key besides Enter and Esc ('y', 'n', 'r'; 0 for none)
};

// The buttons of a Win32 box type (low nibble), in the order shown, left to right; the first
// is the default (Enter).
std::vector<Button> ButtonsOf(std::uint32_t type);
// The answer of Esc and of closing the window: Cancel or No where the box has it, else the
// only button.
int EscapeAnswerOf(std::uint32_t type);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A painted box: 0xRRGGBB pixels, row by row, and where each button lies.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  std::vector<Rect> buttons;  // in the order of ButtonsOf
  // Where the text's lines start (left, top of each line's cell), for those that read it back.
  int textLeft = 0, textTop = 0, lineHeight = 0;
};

// The face the box draws with: its file and the face index inside it. Found once: the usual
// places of the CJK faces first, then fontconfig for a Traditional Chinese face. False when
// FreeType or every face is missing.
bool FindFace(std::string* path, int* index);

// Paints the box for `textUtf8` (lines split at "\n" and wrapped to the box's width), the
// icon of the type's 0xF0 bits and its buttons, `focused` (an index into ButtonsOf) marked.
// False when no face could be opened.
bool Paint(const std::string& textUtf8, std::uint32_t type, int focused, Picture* out);

// The code points of a UTF-8 text; a malformed byte stands for itself (Latin-1).
std::vector<std::uint32_t> CodePoints(const std::string& utf8);

}  // namespace os::drawnbox
