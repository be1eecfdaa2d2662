#pragma once
// The help browser (menu 85): the browser form shows up to five pages of helpex.txt as tabs and a
// page's buttons (at most ten, centred on y 260); a button opens the detail form beside it, with
// up to five menus as tabs, a grid of the menu's items and the selected item's texts wrapped into
// coloured lines. An item with a "to:stage,x,y" PLUG entry shows a go button (while neither that
// stage nor the current one is at war) that asks the server to move the player there for 5000
// money (3266 kind 3). The system menu opens menu 85 with argument 0; Alt+M toggles it with 9,
// which opens the ninth button's detail at once and keeps the browser out of sight. Esc and the
// right button leave both forms open: only their close buttons (or the key) close them.
//
// The current menu and the selected item are process-wide and outlive the forms. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "client/forms/help_data.h"

// Open function of menu 85: reads helpex.txt on the first call, then builds the browser; the
// window or null.
void* Form_OpenHelpex(void* argument);
// The n-th item of the current menu; null without a current menu or beyond its items.
const HelpItem* Help_ItemOfMenu(std::int32_t n);
// The display lines of the selected item's texts (emptied first; empty without a selection).
void Help_BuildItemLines(std::vector<std::string>* lines);
// Enters the open function in the menu registry (the menu registry's start calls it).
void Form_RegisterHelpWindows();

// The process-wide selection (tests, the probe).
const HelpMenu* Help_CurrentMenu();
const HelpItem* Help_SelectedItem();
void Help_ResetBrowserState();
