#pragma once
// The common dialogs of the menu framework beside the message box, number entry and query bars:
// the soft keyboard (menu 81), the text prompt (menu 82), and the display-mode rows of the
// system menu. `Dlg_RegisterCommonDialogs` gives the registry the open functions of every
// dialog (74, 75, 76, 81, 82); the registry's own registration calls it, so the dialogs exist
// from the client's start-up on. Main thread only.

#include <cstdint>

struct SceneObject;

void Dlg_RegisterCommonDialogs();

// ---- soft keyboard (menu 81) ----
// Opens with a null argument at (0, 0); callers place it. 36 keys (digits 0-9 as ids 100-109,
// letters A-Z as 110-135) in a new random layout each opening; a clicked key is typed into the
// focused edit box on the next frame. Letters are upper case when exactly one of Shift and
// Caps Lock is on.
inline constexpr std::int32_t kSoftKeyCount = 36;
void* Dlg_OpenSoftKeyboard(void* argument);
// The place (0..35) of key `id` in the open keyboard's layout, -1 when not open or no such key.
std::int32_t Dlg_SoftKeyPlace(std::int32_t id);
// The character key `id` types now (by the Shift and Caps Lock rule); 0 for no key.
std::int32_t Dlg_SoftKeyChar(std::int32_t id);

// ---- text prompt (menu 82) ----
// The callback gets the typed text, the button (1 OK or Enter, 2 Cancel or Escape) and the
// prompt's value; non-zero closes the prompt, 0 keeps it for another try.
using TextPromptCallback = std::int32_t (*)(const char* text, std::int32_t button, std::int32_t value);
inline constexpr std::int32_t kPromptChars = 100;
// Menu_Open(82, argument) with argument = a TextPromptCallback* (the open function reads it at
// once); this opener closes an open prompt first. The prompt or null.
SceneObject* Dlg_ShowTextPrompt(TextPromptCallback callback);
// Title of the open prompt: bit 31 set: a format text id (the low 31 bits) filled with the name
// of item `value`; else the text id itself. Nothing when no prompt is open.
void Dlg_SetPromptTitle(std::uint32_t title, std::int32_t value);
// The prompt's text buffer and its title as drawn ("" when none).
const char* Dlg_GetPromptText();
const char* Dlg_GetPromptTitle();

// ---- display modes ----
struct DisplayModeRow {
  const char* name;
  std::int32_t mode;
};
// The 13 rows of the display-mode table, ended by a null name.
const DisplayModeRow* Dlg_DisplayModeTable();
// Lists the rows whose mode the display offers (mode 0 always), in table order, into the
// module's list of up to 128 rows; the count. `rows` (may be null) receives the list.
std::int32_t Dlg_ListDisplayModes(const DisplayModeRow* const** rows = nullptr);
// The system menu's resolution row elements, in order (handles kept; a row gone is skipped).
void Dlg_SetDisplayModeRows(SceneObject* const* rows, std::int32_t count);
// Places rows whose relative y is 0 at (155, 330 + 17k) while `show` is non-zero; the first row
// that does not qualify, every row after it, and all rows when show is 0 go to (3000, 0).
void Dlg_LayoutDisplayModeRows(std::int32_t show);
