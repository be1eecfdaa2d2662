#pragma once
// The organisation NPC bar, menu 63: the window an organisation's NPC opens from the shop
// entrance. Two pages of three buttons: the first goes on to the second page (11), to the role
// choice (menu 64, 12) or back to the entrance (3); the second sends one of two choices (21, 22;
// the bar then takes no clicks until it is closed) or comes back to the first page (23). Opening
// it asks the server for the player's organisation data (3180). Its two text lines, its button
// callback and the role rows of menu 64 serve the organisation windows too (the role board, menu
// 60, draws both lines under its list). Main thread only.

#include <cstddef>
#include <cstdint>

struct SceneObject;

inline constexpr std::int32_t MenuId_OrgNpcBar = 63, MenuId_OrgChoice = 64;
inline constexpr std::int32_t kMsgOrgBarRequest = 3180, kMsgNpcBarChoice = 3182;

// Menu 63's open function. The argument is the shop entrance's {type, code} pair of the NPC,
// whose non-zero code becomes the talk object; null (the role choice coming back) keeps it.
void* Win_OrgBar_Open(void* pair);
// At (x, y) of the window in a 300 x 16 box: the organisation rank and its two numbers.
void Win_OrgBar_DrawStatusLine(SceneObject* window, std::int32_t x, std::int32_t y);
// At (x, y) of the window in a 304 x 16 box: the names of the enabled organisation options.
void Win_OrgBar_DrawFlagsLine(SceneObject* window, std::int32_t x, std::int32_t y);
// The names of the enabled options joined by the Big5 enumeration comma, into out[size]
// (always terminated; names that do not fit whole are left out).
void Win_OrgBar_OptionList(char* out, std::size_t size);
// The bar's button callback: a click writes the id into the window's pressed word, the draw pass
// draws the id's caption (3 and 23: 20392, 11: 20664, 12: 20665, 21: 20668, 22: 20669, 31:
// 20030). Nothing for a button without a window.
void Win_OrgBar_OnButton(SceneObject* element, std::int32_t event, std::int32_t id);

// What a row of the role choice (menu 64) reads of its window.
struct OrgChoiceRowView {
  std::int32_t setCode = 0;             // the window's soul-set record
  std::int32_t* selectedRow = nullptr;  // the window's selected row
  std::int32_t wordRow = 0;             // the window's row of the state's word table
};
// The cell callback of menu 64's four role rows (row 0..3): a click selects the row and makes
// the window take input again; the draw pass draws the role. Nothing without a parent window,
// without the soul-set record or for a row past 3.
void Win_OrgChoice_DrawRow(SceneObject* cell, std::int32_t event, std::int32_t row, const OrgChoiceRowView& view);

// With menu 63 open: it takes clicks again (after a choice it waits for this; the server's
// 4156 asks it).
void Win_OrgBar_Reactivate();

void Win_OrgBar_RegisterWindows();
