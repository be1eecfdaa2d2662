#pragma once
// The probe's V38 window: a framed window with two tabs and a list of 3 x 4 cells (60 x 40
// pitch) over the probe's numbered entries, with the list's scroll bar. It logs the rows it is
// told were clicked and the tab picked. Declared on the framework as any later window is:
// SmallBaseMenuTab, one MenuList, one row class.

#include <cstdint>
#include <string>

namespace uiprobe {

// The open function handed to the menu registry (argument unused).
void* OpenV38ListWindow(void* argument);
// New entries of the open window's list: `count` numbered entries, the bar covering `extent`.
bool SetV38ListRows(std::int32_t count, std::int32_t extent);
// The open window as text: its place, tab, bar and the entry each cell shows (-2 filler).
std::string DescribeV38ListWindow();
// The screen point of a control of the list's bar: 0 up arrow, 1 thumb, 2 down arrow; false
// when the window is not open.
bool V38BarPoint(std::int32_t control, std::int32_t* x, std::int32_t* y);

}  // namespace uiprobe
