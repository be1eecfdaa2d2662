/*
 * Shows a message box through SDL's own dialog: the low four bits of the Win32 type choose the
 * buttons, the next four the icon, and the Win32 answer ids go to SDL as button ids, so the id it
 * reports needs no translation.
 */
#include "engine/platform/os/sdl2/sdl_api.h"

#include "engine/platform/os/dialog.h"

namespace os::sdl2 {

bool ShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                    std::uint32_t type, int* answer) {
  // Buttons of each Win32 box kind, in the order they are shown; the first is the default.
  struct Button {
    int id;
    const char* label;
  };
  static const Button kOk[] = {{1, "OK"}};
  static const Button kOkCancel[] = {{1, "OK"}, {2, "Cancel"}};
  static const Button kYesNoCancel[] = {{6, "Yes"}, {7, "No"}, {2, "Cancel"}};
  static const Button kYesNo[] = {{6, "Yes"}, {7, "No"}};
  static const Button kRetryCancel[] = {{4, "Retry"}, {2, "Cancel"}};
  const Button* set = kOk;
  int count = 1;
  // The answer for Esc or a box closed without a button. The plain OK box has one button, so
  // dismissing it also answers 1.
  int cancelId = 1;
  switch (type & 0xF) {
    case 1: set = kOkCancel; count = 2; cancelId = 2; break;
    case 3: set = kYesNoCancel; count = 3; cancelId = 2; break;
    // There is no Cancel here, so Esc counts as No.
    case 4: set = kYesNo; count = 2; cancelId = 7; break;
    case 5: set = kRetryCancel; count = 2; cancelId = 2; break;
    default: break;
  }
  if (!api::Load()) return false;
  // Room for the largest set above, Yes/No/Cancel; a longer set needs a larger array.
  SDL_MessageBoxButtonData buttons[3];
  for (int i = 0; i < count; ++i) {
    buttons[i].flags = 0;
    if (i == 0) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (set[i].id == cancelId) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons[i].buttonid = set[i].id;
    buttons[i].text = set[i].label;
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  switch (type & 0xF0) {
    case 0x10: flags = SDL_MESSAGEBOX_ERROR; break;
    case 0x30: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = SDL_GetKeyboardFocus();  // the focused game window, if any
  data.title = captionUtf8.c_str();
  data.message = textUtf8.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  // SDL reports -1 when the box is closed without a button; a Yes/No box then answers 7.
  int hit = -1;
  if (SDL_ShowMessageBox(&data, &hit) != 0) return false;
  *answer = hit < 0 ? cancelId : hit;
  return true;
}

}  // namespace os::sdl2
